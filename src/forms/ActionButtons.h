#pragma once
// The building blocks with which windows run the server's system actions: a button component
// per action category (a flat button that runs its main action, with a drop-down of the
// category's further actions), the menu item that runs one action, the popup menu of a window's
// actions grouped by category, the themed confirm and cancel buttons and the own check box.
//
// Running an action (making the action object from its row, binding it to the option manager,
// checking the user's right) belongs to the option managers' part, reached through
// ISystemActionRunner.

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <memory>

#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/IVelmora.h"

class TSysActionDst;
class TOptionAction;

class ISystemActionRunner {
public:
  virtual ~ISystemActionRunner() = default;
  // The caption of a window's action entry. Nothing known: the action's name.
  virtual QString ActionCaption(TOptionAction* entry);
  // Makes the action object from the row, binds it to the option manager (its selected rows,
  // else its current row), gives it the call kind and runs it with the right check; answers
  // whether it ran. Nothing known: the action row runs itself (which raises while no action
  // runner is installed).
  virtual bool RunAction(TSysActionDst* action, TPObject* optionManager, int callKind);
  // Gives the focus to the option manager's option component, when it has one. Nothing known:
  // nothing.
  virtual void FocusOptionComponent(TPObject* optionManager);
};

// A bitmap button that takes the focus (before its click handler runs).
class TPFocusableButton : public TPBitmapButton {
public:
  using TPBitmapButton::TPBitmapButton;
  bool CanTakeFocus() const override { return true; }
};

// Dressed by the theme's confirm pictures and colours; the window sets the caption.
class TPConfirmButton : public TPFocusableButton {
public:
  using TPFocusableButton::TPFocusableButton;
  void InitLook() override;
};

class TPCancelButton : public TPFocusableButton {
public:
  using TPFocusableButton::TPFocusableButton;
  void InitLook() override;
};

// The own check box: Space toggles it, Enter does not.
class TCheckBoxDst : public TPFocusableButton {
public:
  using TPFocusableButton::TPFocusableButton;
  void InitLook() override;
  bool IsClickKey(Word key) const override { return key == VK_SPACE; }
  bool IsTickBox() const override { return true; }
  bool IsTicked() const override { return FChecked; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  void Click() override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const QImage* FTick = nullptr;
  bool FChecked = false;
};

// A menu item that runs one system action for an option manager.
class TSysActionMenuItem : public TPMenuItem {
public:
  static TSysActionMenuItem* CreateForAction(TPComponent* owner, TPObject* optionManager,
                                             TOptionAction* entry);
  static TSysActionMenuItem* CreateCopy(TPComponent* owner, TSysActionMenuItem* item);
  explicit TSysActionMenuItem(TPComponent* owner = nullptr);

  TSysActionDst* Action = nullptr;
  TOptionAction* Entry = nullptr;
  TPObject* OptionManager = nullptr;
  int CallKind = 2;
  // Runs the action.
  void Click();
};

class TButtonComponentAbs : public TPObject {
public:
  virtual TSysActionDst* GetAction() = 0;
  virtual void SetAction(TSysActionDst* action) = 0;
  virtual bool GetShowCaption() = 0;
  virtual void SetShowCaption(bool value) = 0;
  virtual bool GetUseActionCaption() = 0;
  virtual void SetUseActionCaption(bool value) = 0;
  virtual bool GetFirstActionIsMain() = 0;
  virtual void SetFirstActionIsMain(bool value) = 0;
  virtual void GetCategory(QString& name) = 0;
  virtual void SetCategory(const QString& name) = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void GetCaption(QString& text) = 0;
  virtual void SetCaption(const QString& text) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool value) = 0;
  virtual int GetSpacing() = 0;
  virtual void SetSpacing(int value) = 0;
  virtual int GetMargin() = 0;
  virtual void SetMargin(int value) = 0;
  virtual TNotifyEvent GetOnClick() = 0;
  virtual void SetOnClick(TNotifyEvent handler) = 0;
  virtual bool RunMainAction() = 0;
  virtual void ShowDropDown() = 0;
  virtual void AddAction(TOptionAction* entry, bool enabled) = 0;
  virtual void AddCallbackAction(const QString& caption, bool enabled, TNotifyEvent handler) = 0;
  virtual void AddSeparator() = 0;
  virtual void AdjustWidth() = 0;
  virtual int GetMenuItemCount() = 0;
  virtual QAction* GetMenuItem() = 0;
  virtual QWidget* GetButton() = 0;
  virtual IAlignedPlaceable* GetPlaceable() = 0;
};

