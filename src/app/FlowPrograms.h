#pragma once
// The planners' windows as the actions and the calendar open them: the edit-sheet action, the
// day, month and budget editors of the built-in actions, the calendar's "Edycja potokowa".

#include <QtCore/QtGlobal>

#include "options/Actions.h"
#include "views/CalendarGrid.h"
#include "views/FlowPanels.h"

// Edits the window's selected rows (all of them when none is selected) in a sheet whose
// columns the action's command chooses.
class TEditSheetAction : public TActionPerformAbs, public IEditSheetSource {
public:
  explicit TEditSheetAction(QObject* owner = nullptr)
      : TActionPerformAbs(dynamic_cast<TPComponent*>(owner)) {}
  bool Execute() override;
  std::unique_ptr<TEditSheetDataModel> LoadSheet() override;

private:
  std::unique_ptr<ICommandWindow> FWindow;
};

// The orders of every worker on the calendar's day.
class TCalendarFlowEdit : public ICalendarFlowEdit {
public:
  bool EditDay(double day) override;
};

// Shows the built-in editor of the action id: the day flows (2:54 orders, 2:61 staff), the
// month of symbols (2:55), a worker's month (2:57 orders, 2:56 staff), the budgets (2:969 and
// 2:1016) of the task prototype in the window's current row. False for another id.
bool OpenFlowEditor(qint64 actionId, bool readOnly, qint64 actRowId, double now);
