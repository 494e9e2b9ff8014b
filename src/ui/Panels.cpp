/*
 * Paints and places the program's panels: a base panel with its placement object, a shadowed area,
 * a gradient with a band, a banner and the frame round a field editor. The gradient kinds copy
 * their colours from the theme when constructed, and each paintEvent runs its base's first, then
 * draws on top. A decorator takes its editor in as a child, makes it transparent and hands out the
 * pattern behind it through GetEditBrush, by default from the process-wide TBrushProvider. Its
 * focused and read-only flags are set by callers and change only its look.
 */
#include "ui/Panels.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

#include "drawing/Graphics.h"
#include "ui/UIGraphics.h"
#include "ui/UITheme.h"

// FPanel is a QPointer: once the panel is destroyed it reads null and the calls here do nothing.
// QWidget::setParent hides the widget, hence the show() after it; with no parent the panel stays
// hidden instead of opening as a window of its own.
void TPlacablePanel::SetParent(QWidget* parent) {
  if (!FPanel) return;
  FPanel->setParent(parent);
  if (parent) FPanel->show();
}

void TPlacablePanel::SetBounds(int left, int top, int width, int height) {
  if (FPanel) FPanel->setGeometry(left, top, width, height);
}

void TPlacablePanel::SetFocus() {
  if (FPanel) FPanel->setFocus();
}

bool TPlacablePanel::CanFocus() { return FPanel && FPanel->CanFocus(); }

TPanelDst::TPanelDst(TPComponent* owner) : TPPanel(owner) {
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
  // Qt fills the background from the palette's Window colour only with auto fill on, so the white
  // set below depends on it.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
}

TPanelDst::~TPanelDst() = default;

IPlaceable* TPanelDst::GetPlaceable() {
  if (!FPlaceable) FPlaceable = std::make_unique<TPlacablePanel>(this);
  return FPlaceable.get();
}

// Draws a black block, blurs it, then covers it with the face in the Window colour. QRect from two
// points includes both corners: at 100 x 50 the block spans (5,5) to (94,45) and the face (3,3) to
// (96,43), so the block reaches two rows below the face. The inner scope ends its painter before
// GBlur works on the pixels.
QImage TAreaPanel::MakeShadowBitmap() const {
  QImage shadow(width(), height(), QImage::Format_RGB888);
  shadow.fill(Qt::white);
  {
    QPainter painter(&shadow);
    painter.fillRect(QRect(QPoint(5, 5), QPoint(width() - 6, height() - 5)), Qt::black);
  }
  GBlur(shadow, 3);
  QPainter painter(&shadow);
  painter.fillRect(QRect(QPoint(3, 3), QPoint(width() - 4, height() - 7)),
                   palette().color(QPalette::Window));
  return shadow;
}

void TAreaPanel::paintEvent(QPaintEvent* event) {
  TPanelDst::paintEvent(event);
  if (!ShadowLook) return;
  if (FShadow.size() != size()) FShadow = QImage();
  if (FShadow.isNull()) FShadow = MakeShadowBitmap();
  QPainter painter(this);
  painter.drawImage(0, 0, FShadow);
}

TGradientPanel::TGradientPanel(TPComponent* owner) : TPPanel(owner) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  GradientTop = theme->GetPanelGradientTop();
  GradientBottom = theme->GetPanelGradientBottom();
  BandTop = theme->GetPanelBandGradientTop();
  BandBottom = theme->GetPanelBandGradientBottom();
  setFrameShape(QFrame::NoFrame);
}

void TGradientPanel::paintEvent(QPaintEvent* event) {
  TPPanel::paintEvent(event);
  QPainter painter(this);
  // At height 60 with a band of 4, the body runs from 0 to 56 and the band from 56 to 60. With the
  // band off, the body takes the full height.
  const int bodyBottom = BandVisible ? height() - BandHeight : height();
  if (BodyVisible)
    DrawVerticalGradient(painter, 0, 0, width(), bodyBottom, GradientTop, GradientBottom);
  if (BandVisible)
    DrawVerticalGradient(painter, 0, height() - BandHeight, width(), height(), BandTop, BandBottom);
}

TBrushProvider& TBrushProvider::Instance() {
  static TBrushProvider provider;
  return provider;
}

// Searches linearly, which is cheap with so few entries. A hit does not move its entry, so
// eviction follows the order of insertion, not of last use. Evicting before the push keeps the
// count within kCapacity.
std::shared_ptr<const QImage> TBrushProvider::GetBrush(int gradientHeight, int controlHeight,
                                                       bool readOnly, int controlTop) {
  const auto key = std::make_tuple(gradientHeight, controlHeight, readOnly, controlTop);
  for (const TEntry& entry : FEntries)
    if (entry.key == key) return entry.pattern;
  auto pattern = std::make_shared<const QImage>(
      MakeGradientPatternBitmap(gradientHeight, controlHeight, 1, readOnly, controlTop));
  if (static_cast<int>(FEntries.size()) >= kCapacity) FEntries.erase(FEntries.begin());
  FEntries.push_back(TEntry{key, pattern});
  return pattern;
}

