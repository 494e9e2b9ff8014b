#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platformwidgets/PKeys.h"
#include "shell/BrowseManager.h"
#include "support/QtPrinters.h"
#include "support/StandIns.h"

namespace {

// A window that writes down what the manager does with it.
class TStandInProxy : public TBrowseProxyAbs {
public:
  TStandInProxy(QString name, qint64 actionId, bool docked, QStringList* log)
      : TBrowseProxyAbs(docked), FName(std::move(name)), FActionId(actionId), FLog(log) {}
  // The log is written even during destruction, so it has to outlive every window that points to
  // it.
  ~TStandInProxy() override { Note("freed"); }
  void Show() override {
    shown = true;
    Note("show");
  }
  // Placing is remembered but not logged, so it does not show up where a test compares the whole
  // log.
  void PlaceIn(QWidget* host) override { placedIn = host; }
  void Attach() override { Note("attach"); }
  void Detach() override { Note("detach"); }
  void Hide() override {
    shown = false;
    Note("hide");
  }
  void CloseWindow() override { Note("close"); }
  QString GetCaption() override { return FName; }
  QString GetHint() override { return FName; }
  qint64 GetActionId() override { return FActionId; }
  // Reports the flag that Show and Hide set. Tests also set it, and wasActive, directly to put a
  // window into a state without a real form.
  bool IsShown() override { return shown; }
  bool WasActiveForm() override { return wasActive; }
  void RefreshLayout() override { Note("refresh"); }
  TSysActionDst* GetActionRow() override { return nullptr; }

  bool shown = false;
  bool wasActive = false;
  QWidget* placedIn = nullptr;

private:
  // A window made without a log stays silent.
  void Note(const QString& what) {
    if (FLog) FLog->append(FName + " " + what);
  }
  QString FName;
  qint64 FActionId;
  QStringList* FLog;
};

// A start desktop with a number of tiles.
class TStandInDesktop : public IStartDesktop {
public:
  // The number of tiles decides whether there is a desktop: with 0 the manager removes its window.
  int LoadDesktop() override { return tiles; }
  QWidget* GetDesktopPanel() override { return &panel; }
  void ArrangeTiles() override { ++arranged; }
  int tiles = 1;
  int arranged = 0;
  QWidget panel;
};

class BrowseManagerTest : public ::testing::Test {
protected:
  // The belt is created without a parent and then given to host, which deletes it. The manager
  // must know the belt before the first window is added, as that is when the tab is made.
  void SetUp() override {
    belt = PNew<TBrowsePanel>(nullptr);
    belt->setParent(&host);
    manager = PMake<TBrowseManager>(&host);
    manager->SetBrowsePanel(belt);
  }
  TStandInProxy* Add(const QString& name, qint64 actionId, bool docked = true,
                     bool activate = true) {
    // Ownership moves to the manager, so the plain pointer is taken first. It is good only until
    // the manager frees the window, which means it must not be used after a close.
    auto proxy = PMake<TStandInProxy>(name, actionId, docked, &log);
    TStandInProxy* added = proxy.get();
    manager->AddBrowse(std::move(proxy), activate);
    return added;
  }
  // Lists the windows in the manager's order, separate ones and the desktop included, so an index
  // in this list also fits GetBrowse.
  QStringList Captions() const {
    QStringList captions;
    for (int i = 0; i < manager->Count(); ++i) captions.append(manager->GetBrowse(i)->GetCaption());
    return captions;
  }
  // No current window gives an empty string.
  QString Current() const {
    return manager->CurrentBrowse() ? manager->CurrentBrowse()->GetCaption() : QString();
  }
  // Calls the listener directly, without a Qt key event, and returns whether it claimed the key.
  bool PressKey(Word key, TShiftState shift) {
    bool handled = false;
    manager->GetShortcutListener()->HandleShortcut(key, shift, handled);
    return handled;
  }

