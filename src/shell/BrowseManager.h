#pragma once
// The windows the user opened from the menu, the start desktop and actions, each with its tab
// on the main window's tab belt: browse windows docked in the main window, browse windows of
// their own, the start desktop and other docked panels. Every window is reached through a
// proxy, so that the manager treats them alike: it adds a window with its tab, finds it again by
// the action that opened it, activates, cycles (Ctrl+Tab, Ctrl+Shift+Tab, Alt+` for the
// desktop) and closes windows (middle click, the tab's close picture, the belt's menu).

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/PObject.h"
#include "ui/IVelmora.h"
#include "ui/TabStrip.h"

class QWidget;
class TBrowseManager;
class TSysActionDst;

// A docked panel with a caption, hint and id set by its maker; owns the panel.
class TBrowseProxyControl : public TBrowseProxyAbs {
public:
  explicit TBrowseProxyControl(std::unique_ptr<QWidget> panel);
  ~TBrowseProxyControl() override;
  void Show() override;
  void PlaceIn(QWidget* host) override;
  void Attach() override {}
  void Detach() override {}
  void Hide() override;
  void CloseWindow() override {}
  QString GetCaption() override { return Caption; }
  QString GetHint() override { return Hint; }
  qint64 GetActionId() override { return Id; }
  bool IsShown() override;
  bool WasActiveForm() override { return false; }
  void RefreshLayout() override {}
  TSysActionDst* GetActionRow() override { return nullptr; }
  QWidget* Panel() const { return FPanel.get(); }

  QString Caption;
  QString Hint;
  qint64 Id = 0;

private:
  std::unique_ptr<QWidget> FPanel;
};

// The start desktop of the chosen menu pack, which a later part of the program provides
// (foundation/Services.h). Nothing known: no desktop, so no desktop tab.
class IStartDesktop {
public:
  virtual ~IStartDesktop() = default;
  // Loads the desktop of the current menu pack; answers its number of tiles.
  virtual int LoadDesktop();
  // The desktop's panel (owned by the desktop), nullptr without one.
  virtual QWidget* GetDesktopPanel();
  // Lays the tiles out again after a pack switch.
  virtual void ArrangeTiles();
};

// What the manager asks of the browse windows' library: opening an action's browse in a window
// of its own ("Otwórz w nowym oknie"). Nothing known: nothing opens.
class IBrowseWindows {
public:
  virtual ~IBrowseWindows() = default;
  // Opens the action's browse in a separate window, or activates the one open for it.
  virtual void OpenBrowseInNewWindow(TSysActionDst* action);
};

// The start desktop's proxy (id -666); the desktop owns its panel.
class TDesktopProxy : public TBrowseProxyAbs {
public:
  explicit TDesktopProxy(QWidget* panel);
  static constexpr qint64 DesktopId = -666;
  void Show() override;
  void PlaceIn(QWidget* host) override;
  void Attach() override {}
  void Detach() override {}
  void Hide() override;
  void CloseWindow() override {}
  QString GetCaption() override { return QString(); }
  QString GetHint() override { return QStringLiteral("Pokaz pulpit"); }
  qint64 GetActionId() override { return DesktopId; }
  bool IsShown() override;
  bool WasActiveForm() override { return false; }
  void RefreshLayout() override;
  TSysActionDst* GetActionRow() override { return nullptr; }
  void SetHost(QWidget* host) { FHost = host; }

private:
  QPointer<QWidget> FPanel;
  QPointer<QWidget> FHost;
};

// The main window's tab belt: flat in the theme's belt colour; closable tabs, separate windows
// in their own colours; a middle click on a tab reports itself.
class TBrowsePanel : public TTabBeltPanel {
public:
  explicit TBrowsePanel(TPComponent* owner = nullptr);
  using TTabMouseDown = std::function<void(TTabKey key, Qt::MouseButton button)>;
  TTabButton* AddBrowseTab(TTabKey key, const QString& caption, const QString& hint, bool docked,
                           TTabMouseDown onMouseDown);
  // The leading desktop button (24 × 24), first on the belt.
  TTabButton* AddDesktopTab(TTabKey key, TTabMouseDown onMouseDown);
  void SetTabCaption(TTabButton* button, const QString& caption) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::map<TTabKey, TTabMouseDown> FMiddleHandlers;
};

class TBrowseManagerShortcutListener : public TShortcutListener {
public:
  explicit TBrowseManagerShortcutListener(TBrowseManager* manager) : FManager(manager) {}
  // Ctrl+Tab next, Ctrl+Shift+Tab previous, Alt+` (virtual key 192) the desktop.
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override;
  // While the tab belt is visible.
  bool IsShortcutActive() override;

private:
  TBrowseManager* FManager;
};

