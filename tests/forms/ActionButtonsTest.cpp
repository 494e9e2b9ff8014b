/*
 * Checks how action buttons, their menus and category popups caption and run actions, and how
 * dialog controls react to keys and focus. Actions installs a RecordingRunner as the
 * ISystemActionRunner before a test builds its button or menu, so a trigger ends as an entry in
 * Runs and nothing real is executed. The tests then compare the recorded action, manager and call
 * kind with what was added. The DialogButtons tests need no runner: they send keys through Key,
 * move the focus or read properties directly.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <memory>

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "forms/ActionButtons.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "support/StandIns.h"
#include "ui/UITheme.h"

namespace {

// Runs nothing: writes down which action ran, for which manager and with which call kind.
class RecordingRunner : public ISystemActionRunner {
public:
  struct Run {
    TSysActionDst* action;
    TPObject* manager;
    int callKind;
  };
  QList<Run> Runs;
  // Kept apart from Runs, so a test can tell a run that focused the manager's component from one
  // that did not.
  QList<TPObject*> Focused;
  QHash<TOptionAction*, QString> Captions;
  // An entry without a caption in the table gets an empty string.
  QString ActionCaption(TOptionAction* entry) override { return Captions.value(entry); }
  bool RunAction(TSysActionDst* action, TPObject* manager, int callKind) override {
    Runs.append({action, manager, callKind});
    return true;
  }
  void FocusOptionComponent(TPObject* manager) override { Focused.append(manager); }
};

// The order of the members matters. runner is declared before standIns and outlives it, and add
// and copy come before the entries that keep raw pointers to them. In the tests Actions is
// declared before the button or menu, so it is also destroyed after it.
struct Actions {
  RecordingRunner runner;
  StandIns standIns;
  std::unique_ptr<TSysActionDst> add{PMake<TSysActionDst>()};
  std::unique_ptr<TSysActionDst> copy{PMake<TSysActionDst>()};
  TOptionAction addEntry{add.get(), 1, nullptr};
  TOptionAction copyEntry{copy.get(), 2, nullptr};
  TPObject manager;
  Actions() {
    standIns.Install<ISystemActionRunner>(&runner);
    runner.Captions[&addEntry] = QStringLiteral("Nowy kontrahent");
    runner.Captions[&copyEntry] = QStringLiteral("Kopiuj kontrahenta");
  }
};

// Sends the press and the release, because Qt's own buttons react to Space only on release.
// sendEvent delivers at once and does not take the event over, so events on the stack are fine and
// the result can be checked right after the call.
void Key(QWidget* target, Qt::Key key, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &up);
}

TEST(ActionButtons, TheHintOfACategoryButtonCarriesItsShortcut) {
  Actions actions;
  TButtonComponentDst button;
  const QString add = TActionCategory::CATEGORY_ADD();
  // Guards the expected hint below, which has F2 written out. The caption, unlike the hint, stays
  // without the shortcut.
  ASSERT_EQ(TActionCategory::GetBtnRecord(add).Shortcut, QStringLiteral("F2"));
  button.SetCategory(add);
  EXPECT_EQ(button.Button()->toolTip(), add + QStringLiteral(" (F2)"));
  QString caption;
  button.GetCaption(caption);
  EXPECT_EQ(caption, add);
  TButtonComponentDst plain;
  plain.SetHintText(QStringLiteral("Odśwież"));
  EXPECT_EQ(plain.Button()->toolTip(), QStringLiteral("Odśwież"));
}

TEST(ActionButtons, TheFirstActionIsTheMainOneAndTheFirstDropDownItem) {
  const struct {
    const char* name;
    int actions;
    bool arrow;
  } cases[] = {{"no actions: no arrow", 0, false},
               {"one action: still an arrow", 1, true},
               {"two actions", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Actions actions;
    TButtonComponentDst button;
    button.OptionManager = &actions.manager;
    if (c.actions > 0) button.AddAction(&actions.addEntry, true);
    if (c.actions > 1) button.AddAction(&actions.copyEntry, false);
    // A null action has to be ignored: the count below stays at c.actions, and with no actions
    // there is still no arrow and no main action.
    button.AddAction(nullptr, true);
    EXPECT_EQ(button.GetMenuItemCount(), c.actions);
    EXPECT_EQ(button.Button()->HasDropDown(), c.arrow);
    EXPECT_EQ(button.GetAction(), c.actions > 0 ? actions.add.get() : nullptr);
    EXPECT_EQ(button.RunMainAction(), c.actions > 0);
    // Nothing ran and the menu has no items in this case, so the indexing below would go out of
    // range.
    if (c.actions == 0) continue;
    // Exactly one run also shows that adding the actions and asking for the main one did not run
    // anything.
    ASSERT_EQ(actions.runner.Runs.size(), 1);
    EXPECT_EQ(actions.runner.Runs[0].action, actions.add.get());
    EXPECT_EQ(actions.runner.Runs[0].manager, &actions.manager);
    QList<QAction*> items = button.Menu()->actions();
    EXPECT_EQ(items[0]->text(), QStringLiteral("Nowy kontrahent"));
    // The second entry was added with false, so it is listed but greyed out.
    if (c.actions > 1) {
      EXPECT_FALSE(items[1]->isEnabled());
    }
  }
}

TEST(ActionButtons, AMenuItemRunsItsActionAsAnItemAndTheButtonFocusesTheGridFirst) {
  Actions actions;
  TButtonComponentDst button;
  button.OptionManager = &actions.manager;
  button.AddAction(&actions.addEntry, true);
  button.AddAction(&actions.copyEntry, true);
  // Item 1 is the second action added, so copy runs although add is the main action.
  button.Menu()->actions()[1]->trigger();
  ASSERT_EQ(actions.runner.Runs.size(), 1);
  EXPECT_EQ(actions.runner.Runs[0].action, actions.copy.get());
  EXPECT_EQ(actions.runner.Runs[0].callKind, 2);
  button.RunMainActionFromButton();
  // One entry after two runs: only the press of the button focused the manager's component, the
  // menu item did not.
  EXPECT_EQ(actions.runner.Focused, QList<TPObject*>{&actions.manager});
  EXPECT_EQ(actions.runner.Runs.last().action, actions.add.get());
  // Where the buttons do not fit, the panel shows them as menu items with the same actions.
  QAction* asItem = button.GetMenuItem();
  // Asking twice gives the same item, so a panel may ask again without building a second menu.
  EXPECT_EQ(asItem, button.GetMenuItem());
  ASSERT_EQ(asItem->menu()->actions().size(), 2);
  asItem->menu()->actions()[0]->trigger();
  EXPECT_EQ(actions.runner.Runs.last().action, actions.add.get());
}

TEST(ActionButtons, ACategoryPopupShowsOnlyCategoriesWithActions) {
  const struct {
    int mode;
    int categories;  // besides the leading one
  } cases[] = {{0, 8}, {1, 5}};
  for (const auto& c : cases) {
    Actions actions;
    // The menu is created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<TSysActionPopupMenu> menu(TSysActionPopupMenu::CreateForPanel(nullptr, c.mode));
    menu->OptionManager = &actions.manager;
    ASSERT_EQ(menu->actions().size(), c.categories + 1) << c.mode;
    // Index 0 is the leading item and is skipped. The categories exist from the start but stay
    // hidden until an action is added to them.
    for (int i = 1; i < menu->actions().size(); ++i) EXPECT_FALSE(menu->actions()[i]->isVisible());
    const QString print =
        ExpandDialogText(TActionCategory::GetBtnRecord(TActionCategory::CATEGORY_PRINT()).Caption);
    const QString add =
        ExpandDialogText(TActionCategory::GetBtnRecord(TActionCategory::CATEGORY_ADD()).Caption);
    menu->AddActionItem(print, &actions.addEntry, true);
    // Mode 1 has no category for adding, so this call must leave the menu without one, and
    // FindCategory then returns null. In mode 0 the category is found.
    menu->AddActionItem(add, &actions.copyEntry, true);
    QAction* printItem = menu->FindCategory(print);
    ASSERT_NE(printItem, nullptr);
    EXPECT_TRUE(printItem->isVisible());
    EXPECT_EQ(menu->FindCategory(add) != nullptr, c.mode == 0);
    printItem->menu()->actions()[0]->trigger();
    EXPECT_EQ(actions.runner.Runs.last().manager, &actions.manager);
  }
}

TEST(DialogButtons, SpaceTogglesTheCheckBoxAndEnterDoesNot) {
  std::unique_ptr<TCheckBoxDst> box(PNew<TCheckBoxDst>(nullptr));
  // Enter comes first, while the box is unchecked, so a toggle by Enter would show as a checked
  // box. Space then switches it on and off again.
  Key(box.get(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_FALSE(box->Checked());
  Key(box.get(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_TRUE(box->Checked());
  Key(box.get(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_FALSE(box->Checked());
}

TEST(DialogButtons, ConfirmAndCancelButtonsWearTheThemesPictures) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  std::unique_ptr<TPConfirmButton> confirm(PNew<TPConfirmButton>(nullptr));
  std::unique_ptr<TPCancelButton> cancel(PNew<TPCancelButton>(nullptr));
  EXPECT_EQ(confirm->Pictures.Normal, theme->GetConfirmButtonPicture());
  EXPECT_EQ(confirm->Pictures.DownFocus, theme->GetConfirmButtonDownFocusPicture());
  EXPECT_EQ(cancel->Pictures.Hot, theme->GetCancelButtonHotPicture());
  EXPECT_EQ(confirm->size(), QSize(theme->GetDialogButtonWidth(), theme->GetDialogButtonHeight()));
  EXPECT_TRUE(confirm->CanTakeFocus());
  EXPECT_EQ(confirm->focusPolicy(), Qt::StrongFocus);
}

TEST(DialogButtons, FocusNextControlMovesToTheNextControlOfTheActiveWindow) {
  QWidget window;
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  second->move(0, 30);
  window.show();
  // FocusNextControl works on the active window, and a widget has the keyboard focus only inside
  // it. The window is therefore shown and activated before first takes the focus.
  QApplication::setActiveWindow(&window);
  first->setFocus();
  FocusNextControl();
  EXPECT_TRUE(second->hasFocus());
}

}  // namespace
