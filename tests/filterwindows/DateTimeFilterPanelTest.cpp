// The date-range field's period panel with today pinned to Sunday 2024-03-31: the periods each
// work mode offers, a stored period shown again (named, chosen month, the user's own), dates
// typed out of order, the advanced dialog's period taken back without a day lost, and both
// dates whole beside "Więcej..." at the least width.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtGui/QKeyEvent>

#include "filterwindows/DateTimeFilterPanel.h"
#include "foundation/libDate.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// Gives a date as a whole number of days since 1899-12-30, the form in which these tests pass
// dates to the panel and read them back. 2024-03-31 becomes 45382. The result has no fraction, so
// the tests can compare it with EXPECT_EQ.
double Day(int year, int month, int day) {
  return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// The last day of a month and of a Monday-to-Sunday week, so the current month ends today
// (2024-03-01 .. 2024-03-31) and the week before it ends on 2024-03-24. The literal dates expected
// below depend on this day; changing it means working them out again.
const double kToday = Day(2024, 3, 31);

using G = TTimeGrain;
using P = TFilterPeriodType;

// Pins today before choosing the mode, so that nothing a test expects depends on the day it is
// run. The caller owns the panel, which has no parent widget.
std::unique_ptr<TDateTimeFilterPanel> MakePanel(int mode) {
  auto panel = PMake<TDateTimeFilterPanel>(nullptr);
  panel->SetToday(kToday);
  panel->SetWorkMode(mode);
  return panel;
}

// Reads the two date edits, not the stored period. The tests compare it apart from GetFirstDate
// and GetSecondDate, because a relative period stores 0 as its first date while the edits show the
// days it resolves to.
QString Shown(TDateTimeFilterPanel* panel) {
  return DateToJsonText(panel->FromEdit()->Date()) + QStringLiteral(" .. ") +
         DateToJsonText(panel->ToEdit()->Date());
}

// Walks the whole list for the user's own entry, so it would also be noticed in modes 1 and 2 at a
// place other than the first.
TEST(DateTimeFilterPanel, EachWorkModeOffersItsPeriodsAndOnlyModeThreeTheUsersOwnFirst) {
  struct Case {
    int mode;
    QString first;
    bool offersUsersOwn;
  };
  for (const Case& c : {Case{1, QStringLiteral("Aktualny dzień"), false},
                        Case{2, QStringLiteral("Aktualny miesiąc"), false},
                        Case{3, QStringLiteral("Filtr Użytkownika"), true}}) {
    SCOPED_TRACE(c.mode);
    auto panel = MakePanel(c.mode);
    TPredefinedFilterComboBox* list = panel->PeriodList();
    // An assertion that ends the test, since reading the text at index 0 below needs at least one
    // item.
    ASSERT_GT(list->ItemCount(), 0);
    EXPECT_EQ(list->TextAt(0), c.first);
    // The rows the combo box itself holds must match the panel's own item count, or an index into
    // one would not fit the other.
    EXPECT_EQ(list->count(), list->ItemCount());
    bool usersOwn = false;
    for (int i = 0; i < list->ItemCount(); ++i)
      usersOwn = usersOwn || list->ValueAt(i) == TPredefinedFilter::pfUserFilter;
    EXPECT_EQ(usersOwn, c.offersUsersOwn);
    // Another mode replaces the periods; the same mode again leaves the list as it is.
    const int count = list->ItemCount();
    panel->SetWorkMode(c.mode);
    EXPECT_EQ(list->ItemCount(), count);
    // Modes 1 and 2 go to 3, and 3 goes to 1. The count must equal that of the new mode exactly,
    // so items left over from the old mode would show up.
    panel->SetWorkMode(c.mode == 3 ? 1 : 3);
    EXPECT_EQ(list->ItemCount(), OfferedPredefinedFilters(c.mode == 3 ? 1 : 3).size());
  }
}

TEST(DateTimeFilterPanel, AStoredPeriodIsShownAsTheNamedPeriodTheMonthOrTheUsersOwn) {
  struct Case {
    const char* name;
    int mode;
    G grain;
    P type;
    int count;
    double first, second;
    QString listText;
    QString dates;
    // What the field stores again.
    P storedType;
    // Zero for the relative periods, which depend on today alone. A chosen month is stored by its
    // first day: 2024-02-10 goes in and 2024-02-01 comes back.
    double storedFirst;
  };
  // Written with a small "u" and a colon, unlike mode 3's fixed entry "Filtr Użytkownika". As
  // startsWith is case-sensitive, the count of user items below does not take in that entry.
  const QString userPrefix = QStringLiteral("Filtr użytkownika: ");
  // The prior-weeks case leaves out the week of today, 03-25 .. 03-31, and takes the three before
  // it: 03-04, 03-11 and 03-18 start them, and the last ends on 03-24. The day case has count 8
  // because today is counted along with the 7 days after it.
  const Case cases[] = {
      {"named month", 1, G::tgMonth, P::ptActual, 1, 0, 0, QStringLiteral("Aktualny miesiąc"),
       QStringLiteral("2024-03-01 .. 2024-03-31"), P::ptActual, 0},
      // The base resolver's actual period is one day whatever the count.
      {"today and 7 days", 3, G::tgDay, P::ptActual, 8, 0, 0,
       QStringLiteral("Dzisiaj i następne 7 dni"), QStringLiteral("2024-03-31 .. 2024-03-31"),
       P::ptActual, 0},
      {"chosen month in mode 1", 1, G::tgMonth, P::ptPoint, 1, Day(2024, 2, 10), 0,
       QStringLiteral("Wybrany miesiąc"), QStringLiteral("2024-02-01 .. 2024-02-29"), P::ptPoint,
       Day(2024, 2, 1)},
      {"chosen month in mode 3", 3, G::tgMonth, P::ptPoint, 1, Day(2023, 12, 31), 0,
       QStringLiteral("Wybrany miesiąc"), QStringLiteral("2023-12-01 .. 2023-12-31"), P::ptPoint,
       Day(2023, 12, 1)},
      {"own range in mode 1", 1, G::tgDay, P::ptRange, 1, Day(2024, 3, 5), Day(2024, 3, 9),
       userPrefix +
           FormatPeriodDescription({G::tgDay, P::ptRange, 1, Day(2024, 3, 5), Day(2024, 3, 9)}),
       QStringLiteral("2024-03-05 .. 2024-03-09"), P::ptRange, Day(2024, 3, 5)},
      {"own prior weeks in mode 3", 3, G::tgWeek, P::ptPrior, 3, 0, 0,
       userPrefix + FormatPeriodDescription({G::tgWeek, P::ptPrior, 3, 0, 0}),
       QStringLiteral("2024-03-04 .. 2024-03-24"), P::ptPrior, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = MakePanel(c.mode);
    panel->SetPeriod(c.grain, c.type, c.count, c.first, c.second);
    EXPECT_EQ(panel->PeriodList()->currentText(), c.listText);
    EXPECT_EQ(panel->PeriodList()->toolTip(), c.listText);
    EXPECT_EQ(Shown(panel.get()), c.dates);
    EXPECT_EQ(panel->GetPeriodType(), c.storedType);
    EXPECT_EQ(panel->GetFirstDate(), c.storedFirst);
    // True for the two chosen-month cases only; a named month such as "Aktualny miesiąc" leaves it
    // false.
    EXPECT_EQ(panel->MonthMode, c.type == P::ptPoint);
    // A user period in modes 1 and 2 is one appended item, however often it changes.
    panel->SetPeriod(G::tgDay, P::ptRange, 1, Day(2024, 1, 2), Day(2024, 1, 3));
    // The second range differs from the first, so an item that was added again, or one left with
    // the old dates, would fail the checks below.
    panel->SetPeriod(G::tgDay, P::ptRange, 1, Day(2024, 1, 4), Day(2024, 1, 5));
    int users = 0;
    for (int i = 0; i < panel->PeriodList()->ItemCount(); ++i)
      if (panel->PeriodList()->TextAt(i).startsWith(userPrefix)) ++users;
    EXPECT_EQ(users, 1);
    EXPECT_EQ(Shown(panel.get()), QStringLiteral("2024-01-04 .. 2024-01-05"));
  }
}

// Starts from 2024-03-01 .. 2024-03-31. A first date of 04-10 passes the end and pulls it to
// 04-10; an end of 02-20 falls before the start and pulls that back to 02-20. The third date,
// 03-20, keeps the order, so the end must stay at 03-31.
TEST(DateTimeFilterPanel, ADateLeftOutOfOrderMovesTheOtherAndBecomesTheUsersRange) {
  struct Case {
    bool from;
    double typed;
    QString dates;
  };
  for (const Case& c : {Case{true, Day(2024, 4, 10), QStringLiteral("2024-04-10 .. 2024-04-10")},
                        Case{false, Day(2024, 2, 20), QStringLiteral("2024-02-20 .. 2024-02-20")},
                        Case{true, Day(2024, 3, 20), QStringLiteral("2024-03-20 .. 2024-03-31")}}) {
    SCOPED_TRACE(c.dates.toStdString());
    auto panel = MakePanel(1);
    panel->SetPeriod(G::tgMonth, P::ptActual, 1, 0, 0);
    int changes = 0;
    // Attached after SetPeriod, so that setting up the period is not counted.
    panel->OnChange = [&changes] { ++changes; };
    TConditionDateEdit* edit = c.from ? panel->FromEdit() : panel->ToEdit();
    edit->SetDate(c.typed);
    // The signal is emitted by hand because the edit never has the focus here and so cannot lose
    // it.
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(Shown(panel.get()), c.dates);
    EXPECT_EQ(panel->GetPeriodType(), P::ptRange);
    EXPECT_EQ(DateToJsonText(panel->GetFirstDate()) + QStringLiteral(" .. ") +
                  DateToJsonText(panel->GetSecondDate()),
              c.dates);
    EXPECT_TRUE(
        panel->PeriodList()->currentText().startsWith(QStringLiteral("Filtr użytkownika: ")));
    // One notice for the whole change, even in the cases where both dates moved.
    EXPECT_EQ(changes, 1);
  }
}

// The digits are typed into an emptied edit, and the period is read before editingFinished is
// emitted. All three dates keep the order, so the other date has no reason to move.
TEST(DateTimeFilterPanel, ADateTypedWholeIsThePeriodBeforeTheFieldIsLeft) {
  struct Case {
    bool from;
    QString typed;
    QString dates;
  };
  for (const Case& c :
       {Case{true, QStringLiteral("20240305"), QStringLiteral("2024-03-05 .. 2024-03-31")},
        Case{false, QStringLiteral("20240315"), QStringLiteral("2024-03-01 .. 2024-03-15")},
        Case{true, QStringLiteral("20231201"), QStringLiteral("2023-12-01 .. 2024-03-31")}}) {
    SCOPED_TRACE(c.typed.toStdString());
    auto panel = MakePanel(1);
    panel->SetPeriod(G::tgMonth, P::ptActual, 1, 0, 0);
    int changes = 0;
    panel->OnChange = [&changes] { ++changes; };
    TConditionDateEdit* edit = c.from ? panel->FromEdit() : panel->ToEdit();
    edit->setText(QString());
    for (QChar digit : c.typed) {
      // The key codes for the digits follow one another from Key_0, so '5' gives Key_5. The
      // separators are not typed; the edit has to place them itself.
      QKeyEvent down(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier,
                     QString(digit));
      // sendEvent delivers at once and leaves the event with its owner, so it may live on the
      // stack, and the panel has dealt with each digit before the next one comes.
      QCoreApplication::sendEvent(edit, &down);
    }
    // What reads the panel now (the field component, before the edit hears that it is left)
    // finds the typed date.
    EXPECT_EQ(DateToJsonText(panel->GetFirstDate()) + QStringLiteral(" .. ") +
                  DateToJsonText(panel->GetSecondDate()),
              c.dates);
    EXPECT_EQ(panel->GetPeriodType(), P::ptRange);
    EXPECT_EQ(Shown(panel.get()), c.dates);
    // Eight keys, yet one change: neither emptying the edit nor an unfinished date may be
    // reported.
    EXPECT_EQ(changes, 1);
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(changes, 1) << "leaving the field changes nothing more";
  }
}

// Typed over a date, the digits pass through dates nobody meant (the month typed before the
// day): only the date the field is left with moves the other field, and only then.
TEST(DateTimeFilterPanel, DigitsTypedOverADateMoveTheOtherOnlyByTheDateLeft) {
  struct Case {
    bool from;
    double first, second;
    QString typed;
    // The dates shown after the last digit but before the field is left, and those shown
    // afterwards. They differ just where the typed date breaks the order.
    QString whileTyped, left;
  };
  // In the first case the end 2024-04-15 stands before the start 2024-05-25 until the field is
  // left, and then the start moves to 04-15. The last case ends in order, so a start of 05-09 that
  // had been moved by a passing date would show up as a difference.
  for (const Case& c : {Case{false, Day(2024, 5, 25), Day(2024, 5, 30), QStringLiteral("20240415"),
                             QStringLiteral("2024-05-25 .. 2024-04-15"),
                             QStringLiteral("2024-04-15 .. 2024-04-15")},
                        Case{true, Day(2024, 5, 9), Day(2024, 5, 20), QStringLiteral("20240612"),
                             QStringLiteral("2024-06-12 .. 2024-05-20"),
                             QStringLiteral("2024-06-12 .. 2024-06-12")},
                        Case{false, Day(2024, 5, 9), Day(2024, 5, 20), QStringLiteral("20240611"),
                             QStringLiteral("2024-05-09 .. 2024-06-11"),
                             QStringLiteral("2024-05-09 .. 2024-06-11")}}) {
    SCOPED_TRACE(c.typed.toStdString());
    auto panel = MakePanel(1);
    panel->SetPeriod(G::tgDay, P::ptRange, 1, c.first, c.second);
    TConditionDateEdit* edit = c.from ? panel->FromEdit() : panel->ToEdit();
    // The old date is selected and not cleared as in the test above, so the digits replace a
    // complete date.
    edit->selectAll();
    for (QChar digit : c.typed) {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier,
                     QString(digit));
      QCoreApplication::sendEvent(edit, &down);
    }
    EXPECT_EQ(Shown(panel.get()), c.whileTyped);
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(Shown(panel.get()), c.left);
    EXPECT_EQ(DateToJsonText(panel->GetFirstDate()) + QStringLiteral(" .. ") +
                  DateToJsonText(panel->GetSecondDate()),
              c.left);
  }
}

// Three openings of one dialog on the same panel, each building on the period the one before left.
// Every expected dialog is registered before ShowAdvanced, which opens it and returns only once it
// has been answered.
TEST(DateTimeFilterPanel, TheAdvancedDialogEditsThePeriodAndGivesTheLastDayBack) {
  auto panel = MakePanel(1);
  panel->SetPeriod(G::tgDay, P::ptRange, 1, Day(2024, 3, 5), Day(2024, 3, 9));
  ScriptedDialogs dialogs;
  // Confirmed unchanged: the range comes back as it went.
  dialogs.Expect(QStringLiteral("Zaawanansowane ustawienia filtru"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* form = dynamic_cast<TDateTimeAdvancedFilterForm*>(request.window);
                   ASSERT_NE(form, nullptr);
                   EXPECT_EQ(form->Panel()->GetPeriodType(), P::ptRange);
                   // The dialog holds the end of a range as the day after the last one: 03-09 goes
                   // in as 03-10 and must come back as 03-09. A shift made in one direction only
                   // would gain or lose a day at each confirmation.
                   EXPECT_EQ(form->Panel()->GetSecondDate(), Day(2024, 3, 10));
                   EXPECT_EQ(form->SaveButton()->text(), QStringLiteral("Ok"));
                   EXPECT_EQ(form->Panel()->width(), 370);
                 });
  EXPECT_TRUE(panel->ShowAdvanced());
  EXPECT_EQ(panel->GetFirstDate(), Day(2024, 3, 5));
  EXPECT_EQ(panel->GetSecondDate(), Day(2024, 3, 9));
  EXPECT_EQ(Shown(panel.get()), QStringLiteral("2024-03-05 .. 2024-03-09"));
  // The two previous months, chosen in the dialog; only the checked row's controls work.
  dialogs.Expect(QStringLiteral("Zaawanansowane ustawienia filtru"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* form = dynamic_cast<TDateTimeAdvancedFilterForm*>(request.window);
                   TDateTimeAdvancedFilterPanel* dialog = form->Panel();
                   // Checking the radio button is what selects the kind of period; the grain and
                   // the duration set next then belong to that row.
                   dialog->Row(P::ptPrior).Radio->setChecked(true);
                   dialog->SetTimeGrain(G::tgMonth);
                   dialog->SetDuration(2);
                   EXPECT_TRUE(dialog->Row(P::ptPrior).Count->isEnabled());
                   EXPECT_FALSE(dialog->Row(P::ptRange).Date->isEnabled());
                   EXPECT_FALSE(dialog->Row(P::ptLast).Count->isEnabled());
                 });
  EXPECT_TRUE(panel->ShowAdvanced());
  EXPECT_EQ(panel->GetPeriodType(), P::ptPrior);
  EXPECT_EQ(panel->GetTimeGrain(), G::tgMonth);
  EXPECT_EQ(panel->GetDuration(), 2);
  // Two whole months before March 2024, the second of them ending on the 29th because the year is
  // a leap year.
  EXPECT_EQ(Shown(panel.get()), QStringLiteral("2024-01-01 .. 2024-02-29"));
  EXPECT_EQ(panel->PeriodList()->currentText(),
            QStringLiteral("Filtr użytkownika: ") + panel->GetAdvancedForm()->GetDescription());
  // Cancelled: the period stays.
  dialogs.Expect(QStringLiteral("Zaawanansowane ustawienia filtru"), TModalResult::Discard,
                 [](const TModalRequest& request) {
                   auto* form = dynamic_cast<TDateTimeAdvancedFilterForm*>(request.window);
                   // Another kind is chosen before the dialog is discarded, so the checks below
                   // would notice an edit that reached the panel without being confirmed.
                   form->Panel()->Row(P::ptActual).Radio->setChecked(true);
                 });
  EXPECT_FALSE(panel->ShowAdvanced());
  EXPECT_EQ(panel->GetPeriodType(), P::ptPrior);
  EXPECT_EQ(Shown(panel.get()), QStringLiteral("2024-01-01 .. 2024-02-29"));
  // Catches a registered dialog that was never opened, which the other checks could miss.
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(DateTimeFilterPanel, TheRangeDialogKeepsItsDatesInOrder) {
  auto form = PMake<TDateTimeAdvancedFilterForm>(nullptr);
  TDateTimeAdvancedFilterPanel* panel = form->Panel();
  panel->SetPeriodType(P::ptRange);
  panel->SetFirstDate(Day(2024, 3, 1));
  panel->SetSecondDate(Day(2024, 3, 10));
  panel->Row(P::ptRange).Date->SetDate(Day(2024, 3, 15));
  // The first date passed the end, so the range shrinks to the single day 03-15, whose stored end
  // is the day after, 03-16.
  EXPECT_EQ(panel->GetSecondDate(), Day(2024, 3, 16));
  panel->Row(P::ptRange).SecondDate->SetDate(Day(2024, 3, 2));
  // The second edit takes the last day itself, not the day after: 03-02 is before 03-15, so the
  // first date follows to 03-02 exactly.
  EXPECT_EQ(panel->GetFirstDate(), Day(2024, 3, 2));
  // Next and between have no controls: day, and the last row's count.
  panel->SetPeriodType(P::ptLast);
  panel->SetDuration(4);
  panel->SetPeriodType(P::ptNext);
  EXPECT_EQ(panel->GetTimeGrain(), G::tgDay);
  EXPECT_EQ(panel->GetDuration(), 4);
  EXPECT_EQ(panel->height(), 10 + 6 * 30 + 30 + 10);
}

}  // namespace

// Stands outside the unnamed namespace, so the class made by the macro has external linkage and
// the test's name must be unique in the whole test program.
TEST(DateTimeFilterPanel, BothDatesShowWholeAndWiecejStandsBesideThemAtTheLeastWidth) {
  auto panel = MakePanel(3);
  panel->SetPeriod(G::tgDay, P::ptRange, 1, Day(2024, 12, 28), Day(2024, 12, 30));
  // At the least width the panel asks for, and at the 320 px its row gives it at least.
  for (const int width : {panel->minimumWidth(), 320}) {
    SCOPED_TRACE(width);
    panel->resize(width, panel->height());
    panel->show();
    // Lets the pending show and layout events run, so that the check below measures the widgets at
    // their final places.
    QCoreApplication::processEvents();
    // Shows only that the edit holds the full date; whether there is room for it at this width is
    // left to CheckLayout.
    EXPECT_EQ(panel->FromEdit()->text(), QStringLiteral("2024-12-28"));
    const QStringList faults = CheckLayout(panel.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    panel->hide();
  }
}
