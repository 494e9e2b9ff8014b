#pragma once
// The executor of the modal seam that shows real windows: a dialog runs its own modal loop.

#include <functional>

#include "platform/PModal.h"

class TDialogExecutor : public IModalExecutor {
public:
  // A window that is not a dialog cannot be shown modally: None.
  TModalResult Execute(QObject* window) override;

  // Installs the one executor of the program (at start-up).
  static void Install();
  // Told before every modal window begins (the shell minimises floating windows then); empty
  // for none.
  static void SetModalBeginHook(std::function<void()> hook);
};
