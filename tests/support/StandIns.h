#pragma once
// The one fixture for the program's services in tests: installs stand-ins (or the real
// implementations a test wants) for as long as it lives, and puts back whatever was installed
// before, last installed first.
//
//   StandIns standIns;
//   TTestConditions conditions;           // implements IConditionScripts
//   standIns.Install<IConditionScripts>(&conditions);
//
// The stand-ins must outlive the fixture: declare them before it.

#include <functional>
#include <vector>

#include "foundation/Services.h"

class StandIns {
public:
  StandIns() = default;
  ~StandIns() { Restore(); }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  template <class TInterface>
  void Install(TInterface* standIn) {
    TInterface* previous = InstallService<TInterface>(standIn);
    FRestore.push_back([previous] { InstallService<TInterface>(previous); });
  }

  // Puts everything back now (the destructor does it otherwise).
  void Restore() {
    while (!FRestore.empty()) {
      FRestore.back()();
      FRestore.pop_back();
    }
  }

private:
  std::vector<std::function<void()>> FRestore;
};
