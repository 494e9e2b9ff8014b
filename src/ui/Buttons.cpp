/*
 * Implements two families of buttons: own-drawn ones on TCustomButtonAbs and tool buttons on
 * TPSpeedButton. In the first, mouse, keyboard and accelerator lead to Click(), which takes the
 * focus, runs OnClick and then lets the controler take its step. FSelected there means "held down"
 * for an ungrouped button and "chosen" for a grouped one. TPMultiActionButton sends a click to the
 * main action or the drop-down by where it fell, and paints from the same measurements that it
 * tests the click against.
 */
#include "ui/Buttons.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <algorithm>

#include "drawing/Fonts.h"
#include "foundation/GlobalState.h"
#include "ui/UITheme.h"

// Only ever widens: a caption of 60 pixels with a 16 pixel icon and 16 pixels for both sides needs
// 60 + 20 + 16 = 96, so a width of 75 becomes 96 and one of 120 stays.
int WidthShowingCaption(const QPushButton* button, int width) {
  QString caption = button->text();
  caption.remove(QLatin1Char('&'));
  const QStyle* style = button->style();
  const int sides = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                         style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  return std::max(width, button->fontMetrics().horizontalAdvance(caption) + icon + sides);
}

// --- TCustomButtonPlaceable -------------------------------------------------------------------

TCustomButtonPlaceable::TCustomButtonPlaceable(TCustomButtonAbs* button) : FButton(button) {}

// Freeing the adapter frees its button. If the button went first, its destructor has cleared
// FButton and there is nothing left to do.
TCustomButtonPlaceable::~TCustomButtonPlaceable() {
  if (!FButton) return;
  FButton->ForgetPlaceable();
  delete FButton.data();
}

void TCustomButtonPlaceable::SetParent(QWidget* parent) {
  if (FButton) SetParentControl(FButton, parent);
}

void TCustomButtonPlaceable::SetBounds(int left, int top, int width, int height) {
  if (FButton) FButton->setGeometry(left, top, width, height);
}

void TCustomButtonPlaceable::SetFocus() {
  if (FButton) FButton->setFocus();
}

bool TCustomButtonPlaceable::CanFocus() { return FButton && FButton->CanTakeFocus(); }

// --- TCustomButtonShortcutListener ------------------------------------------------------------

namespace {
// One count for all buttons of the process. It rises before the click runs, so an OnClick handler
// already sees the new value.
quint64 GAcceleratorClicks = 0;
}

bool TCustomButtonShortcutListener::IsShortcutActive() { return !FButton->GetAccelChar().isNull(); }

quint64 TCustomButtonShortcutListener::AcceleratorClicks() { return GAcceleratorClicks; }

// Only Alt on its own counts; Ctrl+Alt or Shift+Alt is turned away. handled stays false on every
// path, also after a click, which shows in AcceleratorClicks() instead.
void TCustomButtonShortcutListener::HandleShortcut(Word& key, TShiftState shift, bool& handled) {
  handled = false;
  if (shift != ssAlt) return;
  QString text = VirtualKeyToText(key, shift);
  if (text.isEmpty()) return;
  // That company's users type the accelerator of "Zapisz" with Caps Lock on.
  if (IsDatabase1011515() && text == QStringLiteral("Z") && TKeyboardState::CapsLock())
    text = QStringLiteral("z");
  // Case matters here: GetAccelChar lower-cases a letter taken from the caption but returns a
  // character that was set as it is.
  if (text[0] == FButton->GetAccelChar()) {
    ++GAcceleratorClicks;
    FButton->Click();
  }
}

// --- TCustomButtonAbs -------------------------------------------------------------------------

TCustomButtonAbs::TCustomButtonAbs(TPComponent* owner) : TPControl<QWidget>(owner) {}

TCustomButtonAbs::~TCustomButtonAbs() {
  // The placement adapter outlives a button its parent freed; it must not free it again.
  if (FPlaceable) FPlaceable->FButton = nullptr;
}

void TCustomButtonAbs::AfterConstruction() {
  TPControl<QWidget>::AfterConstruction();
  // InitLook is virtual, so it cannot run from the constructor, where the override of a derived
  // button would not be reached yet.
  InitLook();
}

