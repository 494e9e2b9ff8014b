#pragma once
// The row menu of an option's grid: the shell's actions popup, filled from the manager's actions
// each time it pops up, so that it always shows what the manager offers now.

#include <memory>

#include "options/ActionMap.h"
#include "views/GridContracts.h"

class TActionsPopupMenuDst;

class TRowActionsMenu : public IGridActionsMenu {
public:
  explicit TRowActionsMenu(TOptionManager* manager);
  ~TRowActionsMenu() override;

  void SetOptionManager(IGridOptionManager*) override {}
  void PopupAt(const QPoint& screenPoint) override;
  // The grid's own entries are not used: the menu is made from the manager's actions.
  void SetItemState(const QString&, int, TSysActionDst*) override {}
  void AddMenuEntry(const QString&) override {}
  void AddSeparatorToItem(const QString&) override {}
  void AddAction(TSysActionDst*) override {}
  // The menu last shown; nil before the first popup or when the manager offered nothing.
  TActionsPopupMenuDst* Menu() const { return FMenu.get(); }

private:
  TOptionManager* FManager;
  std::unique_ptr<TActionsPopupMenuDst> FMenu;
};

class TRowActionMenus : public IRowActionMenus {
public:
  std::unique_ptr<IGridActionsMenu> CreateRowMenu(TOptionManager* manager) override;
};
