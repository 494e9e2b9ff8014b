/*
 * Manages the open windows of the shell and the tabs that stand for them. TBrowseManager owns a
 * list of proxies, each hiding whether its window is docked in the host or separate, and finds
 * them by tab key when a tab, shortcut or window event arrives. One docked window at a time is
 * current, while separate ones are shown and hidden independently. The panel should be set before
 * windows are added, since a window added without it gets no tab. TScreenUtil follows the active
 * form and puts separate windows away when a modal dialog begins.
 */
#include "shell/BrowseManager.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PFocus.h"
#include "platformwidgets/PKeys.h"
#include "shell/StartDesktop.h"
#include "ui/UITheme.h"

// --- proxies ---------------------------------------------------------------------------------

TBrowseProxyControl::TBrowseProxyControl(std::unique_ptr<QWidget> panel)
    : TBrowseProxyAbs(true), FPanel(std::move(panel)) {}

TBrowseProxyControl::~TBrowseProxyControl() = default;

void TBrowseProxyControl::Show() {
  if (FPanel) FPanel->setVisible(true);
}

// Qt hides a widget when its parent changes, so a panel already in this host is left alone. A
// moved panel stays hidden until Show.
void TBrowseProxyControl::PlaceIn(QWidget* host) {
  if (FPanel && host && FPanel->parentWidget() != host) {
    FPanel->setVisible(false);
    FPanel->setParent(host);
  }
}

void TBrowseProxyControl::Hide() {
  if (FPanel) FPanel->setVisible(false);
}

// isVisible is also false while a parent is hidden, so this tells whether the panel is really on
// screen.
bool TBrowseProxyControl::IsShown() { return FPanel && FPanel->isVisible(); }

// These defaults stand for a program without a start desktop: a count of 0 makes ShowStartView
// take its closing branch.
int IStartDesktop::LoadDesktop() { return 0; }
QWidget* IStartDesktop::GetDesktopPanel() { return nullptr; }
void IStartDesktop::ArrangeTiles() {}

void IBrowseWindows::OpenBrowseInNewWindow(TSysActionDst*) {}

TDesktopProxy::TDesktopProxy(QWidget* panel) : TBrowseProxyAbs(true), FPanel(panel) {}

void TDesktopProxy::Show() {
  // Without a parent the panel would open as a window of its own.
  if (!FPanel || !FPanel->parentWidget()) return;
  if (FPanel->isHidden()) FPanel->setVisible(true);
  // The window that was shown took the focus with it when it hid: a tile takes it, the one that
  // had it last or the first, so that the keys work the desktop at once.
  QWidget* focused = QApplication::focusWidget();
  // Focus already inside the desktop stays where the user put it.
  if (focused && FPanel->isAncestorOf(focused)) return;
  // For a panel without focus, focusWidget gives the child that had it last. That one may since
  // have been hidden or moved elsewhere, hence the checks before it is used.
  QWidget* tile = FPanel->focusWidget();
  if (!tile || !FPanel->isAncestorOf(tile) || !tile->isVisibleTo(FPanel))
    tile = FirstTabStop(FPanel);
  if (tile) tile->setFocus(Qt::TabFocusReason);
}

void TDesktopProxy::PlaceIn(QWidget* host) {
  // Remembered so that RefreshLayout can put the panel back without being told the host.
  if (host) FHost = host;
  if (FPanel && host && FPanel->parentWidget() != host) {
    FPanel->setVisible(false);
    FPanel->setParent(host);
  }
}

void TDesktopProxy::Hide() {
  if (FPanel) FPanel->setVisible(false);
}

bool TDesktopProxy::IsShown() { return FPanel && FPanel->isVisible(); }

void TDesktopProxy::RefreshLayout() {
  // isHidden asks whether the panel itself was hidden, so a hidden main window does not trigger
  // this.
  if (FPanel && FPanel->isHidden()) {
    PlaceIn(FHost);
    Show();
  }
}

// --- TBrowsePanel ------------------------------------------------------------------------------

TBrowsePanel::TBrowsePanel(TPComponent* owner) : TTabBeltPanel(owner) {
  // Flat: both ends of the body in the theme's bar colour.
  const TColor color = TUIThemeFactory::GetTheme()->GetButtonBarColor();
  BodyVisible = true;
  GradientTop = GradientBottom = color;
  BandVisible = false;
  setAutoFillBackground(true);
}

