/*
 * Runs the scripts attached to an option and carries their answers back into an edit buffer or a
 * selected row. Script ids are looked up by type and put in order, then each script runs with
 * parameters taken from the buffer or from a row's context. Permission checks gather the answers
 * into one decision with at most one dialog. The other runs apply the changed values of a
 * successful answer through ApplyAnswer, and most of them then collect its message texts into a
 * TOptionScriptResult that the caller reads.
 */
#include "editing/EditScript.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libMessages.h"
#include "serverlink/Answers.h"

namespace {

// The refusal heads an error dialog and the question heads a warning dialog; the gathered script
// texts follow after a blank line.
struct TPermissionTexts {
  QString refusal;
  QString question;
};

// Any type other than delete or edit gets the wording for adding, so a new permission type needs
// its own case here.
TPermissionTexts PermissionTextsOf(int type) {
  switch (type) {
    case estDelete:
      return {QStringLiteral("Usunięcie pozycji nie jest możliwe!"),
              QStringLiteral("Czy na pewno chcesz usunąć pozycję?")};
    case estEdit:
      return {QStringLiteral("Edycja pozycji nie jest możliwa!"),
              QStringLiteral("Czy na pewno chcesz edytować pozycję?")};
    default:
      return {QStringLiteral("Dodanie pozycji nie jest możliwe!"),
              QStringLiteral("Czy na pewno chcesz dodać pozycję?")};
  }
}

// Builds the parameters from the buffer's present state, without child data. Without a buffer the
// text stays empty, even when a selected row is given.
QString ScriptParams(TDataEditManager* editManager, TTableRowDstAbs* selectedRow = nullptr) {
  QString params;
  if (editManager) editManager->BuildScriptParams(false, selectedRow, params);
  return params;
}

QString ChangedDataPair(const QString& value) {
  QString data;
  TJsonClass::AddStringPair(data, QStringLiteral("_changed_data"), value);
  return data;
}

// Every answer is asked for first; the decision and its one dialog follow, on all the texts.
bool DecidePermission(TSysOptionDstAbs* option, int type, const QString& params, bool onlyResult) {
  // An option without scripts of this type permits the operation without any dialog.
  const QList<qint64> scripts = TEditScript::ScriptIdsOf(option, type);
  if (scripts.isEmpty()) return true;
  std::vector<std::unique_ptr<TEditScriptAnswer>> answers;
  for (qint64 scriptId : scripts)
    answers.push_back(TScriptRequests::RunEditScript(params, QString(), scriptId));
  bool allowed = true;
  QStringList errors, warnings, infos;
  for (const auto& answer : answers) {
    TJsonValue* result = answer->GetResultValue();
    // One answer without a result refuses the whole operation at once, and this message appears
    // even when onlyResult is set.
    if (!result) {
      ShowInfo(QStringLiteral("Skrypt zezwalający na edycję nie zwraca prawidłowej odpowiedzi."));
      return false;
    }
    // The flags are combined with "and": a single script whose "value" is not true withdraws the
    // permission, and later ones cannot restore it.
    if (!result->GetChildBoolean(QStringLiteral("value"))) allowed = false;
    const auto gather = [result](QStringList& list, const char* key) {
      const QString text = result->GetChildString(QLatin1String(key));
      if (!text.isEmpty()) list.append(text);
    };
    gather(errors, "error");
    gather(warnings, "warning");
    gather(infos, "info");
  }
  // A caller that wants just the result gets the combined flags; the gathered texts neither count
  // nor show.
  if (onlyResult) return allowed;
  const TPermissionTexts texts = PermissionTextsOf(type);
  // The order is errors, warnings, infos, whichever script sent them. If script 1 sends info "A"
  // and script 2 sends error "B", the dialog reads "B<br>A" under the refusal.
  const QString gathered = (errors + warnings + infos).join(QStringLiteral("<br>"));
  if (!errors.isEmpty()) {
    ShowError(texts.refusal + QStringLiteral("<br><br>") + gathered);
    return false;
  }
  // Once there is a warning and no error, the user's reply is the decision, in place of the
  // combined flag.
  if (!warnings.isEmpty())
    return AskQuestion(texts.question + QStringLiteral("<br><br>") + gathered);
  if (!infos.isEmpty()) {
    ShowInfo(gathered);
    return allowed;
  }
  if (!allowed) ShowError(texts.refusal);
  return allowed;
}

// One script with the buffer's parameters; a successful answer is applied and its texts taken.
void RunOne(qint64 scriptId, const QString& params, const QString& userData,
            TOptionScriptResult& result, TDataEditManager* editManager, TTableRowDstAbs* row) {
  std::unique_ptr<TEditScriptAnswer> answer =
      TScriptRequests::RunEditScript(params, userData, scriptId);
  // A failed run changes no value and adds no text. The false flag stays set, because later
  // successful runs in the same loop do not touch it.
  if (!answer->success) {
    result.success = false;
    return;
  }
  TEditScript::ApplyAnswer(answer.get(), editManager, row, scriptId);
  TEditScript::TakeResultTexts(answer.get(), result);
}

// Gives an empty name when there is no database descriptor or it does not know the script.
QString ScriptNameOf(qint64 scriptId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysScriptDstRow* script = descriptor ? descriptor->GetSysScript(scriptId) : nullptr;
  return script ? script->GetScriptName() : QString();
}

// The script's name is read only when a change needs it for its loop message.
class TScriptName {
public:
  explicit TScriptName(qint64 scriptId) : FScriptId(scriptId) {}
  const QString& Get() {
    // The separate flag, not an empty FName, marks the name as read, so a script without a name is
    // also looked up just once.
    if (!FRead) FName = ScriptNameOf(FScriptId);
    FRead = true;
    return FName;
  }

private:
  qint64 FScriptId;
  bool FRead = false;
  QString FName;
};

// Applies one member of an answer, for example {"value":..., "readonly":..., "error":...}; absent
// keys leave that side of the value alone. The info text is appended to the caller's string, so
// that all members share one dialog.
void ApplyToValue(TDataDstAbs* value, TJsonValue* member, TScriptName& scriptName, QString& info) {
  if (TJsonValue* newValue = member->FindChild(QStringLiteral("value")))
    TDataDstAbs::ApplyScriptChange(value, newValue, scriptName.Get());
  if (TJsonValue* readOnly = member->FindChild(QStringLiteral("readonly")))
    value->SetReadOnly(readOnly->GetBoolean());
  const QString warning = member->GetChildString(QStringLiteral("warning"));
  if (!warning.isEmpty()) value->SetError(warning, 1);
  // The error is set after the warning, with level 5 against 1, so it is the later call when a
  // member carries both.
  const QString error = member->GetChildString(QStringLiteral("error"));
  if (!error.isEmpty()) value->SetError(error, 5);
  const QString text = member->GetChildString(QStringLiteral("info"));
  if (!text.isEmpty()) info += text + QStringLiteral(" \r\n");
  // Clearing comes last, after any new value of the same member has been applied.
  if (member->GetChildBoolean(QStringLiteral("clear")))
    TDataDstAbs::ApplyScriptClear(value, scriptName.Get());
}

}  // namespace

