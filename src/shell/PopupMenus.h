#pragma once
// The context menu of grids and trees: not a system menu but a borderless window holding a
// column of flat buttons, one per item, each of which may open a submenu of the same kind to
// its right. TActionsPopupMenuDst lists the option's direct actions, a separator, and one item
// per action category whose submenu holds that category's actions.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <functional>
#include <memory>
#include <vector>

#include "forms/ActionButtons.h"
#include "platformwidgets/PControls.h"
#include "ui/Panels.h"

class TMenuItemAbs;
class TPopupMenuDst;
class TOptionAction;
class TPMultiActionButton;

// White, with a one-pixel frame.
class TPopupPanel : public TPanelDst {
public:
  explicit TPopupPanel(TPComponent* owner = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

// The popup's window: borderless, shown without taking the focus. While its hold counter is
// above 0 (a submenu of it is open) it stays when it loses the activation.
class TPopupFormDst : public TPForm {
public:
  explicit TPopupFormDst(TPopupMenuDst* menu);
  void AfterConstruction() override;

  void PlaceControl(QWidget* control);
  TPopupPanel* Panel() const { return FPanel; }
  TPopupMenuDst* Menu() const { return FMenu; }
  int HoldCount = 0;
  // Told when the window loses the activation (the submenu-closed handler of its item).
  std::function<void()> OnDeactivate;
  // The window lost the activation: the handler runs, and the window closes unless held.
  void Deactivated();
  // This popup and all its parents close.
  void CloseMenuChain();

protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A window that goes without losing the activation first (Escape, a run action) is closed
  // for its item all the same.
  void hideEvent(QHideEvent* event) override;

private:
  // Tells OnDeactivate once for every time the window is shown.
  void NotifyClosed();
  TPopupMenuDst* FMenu;
  TPopupPanel* FPanel = nullptr;
  bool FClosedNotified = true;
};

class TMenuItemAbs : public TPObject {
public:
  using THandler = std::function<void(TMenuItemAbs* item)>;
  virtual void SetOwnerMenu(TPopupMenuDst* menu) { FOwnerMenu = menu; }
  TPopupMenuDst* OwnerMenu() const { return FOwnerMenu; }
  // The category key of a category item.
  virtual QString GetName() = 0;
  virtual void SetName(const QString& name) = 0;
  virtual bool IsEnabled() = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void SetSubmenuOpeningHandler(THandler handler) = 0;
  virtual void SetSubmenuClosedHandler(THandler handler) = 0;
  virtual void SetActionRunHandler(THandler handler) = 0;
  virtual void SetHoverHandler(THandler handler) = 0;
  // The item's control in the popup.
  virtual QWidget* GetControl() = 0;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void AdjustWidth() = 0;
  virtual bool HasSubmenu() = 0;
  virtual void OpenSubmenu() = 0;
  virtual TPopupMenuDst* GetSubmenu() = 0;
  virtual void SetOptionManager(TPObject* optionManager) = 0;

private:
  TPopupMenuDst* FOwnerMenu = nullptr;
};

// A thin line: it runs nothing and has no submenu.
class TSeparatorMenuItemDst : public TMenuItemAbs {
public:
  TSeparatorMenuItemDst();
  ~TSeparatorMenuItemDst() override;
  QString GetName() override { return QString(); }
  void SetName(const QString&) override {}
  bool IsEnabled() override { return false; }
  void SetEnabled(bool) override {}
  void SetSubmenuOpeningHandler(THandler) override {}
  void SetSubmenuClosedHandler(THandler) override {}
  void SetActionRunHandler(THandler) override {}
  void SetHoverHandler(THandler) override {}
  QWidget* GetControl() override { return FLine; }
  void SetCaption(const QString&) override {}
  void AdjustWidth() override {}
  bool HasSubmenu() override { return false; }
  void OpenSubmenu() override {}
  TPopupMenuDst* GetSubmenu() override { return nullptr; }
  void SetOptionManager(TPObject*) override {}

  static constexpr int Height = 5;

private:
  QPointer<QWidget> FLine;
};

class TMenuButtonComponentDst;

// An item shown as a flat button; its submenu holds the actions of its category.
class TActionMenuItemDst : public TMenuItemAbs {
public:
  TActionMenuItemDst();
  ~TActionMenuItemDst() override;
  void SetOwnerMenu(TPopupMenuDst* menu) override;
  QString GetName() override;
  void SetName(const QString& name) override;
  bool IsEnabled() override;
  void SetEnabled(bool value) override;
  void SetSubmenuOpeningHandler(THandler handler) override;
  void SetSubmenuClosedHandler(THandler handler) override;
  void SetActionRunHandler(THandler handler) override;
  void SetHoverHandler(THandler handler) override { FHover = std::move(handler); }
  QWidget* GetControl() override;
  void SetCaption(const QString& caption) override;
  void AdjustWidth() override;
  bool HasSubmenu() override { return true; }
  void OpenSubmenu() override;
  TPopupMenuDst* GetSubmenu() override;
  void SetOptionManager(TPObject* optionManager) override;
  // The button shows the action's name.
  void SetShowActionName(bool value);
  void SetAction(TSysActionDst* action);
  TMenuButtonComponentDst* Component() const { return FComponent.get(); }
  // The mouse entered the item.
  void Hovered();

private:
  std::unique_ptr<TMenuButtonComponentDst> FComponent;
  THandler FHover;
};

// The button of an item: clicking runs its main action (once bound), its drop-down part (shown
// only when the submenu has items) opens the submenu at its right edge.
class TMenuButtonComponentDst : public TActionButtonComponentAbs {
public:
  explicit TMenuButtonComponentDst(TActionMenuItemDst* item);
  ~TMenuButtonComponentDst() override;

  void SetHintText(const QString& text) override;
  void SetButtonText(const QString& text) override;
  void GetButtonText(QString& text) override;
  bool GetEnabled() override;
  void SetEnabled(bool value) override;
  void GetCaption(QString& text) override { GetButtonText(text); }
  void SetCaption(const QString& text) override { SetButtonText(text); }
  bool GetVisible() override;
  void SetVisible(bool value) override;
  int GetSpacing() override;
  void SetSpacing(int value) override;
  int GetMargin() override;
  void SetMargin(int value) override;
  TNotifyEvent GetOnClick() override { return nullptr; }
  void SetOnClick(TNotifyEvent) override {}
  void ShowDropDown() override { ShowSubmenu(); }
  void AddSeparator() override;
  // The button's own fitting, + 28, + 28 more with a glyph.
  void AdjustWidth() override;
  int GetMenuItemCount() override;
  QAction* GetMenuItem() override { return nullptr; }
  QWidget* GetButton() override;
  IAlignedPlaceable* GetPlaceable() override { return FPlaceable.get(); }
  void SetAction(TSysActionDst* action) override;

  // The submenu-opening handler runs, then the submenu pops up at the button's right edge.
  void ShowSubmenu();
  // Runs the main action, then the action-run handler.
  void Click();
  TPopupMenuDst* Submenu() const { return FSubmenu.get(); }
  TPMultiActionButton* Button() const { return FButton; }

  TMenuItemAbs::THandler OnSubmenuOpening, OnSubmenuClosed, OnActionRun;

protected:
  void AddActionItem(TOptionAction* entry, bool enabled) override;
  void AddCallbackItem(const QString& caption, bool enabled, TNotifyEvent handler) override;

private:
  TActionMenuItemDst* FItem;
  QPointer<TPMultiActionButton> FButton;
  std::unique_ptr<IAlignedPlaceable> FPlaceable;
  std::unique_ptr<TPopupMenuDst> FSubmenu;
  std::unique_ptr<QObject> FHoverFilter;
};

class TPopupMenuDst : public TPObject {
public:
  TPopupMenuDst();
  ~TPopupMenuDst() override;

  void InsertItem(int index, std::unique_ptr<TMenuItemAbs> item);
  void AppendItem(std::unique_ptr<TMenuItemAbs> item);
  void AddSeparator(int index);
  // A separator after the items there are (the decided place; see the category submenus).
  void AddSeparatorBeforeLast();
  // Shows the menu at the screen point, moved inside the work area.
  void PopupAt(int x, int y);
  void Close();
  // The window active before the menu opened takes the keys again once the menu goes: without
  // a window manager nothing else gives it the activation back.
  void GiveBackActivation();
  // This menu and its parents close.
  void CloseChain();
  void AddActionToItem(const QString& category, TOptionAction* entry, int flags);
  void AddSeparatorToItem(const QString& category);
  TMenuItemAbs* GetItem(int index) const;
  int GetItemCount() const { return int(FItems.size()); }
  TPopupFormDst* Form() const { return FForm.get(); }
  TPopupMenuDst* ParentMenu() const { return FParent; }
  void SetParentMenu(TPopupMenuDst* parent) { FParent = parent; }
  TMenuItemAbs* HoveredItem() const { return FHovered; }

  // Where a menu of the size goes for the point inside the work area: moved left (to the
  // parent's left edge for a submenu, overlapping it by 3) and up until it fits.
  static QPoint PopupPosition(QPoint point, QSize size, const QRect& workArea, int parentLeft,
                              bool isSubmenu);

  void OnSubmenuOpening();
  void OnSubmenuClosed();
  void OnItemAction();
  void OnItemHover(TMenuItemAbs* item);

protected:
  virtual TMenuItemAbs* FindOrAddCategoryItem(const QString& category);
  void ResizeForm();

private:
  std::unique_ptr<TPopupFormDst> FForm;
  std::vector<std::unique_ptr<TMenuItemAbs>> FItems;
  TMenuItemAbs* FHovered = nullptr;
  TPopupMenuDst* FParent = nullptr;
  QPointer<QWidget> FActiveBefore;
};

class TActionsPopupMenuDst : public TPopupMenuDst {
public:
  // A direct action item, before the separator that follows the direct actions.
  void AddAction(TOptionAction* entry);
  // Accepted and ignored.
  void AddMenuEntry(const QString&, const QString&, int, int, int) {}
  // Every item, and those of every submenu, runs for the option manager.
  void SetOptionManager(TPObject* optionManager);
  int DirectCount() const { return FDirectCount; }
  int LeadingCount() const { return FLeadingCount; }

protected:
  TMenuItemAbs* FindOrAddCategoryItem(const QString& category) override;

private:
  int CategoryInsertIndex(const QString& category) const;
  int FDirectCount = 0;
  int FLeadingCount = 0;
};