void TBrowsePanel::SetTabCaption(TTabButton* button, const QString& caption) {
  TTabBeltPanel::SetTabCaption(button, caption);
  // With a caption 60 wide and a close picture 16 wide, the tab becomes 60 + 26 + 8 + 6 = 100
  // wide.
  const QRect close = button->GetCloseRect();
  // Room for the caption, the close picture and its margin.
  button->resize(button->fontMetrics().horizontalAdvance(caption) + 26 + (close.width() - 8) + 6,
                 button->height());
}

// One handler serves both mouse buttons: the tab's own callback reports the left press, and the
// event filter below reports the middle one from FMiddleHandlers.
TTabButton* TBrowsePanel::AddBrowseTab(TTabKey key, const QString& caption, const QString& hint,
                                       bool docked, TTabMouseDown onMouseDown) {
  TTabButton* button = AddTabButton(
      key, caption, docked ? 1 : 2,
      [onMouseDown](TTabButton* pressed) { onMouseDown(pressed->Key, Qt::LeftButton); }, nullptr,
      hint);
  button->ShowClose = true;
  button->SelectedBottom = 0xEAEAEA;
  button->Accent = !docked;
  button->installEventFilter(this);
  FMiddleHandlers[key] = onMouseDown;
  SetTabCaption(button, caption);
  // Runs after the caption has set the final width, so the tabs are laid out by their real sizes.
  LayoutTabs();
  return button;
}

// Gets neither the event filter nor a middle-button handler, so a middle press does not close the
// desktop as it does other tabs.
TTabButton* TBrowsePanel::AddDesktopTab(TTabKey key, TTabMouseDown onMouseDown) {
  TTabButton* button = AddTabButton(
      key, QString(), 1,
      [onMouseDown](TTabButton* pressed) { onMouseDown(pressed->Key, Qt::LeftButton); }, nullptr,
      QStringLiteral("Pulpit"), PNew<TDesktopButton>(nullptr));
  button->resize(TDesktopButton::Side, TDesktopButton::Side);
  FixedButton = button;
  LayoutTabs();
  return button;
}

bool TBrowsePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* button = dynamic_cast<TTabButton*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (button && mouse->button() == Qt::MiddleButton) {
      const auto found = FMiddleHandlers.find(button->Key);
      if (found != FMiddleHandlers.end() && found->second) {
        // Handler and key are copied first, because a middle press closes the tab and the button
        // may be gone before the call returns.
        const TTabMouseDown handler = found->second;
        const TTabKey key = button->Key;
        GuardEventHandler([&] { handler(key, Qt::MiddleButton); });
        // The press is used up here, so the button does not handle it as well.
        return true;
      }
    }
  }
  return TTabBeltPanel::eventFilter(watched, event);
}

// --- shortcut listener -------------------------------------------------------------------------

void TBrowseManagerShortcutListener::HandleShortcut(Word& key, TShiftState shift, bool& handled) {
  const bool ctrl = shift & ssCtrl;
  const bool alt = shift & ssAlt;
  // Ctrl with Alt is left out, as Windows keyboards report AltGr that way. Ctrl+Tab goes forward
  // and Ctrl+Shift+Tab back; for other keys `handled` stays untouched.
  if (ctrl && !alt && key == VK_TAB) {
    if (shift & ssShift)
      FManager->ActivatePrevious();
    else
      FManager->ActivateNext();
    handled = true;
    return;
  }
  if (alt && !ctrl && !(shift & ssShift) && key == VK_OEM_3) {
    FManager->ActivateDesktop();
    handled = true;
  }
}

// Without a visible tab panel the shortcuts are off and the keys remain free for others.
bool TBrowseManagerShortcutListener::IsShortcutActive() {
  TBrowsePanel* panel = FManager->BrowsePanel();
  return panel && panel->isVisible();
}

// --- TBrowseManager ----------------------------------------------------------------------------

TBrowseManager::TBrowseManager(QWidget* host) : FHost(host) {}

