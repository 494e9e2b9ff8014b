/*
 * Builds a grid's popup by walking the button types in order and adding the manager's actions of
 * each type under its category.
 */
#include "app/RowMenus.h"

#include <QtCore/QPoint>

#include "foundation/libGlobalType.h"
#include "options/OptionManager.h"
#include "platform/PObject.h"
#include "shell/PopupMenus.h"

TRowActionsMenu::TRowActionsMenu(TOptionManager* manager) : FManager(manager) {}

TRowActionsMenu::~TRowActionsMenu() = default;

void TRowActionsMenu::PopupAt(const QPoint& screenPoint) {
  // The old menu goes before the checks below, so Menu() gives nil when there is no manager or
  // nothing to show.
  if (FMenu) FMenu->Close();
  FMenu.reset();
  TComponentActions* actions = FManager ? FManager->GetComponentActions() : nullptr;
  if (!actions) return;
  auto menu = PMake<TActionsPopupMenuDst>();
  for (int index = 0; index < ButtonTypeCount; ++index) {
    const auto type = static_cast<TButtonType>(index);
    const QString category = TActionCategory::CategoryTextByButtonType(type);
    for (const auto& entry : actions->Map().List(type))
      menu->AddActionToItem(category, entry.get(), IsInBarButtonType(type) ? 1 : 0);
  }
  if (menu->GetItemCount() == 0) return;
  menu->SetOptionManager(FManager);
  // Kept in the member before it pops up, so that the menu outlives this call.
  FMenu = std::move(menu);
  FMenu->PopupAt(screenPoint.x(), screenPoint.y());
}

std::unique_ptr<IGridActionsMenu> TRowActionMenus::CreateRowMenu(TOptionManager* manager) {
  return std::make_unique<TRowActionsMenu>(manager);
}
