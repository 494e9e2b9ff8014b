#pragma once
// The program's answers to what the built-in actions need of its higher parts. Of them only the
// service request and the report manager exist so far: the SQL explorer, the group browse, the
// main window's copy of every window's marked rows and the special editors still do nothing.

#include "options/PredefinedContracts.h"

class TPredefinedPrograms : public IPredefinedPrograms {
public:
  // "Drukuj": the report runs over the manager's rows as a print action would run it.
  void PrintReport(TTableRowDstAbs* reportDefinition, TOptionManager* manager) override;
  // "Zapytanie serwisowe": what the user asks goes to the maker's support through the
  // support-mail client, when one is installed; without one the action does nothing.
  void RequestService() override;
};
