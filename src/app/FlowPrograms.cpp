/*
 * Opens the planner windows modally from an action, from the calendar and from built-in action
 * ids. The paths build their window and pass it to ShowFlowWindow; the action and the id path show
 * the wait state while building and end it before the modal window opens. For a sheet, Execute
 * checks that there is something to edit and passes the action itself as the source, whose
 * LoadSheet supplies the data.
 */
#include "app/FlowPrograms.h"

#include <QtCore/QDateTime>
#include <cmath>

#include "datamodel/AccessRight.h"
#include "datamodel/SysTables.h"
#include "editing/DataModel.h"
#include "forms/BudgetSheet.h"
#include "forms/EditSheet.h"
#include "forms/FlowWindows.h"
#include "foundation/libMessages.h"
#include "options/FileImportExport.h"
#include "options/OptionManager.h"
#include "ui/Calendars.h"

namespace {

// The high half goes into the upper 32 bits: 2 and 54 give 2 * 4294967296 + 54 = 8589934646.
constexpr qint64 Package(qint64 high, qint64 low) { return (high << 32) | low; }

// Pairs with a BeginWait made just before it. End may be called early, and the flag then keeps the
// destructor from ending the wait twice; an early return or an exception still ends it.
struct TWaitEnd {
  bool running = true;
  void End() {
    if (running) EndWait();
    running = false;
  }
  ~TWaitEnd() { End(); }
};

// The client panel loses its outer frame; the window is shown modally and freed.
bool ShowFlowWindow(TStandardFormEdit* window) {
  if (auto* client = qobject_cast<QFrame*>(window->GetClientPanel()))
    client->setFrameShape(QFrame::NoFrame);
  return window->ShowEditModal() == TModalResult::Ok;
}

}  // namespace

bool TEditSheetAction::Execute() {
  if (!FManager || !FManager->GetModel() || !FManager->GetModel()->GetActRow()) return true;
  std::unique_ptr<ICommandWindow> window = CreateManagerCommandWindow(*FManager);
  if (!window || window->AllGridRows().isEmpty()) return true;
  if (TAccessRight* rights = TAccessRight::Installed(); rights && FAction) {
    quint8 available = 0, granted = 0;
    rights->GetActionState(FAction, available, granted);
    if (available == 1) return true;
  }
  BeginWait();
  TWaitEnd wait;
  std::unique_ptr<TFormEditSheet> sheet =
      TFormEditSheet::CreateForAction(nullptr, IsReadOnlyRight(), this);
  wait.End();
  if (sheet) ShowFlowWindow(sheet.get());
  return true;
}

std::unique_ptr<TEditSheetDataModel> TEditSheetAction::LoadSheet() {
  TGetEditSheetDefinitionCommand command(FAction);
  if (!command.GetDefinition() || !FManager) return nullptr;
  // The commit names the window too; it lives as long as the action, which outlives the sheet.
  FWindow = CreateManagerCommandWindow(*FManager);
  // FTargetRows counts just when the window has marked rows; without a selection the grid's whole
  // row list goes into the sheet.
  const QList<TTableRowDstAbs*> rows =
      FWindow->HasSelection() ? FTargetRows : FWindow->AllGridRows();
  return TEditSheetDataModel::LoadForWindow(
      command, FWindow.get(), rows, FManager->GetModel()->GetTable(), FManager->GetOptionName());
}

bool TCalendarFlowEdit::EditDay(double day) {
  std::unique_ptr<TTaskFlowEdit> window = TTaskFlowEdit::CreateForDay(nullptr, false, 2, day);
  return ShowFlowWindow(window.get());
}

bool OpenFlowEditor(qint64 actionId, bool readOnly, qint64 actRowId, double now) {
  // Drops the time of day, so 45000.75 becomes 45000; the window of month symbols gets now
  // unrounded.
  const double today = std::floor(now);
  BeginWait();
  TWaitEnd wait;
  std::unique_ptr<TStandardFormEdit> window;
  if (actionId == Package(2, 54) || actionId == Package(2, 61)) {
    window =
        TTaskFlowEdit::CreateForDay(nullptr, readOnly, actionId == Package(2, 54) ? 2 : 1, today);
  } else if (actionId == Package(2, 969) || actionId == Package(2, 1016) ||
             actionId == Package(1000002, 1)) {
    // Without a current row there is no budget to open, but true still tells the caller that the
    // id was known.
    if (actRowId == 0) return true;
    window = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, actRowId, readOnly,
                                                     actionId == Package(2, 969) ? 7 : 8, today);
  } else if (actionId == Package(2, 55)) {
    window = TMonthSymbolsEdit::CreateForMonth(nullptr, readOnly, now);
  } else if (actionId == Package(2, 57) || actionId == Package(2, 56)) {
    window = TMonthWorkerEdit::CreateForMonth(nullptr, readOnly, actionId == Package(2, 57) ? 5 : 4,
                                              today);
  } else {
    return false;
  }
  wait.End();
  ShowFlowWindow(window.get());
  return true;
}
