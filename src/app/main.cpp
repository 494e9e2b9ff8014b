#include <QtWidgets/QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::fprintf(stderr, "Velmora: the viewer cannot start yet: sign-in and the main window are not built.\n");
  return 2;
}