// A null control leaves a bare gradient frame, which is why the other methods test FControl. The
// decorator first takes the editor's size, then adopts it; adopting hides the editor, so show()
// must come after setParent.
TGradientDecorator::TGradientDecorator(TPComponent* owner, QWidget* control)
    : TGradientPanel(owner), FControl(control) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  BandVisible = false;
  GradientTop = theme->GetEditGradientTop();
  GradientBottom = theme->GetEditGradientBottom();
  FocusFrameColor = theme->GetFocusFrameColor();
  setFocusPolicy(Qt::NoFocus);
  if (!control) return;
  resize(control->size());
  control->setParent(this);
  // Focusing the field focuses its editor: the decorator taking the focus would leave the editor.
  setFocusProxy(control);
  control->move(0, 0);
  control->show();
  // The editor paints no background of its own: the gradient behind it shows.
  control->setAutoFillBackground(false);
  QPalette colours = control->palette();
  colours.setColor(QPalette::Base, Qt::transparent);
  colours.setColor(QPalette::Window, Qt::transparent);
  control->setPalette(colours);
}

TGradientDecorator::~TGradientDecorator() {
  // The editor leaves the focus while the decorator is still whole: those who watch the editor
  // read the decorator when it does.
  QWidget* focused = QApplication::focusWidget();
  if (focused && isAncestorOf(focused)) focused->clearFocus();
  // FOwnerEdit is a plain pointer, so an owner that goes away first must call SetOwnerEdit with
  // nullptr, or this call would reach a dead object.
  if (FOwnerEdit) FOwnerEdit->DecoratorDestroyed(FOwnerKind);
}

// Aligns left and top first, then corrects right and bottom, so the later edges win when the
// editor does not fit. With the default alignments, a 200 x 30 decorator, margins 5, 3, 5, 3 and
// an editor 20 high, the editor lands at (5,5), 190 wide.
void TGradientDecorator::SetMargins(int left, int top, int right, int bottom) {
  FMarginLeft = left;
  FMarginTop = top;
  FMarginRight = right;
  FMarginBottom = bottom;
  if (!FControl) return;
  QRect place = FControl->geometry();
  if (HorzAlign == THorzAlign::haStretch) {
    place.moveLeft(left);
    place.setWidth(width() - left - right);
  } else if (place.left() < left || HorzAlign == THorzAlign::haLeft) {
    place.moveLeft(left);
  }
  if (VertAlign == TVertAlign::vaCenter) place.moveTop((height() - place.height()) / 2);
  if (place.top() < top || VertAlign == TVertAlign::vaTop) place.moveTop(top);
  // The gap to the right (bottom) edge becomes the margin.
  const int rightGap = width() - place.left() - place.width();
  // An editor 50 wide at x 10 in a width of 200 has a gap of 140; right-aligned with margin 5 it
  // moves to 145 and ends at 195.
  if (rightGap < right || HorzAlign == THorzAlign::haRight)
    place.moveLeft(place.left() + rightGap - right);
  const int bottomGap = height() - place.top() - place.height();
  if (bottomGap < bottom || VertAlign == TVertAlign::vaBottom)
    place.moveTop(place.top() + bottomGap - bottom);
  FControl->setGeometry(place);
}

// Changes the frame colour only; the keyboard focus is moved by SetFocus.
void TGradientDecorator::SetFocused(bool value) {
  if (FFocused == value) return;
  FFocused = value;
  update();
}

// The editor itself is not made read-only here. Marking the brush dirty makes the next
// GetEditBrush fetch the other pattern, and the editor is repainted too because the gradient shows
// through it.
void TGradientDecorator::SetReadOnly(bool value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  FBrushDirty = true;
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  GradientTop = value ? theme->GetReadOnlyEditGradientTop() : theme->GetEditGradientTop();
  GradientBottom = value ? theme->GetReadOnlyEditGradientBottom() : theme->GetEditGradientBottom();
  update();
  if (FControl) FControl->update();
}

