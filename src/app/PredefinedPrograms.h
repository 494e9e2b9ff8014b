#pragma once
// The program's answers to what the built-in actions need of its higher parts: the service
// request, the report manager, the SQL explorer and the group browse. The main window's copy of
// every window's marked rows still does nothing.

#include "options/PredefinedContracts.h"

class TPredefinedPrograms : public IPredefinedPrograms {
public:
  // "Drukuj": the report runs over the manager's rows as a print action would run it.
  void PrintReport(TTableRowDstAbs* reportDefinition, TOptionManager* manager) override;
  // "Zapytanie serwisowe": what the user asks goes to the maker's support through the
  // support-mail client, when one is installed; without one the action does nothing.
  void RequestService() override;
  // "Przeglądarka baz danych": a new explorer as the active tab of the main window.
  void OpenSqlExplorer() override;
  // Ctrl+G: the window's rows grouped by the column under its cursor, as a new active tab.
  void OpenGroupBrowse(TOptionManager* manager) override;
  // The planners' day, month and budget windows.
  void OpenSpecialEditor(qint64 actionId, qint64 actRowId) override;
};
