/*
 * Checks the link between a listener list and its listeners, and the delayed notification a
 * listener can ask for. The link is two-sided: the list holds the listeners, and a listener holds
 * one back reference to its list. The tests end that link from either side and in either order of
 * deletion, then look at what the other side still holds. The delay tests run a real event loop,
 * because a pending delay is delivered only while events are processed.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include "foundation/Listeners.h"
#include "foundation/PTimer.h"

namespace {

// Blocks for about the given time while timers and other events are delivered. The quit must be
// scheduled before exec(), which returns only once the loop is told to quit.
void RunEventsFor(int aMilliseconds) {
  QEventLoop loop;
  QTimer::singleShot(aMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// A listener that defers its reaction, as the labels showing another option's row do.
class TDelayedListener : public TListenerObjectAbstract {
public:
  // The timer is created first because RestartDelay() has nothing to restart without one. Repeated
  // calls keep the same timer, so a further notification only moves the pending delay.
  void Notify() {
    CreateDelayTimer();
    RestartDelay();
  }
  void DelayedNotify() override { delayedAt.append(clock.elapsed()); }

  // Started by the test itself, so the times in delayedAt are milliseconds since that start.
  QElapsedTimer clock;
  QList<qint64> delayedAt;
};

TEST(ListenersTest, RegisteringTwiceKeepsOneEntryAndUnregisteringClearsTheBackReference) {
  TListenerList* list = PNew<TListenerList>();
  TListenerObjectAbstract* listener = PNew<TListenerObjectAbstract>();
  list->RegisterListener(listener);
  list->RegisterListener(listener);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(listener->ListenerList(), list);

  listener->UnRegister();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(listener->ListenerList(), nullptr);
  delete listener;
  delete list;
}

TEST(ListenersTest, FreedListenerLeavesItsList) {
  TListenerList* list = PNew<TListenerList>();
  TListenerObjectAbstract* first = PNew<TListenerObjectAbstract>();
  TListenerObjectAbstract* second = PNew<TListenerObjectAbstract>();
  list->RegisterListener(first);
  list->RegisterListener(second);
  // Deleted while still registered: a list that kept the entry would hold a dangling pointer at
  // index 0.
  delete first;
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetIndex(0), second);
  // The list goes first here. It does not own its listeners, so second stays valid and only loses
  // its back reference.
  delete list;
  EXPECT_EQ(second->ListenerList(), nullptr);
  delete second;
}

TEST(ListenersTest, FreedListDetachesItsListenersWhichThenFreeSafely) {
  TListenerList* list = PNew<TListenerList>();
  TListenerObjectAbstract* listeners[3] = {PNew<TListenerObjectAbstract>(),
                                           PNew<TListenerObjectAbstract>(),
                                           PNew<TListenerObjectAbstract>()};
  for (auto* listener : listeners) list->RegisterListener(listener);
  delete list;
  for (auto* listener : listeners) {
    EXPECT_EQ(listener->ListenerList(), nullptr);
    delete listener;  // must not reach the freed list
  }
}

TEST(ListenersTest, ListenerMovedToAnotherListLeavesTheFirst) {
  TListenerList* first = PNew<TListenerList>();
  TListenerList* second = PNew<TListenerList>();
  TListenerObjectAbstract* listener = PNew<TListenerObjectAbstract>();
  first->RegisterListener(listener);
  second->RegisterListener(listener);
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(second->Count(), 1);
  EXPECT_EQ(listener->ListenerList(), second);

  // The first list must hold nothing that dangles once the listener is gone.
  delete listener;
  EXPECT_EQ(second->Count(), 0);
  EXPECT_TRUE(first->Items().isEmpty());
  delete first;
  delete second;
}

TEST(ListenersTest, BurstOfNotificationsGivesOneDelayedNotificationAfterTheLast) {
  TDelayedListener* listener = PNew<TDelayedListener>();
  listener->clock.start();
  listener->Notify();
  RunEventsFor(100);
  listener->Notify();
  RunEventsFor(100);
  listener->Notify();
  const qint64 lastAt = listener->clock.elapsed();
  // Long enough for delays left over from the first two calls to show up too, so a count of one
  // proves that each restart replaced the pending delay.
  RunEventsFor(900);
  ASSERT_EQ(listener->delayedAt.size(), 1);
  // Coarse timers may fire up to 5 % early.
  EXPECT_GE(listener->delayedAt.first() - lastAt, 285);
  EXPECT_EQ(listener->DelayTimer()->Interval(), ListenerDelayInterval);
  delete listener;
}

TEST(ListenersTest, UnregisteringOrFreeingDropsAPendingDelay) {
  TListenerList* list = PNew<TListenerList>();
  TDelayedListener* unregistered = PNew<TDelayedListener>();
  list->RegisterListener(unregistered);
  unregistered->Notify();
  unregistered->UnRegister();

  // Kept outside the object, because it is read after the object has been deleted.
  int freedCalls = 0;
  struct TCounting : TListenerObjectAbstract {
    int* calls = nullptr;
    void DelayedNotify() override { ++*calls; }
  };
  TCounting* freed = PNew<TCounting>();
  freed->calls = &freedCalls;
  freed->CreateDelayTimer();
  freed->RestartDelay();
  delete freed;

  // Outlasts both pending delays, so a notification that was not dropped would arrive here.
  RunEventsFor(500);
  EXPECT_TRUE(unregistered->delayedAt.isEmpty());
  EXPECT_EQ(freedCalls, 0);
  delete unregistered;
  delete list;
}

TEST(ListenersTest, DelayTimerIsMadeOnce) {
  TDelayedListener* listener = PNew<TDelayedListener>();
  EXPECT_EQ(listener->DelayTimer(), nullptr);
  listener->RestartDelay();  // nothing to restart yet
  listener->CreateDelayTimer();
  TPTimer* timer = listener->DelayTimer();
  listener->CreateDelayTimer();
  EXPECT_EQ(listener->DelayTimer(), timer);
  delete listener;
}

}  // namespace
