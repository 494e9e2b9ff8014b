/*
 * Makes the hint balloon and the clipboard wrapper for the global state, and runs the start-up
 * steps of the user interface.
 */
#include "ui/UiServices.h"

#include "ui/Accessibility.h"
#include "ui/ClipboardDst.h"
#include "ui/PHint.h"
#include "ui/UITheme.h"

std::shared_ptr<TPHint> TUiStateWidgets::NewApplicationHint() {
  return std::shared_ptr<TPHint>(PNew<TPHint>(nullptr));
}

void TUiStateWidgets::SetHintStyle(TPHint& hint, quint8 style) {
  hint.SetStyle(static_cast<TPBalloonHintStyle>(style));
}

std::shared_ptr<TClipboardDst> TUiStateWidgets::NewClipboardDst() {
  return std::shared_ptr<TClipboardDst>(PNew<TClipboardDst>());
}

void StartUiServices() {
  InstallAccessibility();
  CreateApplicationHint();
  // The answer is dropped: the call is there to settle the kind now.
  TUIThemeFactory::GetThemeKind();
}
