/*
 * Computes the day intervals behind relative date filters, together with their Polish names and
 * descriptions. Dates travel as day numbers, become QDate for the calendar arithmetic and go back
 * as numbers. StartOf finds the beginning of a period and Add moves from there by whole periods;
 * ComputePeriod combines the two for each period type. The table of predefined rows is read both
 * ways, from a named filter to its period and from a period back to the name.
 */
#include "filters/DatePeriods.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <cmath>

#include "datamodel/FieldDst.h"
#include "filters/Conditions.h"

namespace {

// Day number 0. Whole days count from here, so 45000 is 15 March 2023, and the fraction of a
// number is the time of day.
const QDate kDayZero(1899, 12, 30);

// Floor rather than a cast, so that a number below zero also goes down to a whole day: -0.5 gives
// -1.
QDate ToDate(double day) { return kDayZero.addDays(qint64(std::floor(day))); }

double FromDate(const QDate& date) { return double(kDayZero.daysTo(date)); }

// The first day of the grain's period that holds the day.
QDate StartOf(TTimeGrain grain, const QDate& day) {
  switch (grain) {
    case TTimeGrain::tgWeek:
      // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Monday moves by 0 days and Sunday
      // back by 6.
      return day.addDays(1 - day.dayOfWeek());
    case TTimeGrain::tgMonth:
      return QDate(day.year(), day.month(), 1);
    case TTimeGrain::tgQuarter:
      // Integer division groups the months by three: August gives 7 / 3 * 3 + 1 = 7, so July.
      return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    case TTimeGrain::tgYear:
      return QDate(day.year(), 1, 1);
    case TTimeGrain::tgDay:
      break;
  }
  return day;
}

// Whole periods of the grain: months clip the day to the month's length.
QDate Add(TTimeGrain grain, const QDate& day, int units) {
  switch (grain) {
    case TTimeGrain::tgWeek:
      return day.addDays(7 * qint64(units));
    case TTimeGrain::tgMonth:
      // 31 January plus one month gives the last day of February. Starts that come from StartOf
      // are firsts of a month and are not clipped.
      return day.addMonths(units);
    case TTimeGrain::tgQuarter:
      return day.addMonths(3 * units);
    case TTimeGrain::tgYear:
      return day.addMonths(12 * units);
    case TTimeGrain::tgDay:
      break;
  }
  return day.addDays(units);
}

void Set(double& start, double& end, const QDate& from, const QDate& to) {
  start = FromDate(from);
  end = FromDate(to);
}

QString ShortDate(double day) { return QLocale().toString(ToDate(day), QLocale::ShortFormat); }

struct TPredefinedRow {
  const char* text;
  TTimeGrain grain;
  TFilterPeriodType type;
  int count;
};

using G = TTimeGrain;
using P = TFilterPeriodType;
// Indexed by the value of TPredefinedFilter, so the rows must keep the order of that enumeration.
// The count of 8 for today and the next 7 days needs TDateTimeConditionResolverUpgrade; the base
// resolver's "actual" gives today alone.
const TPredefinedRow kPredefined[kPredefinedFilterCount] = {
    {"Filtr Użytkownika", G::tgDay, P::ptRange, 1},
    {"Aktualny dzień", G::tgDay, P::ptActual, 1},
    {"Aktualny tydzień", G::tgWeek, P::ptActual, 1},
    {"Aktualny i poprzedni tydzień", G::tgWeek, P::ptLast, 2},
    {"Aktualny miesiąc", G::tgMonth, P::ptActual, 1},
    {"Poprzedni miesiąc", G::tgMonth, P::ptPrior, 1},
    {"Aktualny i poprzedni miesiąc", G::tgMonth, P::ptLast, 2},
    {"Wybrany miesiąc", G::tgDay, P::ptRange, 1},
    {"Aktualny kwartał", G::tgQuarter, P::ptActual, 1},
    {"Poprzedni kwartał", G::tgQuarter, P::ptPrior, 1},
    {"Aktualny rok", G::tgYear, P::ptActual, 1},
    {"Poprzedni rok", G::tgYear, P::ptPrior, 1},
    {"Dzisiaj, poprzednie oraz następne 3 dni", G::tgDay, P::ptBetween, 4},
    {"Dzisiaj i następne 7 dni", G::tgDay, P::ptActual, 8},
    {"Aktualny i poprzedni rok", G::tgYear, P::ptLast, 2},
};

bool IsUsersOwn(TPredefinedFilter filter) {
  return filter == TPredefinedFilter::pfUserFilter || filter == TPredefinedFilter::pfChosenMonth;
}

}  // namespace

