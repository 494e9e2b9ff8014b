// The main of core test programs that paint or touch the cursor: a GUI application, no widgets.
#include <QtGui/QGuiApplication>

#include "drawing/Fonts.h"
#include "support/TestMain.h"

int main(int argc, char** argv) {
  PrepareTests(argc, argv);
  QGuiApplication application(argc, argv);
  MapFontFamilies();
  return RunTests();
}
