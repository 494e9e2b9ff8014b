/*
 * Checks when a timer fires, when it counts as busy and who may free it. One test waits on the
 * real event loop; those that measure time create a TManualTimerClock before the timer and move it
 * with Advance, so firings are exact to the millisecond and nothing sleeps. Being declared first,
 * that clock also outlives a local timer.
 */
#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include "foundation/PTimer.h"

namespace {

// On the system's clock, through the event loop: waits for the events, not for a time.
TEST(TimerTest, NewTimerIsEnabledWithTheDefaultIntervalAndRunsOnceItHasAHandler) {
  TPTimer timer;
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  // Being enabled is enough to count as busy, though no StartTimer call has marked a task as
  // working yet.
  EXPECT_TRUE(timer.TimerIsBusy());
  EXPECT_FALSE(timer.TimerStillWorking());

  int fired = 0;
  QEventLoop loop;
  timer.SetInterval(20);
  timer.SetOnTimer([&] {
    if (++fired == 2) loop.quit();
  });
  // Only a bound against a timer that never fires, far beyond any machine's delay.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(fired, 2);
}

TEST(TimerTest, RunsEveryIntervalOnTheClockItWasMadeUnder) {
  TManualTimerClock clock;
  int fired = 0;
  TPTimer timer;
  timer.SetInterval(20);
  timer.SetOnTimer([&fired] { ++fired; });
  clock.Advance(19);
  EXPECT_EQ(fired, 0);
  clock.Advance(1);
  EXPECT_EQ(fired, 1);
  clock.Advance(45);
  // The clock stands at 65 ms, past the firings due at 20, 40 and 60.
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(TimerClockNowMs(), clock.NowMs());
}

TEST(TimerTest, DoesNotRunWithoutHandlerOrIntervalOrWhenStopped) {
  TManualTimerClock clock;
  int fired = 0;
  // Each of the three timers lacks just one condition for running, so a single missing one must be
  // enough.
  TPTimer zeroInterval;
  zeroInterval.SetInterval(0);
  zeroInterval.SetOnTimer([&fired] { ++fired; });
  TPTimer stopped;
  stopped.SetInterval(10);
  stopped.SetOnTimer([&fired] { ++fired; });
  stopped.StopTimer();
  TPTimer withoutHandler;
  withoutHandler.SetInterval(10);
  clock.Advance(1000);
  EXPECT_EQ(fired, 0);
}

// Busy means enabled or still working. StopTimer ends only the first and TimerFinishWorking only
// the second, so either alone leaves the timer busy; CancelTaskTimer ends both.
TEST(TimerTest, BusyFlagOutlivesStopUntilTheTaskFinishes) {
  struct TCase {
    const char* name;
    std::function<void(TPTimer&)> finish;
    bool busyAfter;
  };
  const TCase cases[] = {
      {"stop only", [](TPTimer& t) { t.StopTimer(); }, true},
      {"stop then finish",
       [](TPTimer& t) {
         t.StopTimer();
         t.TimerFinishWorking();
       },
       false},
      {"cancel", [](TPTimer& t) { t.CancelTaskTimer(); }, false},
      {"finish while enabled", [](TPTimer& t) { t.TimerFinishWorking(); }, true},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    TPTimer timer;
    timer.StartTimer();
    EXPECT_TRUE(timer.TimerStillWorking());
    testCase.finish(timer);
    EXPECT_EQ(timer.TimerIsBusy(), testCase.busyAfter);
  }
}

TEST(TimerTest, RestartBeginsTheIntervalAnew) {
  TManualTimerClock clock;
  TPTimer timer;
  qint64 firedAt = -1;
  timer.SetOnTimer([&] {
    if (firedAt < 0) firedAt = clock.NowMs();
    timer.StopTimer();
  });
  timer.SetInterval(400);
  clock.Advance(150);
  ASSERT_LT(firedAt, 0);
  timer.RestartTimer();
  const qint64 restartedAt = clock.NowMs();
  EXPECT_TRUE(timer.TimerStillWorking());
  // Without the restart the timer would fire 250 ms into this stretch.
  clock.Advance(399);
  EXPECT_LT(firedAt, 0);
  clock.Advance(500);
  EXPECT_EQ(firedAt - restartedAt, 400);
}

TEST(TimerTest, EnablingAnEnabledTimerDoesNotRestartIt) {
  TManualTimerClock clock;
  TPTimer timer;
  qint64 firedAt = -1;
  int fired = 0;
  timer.SetInterval(150);
  timer.SetOnTimer([&] {
    ++fired;
    firedAt = clock.NowMs();
    timer.StopTimer();
  });
  const qint64 startedAt = clock.NowMs();
  clock.Advance(100);
  timer.SetEnabled(true);
  timer.StartTimer();
  // 200 ms have passed by the end. Had enabling restarted the interval at 100, the firing would be
  // due at 250 and missed.
  clock.Advance(100);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedAt - startedAt, 150);
}

TEST(TimerTest, HandlerMayFreeItsOwnTimer) {
  TManualTimerClock clock;
  auto* timer = new TPTimer();
  int fired = 0;
  timer->SetInterval(10);
  timer->SetOnTimer([&] {
    ++fired;
    // The timer dies inside its own callback, so the firing code may not touch it afterwards. The
    // 80 ms leave room for seven more firings that must not come.
    delete timer;
    timer = nullptr;
  });
  clock.Advance(80);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST(TimerTest, OwnerFreesTheTimer) {
  auto* owner = new QObject();
  // QPointer turns null when its object is destroyed, so the check never touches freed memory.
  QPointer<TPTimer> timer = new TPTimer(owner);
  delete owner;
  EXPECT_TRUE(timer.isNull());
}

}  // namespace
