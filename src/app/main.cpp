#include <cstdio>

#include "datamodel/DataModelServices.h"
#include "drawing/Fonts.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PModalWindows.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "ui/UITheme.h"
#include "ui/UiServices.h"

int main(int argc, char* argv[]) {
  TPApplication application(argc, argv);
  MapFontFamilies();
  TDialogExecutor::Install();
  RegisterMessageDialogs();
  RegisterLinkQuestions();
  RegisterUiServices();
  DataModelHooks().cellTextMargin = [] { return TUIThemeFactory::GetTheme()->GetCellTextMargin(); };
  std::fprintf(
      stderr, "Velmora: the viewer cannot start yet: sign-in and the main window are not built.\n");
  return 2;
}
