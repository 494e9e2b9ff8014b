/*
 * Turns the id of a built-in action row into a call on the window's manager, and keeps the action
 * rows the client builds for itself. An executed action wraps its manager in an operations object;
 * the id is looked up in two tables, and the function found there calls back into that object,
 * which hands the work to the manager, the row commands or a service. Entries that need a manager
 * are dropped when there is none, while the others must cope with a null one. Separately, one
 * process-wide store owns the temporary action rows, which stay valid until it is reset.
 */
#include "options/PredefinedActions.h"

#include <vector>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/Commands.h"
#include "editing/DataModel.h"
#include "editing/EditScript.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "options/OptionRowCommands.h"
#include "options/PredefinedContracts.h"
#include "serverlink/Answers.h"
#include "views/GridPanel.h"

namespace {

using TOperations = IPredefinedOperations;

// Ties an id to its operation. An entry with onManager false can run while the manager is null, so
// its operation has to handle that itself.
struct TPredefinedEntry {
  qint64 id;
  // The operation acts on the window's manager: without one it does nothing.
  bool onManager;
  // A plain function pointer holds no captures, so an operation that needs its own id gets it as a
  // template argument.
  void (*run)(TOperations&);
};

// Puts the package in the upper 32 bits and the number in the lower ones: Package(2, 54) is 2 *
// 4294967296 + 54 = 8589934646. It must stay constexpr, because the results serve as template
// arguments.
constexpr qint64 Package(qint64 package, qint64 number) { return (package << 32) + number; }

// Keeps an id known although it does no work here; without its entry the user would be told that
// the id is unknown.
void Nothing(TOperations&) {}

// Asks only when there is an act row. Locks and rights are checked afterwards in DeleteRow, so a
// confirmed delete can still be refused.
void DeleteWithQuestion(TOperations& target) {
  if (!target.HasActRow()) {
    ShowInfo(QStringLiteral("Brak pozycji do usunięcia."));
    return;
  }
  if (AskQuestionDefaultNo(QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?")))
    target.DeleteRow();
}

// Gives each editor id a function of its own that fits the table's pointer type and passes the id
// on.
template <qint64 id>
void Editor(TOperations& target) {
  target.OpenSpecialEditor(id);
}

template <int id>
void SwitchLogOf(TOperations& target) {
  target.SwitchLog(id);
}

// Ids 29 to 98, looked up by the low word.
const TPredefinedEntry FirstTable[] = {
    {29, true, [](TOperations& t) { t.AddRow(); }},
    {30, true, [](TOperations& t) { t.EditRow(); }},
    {31, true, [](TOperations& t) { t.PreviewRow(); }},
    {32, true, DeleteWithQuestion},
    {33, true, [](TOperations& t) { t.PrintReport(); }},
    {34, true, [](TOperations& t) { t.CopyRow(); }},
    {35, true, [](TOperations& t) { t.GroupEditRows(); }},
    {36, true, [](TOperations& t) { t.DeleteSelectedRows(); }},
    {37, false, Nothing},
    {38, false, Nothing},
    {41, true, [](TOperations& t) { t.Refresh(); }},
    {50, true, [](TOperations& t) { t.ReapplyFilters(); }},
    {71, true, [](TOperations& t) { t.AddCorrectionRow(); }},
    {72, true, [](TOperations& t) { t.CopyRowsAsText(); }},
    {74, true, [](TOperations& t) { t.LockRow(); }},
    {75, true, [](TOperations& t) { t.UnlockRowByCommand(); }},
    {77, true, [](TOperations& t) { t.CopyRowIds(); }},
    {78, false, [](TOperations& t) { t.CopySelectedRowsOfAllWindows(); }},
    {85, false, [](TOperations& t) { t.OpenOptionHistory(); }},
    {86, false, [](TOperations& t) { t.OpenRowHistory(); }},
    {89, false, SwitchLogOf<89>},
    {90, false, SwitchLogOf<90>},
    {91, false, SwitchLogOf<91>},
    {92, false, Nothing},
    {94, true, [](TOperations& t) { t.OpenSourceRow(); }},
    {95, false, [](TOperations& t) { t.RequestService(); }},
    {98, false, [](TOperations& t) { t.OpenSqlExplorer(); }},
};

// Every other id, compared whole and in this order.
const TPredefinedEntry SecondTable[] = {
    {Package(2, 54), false, Editor<Package(2, 54)>},
    {Package(2, 969), false, Editor<Package(2, 969)>},
    {Package(2, 1016), false, Editor<Package(2, 1016)>},
    {Package(1000002, 1), false, Editor<Package(1000002, 1)>},
    {Package(2, 55), false, Editor<Package(2, 55)>},
    {Package(2, 61), false, Editor<Package(2, 61)>},
    {Package(2, 57), false, Editor<Package(2, 57)>},
    {Package(2, 56), false, Editor<Package(2, 56)>},
    {58, true, [](TOperations& t) { t.CopyRowsJson(); }},
    {59, true, [](TOperations& t) { t.PasteRows(); }},
    {114, true, [](TOperations& t) { t.ReplaceRowFromClipboard(); }},
    {Package(2, 50), true, [](TOperations& t) { t.CopyRowsToBasePackage(); }},
    // The manager is optional: the browse opens without one too.
    {61, false, [](TOperations& t) { t.OpenServiceBrowse(); }},
    {Package(2, 206), true, [](TOperations& t) { t.ShowRowPackage(); }},
    {123, true, [](TOperations& t) { t.CopyCell(); }},
    {124, true, [](TOperations& t) { t.OpenGroupBrowse(); }},
    {Package(1000000, 78), false, Nothing},
};

// Returns the entry, or null when neither table has the id, and sets the table number on every
// path.
const TPredefinedEntry* FindOperation(qint64 actionId, int& table) {
  // The bound keeps packaged ids out of the low-word lookup: Package(2, 50) has the low word 50
  // and would otherwise run the entry of plain id 50, ReapplyFilters.
  if (actionId < 100000) {
    // The cast drops the upper half and the sign: 29 stays 29, while -1 becomes 4294967295 and
    // matches nothing in the first table.
    const auto lowWord = qint64(quint32(actionId));
    for (const TPredefinedEntry& entry : FirstTable)
      if (entry.id == lowWord) {
        table = 1;
        return &entry;
      }
  }
  // Small ids the first table lacks, such as 58, arrive here too. The whole value counts, so 61
  // and Package(2, 61) are different operations.
  for (const TPredefinedEntry& entry : SecondTable)
    if (entry.id == actionId) {
      table = 2;
      return &entry;
    }
  table = 0;
  return nullptr;
}

}  // namespace

// Looks the id up without running anything; an id whose operation is Nothing still reports its
// table.
int PredefinedActionTable(qint64 actionId) {
  int table = 0;
  FindOperation(actionId, table);
  return table;
}

void RunPredefinedAction(qint64 actionId, IPredefinedOperations& operations) {
  int table = 0;
  const TPredefinedEntry* entry = FindOperation(actionId, table);
  if (!entry) {
    ShowInfo(QStringLiteral("Nieznane id predefiniowanej akcji = ") + QString::number(actionId));
    return;
  }
  // Comes after the lookup, so an unknown id is reported even without a manager, while a known one
  // that needs a manager ends silently.
  if (entry->onManager && !operations.HasManager()) return;
  entry->run(operations);
}

// Returns true on every path, also for an unknown id or an operation that refused, so the result
// says nothing about the work done.
bool TPredefinedAction::Execute() {
  TActionPerformAbs::Execute();
  if (!FAction) return true;
  // Lives on the stack for this one call, so an operation must not keep a reference to it.
  TOptionManagerOperations operations(FManager, FAction);
  RunPredefinedAction(FAction->GetRowId(), operations);
  return true;
}

// --- temporary action rows -----------------------------------------------------------------------

namespace {

// Owns the row and holds its history kind beside it: 0 for none, 1 for an option's history, 2 for
// a single row's.
struct TTemporaryRow {
  std::unique_ptr<TSysActionDst> row;
  quint8 historyKind = 0;
};

// The vector may move its entries as it grows, but the rows are on the heap, so pointers already
// handed out stay valid.
struct TTemporaryRows {
  std::vector<TTemporaryRow> rows;
  qint32 nextId = 0;
};

// The single store, built on first use and shared by all the functions of TTemporaryActions.
TTemporaryRows& Temporary() {
  static TTemporaryRows kept;
  return kept;
}

void SetMember(TSysActionDst* row, const char* key, qint64 value) {
  row->GetOrAddChild(QLatin1String(key))->SetInt64(value);
}

}  // namespace

// The store keeps ownership: callers fill in and execute the returned row but must not delete it.
TSysActionDst* TTemporaryActions::Create() {
  TTemporaryRows& kept = Temporary();
  auto row = PMake<TSysActionDst>();
  row->SetKind(TJsonKind::jkObject);
  // Ids run 0, -1, -2 and so on, which keeps them apart from positive row ids; HistoryKind relies
  // on that.
  row->SetRowId(qint64(kept.nextId--));
  row->SetChildString(QStringLiteral("id_sys_const_item-action_type"), QStringLiteral("22"));
  SetMember(row.get(), "id_sys_const_list-command_type", 46);
  SetMember(row.get(), "id_sys_const_list-browse_show_type", 504);
  // Taken before the move below, which leaves the local pointer empty.
  TSysActionDst* made = row.get();
  kept.rows.push_back({std::move(row), 0});
  return made;
}

// Finds the row by address, not by id; null, a positive id or a row outside the store gives 0.
quint8 TTemporaryActions::HistoryKind(const TSysActionDst* row) {
  if (!row || row->GetRowId() > 0) return 0;
  for (const TTemporaryRow& kept : Temporary().rows)
    if (kept.row.get() == row) return kept.historyKind;
  return 0;
}

// A row that is not in the store is left alone, without any report.
void TTemporaryActions::SetHistoryKind(TSysActionDst* row, quint8 kind) {
  for (TTemporaryRow& kept : Temporary().rows)
    if (kept.row.get() == row) kept.historyKind = kind;
}

// Destroys the rows, so every pointer from Create becomes invalid, and numbering starts at 0
// again.
void TTemporaryActions::Reset() {
  Temporary().rows.clear();
  Temporary().nextId = 0;
}

// --- the option manager's operations -------------------------------------------------------------

bool TOptionManagerOperations::HasActRow() {
  return FManager && FManager->GetModel() && FManager->GetModel()->GetActRow();
}

void TOptionManagerOperations::AddRow() {
  if (FManager) FManager->AddRow();
}

void TOptionManagerOperations::EditRow() {
  if (FManager) FManager->EditRow();
}

void TOptionManagerOperations::PreviewRow() {
  if (FManager) FManager->PreviewRow();
}

void TOptionManagerOperations::GroupEditRows() {
  if (FManager) FManager->GroupEditRows();
}

void TOptionManagerOperations::Refresh() {
  if (FManager) FManager->Refresh();
}

void TOptionManagerOperations::PrintReport() {
  auto* descriptor = TDataBaseDst::Instance();
  TTableRowDstAbs* definition = descriptor ? descriptor->GetSysReport(1) : nullptr;
  Service<IPredefinedPrograms>().PrintReport(definition, FManager);
}

void TOptionManagerOperations::CopyRow() {
  if (FManager) FManager->CopyRow();
}

// The document to correct is chosen in "Wybierz dokument".
void TOptionManagerOperations::AddCorrectionRow() {
  if (FManager) FManager->AddFromChosenRow(2);
}

void TOptionManagerOperations::PasteRows() {
  if (FManager) FManager->PasteRows();
}

void TOptionManagerOperations::ReplaceRowFromClipboard() {
  if (FManager) FManager->ReplaceRowFromClipboard();
}

void TOptionManagerOperations::CopyRowsToBasePackage() {
  if (FManager) TOptionRowCommands::CopyRowsToBasePackage(*FManager);
}

void TOptionManagerOperations::ShowRowPackage() {
  if (FManager) TOptionRowCommands::ShowRowPackage(*FManager);
}

void TOptionManagerOperations::DeleteSelectedRows() {
  if (FManager) TOptionRowCommands::DeleteSelectedRows(*FManager);
}

void TOptionManagerOperations::CopyRowsAsText() {
  if (FManager) TOptionRowCommands::CopyRowsAsText(*FManager);
}

void TOptionManagerOperations::LockRow() {
  if (FManager) TOptionRowCommands::LockRow(*FManager);
}

void TOptionManagerOperations::UnlockRowByCommand() {
  if (FManager) TOptionRowCommands::UnlockRowByCommand(*FManager);
}

void TOptionManagerOperations::CopyRowIds() {
  if (FManager) TOptionRowCommands::CopyRowIds(*FManager);
}

// The leading :: reaches the free function that this method's name hides. A null manager may be
// passed: that function returns at once.
void TOptionManagerOperations::OpenOptionHistory() { ::OpenOptionHistory(FManager); }

void TOptionManagerOperations::OpenRowHistory() { ::OpenRowHistory(FManager); }

void TOptionManagerOperations::OpenSourceRow() {
  if (FManager) TOptionRowCommands::OpenSourceRow(*FManager);
}

void TOptionManagerOperations::CopyRowsJson() {
  if (FManager) TOptionRowCommands::CopyRowsJson(*FManager);
}

void TOptionManagerOperations::CopyCell() {
  if (FManager) TOptionRowCommands::CopyCell(*FManager);
}

void TOptionManagerOperations::OpenGroupBrowse() {
  if (FManager) FManager->OpenGroupBrowse();
}

void TOptionManagerOperations::CopySelectedRowsOfAllWindows() {
  Service<IPredefinedPrograms>().CopySelectedRowsOfAllWindows();
}

// The server's commands 28, 29 and 30 hear of the switch; only a flush always shows its answer.
void TOptionManagerOperations::SwitchLog(int actionId) {
  // The client's own logger is switched first, then the server is told: 89 enables it and sends
  // command 28.
  switch (actionId) {
    case 89:
      TGlobalLogger::Enable();
      ExecuteCommandById(false, 89, 28);
      return;
    case 90:
      TGlobalLogger::Disable();
      ExecuteCommandById(false, 90, 29);
      return;
    case 91:
      TGlobalLogger::Flush();
      ExecuteCommandById(true, 91, 30);
      return;
    default:
      return;
  }
}

void TOptionManagerOperations::RequestService() { Service<IPredefinedPrograms>().RequestService(); }

void TOptionManagerOperations::OpenSqlExplorer() {
  Service<IPredefinedPrograms>().OpenSqlExplorer();
}

// A null manager is accepted here; the form then opens without a preset option.
void TOptionManagerOperations::OpenServiceBrowse() { ::OpenServiceBrowse(FManager); }

// A denied editor ends silently; the rights are asked afresh, as they may have changed.
void TOptionManagerOperations::OpenSpecialEditor(qint64 actionId) {
  if (FAction)
    if (TAccessRight* rights = TAccessRight::Installed()) {
      quint8 available = 0, granted = 0;
      rights->GetActionState(FAction, available, granted);
      if (available == 1) return;
    }
  // The editors' table entries do not require a manager, so manager, model and act row may each be
  // missing; row id 0 then stands for no row.
  TTableRowDstAbs* actRow =
      FManager && FManager->GetModel() ? FManager->GetModel()->GetActRow() : nullptr;
  Service<IPredefinedPrograms>().OpenSpecialEditor(actionId, actRow ? actRow->GetRowId() : 0);
}

void TOptionManagerOperations::ReapplyFilters() {
  if (FManager) FManager->ReapplyFilters();
}

// The act row goes, unless the manager is busy or read-only, the row may not be changed, is
// locked, or the component, the option's scripts or the predefined-data rule refuse.
void TOptionManagerOperations::DeleteRow() {
  TOptionManager* manager = FManager;
  // This check and the next one end without a message; from the lock check on, the refusals made
  // here are explained.
  if (!manager || manager->IsRefreshPending() || manager->GetOwnReadOnly()) return;
  TDataBaseModelDst* model = manager->GetModel();
  TTableRowDstAbs* row = model ? model->GetActRow() : nullptr;
  if (!row || !manager->CanModifyRow(row)) return;
  if (row->IsLocked()) {
    ShowInfo(TOptionManager::DescribeRowLock(row) +
             QStringLiteral(".<br>Odblokuj pozycje aby ją usunąć."));
    return;
  }
  if (IOptionComponent* component = manager->GetOptionComponent()) {
    QString message;
    if (!component->CanDeleteCurrentRow(message)) {
      ShowError(message);
      return;
    }
  }
  // The script check and the predefined-data rule apply to a main manager only; for another one
  // the delete goes straight on.
  if (manager->IsMainManager()) {
    if (!TEditScript::CanDeleteRow(manager->GetOptionDefinition(), row, false)) return;
    if (row->IsPredefinedRow()) {
      TAccessRight* rights = TAccessRight::Installed();
      // An administrator may delete a predefined row after a further question. Anyone else, or a
      // client without installed rights, may delete it only when it is an overlay row.
      if (rights && rights->IsAdmin()) {
        if (!AskQuestion(QStringLiteral("Chcesz usunąć pozycję z bazy systemowej będąc w bazie "
                                        "operacyjnej. Czy jesteś pewien?")))
          return;
      } else if (!row->IsOverlayRow()) {
        ShowInfo(QStringLiteral("Nie można usuwać danych predefiniowanych."));
        return;
      }
    }
  }
  std::unique_ptr<TDBAnswer> answer;
  // Starts after all the questions, and each path out of the delete must call EndWait once; the
  // catch does so before passing the exception on.
  BeginWait();
  try {
    answer = model->DeleteRow(row);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
  // No answer at all counts as success; only an answer that says otherwise is a failure.
  if (!answer || answer->success) {
    manager->NotifyRowChanged(2);
    // Runs only once the row is gone, so a refused delete leaves the master's edit as it was.
    if (TOptionManagerAbs* master = manager->GetMasterManager();
        master && manager->CanNotifyMaster())
      master->BlockEditCancel();
    manager->RunMasterScripts();
  } else {
    answer->ReportFailure();
  }
}
