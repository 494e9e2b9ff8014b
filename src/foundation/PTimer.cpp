#include "foundation/PTimer.h"

#include <QtCore/QTimer>

TPTimer::TPTimer(QObject* aOwner) : QObject(aOwner), FTimer(new QTimer()) {
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Fire(); });
}

TPTimer::~TPTimer() {
  FTimer->stop();
  if (FFreedWhileFiring) {
    // Freed by its own handler: the Qt timer is still delivering its signal.
    *FFreedWhileFiring = true;
    QObject::disconnect(FTimer, nullptr, nullptr, nullptr);
    FTimer->deleteLater();
  } else {
    delete FTimer;
  }
}

void TPTimer::SetEnabled(bool aEnabled) {
  if (aEnabled == FEnabled) return;
  FEnabled = aEnabled;
  UpdateTimer();
}

void TPTimer::SetInterval(int aMilliseconds) {
  if (aMilliseconds == FInterval) return;
  FInterval = aMilliseconds;
  UpdateTimer();
}

void TPTimer::SetOnTimer(TTimerEvent aHandler) {
  FOnTimer = std::move(aHandler);
  UpdateTimer();
}

void TPTimer::StartTimer() {
  fTimerStillWorking = true;
  SetEnabled(true);
}

void TPTimer::StopTimer() { SetEnabled(false); }

void TPTimer::RestartTimer() {
  fTimerStillWorking = true;
  SetEnabled(false);
  SetEnabled(true);
}

void TPTimer::TimerFinishWorking() { fTimerStillWorking = false; }

void TPTimer::CancelTaskTimer() {
  StopTimer();
  TimerFinishWorking();
}

void TPTimer::UpdateTimer() {
  FTimer->stop();
  if (FEnabled && FInterval > 0 && FOnTimer) FTimer->start(FInterval);
}

void TPTimer::Fire() {
  // The handler may free this timer (or replace the handler); keep what it needs on the stack.
  TTimerEvent handler = FOnTimer;
  if (!handler) return;
  bool freed = false;
  // Restored on every way out, an exception from the handler included.
  struct TFiringScope {
    TPTimer* timer;
    bool* freed;
    bool* outer;
    ~TFiringScope() {
      if (*freed) {
        if (outer) *outer = true;
      } else {
        timer->FFreedWhileFiring = outer;
      }
    }
  } scope{this, &freed, FFreedWhileFiring};
  FFreedWhileFiring = &freed;
  handler();
}