QString PeriodTypeName(TFilterPeriodType type) {
  static const char* const names[] = {"Aktualny",  "Poprzednie", "Ostatnie", "Wybrany",
                                      "Z zakresu", "Następne",   "W okresie"};
  const int index = static_cast<int>(type);
  return index >= 0 && index < 7 ? QString::fromUtf8(names[index]) : QString();
}

QString TimeGrainName(TTimeGrain grain, bool plural) {
  static const char* const singular[] = {"Dzień", "Tydzień", "Miesiąc", "Kwartał", "Rok"};
  static const char* const plurals[] = {"Dni", "Tygodnie", "Miesiące", "Kwartały", "Lata"};
  const int index = static_cast<int>(grain);
  if (index < 0 || index >= 5) return QString();
  return QString::fromUtf8(plural ? plurals[index] : singular[index]);
}

QString PredefinedFilterText(TPredefinedFilter filter) {
  const int index = static_cast<int>(filter);
  // The enumeration is unsigned, so only the upper bound needs a test.
  return index < kPredefinedFilterCount ? QString::fromUtf8(kPredefined[index].text) : QString();
}

TDatePeriod GetPredefinedFilterPeriod(TPredefinedFilter filter) {
  TDatePeriod period;
  const int index = static_cast<int>(filter);
  if (IsUsersOwn(filter) || index >= kPredefinedFilterCount) return period;
  period.Grain = kPredefined[index].grain;
  period.Type = kPredefined[index].type;
  period.Count = kPredefined[index].count;
  return period;
}

quint16 PredefinedFilterMask(int workMode) {
  switch (workMode) {
    case 1:
      // Bits 1 to 11: from the current day to the previous year.
      return 0x0FFE;
    case 3:
      // Bits 1 to 5, 7, 12 and 13: the days, weeks and months without the current and previous
      // month together (bit 6), plus the two windows around today.
      return 0x30BE;
    default:
      // Bits 4 to 11: from the current month to the previous year, so no days or weeks.
      return 0x0FF0;
  }
}

QList<TPredefinedFilter> OfferedPredefinedFilters(int workMode) {
  using F = TPredefinedFilter;
  // This mode has its own display order and adds the user filter, whose bit 0 is in none of the
  // masks. The other eight entries are the bits of this mode's mask, so the two must change
  // together.
  if (workMode == 3)
    return {F::pfUserFilter,     F::pfActDay_3_3, F::pfActDay,    F::pfActDay_7,   F::pfActWeek,
            F::pfActAndPrevWeek, F::pfActMonth,   F::pfPrevMonth, F::pfChosenMonth};
  QList<TPredefinedFilter> offered;
  const quint16 mask = PredefinedFilterMask(workMode);
  for (int i = 0; i < kPredefinedFilterCount; ++i)
    if (mask & (1u << i)) offered.append(static_cast<TPredefinedFilter>(i));
  return offered;
}

TPredefinedFilter FindPredefinedFilter(quint16 mask, const TDatePeriod& period) {
  if (period.Grain == TTimeGrain::tgMonth && period.Type == TFilterPeriodType::ptPoint)
    return TPredefinedFilter::pfChosenMonth;
  // The table's periods are relative and hold no dates, so a single given date rules them all out.
  if (period.FirstDate == 0 && period.SecondDate == 0) {
    for (int i = 0; i < kPredefinedFilterCount; ++i) {
      if (!(mask & (1u << i))) continue;
      const TPredefinedRow& row = kPredefined[i];
      if (row.grain == period.Grain && row.type == period.Type && row.count == period.Count)
        return static_cast<TPredefinedFilter>(i);
    }
  }
  return TPredefinedFilter::pfUserFilter;
}

QString FormatPeriodDescription(const TDatePeriod& period) {
  QString text = PeriodTypeName(period.Type) + u' ';
  switch (period.Type) {
    case TFilterPeriodType::ptPrior:
    case TFilterPeriodType::ptLast:
      return text + QString::number(period.Count) + u' ' +
             TimeGrainName(period.Grain, true).toLower();
    case TFilterPeriodType::ptPoint:
      return text + TimeGrainName(period.Grain, false).toLower() + u' ' +
             ShortDate(period.FirstDate);
    case TFilterPeriodType::ptRange:
      return text + QStringLiteral("od ") + ShortDate(period.FirstDate) + QStringLiteral(" do ") +
             ShortDate(period.SecondDate);
    case TFilterPeriodType::ptActual:
      return text + TimeGrainName(period.Grain, false).toLower();
    case TFilterPeriodType::ptNext:
    case TFilterPeriodType::ptBetween:
      break;
  }
  return text;
}