// Both pointers refer to proxies owned by the list, so they are cleared before the list destroys
// them.
TBrowseManager::~TBrowseManager() {
  FCurrent = nullptr;
  FDesktopProxy = nullptr;
  FList.clear();
}

// The callbacks hold this manager, so it must outlive their use by the panel.
void TBrowseManager::SetBrowsePanel(TBrowsePanel* panel) {
  FPanel = panel;
  if (!panel) return;
  panel->OnCloseTab = [this](TTabKey key) { CloseBrowseOfSender(key); };
  panel->OnCloseAllTabs = [this](TTabKey key) { CloseAllBrowses(key); };
  panel->OnCloseOtherTabs = [this](TTabKey key) { CloseOtherBrowses(key); };
  panel->OnOpenInNewWindow = [this](TTabKey key) { OpenInNewWindow(key); };
}

void TBrowseManager::AddTab(TBrowseProxyAbs* proxy) {
  if (!FPanel) return;
  TTabButton* button = FPanel->AddBrowseTab(
      proxy->GetKey(), proxy->GetCaption(), proxy->GetHint(), proxy->IsDocked(),
      [this](TTabKey key, Qt::MouseButton mouse) { OnTabMouseDown(key, mouse); });
  button->OnClose = [this](TTabButton* pressed) { CloseBrowseOfSender(pressed->Key); };
}

// Takes ownership and returns the window's index, or -1 for null. The proxy enters the list first,
// because tab events look it up there by key.
int TBrowseManager::AddBrowse(std::unique_ptr<TBrowseProxyAbs> proxy, bool activate) {
  if (!proxy) return -1;
  TBrowseProxyAbs* added = proxy.get();
  FList.push_back(std::move(proxy));
  added->PlaceIn(FHost);
  AddTab(added);
  if (activate) ActivateBrowse(added, false);
  return IndexOf(added);
}

// The same action may be open both docked and as a separate window, so the action number alone
// does not identify the proxy.
TBrowseProxyAbs* TBrowseManager::FindBrowse(bool docked, qint64 actionId) const {
  for (const auto& proxy : FList)
    if (proxy->IsDocked() == docked && proxy->GetActionId() == actionId) return proxy.get();
  return nullptr;
}

TBrowseProxyAbs* TBrowseManager::FindByKey(TTabKey key) const {
  for (const auto& proxy : FList)
    if (proxy->GetKey() == key) return proxy.get();
  return nullptr;
}

