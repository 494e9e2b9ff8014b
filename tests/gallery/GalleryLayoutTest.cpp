// Every window the gallery shows, shown as the gallery shows it: it fits the screen, every
// control lies inside its parent, no two overlap and no caption is cut.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "Gallery.h"
#include "support/LayoutCheck.h"

namespace {

TEST(GalleryLayout, EveryWindowFitsTheScreenWithNothingCutOrOverlapping) {
  const QStringList names = GalleryNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    std::unique_ptr<QWidget> window = MakeGalleryItem(name);
    ASSERT_NE(window, nullptr);
    window->move(0, 0);
    window->show();
    QCoreApplication::processEvents();
    TLayoutCheckOptions options;
    // The gallery's sample edits hold texts longer than their fields on purpose.
    options.EditTexts = false;
    const QStringList faults = CheckLayout(window.get(), options);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
