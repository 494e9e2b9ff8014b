/*
 * Checks the popup menus: where they are placed, how their entries are ordered, what a click runs
 * and when a menu and its submenu close. The fixture parses five system actions, wraps them as
 * menu entries and installs a runner that only notes what it was asked to run. Menus open through
 * PopupAt, and hovering, clicks, key presses and loss of activation are then driven by direct
 * calls or sent events. A count of holds on the parent's form runs through the closing tests: an
 * open submenu holds its parent, which must not close on deactivation until it is let go. The last
 * tests cover modal blocking and window activation, which come from Qt itself.
 */
#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "shell/PopupMenus.h"
#include "support/QtPrinters.h"
#include "support/StandIns.h"

namespace {

// Nothing is executed: the name and the option manager are noted in two lists that run in step,
// and success is reported.
class TCountedRuns : public ISystemActionRunner {
public:
  bool RunAction(TSysActionDst* action, TPObject* optionManager, int) override {
    runs.append(action->GetName());
    managers.append(optionManager);
    return true;
  }
  QStringList runs;
  QList<TPObject*> managers;
};

class PopupMenus : public ::testing::Test {
protected:
  PopupMenus() {
    // The entries point at the actions of this table, which is declared first so that it is
    // destroyed after them.
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"1":{"id":1,"name":"Dodaj"},"2":{"id":2,"name":"Dodaj kopię"},)"
                       R"("3":{"id":3,"name":"Popraw"},"4":{"id":4,"name":"Szukaj"},)"
                       R"("5":{"id":5,"name":"Drukuj"}})",
                       actions.get());
    // The ids run from 1 to 5 without a gap, so the entry for an id lies at index id - 1.
    for (qint64 id = 1; id <= 5; ++id)
      entries.push_back(std::make_unique<TOptionAction>(actions->FindActionById(id), id, nullptr));
    standIns.Install<ISystemActionRunner>(&runner);
  }
  // Takes ids 1 to 5 only; the index is not checked.
  TOptionAction* Entry(qint64 id) { return entries[size_t(id - 1)].get(); }

  // The items as text: "Szukaj,-,<category>[Dodaj,Dodaj kopię]"; a separator is "-".
  static QString Items(TPopupMenuDst* menu) {
    QStringList parts;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      TMenuItemAbs* item = menu->GetItem(i);
      auto* action = dynamic_cast<TActionMenuItemDst*>(item);
      // What is not an action item counts as a separator and has no caption to read.
      if (!action) {
        parts.append("-");
        continue;
      }
      QString caption;
      action->Component()->GetButtonText(caption);
      // A category carries a name and is written in angle brackets; an entry without a name of its
      // own shows the caption of its button.
      QString part = action->GetName().isEmpty() ? caption : "<" + action->GetName() + ">";
      if (item->GetSubmenu()->GetItemCount() > 0) part += "[" + Items(item->GetSubmenu()) + "]";
      parts.append(part);
    }
    return parts.join(",");
  }

  std::unique_ptr<TSysActionDstTable> actions;
  std::vector<std::unique_ptr<TOptionAction>> entries;
  TCountedRuns runner;
  StandIns standIns;
};