// Gives null for an index out of range, which ActivateBrowse and the closing loops rely on.
TBrowseProxyAbs* TBrowseManager::GetBrowse(int index) const {
  return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

int TBrowseManager::IndexOf(const TBrowseProxyAbs* proxy) const {
  for (int i = 0; i < Count(); ++i)
    if (FList[size_t(i)].get() == proxy) return i;
  return -1;
}

void TBrowseManager::ActivateBrowse(TBrowseProxyAbs* proxy, bool refresh) {
  // The current docked window returns here, so asking for a refresh has no effect on it.
  if (!proxy || proxy == FCurrent) return;
  // Only docked windows share the host, so only they hide the former one and become FCurrent. A
  // separate window opens without disturbing the docked one.
  if (proxy->IsDocked()) {
    if (FCurrent) FCurrent->Hide();
    FCurrent = proxy;
    proxy->Attach();
  }
  if (refresh) proxy->RefreshLayout();
  proxy->Show();
  if (FPanel) FPanel->SetTabSelected(proxy->GetKey(), true);
}

void TBrowseManager::ActivateByIndex(int index, bool refresh) {
  ActivateBrowse(GetBrowse(index), refresh);
}

void TBrowseManager::ActivateByOffset(int offset) {
  if (!FCurrent || FList.empty()) return;
  // Wraps at both ends: with three windows, 2 + 1 = 3 goes to 0 and 0 - 1 = -1 goes to 2.
  int index = IndexOf(FCurrent) + offset;
  if (index < 0) index = Count() - 1;
  if (index >= Count()) index = 0;
  ActivateByIndex(index, true);
}

void TBrowseManager::ActivateNext() { ActivateByOffset(1); }

void TBrowseManager::ActivatePrevious() { ActivateByOffset(-1); }

void TBrowseManager::ActivateDesktop() {
  if (FDesktopProxy) ActivateBrowse(FDesktopProxy, false);
}

// Hides and detaches the window, removes its tab, then destroys the proxy; the caller's pointer is
// invalid afterwards. Closing the current docked window brings up a neighbour.
void TBrowseManager::CloseBrowse(TBrowseProxyAbs* proxy) {
  // IndexOf compares addresses without looking into the proxy, so a pointer that has already left
  // the list ends here harmlessly.
  if (!proxy || IndexOf(proxy) < 0) return;
  proxy->Hide();
  TWaitScope wait;
  proxy->Detach();
  // Read now, because the proxy is gone by the time the neighbour is chosen.
  const bool docked = proxy->IsDocked();
  const int index = IndexOf(proxy);
  const TTabKey key = proxy->GetKey();
  // A separate form fires its close event, which closes the same window again: the tab being
  // gone ends that second call here.
  if (FPanel && !FPanel->RemoveTabButton(key)) return;
  if (!docked) proxy->CloseWindow();
  // Cleared before the erase below, which destroys the proxy they would still point to.
  if (proxy == FCurrent) FCurrent = nullptr;
  if (proxy == FDesktopProxy) FDesktopProxy = nullptr;
  // The close may have changed the list (a nested close); find the window again.
  const int now = IndexOf(proxy);
  if (now >= 0) FList.erase(FList.begin() + now);
  // The window that moved into the freed place follows, or the last one: closing index 2 of three
  // gives min(2, 1) = 1. Closing a docked window in the background leaves FCurrent set, so nothing
  // switches.
  if (docked && !FList.empty() && !FCurrent) ActivateByIndex(std::min(index, Count() - 1), true);
}

void TBrowseManager::CloseBrowseOfSender(TTabKey key) { CloseBrowse(FindByKey(key)); }

void TBrowseManager::CloseAllBrowses(TTabKey) {
  // Going backwards keeps the lower indexes valid as entries are erased. A nested close may
  // shorten the list further; GetBrowse then gives null and the step is skipped.
  for (int i = Count() - 1; i >= 0; --i) {
    TBrowseProxyAbs* proxy = GetBrowse(i);
    if (proxy && proxy != FDesktopProxy) CloseBrowse(proxy);
  }
}

void TBrowseManager::CloseOtherBrowses(TTabKey key) {
  for (int i = Count() - 1; i >= 0; --i) {
    TBrowseProxyAbs* proxy = GetBrowse(i);
    // The desktop stays open along with the chosen window.
    if (proxy && proxy != FDesktopProxy && proxy->GetKey() != key) CloseBrowse(proxy);
  }
}

void TBrowseManager::OpenInNewWindow(TTabKey key) {
  TBrowseProxyAbs* proxy = FindByKey(key);
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!proxy || !descriptor) return;
  // The present window stays as it is; an action the descriptor does not know opens nothing.
  if (TSysActionDst* action = descriptor->GetSysAction(proxy->GetActionId()))
    Service<IBrowseWindows>().OpenBrowseInNewWindow(action);
}

// Middle closes the window. Otherwise a docked window becomes current, while the tab of a separate
// one works as a switch between showing it and putting it away.
void TBrowseManager::OnTabMouseDown(TTabKey key, Qt::MouseButton button) {
  TBrowseProxyAbs* proxy = FindByKey(key);
  if (!proxy) return;
  if (button == Qt::MiddleButton) {
    CloseBrowse(proxy);
    return;
  }
  if (proxy == FDesktopProxy) {
    OnDesktopTabMouseDown();
    return;
  }
  if (proxy->IsDocked()) {
    ActivateBrowse(proxy, true);
  } else if (proxy->IsShown() && proxy->WasActiveForm()) {
    // The window is only hidden: it keeps its place in the list and its tab, so the next press
    // brings it back.
    proxy->Hide();
    if (FPanel) FPanel->SetTabSelected(key, false);
  } else {
    ActivateBrowse(proxy, false);
  }
}

void TBrowseManager::OnDesktopTabMouseDown() {
  if (FDesktopProxy) ActivateBrowse(FDesktopProxy, true);
}

