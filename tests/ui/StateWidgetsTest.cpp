/*
 * Checks two widgets that the process shares, the application hint and the clipboard wrapper. The
 * tests that fetch them first install a TUiStateWidgets as IStateWidgets, then compare pointers to
 * show that repeated calls answer one object. The hint's style rule is also tested alone, as a
 * table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/GlobalState.h"
#include "support/StandIns.h"
#include "ui/ClipboardDst.h"
#include "ui/PHint.h"
#include "ui/UiServices.h"

namespace {

// A balloon needs both visual themes and a version kind from 9 on: kind 8 with themes stays
// square, and so does kind 10 without them.
TEST(ApplicationHint, StyleByTheSystemsVersionKind) {
  struct Case {
    int versionKind;
    bool visualThemes;
    TPBalloonHintStyle style;
  } cases[] = {
      {0, true, TPBalloonHintStyle::pbhsSquare},   {8, true, TPBalloonHintStyle::pbhsSquare},
      {9, true, TPBalloonHintStyle::pbhsBalloon},  {9, false, TPBalloonHintStyle::pbhsSquare},
      {10, true, TPBalloonHintStyle::pbhsBalloon}, {10, false, TPBalloonHintStyle::pbhsSquare}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<TPBalloonHintStyle>(ApplicationHintStyle(c.versionKind, c.visualThemes)),
              c.style)
        << c.versionKind << (c.visualThemes ? " themed" : " plain");
}

TEST(ApplicationHint, MadeOnceAndStyledByTheGlobalState) {
  // A hint made directly starts as a balloon, so the square one below shows that starting the
  // services applied the system's style.
  std::unique_ptr<TPHint> fresh(PNew<TPHint>(nullptr));
  EXPECT_EQ(fresh->Style(), TPBalloonHintStyle::pbhsBalloon);

  TUiStateWidgets widgets;
  StandIns standIns;
  standIns.Install<IStateWidgets>(&widgets);
  StartUiServices();
  TPHint* hint = GetApplicationHint();
  ASSERT_NE(hint, nullptr);
  // This system's version kind is below that of balloon hints.
  EXPECT_EQ(hint->Style(), TPBalloonHintStyle::pbhsSquare);
  StartUiServices();
  CreateApplicationHint();
  EXPECT_EQ(GetApplicationHint(), hint);
}

TEST(ClipboardDst, OneWrapperCarriesTextToTheClipboardAndBack) {
  TUiStateWidgets widgets;
  StandIns standIns;
  standIns.Install<IStateWidgets>(&widgets);
  TClipboardDst* clipboard = GetClipboardDst();
  ASSERT_NE(clipboard, nullptr);
  EXPECT_EQ(GetClipboardDst(), clipboard);
  // The null string comes last: it must replace the text set before it and read back as empty.
  const QString texts[] = {QStringLiteral("Zażółć gęślą jaźń"), QStringLiteral("1,2,3\r\n4\t5"),
                           QString()};
  for (const QString& text : texts) {
    clipboard->SetText(text);
    EXPECT_EQ(clipboard->GetText(), text);
  }
}

}  // namespace