  // Members are destroyed in reverse order: the manager goes first, then host with the belt, and
  // the log last. Windows freed with the manager can therefore still write to the log and be taken
  // out of host.
  QStringList log;
  QWidget host;
  TBrowsePanel* belt = nullptr;
  std::unique_ptr<TBrowseManager> manager;
};

TEST_F(BrowseManagerTest, AddingFindsAndActivatesByActionAndDockedFlag) {
  TStandInProxy* contractors = Add("Kontrahenci", 11);
  EXPECT_EQ(contractors->placedIn, &host);
  EXPECT_EQ(Current(), "Kontrahenci");
  ASSERT_NE(belt->FindTabButton(contractors->GetKey()), nullptr);
  EXPECT_TRUE(belt->FindTabButton(contractors->GetKey())->Selected());
  EXPECT_TRUE(belt->FindTabButton(contractors->GetKey())->ShowClose);
  TStandInProxy* goods = Add("Towary", 12);
  TStandInProxy* separate = Add("Kontrahenci osobno", 11, false);
  EXPECT_EQ(Current(), "Towary") << "a separate window never becomes current";
  // Action 11 is open twice here, docked and separate, so the flag is needed to tell the two
  // windows apart.
  EXPECT_EQ(manager->FindBrowse(true, 11), contractors);
  EXPECT_EQ(manager->FindBrowse(false, 11), separate);
  EXPECT_EQ(manager->FindBrowse(true, 13), nullptr);
  EXPECT_NE(contractors->GetKey(), goods->GetKey());
  // Opening the same action again activates its window with a refresh; no second tab.
  log.clear();
  manager->ActivateBrowse(manager->FindBrowse(true, 11), true);
  // The old window is hidden before the new one is attached, and the refresh comes before the
  // show. The refresh is there because the second argument of ActivateBrowse is true.
  EXPECT_EQ(log, QStringList({"Towary hide", "Kontrahenci attach", "Kontrahenci refresh",
                              "Kontrahenci show"}));
  EXPECT_EQ(belt->GetButtonCount(), 3);
}

// The list is A, S, B, C. Closing B moves C into its place and makes it current; after C, the last
// one, nothing follows, so B takes over. Closing a window that is not current changes nothing.
TEST_F(BrowseManagerTest, ClosingHandsOverToTheWindowThatTookThePlace) {
  struct Case {
    const char* name;
    QString closed;
    QString current;  // before closing
    QString after;    // current after
  };
  const Case cases[] = {
      {"current in the middle", "B", "B", "C"},
      {"current at the end", "C", "C", "B"},
      {"not current", "A", "C", "C"},
      {"separate window", "S", "B", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new belt and manager for each case; the old manager and its windows are freed when
    // the new one is assigned. The log is not cleared, so the check after the loop looks at all
    // the cases together.
    SetUp();
    Add("A", 1);
    Add("S", 3, false);
    Add("B", 2);
    Add("C", 4);
    manager->ActivateBrowse(manager->GetBrowse(Captions().indexOf(c.current)), false);
    TBrowseProxyAbs* closed = manager->GetBrowse(Captions().indexOf(c.closed));
    // The key is copied before closing, since the window belongs to the manager and cannot be
    // asked afterwards.
    const TTabKey key = closed->GetKey();
    manager->CloseBrowseOfSender(key);
    EXPECT_EQ(Current(), c.after);
    EXPECT_FALSE(Captions().contains(c.closed));
    EXPECT_EQ(belt->FindTabButton(key), nullptr);
    // Four tabs less the closed one.
    EXPECT_EQ(belt->GetButtonCount(), 3);
  }
  EXPECT_TRUE(log.contains("S close")) << "a separate form is closed";
}

TEST_F(BrowseManagerTest, TabMouseAndBeltMenuCommands) {
  TStandInProxy* a = Add("A", 1);
  TStandInProxy* b = Add("B", 2);
  TStandInProxy* separate = Add("S", 3, false);
  manager->OnTabMouseDown(a->GetKey(), Qt::LeftButton);
  EXPECT_EQ(Current(), "A");
  // A separate window that is shown and was active is minimised, its tab unselected.
  separate->shown = true;
  separate->wasActive = true;
  // The same click that activates a docked window hides a separate one that was active, so its tab
  // works as a switch. The window stays in the list until the middle button closes it.
  manager->OnTabMouseDown(separate->GetKey(), Qt::LeftButton);
  EXPECT_FALSE(separate->shown);
  EXPECT_FALSE(belt->FindTabButton(separate->GetKey())->Selected());
  manager->OnTabMouseDown(separate->GetKey(), Qt::MiddleButton);
  EXPECT_EQ(Captions(), QStringList({"A", "B"}));
  // The belt's close item and the close picture reach the window by the tab's key.
  belt->OnCloseTab(b->GetKey());
  EXPECT_EQ(Captions(), QStringList({"A"}));
  Add("C", 4);
  Add("D", 5);
  // The key names the tab that stays, not one to close.
  belt->OnCloseOtherTabs(a->GetKey());
  EXPECT_EQ(Captions(), QStringList({"A"}));
  belt->OnCloseAllTabs(0);
  EXPECT_TRUE(Captions().isEmpty());
  EXPECT_EQ(manager->CurrentBrowse(), nullptr);
}

// A mouse button pressed and let go at a point of the control.
void Press(QWidget* control, Qt::MouseButton button, QPoint at) {
  // The press reports its button as held down, while the release reports none, as the button is
  // already up. Both events are delivered before the function returns. The release goes to the
  // same control, so a tab must not be deleted while it handles the press that closes its window.
  QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), button, button,
                    Qt::NoModifier);
  QApplication::sendEvent(control, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), button,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control, &release);
}