void TBrowseManager::OnBrowseFormActivate(TBrowseProxyAbs* proxy) {
  // Activation can still be reported for a window that has left the list, and its proxy must not
  // be used then.
  if (!proxy || IndexOf(proxy) < 0) return;
  if (FPanel) FPanel->SetTabSelected(proxy->GetKey(), true);
  proxy->RefreshLayout();
}

void TBrowseManager::OnBrowseFormDeactivate(TBrowseProxyAbs* proxy) {
  if (proxy && FPanel && IndexOf(proxy) >= 0) FPanel->SetTabSelected(proxy->GetKey(), false);
}

// Also reached from inside CloseBrowse, when CloseWindow makes a separate form report its closing.
void TBrowseManager::OnBrowseFormClose(TBrowseProxyAbs* proxy) { CloseBrowse(proxy); }

// Brings the desktop tab in line with what the service loads: a positive result creates the tab
// once and activates it, any other closes the existing one.
void TBrowseManager::ShowStartView() {
  IStartDesktop& desktop = Service<IStartDesktop>();
  if (desktop.LoadDesktop() > 0) {
    QWidget* panel = desktop.GetDesktopPanel();
    if (!panel) return;
    // A repeated call keeps the existing proxy and tab, so the desktop does not appear twice.
    if (FDesktopProxy) return;
    auto proxy = PMake<TDesktopProxy>(panel);
    TDesktopProxy* made = proxy.get();
    made->PlaceIn(FHost);
    FList.push_back(std::move(proxy));
    // Borrowed from the list, which owns the proxy; CloseBrowse clears it along with the entry.
    FDesktopProxy = made;
    if (FPanel)
      FPanel->AddDesktopTab(made->GetKey(), [this](TTabKey, Qt::MouseButton mouse) {
        if (mouse == Qt::LeftButton) OnDesktopTabMouseDown();
      });
    ActivateBrowse(made, false);
    return;
  }
  if (FDesktopProxy) {
    FDesktopProxy->Hide();
    CloseBrowse(FDesktopProxy);
    FDesktopProxy = nullptr;
  }
}

void TBrowseManager::RebuildAfterMenuPackChange() {
  ShowStartView();
  Service<IStartDesktop>().ArrangeTiles();
  // The new pack's tiles replaced the one that held the keys: a desktop on screen gives them
  // to a tile again, or they would go nowhere.
  if (FDesktopProxy && FDesktopProxy->IsShown()) FDesktopProxy->Show();
}

// FCurrent and the tabs stay untouched, and the windows remain open in the list.
void TBrowseManager::HideFloatingBrowses() {
  for (const auto& proxy : FList)
    if (!proxy->IsDocked() && proxy->IsShown()) proxy->Hide();
}

// Made on the first request and owned by the manager, so callers must not delete it or keep it
// longer than the manager.
TShortcutListener* TBrowseManager::GetShortcutListener() {
  if (!FShortcutListener)
    FShortcutListener = std::make_unique<TBrowseManagerShortcutListener>(this);
  return FShortcutListener.get();
}

// --- TScreenUtil -------------------------------------------------------------------------------

TScreenUtil& TScreenUtil::Instance() {
  static TScreenUtil instance;
  return instance;
}

void TScreenUtil::OnActiveFormChange(QWidget* form) {
  FPrevious = FCurrent;
  FCurrent = form;
  QWidget* previous = FPrevious;
  // Reports a popup as left when the focus goes to an ordinary form or to none at all (null).
  // Moving from one popup to another does not count, and without both hooks set nothing is
  // reported.
  if (previous && previous != form && IsPopupForm && IsPopupForm(previous) &&
      !(form && IsPopupForm(form)) && OnPopupLeft)
    OnPopupLeft(previous);
}

void TScreenUtil::OnModalBegin() { HideFloatingBrowses(); }

void TScreenUtil::HideFloatingBrowses() {
  // Acts only while the main window is the active form, so a dialog opened from a separate window
  // does not hide that window. Before SetMainWindow nothing happens.
  if (FManager && FMainWindow && FCurrent == FMainWindow) FManager->HideFloatingBrowses();
}

// Both pointers are borrowed, so they must be replaced or set to null before their objects go
// away.
void TScreenUtil::SetMainWindow(QWidget* mainWindow, TBrowseManager* manager) {
  FMainWindow = mainWindow;
  FManager = manager;
}
