/*
 * Joins a main control, its caption label, an optional info image and optional previous and after
 * controls into one field that is placed, coloured and focused as a unit. AfterConstruction builds
 * the parts; the placement setters then record the outer bounds and pass the remaining area to the
 * SetControls methods, which share it out according to FMode. Entering and leaving run through
 * HandleEnter and HandleExit, which go quiet once PrepareRelease has set FReleasing. The placeable
 * and the component refer to each other, so destruction unlinks them before deleting. The
 * functions at the end reach a component's key, edit and layout interfaces and accept null.
 */
#include "ui/EditComponent.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "foundation/GlobalState.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Buttons.h"
#include "ui/IconSet.h"
#include "ui/PHint.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"

namespace {

// The palette is a copy, so it has to be set back on the label to take effect.
void SetTextColor(QWidget* label, TColor color) {
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, ColorToQColor(color));
  label->setPalette(colours);
}

// Watches the caption label and the info image for clicks and the mouse leaving.
class TWatcher : public QObject {
public:
  TWatcher(QObject* parent, std::function<void()> onClick, std::function<void()> onLeave)
      : QObject(parent), FOnClick(std::move(onClick)), FOnLeave(std::move(onLeave)) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Either callback may be empty, as the leave callback is for the caption, so each is tested
    // before it is called.
    if (event->type() == QEvent::MouseButtonRelease && FOnClick)
      GuardEventHandler(FOnClick);
    else if (event->type() == QEvent::Leave && FOnLeave)
      GuardEventHandler(FOnLeave);
    // False lets the event go on to the label or image: the watcher only listens.
    return false;
  }

private:
  std::function<void()> FOnClick, FOnLeave;
};

}  // namespace

// --- TPlaceableComponent ----------------------------------------------------------------------

TPlaceableComponent::~TPlaceableComponent() {
  // FComponent is cleared first, so calls that come back to the placeable during the deletion find
  // no component and do nothing. PrepareRelease has to run while the component is still whole,
  // because it takes the focus away from its controls.
  TPEditComponent* component = FComponent;
  FComponent = nullptr;
  if (component) component->PrepareRelease();
  delete component;
}

void TPlaceableComponent::SetParent(QWidget* parent) {
  if (FComponent) FComponent->SetParent(parent);
}

void TPlaceableComponent::SetBounds(int left, int top, int width, int height) {
  if (!FComponent) return;
  FComponent->SetLeft(left);
  FComponent->SetTop(top);
  FComponent->SetWidth(width);
  FComponent->SetHeight(height);
}

void TPlaceableComponent::SetFocus() {
  if (FComponent) FComponent->FocusControl();
}

bool TPlaceableComponent::CanFocus() { return FComponent && FComponent->CanFocus(); }

// --- TPEditComponent --------------------------------------------------------------------------

TPEditComponent::TPEditComponent() = default;

TPEditComponent::~TPEditComponent() {
  if (FPlaceable) FPlaceable->Release();
  // Controls never placed have nobody else to free them.
  for (QWidget* control :
       {static_cast<QWidget*>(FLabel.data()), static_cast<QWidget*>(FImage.data()), FMain.data(),
        FPrevious.data(), FAfter.data()})
    if (control && !control->parentWidget()) delete control;
  // Unlike the controls above, the image is deleted even when it has a parent.
  delete FImage.data();
}

void TPEditComponent::AfterConstruction() {
  TPObject::AfterConstruction();
  // The main control is made here and not in the constructor, since a virtual call in a base
  // constructor does not reach a descendant's override. The label comes only after the event hooks
  // and the first colouring, while StoreControlSize and UpdateCaptionColor need the control and
  // the label in place.
  FMain = CreateControl(0);
  FPlaceable = new TPlaceableComponent(this);
  HookControlEvents();
  SetControlColor(UnfocusedColor);
  FLabel = PNew<TPLabel>(nullptr);
  FLabel->adjustSize();
  StoreControlSize();
  UpdateCaptionColor();
  // The watcher is a child of the label and goes with it. Clicks on the caption are all it
  // reports.
  FLabel->installEventFilter(new TWatcher(
      FLabel, [this] { CaptionClicked(); }, nullptr));
  FMenu = std::make_unique<QMenu>();
  // The menu is also the context object of the connection, so the handler, which holds this
  // component, cannot outlive the menu.
  QObject::connect(FMenu.get(), &QMenu::aboutToShow, FMenu.get(),
                   [this] { GuardEventHandler([this] { PopupMenuPopup(); }); });
  AddMenuItems(FMenu.get());
}

