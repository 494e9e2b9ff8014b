/*
 * Turns day-count dates into texts and calendar values and back, and formats millisecond
 * durations. Functions that need year, month, day or clock values get them from Decode, which
 * rounds to whole milliseconds once, so they agree on the day and time. The way back goes through
 * DaysOf, after the year, month and day have been checked. Bad dates raise EConvertError, while
 * TimeTextToDate reports failure by its result. No function keeps state between calls.
 */
#include "foundation/libDate.h"

#include <QtCore/QDate>
#include <cmath>
#include <cstdio>

#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

constexpr qint64 kMsPerDay = 86400000;
// Julian day number of 1899-12-30, day 0 of the date count.
constexpr qint64 kDayZero = 2415019;

struct TDateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, ms = 0;
  // Zero means the date has no time of day. Texts are chosen by this rounded value, so a fraction
  // under half a millisecond does not print a time.
  qint64 msOfDay = 0;
  QDate date;
};

// The whole part is the day, the fraction's magnitude the time of day, rounded to milliseconds.
TDateParts Decode(double value) {
  TDateParts parts;
  // Truncation and magnitude matter before day 0: -1.25 is day -1 at 06:00, not day -2 at 18:00.
  double whole = std::trunc(value);
  qint64 days = static_cast<qint64>(whole);
  qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
  // Rounding can reach a full day: a fraction just under 1 becomes 86400000 ms, which is midnight
  // of the next day and not hour 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++days;
  }
  parts.date = QDate::fromJulianDay(kDayZero + days);
  parts.year = parts.date.year();
  parts.month = parts.date.month();
  parts.day = parts.date.day();
  parts.msOfDay = ms;
  parts.hour = int(ms / 3600000);
  parts.minute = int(ms / 60000 % 60);
  parts.second = int(ms / 1000 % 60);
  parts.ms = int(ms % 1000);
  return parts;
}

double DaysOf(const QDate& date) { return double(date.toJulianDay() - kDayZero); }

double TimeFractionOf(double value) { return std::fabs(value - std::trunc(value)); }

QString Pad(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

QString DatePart(const TDateParts& p) {
  return Pad(p.year, 4) + u'-' + Pad(p.month, 2) + u'-' + Pad(p.day, 2);
}

QString TimePart(const TDateParts& p, bool seconds) {
  QString text = Pad(p.hour, 2) + u':' + Pad(p.minute, 2);
  if (seconds) text += u':' + Pad(p.second, 2);
  return text;
}

[[noreturn]] void BadDate(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' nie jest poprawną datą").arg(text));
}

// The whole text is passed only for the error message. The range test comes before the cast so
// that a huge number is refused instead of being cut down to a plausible int.
int ReadDatePart(const QString& whole, const QString& part) {
  qint64 value = 0;
  if (!TryTextToInt64(part, value) || value < INT32_MIN || value > INT32_MAX) BadDate(whole);
  return int(value);
}

// The Gregorian Easter computation in integer arithmetic. For 2024: a = 10, h = 4, l = 5, m = 0,
// so n = 123; 123 / 31 = 3 and 123 % 31 + 1 = 31 give 31 March.
QDate EasterSunday(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int n = h + l - 7 * m + 114;
  return QDate(year, n / 31, n % 31 + 1);
}

double MoveMonths(int count, double date) {
  TDateParts p = Decode(date);
  // Months are counted in one number, so year changes need no special case. January 2024 less one
  // month is 24287, which gives 2023 and month 12. From 31 January 2024 plus one month,
  // SafeEncodeDate lowers the day to 29 February.
  int total = p.year * 12 + (p.month - 1) + count;
  int year = total / 12, month = total % 12 + 1;
  return SafeEncodeDate(year, month, p.day) + TimeFractionOf(date);
}

}  // namespace

// --- Protocol texts ---------------------------------------------------------------------------

QString DateToJsonText(double date) {
  if (date == 0) return QString();
  TDateParts p = Decode(date);
  if (p.msOfDay == 0) return DatePart(p);
  return DatePart(p) + u' ' + TimePart(p, true);
}

QString DateToSqlText(double date) {
  TDateParts p = Decode(date);
  QString text = p.msOfDay == 0 ? DatePart(p) : DatePart(p) + u' ' + TimePart(p, true);
  return u'\'' + text + u'\'';
}

