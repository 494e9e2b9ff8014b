/*
 * Checks the date library, where a moment is a double: whole days since 1899-12-30 plus the time
 * as a fraction of a day. The tests cover protocol texts in both directions, month arithmetic,
 * Polish holidays, durations in milliseconds and the name tables. Day() and At() build the moments
 * the tables use, by adding a time to a date. Computed moments are compared with a small
 * tolerance, texts exactly.
 */
#include <gtest/gtest.h>

#include "foundation/libDate.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"

namespace {
// SafeEncodeDate() lowers a day past the month's end to the last one, so a mistyped day in a table
// here would not raise an error.
double Day(int year, int month, int day) { return SafeEncodeDate(year, month, day); }
// The result is a part of a day to be added to Day(): 12:30 is 45000 seconds, or about 0.52.
double At(int hour, int minute, int second = 0) {
  return (hour * 3600 + minute * 60 + second) / 86400.0;
}
}  // namespace

TEST(Date, DayCountStartsAt18991230) {
  EXPECT_EQ(Day(1899, 12, 30), 0);
  EXPECT_EQ(Day(2018, 5, 1), 43221);
  EXPECT_EQ(DateToJsonText(1), "1899-12-31");
}

TEST(Date, ProtocolTexts) {
  const double may = Day(2018, 5, 1);
  // Seconds are cut, not rounded: 23:59:59.999 stays 23:59:59 and does not move to the next day.
  // Day 0 counts as no date in the JSON text only; the SQL and millisecond texts still print
  // 1899-12-30.
  const struct {
    double date;
    QString json, sql, ms;
  } cases[] = {
      {may, "2018-05-01", "'2018-05-01'", "2018-05-01 00:00:00:000"},
      {may + At(12, 30), "2018-05-01 12:30:00", "'2018-05-01 12:30:00'", "2018-05-01 12:30:00:000"},
      {may + At(23, 59, 59) + 0.999 / 86400, "2018-05-01 23:59:59", "'2018-05-01 23:59:59'",
       "2018-05-01 23:59:59:999"},
      {0, "", "'1899-12-30'", "1899-12-30 00:00:00:000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToJsonText(c.date), c.json) << c.date;
    EXPECT_EQ(DateToSqlText(c.date), c.sql) << c.date;
    EXPECT_EQ(DateTimeToTextMs(c.date), c.ms) << c.date;
  }
  const double moment = may + At(7, 5, 9);
  // The position in the array is the kind. Kinds 3 and 4 give the time alone, and kind 5 gives an
  // empty text.
  const QString byKind[] = {
      "2018-05-01 07:05:09", "2018-05-01 07:05", "2018-05-01 07:05:09", "07:05", "07:05:09", ""};
  for (int kind = 0; kind < 6; ++kind)
    EXPECT_EQ(FormatDateByKind(kind, moment), byKind[kind]) << kind;
  EXPECT_EQ(FormatDateByKind(3, 0), "");
}

TEST(Date, ReadingProtocolTexts) {
  const double may = Day(2018, 5, 1);
  // An empty text reads as day 0, the reverse of DateToJsonText(). Slashes are accepted and
  // milliseconds dropped, but parts without a leading zero and a blank with no time after it are
  // refused. February 29 of 2018 is an error here, not lowered to the 28th.
  const struct {
    QString text;
    bool readable;
    double date;
  } cases[] = {
      {"", true, 0},
      {"2018-05-01", true, may},
      {"2018-05-01 07:05", true, may + At(7, 5)},
      {"2018-05-01 13:45:30", true, may + At(13, 45, 30)},
      {"2018-05-01 13:45:30:250", true, may + At(13, 45, 30)},
      {"2018/05/01", true, may},
      {"2018-02-29", false, 0},
      {"2018-13-01", false, 0},
      {"2018-05-01 24:00", false, 0},
      {"2018-05-01 ", false, 0},
      {"2018-05-01 12:xx", false, 0},
      {"2018-5-1", false, 0},
      {"abc", false, 0},
  };
  for (const auto& c : cases) {
    // The tolerance of 1e-9 day is under a tenth of a millisecond, so keeping the 250 milliseconds
    // of one case would fail.
    if (c.readable)
      EXPECT_NEAR(JsonTextToDate(c.text), c.date, 1e-9) << c.text.toStdString();
    else
      EXPECT_THROW(JsonTextToDate(c.text), EConvertError) << c.text.toStdString();
  }
}

TEST(Date, MonthSteps) {
  // The number of months comes first, then the date. A day the target month lacks becomes its last
  // day, so January 31 plus one month is February 28, or 29 in 2020. Going back takes
  // SubtractMonths(), since AddMonths() leaves the date alone for a negative count.
  const struct {
    const char* name;
    double result, expected;
  } cases[] = {
      {"end of January to February", AddMonths(1, Day(2019, 1, 31)), Day(2019, 2, 28)},
      {"leap year", AddMonths(1, Day(2020, 1, 31)), Day(2020, 2, 29)},
      {"time of day survives", AddMonths(1, Day(2019, 1, 31) + At(10, 15)),
       Day(2019, 2, 28) + At(10, 15)},
      {"across the year", AddMonths(14, Day(2019, 11, 30)), Day(2021, 1, 30)},
      {"two back from March", SubtractMonths(2, Day(2019, 3, 31)), Day(2019, 1, 31)},
      {"back across the year", SubtractMonths(3, Day(2019, 2, 28)), Day(2018, 11, 28)},
      {"0 changes nothing", AddMonths(0, Day(2019, 1, 31)), Day(2019, 1, 31)},
      {"negative changes nothing", AddMonths(-2, Day(2019, 1, 31)), Day(2019, 1, 31)},
      {"quarter start", StartOfQuarter(Day(2019, 8, 17) + At(9, 0)), Day(2019, 7, 1)},
      {"safe day", SafeEncodeDate(2019, 4, 31), Day(2019, 4, 30)},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.result, c.expected, 1e-9) << c.name;
  EXPECT_EQ(QuarterOf(Day(2019, 3, 31)), 1);
  EXPECT_EQ(QuarterOf(Day(2019, 10, 1)), 4);
  // Years divisible by 100 are leap years only when 400 divides them too, so 2000 has the day and
  // 1900 does not.
  EXPECT_EQ(DaysInMonthOf(2000, 2), 29);
  EXPECT_EQ(DaysInMonthOf(1900, 2), 28);
  // Only the day is adjusted; a month out of range throws.
  EXPECT_THROW(SafeEncodeDate(2019, 13, 1), EConvertError);
}

TEST(Date, Holidays) {
  // The movable days depend on Easter: Monday is one day after it and Corpus Christi 60 days
  // after. From 2018-04-01 that gives 2018-05-31, and from 2024-03-31 it gives 2024-05-30. Holiday
  // and weekend are separate answers, and a day can be both.
  const struct {
    int year, month, day;
    bool holiday, weekend;
  } cases[] = {
      {2018, 4, 2, true, false},    // Easter Monday
      {2018, 5, 31, true, false},   // Corpus Christi
      {2018, 3, 30, false, false},  // a Friday
      {2018, 4, 1, true, true},     // Easter Sunday
      {2018, 4, 7, false, true},    // a Saturday
      {2019, 1, 6, true, true},     // a fixed day on a Sunday
      {2019, 11, 11, true, false},  // a fixed day
      {2024, 5, 3, true, false},    // a fixed day
      {2024, 3, 31, true, true},    // Easter Sunday
      {2024, 4, 1, true, false},    // Easter Monday
      {2024, 5, 30, true, false},   // Corpus Christi
      {2024, 5, 29, false, false},
  };
  for (const auto& c : cases) {
    const std::string at =
        std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
    EXPECT_EQ(IsPublicHoliday(c.year, c.month, c.day), c.holiday) << at;
    // Eight o'clock is added to show that the time of day does not change the answer.
    EXPECT_EQ(IsHolidayDate(Day(c.year, c.month, c.day) + At(8, 0)), c.holiday) << at;
    EXPECT_EQ(IsWeekend(Day(c.year, c.month, c.day)), c.weekend) << at;
  }
  // A day that does not exist is simply no holiday; nothing is thrown.
  EXPECT_FALSE(IsPublicHoliday(2019, 2, 30));
  EXPECT_EQ(DayWithWeekdayText(Day(2018, 5, 2)), "2 \rŚr");
}

TEST(Date, Durations) {
  const struct {
    qint64 ms;
    QString hhmm, hours, decimal;
  } cases[] = {
      {5400000, "01:30", "1:30", "1,5"}, {7200000, "02:00", "2", "2,0"},
      {900000, "00:15", "0:15", "0,25"}, {36600000, "10:10", "10:10", "10,166666666666667"},
      {0, "00:00", "0", "0,0"},          {-5400000, "-01:30", "-1", "-1,5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MsToHHMM(c.ms), c.hhmm) << c.ms;
    EXPECT_EQ(MsToHoursText(c.ms), c.hours) << c.ms;
    EXPECT_EQ(MsToDecimalHoursText(c.ms), c.decimal) << c.ms;
  }
  qint64 hours = 0, minutes = 0;
  // The 59999 milliseconds are one short of a minute, so they must be dropped and not rounded up
  // to 26.
  SplitMsToHoursMinutes(HoursMinutesToMs(3, 25) + 59999, hours, minutes);
  EXPECT_EQ(hours, 3);
  EXPECT_EQ(minutes, 25);
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(12), "12");
  const double start = Day(2018, 5, 1) + At(8, 0);
  // The distance is positive whichever moment comes first: here the earlier one, below the later
  // one.
  EXPECT_EQ(MsBetween(start, IncMs(start, 1000)), 1000);
  EXPECT_EQ(MsBetween(IncMs(start, 86400000LL * 3 + 1), start), 86400000LL * 3 + 1);
  EXPECT_EQ(IntToTextOrEmpty(0), "");
  EXPECT_EQ(ParseInt64(""), 0);
  EXPECT_EQ(ParseInt64("-42"), -42);
  EXPECT_THROW(ParseInt64("4x"), EConvertError);
  EXPECT_EQ(AddInt64(2, 3), 5);
  EXPECT_EQ(SubInt64(2, 3), 1);
}

TEST(Date, NameTables) {
  // The short and full weekday names share one table that starts on Monday: 2 is the short
  // Wednesday and 13 the full Sunday. Months also count from 0, so October is 9.
  EXPECT_EQ(DayNames[2], u"Śr");
  EXPECT_EQ(DayNames[13], u"Niedziela");
  EXPECT_EQ(MonthNames[9], u"Październik");
  EXPECT_EQ(MonthShortNames[9], u"Paź");
}