TEST_F(BrowseManagerTest, TheTabsMouseClosesByMiddleButtonOrClosePictureAndActivates) {
  TStandInProxy* a = Add("A", 1);
  TStandInProxy* b = Add("B", 2);
  Add("C", 3);
  // The point (5, 5) lies outside the close picture, so a left click there activates the window.
  // With the middle button the place does not matter.
  Press(belt->FindTabButton(a->GetKey()), Qt::LeftButton, QPoint(5, 5));
  EXPECT_EQ(Current(), "A");
  Press(belt->FindTabButton(b->GetKey()), Qt::MiddleButton, QPoint(5, 5));
  EXPECT_EQ(Captions(), QStringList({"A", "C"}));
  TTabButton* tab = belt->FindTabButton(a->GetKey());
  // The close rectangle is asked from the tab itself, so the test does not depend on its size or
  // place.
  Press(tab, Qt::LeftButton, tab->GetCloseRect().center());
  EXPECT_EQ(Captions(), QStringList({"C"}));
  EXPECT_EQ(Current(), "C");
}

TEST_F(BrowseManagerTest, KeysCycleAllWindowsAndAltBackquoteShowsTheDesktop) {
  TStandInDesktop desktop;
  StandIns standIns;
  // The desktop must be installed before ShowStartView, which looks for it.
  standIns.Install<IStartDesktop>(&desktop);
  Add("S0", 9, false);
  // The key counts as handled even though there is no docked window to move to.
  EXPECT_TRUE(PressKey(VK_TAB, ssCtrl));
  EXPECT_EQ(manager->CurrentBrowse(), nullptr) << "only a separate window: nothing happens";
  manager->CloseAllBrowses(0);
  manager->ShowStartView();
  ASSERT_NE(manager->DesktopProxy(), nullptr);
  EXPECT_EQ(belt->FixedButton.data(), belt->FindTabButton(manager->DesktopProxy()->GetKey()));
  Add("A", 1);
  Add("S", 3, false);
  Add("B", 2);
  EXPECT_EQ(Current(), "B");
  // The order is desktop, A, S, B. Forward from B wraps round to the desktop, and backward from
  // the desktop wraps round to B again.
  EXPECT_TRUE(PressKey(VK_TAB, ssCtrl));
  EXPECT_EQ(manager->CurrentBrowse(), manager->DesktopProxy()) << "from the last to the first";
  EXPECT_TRUE(PressKey(VK_TAB, ssCtrl | ssShift));
  EXPECT_EQ(Current(), "B");
  // One step back from B is S, which is separate, so B remains the current window.
  EXPECT_TRUE(PressKey(VK_TAB, ssCtrl | ssShift));
  EXPECT_EQ(Current(), "B") << "a separate window takes part but does not become current";
  EXPECT_TRUE(PressKey(192, ssAlt));
  EXPECT_EQ(manager->CurrentBrowse(), manager->DesktopProxy());
  EXPECT_FALSE(PressKey(192, ssCtrl));
  // "Zamknij wszystkie" keeps the desktop; a pack without tiles removes it, tiles bring it back
  // at the end of the list.
  manager->CloseAllBrowses(0);
  EXPECT_EQ(manager->Count(), 1);
  // The tiles are counted again at each rebuild, so changing this number is enough to make the
  // desktop go or come back.
  desktop.tiles = 0;
  manager->RebuildAfterMenuPackChange();
  EXPECT_EQ(manager->DesktopProxy(), nullptr);
  EXPECT_EQ(manager->Count(), 0);
  Add("A", 1);
  desktop.tiles = 2;
  manager->RebuildAfterMenuPackChange();
  // A was added while there was no desktop, so it keeps index 0 and the new desktop gets index 1.
  EXPECT_EQ(manager->GetBrowse(1), manager->DesktopProxy());
  // The count covers the whole test, in which the desktop was set up twice: by ShowStartView and
  // by the last rebuild.
  EXPECT_EQ(desktop.arranged, 2);
}

TEST_F(BrowseManagerTest, ModalDialogsMinimiseSeparateWindowsOfTheActiveMainWindow) {
  TStandInProxy* separate = Add("S", 3, false);
  separate->shown = true;
  TScreenUtil& screen = TScreenUtil::Instance();
  screen.SetMainWindow(&host, manager.get());
  QWidget other;
  screen.OnActiveFormChange(&other);
  // With another form active, the start of a modal dialog must leave the separate windows alone.
  screen.OnModalBegin();
  EXPECT_TRUE(separate->shown) << "the main window is not the active form";
  screen.OnActiveFormChange(&host);
  EXPECT_EQ(screen.GetPreviousActiveForm(), &other);
  screen.OnModalBegin();
  EXPECT_FALSE(separate->shown);
  // TScreenUtil is shared by the whole process, so its pointers are cleared before host and the
  // manager are destroyed; later tests would otherwise meet a main window that is gone.
  screen.SetMainWindow(nullptr, nullptr);
  screen.OnActiveFormChange(nullptr);
}

}  // namespace
