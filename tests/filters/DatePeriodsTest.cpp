// Relative date periods: the interval each type and grain gives on a fixed day, the named
// periods a work mode offers and recognises, and the Polish description of a period.

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QLocale>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesFilters.h"
#include "editing/Domains.h"
#include "filters/Conditions.h"
#include "filters/DatePeriods.h"
#include "filters/ValueConditions.h"
#include "foundation/Json.h"
#include "foundation/libDate.h"
#include "support/QtPrinters.h"

namespace {

// Turns ISO day text into the double that the periods and the resolver work with. In the tables a
// plain 0 stands where a period carries no date.
double Day(const char* text) { return JsonTextToDate(QString::fromUtf8(text)); }

// "start..end" with the exclusive end.
QString Interval(TDateTimeConditionResolver& resolver) {
  // ComputePeriod hands back both bounds through its reference parameters. The end is the first
  // day outside the period, so the single day 15 March reads "2026-03-15..2026-03-16".
  double start = 0;
  double end = 0;
  resolver.ComputePeriod(start, end);
  return DateToJsonText(start) + QStringLiteral("..") + DateToJsonText(end);
}

using G = TTimeGrain;
using P = TFilterPeriodType;

// One row runs the same period through both resolver classes. The two expected texts differ for
// the actual day and the actual year with a count above one, and for the "next" periods; elsewhere
// they must stay equal.
struct PeriodCase {
  const char* name;
  // Replaces the resolver's current day, so the expected texts do not depend on the clock.
  const char* today;
  // Filled in the order grain, type, count, first date, second date. The dates matter to the point
  // and range rows; the others leave them 0.
  TDatePeriod period;
  const char* base;
  const char* upgrade;
};

// Prior stops where the current unit begins, while Last includes the current unit: on 15 March,
// prior 3 days is 12 to 14 March and last 30 days is 14 February to 15 March. Between depends on
// the grain: a day count of 4 gives three days either side of today, a week count of 1 gives the
// week before and the current one, and a month count of 2 on 20 May runs from March to the end of
// June.
TEST(DatePeriodsTest, EachPeriodGivesItsIntervalOnAFixedDay) {
  // 2026-03-15 is a Sunday: its week began on Monday 9 March.
  const PeriodCase cases[] = {
      {"actual day",
       "2026-03-15",
       {G::tgDay, P::ptActual, 1, 0, 0},
       "2026-03-15..2026-03-16",
       "2026-03-15..2026-03-16"},
      {"today and the next 7 days",
       "2026-03-15",
       {G::tgDay, P::ptActual, 8, 0, 0},
       "2026-03-15..2026-03-16",
       "2026-03-15..2026-03-23"},
      {"actual week on a Sunday",
       "2026-03-15",
       {G::tgWeek, P::ptActual, 1, 0, 0},
       "2026-03-09..2026-03-16",
       "2026-03-09..2026-03-16"},
      {"actual quarter spans one quarter whatever the count",
       "2026-05-20",
       {G::tgQuarter, P::ptActual, 2, 0, 0},
       "2026-04-01..2026-07-01",
       "2026-04-01..2026-07-01"},
      {"actual year by the count",
       "2026-05-20",
       {G::tgYear, P::ptActual, 2, 0, 0},
       "2026-01-01..2027-01-01",
       "2026-01-01..2028-01-01"},
      {"prior 3 days",
       "2026-03-15",
       {G::tgDay, P::ptPrior, 3, 0, 0},
       "2026-03-12..2026-03-15",
       "2026-03-12..2026-03-15"},
      {"prior month on 31 March",
       "2026-03-31",
       {G::tgMonth, P::ptPrior, 1, 0, 0},
       "2026-02-01..2026-03-01",
       "2026-02-01..2026-03-01"},
      {"prior 2 weeks",
       "2026-03-15",
       {G::tgWeek, P::ptPrior, 2, 0, 0},
       "2026-02-23..2026-03-09",
       "2026-02-23..2026-03-09"},
      {"prior quarter across the year",
       "2026-02-10",
       {G::tgQuarter, P::ptPrior, 1, 0, 0},
       "2025-10-01..2026-01-01",
       "2025-10-01..2026-01-01"},
      {"last 2 months: this and the one before",
       "2026-03-31",
       {G::tgMonth, P::ptLast, 2, 0, 0},
       "2026-02-01..2026-04-01",
       "2026-02-01..2026-04-01"},
      {"last 30 days end today",
       "2026-03-15",
       {G::tgDay, P::ptLast, 30, 0, 0},
       "2026-02-14..2026-03-16",
       "2026-02-14..2026-03-16"},
      {"last 2 years",
       "2026-03-15",
       {G::tgYear, P::ptLast, 2, 0, 0},
       "2025-01-01..2027-01-01",
       "2025-01-01..2027-01-01"},
      {"point: the month of the chosen day",
       "2026-03-15",
       {G::tgMonth, P::ptPoint, 1, Day("2024-02-10"), 0},
       "2024-02-01..2024-03-01",
       "2024-02-01..2024-03-01"},
      {"range: the second day inclusive",
       "2026-03-15",
       {G::tgDay, P::ptRange, 1, Day("2026-01-05"), Day("2026-01-07")},
       "2026-01-05..2026-01-08",
       "2026-01-05..2026-01-08"},
      {"range the wrong way round stays empty",
       "2026-03-15",
       {G::tgDay, P::ptRange, 1, Day("2026-01-07"), Day("2026-01-05")},
       "2026-01-07..2026-01-06",
       "2026-01-07..2026-01-06"},
      {"next 2 months",
       "2026-03-15",
       {G::tgMonth, P::ptNext, 2, 0, 0},
       "2026-03-01..2026-05-01",
       "2026-04-01..2026-06-01"},
      {"next 3 days",
       "2026-03-15",
       {G::tgDay, P::ptNext, 3, 0, 0},
       "2026-03-15..2026-03-18",
       "2026-03-16..2026-03-19"},
      {"today and 3 days either side",
       "2026-03-15",
       {G::tgDay, P::ptBetween, 4, 0, 0},
       "2026-03-12..2026-03-19",
       "2026-03-12..2026-03-19"},
      {"between weeks",
       "2026-03-15",
       {G::tgWeek, P::ptBetween, 1, 0, 0},
       "2026-03-02..2026-03-16",
       "2026-03-02..2026-03-16"},
      {"between quarters ends with the current one",
       "2026-05-20",
       {G::tgQuarter, P::ptBetween, 2, 0, 0},
       "2025-10-01..2026-07-01",
       "2025-10-01..2026-07-01"},
      {"between months",
       "2026-05-20",
       {G::tgMonth, P::ptBetween, 2, 0, 0},
       "2026-03-01..2026-07-01",
       "2026-03-01..2026-07-01"},
  };
  // For "next 2 months" on 15 March the base class starts with the current month and gives March
  // and April, while the upgrade starts after it and gives April and May.
  for (const PeriodCase& c : cases) {
    // The EXPECT checks do not stop the loop, so a failure needs the row's name to be found.
    SCOPED_TRACE(c.name);
    // Both resolvers are made anew for each row, so no period or day carries over from the row
    // before. No field definition is needed, because just the interval is asked for, not a
    // condition.
    auto base = TDateTimeConditionResolver::CreateForDefinition(nullptr);
    auto upgrade =
        TDateTimeConditionResolver::CreateForDefinition<TDateTimeConditionResolverUpgrade>(nullptr);
    // The cast gives both list elements one pointer type, which a braced list in a range-for
    // needs.
    for (TDateTimeConditionResolver* resolver :
         {base.get(), static_cast<TDateTimeConditionResolver*>(upgrade.get())}) {
      resolver->SetPeriod(c.period);
      resolver->Today = Day(c.today);
    }
    EXPECT_EQ(Interval(*base), QString::fromUtf8(c.base));
    EXPECT_EQ(Interval(*upgrade), QString::fromUtf8(c.upgrade));
  }
}

// Checks the step from a named period to its interval, so a wrong grain, type or count in the
// predefined table shows up here as a wrong date.
TEST(DatePeriodsTest, TheNamedPeriodsGiveTheirIntervals) {
  auto base = TDateTimeConditionResolver::CreateForDefinition(nullptr);
  auto upgrade =
      TDateTimeConditionResolver::CreateForDefinition<TDateTimeConditionResolverUpgrade>(nullptr);
  // The day is set once and survives the later SetPeriod calls, so each named period below is
  // reckoned from Sunday 15 March 2026.
  base->Today = upgrade->Today = Day("2026-03-15");
  base->SetPeriod(GetPredefinedFilterPeriod(TPredefinedFilter::pfActDay_7));
  upgrade->SetPeriod(GetPredefinedFilterPeriod(TPredefinedFilter::pfActDay_7));
  // The same named period yields one day here and eight days in the upgrade, today plus seven,
  // because the base class ignores the count for an actual day.
  EXPECT_EQ(Interval(*base), QStringLiteral("2026-03-15..2026-03-16"));
  EXPECT_EQ(Interval(*upgrade), QStringLiteral("2026-03-15..2026-03-23"));
  // The current week began on 9 March and the one before on 2 March, so the two together end
  // before 16 March.
  base->SetPeriod(GetPredefinedFilterPeriod(TPredefinedFilter::pfActAndPrevWeek));
  EXPECT_EQ(Interval(*base), QStringLiteral("2026-03-02..2026-03-16"));
  base->SetPeriod(GetPredefinedFilterPeriod(TPredefinedFilter::pfPrevQuarter));
  EXPECT_EQ(Interval(*base), QStringLiteral("2025-10-01..2026-01-01"));
  // The user's own periods keep a one-day range without dates.
  const TDatePeriod own = GetPredefinedFilterPeriod(TPredefinedFilter::pfChosenMonth);
  EXPECT_EQ(own.Type, P::ptRange);
  EXPECT_EQ(own.Count, 1);
  // The label speaks of 3 days, while the period behind it is stored with a count of 4, as the
  // recognition test below shows: today is counted in.
  EXPECT_EQ(PredefinedFilterText(TPredefinedFilter::pfActDay_3_3),
            QStringLiteral("Dzisiaj, poprzednie oraz następne 3 dni"));
}

// The offered list and the recognition mask come from separate functions, so a change to a mode's
// periods has to be checked in both.
TEST(DatePeriodsTest, AWorkModeOffersAndRecognisesItsPeriods) {
  using F = TPredefinedFilter;
  // List equality includes the order, so moving an entry in the offer fails this check as well as
  // adding or removing one.
  EXPECT_EQ(OfferedPredefinedFilters(2),
            (QList<F>{F::pfActMonth, F::pfPrevMonth, F::pfActAndPrevMonth, F::pfChosenMonth,
                      F::pfActQuarter, F::pfPrevQuarter, F::pfActYear, F::pfPrevYear}));
  EXPECT_EQ(OfferedPredefinedFilters(3),
            (QList<F>{F::pfUserFilter, F::pfActDay_3_3, F::pfActDay, F::pfActDay_7, F::pfActWeek,
                      F::pfActAndPrevWeek, F::pfActMonth, F::pfPrevMonth, F::pfChosenMonth}));
  EXPECT_EQ(OfferedPredefinedFilters(1).size(), 11);
  // A mode may share another's mask: 7 recognises exactly what 2 does.
  EXPECT_EQ(PredefinedFilterMask(7), PredefinedFilterMask(2));

  const quint16 mode1 = PredefinedFilterMask(1);
  const quint16 mode2 = PredefinedFilterMask(2);
  // Recognition compares grain, type and count, and then the mask decides whether the match counts
  // in this mode.
  EXPECT_EQ(FindPredefinedFilter(mode1, {G::tgWeek, P::ptActual, 1, 0, 0}), F::pfActWeek);
  // Mode 2 does not recognise the week, so the period is the user's own.
  EXPECT_EQ(FindPredefinedFilter(mode2, {G::tgWeek, P::ptActual, 1, 0, 0}), F::pfUserFilter);
  EXPECT_EQ(FindPredefinedFilter(mode2, {G::tgYear, P::ptPrior, 1, 0, 0}), F::pfPrevYear);
  // A period with dates is never a named one; a month point is the chosen month in any mode.
  EXPECT_EQ(FindPredefinedFilter(mode2, {G::tgYear, P::ptPrior, 1, Day("2026-01-01"), 0}),
            F::pfUserFilter);
  // The mask is 0, so no bit of it can have let the chosen month through; this case is decided
  // apart from the mask.
  EXPECT_EQ(FindPredefinedFilter(0, {G::tgMonth, P::ptPoint, 1, Day("2026-01-01"), 0}),
            F::pfChosenMonth);
  // Mode 3 recognises today with 3 days either side, mode 1 does not.
  EXPECT_EQ(FindPredefinedFilter(PredefinedFilterMask(3), {G::tgDay, P::ptBetween, 4, 0, 0}),
            F::pfActDay_3_3);
  EXPECT_EQ(FindPredefinedFilter(mode1, {G::tgDay, P::ptBetween, 4, 0, 0}), F::pfUserFilter);
}

TEST(DatePeriodsTest, APeriodDescribesItselfInPolish) {
  // Builds the expected date with the default locale's short format, so the test holds under
  // whatever locale it runs in.
  const auto date = [](const char* text) {
    return QLocale().toString(QDate::fromString(QString::fromUtf8(text), Qt::ISODate),
                              QLocale::ShortFormat);
  };
  // The noun must agree with the number in Polish: 3 takes "miesiące", and 2 weeks below takes
  // "tygodnie".
  EXPECT_EQ(FormatPeriodDescription({G::tgMonth, P::ptPrior, 3, 0, 0}),
            QStringLiteral("Poprzednie 3 miesiące"));
  EXPECT_EQ(FormatPeriodDescription({G::tgWeek, P::ptLast, 2, 0, 0}),
            QStringLiteral("Ostatnie 2 tygodnie"));
  // A count of 1 drops the number and uses the singular adjective and noun.
  EXPECT_EQ(FormatPeriodDescription({G::tgQuarter, P::ptActual, 1, 0, 0}),
            QStringLiteral("Aktualny kwartał"));
  EXPECT_EQ(FormatPeriodDescription({G::tgMonth, P::ptPoint, 1, Day("2026-03-05"), 0}),
            "Wybrany miesiąc " + date("2026-03-05"));
  // The text shows the second day as chosen, 9 March, whereas the interval of the same period
  // would end at 10 March.
  EXPECT_EQ(
      FormatPeriodDescription({G::tgDay, P::ptRange, 1, Day("2026-03-05"), Day("2026-03-09")}),
      "Z zakresu od " + date("2026-03-05") + " do " + date("2026-03-09"));
  EXPECT_EQ(FormatPeriodDescription({G::tgDay, P::ptNext, 3, 0, 0}), QStringLiteral("Następne "));
  EXPECT_EQ(FormatPeriodDescription({G::tgDay, P::ptBetween, 4, 0, 0}),
            QStringLiteral("W okresie "));
}

TEST(DatePeriodsTest, TheResolverMakesAConditionOverItsPeriod) {
  // The definitions keep a plain pointer to this domain, so it is declared first and destroyed
  // last.
  TDateDomain dates;
  TDataDefinition from;
  from.Name = QStringLiteral("data_od");
  from.Domain = &dates;
  TDataDefinition to;
  to.Name = QStringLiteral("data_do");
  to.Domain = &dates;
  auto resolver = TDateTimeConditionResolver::CreateForDefinition(&from);
  // The second field takes part in comparison 5 only; the text for comparison 1 further down names
  // the first field alone.
  resolver->SecondFieldDefinition = &to;
  resolver->Today = Day("2026-03-15");
  resolver->SetPeriod(GetPredefinedFilterPeriod(TPredefinedFilter::pfPrevMonth));
  std::unique_ptr<TFieldDateTimeCondition> condition = resolver->CreateCondition();
  // Comparison 5 treats the two fields as a span of validity and asks whether it meets the period.
  // A null end counts as still open, so such a row is tested by its start alone.
  condition->SetComparison(5);
  EXPECT_EQ(condition->GetSqlText(),
            QStringLiteral("(data_od <= '2026-03-01' and (data_do is null or data_do >= "
                           "'2026-02-01'))"));
  // The same condition object can be switched: the text is made anew from the current comparison.
  // Here it is a half-open test of the first field, covering 1 to 28 February.
  condition->SetComparison(1);
  EXPECT_EQ(condition->GetSqlText(),
            QStringLiteral("(data_od >= '2026-02-01' and data_od < '2026-03-01')"));
}

}  // namespace