// ClickFocus takes the editor out of the tab order but still lets the mouse focus it, so CanFocus
// can be true either way.
void TGradientDecorator::SetControlTabStop(bool value) {
  if (FControl) FControl->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TGradientDecorator::SetOwnerEdit(IDecoratorOwner* owner, quint8 kind) {
  FOwnerEdit = owner;
  FOwnerKind = kind;
}

// Reuses the held pattern until it is marked dirty or the editor's height changes; a
// QPlainTextEdit asks anew on each call. FBrush shares ownership, so eviction from the cache does
// not take the pattern away.
std::shared_ptr<const QImage> TGradientDecorator::GetEditBrush() {
  const int controlHeight = FControl ? FControl->height() : 0;
  const int controlTop = FControl ? FControl->y() : 0;
  if (FControl && qobject_cast<QPlainTextEdit*>(FControl.data())) FBrushDirty = true;
  if (controlHeight != FBrushControlHeight) FBrushDirty = true;
  if (!FBrushDirty && FBrush) return FBrush;
  if (SharedBrush)
    FBrush = TBrushProvider::Instance().GetBrush(height(), controlHeight, FReadOnly, controlTop);
  else
    FBrush = std::make_shared<const QImage>(
        MakeGradientPatternBitmap(height(), controlHeight, 1, FReadOnly, controlTop));
  FBrushDirty = false;
  FBrushControlHeight = controlHeight;
  return FBrush;
}

bool TGradientDecorator::CanFocus() const {
  const QWidget* form = window();
  // window() returns the widget itself when it has no parent window, which means the decorator is
  // on no form.
  if (form == this || !form->isVisible()) return false;
  return FControl && FControl->isEnabled() && FControl->isVisible() &&
         FControl->focusPolicy() != Qt::NoFocus;
}

void TGradientDecorator::SetFocus() {
  if (FControl) FControl->setFocus();
}

void TGradientDecorator::paintEvent(QPaintEvent* event) {
  TGradientPanel::paintEvent(event);
  QPainter painter(this);
  const int right = width() - 1, bottom = height() - 1;
  auto pen = [&](TColor colour) { painter.setPen(QPen(ColorToQColor(colour), 1)); };
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  pen(FFocused ? FocusFrameColor : theme->GetEditFrameColor());
  painter.drawLine(0, bottom, 0, 0);
  painter.drawLine(0, 0, right, 0);
  // The right and bottom lines come second, so their colour also takes the top-right and
  // bottom-left corners.
  pen(FFocused ? FocusFrameColor : theme->GetEditFrameShadowColor());
  painter.drawLine(right, 0, right, bottom);
  painter.drawLine(right, bottom, 0, bottom);
  // Only one painter may be active on a widget, so this one ends before OnAfterPaint, which may
  // open its own.
  painter.end();
  if (OnAfterPaint) OnAfterPaint(this);
}

void TGradientDecorator::resizeEvent(QResizeEvent* event) {
  TGradientPanel::resizeEvent(event);
  if (!FControl) return;
  // The editor keeps its distances to the left and right edges, also over resizes made while
  // hidden (their one event has no old size) and through a width too small for it.
  if (HorzAlign == THorzAlign::haStretch)
    FControl->resize(std::max(0, width() - FControl->x() - FMarginRight), FControl->height());
  if (VertAlign == TVertAlign::vaCenter) {
    // At height 30 with an editor 20 high this gives 5 + 2 = 7.
    const int top = (height() - FControl->height()) / 2 + 2;
    if (FControl->y() != top) FControl->move(FControl->x(), top);
  }
  if (FControl->height() != FBrushControlHeight) FBrushDirty = true;
}

TBannerPanel::TBannerPanel(TPComponent* owner) : TGradientPanel(owner) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  resize(width(), kHeight);
  BandVisible = false;
  GradientTop = theme->GetBannerGradientTop();
  GradientBottom = theme->GetBannerGradientBottom();
}

TBannerPanel::TPositions TBannerPanel::ComputePositions(const QImage& left, const QImage& middle,
                                                        bool leftBuiltIn) {
  TPositions positions;
  // The left picture starts at x 25, so one 420 wide ends at 445 and the middle one starts at 470;
  // up to 400 wide, the middle stays at 450. A picture 40 high gets top 15, and one of 70 or more
  // stays at 0 unless it is the built-in logo.
  positions.middleLeft = std::max(450, left.width() + 50);
  if (leftBuiltIn)
    positions.leftTop = -12;
  else if (left.height() < kHeight)
    positions.leftTop = (kHeight - left.height()) / 2;
  if (middle.height() < kHeight) positions.middleTop = (kHeight - middle.height()) / 2;
  return positions;
}

void TBannerPanel::paintEvent(QPaintEvent* event) {
  TGradientPanel::paintEvent(event);
  // Positions are worked out once, so both pictures must be set before the first paint.
  if (!FPositioned) {
    FPositions = ComputePositions(LeftPicture, MiddlePicture,
                                  TUIThemeFactory::GetTheme()->IsLeftLogoBuiltIn());
    FPositioned = true;
  }
  QPainter painter(this);
  if (!LeftPicture.isNull()) painter.drawImage(25, FPositions.leftTop, LeftPicture);
  if (!MiddlePicture.isNull())
    painter.drawImage(FPositions.middleLeft, FPositions.middleTop, MiddlePicture);
}
