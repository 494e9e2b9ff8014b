#include <QtWidgets/QApplication>
#include <cstdio>

#include "datamodel/DataModelServices.h"
#include "platformwidgets/PModalWindows.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "ui/UITheme.h"
#include "ui/UiServices.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TDialogExecutor::Install();
  RegisterMessageDialogs();
  RegisterLinkQuestions();
  RegisterUiServices();
  DataModelHooks().cellTextMargin = [] { return TUIThemeFactory::GetTheme()->GetCellTextMargin(); };
  std::fprintf(
      stderr, "Velmora: the viewer cannot start yet: sign-in and the main window are not built.\n");
  return 2;
}