// Reads the control's text and sends it back through SetValueText, so FValueText and the shown
// text agree after an edit.
void TPEditComponent::RefreshFromControl() {
  SetControlColor(UnfocusedColor);
  SetValueText(GetControlText());
}

void TPEditComponent::DoExit() { CaptionNormal(); }

void TPEditComponent::DoEnter() { CaptionBold(); }

void TPEditComponent::SetValueText(const QString& text) {
  FValueText = text;
  SetControlText(text);
}

void TPEditComponent::CaptionNormal() {
  QFont font = FLabel->font();
  font.setBold(false);
  FLabel->setFont(font);
  FitCaption();
}

void TPEditComponent::CaptionBold() {
  QFont font = FLabel->font();
  font.setBold(true);
  FLabel->setFont(font);
  FitCaption();
}

void TPEditComponent::FitCaption() {
  // Only a caption column beside the control has a width of its own (made for bold captions).
  if (FCaptionAbove || FCaptionWidth <= 0) FLabel->adjustSize();
}

// A screen reader names the field's editors after its caption, as it would a labelled edit.
static void NameEditors(QWidget* main, const QString& previous, const QString& caption) {
  if (!main) return;
  QList<QWidget*> controls{main};
  controls += main->findChildren<QWidget*>();
  for (QWidget* control : controls) {
    const auto* button = dynamic_cast<TCustomButtonAbs*>(control);
    const bool editor = qobject_cast<QLineEdit*>(control) ||
                        qobject_cast<QAbstractScrollArea*>(control) ||
                        qobject_cast<QComboBox*>(control) ||
                        qobject_cast<QAbstractSpinBox*>(control) || (button && button->IsTickBox());
    if (!editor) continue;
    // A name given by someone else is kept: only an empty name or the previous caption is
    // replaced.
    if (control->accessibleName().isEmpty() || control->accessibleName() == previous)
      control->setAccessibleName(caption);
  }
}

void TPEditComponent::SetCaptionText(const QString& text) {
  // Must run before FCaption changes, because the old caption is how names set here earlier are
  // recognised.
  NameEditors(FMain, FCaption, text);
  FCaption = text;
  FLabel->setText(text + FSuffix);
  // Sized also while it has no parent yet: a label without a size has the toolkit's size of a
  // window (640 x 480), and the component's height is read from it.
  FLabel->adjustSize();
  if (!FCaptionAbove && FCaptionWidth > 0) FLabel->resize(FCaptionWidth, FLabel->height());
}

void TPEditComponent::SetCaptionVisible(bool value) { FLabel->setVisible(value); }

// isVisible() would also be false while the parent window is not shown yet, and the layout would
// then leave no room for the caption. The hidden flag does not depend on the parent being on
// screen.
bool TPEditComponent::IsCaptionVisible() const { return !FLabel->isHidden(); }

// Measured in bold whatever the current font, because CaptionBold widens the text when the field
// is entered.
int TPEditComponent::GetBoldCaptionWidth() {
  QFont bold = FLabel->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(FLabel->text());
}

int TPEditComponent::GetCaptionTop() const {
  // Centres the label on the main control: a control at y 20 with height 24 and a label 14 high
  // give 25.
  return FMain ? FMain->y() + (FMain->height() - FLabel->height()) / 2 : 0;
}

int TPEditComponent::GetImageTop() const {
  return FMain && FImage ? FMain->y() + (FMain->height() - FImage->height()) / 2 : 0;
}

int TPEditComponent::GetControlAreaWidth() const {
  // A side component takes its width out of the controls' area, so the halves and thirds are
  // shares of what is left.
  return FControlWidth - (FSideComponent ? FSideComponent->Width() : 0);
}

// --- placement --------------------------------------------------------------------------------

