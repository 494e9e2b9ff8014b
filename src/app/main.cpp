#include <QtWidgets/QApplication>
#include <cstdio>

#include "shell/FormDialogs.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  RegisterMessageDialogs();
  std::fprintf(stderr, "Velmora: the viewer cannot start yet: sign-in and the main window are not built.\n");
  return 2;
}
