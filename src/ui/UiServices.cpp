#include "ui/UiServices.h"

#include "foundation/GlobalState.h"
#include "ui/ClipboardDst.h"
#include "ui/PHint.h"
#include "ui/UITheme.h"

void RegisterUiServices() {
  TStateWidgetHooks& hooks = StateWidgetHooks();
  hooks.newApplicationHint = [] { return std::shared_ptr<TPHint>(PNew<TPHint>(nullptr)); };
  hooks.setHintStyle = [](TPHint& hint, quint8 style) {
    hint.SetStyle(static_cast<TPBalloonHintStyle>(style));
  };
  hooks.newClipboardDst = [] { return std::shared_ptr<TClipboardDst>(PNew<TClipboardDst>()); };
  CreateApplicationHint();
  // The theme's kind follows the program's name, known now that the application exists.
  TUIThemeFactory::GetThemeKind();
}
