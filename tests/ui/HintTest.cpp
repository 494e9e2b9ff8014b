/*
 * Checks the hint balloon's fading, timeout, replacement, placement and window flags without
 * waiting in real time, except for the plain tip at the end. The fixture owns a hint whose clock
 * reads a plain integer, so a test shows a text, then steps time forward and reads the opacity
 * each tick leaves. Placement and flag tests skip the clock and build a window directly on the
 * hint. The last test goes through the toolkit's global tooltip and so needs a running event loop.
 */
#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <memory>

#include "ui/PHint.h"

namespace {

// A hint on a clock the test turns.
struct Hint {
  qint64 now = 1000;
  // Declared after the time value so that it is destroyed first, while the clock it holds can
  // still read that value. The clock captures this, so a fixture must not be moved once built.
  std::unique_ptr<TPHint> hint{PNew<TPHint>(nullptr)};
  Hint() {
    hint->SetClock([this] { return now; });
  }
  // One step of the fade timer.
  int Step() {
    // Time moves before the tick, so the tick sees one full interval elapsed.
    now += TPCustomHint::StepInterval;
    hint->Tick();
    return hint->Opacity();
  }
  QList<int> Steps(int count) {
    QList<int> opacities;
    for (int i = 0; i < count; ++i) opacities.append(Step());
    return opacities;
  }
  void Show(const QString& text) {
    hint->Description = text;
    hint->ShowHint(QRect(400, 300, 15, 15));
  }
};

TEST(HintBalloon, FadesInInTenStepsAndOutInElevenStepsOfTwentyMilliseconds) {
  Hint h;
  h.Show(QStringLiteral("Numer <b>NIP</b> kontrahenta"));
  // Each step adds a tenth of 255, rounded up at the half: 25.5 gives 26, 51 stays, 76.5 gives 77.
  EXPECT_EQ(h.Steps(10), (QList<int>{26, 51, 77, 102, 128, 153, 179, 204, 230, 255}));
  EXPECT_EQ(h.Steps(5), (QList<int>{255, 255, 255, 255, 255}));
  QPointer<TPCustomHintWindow> window = h.hint->CurrentWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  h.hint->Hide();
  // Fading out takes one step more because the first still reports 255; the next gives 229.5,
  // rounded to 230.
  EXPECT_EQ(h.Steps(11), (QList<int>{255, 230, 204, 179, 153, 128, 102, 77, 51, 26, 0}));
  EXPECT_TRUE(window.isNull()) << "the window is freed once faded out";
  EXPECT_EQ(h.hint->CurrentWindow(), nullptr);
}

TEST(HintBalloon, HidesByItselfFiftySecondsAfterItWasFullyShown) {
  Hint h;
  h.Show(QStringLiteral("Opis"));
  h.Steps(10);
  EXPECT_EQ(h.hint->HideAfter, 50000);
  // Step adds the interval back, so the next tick lands exactly 50000 after the tenth step, where
  // the hint must still show.
  h.now += 50000 - TPCustomHint::StepInterval;
  EXPECT_EQ(h.Step(), 255);
  EXPECT_TRUE(h.hint->Showing());
  h.now += 1;
  h.Step();
  EXPECT_FALSE(h.hint->Showing());
  EXPECT_EQ(h.Steps(11).last(), 0);
  EXPECT_EQ(h.hint->CurrentWindow(), nullptr);
}

TEST(HintBalloon, ANewerHintReplacesTheOneFadingInAtOnce) {
  Hint h;
  h.Show(QStringLiteral("Pierwsza"));
  h.Steps(3);
  QPointer<TPCustomHintWindow> first = h.hint->CurrentWindow();
  h.Show(QStringLiteral("Druga"));
  // No tick runs between these two calls, so the second text is superseded before it is ever
  // checked on screen.
  h.Show(QStringLiteral("Trzecia"));
  EXPECT_EQ(h.Step(), 255) << "no fade-in for the replacement";
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(h.hint->CurrentWindow(), nullptr);
  EXPECT_EQ(h.hint->CurrentWindow()->Description, QStringLiteral("Trzecia"));
  EXPECT_EQ(h.hint->QueuedWindows(), 0);
}

TEST(HintBalloon, AnInfoImageWithoutTextShowsNothingAndOnlyItsOwnLeavingHides) {
  Hint h;
  QLabel empty, image, other;
  h.hint->ShowForImage(&empty);
  EXPECT_FALSE(h.hint->Showing());
  EXPECT_EQ(h.hint->CurrentWindow(), nullptr);
  image.setProperty(TPCustomHint::HintProperty, QStringLiteral("Pole wymagane"));
  h.hint->ShowForImage(&image);
  EXPECT_TRUE(h.hint->Showing());
  EXPECT_EQ(h.hint->Description, QStringLiteral("Pole wymagane"));
  // A label that did not raise the hint must not take it down.
  h.hint->HideFor(&other);
  EXPECT_TRUE(h.hint->Showing());
  h.hint->HideFor(&image);
  EXPECT_FALSE(h.hint->Showing());
}

TEST(HintBalloon, TheBalloonStaysOnScreenWithItsPointerAtTheTarget) {
  const QRect screen(0, 0, 1000, 800);
  const struct {
    const char* name;
    QRect target;
    TPBalloonHintStyle style;
    bool above;
  } cases[] = {
      {"near the top: below", QRect(300, 100, 16, 16), TPBalloonHintStyle::pbhsBalloon, false},
      {"near the bottom: above", QRect(300, 700, 16, 16), TPBalloonHintStyle::pbhsBalloon, true},
      {"at the right edge", QRect(990, 100, 10, 10), TPBalloonHintStyle::pbhsBalloon, false},
      {"at the left edge", QRect(0, 100, 4, 10), TPBalloonHintStyle::pbhsBalloon, false},
      {"square: always above", QRect(300, 100, 16, 16), TPBalloonHintStyle::pbhsSquare, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Hint h;
    h.hint->SetStyle(c.style);
    // Declared after the fixture, so the window goes before the hint it points to.
    TPCustomHintWindow window(h.hint.get());
    window.Description = QStringLiteral("Kontrahent musi mieć uzupełniony adres e-mail.");
    window.PositionAt(c.target, screen);
    EXPECT_EQ(window.AboveTarget, c.above);
    EXPECT_GE(window.x(), 0);
    EXPECT_LE(window.x() + window.width(), 1000);
    // The window may shift to fit the screen, but the pointer offset makes up for it: the target
    // at 990, 10 wide, still gets its pointer at 995.
    EXPECT_EQ(window.x() + window.PointerX, c.target.left() + c.target.width() / 2);
    // QRect::bottom() is top plus height minus one, so a target at 100, 16 high, puts the window
    // at 116.
    EXPECT_EQ(window.y(), c.above ? c.target.top() - window.height() : c.target.bottom() + 1);
    const int pointer = c.style == TPBalloonHintStyle::pbhsBalloon ? 10 : 0;
    EXPECT_GT(window.height(), pointer);
  }
}

TEST(HintBalloon, TheWindowIsAClickThroughTopMostToolWindowThatTakesNoActivation) {
  Hint h;
  // Never shown, so construction alone must set these flags and attributes.
  TPCustomHintWindow window(h.hint.get());
  EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(HintBalloon, ASquareHintShowsWithoutFading) {
  Hint h;
  h.hint->SetStyle(TPBalloonHintStyle::pbhsSquare);
  h.Show(QStringLiteral("Opis"));
  h.Step();
  ASSERT_NE(h.hint->CurrentWindow(), nullptr);
  // A fading balloon would be at only 26 of 255 after this single step.
  EXPECT_EQ(h.hint->CurrentWindow()->windowOpacity(), 1.0);
}

TEST(HintBalloon, APlainBalloonTipShowsAtAPointUntilHidden) {
  std::unique_ptr<TBalloonTip> tip =
      ShowBalloonHint(QPoint(200, 200), QStringLiteral("Kolumna sumowana"), 0);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Kolumna sumowana"));
  HideBalloonHint(tip);
  EXPECT_EQ(tip, nullptr);
  // The toolkit takes a tip down after a short fade.
  QEventLoop loop;
  // The tooltip fades on real timers, which advance only while events are processed, so a plain
  // sleep would not do.
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
