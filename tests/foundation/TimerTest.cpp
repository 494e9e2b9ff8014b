#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include "foundation/PTimer.h"

namespace {

// Runs the main thread's event loop for a while, as the program's message loop would.
void RunEventsFor(int aMilliseconds) {
  QEventLoop loop;
  QTimer::singleShot(aMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(TimerTest, NewTimerIsEnabledWithTheDefaultIntervalAndRunsOnceItHasAHandler) {
  TPTimer timer;
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_TRUE(timer.TimerIsBusy());
  EXPECT_FALSE(timer.TimerStillWorking());

  int fired = 0;
  timer.SetInterval(20);
  timer.SetOnTimer([&fired] { ++fired; });
  RunEventsFor(150);
  EXPECT_GE(fired, 2);
}

TEST(TimerTest, DoesNotRunWithoutHandlerOrIntervalOrWhenStopped) {
  int fired = 0;
  TPTimer zeroInterval;
  zeroInterval.SetInterval(0);
  zeroInterval.SetOnTimer([&fired] { ++fired; });
  TPTimer stopped;
  stopped.SetInterval(10);
  stopped.SetOnTimer([&fired] { ++fired; });
  stopped.StopTimer();
  RunEventsFor(80);
  EXPECT_EQ(fired, 0);
}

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
  TPTimer timer;
  QElapsedTimer clock;
  qint64 firedAt = -1;
  timer.SetOnTimer([&] {
    if (firedAt < 0) firedAt = clock.elapsed();
    timer.StopTimer();
  });
  timer.SetInterval(400);
  clock.start();
  RunEventsFor(150);
  ASSERT_LT(firedAt, 0);
  timer.RestartTimer();
  const qint64 restartedAt = clock.elapsed();
  EXPECT_TRUE(timer.TimerStillWorking());
  RunEventsFor(900);
  ASSERT_GE(firedAt, 0);
  // Coarse timers may fire up to 5 % early.
  EXPECT_GE(firedAt - restartedAt, 380);
}

TEST(TimerTest, EnablingAnEnabledTimerDoesNotRestartIt) {
  TPTimer timer;
  int fired = 0;
  timer.SetInterval(150);
  timer.SetOnTimer([&] {
    ++fired;
    timer.StopTimer();
  });
  RunEventsFor(100);
  timer.SetEnabled(true);
  timer.StartTimer();
  RunEventsFor(100);
  EXPECT_EQ(fired, 1);
}

TEST(TimerTest, HandlerMayFreeItsOwnTimer) {
  auto* timer = new TPTimer();
  int fired = 0;
  timer->SetInterval(10);
  timer->SetOnTimer([&] {
    ++fired;
    delete timer;
    timer = nullptr;
  });
  RunEventsFor(80);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST(TimerTest, OwnerFreesTheTimer) {
  auto* owner = new QObject();
  QPointer<TPTimer> timer = new TPTimer(owner);
  delete owner;
  EXPECT_TRUE(timer.isNull());
}

}  // namespace