QString DateTimeToTextMs(double date) {
  TDateParts p = Decode(date);
  return DatePart(p) + u' ' + TimePart(p, true) + u':' + Pad(p.ms, 3);
}

QString FormatDateByKind(int kind, double date) {
  if (date == 0) return QString();
  TDateParts p = Decode(date);
  switch (kind) {
    case 0:
      return DateToJsonText(date);
    case 1:
      return DatePart(p) + u' ' + TimePart(p, false);
    case 2:
      return DatePart(p) + u' ' + TimePart(p, true);
    case 3:
      return TimePart(p, false);
    case 4:
      return TimePart(p, true);
    default:
      return QString();
  }
}

bool TimeTextToDate(const QString& text, double& date) {
  const QStringList parts = text.trimmed().split(u':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  const int limits[3] = {23, 59, 59};
  int seconds = 0;
  for (int i = 0; i < parts.size(); ++i) {
    // Up to two digits per part, so "8:05" is accepted and "008:05" is not.
    bool ok = false;
    const int number = parts[i].toInt(&ok);
    if (!ok || parts[i].size() > 2 || number < 0 || number > limits[i]) return false;
    // Folds the parts in base 60. "8:05" gives 8 * 60 + 5 = 485, still in minutes, which is why
    // two parts need one more factor of 60 below. The output is written only on success.
    seconds = seconds * 60 + number;
  }
  if (parts.size() == 2) seconds *= 60;
  date = double(seconds) / 86400.0;
  return true;
}

double JsonTextToDate(const QString& text) {
  if (text.isEmpty()) return 0;
  int year = ReadDatePart(text, text.mid(0, 4));
  int month = ReadDatePart(text, text.mid(5, 2));
  int day = ReadDatePart(text, text.mid(8, 2));
  // DaysInMonthOf gives 0 for an impossible month, and the day is tested against the real month
  // length, so the QDate below is always valid.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonthOf(year, month))
    BadDate(text);
  double result = DaysOf(QDate(year, month, day));
  if (text.size() > 10) {
    // The character at index 10 is skipped unread, so a blank and a "T" both serve as separator.
    // Missing minutes or seconds count as 0 and parts after the third are ignored, so the
    // milliseconds of DateTimeToTextMs are dropped.
    QStringList parts = text.mid(11).split(u':');
    int hour = ReadDatePart(text, parts.value(0));
    int minute = parts.size() > 1 ? ReadDatePart(text, parts.at(1)) : 0;
    int second = parts.size() > 2 ? ReadDatePart(text, parts.at(2)) : 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
      BadDate(text);
    // "2024-02-29 06:00:00" ends as 45351.25.
    result += double(hour * 3600 + minute * 60 + second) / 86400.0;
  }
  return result;
}

// --- Calendar ---------------------------------------------------------------------------------

int DaysInMonthOf(int year, int month) {
  // An impossible year or month gives 0, which callers use as their sign of a bad date.
  QDate first(year, month, 1);
  return first.isValid() ? first.daysInMonth() : 0;
}

double SafeEncodeDate(int year, int month, int day) {
  int last = DaysInMonthOf(year, month);
  // QDate accepts years outside 1 to 9999, so the range is tested here. A day below 1 is an error,
  // unlike one past the month's end.
  if (year < 1 || year > 9999 || last == 0 || day < 1)
    throw EConvertError(QStringLiteral("Niepoprawna data: %1-%2-%3").arg(year).arg(month).arg(day));
  return DaysOf(QDate(year, month, qMin(day, last)));
}

// A zero or negative count returns the date unchanged; going back is left to SubtractMonths, which
// ignores such counts in the same way.
double AddMonths(int count, double date) { return count <= 0 ? date : MoveMonths(count, date); }

double SubtractMonths(int count, double date) {
  return count <= 0 ? date : MoveMonths(-count, date);
}

double StartOfQuarter(double date) {
  TDateParts p = Decode(date);
  // Integer division drops to the quarter's first month: August gives 7 / 3 * 3 + 1 = 7, July. The
  // time of day is dropped.
  return DaysOf(QDate(p.year, (p.month - 1) / 3 * 3 + 1, 1));
}

int QuarterOf(double date) { return (Decode(date).month - 1) / 3 + 1; }

// Qt numbers the weekdays from 1 for Monday to 7 for Sunday.
bool IsWeekend(double date) { return Decode(date).date.dayOfWeek() >= 6; }

bool IsPublicHoliday(int year, int month, int day) {
  QDate date(year, month, day);
  if (!date.isValid()) return false;
  if (date.dayOfWeek() == 7) return true;
  for (const auto& holiday : FixedHolidays)
    if (holiday[0] == month && holiday[1] == day) return true;
  QDate easter = EasterSunday(year);
  // Easter itself is a Sunday and was caught above. Corpus Christi falls 60 days after it: 31
  // March 2024 leads to 30 May.
  return date == easter.addDays(1) || date == easter.addDays(60);
}

bool IsHolidayDate(double date) {
  TDateParts p = Decode(date);
  return IsPublicHoliday(p.year, p.month, p.day);
}

QString DayWithWeekdayText(double date) {
  TDateParts p = Decode(date);
  return QString::number(p.day) + u' ' + u'\r' + DayNames[p.date.dayOfWeek() - 1].toString();
}

// --- Durations -----------------------------------------------------------------------------------

qint64 MsToHours(qint64 ms) { return ms / 3600000; }

qint64 MsToMinutes(qint64 ms) { return ms / 60000; }

// Minutes come from what the whole hours leave, so they stay below 60, and remaining seconds are
// dropped. Division truncates toward zero, so a negative duration gives parts that are zero or
// negative.
void SplitMsToHoursMinutes(qint64 ms, qint64& hours, qint64& minutes) {
  hours = MsToHours(ms);
  minutes = MsToMinutes(ms - hours * 3600000);
}

qint64 HoursMinutesToMs(qint64 hours, qint64 minutes) { return hours * 3600000 + minutes * 60000; }

QString MsToHHMM(qint64 ms) {
  // Split by magnitude with one sign in front: -5400000 gives "-01:30", not a minus on both parts.
  qint64 magnitude = ms < 0 ? -ms : ms;
  qint64 hours = 0, minutes = 0;
  SplitMsToHoursMinutes(magnitude, hours, minutes);
  return (ms < 0 ? QStringLiteral("-") : QString()) + TwoDigits(hours) + u':' + TwoDigits(minutes);
}

QString MsToHoursText(qint64 ms) {
  qint64 hours = 0, minutes = 0;
  SplitMsToHoursMinutes(ms, hours, minutes);
  QString text = QString::number(hours);
  // Full hours show no minutes: 7200000 gives "2" and 5400000 gives "1:30".
  if (minutes > 0) text += u':' + TwoDigits(minutes);
  return text;
}

QString MsToDecimalHoursText(qint64 ms) {
  qint64 hours = 0, minutes = 0;
  SplitMsToHoursMinutes(ms, hours, minutes);
  // The digits of minutes / 60 after the decimal separator, 15 significant digits at most.
  char buffer[64];
  // Only the digits after the point are kept: 90 minutes give 0.5 and so "1,5", 63 minutes give
  // 0.05 and so "1,05". Full hours print as "0" without a point, hence the fixed "0" below.
  std::snprintf(buffer, sizeof buffer, "%.15g", double(minutes) / 60.0);
  QString fraction = QString::fromLatin1(buffer);
  qsizetype point = fraction.indexOf(u'.');
  fraction = point < 0 ? QStringLiteral("0") : fraction.mid(point + 1);
  return QString::number(hours) + u',' + fraction;
}

// Pads without cutting, so 100 hours stay "100".
QString TwoDigits(qint64 value) {
  return (value >= 0 && value < 10 ? QStringLiteral("0") : QString()) + QString::number(value);
}

double IncMs(double date, qint64 ms) { return date + double(ms) / double(kMsPerDay); }

qint64 MsBetween(double a, double b) {
  // Each date is rounded to whole milliseconds before subtracting, so the tiny errors of day
  // fractions do not reach the difference.
  qint64 difference = std::llround(a * double(kMsPerDay)) - std::llround(b * double(kMsPerDay));
  return difference < 0 ? -difference : difference;
}

QString IntToTextOrEmpty(qint64 value) { return value == 0 ? QString() : QString::number(value); }

qint64 ParseInt64(const QString& text) { return TextToInt64(text); }

qint64 AddInt64(qint64 a, qint64 b) { return a + b; }

qint64 SubInt64(qint64 a, qint64 b) { return b - a; }