void TPEditComponent::SetLeft(int x) {
  FLeft = x;
  if (!FMain) return;
  if (FLabel->x() != x + 2) FLabel->move(x + 2, FLabel->y());
  const bool beside = !FCaptionAbove && IsCaptionVisible();
  if (!beside) {
    if (FControlLeft != x) SetControlsLeft(x);
    if (FImage) FImage->move(FMain->width() + x - FImage->width(), FImage->y());
  } else {
    // With x = 10 and a label 80 wide the label stands at 12 and the controls start at 97. They
    // are moved only when that position differs from the stored one.
    if (FControlLeft != FLabel->width() + x + 7) SetControlsLeft(FLabel->width() + x + 7);
    if (FImage) FImage->move(FMain->width() + x, FImage->y());
  }
}

void TPEditComponent::SetTop(int y) {
  FTop = y;
  if (!FMain) return;
  if (FCaptionAbove) {
    FLabel->move(FLabel->x(), y);
    // For y = 20 and a label 15 high the controls start at 38. A hidden caption takes no room and
    // they start at y itself.
    SetControlsTop(y + (IsCaptionVisible() ? 3 + FLabel->height() : 0));
    if (FImage) FImage->move(FImage->x(), y);
  } else {
    SetControlsTop(y);
    FLabel->move(FLabel->x(), y + 3);
    if (FImage) FImage->move(FImage->x(), y + 1);
  }
}

void TPEditComponent::SetHeight(int h) {
  FHeight = h;
  if (!FMain) return;
  // FHeight keeps the requested height even when the controls do not follow it.
  if (!ControlsFollowHeight()) return;
  // The same 5 is added in SetCaptionAbove, so both agree: a height of 50 with a label 15 high
  // leaves 30 for the controls, and 30 + 15 + 5 is 50 again.
  if (FCaptionAbove && IsCaptionVisible()) h -= FLabel->height() + 5;
  SetControlsHeight(h);
}

void TPEditComponent::SetWidth(int w) {
  FWidth = w;
  if (!FMain) return;
  if (FCaptionAbove) {
    SetControlsWidth(w);
    if (FImage) FImage->move(FControlLeft + FControlWidth - FImageSize, FImage->y());
  } else {
    // Without an image, a width of 300 and a caption column of 80 leave 300 - 87 = 213 for the
    // controls. An image takes its own size and a gap of 2 more.
    SetControlsWidth(w - FImageSize - (IsCaptionVisible() ? FCaptionWidth + 7 : 0) -
                     (FImageSize > 0 ? 2 : 0));
    // Uses FControlLeft, so SetLeft has to come before SetWidth, as it does in SetBounds.
    if (FImage) FImage->move(FControlLeft + FControlWidth + 2, FImage->y());
  }
}

void TPEditComponent::SetCaptionWidth(int w) {
  if (!FMain) return;
  FCaptionWidth = w;
  if (FCaptionAbove) {
    FLabel->adjustSize();
    return;
  }
  // A column of 80 at FLeft 10 puts the controls at 97. The component's width is then worked out
  // from the column and the main control, not the other way round.
  SetControlsLeft(w + FLeft + 7);
  FLabel->move(FLeft, FLabel->y());
  FLabel->resize(w, FLabel->height());
  FLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  FWidth = w + FMain->width() + 7;
}

void TPEditComponent::SetCaptionAbove(bool value) {
  if (!FMain) return;
  FCaptionAbove = value;
  // FitCaption looks at FCaptionAbove, so the flag is set first. Nothing is moved here; positions
  // follow with the next SetTop and SetHeight.
  FitCaption();
  FHeight = value ? FMain->height() + FLabel->height() + 5 : FMain->height();
}

void TPEditComponent::StoreControlSize() {
  if (!FMain) return;
  FHeight = FMain->height();
  FWidth = FMain->width();
  FControlHeight = FMain->height();
  FControlWidth = FMain->width();
}

// The mode decides as well as the pointer: previous and after controls are kept hidden after a
// change of mode and must then take no part in the layout.
QList<QWidget*> TPEditComponent::ShownControls() const {
  QList<QWidget*> controls{FMain};
  if (FMode != TShowPreviousValue::spNone && FPrevious) controls.append(FPrevious);
  if (FMode == TShowPreviousValue::spCorrection && FAfter) controls.append(FAfter);
  return controls;
}

