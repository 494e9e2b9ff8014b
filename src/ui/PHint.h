#pragma once
// The hint balloon that field components show beside their info image. The process has one,
// made at start-up by the login's global state (GetApplicationHint, foundation/GlobalState.h).
//
// Each hint gets a window of its own: frameless, top-most, transparent for input, shown without
// taking the activation, shaped as a rounded balloon with a pointer towards its target. The
// windows fade in (10 steps), stay until told to hide or 50 s have passed, and fade out
// (11 steps), 20 ms a step, on a timer of the main thread; a newer hint replaces the one shown at
// once, without a fade-in.

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "platform/PComponent.h"

enum class TPBalloonHintStyle : quint8 { pbhsStandard = 0, pbhsBalloon = 1, pbhsSquare = 2 };

class TPCustomHint;

class TPCustomHintWindow : public QWidget {
public:
  explicit TPCustomHintWindow(TPCustomHint* hint);

  static constexpr int PointerHeight = 10;
  QString Title, Description;
  bool AboveTarget = false;
  int PointerX = 0;

  // Sizes the window for its texts.
  void CalcHintSize();
  // Sizes and places the window at a target rectangle (screen coordinates) inside the screen.
  void PositionAt(const QRect& target, const QRect& screen);
  // The balloon's outline in client coordinates.
  QPainterPath Shape() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TPCustomHint* FHint;
};

class TPCustomHint : public TPComponent {
public:
  explicit TPCustomHint(TPComponent* aOwner);
  ~TPCustomHint() override;

  TPBalloonHintStyle Style() const { return FStyle; }
  void SetStyle(TPBalloonHintStyle aStyle) { FStyle = aStyle; }

  QString Title, Description;
  // Milliseconds before a new window fades in.
  int Delay = 0;
  // Milliseconds a fully shown hint stays; -1 for ever. Every hint sized sets it to 50 s.
  int HideAfter = -1;
  bool Showing() const { return FShowing; }

  // The text of an info image is its property "hint". Nothing for an empty text.
  static constexpr const char* HintProperty = "hint";
  void ShowForImage(QWidget* image);
  void HideFor(QWidget* image);
  void Hide() { FShowing = false; }
  void ShowHintAt(const QPoint& point);
  void ShowHint(const QRect& target);

  // The window shown now (nullptr when none) and the fade's opacity 0..255.
  TPCustomHintWindow* CurrentWindow() const { return FCurrent.get(); }
  int Opacity() const { return FOpacity; }
  int QueuedWindows() const { return static_cast<int>(FQueue.size()); }

  // The clock of the fades in milliseconds (tests turn it by hand) and one step of 20 ms.
  void SetClock(std::function<qint64()> clock) { FClock = std::move(clock); }
  void Tick();
  static constexpr int StepInterval = 20;

private:
  enum class TPhase { Idle, Delay, FadeIn, Shown, FadeOut };
  void TakeNewestWindow();
  void SetOpacity(int opacity);
  qint64 Now() const;
  TPBalloonHintStyle FStyle = TPBalloonHintStyle::pbhsBalloon;
  bool FShowing = false;
  QPointer<QWidget> FImage;
  std::deque<std::unique_ptr<TPCustomHintWindow>> FQueue;
  std::unique_ptr<TPCustomHintWindow> FCurrent;
  TPhase FPhase = TPhase::Idle;
  int FStep = 0;
  int FOpacity = 0;
  qint64 FPhaseStart = 0;
  std::function<qint64()> FClock;
  QTimer FTimer;
};

class TPHint : public TPCustomHint {
public:
  using TPCustomHint::TPCustomHint;
};

// A plain balloon tip at a screen point (the data grid's explanations), hidden after hideAfter
// milliseconds when that is above 0. One shows at a time; a new one replaces it.
class TBalloonTip {
public:
  TBalloonTip(const QPoint& point, const QString& text, int hideAfter);
  ~TBalloonTip();
  TBalloonTip(const TBalloonTip&) = delete;
  TBalloonTip& operator=(const TBalloonTip&) = delete;
  const QString& Text() const { return FText; }

private:
  QString FText;
};

std::unique_ptr<TBalloonTip> ShowBalloonHint(const QPoint& point, const QString& text,
                                             int hideAfter);
// Hides the tip and frees it.
void HideBalloonHint(std::unique_ptr<TBalloonTip>& hint);

// Tells the user at a field why what was typed there was refused (a tip under the field). The
// field keeps the latest reason (RefusalOf) until the next one.
void TellRefusal(QWidget* field, const QString& reason);
QString RefusalOf(const QWidget* field);
