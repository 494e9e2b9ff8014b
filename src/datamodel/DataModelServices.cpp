#include "datamodel/DataModelServices.h"

#include "platform/PException.h"

TDataModelHooks& DataModelHooks() {
  static TDataModelHooks hooks;
  return hooks;
}

bool IsAdminUser() {
  const auto& hook = DataModelHooks().isAdmin;
  return hook ? hook() : false;
}

bool GetRowAccess(TTableRowDstAbs* row, TPObject* context) {
  const auto& hook = DataModelHooks().getAccess;
  return hook ? hook(row, context) : true;
}

bool CanShowMenuItem(TTableRowDstAbs* menuRow) {
  const auto& hook = DataModelHooks().canShowMenuItem;
  return hook ? hook(menuRow) : true;
}

bool EvaluateConditionValue(TJsonValue* condition) {
  const auto& hook = DataModelHooks().evaluateCondition;
  return hook ? hook(condition) : true;
}

bool EvaluateScriptById(bool negate, qint64 scriptId) {
  const auto& hook = DataModelHooks().evaluateScriptById;
  return hook ? hook(negate, scriptId) : !negate;
}

QString ExpandPlainTextVariables(const QString& text) {
  const auto& hook = DataModelHooks().expandTextVariables;
  if (hook) return hook(text);
  if (text.contains(QLatin1String("<?")))
    throw PException(QStringLiteral("Text variables cannot be expanded yet: ") + text);
  return text;
}

int GetCellTextMargin() {
  const auto& hook = DataModelHooks().cellTextMargin;
  return hook ? hook() : 2;
}

TDomainDstAbs* FindFieldDomain(const QString& key) {
  const auto& hook = DataModelHooks().fieldDomain;
  return hook ? hook(key) : nullptr;
}

TDomainDstAbs* FindTableDomain(const QString& key) {
  const auto& hook = DataModelHooks().tableDomain;
  return hook ? hook(key) : nullptr;
}
