#pragma once
// Observer lists. A list does not own its listeners; a listener is in at most one list, leaves
// it when it is freed, and may defer its reaction by a short delay so that only the last of a
// burst of notifications is acted upon.

#include <QtCore/QList>

#include "platform/PObject.h"

class TPTimer;
class TListenerObjectAbstract;

// The delay of deferred notifications; the master-detail refresh waits the same time.
constexpr int ListenerDelayInterval = 300;

class TListenerList : public TPObject {
public:
  TListenerList() = default;
  // Unregisters every listener, the last first; the listeners live on.
  ~TListenerList() override;

  // Adds the listener unless it is already here. A listener registered in another list leaves
  // that list first, so that no list keeps a listener that has moved on.
  void RegisterListener(TListenerObjectAbstract* aListener);
  // Stops the listener's delay, removes it and clears its list.
  void UnRegisterListener(TListenerObjectAbstract* aListener);

  int Count() const { return static_cast<int>(FItems.size()); }
  TListenerObjectAbstract* GetIndex(int aIndex) const { return FItems.at(aIndex); }
  bool Contains(const TListenerObjectAbstract* aListener) const;
  // A copy: a listener may leave the list while the copy is being notified.
  QList<TListenerObjectAbstract*> Items() const { return FItems; }

private:
  QList<TListenerObjectAbstract*> FItems;
};

class TListenerObjectAbstract : public TPObject {
public:
  TListenerObjectAbstract() = default;
  // Leaves its list and drops a pending delay.
  ~TListenerObjectAbstract() override;

  // The reaction when the delay has passed; nothing here.
  virtual void DelayedNotify() {}
  // Leaves the list it is registered in, if any.
  virtual void UnRegister();

  TListenerList* ListenerList() const { return fListenerList; }

  // Makes the delay timer on first call.
  void CreateDelayTimer();
  // Starts the delay anew (when there is a delay timer).
  void RestartDelay();
  void StopDelay();
  TPTimer* DelayTimer() const { return fTimerChangeRow; }

private:
  friend class TListenerList;
  void OnDelayTimer();

  TListenerList* fListenerList = nullptr;
  TPTimer* fTimerChangeRow = nullptr;
};

// Told when the date range of a view changes (the scheduler's listeners).
class TActDateChangedListener : public TListenerObjectAbstract {
public:
  virtual void OnDateChanged(double aStart, double aEnd) = 0;
};
