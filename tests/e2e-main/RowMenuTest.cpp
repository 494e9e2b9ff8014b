// The row menu of a grid: the shell's actions popup over what the grid's manager offers, made
// afresh at each popup, its items running their actions for that manager.

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <memory>

#include "app/RowMenus.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "options/OptionManager.h"
#include "shell/PopupMenus.h"
#include "support/StandIns.h"

namespace {

// Stands in for the action runner: it runs nothing, and notes each action's row id and the manager
// it came with. The two lists grow together, so entry n of one belongs to entry n of the other.
class TRecordedRuns : public ISystemActionRunner {
public:
  bool RunAction(TSysActionDst* action, TPObject* optionManager, int) override {
    runs.append(action->GetRowId());
    managers.append(optionManager);
    return true;
  }
  QList<qint64> runs;
  QList<TPObject*> managers;
};

// A manager whose actions the test gives.
class TGivenActionsManager : public TOptionManager {
public:
  // Replaces the manager's whole set of actions and takes over the map. A menu already popped up
  // is not told; the tests pop up again to see the change.
  void Give(std::unique_ptr<TActionMap> map) {
    FComponentActions = std::make_unique<TComponentActions>(std::move(map));
  }
};

class RowMenu : public ::testing::Test {
protected:
  // Fills the table that Map looks actions up in, then installs the runner and the menu maker, so
  // both are in place before a test body makes its manager.
  RowMenu() {
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"29":{"id":29,"name":"Dodaj"},"30":{"id":30,"name":"Popraw"},)"
                       R"("32":{"id":32,"name":"Usuń"},"31":{"id":31,"name":"Pokaż"},)"
                       R"("58":{"id":58,"name":"Kopiuj"}})",
                       actions.get());
    standIns.Install<ISystemActionRunner>(&runner);
    standIns.Install<IRowActionMenus>(&menus);
  }
  // Builds the action map for a window state. The lookup finds ids in this fixture's table, so the
  // five rows parsed above are the actions it can find.
  std::unique_ptr<TActionMap> Map(const TActionMapState& state) {
    return BuildActionMap({}, state, [this](qint64 id) { return actions->FindActionById(id); });
  }
  // The items as "<category>[ids]"; a separator is "-".
  static QString Items(TPopupMenuDst* menu) {
    QStringList parts;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      TMenuItemAbs* item = menu->GetItem(i);
      // The cast tells the two kinds of item apart: what is not an action item is written as a
      // separator.
      auto* action = dynamic_cast<TActionMenuItemDst*>(item);
      if (!action) {
        parts.append("-");
        continue;
      }
      QString part = "<" + action->GetName() + ">";
      QStringList ids;
      TPopupMenuDst* submenu = item->GetSubmenu();
      // The submenu is tested before its count is read, so an item without one gives empty
      // brackets, as in "<name>[]".
      for (int j = 0; submenu && j < submenu->GetItemCount(); ++j) {
        auto* entry = dynamic_cast<TActionMenuItemDst*>(submenu->GetItem(j));
        // An entry that is no action item, or that carries no action, becomes "-" instead of being
        // dereferenced.
        ids.append(entry && entry->Component()->GetAction()
                       ? QString::number(entry->Component()->GetAction()->GetRowId())
                       : QStringLiteral("-"));
      }
      parts.append(part + "[" + ids.join(",") + "]");
    }
    return parts.join(",");
  }

  std::unique_ptr<TSysActionDstTable> actions;
  TRecordedRuns runner;
  TRowActionMenus menus;
  // Members are destroyed in reverse order, so this one goes first, while the runner and the menus
  // whose addresses it was given still exist.
  StandIns standIns;
};

TEST_F(RowMenu, TheManagersActionsByCategoryRunForTheManager) {
  TGivenActionsManager manager;
  // The menu is made before the manager has any actions. Those given below still show, because
  // they are read at PopupAt and not here.
  std::unique_ptr<IGridActionsMenu> made = manager.CreateActionsMenu();
  auto* menu = dynamic_cast<TRowActionsMenu*>(made.get());
  ASSERT_NE(menu, nullptr) << "the installed maker gives every option grid its row menu";
  manager.Give(Map({}));
  menu->PopupAt(QPoint(10, 10));
  ASSERT_NE(menu->Menu(), nullptr);
  const QString add = TActionCategory::CATEGORY_ADD();
  const QString edit = TActionCategory::CATEGORY_EDIT();
  const QString remove = TActionCategory::CATEGORY_REMOVE();
  const QString show = TActionCategory::CATEGORY_SHOW();
  const QString data = TActionCategory::CATEGORY_DATA();
  EXPECT_EQ(Items(menu->Menu()), "<" + add + ">[29],<" + edit + ">[30],<" + remove + ">[32],<" +
                                     show + ">[31],<" + data + ">[58]");
  EXPECT_TRUE(menu->Menu()->Form()->isVisible());

  // The category item of an in-bar category runs its first action; its submenu items run theirs.
  auto* removeItem = dynamic_cast<TActionMenuItemDst*>(menu->Menu()->GetItem(2));
  // Counting from zero in the order checked above, item 2 is the remove category; its click must
  // run action 32.
  ASSERT_NE(removeItem, nullptr);
  removeItem->Component()->Click();
  // Item 4 is the data category, and entry 0 of its submenu is action 58, so the recorded runs are
  // 32 and then 58.
  auto* dataEntry =
      dynamic_cast<TActionMenuItemDst*>(menu->Menu()->GetItem(4)->GetSubmenu()->GetItem(0));
  ASSERT_NE(dataEntry, nullptr);
  dataEntry->Component()->Click();
  EXPECT_EQ(runner.runs, QList<qint64>({32, 58}));
  EXPECT_EQ(runner.managers, QList<TPObject*>({&manager, &manager}));
}

TEST_F(RowMenu, EachPopupShowsWhatTheManagerOffersNow) {
  TGivenActionsManager manager;
  TRowActionsMenu menu(&manager);
  menu.PopupAt(QPoint(10, 10));
  EXPECT_EQ(menu.Menu(), nullptr) << "before the actions are collected there is no menu";
  manager.Give(Map({}));
  menu.PopupAt(QPoint(10, 10));
  ASSERT_NE(menu.Menu(), nullptr);
  // Of the five actions a read-only state leaves 31 and 58. The same menu object is used again, so
  // a list kept from the popup before would fail the check.
  manager.Give(Map({.ReadOnly = true}));
  menu.PopupAt(QPoint(20, 20));
  const QString show = TActionCategory::CATEGORY_SHOW();
  const QString data = TActionCategory::CATEGORY_DATA();
  EXPECT_EQ(Items(menu.Menu()), "<" + show + ">[31],<" + data + ">[58]")
      << "a read-only window offers no add, edit or delete";
  // An empty map differs from no map at all, yet it must also end with no menu: the one from the
  // previous popup may not linger.
  manager.Give(std::make_unique<TActionMap>());
  menu.PopupAt(QPoint(20, 20));
  EXPECT_EQ(menu.Menu(), nullptr) << "nothing offered, nothing shown";
}

TEST_F(RowMenu, WithoutTheMakerAGridHasNoRowMenu) {
  // Puts null over the maker that the fixture's constructor installed; the manager then has nobody
  // to ask and returns null.
  InstallService<IRowActionMenus>(nullptr);
  TGivenActionsManager manager;
  EXPECT_EQ(manager.CreateActionsMenu(), nullptr);
}

}  // namespace