QList<qint64> TEditScript::ScriptIdsOf(TSysOptionDstAbs* option, int type,
                                       const QString& fieldName) {
  QList<qint64> ids;
  if (!option) return ids;
  QString fieldId;
  // Field change scripts are tied to one field, so the name is first turned into the field's row
  // id. An option without fields, or a name it lacks, yields no scripts.
  if (type == estFieldChange) {
    auto* withFields = dynamic_cast<TSysOptionDst*>(option);
    TFieldDst* field = withFields ? withFields->FindOptionField(fieldName) : nullptr;
    if (!field) return ids;
    fieldId = QString::number(field->GetRowId());
  }
  std::unique_ptr<TGridDataAbs> scripts = option->GetOptionScripts(type);
  if (!scripts) return ids;
  struct TEntry {
    qint64 order;
    qint64 scriptId;
  };
  // Copies just the two numbers needed from each row; the grid data itself is freed when the
  // function returns.
  std::vector<TEntry> entries;
  for (int i = 0; i < scripts->GetRowCount(); ++i) {
    TTableRowDstAbs* row = scripts->GetRow(i)->GetRow();
    if (!row) continue;
    if (type == estFieldChange &&
        QString::number(row->GetChildInteger(QStringLiteral("id_sys_field"))) != fieldId)
      continue;
    entries.push_back({row->GetChildInteger(QStringLiteral("order")),
                       row->GetChildInteger(QStringLiteral("id_sys_script"))});
  }
  // The sort is stable, so rows of equal order keep the order of the grid. Scripts 7, 8, 9 with
  // orders 20, 10, 10 run as 8, 9, 7.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.order < b.order; });
  for (const TEntry& entry : entries) ids.append(entry.scriptId);
  return ids;
}