class TActionButtonComponentAbs : public TButtonComponentAbs {
public:
  TSysActionDst* GetAction() override { return FAction; }
  void SetAction(TSysActionDst* action) override;
  bool GetShowCaption() override { return FShowCaption; }
  void SetShowCaption(bool value) override;
  bool GetUseActionCaption() override { return FUseActionCaption; }
  void SetUseActionCaption(bool value) override { FUseActionCaption = value; }
  bool GetFirstActionIsMain() override { return FFirstActionIsMain; }
  void SetFirstActionIsMain(bool value) override { FFirstActionIsMain = value; }
  void GetCategory(QString& name) override { name = FCategory; }
  void SetCategory(const QString& name) override;
  bool RunMainAction() override;
  void AddAction(TOptionAction* entry, bool enabled) override;
  void AddCallbackAction(const QString& caption, bool enabled, TNotifyEvent handler) override;

  // The option manager the actions run for (not owned).
  TPObject* OptionManager = nullptr;

  virtual void SetHintText(const QString& text) = 0;
  virtual void SetButtonText(const QString& text) = 0;
  virtual void GetButtonText(QString& text) = 0;

protected:
  void UpdateCaptionFromAction();
  virtual void AddActionItem(TOptionAction* entry, bool enabled) = 0;
  virtual void AddCallbackItem(const QString& caption, bool enabled, TNotifyEvent handler) = 0;

private:
  TSysActionDst* FAction = nullptr;
  bool FUseActionCaption = false;
  bool FFirstActionIsMain = true;
  bool FShowCaption = false;
  QString FKeptCaption;
  QString FCategory;
};

// Over a multi-action button: the button runs the main action, its arrow drops down the menu.
class TButtonComponentDst : public TActionButtonComponentAbs {
public:
  TButtonComponentDst();
  ~TButtonComponentDst() override;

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
  TNotifyEvent GetOnClick() override { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) override;
  void ShowDropDown() override { DropDownMenu(); }
  void AddSeparator() override;
  void AdjustWidth() override;
  int GetMenuItemCount() override;
  QAction* GetMenuItem() override;
  QWidget* GetButton() override { return FButton; }
  IAlignedPlaceable* GetPlaceable() override;
  void SetAction(TSysActionDst* action) override;

  TPMultiActionButton* Button() const { return FButton; }
  QMenu* Menu() const { return FMenu.get(); }
  void DropDownMenu();
  void RunMainActionFromButton();

protected:
  void AddActionItem(TOptionAction* entry, bool enabled) override;
  void AddCallbackItem(const QString& caption, bool enabled, TNotifyEvent handler) override;

private:
  QPointer<TPMultiActionButton> FButton;
  // The placement adapter owns the button; the button is gone with it.
  std::unique_ptr<IAlignedPlaceable> FPlaceable;
  std::unique_ptr<QMenu> FMenu;
  std::unique_ptr<QMenu> FAsMenu;
  TNotifyEvent FOnClick;
};

// A window's actions grouped under their categories; categories without actions stay hidden.
class TSysActionPopupMenu : public TPPopupMenu {
public:
  // Mode 0 lists every category; other modes leave out add, edit and remove.
  static TSysActionPopupMenu* CreateForPanel(TPComponent* owner, int mode);
  explicit TSysActionPopupMenu(TPComponent* owner = nullptr);

  int Mode = 0;
  TPObject* OptionManager = nullptr;

  void BuildCategories();
  QAction* AddCategoryItem(const QString& name, bool visible);
  // By the expanded category caption; nothing when no category has it or without an entry.
  void AddActionItem(const QString& categoryCaption, TOptionAction* entry, bool enabled);
  void AddCallbackItem(const QString& categoryCaption, const QString& caption, bool enabled,
                       TNotifyEvent handler);
  void AddSeparator(const QString& categoryCaption);
  // The category item whose caption (accelerator marks aside) is the caption.
  QAction* FindCategory(const QString& caption) const;
};
