#pragma once
// The program's timer: a timer of the main thread's event loop with a busy flag, so that a
// periodic task is not started again while it still runs.
//
// It keeps the window library's timer rules that the program relies on: a new timer is
// enabled with the 1000 ms default interval until its user sets it; it runs only while it is
// enabled, has an interval above 0 and a handler; enabling it again after a stop, changing its
// interval or its handler starts the interval anew.

#include <QtCore/QObject>
#include <functional>

class QTimer;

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

private:
  void UpdateTimer();
  void Fire();

  QTimer* FTimer;
  bool FEnabled = true;
  int FInterval = 1000;
  TTimerEvent FOnTimer;
  bool fTimerStillWorking = false;
  // Set while the handler runs; tells a running handler that the timer was freed.
  bool* FFreedWhileFiring = nullptr;
};
