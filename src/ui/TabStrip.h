#pragma once
// The program's own tabs. TTabBeltPanel is the strip: one own-drawn TTabButton per page,
// wrapped into rows of 24 px (the first row at the bottom, next to the page), with a context
// menu whose handlers its owner assigns. TTabbedComponentDst holds TTabPanelDst pages under
// such a strip; Alt+digit shows a page, Ctrl+Tab and Ctrl+Shift+Tab cycle through them.
// TTabControler lets one button step a tabbed container through its pages like a wizard.
//
// Pages and tab buttons are matched by a key: the page's address, so two pages never share one.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Buttons.h"
#include "ui/Panels.h"

class TTabbedComponentDst;

// Loads the option panels of a page whose loading waited until the page is first shown; the
// option panels' part implements it. Nothing known: nothing waits, nothing is loaded.
class IDeferredPanels {
public:
  virtual ~IDeferredPanels() = default;
  virtual void LoadDeferredPanels(QWidget* page);
};

using TTabKey = qintptr;

class TTabButton : public TCustomButtonAbs {
public:
  using TCustomButtonAbs::TCustomButtonAbs;
  void InitLook() override;

  TTabKey Key = 0;
  bool ShowClose = false;
  bool Accent = false;
  std::function<void(TTabButton*)> OnClose;
  std::function<void(TTabButton*)> OnMouseDown;
  TColor SelectedTop = clWhite, SelectedBottom = clWhite, Frame = 0xBCBCBC, NormalTop = clWhite,
         NormalBottom = 0xD4D4D4, DisabledTop = 0xA0A0A0, DisabledBottom = 0xC0C0C0,
         HotTop = clWhite, HotBottom = 0xF7F7F7;
  // The close cross's area, inflated by 4 px.
  QRect GetCloseRect() const;
  void Click() override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  bool FOverClose = false;
  QPoint FLastPoint{-1, -1};
};

class TTabBeltPanel : public TGradientPanel {
public:
  explicit TTabBeltPanel(TPComponent* owner = nullptr);
  ~TTabBeltPanel() override;

  static constexpr int RowHeight = 24;
  using TTabHandler = std::function<void(TTabKey key)>;
  TTabHandler OnCloseTab, OnCloseAllTabs, OnCloseOtherTabs, OnOpenInNewWindow;
  // Stands first on the bottom row (the main window's start button).
  QPointer<TTabButton> FixedButton;

  // A button of a kind of its own may be given ready made; the strip takes it.
  TTabButton* AddTabButton(TTabKey key, const QString& caption, int groupIndex,
                           std::function<void(TTabButton*)> onMouseDown, TNotifyEvent onClick,
                           const QString& hint, TTabButton* made = nullptr);
  virtual void SetTabCaption(TTabButton* button, const QString& caption);
  TTabButton* FindTabButton(TTabKey key) const;
  // The button leaves the strip; it is freed at the next AddTabButton or with the strip.
  TTabButton* RemoveTabButton(TTabKey key);
  void SetTabSelected(TTabKey key, bool value);
  void SetTabCaptionByKey(TTabKey key, const QString& caption);
  void SetTabEnabled(TTabKey key, bool value);
  int GetButtonCount() const;
  QList<TTabButton*> Buttons() const;
  int Rows() const { return FRows; }
  void SetRows(int rows);
  void LayoutTabs();
  // Built once, with an item for each assigned handler.
  QMenu* GetTabMenu();
  // The key of the tab the menu was opened on.
  TTabKey MenuKey() const { return FMenuKey; }
  // Opens the tab menu for a button at a screen point.
  void TabContextPopup(TTabButton* button, const QPoint& screenPoint);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  int FRows = 1;
  std::unique_ptr<QMenu> FTabMenu;
  TTabKey FMenuKey = 0;
  std::vector<std::unique_ptr<TTabButton>> FRemoved;
};

class TTabPanelDst : public TPPanel {
public:
  explicit TTabPanelDst(TPComponent* owner = nullptr);
  QString TabHint;
  QChar ShortcutChar;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& text);
  void SetPageEnabled(bool value);
  void ShowPage();
  // Shows the page, then gives it the focus.
  void FocusPage();
  TTabKey GetKey() const { return reinterpret_cast<TTabKey>(this); }
  TTabbedComponentDst* GetContainer() const;

private:
  QString FCaption;
};

class TTabbedComponentDst;

class TTabShortcutListener : public TShortcutListener {
public:
  explicit TTabShortcutListener(TTabbedComponentDst* container) : FContainer(container) {}
  bool IsShortcutActive() override;
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override;

private:
  TTabbedComponentDst* FContainer;
};

class TTabbedLayoutListener : public ILayoutListenerAdapter {
public:
  explicit TTabbedLayoutListener(TTabbedComponentDst* container) : FContainer(container) {}
  TShortcutListener* GetShortcutListener() override;

private:
  TTabbedComponentDst* FContainer;
};

class TTabbedComponentDst : public TPanelDst {
public:
  explicit TTabbedComponentDst(TPComponent* owner = nullptr);
  ~TTabbedComponentDst() override;

  // Keeps the strip as it is when fewer than two tabs remain.
  bool KeepStrip = false;
  bool LightTabs = false;

  // Answers the page's index, or -1 (after its message) for no page.
  int AddTab(TTabPanelDst* page);
  void RemoveTab(TTabPanelDst* page);
  void RemoveTabAt(int index);
  TTabPanelDst* GetPage(int index) const;
  void ShowPageAt(int index);
  void ShowTabPage(TTabPanelDst* page);
  // A page the user turns to by a key or its tab: when the control with the keyboard was on
  // the page left, the keyboard goes on to the first control of the page shown.
  void TurnToPage(TTabPanelDst* page);
  TTabPanelDst* ShownPage() const { return FShown; }
  int GetShownIndex() const;
  // The index of the page so many steps from the shown one, round the ends; -1 with none shown.
  int StepFromShown(int step) const;
  int GetTabCount() const { return static_cast<int>(FPages.size()); }
  void NextPage();
  void PrevPage();
  TTabBeltPanel* Strip() const { return FStrip; }
  void UpdateStripVisibility();
  ILayoutListener* GetLayoutListener();
  TShortcutListener* GetShortcutListener();

protected:
  virtual void InsertPage(TTabPanelDst* page);
  void resizeEvent(QResizeEvent* event) override;

private:
  void AddTabButtonFor(TTabPanelDst* page);
  void MovePage(int step);
  void PlacePages();
  QList<QPointer<TTabPanelDst>> FPages;
  TTabBeltPanel* FStrip;
  QPointer<TTabPanelDst> FShown;
  std::unique_ptr<TTabShortcutListener> FShortcutListener;
  std::unique_ptr<TTabbedLayoutListener> FLayoutListener;
};

// Steps a tabbed container through its pages: "Dalej" until the last page, then "Zakończ".
class TTabControler : public ITabControler {
public:
  explicit TTabControler(TTabbedComponentDst* container);
  bool CanGoNext() override;
  bool CanGoBack() override;
  bool IsFinished() override { return FFinished; }
  bool GoNext() override;
  void GoBack() override;

private:
  QPointer<TTabbedComponentDst> FContainer;
  bool FFinished = false;
};
