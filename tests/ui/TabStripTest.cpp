/*
 * Drives the tab strip and the tabbed component built on it through their public calls and through
 * synthetic mouse events. The strip tests place buttons, fill the context menu and close tabs by
 * key; the component tests add pages and follow which one is shown, loaded, enabled and focused
 * after a click or a shortcut. The wizard tests put a TTabControler between a button and the
 * pages, so that pressing the button turns them. Widgets mostly stay unshown; only the focus test
 * opens a real window.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <memory>

#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"
#include "ui/TabStrip.h"

namespace {

// Sends the event straight to the target and returns once it is handled, so callers can check the
// outcome on the next line. Qt's buttons state describes the moment after the event, hence no
// button is held on a release while the left one is on a press.
void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// A row starts at -1 and each tab begins one pixel before the previous one ends: -1 + 100 - 1 =
// 98. Two such tabs end at 198 and fit into 199, while a third would end at 297 and wraps even at
// 200. New rows go on top, so the first tabs have the largest y: with three rows of 24 pixels they
// sit at 48.
TEST(TabStrip, TabsWrapIntoRowsUpwardsAndOverlapByAPixel) {
  const struct {
    const char* name;
    int stripWidth;
    QList<int> widths;
    int rows;
    QList<QPoint> places;
  } cases[] = {
      {"one row", 300, {100, 100}, 1, {{-1, 0}, {98, 0}}},
      {"exactly fitting", 199, {100, 100}, 1, {{-1, 0}, {98, 0}}},
      {"the third wraps above", 200, {100, 100, 100}, 2, {{-1, 24}, {98, 24}, {-1, 0}}},
      {"three rows", 120, {100, 100, 100}, 3, {{-1, 48}, {-1, 24}, {-1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTabBeltPanel strip;
    strip.resize(c.stripWidth, 24);
    QList<TTabButton*> buttons;
    for (int i = 0; i < c.widths.size(); ++i) {
      TTabButton* button =
          strip.AddTabButton(i + 1, QStringLiteral("Strona"), 1, nullptr, nullptr, QString());
      button->resize(c.widths[i], 24);
      buttons.append(button);
    }
    // The widths were changed after the buttons were added, so the places have to be computed anew
    // before they are compared.
    strip.LayoutTabs();
    EXPECT_EQ(strip.Rows(), c.rows);
    EXPECT_EQ(strip.height(), c.rows * 24);
    for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->pos(), c.places[i]) << i;
  }
}

// The fixed button is 50 wide and starts at -1, so the next tab begins at -1 + 50 - 1 = 48 in the
// same row.
TEST(TabStrip, TheFixedButtonLeadsTheBottomRow) {
  TTabBeltPanel strip;
  strip.resize(250, 24);
  TTabButton* start = strip.AddTabButton(1, QStringLiteral("Start"), 0, nullptr, nullptr, {});
  TTabButton* other = strip.AddTabButton(2, QStringLiteral("Okno"), 1, nullptr, nullptr, {});
  start->resize(50, 24);
  other->resize(100, 24);
  strip.FixedButton = start;
  strip.LayoutTabs();
  EXPECT_EQ(start->pos(), QPoint(-1, 0));
  EXPECT_EQ(other->pos(), QPoint(48, 0));
  // Removal hands the button back to the caller and must also clear FixedButton, or the strip
  // would go on laying out a tab it no longer holds.
  EXPECT_EQ(strip.RemoveTabButton(1), start);
  EXPECT_TRUE(strip.FixedButton.isNull());
  EXPECT_EQ(strip.GetButtonCount(), 1);
}

// The menu is built from the handlers that are set: a missing handler means no item. The empty
// text in the first case is the separator after the item for a new window; with closing alone
// there is nothing to separate, so it is left out.
TEST(TabStrip, TheMenuHoldsAnItemForEachAssignedHandlerInOrder) {
  const struct {
    const char* name;
    bool open, close, others, all;
    QStringList items;
  } cases[] = {
      {"all",
       true,
       true,
       true,
       true,
       {"Otwórz w nowym oknie", "", "<?$text.close?>", "Zamknij inne", "Zamknij wszystkie"}},
      {"close only", false, true, false, false, {"<?$text.close?>"}},
      {"none", false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTabBeltPanel strip;
    QList<TTabKey> closed;
    auto handler = [&](TTabKey key) { closed.append(key); };
    if (c.open) strip.OnOpenInNewWindow = handler;
    if (c.close) strip.OnCloseTab = handler;
    if (c.others) strip.OnCloseOtherTabs = handler;
    if (c.all) strip.OnCloseAllTabs = handler;
    QStringList items;
    for (QAction* action : strip.GetTabMenu()->actions()) items.append(action->text());
    EXPECT_EQ(items, c.items);
    if (c.close) {
      TTabButton* button = strip.AddTabButton(7, QStringLiteral("A"), 1, nullptr, nullptr, {});
      // The popup ties the menu to the button it was opened on. The items carry no key themselves,
      // so triggering one afterwards has to report key 7, that of this tab.
      strip.TabContextPopup(button, QPoint(10, 10));
      strip.GetTabMenu()->hide();
      for (QAction* action : strip.GetTabMenu()->actions())
        if (action->text() == QStringLiteral("<?$text.close?>")) action->trigger();
      EXPECT_EQ(closed, QList<TTabKey>{7});
    }
  }
}

// Makes a page that no component holds yet. The default null character leaves it without a
// shortcut; tests of the Alt keys pass a digit.
TTabPanelDst* Page(const QString& caption, QChar shortcut = QChar()) {
  auto* page = PNew<TTabPanelDst>(nullptr);
  page->SetCaption(caption);
  page->ShortcutChar = shortcut;
  return page;
}

// Notes the pages in the order in which their deferred panels are asked for, so a test can tell a
// page that was shown from one that was merely added.
class RecordingPanels : public IDeferredPanels {
public:
  QList<QWidget*> Loaded;
  void LoadDeferredPanels(QWidget* page) override { Loaded.append(page); }
};

// Pages load lazily: the second is placed under the strip at once, 200 - 24 = 176 high, but its
// panels are asked for only when it is first shown. Removing the shown page leaves no page shown,
// with index -1, rather than falling back to the remaining one.
TEST(TabbedComponent, TheStripShowsFromTwoPagesAndTheFirstPageShowsAtOnce) {
  RecordingPanels panels;
  StandIns standIns;
  standIns.Install<IDeferredPanels>(&panels);
  TTabbedComponentDst tabs;
  tabs.resize(300, 200);
  TTabPanelDst* first = Page(QStringLiteral("Dane"));
  EXPECT_EQ(tabs.AddTab(first), 0);
  EXPECT_EQ(tabs.ShownPage(), first);
  // The component itself is never shown here, so isVisible would answer false in both states.
  // isVisibleTo tells whether the strip would appear along with its parent.
  EXPECT_FALSE(tabs.Strip()->isVisibleTo(&tabs));
  TTabPanelDst* second = Page(QStringLiteral("Adresy"));
  EXPECT_EQ(tabs.AddTab(second), 1);
  EXPECT_TRUE(tabs.Strip()->isVisibleTo(&tabs));
  EXPECT_EQ(tabs.ShownPage(), first);
  EXPECT_EQ(second->geometry(), QRect(0, 24, 300, 176));
  EXPECT_NE(first->GetKey(), second->GetKey());
  EXPECT_EQ(panels.Loaded, QList<QWidget*>{first});
  tabs.ShowPageAt(1);
  EXPECT_EQ(panels.Loaded, (QList<QWidget*>{first, second}));
  EXPECT_TRUE(tabs.Strip()->FindTabButton(second->GetKey())->Selected());
  EXPECT_FALSE(tabs.Strip()->FindTabButton(first->GetKey())->Selected());
  tabs.RemoveTab(second);
  EXPECT_EQ(tabs.ShownPage(), nullptr);
  EXPECT_EQ(tabs.GetShownIndex(), -1);
  EXPECT_FALSE(tabs.Strip()->isVisibleTo(&tabs));
  // A removed page is no longer the component's to delete, so the test frees it.
  delete second;
}

TEST(TabbedComponent, NoPageIsRefusedWithAMessage) {
  TTabbedComponentDst tabs;
  ScriptedDialogs dialogs;
  // The script has to be ready before the call, because AddTab reports the missing page in a
  // dialog and goes on only when that is answered.
  dialogs.Expect(QStringLiteral("Zakładka nie może być nil-em. (TTabbedComponentDst.AddTab)"),
                 TModalResult::Ok);
  EXPECT_EQ(tabs.AddTab(nullptr), -1);
  EXPECT_EQ(tabs.GetTabCount(), 0);
}

TEST(TabbedComponent, PagesChangeOnMouseDownOnTheirTab) {
  TTabbedComponentDst tabs;
  tabs.resize(300, 200);
  tabs.AddTab(Page(QStringLiteral("Dane")));
  TTabPanelDst* second = Page(QStringLiteral("Adresy"));
  tabs.AddTab(second);
  // No release follows: the press alone must turn the page.
  Mouse(tabs.Strip()->FindTabButton(second->GetKey()), QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(tabs.ShownPage(), second);
}

// Indices count from 0, so Alt+3 leads to index 2. Cycling wraps at both ends, from 2 to 0 and
// back from 0 to 2, and does not skip the disabled third page. A key that finds no page, or
// Alt+Tab, must leave both the page and the handled flag as they were, so that the key stays free
// for others.
TEST(TabbedComponent, KeysShowAndCyclePages) {
  const struct {
    const char* name;
    int shownBefore;
    Word key;
    TShiftState shift;
    int shownAfter;
    bool handled;
  } cases[] = {
      {"Alt+3 shows the page of 3", 0, '3', ssAlt, 2, true},
      {"Alt+9 without such a page", 0, '9', ssAlt, 0, false},
      {"Ctrl+Tab", 0, VK_TAB, ssCtrl, 1, true},
      {"Ctrl+Tab after the last", 2, VK_TAB, ssCtrl, 0, true},
      {"Ctrl+Shift+Tab before the first", 0, VK_TAB, ssCtrl | ssShift, 2, true},
      {"Alt+Tab is not ours", 0, VK_TAB, ssAlt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTabbedComponentDst tabs;
    tabs.resize(300, 200);
    tabs.AddTab(Page(QStringLiteral("1. Dane"), u'1'));
    tabs.AddTab(Page(QStringLiteral("2. Adresy"), u'2'));
    TTabPanelDst* third = Page(QStringLiteral("3. Uwagi"), u'3');
    tabs.AddTab(third);
    // Disabled after it was added, so page and tab are both off before a case shows it.
    third->SetPageEnabled(false);
    tabs.ShowPageAt(c.shownBefore);
    Word key = c.key;
    bool handled = false;
    tabs.GetLayoutListener()->GetShortcutListener()->HandleShortcut(key, c.shift, handled);
    EXPECT_EQ(tabs.GetShownIndex(), c.shownAfter);
    EXPECT_EQ(handled, c.handled);
    // Showing a disabled page enables it and its tab.
    if (c.shownAfter == 2) {
      EXPECT_TRUE(third->isEnabled());
      EXPECT_TRUE(tabs.Strip()->FindTabButton(third->GetKey())->isEnabled());
    }
  }
}

// Hiding a page takes the focus from the control on it. The component must then focus the first
// enabled input of the new page, or its tool button if it has no input, as on the third page.
// Focus that was outside the pages stays put: turning the page from the search box leaves the
// keyboard there.
TEST(TabbedComponent, TheKeyboardGoesOnIntoThePageTurnedToWhenItsControlWentWithTheOldPage) {
  enum class Turn { CtrlTab, CtrlShiftTab, AltDigit, TabPress };
  const struct {
    const char* name;
    Turn turn;
    bool focusOnPage;
    const char* focusedAfter;
    Word digit = 0;
  } cases[] = {
      {"Ctrl+Tab from a control of the page", Turn::CtrlTab, true, "Ulica"},
      {"Ctrl+Shift+Tab to the last page, of a button alone", Turn::CtrlShiftTab, true, "Wykonaj"},
      {"Alt+2", Turn::AltDigit, true, "Ulica", '2'},
      {"a press on the tab", Turn::TabPress, true, "Ulica"},
      {"Ctrl+Tab from a control beside the pages", Turn::CtrlTab, false, "Szukaj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(400, 240);
    auto* search = new QLineEdit(&window);
    search->setObjectName(QStringLiteral("Szukaj"));
    auto* tabs = new TTabbedComponentDst();
    tabs->setParent(&window);
    tabs->setGeometry(0, 30, 400, 200);
    auto edit = [](TTabPanelDst* page, const char* name, int top, bool enabled = true) {
      auto* control = new QLineEdit(page);
      control->setObjectName(QString::fromLatin1(name));
      control->move(0, top);
      control->setEnabled(enabled);
    };
    TTabPanelDst* first = Page(QStringLiteral("1. Dane"), u'1');
    edit(first, "Nazwa", 0);
    TTabPanelDst* second = Page(QStringLiteral("2. Adresy"), u'2');
    // The keys go to the first input that takes them: not a bar's button nor a disabled editor
    // before it.
    auto* menu = new QToolButton(second);
    menu->setObjectName(QStringLiteral("Pozostałe opcje"));
    edit(second, "Kraj", 0, false);
    edit(second, "Ulica", 30);
    edit(second, "Miasto", 60);
    TTabPanelDst* third = Page(QStringLiteral("3. Akcje"), u'3');
    (new QToolButton(third))->setObjectName(QStringLiteral("Wykonaj"));
    tabs->AddTab(first);
    tabs->AddTab(second);
    tabs->AddTab(third);
    window.show();
    // Qt gives the keyboard focus only within the active window, so without this step setFocus
    // would not take effect.
    QApplication::setActiveWindow(&window);
    QWidget* start = c.focusOnPage ? first->findChild<QWidget*>(QStringLiteral("Nazwa")) : search;
    start->setFocus();
    // The test means something only if the focus really starts here; otherwise the later result
    // could come from elsewhere.
    ASSERT_TRUE(start->hasFocus());
    // Ctrl+Tab is the starting point, and the other turns change just the parts that differ. From
    // the first page, Ctrl+Shift+Tab wraps to the third.
    Word key = VK_TAB;
    TShiftState shift = ssCtrl;
    if (c.turn == Turn::CtrlShiftTab) shift = ssCtrl | ssShift;
    if (c.turn == Turn::AltDigit) key = c.digit, shift = ssAlt;
    bool handled = false;
    if (c.turn == Turn::TabPress)
      Mouse(tabs->Strip()->FindTabButton(second->GetKey()), QEvent::MouseButtonPress, {5, 5});
    else
      tabs->GetLayoutListener()->GetShortcutListener()->HandleShortcut(key, shift, handled);
    EXPECT_EQ(tabs->ShownPage(), c.turn == Turn::CtrlShiftTab ? third : second);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusedAfter));
  }
}

// Each row is checked before its click. Two clicks lead from page 0 to page 2, where the caption
// changes; the third click stays on page 2 and calls the finish handler instead of turning.
TEST(TabbedComponent, AWizardButtonReadsDalejUntilTheLastPageThenFinishes) {
  TTabbedComponentDst tabs;
  tabs.resize(300, 200);
  for (const char* caption : {"Krok 1", "Krok 2", "Krok 3"}) tabs.AddTab(Page(caption));
  // Declared after the tabs, so that the button and the controler it owns are destroyed before the
  // component that the controler points to.
  std::unique_ptr<TCustomButtonAbs> button(PNew<TCustomButtonAbs>(nullptr));
  button->SetControler(std::make_unique<TTabControler>(&tabs));
  int finished = 0;
  button->OnControlerFinish = [&](TCustomButtonAbs*) { ++finished; };
  const struct {
    QString caption;
    int shown, finished;
  } steps[] = {{"Dalej", 0, 0}, {"Dalej", 1, 0}, {"Zakończ", 2, 0}, {"Zakończ", 2, 1}};
  for (const auto& step : steps) {
    EXPECT_EQ(button->Caption(), step.caption);
    EXPECT_EQ(tabs.GetShownIndex(), step.shown);
    EXPECT_EQ(finished, step.finished);
    button->Click();
  }
}

// A wizard that stepped back from its last page reads "Dalej" again and finishes nothing.
TEST(TabbedComponent, AWizardSteppingBackFromItsLastPageIsNoLongerFinished) {
  TTabbedComponentDst tabs;
  tabs.resize(300, 200);
  for (const char* caption : {"Krok 1", "Krok 2", "Krok 3"}) tabs.AddTab(Page(caption));
  std::unique_ptr<TCustomButtonAbs> next(PNew<TCustomButtonAbs>(nullptr));
  auto owned = std::make_unique<TTabControler>(&tabs);
  // The button takes ownership below; the plain pointer stays valid for as long as the button
  // keeps this controler.
  TTabControler* controler = owned.get();
  next->SetControler(std::move(owned));
  int finished = 0;
  next->OnControlerFinish = [&](TCustomButtonAbs*) { ++finished; };
  next->Click();
  next->Click();
  // Finished means standing on the last page, even though the finish handler has not run yet.
  ASSERT_TRUE(controler->IsFinished());
  EXPECT_EQ(next->Caption(), "Zakończ");
  controler->GoBack();
  EXPECT_EQ(tabs.GetShownIndex(), 1);
  EXPECT_FALSE(controler->IsFinished());
  // GoBack was called on the controler, not through the button, so the button has to be told to
  // read its caption again.
  next->UpdateFromControler();
  EXPECT_EQ(next->Caption(), "Dalej");
  next->Click();
  EXPECT_EQ(tabs.GetShownIndex(), 2);
  EXPECT_EQ(finished, 0);
  next->Click();
  EXPECT_EQ(finished, 1);
}

// The cross and the rest of the tab react to different halves of a click: the cross acts on the
// release and keeps its press from the down handler, while elsewhere the press selects and the
// release does nothing more.
TEST(TabbedComponent, ThePressOnACloseCrossDoesNotSelectTheTabButReleasingThereCloses) {
  TTabBeltPanel strip;
  strip.resize(300, 24);
  int downs = 0;
  TTabButton* button = strip.AddTabButton(3, QStringLiteral("Faktury"), 1,
                                          [&](TTabButton*) { ++downs; }, nullptr, {});
  button->ShowClose = true;
  QList<TTabKey> closed;
  button->OnClose = [&](TTabButton* tab) { closed.append(tab->Key); };
  const QPoint cross = button->GetCloseRect().center();
  Mouse(button, QEvent::MouseButtonPress, cross);
  EXPECT_EQ(downs, 0);
  EXPECT_FALSE(button->Selected());
  Mouse(button, QEvent::MouseButtonRelease, cross);
  EXPECT_EQ(closed, QList<TTabKey>{3});
  // Elsewhere on the tab: selected, not closed.
  Mouse(button, QEvent::MouseButtonPress, {3, 5});
  Mouse(button, QEvent::MouseButtonRelease, {3, 5});
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(button->Selected());
  EXPECT_EQ(closed.size(), 1);
}

}  // namespace
