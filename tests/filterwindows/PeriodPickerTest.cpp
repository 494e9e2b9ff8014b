// The period picker of date column filters with today pinned to Sunday 2024-03-31: the named
// periods, months, user-defined combinations and typed dates give their first and last days;
// validation; a snapshot brings back the picker as it was when its drop-down opened.
#include <gtest/gtest.h>

#include <QtCore/QDate>

#include "filterwindows/PeriodPicker.h"
#include "foundation/libDate.h"
#include "support/QtPrinters.h"

namespace {

// Counts days from 1899-12-30, so that date itself is 0 and 1900-01-01 is 2. The result is a whole
// number, which a double holds exactly, so dates can be compared with EXPECT_EQ. In the tests a
// DateFrom or DateTo of 0 means that no date is set.
double Day(int year, int month, int day) {
  return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// picker is declared after parent and is therefore destroyed first, while the widget it was built
// on still exists. Swapping the two members would reverse that.
struct Picker {
  Picker() : parent(new QWidget) {
    picker = PMake<TEditDateFilter>(parent.get(), 0, QStringLiteral("Data wystawienia"));
    // This has to be set before a period is chosen, since named and user-defined periods are
    // counted from it. The pinned day ends a week and a month at once: the current week is 25 to
    // 31 March and the current month 1 to 31 March.
    picker->Resolver->Today = Day(2024, 3, 31);
  }
  // Both ends go into one string, so a single comparison covers them and a failure prints the
  // whole period.
  QString Dates() const {
    return DateToJsonText(picker->DateFrom) + QStringLiteral(" .. ") +
           DateToJsonText(picker->DateTo);
  }
  std::unique_ptr<QWidget> parent;
  std::unique_ptr<TEditDateFilter> picker;
};

TEST(PeriodPicker, ThePanelsStandSideBySideInTheirWidths) {
  Picker p;
  // The widths add up: 174 + 127 + 181 + 195 = 677. Each panel starts where the widths before it
  // end, at 174, then 174 + 127 = 301, then 301 + 181 = 482. The outer panel is 2 pixels wider
  // than the sum.
  EXPECT_EQ(p.picker->TotalWidth, 677);
  EXPECT_EQ(p.picker->OuterPanel()->width(), 679);
  EXPECT_EQ(p.picker->OuterPanel()->height(), 100);
  // The titles run from left to right, which is not the order of the modes: the typed range stands
  // third but is mode 4, and the user-defined period stands fourth but is mode 3.
  const QStringList titles{QStringLiteral("Szybki wybór"), QStringLiteral("Wybierz miesiąc"),
                           QStringLiteral("Wybierz zakres dat"),
                           QStringLiteral("Zdefiniuj własny zakres")};
  EXPECT_EQ(p.picker->Panels, titles);
  EXPECT_EQ(p.picker->QuickPanel()->Panel()->geometry(), QRect(0, 0, 174, 77));
  EXPECT_EQ(p.picker->MonthPanel()->Panel()->geometry(), QRect(174, 0, 127, 77));
  EXPECT_EQ(p.picker->ManualPanel()->Panel()->geometry(), QRect(301, 0, 181, 77));
  EXPECT_EQ(p.picker->CustomPanel()->Panel()->geometry(), QRect(482, 0, 195, 77));
  EXPECT_EQ(p.picker->ActiveBox()->text(), QStringLiteral("Data wystawienia"));
  EXPECT_EQ(p.picker->ActiveBox()->width(), 300);
}

TEST(PeriodPicker, EachWayOfGivingAPeriodEndsInItsFirstAndLastDay) {
  struct Case {
    const char* name;
    std::function<void(TEditDateFilter*)> act;
    // 1 is a named period, 2 a month, 3 a user-defined combination and 4 typed dates. Kind() of
    // the panels uses the same numbers, which the selection check below relies on.
    quint8 mode;
    QString dates;
  };
  // Each act only touches a panel's controls; the mode has to follow by itself. Index 7 gives 31 -
  // 3 = 28 March up to 3 April. A month is passed as year * 100 + month, so 202402 is February
  // 2024.
  const Case cases[] = {
      {"today +/- 3 days", [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(7); }, 1,
       QStringLiteral("2024-03-28 .. 2024-04-03")},
      // The upgraded resolver counts the current day among the next 7.
      {"today and the next 7 days",
       [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(8); }, 1,
       QStringLiteral("2024-03-31 .. 2024-04-07")},
      {"current week", [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(1); }, 1,
       QStringLiteral("2024-03-25 .. 2024-03-31")},
      {"previous year", [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(6); }, 1,
       QStringLiteral("2023-01-01 .. 2023-12-31")},
      {"a leap February", [](TEditDateFilter* f) { f->MonthPanel()->Month->SetValue(202402); }, 2,
       QStringLiteral("2024-02-01 .. 2024-02-29")},
      {"two months before the current",
       [](TEditDateFilter* f) {
         // With the current month left out, the two months counted back from March are January and
         // February, and the period ends on 29 February.
         f->CustomPanel()->Current->setChecked(false);
         f->CustomPanel()->Grains->setCurrentIndex(2);
         f->CustomPanel()->Previous->setValue(2);
       },
       3, QStringLiteral("2024-01-01 .. 2024-02-29")},
      {"two before and the current",
       [](TEditDateFilter* f) {
         // Current stays checked, as it is in a new picker, so the same two months back now reach
         // to the end of March.
         f->CustomPanel()->Grains->setCurrentIndex(2);
         f->CustomPanel()->Previous->setValue(2);
       },
       3, QStringLiteral("2024-01-01 .. 2024-03-31")},
      {"current and next week",
       [](TEditDateFilter* f) {
         // Grain 1 is the week: 25 to 31 March, plus one more week up to 7 April.
         f->CustomPanel()->Grains->setCurrentIndex(1);
         f->CustomPanel()->Next->setValue(1);
       },
       3, QStringLiteral("2024-03-25 .. 2024-04-07")},
      {"typed dates",
       [](TEditDateFilter* f) {
         // A named period comes first, so this also shows that typing dates takes the mode over
         // from 1 to 4 without a click on the panel.
         f->QuickPanel()->List->setCurrentIndex(0);
         f->ManualPanel()->From->SetDate(Day(2024, 2, 3));
         f->ManualPanel()->To->SetDate(Day(2024, 2, 9));
       },
       4, QStringLiteral("2024-02-03 .. 2024-02-09")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picker p;
    c.act(p.picker.get());
    EXPECT_EQ(p.picker->Mode(), c.mode);
    EXPECT_EQ(p.Dates(), c.dates);
    // Only the panel of the mode looks selected.
    for (TPeriodPanel* panel : {static_cast<TPeriodPanel*>(p.picker->QuickPanel()),
                                static_cast<TPeriodPanel*>(p.picker->MonthPanel()),
                                static_cast<TPeriodPanel*>(p.picker->CustomPanel()),
                                static_cast<TPeriodPanel*>(p.picker->ManualPanel())})
      EXPECT_EQ(panel->IsSelected(), panel->Kind() == c.mode) << int(panel->Kind());
  }
}

TEST(PeriodPicker, AMonthOfZeroKeepsTheDatesAndEmptiesTheEdit) {
  Picker p;
  // Index 2 is the current month. It supplies dates that the zero month below could wrongly clear.
  p.picker->QuickPanel()->List->setCurrentIndex(2);
  ASSERT_EQ(p.Dates(), QStringLiteral("2024-03-01 .. 2024-03-31"));
  // Zero means no month: the mode still switches to 2, but there is nothing to compute a period
  // from, so the earlier dates stay.
  p.picker->MonthPanel()->Month->SetValue(0);
  EXPECT_EQ(p.picker->Mode(), 2);
  EXPECT_EQ(p.Dates(), QStringLiteral("2024-03-01 .. 2024-03-31"));
  EXPECT_TRUE(p.picker->MonthPanel()->Month->text().isEmpty());
}

// PanelClicked switches the mode without choosing anything in it, which is how the cases expecting
// false reach a mode whose choice is still empty.
TEST(PeriodPicker, AValidPeriodNeedsTheChoiceOfItsMode) {
  struct Case {
    const char* name;
    std::function<void(TEditDateFilter*)> act;
    bool valid;
    double from;
  };
  const Case cases[] = {
      {"inactive", [](TEditDateFilter* f) { f->SetActive(false); }, true, 0},
      {"named period", [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(0); }, true,
       Day(2024, 3, 31)},
      {"no named period", [](TEditDateFilter* f) { f->PanelClicked(1); }, false, 0},
      {"no month", [](TEditDateFilter* f) { f->PanelClicked(2); }, false, 0},
      {"no grain", [](TEditDateFilter* f) { f->PanelClicked(3); }, false, 0},
      {"typed range",
       [](TEditDateFilter* f) {
         f->PanelClicked(4);
         f->ManualPanel()->From->SetDate(Day(2024, 1, 1));
         f->ManualPanel()->To->SetDate(Day(2024, 1, 31));
       },
       true, Day(2024, 1, 1)},
      {"from after to",
       [](TEditDateFilter* f) {
         // The start is later than the end, so the period is invalid, yet DateFrom still holds the
         // typed 1 February: validation does not clear it.
         f->PanelClicked(4);
         f->ManualPanel()->From->SetDate(Day(2024, 2, 1));
         f->ManualPanel()->To->SetDate(Day(2024, 1, 31));
       },
       false, Day(2024, 2, 1)},
      {"no dates", [](TEditDateFilter* f) { f->PanelClicked(4); }, false, 0},
      // A start of fewer than 4 characters is open.
      {"open start",
       [](TEditDateFilter* f) {
         // The end is set first, then two characters are typed as the start. That leaves DateFrom
         // at 0, and the period is valid with only an end.
         f->PanelClicked(4);
         f->ManualPanel()->To->SetDate(Day(2024, 1, 31));
         f->ManualPanel()->From->setText(QStringLiteral("20"));
       },
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picker p;
    // An inactive picker is valid even with nothing chosen, as the first case shows, so the filter
    // has to be on before the other cases can test their choices.
    p.picker->SetActive(true);
    c.act(p.picker.get());
    EXPECT_EQ(p.picker->Validate(), c.valid);
    EXPECT_EQ(p.picker->DateFrom, c.from);
  }
}

// All cases share one picker and one snapshot, so restoring must not use the snapshot up, and
// anything a case leaves behind would show in the next one.
TEST(PeriodPicker, ASnapshotBringsBackThePickerAsItWasWhenTheDropDownOpened) {
  Picker p;
  p.picker->SetActive(true);
  p.picker->QuickPanel()->List->setCurrentIndex(2);
  // Taken after the choice of the current month, so that index 2 and its dates are what every
  // restore has to bring back.
  p.picker->TakeSnapshot();
  EXPECT_FALSE(p.picker->HasChanged());
  struct Case {
    const char* name;
    std::function<void(TEditDateFilter*)> act;
  };
  const Case cases[] = {
      {"another named period",
       [](TEditDateFilter* f) { f->QuickPanel()->List->setCurrentIndex(6); }},
      {"a month", [](TEditDateFilter* f) { f->MonthPanel()->Month->SetValue(202312); }},
      {"a grain",
       [](TEditDateFilter* f) {
         f->CustomPanel()->Grains->setCurrentIndex(4);
         f->CustomPanel()->Next->setValue(2);
       }},
      {"typed dates",
       [](TEditDateFilter* f) {
         f->PanelClicked(4);
         f->ManualPanel()->From->SetDate(Day(2020, 5, 5));
       }},
      {"switched off", [](TEditDateFilter* f) { f->SetActive(false); }},
      {"reset", [](TEditDateFilter* f) { f->Reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(p.picker.get());
    EXPECT_TRUE(p.picker->HasChanged());
    p.picker->RestoreSnapshot();
    EXPECT_FALSE(p.picker->HasChanged());
    EXPECT_EQ(p.picker->Mode(), 1);
    EXPECT_TRUE(p.picker->IsActive());
    EXPECT_EQ(p.picker->QuickPanel()->List->currentIndex(), 2);
    EXPECT_TRUE(p.picker->QuickPanel()->IsSelected());
    EXPECT_EQ(p.Dates(), QStringLiteral("2024-03-01 .. 2024-03-31"));
  }
}

TEST(PeriodPicker, ResetLeavesTheQuickModeWithNothingChosen) {
  Picker p;
  p.picker->CustomPanel()->Grains->setCurrentIndex(2);
  p.picker->CustomPanel()->Previous->setValue(3);
  // The month is set last, so the picker is in mode 2 when Reset has to return it to mode 1.
  p.picker->MonthPanel()->Month->SetValue(202401);
  p.picker->Reset();
  EXPECT_EQ(p.picker->Mode(), 1);
  EXPECT_EQ(p.picker->DateFrom, 0);
  EXPECT_EQ(p.picker->DateTo, 0);
  // No grain is chosen any more, and without one the count of previous periods is disabled as well
  // as zero, while Current goes back to checked.
  EXPECT_EQ(p.picker->CustomPanel()->Grains->currentIndex(), -1);
  EXPECT_EQ(p.picker->CustomPanel()->Previous->value(), 0);
  EXPECT_FALSE(p.picker->CustomPanel()->Previous->isEnabled());
  EXPECT_TRUE(p.picker->CustomPanel()->Current->isChecked());
  EXPECT_TRUE(p.picker->MonthPanel()->Month->text().isEmpty());
  EXPECT_FALSE(p.picker->ManualPanel()->IsSelected());
}

// Ids without a named period, here 0 and 471, give index 0, the same as 462. A result of 0
// therefore does not prove that the id was known.
TEST(PeriodPicker, QuickIndexOfConstantFindsTheServersIds) {
  const std::pair<qint64, int> cases[] = {{462, 0}, {464, 2}, {469, 3}, {470, 6},
                                          {468, 8}, {0, 0},   {471, 0}};
  for (const auto& [id, index] : cases) EXPECT_EQ(QuickIndexOfConstant(id), index) << id;
}

}  // namespace
