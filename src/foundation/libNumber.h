#pragma once
// Numbers as texts: the form written into JSON ("." as decimal separator), the forms shown to
// users (the user's locale), reading typed and received number texts, rounding and colour shading.
// Colours are $00BBGGRR integers; negative ones name system colours.

#include <QtCore/QString>

// --- Writing numbers ------------------------------------------------------------------------

// Shortest general form by magnitude (10, 12 or 15 significant digits); tiny values in fixed
// form with 10 decimals and thousand separators; the locale's decimal separator.
QString FormatFloatAuto(double x);
// '' for 0, else FormatFloatAuto with "." as decimal separator: the JSON form.
QString FormatNumber(double x);
QString GetFractionDigitsText(double x);
QString GetIntegerPartText(double x);
// Thousand separators and exactly `decimals` decimals.
QString FormatFixed(int decimals, double x);
// FormatFixed with the decimals of a number kind (precision of a field).
QString FormatNumberByKind(int kind, double x);
QString Int64ToTextOrEmpty(qint64 value);
// Whether the text is the number as QString::number writes it, found without making that text.
bool IsDecimalTextOf(QStringView text, qint64 number);
QString BoolToText(bool flag);

// The default locale's decimal separator and thousand separator. Each call asks a new QLocale
// (the default may change at any time), which costs more than formatting a number; while a
// TNumberSignsScope lives on the thread they are those read when it began.
struct TNumberSigns {
  QString decimalPoint;
  QString group;
  // Nonzero for the signs of a TNumberSignsScope and never the same for two of them, so that
  // what a reader made of the signs stands as long as it is the same; 0 for signs read anew.
  quint64 scope = 0;
};
// Valid until the next call on the thread.
const TNumberSigns& LocaleNumberSigns();
// For work that formats many numbers in a row and changes no locale meanwhile.
class TNumberSignsScope {
public:
  TNumberSignsScope();
  ~TNumberSignsScope();
  TNumberSignsScope(const TNumberSignsScope&) = delete;
  TNumberSignsScope& operator=(const TNumberSignsScope&) = delete;

private:
  TNumberSigns FSigns;
  const TNumberSigns* FOuter;
};

// --- Reading numbers ------------------------------------------------------------------------

// "." read as the locale's decimal separator, thousand separators removed; 0 when unreadable.
double TextToNumber(const QString& text);
// As TextToNumber, with "," and "." both decimal separators and blanks removed.
double TextToNumberLoose(const QString& text);
QString NormalizeNumberText(const QString& text);
qint64 TextToInt64Safe(const QString& text);
// The text before its first "." as a whole number; 0 for ''; EConvertError when unreadable.
qint64 TextToInt64Trunc(const QString& text);

// --- Arithmetic and colours -------------------------------------------------------------------

// Halves away from zero.
double RoundDecimals(int decimals, double x);
// a * b / c on values rounded to 4 decimals, c = 0 taken as 1, result rounded to 2 decimals.
double MulDivRound(double a, double b, double c);
int ShiftColor(int color, int amount);
int DarkenColor(int color, int amount);
int LightenColor(int color, int amount);