class TBrowseManager : public TPObject {
public:
  // The host is the main window, in which docked windows are placed.
  explicit TBrowseManager(QWidget* host = nullptr);
  ~TBrowseManager() override;

  void SetHost(QWidget* host) { FHost = host; }
  // Stores the belt and binds its close, close-all, close-others and new-window handlers.
  void SetBrowsePanel(TBrowsePanel* panel);
  TBrowsePanel* BrowsePanel() const { return FPanel; }

  // Appends the window (owned), places it, adds its tab and, when asked, activates it; answers
  // its index.
  int AddBrowse(std::unique_ptr<TBrowseProxyAbs> proxy, bool activate);
  // The first open window with the docked flag and action id, or nullptr.
  TBrowseProxyAbs* FindBrowse(bool docked, qint64 actionId) const;
  TBrowseProxyAbs* FindByKey(TTabKey key) const;
  TBrowseProxyAbs* GetBrowse(int index) const;
  int IndexOf(const TBrowseProxyAbs* proxy) const;
  int Count() const { return int(FList.size()); }
  TBrowseProxyAbs* CurrentBrowse() const { return FCurrent; }

  void ActivateBrowse(TBrowseProxyAbs* proxy, bool refresh);
  void ActivateByIndex(int index, bool refresh);
  void ActivateNext();
  void ActivatePrevious();
  void ActivateDesktop();
  // Hides, detaches and frees the window with its tab; a docked one that was current hands over
  // to the window that took its place (or the last one).
  void CloseBrowse(TBrowseProxyAbs* proxy);
  void CloseBrowseOfSender(TTabKey key);
  // Every window but the start desktop, from the last to the first.
  void CloseAllBrowses(TTabKey key = 0);
  // Every window but the one with the key and the start desktop.
  void CloseOtherBrowses(TTabKey key);
  void OpenInNewWindow(TTabKey key);

  // The tab was pressed: the middle button closes the window, otherwise it is activated (a
  // separate window that was active is minimised instead).
  void OnTabMouseDown(TTabKey key, Qt::MouseButton button);
  void OnDesktopTabMouseDown();
  // A separate window's form was activated, deactivated or closed.
  void OnBrowseFormActivate(TBrowseProxyAbs* proxy);
  void OnBrowseFormDeactivate(TBrowseProxyAbs* proxy);
  void OnBrowseFormClose(TBrowseProxyAbs* proxy);

  // The desktop of the current menu pack, with its tab while it has tiles.
  void ShowStartView();
  void RebuildAfterMenuPackChange();
  TDesktopProxy* DesktopProxy() const { return FDesktopProxy; }
  // Minimises every separate window that is shown.
  void HideFloatingBrowses();
  TShortcutListener* GetShortcutListener();

private:
  void AddTab(TBrowseProxyAbs* proxy);
  void ActivateByOffset(int offset);

  QPointer<QWidget> FHost;
  std::vector<std::unique_ptr<TBrowseProxyAbs>> FList;
  TBrowseProxyAbs* FCurrent = nullptr;
  QPointer<TBrowsePanel> FPanel;
  std::unique_ptr<TBrowseManagerShortcutListener> FShortcutListener;
  // In the list (which owns it) while the desktop has tiles.
  TDesktopProxy* FDesktopProxy = nullptr;
};

// Which form is active, and the one before it: a popup menu closes when a form that is no popup
// takes over, and a modal dialog first minimises the separate browse windows of the main window.
// The application's focus-window changes feed it; tests call it directly.
class TScreenUtil {
public:
  static TScreenUtil& Instance();
  void OnActiveFormChange(QWidget* form);
  // A modal form begins: the main window's separate windows are minimised when it is active.
  void OnModalBegin();
  void HideFloatingBrowses();
  QWidget* GetActiveForm() const { return FCurrent; }
  QWidget* GetPreviousActiveForm() const { return FPrevious; }
  // The main window and its manager (nullptr when it goes).
  void SetMainWindow(QWidget* mainWindow, TBrowseManager* manager);
  // Told when the active form moves from a popup form to one that is not (the popup closes its
  // chain); the popup menus set it.
  std::function<void(QWidget* popupForm)> OnPopupLeft;
  // Whether a form is a popup-menu form.
  std::function<bool(QWidget* form)> IsPopupForm;

private:
  QPointer<QWidget> FCurrent;
  QPointer<QWidget> FPrevious;
  QPointer<QWidget> FMainWindow;
  TBrowseManager* FManager = nullptr;
};
