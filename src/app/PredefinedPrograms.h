#pragma once
// The program's answers to what the built-in actions need of its higher parts: the service
// request and the SQL explorer. The report manager, the group browse, the main window's copy of
// every window's marked rows and the special editors still do nothing.

#include "options/PredefinedContracts.h"

class TPredefinedPrograms : public IPredefinedPrograms {
public:
  // "Zapytanie serwisowe": what the user asks goes to the maker's support through the
  // support-mail client, when one is installed; without one the action does nothing.
  void RequestService() override;
  // "Przeglądarka baz danych": a new explorer as the active tab of the main window.
  void OpenSqlExplorer() override;
};
