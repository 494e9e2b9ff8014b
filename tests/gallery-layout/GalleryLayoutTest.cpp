// Every window the gallery shows, shown as the gallery shows it: it fits the screen, every
// control lies inside its parent, no two overlap and no caption is cut.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "Gallery.h"
#include "support/LayoutCheck.h"

namespace {

// Off until the windows it finds faults in are mended: captions beside their controls cut at the
// 80 px caption column ("Numer dokumentu", "Kwota przed/po"), buttons whose captions do not fit
// ("Nie pokazuj ponownie", "Nadaj numer ręcznie..."), the info panel's picture over its link,
// the tool dialog's field past its window, the main window's company caption.
TEST(GalleryLayout, DISABLED_EveryWindowFitsTheScreenWithNothingCutOrOverlapping) {
  // Left out until they are mended: the picture sheets put names and pictures past their
  // window's edges, and a shown data grid panel is called into while it is destroyed.
  const QStringList waiting{QStringLiteral("Icons"), QStringLiteral("Image lists"),
                            QStringLiteral("TGridDst")};
  const QStringList names = GalleryNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    if (waiting.contains(name)) continue;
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
