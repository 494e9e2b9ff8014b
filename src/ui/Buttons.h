#pragma once
// The program's own buttons. TCustomButtonAbs is the base of every own-drawn button (dialog
// buttons, tabs, the own check box): hover, pressed and held-down states, radio-like groups
// among the buttons of one parent, an Alt+letter accelerator served through a shortcut
// listener, and the wizard step of a button bound to a tab controller. TPBitmapButton paints
// itself from state pictures. Tool bars use speed buttons: TPActionSpeedButton in the theme's
// font, and TPMultiActionButton with a drop-down part for further actions.
//
// A button that may take the focus takes it before its click handler runs (also when its
// accelerator clicks it), so that the editor it leaves writes its text into its value first.

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "drawing/Colors.h"
#include "platformwidgets/PStdControls.h"
#include "ui/IVelmora.h"

class QPushButton;
class TCustomButtonAbs;

// The width a push button needs to show its caption whole (its text, its icon and the style's
// margins), and never less than the width its window gives it.
int WidthShowingCaption(const QPushButton* button, int width);

// The placement of an own-drawn button. It owns the button (frees it unless its parent freed it
// first); the layout that asked for it frees it.
class TCustomButtonPlaceable : public IPlaceable {
public:
  explicit TCustomButtonPlaceable(TCustomButtonAbs* button);
  ~TCustomButtonPlaceable() override;
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override;
  bool CanFocus() override;

private:
  friend class TCustomButtonAbs;
  QPointer<TCustomButtonAbs> FButton;
};

// Alt + the accelerator character clicks the button; the key stays unhandled, so further
// listeners hear it too.
class TCustomButtonShortcutListener : public TShortcutListener {
public:
  explicit TCustomButtonShortcutListener(TCustomButtonAbs* button) : FButton(button) {}
  bool IsShortcutActive() override;
  // Leaves the key unhandled, so that every button of that letter is clicked.
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override;
  // How many clicks accelerators gave so far: a window tells by it that a key clicked a button.
  static quint64 AcceleratorClicks();

private:
  TCustomButtonAbs* FButton;
};

class TCustomButtonAbs : public TPControl<QWidget> {
public:
  explicit TCustomButtonAbs(TPComponent* owner = nullptr);
  ~TCustomButtonAbs() override;
  void AfterConstruction() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor color);

  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value) { FGroupIndex = value; }
  bool IsGrouped() const { return FGroupIndex != 0; }

  // The wizard controller, owned; its captions and steps drive the button.
  ITabControler* Controler() const { return FControler.get(); }
  void SetControler(std::unique_ptr<ITabControler> controler);
  std::function<void(TCustomButtonAbs*)> OnControlerFinish;
  void FireControlerFinish();

  TNotifyEvent OnClick;

  QChar AccelChar() const { return FAccelChar; }
  void SetAccelChar(QChar value) { FAccelChar = value; }
  // The set accelerator, else the first character of the lower-cased caption (0 for none).
  QChar GetAccelChar() const;

  bool Hot() const { return FHot; }
  bool Pressed() const { return FPressed; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool value);

  // Made on first request; see TCustomButtonPlaceable for who frees it.
  IPlaceable* GetPlaceable();
  // Made on first request, freed with the button.
  virtual TShortcutListener* GetShortcutListener();

  // Takes the focus (when it may), runs OnClick, then the wizard step.
  virtual void Click();

  virtual bool IsClickKey(Word key) const { return key == VK_RETURN || key == VK_SPACE; }
  // A box that a click ticks and unticks; it reads out as a check box with its tick.
  virtual bool IsTickBox() const { return false; }
  virtual bool IsTicked() const { return false; }
  virtual void InitLook();
  virtual bool CanTakeFocus() const { return false; }
  virtual void UnselectInGroup(int groupIndex, TCustomButtonAbs* sender);
  virtual void UpdateFromControler();
  virtual void AfterClick();

protected:
  void NotifyGroup();
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  friend class TCustomButtonPlaceable;
  void ForgetPlaceable() { FPlaceable = nullptr; }
  QString FCaption;
  TColor FFontColor = clBlack;
  int FGroupIndex = 0;
  std::unique_ptr<ITabControler> FControler;
  std::unique_ptr<TCustomButtonShortcutListener> FShortcutListener;
  TCustomButtonPlaceable* FPlaceable = nullptr;
  QChar FAccelChar;
  bool FHot = false;
  bool FPressed = false;
  bool FSelected = false;
};

// Paints itself from pictures by state (not owned: the theme's); without any picture, a light
// grey rectangle of the dialog-button size with a dark caption.
class TPBitmapButton : public TCustomButtonAbs {
public:
  using TCustomButtonAbs::TCustomButtonAbs;
  void InitLook() override;

  struct TPictures {
    const QImage* Normal = nullptr;
    const QImage* Hot = nullptr;
    const QImage* Down = nullptr;
    const QImage* Focus = nullptr;
    const QImage* HotFocus = nullptr;
    const QImage* DownFocus = nullptr;
    const QImage* Disabled = nullptr;
  } Pictures;
  TColor ShadowColor = clBlack;
  TColor FocusedCaptionColor = 0x808080;

  bool HasPicture() const;
  // The picture the button shows now; nullptr when it has none.
  const QImage* CurrentPicture() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// A tool-bar button in the theme's font and colour.
class TPActionSpeedButton : public TPSpeedButton {
public:
  explicit TPActionSpeedButton(TPComponent* owner = nullptr);

protected:
  // Enter clicks a focused button, as Space does.
  void keyPressEvent(QKeyEvent* event) override;
};

// A tool-bar button with a drop-down part: the arrow part opens further actions, the rest runs
// the main action. Without a main action the whole button drops down; without further actions
// no arrow shows and the whole button runs the main action.
class TPMultiActionButton : public TPActionSpeedButton {
public:
  explicit TPMultiActionButton(TPComponent* owner = nullptr);
  ~TPMultiActionButton() override;

  bool ArrowBesideCaption = true;
  bool ArrowPointsRight = false;
  static constexpr int DropDownGap = 9;
  static constexpr int ArrowWidth = 6;
  static constexpr int ArrowHeight = 3;
  static constexpr int DropDownPartWidth = 20;
  int Margin = 0;
  int Spacing = 4;

  TNotifyEvent OnDropDown;
  std::function<void(TPObject* sender, bool& hasDropDown)> OnHasDropDown;
  TNotifyEvent OnMainClick;

  bool HasDropDown();
  void DropDown();
  bool DroppingDown() const { return FDroppingDown; }
  void AdjustWidth();
  int GetDropDownWidth();
  QRect GetDropDownRect();
  int ArrowLeft(int arrowWidth);
  // Made on first request; owns the button (the placing panel frees it).
  IAlignedPlaceable* GetPlaceable();
  // What a click does; the point (in client coordinates) says where it landed, none for a key.
  void Click(const QPoint& point);
  // The arrow as painted now: its corners (empty without a drop-down part).
  QPolygon ArrowPolygon();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  int GlyphWidth() const;
  int CaptionTextWidth() const;
  bool FHot = false;
  bool FOverDropDown = false;
  bool FDownOnDropDown = false;
  bool FDroppingDown = false;
  QPoint FClickPoint{-1, -1};
  TControlAllignedPlaceable* FPlaceable = nullptr;
};
