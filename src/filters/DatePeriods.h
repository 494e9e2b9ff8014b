#pragma once
// Relative date periods (the current month, the last 2 weeks, today and 3 days either side)
// and the rule that turns one into a half-open interval [start, end) of date-times each time a
// condition is built. Weeks start on Monday, quarters in January, April, July and October.
// Dates are date-time numbers (days as the integer part); 0 means not given.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "foundation/libGlobalType.h"
#include "platform/PObject.h"

class TDataDefinition;
class TFieldDstAbs;
class TFieldDateTimeCondition;

// The periods date filters offer by name.
enum class TPredefinedFilter : quint8 {
  pfUserFilter,
  pfActDay,
  pfActWeek,
  pfActAndPrevWeek,
  pfActMonth,
  pfPrevMonth,
  pfActAndPrevMonth,
  pfChosenMonth,
  pfActQuarter,
  pfPrevQuarter,
  pfActYear,
  pfPrevYear,
  pfActDay_3_3,
  pfActDay_7,
  pfActAndPrevYear,
};
constexpr int kPredefinedFilterCount = 15;

struct TDatePeriod {
  TTimeGrain Grain = TTimeGrain::tgDay;
  TFilterPeriodType Type = TFilterPeriodType::ptRange;
  int Count = 1;
  double FirstDate = 0;
  double SecondDate = 0;
};

QString PeriodTypeName(TFilterPeriodType type);
QString TimeGrainName(TTimeGrain grain, bool plural);
QString PredefinedFilterText(TPredefinedFilter filter);
// The named period; the user's own (user filter, chosen month) and unknown values give a range
// of one day without dates.
TDatePeriod GetPredefinedFilterPeriod(TPredefinedFilter filter);
// The periods a date filter's work mode recognises, one bit per value; a mode without a mask of
// its own recognises what mode 2 does.
quint16 PredefinedFilterMask(int workMode);
// The periods the work mode offers, in list order.
QList<TPredefinedFilter> OfferedPredefinedFilters(int workMode);
// A month point is the chosen month whatever the mask; else the first recognised value with the
// same grain, type and count and no dates; else the user's own filter.
TPredefinedFilter FindPredefinedFilter(quint16 mask, const TDatePeriod& period);
// "Poprzednie 3 miesiące", "Wybrany miesiąc 01.03.2026", "Z zakresu od … do …", dates in the
// short date form.
QString FormatPeriodDescription(const TDatePeriod& period);

// Turns a period into an interval and a date-time condition on a field. The base resolver's
// "actual" is one period whatever the count and its "next" begins with the current period.
class TDateTimeConditionResolver : public TPObject {
public:
  template <class TResolver = TDateTimeConditionResolver>
  static std::unique_ptr<TResolver> CreateForField(TFieldDstAbs* field) {
    auto resolver = PMake<TResolver>();
    resolver->Field = field;
    return resolver;
  }
  template <class TResolver = TDateTimeConditionResolver>
  static std::unique_ptr<TResolver> CreateForDefinition(TDataDefinition* definition) {
    auto resolver = PMake<TResolver>();
    resolver->FieldDefinition = definition;
    return resolver;
  }

  void SetPeriod(const TDatePeriod& period);
  // [start, end) of the period, relative to today.
  void ComputePeriod(double& start, double& end);
  // A new condition on the field (or the definition without one) over the computed period; the
  // caller owns it and sets its comparison.
  virtual std::unique_ptr<TFieldDateTimeCondition> CreateCondition();

  TTimeGrain Grain = TTimeGrain::tgDay;
  TFilterPeriodType PeriodType = TFilterPeriodType::ptRange;
  double SecondDate = 0;
  double FirstDate = 0;
  int Count = 1;
  TFieldDstAbs* Field = nullptr;
  TDataDefinition* FieldDefinition = nullptr;
  // The end of a validity, for a "period" condition; nil for none.
  TDataDefinition* SecondFieldDefinition = nullptr;
  TPredefinedFilter Predefined = TPredefinedFilter::pfUserFilter;
  // The day periods are relative to; 0 is the clock's today.
  double Today = 0;

protected:
  // The period of the grain that holds the day.
  virtual void CurrentPeriodOf(double day, double& start, double& end);
  // The count's periods from the current one on.
  virtual void NextPeriods(double& start, double& end);
  double GetToday() const;
};

// The variant whose "actual" spans the count's periods from the current one (today and the
// next 7 days) and whose "next" begins after the current period.
class TDateTimeConditionResolverUpgrade : public TDateTimeConditionResolver {
protected:
  void CurrentPeriodOf(double day, double& start, double& end) override;
  void NextPeriods(double& start, double& end) override;
};
