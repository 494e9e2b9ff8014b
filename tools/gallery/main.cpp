// The gallery: `gallery` lists the controls, `gallery NAME` shows one, `gallery --all` shows
// every one, `gallery --save FOLDER` writes each as a picture NAME.png.
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <vector>

#include "Gallery.h"
#include "drawing/Fonts.h"
#include "platformwidgets/PEventLoop.h"

int main(int argc, char* argv[]) {
  // Qt needs the application object before any widget is made, and it must outlive them all.
  TPApplication application(argc, argv);
  MapFontFamilies();
  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.isEmpty()) {
    for (const QString& name : GalleryNames()) std::printf("%s\n", qPrintable(name));
    return 0;
  }
  if (arguments.first() == QStringLiteral("--save")) {
    const QDir folder(arguments.value(1, QStringLiteral(".")));
    for (const QString& name : GalleryNames()) {
      std::unique_ptr<QWidget> item = MakeGalleryItem(name);
      // Spaces become underscores: "TMainFormMDI demo" is written as TMainFormMDI_demo.png.
      const QString file =
          folder.filePath(QString(name).replace(u' ', u'_') + QStringLiteral(".png"));
      // The folder is not created here, so a missing one makes the save fail. The run stops at the
      // first failure and keeps the pictures already written.
      if (!item->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
      }
    }
    return 0;
  }
  // Declared after the application, so the widgets are destroyed before it.
  std::vector<std::unique_ptr<QWidget>> shown;
  const QStringList names =
      arguments.first() == QStringLiteral("--all") ? GalleryNames() : arguments;
  for (const QString& name : names) {
    std::unique_ptr<QWidget> item = MakeGalleryItem(name);
    // One unknown name ends the whole run, closing the windows already shown.
    if (!item) {
      std::fprintf(stderr, "no control named %s\n", qPrintable(name));
      return 1;
    }
    item->show();
    shown.push_back(std::move(item));
  }
  return application.exec();
}