// --- TDateTimeConditionResolver ------------------------------------------------------------------

void TDateTimeConditionResolver::SetPeriod(const TDatePeriod& period) {
  // Only the period is replaced. The field, the definitions and Today stay, so one resolver can
  // compute several periods in turn.
  Grain = period.Grain;
  PeriodType = period.Type;
  Count = period.Count;
  FirstDate = period.FirstDate;
  SecondDate = period.SecondDate;
}

double TDateTimeConditionResolver::GetToday() const {
  // A given Today loses its time of day. Without one the clock is read on each call, so a resolver
  // that is kept moves on with the date.
  return Today != 0 ? std::floor(Today) : FromDate(QDate::currentDate());
}

void TDateTimeConditionResolver::CurrentPeriodOf(double day, double& start, double& end) {
  const QDate from = StartOf(Grain, ToDate(day));
  Set(start, end, from, Add(Grain, from, 1));
}

void TDateTimeConditionResolver::NextPeriods(double& start, double& end) {
  const QDate from = StartOf(Grain, ToDate(GetToday()));
  Set(start, end, from, Add(Grain, from, Count));
}

void TDateTimeConditionResolver::ComputePeriod(double& start, double& end) {
  const int n = Count;
  const QDate today = ToDate(GetToday());
  const QDate current = StartOf(Grain, today);
  // The actual, point and next types go through the virtual methods and so depend on the
  // resolver's class; the others give the same result in both.
  switch (PeriodType) {
    case TFilterPeriodType::ptActual:
      CurrentPeriodOf(GetToday(), start, end);
      return;
    case TFilterPeriodType::ptPrior:
      // With months and a count of 2 on 18 March 2026 this is 1 January to 1 March: the current
      // month is outside.
      Set(start, end, Add(Grain, current, -n), current);
      return;
    case TFilterPeriodType::ptLast:
      // The current period counts as one of the n: with months and a count of 2 on 18 March 2026
      // this is 1 February to 1 April.
      Set(start, end, Add(Grain, current, 1 - n), Add(Grain, current, 1));
      return;
    case TFilterPeriodType::ptPoint:
      CurrentPeriodOf(FirstDate, start, end);
      return;
    case TFilterPeriodType::ptRange:
      // The dates stand as the user gave them, also in the wrong order.
      start = FirstDate;
      // The last day belongs to the range, so the exclusive end is one day later: 10 to 12 becomes
      // [10, 13).
      end = SecondDate + 1;
      return;
    case TFilterPeriodType::ptNext:
      NextPeriods(start, end);
      return;
    case TFilterPeriodType::ptBetween:
      // Days are symmetric around today: a count of 4 on 18 March gives 15 March to 22 March, the
      // end excluded, so 3 days either side. Quarters stop after the current one. Other grains
      // take n periods before the current one and n - 1 after it.
      if (Grain == TTimeGrain::tgDay)
        Set(start, end, today.addDays(1 - n), today.addDays(n));
      else if (Grain == TTimeGrain::tgQuarter)
        Set(start, end, Add(Grain, current, -n), Add(Grain, current, 1));
      else
        Set(start, end, Add(Grain, current, -n), Add(Grain, current, n));
      return;
  }
  start = end = 0;
}

std::unique_ptr<TFieldDateTimeCondition> TDateTimeConditionResolver::CreateCondition() {
  double start = 0;
  double end = 0;
  ComputePeriod(start, end);
  TDataDefinition* definition = Field ? Field->GetFieldDefinition() : FieldDefinition;
  return TFieldDateTimeCondition::CreatePeriodForDefinition(definition, SecondFieldDefinition,
                                                            start, end);
}

// --- TDateTimeConditionResolverUpgrade -----------------------------------------------------------

void TDateTimeConditionResolverUpgrade::CurrentPeriodOf(double day, double& start, double& end) {
  // With days and a count of 8 on 18 March the end is 26 March, so today and seven more days.
  // ComputePeriod sends the point type here too, with FirstDate as the day, so the count also
  // widens a point.
  const QDate from = StartOf(Grain, ToDate(day));
  // A quarter is one quarter whatever the count.
  Set(start, end, from, Add(Grain, from, Grain == TTimeGrain::tgQuarter ? 1 : Count));
}

void TDateTimeConditionResolverUpgrade::NextPeriods(double& start, double& end) {
  // With months and a count of 2 on 18 March 2026 this is 1 April to 1 June.
  const QDate from = Add(Grain, StartOf(Grain, ToDate(GetToday())), 1);
  Set(start, end, from, Add(Grain, from, Count));
}
