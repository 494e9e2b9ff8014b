#pragma once
// The browse windows of the option library on the main window's tab belt: a browse opened as a
// tab docks into the main window, a separate window gets a tab of its own colour, and both are
// found again by the action that opened them. Without a main window the option library's own
// fallbacks hold (no tabs, every window on its own).

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <memory>

#include "options/Browse.h"
#include "shell/BrowseManager.h"

// A browse docked in the main window; owns its panel. While it is the shown tab, the keys the
// main window previews reach the browse's main option manager as they do in a window of its own.
class TDockedBrowseProxy : public TBrowseProxyAbs {
public:
  explicit TDockedBrowseProxy(std::unique_ptr<TBrowsePanelDst> panel);
  ~TDockedBrowseProxy() override;
  void Show() override;
  void PlaceIn(QWidget* host) override;
  void Attach() override;
  void Detach() override;
  void Hide() override;
  void CloseWindow() override {}
  QString GetCaption() override;
  QString GetHint() override;
  qint64 GetActionId() override;
  bool IsShown() override;
  bool WasActiveForm() override { return false; }
  void RefreshLayout() override;
  TPObject* GetLayout() override;
  TSysActionDst* GetActionRow() override;
  TBrowsePanelDst* Panel() const { return FPanel.get(); }
  TShortcutListener* KeyListener() const { return FKeys.get(); }

private:
  std::unique_ptr<TBrowsePanelDst> FPanel;
  std::unique_ptr<TShortcutListener> FKeys;
};

// A browse window of its own, which frees itself when closed; the proxy closes it when it goes
// first (the main window closes its windows with it). The manager hears when the form is
// activated, deactivated and gone, so that its tab follows.
class TFormBrowseProxy : public TBrowseProxyAbs {
public:
  TFormBrowseProxy(TBasicBrowseForm* form, TBrowseManager* manager);
  ~TFormBrowseProxy() override;
  void Show() override;
  void PlaceIn(QWidget*) override {}
  void Attach() override {}
  void Detach() override {}
  void Hide() override;
  void CloseWindow() override;
  QString GetCaption() override;
  QString GetHint() override;
  qint64 GetActionId() override;
  bool IsShown() override;
  bool WasActiveForm() override;
  void RefreshLayout() override {}
  TSysActionDst* GetActionRow() override;
  TBasicBrowseForm* Form() const { return FForm; }

private:
  class TFormEvents;
  QPointer<TBasicBrowseForm> FForm;
  qint64 FActionId = 0;
  QString FCaption;
  QMetaObject::Connection FGone;
  std::unique_ptr<QObject> FEvents;
};

// The option library's host of browses and the shell's "Otwórz w nowym oknie", over the browse
// manager of the main window that is open.
class TProgramBrowseWindows : public IBrowseHost, public IBrowseWindows {
public:
  QWidget* FindBrowse(int kind, qint64 actionId) override;
  void ActivateBrowse(QWidget* browse, bool refresh) override;
  bool AddBrowsePanel(TBrowsePanelDst* panel, bool activate) override;
  void AddBrowseForm(TBasicBrowseForm* form, bool activate) override;
  void OpenBrowseInNewWindow(TSysActionDst* action) override;
};
