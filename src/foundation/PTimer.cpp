/*
 * Runs a handler periodically, driven either by a QTimer or by an installed clock that is advanced
 * by hand. Changes to the enabled state, interval or handler go through UpdateTimer, which disarms
 * first and arms again only when all three allow it. Both drivers end in Fire, which copes with a
 * handler that frees its own timer. The clock is picked once, in the constructor, and used again
 * in the destructor, so it must outlive the timers made under it.
 */
#include "foundation/PTimer.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <algorithm>

namespace {

std::atomic<ITimerClock*> installedClock{nullptr};

}  // namespace

void InstallTimerClock(ITimerClock* clock) { installedClock.store(clock); }

ITimerClock* InstalledTimerClock() { return installedClock.load(); }

qint64 TimerClockNowMs() {
  ITimerClock* clock = installedClock.load();
  return clock ? clock->NowMs() : QDateTime::currentMSecsSinceEpoch();
}

TManualTimerClock::TManualTimerClock(qint64 startMs)
    : FNow(startMs), FPrevious(InstalledTimerClock()) {
  InstallTimerClock(this);
}

TManualTimerClock::~TManualTimerClock() { InstallTimerClock(FPrevious); }

void TManualTimerClock::Arm(TPTimer* timer, int milliseconds) {
  // With an interval of 0 the due time would never move past the end, and Advance would loop
  // forever.
  const int interval = std::max(milliseconds, 1);
  FArmed[timer] = TArming{FNow.load() + interval, interval, FNextOrder++};
}

void TManualTimerClock::Disarm(TPTimer* timer) { FArmed.erase(timer); }

void TManualTimerClock::Advance(qint64 milliseconds) {
  const qint64 end = FNow.load() + milliseconds;
  for (;;) {
    // Searched afresh each round, since a handler may arm, disarm or free timers. A 400 ms timer
    // armed at 0 fires at 400 and 800 under Advance(1000), and stays due at 1200.
    auto next = FArmed.end();
    for (auto it = FArmed.begin(); it != FArmed.end(); ++it)
      if (it->second.due <= end &&
          (next == FArmed.end() || it->second.due < next->second.due ||
           (it->second.due == next->second.due && it->second.order < next->second.order)))
        next = it;
    if (next == FArmed.end()) break;
    TPTimer* timer = next->first;
    // The handler sees its own due time as now, and whatever it arms counts from there.
    FNow.store(next->second.due);
    // Armed again before it fires, as a periodic timer is: its handler may stop or re-arm it.
    next->second.due += next->second.interval;
    next->second.order = FNextOrder++;
    timer->Elapse();
  }
  FNow.store(end);
}

TPTimer::TPTimer(QObject* aOwner)
    : QObject(aOwner), FClock(InstalledTimerClock()), FTimer(new QTimer()) {
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Fire(); });
}

TPTimer::~TPTimer() {
  if (FClock) FClock->Disarm(this);
  FTimer->stop();
  if (FFreedWhileFiring) *FFreedWhileFiring = true;
  // Under a clock no QTimer signal is in progress, so the QTimer can be deleted at once even then.
  if (FFreedWhileFiring && !FClock) {
    // Freed by its own handler: the Qt timer is still delivering its signal.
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
  // Off first, because SetEnabled ignores a value that is already set.
  SetEnabled(false);
  SetEnabled(true);
}

void TPTimer::TimerFinishWorking() { fTimerStillWorking = false; }

void TPTimer::CancelTaskTimer() {
  StopTimer();
  TimerFinishWorking();
}

void TPTimer::Elapse() { Fire(); }

void TPTimer::UpdateTimer() {
  if (FClock) {
    FClock->Disarm(this);
    if (FEnabled && FInterval > 0 && FOnTimer) FClock->Arm(this, FInterval);
    return;
  }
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
        // When the handler led to a nested Fire of the same timer, the outer call must also learn
        // that the timer is gone, or it would write to freed memory.
        if (outer) *outer = true;
      } else {
        timer->FFreedWhileFiring = outer;
      }
    }
  } scope{this, &freed, FFreedWhileFiring};
  FFreedWhileFiring = &freed;
  handler();
}
