// Every window the gallery shows, shown as the gallery shows it: it fits the screen, every
// control lies inside its parent, no two overlap and no caption is cut.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "Gallery.h"
#include "support/LayoutCheck.h"

namespace {

TEST(GalleryLayout, EveryWindowFitsTheScreenWithNothingCutOrOverlapping) {
  // The picture sheets are no window of the program: they lay the icon set's pictures out
  // side by side only to look at them.
  const QStringList sheets{QStringLiteral("Icons"), QStringLiteral("Image lists")};
  const QStringList names = GalleryNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    if (sheets.contains(name)) continue;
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
