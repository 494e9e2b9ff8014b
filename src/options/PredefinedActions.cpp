#include "options/PredefinedActions.h"

#include "datamodel/AccessRight.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditScript.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "serverlink/Answers.h"
#include "views/GridPanel.h"

namespace {

enum class TOperation { Nothing, Add, Edit, Preview, Delete, GroupEdit, Refresh, ReapplyFilters };

struct TPredefinedOperation {
  qint64 id;
  TOperation operation;
};

constexpr qint64 Package(qint64 package, qint64 number) { return (package << 32) + number; }

// Ids 29 to 98, looked up by the low word. The operations this client does not have yet do
// nothing; they are listed so that they are not taken for unknown ids.
constexpr TPredefinedOperation FirstTable[] = {
    {29, TOperation::Add},       {30, TOperation::Edit},    {31, TOperation::Preview},
    {32, TOperation::Delete},    {33, TOperation::Nothing}, {34, TOperation::Nothing},
    {35, TOperation::GroupEdit}, {36, TOperation::Nothing}, {37, TOperation::Nothing},
    {38, TOperation::Nothing},   {41, TOperation::Refresh}, {50, TOperation::ReapplyFilters},
    {71, TOperation::Nothing},   {72, TOperation::Nothing}, {74, TOperation::Nothing},
    {75, TOperation::Nothing},   {77, TOperation::Nothing}, {78, TOperation::Nothing},
    {85, TOperation::Nothing},   {86, TOperation::Nothing}, {89, TOperation::Nothing},
    {90, TOperation::Nothing},   {91, TOperation::Nothing}, {92, TOperation::Nothing},
    {94, TOperation::Nothing},   {95, TOperation::Nothing}, {98, TOperation::Nothing},
};

// Every other id, compared whole and in this order.
constexpr TPredefinedOperation SecondTable[] = {
    {Package(2, 54), TOperation::Nothing},
    {Package(2, 969), TOperation::Nothing},
    {Package(2, 1016), TOperation::Nothing},
    {Package(1000002, 1), TOperation::Nothing},
    {Package(2, 55), TOperation::Nothing},
    {Package(2, 61), TOperation::Nothing},
    {Package(2, 57), TOperation::Nothing},
    {Package(2, 56), TOperation::Nothing},
    {58, TOperation::Nothing},
    {59, TOperation::Nothing},
    {114, TOperation::Nothing},
    {Package(2, 50), TOperation::Nothing},
    {61, TOperation::Nothing},
    {Package(2, 206), TOperation::Nothing},
    {123, TOperation::Nothing},
    {124, TOperation::Nothing},
    {Package(1000000, 78), TOperation::Nothing},
};

const TPredefinedOperation* FindOperation(qint64 actionId, int& table) {
  if (actionId < 100000) {
    const auto lowWord = qint64(quint32(actionId));
    for (const TPredefinedOperation& entry : FirstTable)
      if (entry.id == lowWord) {
        table = 1;
        return &entry;
      }
  }
  for (const TPredefinedOperation& entry : SecondTable)
    if (entry.id == actionId) {
      table = 2;
      return &entry;
    }
  table = 0;
  return nullptr;
}

void DeleteWithQuestion(IPredefinedOperations* target) {
  if (!target->HasActRow()) {
    ShowInfo(QStringLiteral("Brak pozycji do usunięcia."));
    return;
  }
  if (AskQuestionDefaultNo(QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?")))
    target->DeleteRow();
}

}  // namespace

int PredefinedActionTable(qint64 actionId) {
  int table = 0;
  FindOperation(actionId, table);
  return table;
}

void RunPredefinedAction(qint64 actionId, IPredefinedOperations* target) {
  int table = 0;
  const TPredefinedOperation* entry = FindOperation(actionId, table);
  if (!entry) {
    ShowInfo(QStringLiteral("Nieznane id predefiniowanej akcji = ") + QString::number(actionId));
    return;
  }
  if (!target) return;
  switch (entry->operation) {
    case TOperation::Nothing:
      return;
    case TOperation::Add:
      target->AddRow();
      return;
    case TOperation::Edit:
      target->EditRow();
      return;
    case TOperation::Preview:
      target->PreviewRow();
      return;
    case TOperation::Delete:
      DeleteWithQuestion(target);
      return;
    case TOperation::GroupEdit:
      target->GroupEditRows();
      return;
    case TOperation::Refresh:
      target->Refresh();
      return;
    case TOperation::ReapplyFilters:
      target->ReapplyFilters();
      return;
  }
}

bool TPredefinedAction::Execute() {
  TActionPerformAbs::Execute();
  if (!FAction) return true;
  if (FManager) {
    TOptionManagerOperations operations(FManager);
    RunPredefinedAction(FAction->GetRowId(), &operations);
  } else {
    RunPredefinedAction(FAction->GetRowId(), nullptr);
  }
  return true;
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

void TOptionManagerOperations::ReapplyFilters() {
  if (FManager) FManager->ReapplyFilters();
}

// The act row goes, unless the manager is busy or read-only, the row may not be changed, is
// locked, or the component, the option's scripts or the predefined-data rule refuse.
void TOptionManagerOperations::DeleteRow() {
  TOptionManager* manager = FManager;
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
  if (manager->IsMainManager()) {
    if (!TEditScript::CanDeleteRow(manager->GetOptionDefinition(), row, false)) return;
    if (row->IsPredefinedRow()) {
      TAccessRight* rights = TAccessRight::Installed();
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
  BeginWait();
  try {
    answer = model->DeleteRow(row);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
  if (!answer || answer->success) {
    manager->NotifyRowChanged(2);
    if (TOptionManagerAbs* master = manager->GetMasterManager();
        master && manager->CanNotifyMaster())
      master->BlockEditCancel();
    manager->RunMasterScripts();
  } else {
    answer->ReportFailure();
  }
}
