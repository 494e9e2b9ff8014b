#pragma once
// Dates and durations. A date is a day count since 1899-12-30 (whole part the day, fraction the
// time of day); 0 means no date. Durations are signed 64-bit milliseconds.

#include <QtCore/QString>
#include <QtCore/QStringView>

// Weekday names, Monday first: the short ones at 0..6, the long ones at 7..13.
inline constexpr QStringView DayNames[14] = {
    u"Pn",           u"Wt",     u"Śr",    u"Cz",       u"Pt",     u"So",     u"Nd",
    u"Poniedziałek", u"Wtorek", u"Środa", u"Czwartek", u"Piątek", u"Sobota", u"Niedziela"};
inline constexpr QStringView MonthNames[12] = {
    u"Styczeń", u"Luty",     u"Marzec",   u"Kwiecień",    u"Maj",      u"Czerwiec",
    u"Lipiec",  u"Sierpień", u"Wrzesień", u"Październik", u"Listopad", u"Grudzień"};
// The months as Polish writes them after a day's number ("14 grudnia"): the genitive, lower case.
inline constexpr QStringView MonthOfDayNames[12] = {
    u"stycznia", u"lutego",   u"marca",    u"kwietnia",     u"maja",      u"czerwca",
    u"lipca",    u"sierpnia", u"września", u"października", u"listopada", u"grudnia"};
inline constexpr QStringView MonthShortNames[12] = {u"Sty", u"Lut", u"Mar", u"Kwi", u"Maj", u"Cze",
                                                    u"Lip", u"Sie", u"Wrz", u"Paź", u"Lis", u"Gru"};
// Public holidays on fixed days: {month, day}.
inline constexpr int FixedHolidays[9][2] = {{1, 1},  {1, 6},   {5, 1},   {5, 3},  {8, 15},
                                            {11, 1}, {11, 11}, {12, 25}, {12, 26}};

// --- Protocol texts ---------------------------------------------------------------------------

// '' for 0; "yyyy-mm-dd" without time of day, else "yyyy-mm-dd hh:nn:ss".
QString DateToJsonText(double date);
// The same forms between single quotes (0 gives the date of day 0).
QString DateToSqlText(double date);
// "yyyy-mm-dd hh:nn:ss:zzz".
QString DateTimeToTextMs(double date);
// '' for 0; kind 0 DateToJsonText, 1 "yyyy-mm-dd hh:nn", 2 "yyyy-mm-dd hh:nn:ss", 3 "hh:nn",
// 4 "hh:nn:ss"; other kinds ''.
QString FormatDateByKind(int kind, double date);
// Year, month and day at fixed positions and an optional ":"-separated time from position 12;
// 0 for ''; EConvertError for anything that is not a date.
double JsonTextToDate(const QString& text);
// A time of day alone, "hh:nn" or "hh:nn:ss", as the fraction of day 0; false for any other text.
bool TimeTextToDate(const QString& text, double& date);

// --- Calendar ---------------------------------------------------------------------------------

int DaysInMonthOf(int year, int month);
// The day lowered to the month's last day when beyond it. EConvertError for a bad year or month.
double SafeEncodeDate(int year, int month, int day);
double AddMonths(int count, double date);
double SubtractMonths(int count, double date);
double StartOfQuarter(double date);
int QuarterOf(double date);
bool IsWeekend(double date);
// Sundays, the fixed holidays, Easter Monday and Corpus Christi.
bool IsPublicHoliday(int year, int month, int day);
bool IsHolidayDate(double date);
// Day of month, blank, CR, short weekday name (two-line column heads).
QString DayWithWeekdayText(double date);

// --- Durations -----------------------------------------------------------------------------------

qint64 MsToHours(qint64 ms);
qint64 MsToMinutes(qint64 ms);
void SplitMsToHoursMinutes(qint64 ms, qint64& hours, qint64& minutes);
qint64 HoursMinutesToMs(qint64 hours, qint64 minutes);
QString MsToHHMM(qint64 ms);
QString MsToHoursText(qint64 ms);
QString MsToDecimalHoursText(qint64 ms);
QString TwoDigits(qint64 value);
double IncMs(double date, qint64 ms);
// Whole milliseconds between the two dates, never negative.
qint64 MsBetween(double a, double b);
QString IntToTextOrEmpty(qint64 value);
// 0 for ''; EConvertError for a text that is not a whole number.
qint64 ParseInt64(const QString& text);
qint64 AddInt64(qint64 a, qint64 b);
// b - a.
qint64 SubInt64(qint64 a, qint64 b);