// An existing row is judged by its own context JSON; no edit buffer is involved.
bool TEditScript::CanDeleteRow(TSysOptionDstAbs* option, TTableRowDstAbs* row, bool onlyResult) {
  return DecidePermission(option, estDelete, TScriptRequests::GetRowContextJson(row), onlyResult);
}

bool TEditScript::CanEditRow(TSysOptionDstAbs* option, TTableRowDstAbs* row, bool onlyResult) {
  return DecidePermission(option, estEdit, TScriptRequests::GetRowContextJson(row), onlyResult);
}

// A row being added has its values in the edit buffer, so the scripts get the buffer's parameters
// instead of a row context.
bool TEditScript::CanAddRow(TSysOptionDstAbs* option, TDataEditManager* editManager,
                            bool onlyResult) {
  return DecidePermission(option, estAdd, ScriptParams(editManager), onlyResult);
}

void TEditScript::RunEditScripts(TSysOptionDstAbs* option, int type, TOptionScriptResult& result,
                                 bool changedChild, const QString& fieldName,
                                 TDataEditManager* editManager) {
  // The result is reset before the lookup, so an option without scripts of this type reports
  // success with level 0.
  result.success = true;
  result.validationResultType = 0;
  const QList<qint64> scripts = ScriptIdsOf(option, type, fieldName);
  if (scripts.isEmpty()) return;
  // The user data is the same for every script and is built once, whereas the parameters are built
  // again inside the loop.
  QString userData = ChangedDataPair(fieldName);
  if (changedChild)
    TJsonClass::AddStringPair(userData, QStringLiteral("_changed_child"), QStringLiteral("1"));
  TJsonClass::AddStringPair(userData, QStringLiteral("_script_type"), ScriptTypeToId(type));
  // Each script sees what the ones before it changed.
  for (qint64 scriptId : scripts)
    RunOne(scriptId, ScriptParams(editManager), userData, result, editManager, nullptr);
}

bool TEditScript::RunScriptById(TDataEditManager* editManager, const QString& fieldName,
                                qint64 scriptId) {
  // Applies the changes of a successful answer but takes no result texts; after a failed one the
  // buffer stays as it was.
  std::unique_ptr<TEditScriptAnswer> answer = TScriptRequests::RunEditScript(
      ScriptParams(editManager), ChangedDataPair(fieldName), scriptId);
  if (answer->success) ApplyAnswer(answer.get(), editManager, nullptr, scriptId);
  return true;
}

bool TEditScript::RunFieldChangeScripts(TSysOptionDstAbs* option, TDataEditManager* editManager,
                                        const QString& fieldName) {
  const QList<qint64> scripts = ScriptIdsOf(option, estValidation);
  if (!scripts.isEmpty())
    TScriptRequests::RunEditScript(ScriptParams(editManager), ChangedDataPair(fieldName),
                                   scripts.first());
  return true;
}

// Runs one given script, without a lookup by option. The "_can_execute" mark lets the script tell
// this call from an ordinary validation, and its answer is still applied to the buffer.
void TEditScript::CanExecuteAction(TDataEditManager* editManager, TOptionScriptResult& result,
                                   qint64 scriptId) {
  result.success = true;
  result.validationResultType = 0;
  QString userData;
  TJsonClass::AddStringPair(userData, QStringLiteral("_can_execute"), QStringLiteral("1"));
  TJsonClass::AddStringPair(userData, QStringLiteral("_script_type"),
                            ScriptTypeToId(estValidation));
  RunOne(scriptId, ScriptParams(editManager), userData, result, editManager, nullptr);
}

