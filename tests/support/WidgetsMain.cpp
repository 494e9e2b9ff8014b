// The main of gui test programs: a widget application.
#include <QtWidgets/QApplication>

#include "drawing/Fonts.h"
#include "support/TestMain.h"

int main(int argc, char** argv) {
  PrepareTests(argc, argv);
  QApplication application(argc, argv);
  MapFontFamilies();
  return RunTests();
}
