// The main of core test programs: no GUI application.
#include <QtCore/QCoreApplication>

#include "support/TestMain.h"

int main(int argc, char** argv) {
  PrepareTests(argc, argv);
  QCoreApplication application(argc, argv);
  return RunTests();
}
