#pragma once
// The visual base of every field editor a window shows: one editor control made by the
// descendant, its caption (beside the control or above it), an optional info image whose text
// shows in the hint balloon, the edit menu, the previous-value display (mode 1: the previous
// value left of the current one; mode 2: before, difference, after) and an optional side
// component. It keeps the value only as text; the field components bind it to a value.
//
// Focus cycle: entering the control makes it white and the caption bold; leaving it writes the
// control's text back as the value text, makes the control $F8F8F8 and the caption plain.
//
// The caption's colour follows every state at once: read-only over invalid over required over
// normal.

#include <QtCore/QPointer>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "drawing/Colors.h"
#include "platformwidgets/PStdControls.h"
#include "ui/IVelmora.h"

class TPEditComponent;
class TTabPanelDst;

// How a layout places an edit component. It owns the component.
class TPlaceableComponent : public IPlaceable {
public:
  explicit TPlaceableComponent(TPEditComponent* component) : FComponent(component) {}
  ~TPlaceableComponent() override;
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override;
  bool CanFocus() override;
  // Forgets the component without freeing it (the component is being freed elsewhere).
  void Release() { FComponent = nullptr; }

private:
  TPEditComponent* FComponent;
};

class TPEditComponent : public TPObject {
public:
  TPEditComponent();
  ~TPEditComponent() override;
  void AfterConstruction() override;

  static constexpr TColor FocusedColor = 0xFFFFFF;
  static constexpr TColor UnfocusedColor = 0xF8F8F8;
  static constexpr int InfoImageSize = 15;

  // The placement adapter; it owns the component, and whoever places the component frees it.
  IPlaceable* GetPlaceable() const { return FPlaceable; }
  TNotifyEvent OnEnter, OnExit;
  TTabPanelDst* TabPage = nullptr;
  bool IdentifierInput = false;

  virtual void RefreshFromControl();
  virtual void ValueChanged() {}
  virtual void DoExit();
  virtual void DoEnter();
  virtual void CaptionClicked() {}
  virtual QString GetValueText() { return FValueText; }
  virtual void SetValueText(const QString& text);
  virtual void SetLeft(int x);
  virtual void SetTop(int y);
  virtual void SetHeight(int h);
  virtual void SetWidth(int w);
  virtual void SetCaptionWidth(int w);
  virtual void SetParent(QWidget* parent);
  virtual void SetReadOnly(bool value);
  virtual void SetInfoText(const QString& text);
  virtual bool IsVisible();
  virtual void SetVisible(bool value);
  virtual void BuildPopupMenu();
  virtual void AddMenuItems(QMenu*) {}
  virtual void PopupMenuPopup();
  virtual void SetShowPreviousValue(TShowPreviousValue mode);
  virtual void SetHint(const QString& text);
  virtual QString GetControlText() = 0;
  virtual void SetControlText(const QString& text) = 0;
  virtual void SetControlColor(TColor color) = 0;
  virtual void HookControlEvents() = 0;
  // kind 0 main, 1 previous value, 2 after change.
  virtual QWidget* CreateControl(int kind) = 0;
  virtual bool IsRequired() = 0;
  virtual void SetCaptionAbove(bool value);
  virtual void StoreControlSize();
  virtual bool ControlsFollowHeight() { return true; }
  virtual IPopupEventSource* GetPopupEventSource() { return nullptr; }
  virtual IKeyEventSource* GetKeyEventSource() { return nullptr; }
  // 0 normal, 1 upper case, 2 lower case; nothing here.
  virtual void SetCharCase(int) {}
  // The lookup component builds its side component here; the base only drops it.
  virtual void AttachConditionValue(TPObject*) { FSideComponent = nullptr; }
  // Whether the field's editor can take the focus; a framed editor answers through its frame.
  virtual bool CanFocus();
  virtual bool Focused();
  virtual int GetMinHeight() { return 0; }
  virtual int GetMinWidth() { return 0; }
  virtual void SetInvalid(bool value);
  virtual void ControlFreed(QWidget* control, int kind);

  void SetCaptionText(const QString& text);
  QString CaptionText() const { return FCaption; }
  void SetCaptionVisible(bool value);
  bool IsCaptionVisible() const;
  int GetBoldCaptionWidth();
  int GetCaptionTop() const;
  int GetImageTop() const;
  void FocusControl();
  void HandleEnter();
  void HandleExit();
  // Before the component is freed: takes the focus out of its controls while it is still
  // whole and stops answering the focus from then on, so that freeing the controls of a shown
  // window with the focus in one of them calls nothing on a half-freed component.
  void PrepareRelease();
  int GetControlAreaWidth() const;
  bool HasSideComponent() const { return FSideComponent != nullptr; }
  void SetSideComponent(TPEditComponent* side) { FSideComponent = side; }

  TPLabel* CaptionLabel() const { return FLabel; }
  QWidget* MainControl() const { return FMain; }
  QWidget* PreviousControl() const { return FPrevious; }
  QWidget* AfterControl() const { return FAfter; }
  QLabel* InfoImage() const { return FImage; }
  QMenu* PopupMenu() const { return FMenu.get(); }
  TShowPreviousValue PreviousValueMode() const { return FMode; }
  bool ReadOnly() const { return FReadOnly; }
  bool Invalid() const { return FInvalid; }
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool CaptionAbove() const { return FCaptionAbove; }

protected:
  // A component whose control another object makes (an embedded panel) hands it over here.
  void SetMainControl(QWidget* control) { FMain = control; }
  QWidget* ParentWidget() const { return FParent; }
  void SetControlsLeft(int x);
  void SetControlsTop(int y);
  void SetControlsWidth(int w);
  void SetControlsHeight(int h);
  // The caption's colour from every state, read-only over invalid over required over normal.
  void UpdateCaptionColor();
  void CaptionNormal();
  void CaptionBold();
  // A caption sized by its text follows its font: bold while the control has the focus.
  void FitCaption();

private:
  QList<QWidget*> ShownControls() const;
  QString FValueText, FCaption, FSuffix, FInfoText;
  QPointer<QWidget> FParent;
  int FLeft = 0, FTop = 0, FCaptionWidth = 0, FHeight = 0, FWidth = 0;
  int FControlLeft = 0, FControlTop = 0, FControlWidth = 0, FControlHeight = 0;
  bool FCaptionAbove = false;
  bool FReadOnly = false;
  bool FInvalid = false;
  bool FReleasing = false;
  TShowPreviousValue FMode = TShowPreviousValue::spNone;
  int FImageSize = 0;
  QPointer<TPLabel> FLabel;
  QPointer<TPImage> FImage;
  QPointer<QWidget> FMain, FPrevious, FAfter;
  std::unique_ptr<QMenu> FMenu;
  TPlaceableComponent* FPlaceable = nullptr;
  TPEditComponent* FSideComponent = nullptr;
};

// Adds the listener to the component's key events, when it has any.
void AddKeyListenerToComponent(TPEditComponent* component, TKeyListener* listener);
// Selects the whole text through the component's edit commands; false without them.
bool SelectAllInComponent(TPEditComponent* component);
// Takes both listeners of a component out of their lists, the focus listener first.
void UnregisterLayoutListener(ILayoutListener* listener);