// A menu of 200 by 300 at x 950 would end at 1150, past the edge at 1000, so it moves to 1000 -
// 200 + 3 = 803. At y 650 it would end at 950, past 700, so it moves up to 400.
TEST_F(PopupMenus, PlacedInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 700);
  struct Case {
    const char* name;
    QPoint point;
    bool submenu;
    QPoint placed;
  };
  const Case cases[] = {
      {"fits", {100, 100}, false, {100, 100}},
      {"crosses the right edge", {950, 100}, false, {1000 - 200 + 3, 100}},
      {"submenu opens left of its parent", {950, 100}, true, {700 - 200 + 3, 100}},
      {"crosses the bottom", {100, 650}, false, {100, 700 - 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 700 passed here matters only to the submenu case, which is laid to the left of that x:
    // 700 - 200 + 3 = 503.
    EXPECT_EQ(TPopupMenuDst::PopupPosition(c.point, QSize(200, 300), work, 700, c.submenu),
              c.placed);
  }
}

TEST_F(PopupMenus, DirectActionsThenALineThenCategoriesInTheirOrder) {
  TActionsPopupMenuDst menu;
  const QString add = TActionCategory::CATEGORY_ADD();
  const QString edit = TActionCategory::CATEGORY_EDIT();
  // Edit is added first and still ends up behind add, so the categories keep their own order and
  // not the order of the calls.
  menu.AddActionToItem(edit, Entry(3), 0);
  menu.AddAction(Entry(4));
  // The last argument is a set of flags: 1 lets the category take this action as its own, and 2,
  // used in the next call, adds the entry disabled.
  menu.AddActionToItem(add, Entry(1), 1);
  menu.AddActionToItem(add, Entry(2), 2);
  menu.AddAction(Entry(5));
  menu.AddSeparatorToItem(add);
  // This call leaves no trace in the expected list.
  menu.AddMenuEntry("x", "y", 1, 2, 3);
  EXPECT_EQ(Items(&menu),
            "Szukaj,Drukuj,-,<" + add + ">[Dodaj,Dodaj kopię,-],<" + edit + ">[Popraw]");
  EXPECT_EQ(menu.DirectCount(), 2);
  // The two direct actions and the line after them make three, so the categories start at index 3.
  EXPECT_EQ(menu.LeadingCount(), 3);
  auto* addItem = dynamic_cast<TActionMenuItemDst*>(menu.GetItem(3));
  ASSERT_NE(addItem, nullptr);
  EXPECT_EQ(addItem->Component()->GetAction(), actions->FindActionById(1))
      << "the take-first flag makes the first action the category's own";
  EXPECT_FALSE(addItem->GetSubmenu()->GetItem(1)->IsEnabled()) << "flag bit 1 disables";
  auto* editItem = dynamic_cast<TActionMenuItemDst*>(menu.GetItem(4));
  // Its only entry was added with flags 0, so the category opens its submenu but has no action to
  // run.
  EXPECT_EQ(editItem->Component()->GetAction(), nullptr);
  // The controls stand one under another, as wide as the form.
  QWidget* first = menu.GetItem(0)->GetControl();
  QWidget* second = menu.GetItem(1)->GetControl();
  EXPECT_LT(first->y(), second->y());
  EXPECT_EQ(first->width(), menu.Form()->width() - 4);
}

TEST_F(PopupMenus, RunningAnItemClosesTheChainForTheOptionManager) {
  TActionsPopupMenuDst menu;
  menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), Entry(1), 0);
  menu.AddAction(Entry(4));
  // Serves only as an address to compare: the runner must receive the very object the menu was
  // given, also for an entry of a submenu.
  TPObject manager;
  menu.SetOptionManager(&manager);
  menu.PopupAt(10, 10);
  // Index 0 is the direct action and index 1 the line, which puts the category at 2 although it
  // was added first.
  TMenuItemAbs* category = menu.GetItem(2);
  category->OpenSubmenu();
  TPopupMenuDst* submenu = category->GetSubmenu();
  EXPECT_TRUE(submenu->Form()->isVisible());
  EXPECT_EQ(menu.Form()->HoldCount, 1);
  auto* added = dynamic_cast<TActionMenuItemDst*>(submenu->GetItem(0));
  ASSERT_NE(added, nullptr);
  // The click works at once, so the run and the closing of both forms can be checked right after
  // it.
  added->Component()->Click();
  EXPECT_EQ(runner.runs, QStringList({"Dodaj"}));
  EXPECT_EQ(runner.managers, QList<TPObject*>({&manager}));
  EXPECT_FALSE(submenu->Form()->isVisible());
  EXPECT_FALSE(menu.Form()->isVisible());
  // A category without its own action runs nothing.
  dynamic_cast<TActionMenuItemDst*>(category)->Component()->Click();
  // Still the one run from before, as this category was filled with flags 0.
  EXPECT_EQ(runner.runs.size(), 1);
}

TEST_F(PopupMenus, ACategorysOwnActionRunWhileItsSubmenuIsOpenClosesBoth) {
  TActionsPopupMenuDst menu;
  menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), Entry(1), 1);
  // Both entries ask to become the category's own action, and the first one keeps the place: the
  // click below runs "Dodaj".
  menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), Entry(2), 1);
  menu.PopupAt(10, 10);
  // With no direct actions there is no line either, so the category is the first item.
  auto* add = dynamic_cast<TActionMenuItemDst*>(menu.GetItem(0));
  ASSERT_NE(add, nullptr);
  // Hovering opens the submenu, which makes the click hit a category whose submenu is already on
  // the screen.
  menu.OnItemHover(add);
  ASSERT_TRUE(add->GetSubmenu()->Form()->isVisible());
  add->Component()->Click();
  EXPECT_EQ(runner.runs, QStringList({"Dodaj"}));
  EXPECT_FALSE(menu.Form()->isVisible());
  EXPECT_FALSE(add->GetSubmenu()->Form()->isVisible()) << "no submenu is left on the screen";
}

