/*
 * Shows hint windows that wait, fade in, stay and fade out, and wraps QToolTip for balloon tips
 * and refused input. ShowHint builds and places a hidden window and queues it in FQueue; Tick, run
 * by FTimer, then moves FPhase through Delay, FadeIn, Shown and FadeOut back to Idle. FCurrent
 * owns the window in work, and FShowing says whether it is still wanted. A window reads its style
 * through FHint, so the hint must outlive it.
 */
#include "ui/PHint.h"

#include <QtCore/QDateTime>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QToolTip>
#include <cmath>

#include "drawing/PCanvas.h"
#include "platformwidgets/PEventLoop.h"

namespace {

constexpr int kFadeSteps = 10;
constexpr int kHideAfter = 50000;

TPFont HintFont(bool bold) {
  TPFont font;
  const QFont tip = QToolTip::font();
  font.Name = tip.family();
  // pointSize() is -1 for a font sized in pixels; 8 is used then.
  font.Size = tip.pointSize() > 0 ? tip.pointSize() : 8;
  font.Color = 0x575757;
  font.Style = bold ? fsBold : 0;
  return font;
}

// The description's width: one line, unless wider than a quarter of the screen.
int DescriptionWidth(TPCanvas& canvas, const QString& text, int screenWidth) {
  int width = canvas.GetRichTextWidth(text) + 5;
  const int quarter = screenWidth / 4;
  // On a 1920 pixel screen the quarter is 480: a 600 pixel text wraps at 480, and one over 4800
  // pixels gets 640.
  if (width > quarter) width = width > 10 * quarter ? screenWidth / 3 : quarter;
  return width;
}

QRect ScreenOf(const QPoint& point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

// --- TPCustomHintWindow -----------------------------------------------------------------------

TPCustomHintWindow::TPCustomHintWindow(TPCustomHint* hint)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput),
      FHint(hint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  resize(0, 0);
}

void TPCustomHintWindow::CalcHintSize() {
  FHint->HideAfter = kHideAfter;
  const int pointer = FHint->Style() == TPBalloonHintStyle::pbhsBalloon ? PointerHeight : 0;
  TPCanvas canvas;
  // paintEvent sets the same resolution; text measured at another would not fit the window.
  canvas.SetResolution(96);
  int width = 0, height = 0;
  if (!Title.isEmpty()) {
    canvas.SetFont(HintFont(true));
    width = canvas.TextWidth(Title) + 8;
    height += canvas.TextHeight(Title) + 4;
  }
  if (!Description.isEmpty()) {
    canvas.SetFont(HintFont(false));
    const int textWidth = DescriptionWidth(canvas, Description, ScreenOf(pos()).width());
    width = qMax(width, textWidth + 8);
    height += canvas.GetTextHeightForWidth(textWidth, Description) + 1 + 4;
  }
  resize(width + 5, height + 5 + pointer);
}

void TPCustomHintWindow::PositionAt(const QRect& target, const QRect& screen) {
  CalcHintSize();
  const int pointer = target.left() + target.width() / 2;
  int left = pointer - width() / 2;
  int top = target.top() + target.height();
  // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide, a target
  // centred at 1900 and a window 200 wide give left 1800, pulled back to 1720.
  if (left + width() > screen.right() + 1)
    left = screen.right() + 1 - width();
  else if (left < screen.left())
    left = screen.left();
  // Taken after the shift, so the pointer still aims at the target: 1900 - 1720 = 180 in that
  // example.
  PointerX = pointer - left;
  // A balloon goes above a target whose lower edge is below the screen's middle, else under it;
  // the other styles go above.
  AboveTarget = FHint->Style() == TPBalloonHintStyle::pbhsBalloon
                    ? screen.top() + screen.height() / 2 < top
                    : true;
  if (AboveTarget) top = target.top() - height();
  move(left, top);
}

QPainterPath TPCustomHintWindow::Shape() const {
  // One pixel less each way keeps the outline drawn along the path inside the window.
  QRectF body(0, 0, width() - 1, height() - 1);
  QPainterPath path;
  if (FHint->Style() == TPBalloonHintStyle::pbhsSquare) {
    path.addRect(body);
    return path;
  }
  if (FHint->Style() == TPBalloonHintStyle::pbhsBalloon) {
    if (AboveTarget)
      body.setBottom(body.bottom() - PointerHeight);
    else
      body.setTop(PointerHeight);
  }
  path.addRoundedRect(body, 4, 4);
  if (FHint->Style() == TPBalloonHintStyle::pbhsBalloon) {
    // The pointer reaches one pixel into the body, so that united() merges the two and no line is
    // drawn between them.
    QPainterPath pointer;
    const qreal x = PointerX;
    if (AboveTarget) {
      const qreal strip = body.bottom();
      pointer.moveTo(x, strip - 1);
      pointer.lineTo(x + PointerHeight, strip - 1);
      pointer.lineTo(x, height() - 1);
    } else {
      pointer.moveTo(x, 0);
      pointer.lineTo(x + PointerHeight, PointerHeight + 1);
      pointer.lineTo(x, PointerHeight + 1);
    }
    pointer.closeSubpath();
    path = path.united(pointer);
  }
  return path;
}

void TPCustomHintWindow::paintEvent(QPaintEvent*) {
  GuardEventHandler([this] {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPainterPath shape = Shape();
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(227, 228, 239));
    painter.fillPath(shape, gradient);
    painter.setPen(ColorToQColor(0x767676));
    painter.drawPath(shape);
    QRect text = rect();
    if (FHint->Style() == TPBalloonHintStyle::pbhsBalloon) {
      if (AboveTarget)
        text.setBottom(text.bottom() - PointerHeight);
      else
        text.setTop(PointerHeight);
    }
    painter.setClipPath(shape);
    TPCanvas canvas(&painter);
    canvas.SetResolution(96);
    canvas.GetBrush().Style = TBrushStyle::bsClear;
    QRect titleRect = text, descriptionRect = text;
    if (!Title.isEmpty() && !Description.isEmpty()) {
      titleRect.setHeight(text.height() / 2);
      descriptionRect.setTop(titleRect.bottom() + 1);
    }
    if (!Title.isEmpty()) {
      canvas.SetFont(HintFont(true));
      canvas.DrawText(
          TRect{titleRect.left(), titleRect.top(), titleRect.right() + 1, titleRect.bottom() + 1},
          Title, THorizontalAlign::haCenter, TVerticalAlign::vaCenter);
    }
    if (!Description.isEmpty()) {
      canvas.SetFont(HintFont(false));
      const int textWidth = DescriptionWidth(canvas, Description, ScreenOf(pos()).width());
      const int left = descriptionRect.left() + (descriptionRect.width() - textWidth) / 2;
      canvas.DrawRichText(
          TRect{left, descriptionRect.top() + 2, left + textWidth, descriptionRect.bottom() + 1},
          Description, THorizontalAlign::haNone, TVerticalAlign::vaCenter, nullptr);
    }
  });
}

