/*
 * Gives the service interfaces their default answers and the free functions that reach whichever
 * implementation is installed. Each free function asks Service<...>() for the interface at every
 * call and passes its arguments on unchanged, so it keeps no state and follows the installed
 * object. The default bodies are virtual: an implementation overrides what it can answer and
 * inherits the rest. The condition defaults all rest on ConditionNamesScript, so they agree on
 * which conditions hold.
 */
#include "datamodel/DataModelServices.h"

#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/FieldExtensions.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "platform/PException.h"

// --- nothing known -----------------------------------------------------------------------------

bool IAccessRights::GetAccess(TTableRowDstAbs*, TPObject*) { return true; }

bool IAccessRights::CanShowMenuItem(TTableRowDstAbs*) { return true; }

// Only the first row decides: ids 0 and then 7 in two rows give false, 7 in the first gives true.
// A null condition, one without rows and a null first row all count as naming no script.
bool ConditionNamesScript(TJsonValue* condition) {
  if (!condition || condition->Count() == 0) return false;
  TJsonValue* first = condition->GetItem(0);
  return first && first->GetChildInteger(QStringLiteral("id_sys_script")) != 0;
}

// The row's negate flag is not read here, so a first row naming script 7 gives false whether
// negated or not.
bool IConditionScripts::EvaluateCondition(TJsonValue* condition) {
  return !ConditionNamesScript(condition);
}

// Id 0 gives true, or false when negated; id 7 gives false both ways, so negate does not turn an
// unknown result into a true one.
bool IConditionScripts::EvaluateScriptById(bool negate, qint64 scriptId) {
  return scriptId == 0 && !negate;
}

bool IConditionScripts::EvaluateConditionForSource(TJsonValue* condition, TPObject*) {
  return !ConditionNamesScript(condition);
}

bool IConditionScripts::EvaluateConditionForEdit(TJsonValue* condition, TPObject*) {
  return !ConditionNamesScript(condition);
}

bool IConditionScripts::EvaluateConditionForRow(TJsonValue* condition, TTableRowDstAbs*) {
  return !ConditionNamesScript(condition);
}

// The field must not be null and must have a "title" value, since both are dereferenced at once.
QString IFieldTitles::TranslatedFieldTitle(TFieldDstAbs* field) {
  return field->GetValueByName(QStringLiteral("title"))->GetDisplayTextPlain();
}

int ICellMetrics::CellTextMargin() { return 2; }

TFieldExtensionAbs* IValueParts::CreateSimpleExtension(TDataDstAbs* value) {
  return PNew<TSimpleFieldExtension>(value);
}

TRowConditionAbs* IValueParts::CreateEqualCondition(TFieldDstAbs*, TDataDefinition*, TDataDstAbs*,
                                                    int) {
  return nullptr;
}

IGridRow* IValueParts::CreateGridRow() { return PNew<TGridRow>(); }

QString IValueParts::UniversalRowJson(TTableRowDstAbs*) { return QString(); }

std::unique_ptr<TDataDstAbs> IValueParts::CreateListValue(const QString&,
                                                          const QList<TDataDstAbs*>&) {
  return nullptr;
}

std::unique_ptr<TDataDstAbs> IValueParts::CreateManyRowValue(const QString&,
                                                             const QList<TDataDstAbs*>&) {
  return nullptr;
}

void IValueParts::FillNestedTableValues(IGridColumn*, TDataDstAbs*, IGridRow*) {}

bool IValueParts::IsParameterValue(TDataDstAbs*) { return false; }

TDomainDstAbs* IDomainRegistries::FieldDomain(const QString&) { return nullptr; }

TDomainDstAbs* IDomainRegistries::TableDomain(const QString&) { return nullptr; }

TActionPerformAbs* IActionRunner::CreateActionPerformer(TSysActionDst*) { return nullptr; }

void IActionRunner::ExecuteAction(TSysActionDst* action, TPObject*, bool) {
  // The null test comes first because the message below reads the action's row id; a null action
  // therefore ends quietly, while any other raises.
  if (!action) return;
  // As for a type no class is registered for: the run fails and says which action.
  throw PException(QStringLiteral("Brak akcji o ID: ") + QString::number(action->GetRowId()));
}

void IActionRunner::RebuildMainMenu() {}

// --- convenience forms -------------------------------------------------------------------------

bool GetRowAccess(TTableRowDstAbs* row, TPObject* context) {
  return Service<IAccessRights>().GetAccess(row, context);
}

bool CanShowMenuItem(TTableRowDstAbs* menuRow) {
  return Service<IAccessRights>().CanShowMenuItem(menuRow);
}

bool EvaluateConditionValue(TJsonValue* condition) {
  return Service<IConditionScripts>().EvaluateCondition(condition);
}

// Inside IConditionScripts and its descendants the unqualified name finds the member, not this
// function.
bool EvaluateScriptById(bool negate, qint64 scriptId) {
  return Service<IConditionScripts>().EvaluateScriptById(negate, scriptId);
}

QString ExpandPlainTextVariables(const QString& text) {
  return Service<ITextVariables>().Expand(text);
}

int GetCellTextMargin() { return Service<ICellMetrics>().CellTextMargin(); }

// Callers must be ready for nullptr, which the default registry returns for every key.
TDomainDstAbs* FindFieldDomain(const QString& key) {
  return Service<IDomainRegistries>().FieldDomain(key);
}

TDomainDstAbs* FindTableDomain(const QString& key) {
  return Service<IDomainRegistries>().TableDomain(key);
}
