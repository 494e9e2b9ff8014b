#pragma once
// The program's timer: a timer of the main thread's event loop with a busy flag, so that a
// periodic task is not started again while it still runs.
//
// It keeps the window library's timer rules that the program relies on: a new timer is
// enabled with the 1000 ms default interval until its user sets it; it runs only while it is
// enabled, has an interval above 0 and a handler; enabling it again after a stop, changing its
// interval or its handler starts the interval anew.

#include <QtCore/QObject>
#include <atomic>
#include <functional>
#include <map>

class QTimer;
class TPTimer;

// The time the program's timers and idle times go by. The system's clock serves unless another
// is installed (tests drive one by hand, so that nothing depends on the machine's speed).
class ITimerClock {
public:
  virtual ~ITimerClock() = default;
  virtual qint64 NowMs() = 0;
  // The timer elapses every interval from now on, replacing an earlier arming.
  virtual void Arm(TPTimer* timer, int milliseconds) = 0;
  virtual void Disarm(TPTimer* timer) = 0;
};

// nullptr puts the system's clock back. A timer keeps the clock it was made under.
void InstallTimerClock(ITimerClock* clock);
ITimerClock* InstalledTimerClock();
// Milliseconds on the installed clock (the system's: since the epoch).
qint64 TimerClockNowMs();

// A clock that stands still until it is advanced; installed for as long as it lives. Its
// timers fire on the thread that advances it, in the order they fall due.
class TManualTimerClock : public ITimerClock {
public:
  explicit TManualTimerClock(qint64 startMs = 1000000);
  ~TManualTimerClock() override;
  TManualTimerClock(const TManualTimerClock&) = delete;
  TManualTimerClock& operator=(const TManualTimerClock&) = delete;

  qint64 NowMs() override { return FNow.load(); }
  void Arm(TPTimer* timer, int milliseconds) override;
  void Disarm(TPTimer* timer) override;
  void Advance(qint64 milliseconds);

private:
  struct TArming {
    qint64 due;
    int interval;
    quint64 order;
  };
  std::atomic<qint64> FNow;
  std::map<TPTimer*, TArming> FArmed;
  quint64 FNextOrder = 0;
  ITimerClock* FPrevious;
};

class TPTimer : public QObject {
public:
  using TTimerEvent = std::function<void()>;

  // The owner, when given, frees the timer with itself.
  explicit TPTimer(QObject* aOwner = nullptr);
  ~TPTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aEnabled);
  int Interval() const { return FInterval; }
  void SetInterval(int aMilliseconds);
  const TTimerEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TTimerEvent aHandler);

  // Busy flag on and enabled.
  void StartTimer();
  // Disabled; the busy flag stays as it is.
  void StopTimer();
  // Busy flag on, and the interval starts anew.
  void RestartTimer();
  // Busy flag off.
  void TimerFinishWorking();
  // Stops the timer and clears the busy flag.
  void CancelTaskTimer();
  // Enabled or still working.
  bool TimerIsBusy() const { return FEnabled || fTimerStillWorking; }
  bool TimerStillWorking() const { return fTimerStillWorking; }

  // Called by a clock other than the system's when the interval has passed.
  void Elapse();

private:
  void UpdateTimer();
  void Fire();

  ITimerClock* FClock;
  QTimer* FTimer;
  bool FEnabled = true;
  int FInterval = 1000;
  TTimerEvent FOnTimer;
  bool fTimerStillWorking = false;
  // Set while the handler runs; tells a running handler that the timer was freed.
  bool* FFreedWhileFiring = nullptr;
};