namespace {

// Adds nothing of its own; it lends the DataModelTest setup to the tests of this group.
class RangeConditionTest : public DataModelTest {};

// A date range of the filter form, read from its JSON as the form keeps it.
std::unique_ptr<TTableData> Range(const QString& json) {
  // Table 19 has to be the date range table, since the test below casts the result to
  // TDateTimeRangeTable without a check.
  std::unique_ptr<TTableData> range = CreateLayoutTable(19);
  range->AfterAssign();
  range->SetText(json);
  return range;
}

TEST_F(RangeConditionTest, AFormsDateRangeBecomesAConditionOverItsDays) {
  // Outlives the range, which later owns a definition pointing to this domain.
  TDateDomain dates;
  TDataDefinition from;
  from.Name = QStringLiteral("data");
  from.Domain = &dates;
  // "Z zakresu" (132) by days (133): the second day is inclusive.
  std::unique_ptr<TTableData> range =
      Range(QStringLiteral(R"({"id_sys_const_fk-date_period_type":"132",)"
                           R"("id_sys_const_fk-date_time_grain_type":"133",)"
                           R"("first_date":"2026-03-01","second_date":"2026-03-02"})"));
  std::unique_ptr<ICondition> condition = CreateEqualCondition(nullptr, &from, range.get(), 1);
  // Stops the test on null, since the next line dereferences the condition.
  ASSERT_NE(condition, nullptr);
  // The chosen days are 1 and 2 March; the inclusive second day becomes the exclusive bound 3
  // March.
  EXPECT_EQ(condition->GetSqlText(),
            QStringLiteral("(data >= '2026-03-01' and data < '2026-03-03')"));

  // A "period" condition tests the validity's end, the second field of the range.
  auto to = PMake<TDataDefinition>();
  to->Name = QStringLiteral("data_do");
  to->Domain = &dates;
  // The range takes over the definition, and the local pointer is empty afterwards. The cast is
  // unchecked and relies on the table number used in Range.
  static_cast<TDateTimeRangeTable*>(range.get())->SetFieldDefinitionOwned(std::move(to));
  condition = CreateEqualCondition(nullptr, &from, range.get(), 5);
  EXPECT_EQ(condition->GetSqlText(),
            QStringLiteral("(data <= '2026-03-03' and (data_do is null or data_do >= "
                           "'2026-03-01'))"));
  // Without a range there is nothing to test, and the result is null rather than an empty
  // condition, so callers have to check it.
  EXPECT_EQ(CreateEqualCondition(nullptr, &from, nullptr, 0), nullptr);
}

}  // namespace
