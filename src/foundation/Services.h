#pragma once
// What a lower library needs to know from a higher one comes through a small interface that the
// lower library declares and the higher one implements. The start-up installs each
// implementation once (the tests install stand-ins and put back what was there); the installer
// keeps the object alive for as long as it stays installed.
//
// Service<I>() answers the installed implementation, or, while none is installed, an instance of
// the interface itself, whose methods give the documented "nothing known" answers or raise.
// InstalledService<I>() answers nullptr instead, for callers whose fallback differs.

#include <atomic>

template <class TInterface>
std::atomic<TInterface*>& ServiceSlot() {
  static std::atomic<TInterface*> installed{nullptr};
  return installed;
}

template <class TInterface>
TInterface* InstalledService() {
  return ServiceSlot<TInterface>().load();
}

// Installs an implementation (nullptr uninstalls) and answers the one it replaces.
template <class TInterface>
TInterface* InstallService(TInterface* implementation) {
  return ServiceSlot<TInterface>().exchange(implementation);
}

template <class TInterface>
TInterface& Service() {
  if (TInterface* installed = InstalledService<TInterface>()) return *installed;
  static TInterface nothingKnown;
  return nothingKnown;
}