// --- TPCustomHint -----------------------------------------------------------------------------

TPCustomHint::TPCustomHint(TPComponent* aOwner) : TPComponent(aOwner) {
  FTimer.setInterval(StepInterval);
  // The connection ends with FTimer, a member, so the captured pointer is not used after the hint
  // is gone.
  QObject::connect(&FTimer, &QTimer::timeout, [this] { GuardEventHandler([this] { Tick(); }); });
}

// The windows go with the hint; nothing waits for a thread.
TPCustomHint::~TPCustomHint() { FTimer.stop(); }

qint64 TPCustomHint::Now() const { return FClock ? FClock() : QDateTime::currentMSecsSinceEpoch(); }

void TPCustomHint::ShowForImage(QWidget* image) {
  if (!image) return;
  const QString text = image->property(HintProperty).toString();
  if (text.isEmpty()) return;
  Title.clear();
  Description = text;
  FImage = image;
  ShowHintAt(QCursor::pos());
}

void TPCustomHint::HideFor(QWidget* image) {
  // Leaving one image late must not take down the hint of the image entered after it.
  if (image && FImage == image) Hide();
}

void TPCustomHint::ShowHintAt(const QPoint& point) { ShowHint(QRect(point, QSize(0, 0))); }

void TPCustomHint::ShowHint(const QRect& target) {
  FShowing = true;
  auto window = std::make_unique<TPCustomHintWindow>(this);
  // Copied, so a later change of the hint's Title or Description does not reach a window already
  // made.
  window->Title = Title;
  window->Description = Description;
  window->PositionAt(target, ScreenOf(target.topLeft()));
  FQueue.push_back(std::move(window));
  // When idle, the window becomes FCurrent here and starts its delay; otherwise it waits in FQueue
  // for the next Tick.
  if (FPhase == TPhase::Idle) TakeNewestWindow();
  if (!FTimer.isActive()) FTimer.start();
}

void TPCustomHint::SetOpacity(int opacity) {
  FOpacity = opacity;
  // A square hint (no translucent windows) shows without fading.
  if (FCurrent)
    FCurrent->setWindowOpacity(FStyle == TPBalloonHintStyle::pbhsSquare ? 1.0 : opacity / 255.0);
}