TEST_F(PopupMenus, HoverHoldAndEscapeCloseOnlyWhatTheyShould) {
  TActionsPopupMenuDst menu;
  menu.AddAction(Entry(4));
  menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), Entry(1), 0);
  menu.PopupAt(10, 10);
  TMenuItemAbs* direct = menu.GetItem(0);
  TMenuItemAbs* add = menu.GetItem(2);
  menu.OnItemHover(add);
  EXPECT_TRUE(add->GetSubmenu()->Form()->isVisible());
  EXPECT_EQ(menu.Form()->HoldCount, 1);
  // While the submenu is open the menu stays when it loses the activation.
  menu.Form()->Deactivated();
  EXPECT_TRUE(menu.Form()->isVisible());
  // Escape in the submenu closes that one only, once; its closing lets the parent go.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(add->GetSubmenu()->Form(), &escape);
  EXPECT_FALSE(add->GetSubmenu()->Form()->isVisible());
  EXPECT_TRUE(menu.Form()->isVisible());
  // The submenu is already closed by Escape. The late loss of activation must not release the
  // parent a second time, so the count ends at 0 and not below.
  add->GetSubmenu()->Form()->Deactivated();
  EXPECT_EQ(menu.Form()->HoldCount, 0);
  // An item with an empty submenu closes the submenu of the item hovered before.
  menu.OnItemHover(add);
  EXPECT_TRUE(add->GetSubmenu()->Form()->isVisible());
  // The direct action has a submenu object too, but an empty one, which must stay off the screen.
  menu.OnItemHover(direct);
  EXPECT_FALSE(add->GetSubmenu()->Form()->isVisible());
  EXPECT_FALSE(direct->GetSubmenu()->Form()->isVisible());
  EXPECT_EQ(menu.HoveredItem(), direct);
  EXPECT_EQ(menu.Form()->HoldCount, 0);
  // The hold is gone, so the same call that left the menu open above now closes it.
  menu.Form()->Deactivated();
  EXPECT_FALSE(menu.Form()->isVisible());
}

// Records the windows a modal window blocks (they get no clicks) as Qt tells them.
class TBlockedWindows : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) Blocked.insert(watched);
    if (event->type() == QEvent::WindowUnblocked) Blocked.remove(watched);
    // False lets each event go on to its receiver; the filter only watches.
    return false;
  }
  QSet<QObject*> Blocked;
};

// A row menu of a grid inside an edit window pops up while that window is modal: the menu and
// its submenu must take clicks, which a window of their own would not.
TEST_F(PopupMenus, OverAModalWindowTheMenuAndItsSubmenuAreNotBlocked) {
  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.resize(300, 200);
  modal.show();
  // The events are processed so that the window is truly the active modal one before anything else
  // opens.
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  TBlockedWindows recorder;
  // A filter on the application sees the events of all objects. It is set before the other window
  // and the menu are created, so their blocking cannot be missed.
  qApp->installEventFilter(&recorder);
  // An ordinary window for comparison: it has to be reported as blocked, which proves that the
  // recorder works.
  QWidget other;
  other.resize(100, 100);
  other.show();
  TActionsPopupMenuDst menu;
  menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), Entry(1), 1);
  menu.PopupAt(10, 10);
  TMenuItemAbs* category = menu.GetItem(0);
  ASSERT_NE(category, nullptr);
  category->OpenSubmenu();
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&recorder);
  const struct {
    const char* window;
    QWidget* widget;
    bool blocked;
  } cases[] = {{"another window", &other, true},
               {"the menu", menu.Form(), false},
               {"its submenu", category->GetSubmenu()->Form(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    // A menu that is not on the screen or has no native window would pass as not blocked, so both
    // are required first.
    ASSERT_TRUE(c.widget->isVisible());
    ASSERT_NE(c.widget->windowHandle(), nullptr);
    EXPECT_EQ(recorder.Blocked.contains(c.widget->windowHandle()), c.blocked);
  }
  // The menu is closed while the modal window beneath it still exists.
  menu.Close();
}

TEST_F(PopupMenus, TheWindowActiveBeforeTheMenuIsActiveAgainWhenEscapeClosesIt) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(QApplication::activeWindow(), &window);
  TActionsPopupMenuDst menu;
  menu.AddAction(Entry(4));
  menu.PopupAt(10, 10);
  // The menu takes the activation explicitly, so that the window really loses it and getting it
  // back means something.
  QApplication::setActiveWindow(menu.Form());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(menu.Form(), &escape);
  ASSERT_FALSE(menu.Form()->isVisible());
  // On a real X server the activation comes back as an event of its own.
  QDeadlineTimer limit(10000);
  // Waits up to ten seconds but stops as soon as the window is active; after a timeout the check
  // below fails.
  while (QApplication::activeWindow() != &window && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

}  // namespace