void TPEditComponent::SetControlsLeft(int x) {
  FControlLeft = x;
  int mainLeft = x;
  if (FSideComponent) {
    FSideComponent->SetLeft(x - 9);
    mainLeft = x + FSideComponent->Width();
  }
  // With x = 100 and an area of 300, spPrevious puts the previous control at 100 and the main one
  // at 250. spCorrection puts previous, main and after at 100, 200 and 300, so the main control is
  // the middle one.
  const int area = GetControlAreaWidth();
  if (FMode == TShowPreviousValue::spPrevious && FPrevious) {
    FPrevious->move(x, FPrevious->y());
    mainLeft = x + area / 2;
  } else if (FMode == TShowPreviousValue::spCorrection && FPrevious && FAfter) {
    FPrevious->move(x, FPrevious->y());
    mainLeft = x + area / 3;
    FAfter->move(x + (area / 3) * 2, FAfter->y());
  }
  FMain->move(mainLeft, FMain->y());
}

void TPEditComponent::SetControlsWidth(int w) {
  FControlWidth = w;
  const int area = GetControlAreaWidth();
  const int share = FMode == TShowPreviousValue::spPrevious     ? area / 2
                    : FMode == TShowPreviousValue::spCorrection ? area / 3
                                                                : area;
  for (QWidget* control : ShownControls()) control->resize(share, control->height());
  // The main and after controls stand at fractions of the width, so a new width means placing them
  // again even when the left edge stays.
  SetControlsLeft(FControlLeft);
}

void TPEditComponent::SetControlsTop(int y) {
  FControlTop = y;
  for (QWidget* control : ShownControls()) control->move(control->x(), y);
  if (FSideComponent) FSideComponent->SetTop(y);
}

void TPEditComponent::SetControlsHeight(int h) {
  FControlHeight = h;
  for (QWidget* control : ShownControls()) control->resize(control->width(), h);
  if (FSideComponent) FSideComponent->SetHeight(h);
}

void TPEditComponent::SetParent(QWidget* parent) {
  FParent = parent;
  SetParentControl(FLabel, parent);
  if (FImage) SetParentControl(FImage, parent);
  // The shade of a required field applies only once there is a parent, so the colour is worked out
  // again here.
  UpdateCaptionColor();
  if (!FMain) return;
  for (QWidget* control : {FMain.data(), FPrevious.data(), FAfter.data()})
    if (control) SetParentControl(control, parent);
  if (FSideComponent) FSideComponent->SetParent(parent);
}

// --- states -----------------------------------------------------------------------------------

void TPEditComponent::UpdateCaptionColor() {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  TColor colour = theme->GetCaptionColor();
  // The first state that holds wins: a field both read-only and invalid has the read-only colour,
  // and the required shade shows only when neither is set.
  if (FReadOnly)
    colour = theme->GetReadOnlyTextColor();
  else if (FInvalid)
    colour = theme->GetInvalidCaptionColor();
  else if (FParent && IsRequired())
    colour = DarkenColor(theme->GetCaptionColor(), 50);
  SetTextColor(FLabel, colour);
}

// Changes the flag and the caption colour only; the control itself is not touched here.
void TPEditComponent::SetReadOnly(bool value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  UpdateCaptionColor();
}

void TPEditComponent::SetInvalid(bool value) {
  FInvalid = value;
  UpdateCaptionColor();
}

// An empty text removes the image, a new text on an existing image only replaces its hint, and the
// first text builds the image. FImageSize changes here but the controls are not laid out again:
// the room for the image is reckoned at the next SetWidth.
void TPEditComponent::SetInfoText(const QString& text) {
  FInfoText = text;
  if (text.isEmpty()) {
    delete FImage.data();
    FImageSize = 0;
    return;
  }
  if (FImage) {
    FImage->setProperty(TPCustomHint::HintProperty, text);
    return;
  }
  FImageSize = InfoImageSize;
  auto* image = PNew<TPImage>(nullptr);
  QPixmap picture(InfoImageSize, InfoImageSize);
  // A new pixmap has undefined content. Filled this way it stays an empty square of the right size
  // when the icon is not found.
  picture.fill(Qt::transparent);
  if (const QImage* info = TFIconsForm::Instance().Picture(QStringLiteral("ImInfo"))) {
    // The painter ends with this block, before the pixmap is handed to the image.
    QPainter painter(&picture);
    painter.drawImage(0, 0, *info);
  }
  image->setPixmap(picture);
  image->resize(InfoImageSize, InfoImageSize);
  image->setProperty(TPCustomHint::HintProperty, text);
  // The callbacks belong to a child of the image, so they hold it by a weak pointer and test it
  // before showing the hint.
  QPointer<TPImage> target(image);
  image->installEventFilter(new TWatcher(
      image,
      [target] {
        TPHint* hint = GetApplicationHint();
        if (!hint || !target) return;
        try {
          hint->ShowForImage(target);
        } catch (...) {
          // A failure while showing the hint ends here: the hint is hidden and the exception goes
          // no further.
          hint->HideFor(target);
        }
      },
      [target] {
        if (TPHint* hint = GetApplicationHint()) hint->HideFor(target);
      }));
  FImage = image;
  if (FParent) SetParentControl(image, FParent);
}