void TPCustomHint::TakeNewestWindow() {
  if (FQueue.empty()) return;
  // Delay and FadeOut count as well: a window that arrives then is shown at full opacity without a
  // delay of its own.
  const bool replacing = FPhase != TPhase::Idle;
  FCurrent = std::move(FQueue.back());
  // Windows queued before the newest are destroyed without having been shown.
  FQueue.clear();
  if (replacing) {
    // A newer hint replaces the one shown at once, without a fade-in.
    FShowing = true;
    SetOpacity(255);
    FCurrent->show();
    FPhase = TPhase::Shown;
    FPhaseStart = Now();
    return;
  }
  // Set before show(), so that a fading window does not flash up opaque when the delay ends.
  SetOpacity(0);
  FPhase = TPhase::Delay;
  FPhaseStart = Now();
}

void TPCustomHint::Tick() {
  if (FPhase == TPhase::Idle) {
    FTimer.stop();
    return;
  }
  if (!FQueue.empty()) {
    TakeNewestWindow();
    return;
  }
  switch (FPhase) {
    case TPhase::Delay:
      if (Now() - FPhaseStart < Delay) return;
      // Hidden while still waiting: the window is dropped unseen, but only once the delay has run
      // out. The next tick stops the timer.
      if (!FShowing) {
        FCurrent.reset();
        FPhase = TPhase::Idle;
        return;
      }
      FCurrent->show();
      FPhase = TPhase::FadeIn;
      FStep = 0;
      [[fallthrough]];
    case TPhase::FadeIn:
      // FShowing is not looked at here: a hint hidden while fading in first reaches full opacity,
      // then Shown starts the fade-out. Step 1 gives 25.5, rounded to 26; step 10 gives 255.
      ++FStep;
      SetOpacity(static_cast<int>(std::lround(FStep * 255.0 / kFadeSteps)));
      if (FStep >= kFadeSteps) {
        FPhase = TPhase::Shown;
        FPhaseStart = Now();
      }
      return;
    case TPhase::Shown:
      // A HideAfter of -1 keeps the hint up until it is hidden from outside.
      if (FShowing && HideAfter != -1 && Now() - FPhaseStart > HideAfter) Hide();
      if (FShowing) return;
      FPhase = TPhase::FadeOut;
      // One above the top because FadeOut counts down before use: its first step is 10 (opacity
      // 255), the next 9 (230), and step 0 destroys the window.
      FStep = kFadeSteps + 1;
      [[fallthrough]];
    case TPhase::FadeOut:
      --FStep;
      SetOpacity(static_cast<int>(std::lround(FStep * 255.0 / kFadeSteps)));
      if (FStep > 0) return;
      FCurrent.reset();
      FPhase = TPhase::Idle;
      FTimer.stop();
      return;
    case TPhase::Idle:
      return;
  }
}

// --- balloon tips -----------------------------------------------------------------------------

TBalloonTip::TBalloonTip(const QPoint& point, const QString& text, int hideAfter) : FText(text) {
  // With -1 Qt picks the time from the length of the text.
  QToolTip::showText(point, text, nullptr, QRect(), hideAfter > 0 ? hideAfter : -1);
}

// Only the tip still showing this text is taken down; a newer one stays.
TBalloonTip::~TBalloonTip() {
  if (QToolTip::isVisible() && QToolTip::text() == FText) QToolTip::hideText();
}

// The caller owns the tip and must keep the returned object for as long as the tip should show;
// destroying it takes the tip down.
std::unique_ptr<TBalloonTip> ShowBalloonHint(const QPoint& point, const QString& text,
                                             int hideAfter) {
  return std::make_unique<TBalloonTip>(point, text, hideAfter);
}

void HideBalloonHint(std::unique_ptr<TBalloonTip>& hint) { hint.reset(); }

namespace {
constexpr const char* kRefusalProperty = "refusal";
constexpr int kRefusalShownFor = 5000;
}  // namespace

void TellRefusal(QWidget* field, const QString& reason) {
  if (!field || reason.isEmpty()) return;
  // Stored even when the field is not visible and no tip appears, so that RefusalOf can still give
  // the reason. The end of the tip does not clear it.
  field->setProperty(kRefusalProperty, reason);
  if (field->isVisible())
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field, QRect(),
                       kRefusalShownFor);
}

QString RefusalOf(const QWidget* field) {
  return field ? field->property(kRefusalProperty).toString() : QString();
}