void TEditScript::RunSelectionScripts(TSysOptionDstAbs* definition, TTableRowDstAbs* row,
                                      TOptionScriptResult& result, TDataEditManager* parentBuffer,
                                      TSelectionKind kind) {
  result.success = true;
  if (!parentBuffer || !definition || !definition->IsComplexDomain()) return;
  // The outcome of the first lookup is kept on the definition, so later selections in an option
  // without such scripts skip reading them.
  if (definition->GetSelectionScriptsKnown() == TSysOptionDstAbs::TKnown::kNone) return;
  result.validationResultType = 0;
  const QList<qint64> scripts = ScriptIdsOf(definition, estSelection);
  definition->SetSelectionScriptsKnown(scripts.isEmpty() ? TSysOptionDstAbs::TKnown::kNone
                                                         : TSysOptionDstAbs::TKnown::kSome);
  // Indexed by the numeric value of kind, so the order here must follow the order of
  // TSelectionKind.
  static const char* const changes[] = {"_select_row", "_unselect_row", "_select_all",
                                        "_unselect_all"};
  const QString userData = ChangedDataPair(QLatin1String(changes[static_cast<int>(kind)]));
  for (qint64 scriptId : scripts)
    RunOne(scriptId, ScriptParams(parentBuffer, row), userData, result, parentBuffer, row);
}

void TEditScript::TakeResultTexts(TEditScriptAnswer* answer, TOptionScriptResult& result) {
  TJsonValue* texts = answer ? answer->GetResultValue() : nullptr;
  if (!texts) return;
  // The levels rise through the list and each non-empty text replaces the one before. An answer
  // with both "info" and "error" therefore leaves level 5 and the error text.
  static const struct {
    const char* key;
    quint8 level;
  } levels[] = {{"info", 0}, {"warning", 1}, {"error", 5}};
  for (const auto& level : levels) {
    const QString text = texts->GetChildString(QLatin1String(level.key));
    if (text.isEmpty()) continue;
    result.validationResultType = level.level;
    result.validationResult = text;
  }
}

void TEditScript::ApplyAnswer(TEditScriptAnswer* answer, TDataEditManager* editManager,
                              TTableRowDstAbs* row, qint64 scriptId) {
  // An answer without an edited row changes nothing. Members whose keys start with "_" below are
  // handled apart; the rest are taken as field names.
  TEditedRow* edited = answer ? answer->GetEditedRow() : nullptr;
  if (!edited) return;
  TScriptName scriptName(scriptId);
  QString info;
  for (int i = 0; i < edited->Count(); ++i) {
    TJsonValue* member = edited->GetItem(i);
    const QString& key = member->GetKey();
    if (key == QLatin1String("_result")) continue;
    if (key == QLatin1String("_row_info")) {
      // Row information belongs to the buffer, which creates it on demand; without a buffer the
      // member is skipped.
      if (editManager) member->CopyTo(editManager->EnsureRowInfo());
      continue;
    }
    if (key == QLatin1String("_selected_row")) {
      if (!row) continue;
      // The members go, not the row's own text.
      row->TJsonValue::Clear();
      // The first item of the member becomes the row's new content. When the member is empty, the
      // row stays cleared.
      if (TJsonValue* first = member->GetItem(0)) first->CopyTo(row);
      continue;
    }
    // The buffer takes precedence over the row. In a selection run, which passes both, named
    // members change the parent's buffer and the row changes just through "_selected_row". Names
    // that match no value are passed over.
    TDataDstAbs* value = editManager ? editManager->GetValueByName(key)
                         : row       ? row->FindValue(key)
                                     : nullptr;
    if (value) ApplyToValue(value, member, scriptName, info);
  }
  if (!info.isEmpty()) ShowInfo(info);
}