bool TPEditComponent::IsVisible() { return FMain && !FMain->isHidden(); }

void TPEditComponent::SetVisible(bool value) {
  if (FMain) FMain->setVisible(value);
}

void TPEditComponent::SetHint(const QString& text) {
  if (FMain) FMain->setToolTip(text);
}

bool TPEditComponent::CanFocus() {
  if (!FMain) return false;
  // A frame takes no focus itself and hands it on to its editor: the editor decides.
  if (const auto* frame = dynamic_cast<const TGradientDecorator*>(FMain.data()))
    return frame->CanFocus();
  return FMain->isEnabled() && FMain->focusPolicy() != Qt::NoFocus;
}

bool TPEditComponent::Focused() { return FMain && FMain->hasFocus(); }

void TPEditComponent::FocusControl() {
  // The page is shown first, because a control on a hidden page could not take the focus at once.
  if (TabPage) TabPage->ShowPage();
  if (CanFocus()) FMain->setFocus();
}

void TPEditComponent::HandleEnter() {
  if (FReleasing) return;
  SetControlColor(FocusedColor);
  DoEnter();
  if (OnEnter) OnEnter(this);
}

// The value is settled first, then the text is read back and the caption loses its bold face, so
// OnExit runs when the field is already in its resting state.
void TPEditComponent::HandleExit() {
  if (FReleasing) return;
  ValueChanged();
  RefreshFromControl();
  DoExit();
  if (OnExit) OnExit(this);
}

void TPEditComponent::PrepareRelease() {
  // Set before clearFocus, which sends the focus-out event at once: HandleExit must already find
  // the flag, or it would run ValueChanged and OnExit on a component that is going away.
  FReleasing = true;
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return;
  for (QWidget* control : {FMain.data(), FPrevious.data(), FAfter.data()})
    if (control && (control == focused || control->isAncestorOf(focused))) {
      focused->clearFocus();
      return;
    }
}

// The kinds are those of CreateControl: 0 main, 1 previous, 2 after. Comparing the pointer as well
// keeps a late report about an old control from clearing its successor.
void TPEditComponent::ControlFreed(QWidget* control, int kind) {
  if (kind == 0 && FMain == control) FMain = nullptr;
  if (kind == 1 && FPrevious == control) FPrevious = nullptr;
  if (kind == 2 && FAfter == control) FAfter = nullptr;
}

// --- previous value ---------------------------------------------------------------------------

void TPEditComponent::SetShowPreviousValue(TShowPreviousValue mode) {
  if (mode == FMode) return;
  const TShowPreviousValue before = FMode;
  FMode = mode;
  // Controls are made on first use and afterwards only hidden and shown, so switching modes back
  // and forth reuses them.
  auto make = [this](QPointer<QWidget>& control, int kind, const QString& hint) {
    if (!control) {
      control = CreateControl(kind);
      // A component with no control of that kind shows no previous value.
      if (!control) return;
      if (FParent) SetParentControl(control, FParent);
    }
    control->setToolTip(hint);
    control->show();
  };
  if (mode == TShowPreviousValue::spPrevious) {
    make(FPrevious, 1, QStringLiteral("Poprzednia wartość"));
    if (FAfter) FAfter->hide();
    FSuffix = QStringLiteral(" przed/po");
  } else if (mode == TShowPreviousValue::spCorrection) {
    make(FPrevious, 1, QStringLiteral("Przed zmianą"));
    make(FAfter, 2, QStringLiteral("Po zmianie"));
    if (FMain)
      FMain->setToolTip(QStringLiteral("Różnica pomiędzy wartością poprzednią a aktualną"));
    FSuffix = QStringLiteral(" przed/+ -/po");
  } else {
    // Back to none: the stale previous values go and the caption loses its suffix.
    if (FPrevious) FPrevious->hide();
    if (FAfter) FAfter->hide();
    if (before == TShowPreviousValue::spCorrection && FMain) FMain->setToolTip(QString());
    FSuffix.clear();
  }
  // The caption is set again to show the new suffix. Width, top and height are then repeated with
  // their stored values, which shares the area out for the new mode and gives a newly made control
  // its place and size.
  SetCaptionText(FCaption);
  SetControlsWidth(FControlWidth);
  SetControlsTop(FControlTop);
  SetControlsHeight(FControlHeight);
}

