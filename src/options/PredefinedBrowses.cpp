// The browses the built-in actions open with action rows of their own: the history of an option
// or of one row (option 35 shows it), and the service browse of any option.

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "forms/FormEdit.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "options/PredefinedActions.h"

namespace {

QString OptionTitle(qint64 optionId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  return option ? option->GetTitle() : QString();
}

// A history window's manager shows the history of the option its action named.
qint64 HistorySourceOption(TOptionManager* manager) {
  TSysActionDst* source = manager->GetSourceAction();
  return source ? source->GetHistoryOptionId() : 0;
}

bool HistoryAvailable(TOptionManager* manager) {
  if (manager->GetOptionId() != 0 && manager->IsMainManager()) return true;
  ShowInfo(QStringLiteral("Historia dla tej opcji nie jest dostępna"));
  return false;
}

void SetMember(TSysActionDst* row, const char* key, qint64 value) {
  row->GetOrAddChild(QLatin1String(key))->SetInt64(value);
}

TSysActionDst* NewHistoryRow(qint64 optionId, qint64 rowId, quint8 kind, const QString& name) {
  TSysActionDst* row = TTemporaryActions::Create();
  SetMember(row, "id_sys_option", TPredefinedAction::HistoryOptionId());
  SetMember(row, "id_sys_option-hist", optionId);
  if (kind == 2) SetMember(row, "id_sys_row-hist", rowId);
  TTemporaryActions::SetHistoryKind(row, kind);
  row->SetChildString(QStringLiteral("name"), name);
  return row;
}

// The text of the window's value of that name (the one its editor shows); a name the form lacks
// is told apart from an empty value.
bool FormText(TDataEditManager* buffer, const QString& name, QString& text) {
  TDataDstAbs* value = buffer ? buffer->GetValueByName(name) : nullptr;
  if (!value) return false;
  text = value->GetString();
  return true;
}

qint64 FormInteger(TDataEditManager* buffer, const char* name) {
  QString text;
  if (!FormText(buffer, QLatin1String(name), text)) return 0;
  return text.section(u'.', 0, 0).toLongLong();
}

}  // namespace

void OpenOptionHistory(TOptionManager* manager) {
  if (!manager || !HistoryAvailable(manager)) return;
  qint64 optionId = manager->GetOptionId();
  if (optionId == TPredefinedAction::HistoryOptionId()) optionId = HistorySourceOption(manager);
  TSysActionDst* row =
      NewHistoryRow(optionId, 0, 1, OptionTitle(optionId) + QStringLiteral("-HIST OPCJI"));
  row->Execute(static_cast<TOptionManagerAbs*>(manager), false);
}

void OpenRowHistory(TOptionManager* manager) {
  TTableRowDstAbs* act =
      manager && manager->GetModel() ? manager->GetModel()->GetActRow() : nullptr;
  if (!act || !HistoryAvailable(manager)) return;
  qint64 optionId = manager->GetOptionId();
  qint64 rowId = act->GetRowId();
  // In a history window the row is a change of a row of the window's source option.
  if (optionId == TPredefinedAction::HistoryOptionId()) {
    optionId = HistorySourceOption(manager);
    rowId = act->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64();
  }
  TSysActionDst* row = NewHistoryRow(
      optionId, rowId, 2,
      OptionTitle(optionId) + QStringLiteral("-HIST WIERSZA: ") + QString::number(rowId));
  row->Execute(static_cast<TOptionManagerAbs*>(manager), false);
}

void OpenServiceBrowse(TOptionManager* manager) {
  std::unique_ptr<TStandardFormEdit> window =
      TStandardFormEdit::CreateForFormEdit(0, TPredefinedAction::ServiceBrowseFormId());
  if (!window) return;
  TDataEditManager* buffer = window->EditBuffer;
  if (manager && manager->GetOptionDefinition() && buffer)
    if (TDataDstAbs* option = buffer->GetValueByName(QStringLiteral("id_sys_option")))
      option->SetInt64(manager->GetOptionId());
  if (window->ShowEditModal() != TModalResult::Ok) return;
  const qint64 optionId = FormInteger(buffer, "id_sys_option");
  if (optionId == 0) return;
  TSysActionDst* row = TTemporaryActions::Create();
  SetMember(row, "id_sys_option", optionId);
  SetMember(row, "id_edit_form", FormInteger(buffer, "id_edit_form"));
  SetMember(row, "id_sys_browse", FormInteger(buffer, "id_sys_browse"));
  QString text;
  if (FormText(buffer, QStringLiteral("sql_where"), text))
    row->SetChildString(QStringLiteral("sql_where"), text);
  QString suffix;
  if (FormText(buffer, QStringLiteral("no_delete_actions"), text)) {
    row->SetChildString(QStringLiteral("show_only_deleted"), text);
    if (text == QLatin1String("1") || text == QLatin1String("true"))
      suffix = QStringLiteral(" USUNIĘTE!!!");
  }
  // The chosen browse stands as it is, also none.
  row->SetClientBuilt(true);
  row->SetChildString(QStringLiteral("name"),
                      OptionTitle(optionId) + QStringLiteral("-SRV") + suffix);
  if (manager) manager->SetExtraRowMode(true);
  window.reset();
  row->Execute(static_cast<TOptionManagerAbs*>(manager), false);
}
