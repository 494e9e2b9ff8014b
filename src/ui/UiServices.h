#pragma once
// What the login's global state makes of this library: the hint balloon and the clipboard
// wrapper. The start-up installs one TUiStateWidgets for the run (foundation/Services.h).

#include "foundation/GlobalState.h"

class TUiStateWidgets : public IStateWidgets {
public:
  std::shared_ptr<TPHint> NewApplicationHint() override;
  void SetHintStyle(TPHint& hint, quint8 style) override;
  std::shared_ptr<TClipboardDst> NewClipboardDst() override;
};

// After the state widgets are installed and the application object exists: makes the hint
// balloon (styled at once) and settles the theme's kind, which follows the program's name.
void StartUiServices();
