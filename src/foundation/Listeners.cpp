/*
 * Keeps two links in step: the list's pointer to a listener and the listener's pointer back to its
 * list. Registration, moving and destruction on either side undo them through UnRegisterListener,
 * so list and listener may be destroyed in either order.
 */
#include "foundation/Listeners.h"

#include "foundation/PTimer.h"

TListenerList::~TListenerList() {
  while (!FItems.isEmpty()) UnRegisterListener(FItems.last());
}

void TListenerList::RegisterListener(TListenerObjectAbstract* aListener) {
  if (!aListener) return;
  // Leaving the old list also stops a pending delay; registering again in the same list leaves it
  // running.
  if (aListener->fListenerList && aListener->fListenerList != this)
    aListener->fListenerList->UnRegisterListener(aListener);
  if (!FItems.contains(aListener)) FItems.append(aListener);
  aListener->fListenerList = this;
}

void TListenerList::UnRegisterListener(TListenerObjectAbstract* aListener) {
  if (!aListener) return;
  aListener->StopDelay();
  FItems.removeAll(aListener);
  // A listener of another list keeps its link there, though its delay has been stopped.
  if (aListener->fListenerList == this) aListener->fListenerList = nullptr;
}

bool TListenerList::Contains(const TListenerObjectAbstract* aListener) const {
  return FItems.contains(const_cast<TListenerObjectAbstract*>(aListener));
}

TListenerObjectAbstract::~TListenerObjectAbstract() {
  // The base's own leaving: an override of UnRegister is out of reach in a destructor, so a
  // descendant that extends it calls it from its own destructor.
  if (fListenerList) fListenerList->UnRegisterListener(this);
  if (fTimerChangeRow) {
    StopDelay();
    FreeAndNil(fTimerChangeRow);
  }
}

void TListenerObjectAbstract::UnRegister() {
  if (fListenerList) fListenerList->UnRegisterListener(this);
}

void TListenerObjectAbstract::CreateDelayTimer() {
  if (fTimerChangeRow) return;
  fTimerChangeRow = new TPTimer();
  fTimerChangeRow->SetOnTimer([this] { OnDelayTimer(); });
  fTimerChangeRow->SetInterval(ListenerDelayInterval);
}

// Does nothing before CreateDelayTimer. With the interval of 300, a restart at 200 moves the
// reaction from 300 to 500.
void TListenerObjectAbstract::RestartDelay() {
  if (fTimerChangeRow) fTimerChangeRow->RestartTimer();
}

void TListenerObjectAbstract::StopDelay() {
  if (fTimerChangeRow) fTimerChangeRow->StopTimer();
}

void TListenerObjectAbstract::OnDelayTimer() {
  // Stopped first, so that a delay DelayedNotify starts anew stays running.
  StopDelay();
  DelayedNotify();
}
