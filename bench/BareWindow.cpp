// A bare Qt window: the application made and one empty top-level widget shown, its title the
// first argument. What the start-up figures of the viewer are set beside (bench/startup.py).
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bare"));
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