void TCustomButtonAbs::InitLook() {
  FFontColor = TUIThemeFactory::GetTheme()->GetActionButtonFontColor();
  TPFont font;
  font.Name = QStringLiteral("Segoe UI Semibold");
  setFont(QFontOf(font, 96));
  setFocusPolicy(CanTakeFocus() ? Qt::StrongFocus : Qt::NoFocus);
  // Selection and group start anew here, so a group index has to be set after InitLook has run.
  FSelected = false;
  FHot = false;
  FGroupIndex = 0;
  // enterEvent and leaveEvent keep FHot and repaint themselves, so Qt's own hover repaints are not
  // needed.
  setAttribute(Qt::WA_Hover, false);
  update();
}

void TCustomButtonAbs::SetCaption(const QString& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  update();
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void TCustomButtonAbs::SetFontColor(TColor color) {
  FFontColor = color;
  update();
}

// The caption follows the new controler at once; passing nullptr leaves the caption as it is.
void TCustomButtonAbs::SetControler(std::unique_ptr<ITabControler> controler) {
  FControler = std::move(controler);
  UpdateFromControler();
}

void TCustomButtonAbs::FireControlerFinish() {
  if (OnControlerFinish) OnControlerFinish(this);
}

// A character that was set wins; otherwise "Zapisz" gives "z". The null character for an empty
// caption makes IsShortcutActive answer false.
QChar TCustomButtonAbs::GetAccelChar() const {
  if (!FAccelChar.isNull()) return FAccelChar;
  if (FCaption.isEmpty()) return QChar();
  return FCaption.toLower().at(0);
}

void TCustomButtonAbs::SetSelected(bool value) {
  if (FSelected == value) return;
  FSelected = value;
  // This must follow the change of FSelected, because UnselectInGroup ignores a sender that is not
  // selected.
  if (value) NotifyGroup();
  update();
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    // Both flags are named because the accessible interface tells the same property as "selected"
    // for a tab and as "checked" for a grouped button.
    changed.selected = changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

// A group is made of the buttons with the same index directly under one parent; the same index
// under another parent is a separate group.
void TCustomButtonAbs::NotifyGroup() {
  if (!IsGrouped() || !parentWidget()) return;
  for (QObject* child : parentWidget()->children())
    if (auto* button = dynamic_cast<TCustomButtonAbs*>(child))
      button->UnselectInGroup(FGroupIndex, this);
}

void TCustomButtonAbs::UnselectInGroup(int groupIndex, TCustomButtonAbs* sender) {
  if (groupIndex != FGroupIndex || sender == this || !sender->Selected() || !FSelected) return;
  FSelected = false;
  update();
}

// Made on first request and not freed by the button: whoever takes the adapter owns it, and
// through it the button. The shortcut listener below is the opposite case and belongs to the
// button.
IPlaceable* TCustomButtonAbs::GetPlaceable() {
  if (!FPlaceable) FPlaceable = new TCustomButtonPlaceable(this);
  return FPlaceable;
}

TShortcutListener* TCustomButtonAbs::GetShortcutListener() {
  if (!FShortcutListener) FShortcutListener = std::make_unique<TCustomButtonShortcutListener>(this);
  return FShortcutListener.get();
}

// OnClick runs before the controler moves, so a handler still sees the step that was clicked. A
// handler must not delete the button on the spot, as AfterClick reads its members afterwards.
void TCustomButtonAbs::Click() {
  if (CanTakeFocus()) setFocus(Qt::OtherFocusReason);
  if (OnClick) OnClick(this);
  AfterClick();
}

void TCustomButtonAbs::UpdateFromControler() {
  if (!FControler) return;
  // Being finished outranks the direction. An empty text from the controler leaves the caption
  // alone.
  const QString text = FControler->IsFinished() ? FControler->FinishCaption
                       : FControler->Forward    ? FControler->NextCaption
                                                : FControler->BackCaption;
  if (!text.isEmpty()) SetCaption(text);
}

// Takes at most one step per click. If GoNext ends the run, that click only changes the caption to
// FinishCaption, and the click after it fires OnControlerFinish.
void TCustomButtonAbs::AfterClick() {
  if (!FControler) return;
  if (FControler->IsFinished()) {
    FireControlerFinish();
  } else if (FControler->Forward) {
    if (FControler->CanGoNext()) {
      FControler->GoNext();
      UpdateFromControler();
    }
  } else if (FControler->CanGoBack()) {
    FControler->GoBack();
    UpdateFromControler();
  }
}

void TCustomButtonAbs::keyPressEvent(QKeyEvent* event) {
  // The press only selects; an ungrouped button clicks on release, as with the mouse. Repeats of a
  // held key are passed on, so they cannot select again.
  if (!event->isAutoRepeat() && IsClickKey(QtKeyToVirtualKey(event->key(), event->modifiers()))) {
    SetSelected(true);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TCustomButtonAbs::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  // FSelected tells that the press began here; focusOutEvent clears it, so a release after the
  // focus has moved away does not click. Releasing another key ends the held state without a
  // click.
  if (FSelected && !IsGrouped()) {
    if (IsClickKey(QtKeyToVirtualKey(event->key(), event->modifiers()))) Click();
    FSelected = false;
    update();
  }
}

void TCustomButtonAbs::mousePressEvent(QMouseEvent* event) {
  FPressed = true;
  if (event->button() == Qt::LeftButton && !FSelected) SetSelected(true);
}

void TCustomButtonAbs::mouseReleaseEvent(QMouseEvent* event) {
  FPressed = false;
  // Letting go outside the button calls the click off. A grouped button still keeps the selection
  // it got on the press.
  const bool inside = rect().contains(event->position().toPoint());
  if (FSelected && !IsGrouped()) {
    FSelected = false;
    update();
  }
  if (event->button() == Qt::LeftButton && inside && isEnabled()) Click();
}

void TCustomButtonAbs::enterEvent(QEnterEvent*) {
  FHot = true;
  update();
}

void TCustomButtonAbs::leaveEvent(QEvent*) {
  FHot = false;
  FPressed = false;
  update();
}

void TCustomButtonAbs::focusInEvent(QFocusEvent*) { update(); }

void TCustomButtonAbs::focusOutEvent(QFocusEvent*) {
  FSelected = false;
  update();
}

// --- TPBitmapButton ---------------------------------------------------------------------------

void TPBitmapButton::InitLook() {
  // The base class goes first, since it sets the theme's font and colour that the lines below
  // replace.
  TCustomButtonAbs::InitLook();
  SetFontColor(clWhite);
  TPFont font;
  font.Name = QStringLiteral("Segoe UI");
  font.Style = fsBold;
  QFont qfont = QFontOf(font, 96);
  qfont.setPixelSize(13);
  setFont(qfont);
}

bool TPBitmapButton::HasPicture() const {
  return Pictures.Normal || Pictures.Hot || Pictures.Down || Pictures.Focus || Pictures.HotFocus ||
         Pictures.DownFocus || Pictures.Disabled;
}

// Falls back step by step: a selected, focused button without a DownFocus picture shows Down, and
// without that Normal. A disabled button without its own picture is treated like an enabled one.
// The result may be nullptr, and then paintEvent draws the caption alone.
const QImage* TPBitmapButton::CurrentPicture() const {
  if (!isEnabled() && Pictures.Disabled) return Pictures.Disabled;
  const bool focused = hasFocus();
  if (Selected()) {
    if (focused && Pictures.DownFocus) return Pictures.DownFocus;
    return Pictures.Down ? Pictures.Down : Pictures.Normal;
  }
  if (TCustomButtonAbs::Hot()) {
    if (focused && Pictures.HotFocus) return Pictures.HotFocus;
    return Pictures.Hot ? Pictures.Hot : Pictures.Normal;
  }
  if (focused && Pictures.Focus) return Pictures.Focus;
  return Pictures.Normal;
}

void TPBitmapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  if (!HasPicture()) {
    TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
    const QRect box(0, 0, theme->GetDialogButtonWidth(), theme->GetDialogButtonHeight());
    painter.setPen(Qt::black);
    painter.setBrush(ColorToQColor(0xF0F0F0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(ColorToQColor(0x544E43));
    painter.drawText(box.translated(1, 2), Qt::AlignCenter, Caption());
    return;
  }
  if (const QImage* picture = CurrentPicture()) painter.drawImage(0, 0, *picture);
  if (Caption().isEmpty()) return;
  // A button of 100 by 30 leaves 89 by 26 pixels for the caption, starting at x 5. The shadow is
  // drawn first, 1 pixel right and 2 down, so that the caption covers it.
  const QRect text = rect().adjusted(5, 0, -6, -4);
  painter.setPen(ColorToQColor(ShadowColor));
  painter.drawText(text.translated(1, 2), Qt::AlignCenter, Caption());
  painter.setPen(ColorToQColor(hasFocus() ? FocusedCaptionColor : FontColor()));
  painter.drawText(text, Qt::AlignCenter, Caption());
}

void TPBitmapButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  TCustomButtonAbs::changeEvent(event);
}

// --- TPActionSpeedButton ----------------------------------------------------------------------

TPActionSpeedButton::TPActionSpeedButton(TPComponent* owner) : TPSpeedButton(owner) {
  TPFont font;
  font.Name = QStringLiteral("Segoe UI Semibold");
  setFont(QFontOf(font, 96));
  // The colour goes into the palette because TPMultiActionButton::paintEvent takes its text colour
  // from there.
  QPalette colours = palette();
  colours.setColor(QPalette::ButtonText,
                   ColorToQColor(TUIThemeFactory::GetTheme()->GetActionButtonFontColor()));
  setPalette(colours);
}

void TPActionSpeedButton::keyPressEvent(QKeyEvent* event) {
  // QToolButton itself answers the space bar only. The Enter key of the number pad comes with
  // KeypadModifier, which is therefore masked out; together with another modifier the key goes to
  // the base class.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat() && isEnabled()) click();
    return;
  }
  TPSpeedButton::keyPressEvent(event);
}

// --- TPMultiActionButton ----------------------------------------------------------------------

TPMultiActionButton::TPMultiActionButton(TPComponent* owner) : TPActionSpeedButton(owner) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Without tracking, mouseMoveEvent would come only while a mouse button is held, and
  // FOverDropDown would not follow the pointer.
  setMouseTracking(true);
  // A key click has no point: it runs the main action.
  connect(this, &QToolButton::clicked, this, [this] {
    // The point is copied and cleared before the handlers run, so that a key click raised while
    // one of them is still busy does not find the old point.
    const QPoint point = FClickPoint;
    FClickPoint = QPoint(-1, -1);
    Click(point);
  });
}

TPMultiActionButton::~TPMultiActionButton() = default;

// Asks the handler afresh on each call, also from painting and measuring, so the handler should be
// quick and change nothing. Without a handler there is no drop-down.
bool TPMultiActionButton::HasDropDown() {
  bool has = false;
  if (OnHasDropDown) OnHasDropDown(this, has);
  return has;
}

void TPMultiActionButton::DropDown() {
  // The guard clears the flag even when the handler throws. It writes to a member at the end, so
  // the button must outlive the handler.
  FDroppingDown = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{FDroppingDown};
  if (OnDropDown) OnDropDown(this);
}

int TPMultiActionButton::GlyphWidth() const { return icon().isNull() ? 0 : iconSize().width(); }

int TPMultiActionButton::CaptionTextWidth() const {
  // Counts only the text before the first line break, which is also all that paintEvent draws.
  return fontMetrics().horizontalAdvance(text().section(QChar(13), 0, 0).section(QChar(10), 0, 0));
}

void TPMultiActionButton::AdjustWidth() {
  // Adds up the same parts as ArrowLeft, so that at this width the drop-down part starts
  // DropDownGap behind the caption.
  const int width = GlyphWidth() + Margin + Spacing + CaptionTextWidth() +
                    (HasDropDown() ? DropDownGap + DropDownPartWidth : Spacing);
  resize(width, height());
}

int TPMultiActionButton::ArrowLeft(int arrowWidth) {
  if (ArrowBesideCaption) return GlyphWidth() + Margin + Spacing + CaptionTextWidth() + DropDownGap;
  // Centres the arrow in the last DropDownPartWidth pixels: in a button 100 wide, a part of 20 and
  // an arrow of 8 give 100 + 6 - 20 = 86, with 6 pixels free on either side.
  return width() + (DropDownPartWidth - arrowWidth) / 2 - DropDownPartWidth;
}

int TPMultiActionButton::GetDropDownWidth() {
  if (!ArrowBesideCaption) return DropDownPartWidth;
  // Reaches from DropDownGap before the arrow, which is where the caption ends, to the right edge.
  return width() + DropDownGap - ArrowLeft(ArrowWidth);
}

QRect TPMultiActionButton::GetDropDownRect() {
  const int dropWidth = GetDropDownWidth();
  return QRect(width() - dropWidth, 0, dropWidth, height());
}

IAlignedPlaceable* TPMultiActionButton::GetPlaceable() {
  if (!FPlaceable) FPlaceable = new TControlAllignedPlaceable(this);
  return FPlaceable;
}

// With a main action, only a point inside the drop-down rectangle opens the drop-down. Without one
// the whole button does, and FDroppingDown keeps a click during the handler from opening it a
// second time.
void TPMultiActionButton::Click(const QPoint& point) {
  if (OnMainClick) {
    bool droppedDown = false;
    if (HasDropDown() && GetDropDownRect().contains(point)) {
      DropDown();
      droppedDown = true;
    }
    // The button comes up before the main action starts, so it is not left looking pressed while
    // that runs.
    setDown(false);
    if (!droppedDown) OnMainClick(this);
  } else if (!FDroppingDown) {
    DropDown();
    setDown(false);
  }
}

QPolygon TPMultiActionButton::ArrowPolygon() {
  if (!HasDropDown()) return QPolygon();
  int w = ArrowWidth, h = ArrowHeight;
  // The arrow grows under the pointer and while dropped down; without a main action, hovering
  // anywhere on the button is enough, as all of it drops down.
  const bool grow = FOverDropDown || FDroppingDown || (!OnMainClick && FHot);
  if (grow) {
    if (ArrowPointsRight) {
      h += 2;
      w += 1;
    } else {
      w += 2;
      h += 1;
    }
  }
  int x = ArrowLeft(w);
  // Beside the caption ArrowLeft does not depend on the arrow's width, so this step makes the two
  // extra pixels fall one on each side.
  if (grow && !ArrowPointsRight) --x;
  const int y = (height() - h) / 2;
  if (FDownOnDropDown) ++x;
  if (ArrowPointsRight) return QPolygon({QPoint(x, y), QPoint(x + w, y + h / 2), QPoint(x, y + h)});
  return QPolygon({QPoint(x, y), QPoint(x + w, y), QPoint(x + w / 2, y + h)});
}

void TPMultiActionButton::paintEvent(QPaintEvent*) {
  // Painted here rather than by the style, so that the caption stands where the drop-down
  // geometry measures it.
  QPainter painter(this);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  if (isDown() || FHot) painter.fillRect(rect(), ColorToQColor(isDown() ? 0xE0E0E0 : 0xF0F0F0));
  int x = Margin;
  if (!icon().isNull()) {
    const QSize size = iconSize();
    painter.drawPixmap(x, (height() - size.height()) / 2,
                       icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled));
    x += size.width();
  }
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(QRect(x + Spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text().section(QChar(13), 0, 0).section(QChar(10), 0, 0));
  if (!HasDropDown()) return;
  // The dividing line is drawn only where there are two targets to tell apart, and only while the
  // button is in use. It is placed by the normal arrow width and so stays put when the arrow
  // grows.
  if (OnMainClick && (FHot || isDown() || FDroppingDown)) {
    const int glyph = GlyphWidth() > 0 ? iconSize().height() : height() - 8;
    const int x = ArrowLeft(ArrowWidth) - 4;
    painter.setPen(ColorToQColor(theme->GetDropDownLineColor()));
    painter.drawLine(x, (height() - glyph) / 2, x, (height() - glyph) / 2 + glyph);
  }
  painter.setPen(ColorToQColor(theme->GetArrowColor()));
  painter.setBrush(ColorToQColor(theme->GetArrowColor()));
  painter.drawPolygon(ArrowPolygon());
}

void TPMultiActionButton::mousePressEvent(QMouseEvent* event) {
  FDownOnDropDown = GetDropDownRect().contains(event->position().toPoint());
  TPActionSpeedButton::mousePressEvent(event);
}

void TPMultiActionButton::mouseReleaseEvent(QMouseEvent* event) {
  // The point must be set before the base class runs, because that emits clicked, whose handler
  // reads it. It is cleared again afterwards for a release that caused no click.
  FClickPoint = event->position().toPoint();
  FDownOnDropDown = false;
  TPActionSpeedButton::mouseReleaseEvent(event);
  FClickPoint = QPoint(-1, -1);
  update();
}

void TPMultiActionButton::mouseMoveEvent(QMouseEvent* event) {
  const bool over = GetDropDownRect().contains(event->position().toPoint());
  // Moves come in quick succession, so the button repaints only when the pointer crosses the
  // border of the drop-down part.
  if (over != FOverDropDown) {
    FOverDropDown = over;
    update();
  }
  TPActionSpeedButton::mouseMoveEvent(event);
}

void TPMultiActionButton::enterEvent(QEnterEvent* event) {
  if (!FHot) {
    FHot = true;
    update();
  }
  TPActionSpeedButton::enterEvent(event);
}

void TPMultiActionButton::leaveEvent(QEvent* event) {
  FHot = false;
  // Once the pointer is outside, no further move would reset these two, and the arrow would stay
  // enlarged or shifted.
  FOverDropDown = false;
  FDownOnDropDown = false;
  update();
  TPActionSpeedButton::leaveEvent(event);
}
