#pragma once
// What the built-in actions need of the program's higher parts (the report manager, the support
// mail, the SQL explorer, the group browse, the main window's browses). The start-up installs
// the implementation (foundation/Services.h); until a part exists its operation does nothing.

#include <QtCore/QtGlobal>

class TOptionManager;
class TTableRowDstAbs;

class IPredefinedPrograms {
public:
  virtual ~IPredefinedPrograms() = default;
  // The report manager over the manager's rows, starting from the report definition.
  virtual void PrintReport(TTableRowDstAbs* reportDefinition, TOptionManager* manager) {
    (void)reportDefinition;
    (void)manager;
  }
  // Asks for the service request and sends it to the maker's support.
  virtual void RequestService() {}
  // The SQL explorer as a new tab of the main window.
  virtual void OpenSqlExplorer() {}
  virtual void OpenGroupBrowse(TOptionManager* manager) { (void)manager; }
  // The marked rows of every open window onto the clipboard.
  virtual void CopySelectedRowsOfAllWindows() {}
  // The task-flow, budget, attendance and per-worker editors of package 2; the budgets are of
  // the window's current row (0: none).
  virtual void OpenSpecialEditor(qint64 actionId, qint64 actRowId) {
    (void)actionId;
    (void)actRowId;
  }
};