// --- edit menu --------------------------------------------------------------------------------

void TPEditComponent::BuildPopupMenu() {
  if (!GetPopupEventSource()) return;
  auto add = [this](const QString& caption, void (IPopupEventSource::*command)()) {
    QAction* item = FMenu->addAction(caption);
    // The mark by which PopupMenuPopup tells these commands from other items. It counts them in
    // the order they are added, so the order below must stay the same as in its list of tests.
    item->setData(QStringLiteral("edit"));
    QObject::connect(item, &QAction::triggered, FMenu.get(), [this, command] {
      GuardEventHandler([this, command] {
        // The source is asked for again at each click and not kept from the time the menu was
        // built; with none the command does nothing.
        if (IPopupEventSource* source = GetPopupEventSource()) (source->*command)();
      });
    });
  };
  add(QStringLiteral("Cofnij"), &IPopupEventSource::Undo);
  FMenu->addSeparator();
  add(QStringLiteral("Wytnij"), &IPopupEventSource::Cut);
  add(QStringLiteral("Kopiuj"), &IPopupEventSource::Copy);
  add(QStringLiteral("Wklej"), &IPopupEventSource::Paste);
  add(QStringLiteral("Usuń"), &IPopupEventSource::Delete);
  FMenu->addSeparator();
  add(QStringLiteral("Zaznacz wszystko"), &IPopupEventSource::SelectAll);
}

void TPEditComponent::PopupMenuPopup() {
  // The edit commands are built when the menu first opens, and only if nothing visible is in it by
  // then.
  if (FMenu->isEmpty()) BuildPopupMenu();
  IPopupEventSource* source = GetPopupEventSource();
  if (!source) return;
  const QList<QAction*> items = FMenu->actions();
  bool (IPopupEventSource::*tests[])() = {
      &IPopupEventSource::CanUndo,   &IPopupEventSource::CanCut,
      &IPopupEventSource::CanCopy,   &IPopupEventSource::CanPaste,
      &IPopupEventSource::CanDelete, &IPopupEventSource::CanSelectAll};
  int next = 0;
  for (QAction* item : items) {
    // Items a descendant put beside the edit commands keep their own state.
    if (item->isSeparator() || item->data() != QStringLiteral("edit")) continue;
    // The bound protects the table of six tests should the menu hold more marked items than that.
    if (next < 6) item->setEnabled((source->*tests[next])());
    ++next;
  }
}

// --- helpers ----------------------------------------------------------------------------------

void AddKeyListenerToComponent(TPEditComponent* component, TKeyListener* listener) {
  // A missing component, or one without a key source, is passed over silently.
  if (!component) return;
  if (IKeyEventSource* source = component->GetKeyEventSource()) source->AddKeyListener(listener);
}

// True only when the selection was really asked for; a null component, no edit source or nothing
// to select gives false.
bool SelectAllInComponent(TPEditComponent* component) {
  IPopupEventSource* source = component ? component->GetPopupEventSource() : nullptr;
  if (!source || !source->CanSelectAll()) return false;
  source->SelectAll();
  return true;
}

void UnregisterLayoutListener(ILayoutListener* listener) {
  if (!listener) return;
  // A listener may have either part, both or none, so each is tested by itself.
  if (TFocusChangeListener* focus = listener->GetFocusChangeListener()) focus->UnRegister();
  if (TShortcutListener* shortcut = listener->GetShortcutListener()) shortcut->UnRegister();
}
