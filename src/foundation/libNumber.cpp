/*
 * Writes numbers as text, reads them back, rounds on decimal digits and shifts colours.
 * FormatFloatAuto chooses a precision by size and hands over to a fixed or a general notation;
 * FormatFixed and FormatNumberByKind build on its digits or on a scaled integer. The
 * floating-point readers first bring the text to one decimal sign without thousand separators and
 * then share one strict parser, giving 0 for text it refuses. The locale's signs come from
 * LocaleNumberSigns, which a TNumberSignsScope holds fixed for its thread.
 */
#include "foundation/libNumber.h"

#include <QtCore/QLocale>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

// Points into the innermost living scope object of this thread, null outside any. Scopes must
// therefore end in reverse order, on the thread that made them.
thread_local const TNumberSigns* scopedSigns = nullptr;

QChar LocaleDecimal() {
  const QString& point = LocaleNumberSigns().decimalPoint;
  return point.isEmpty() ? QChar(u',') : point.at(0);
}

QString LocaleGroup() { return LocaleNumberSigns().group; }

bool IsSpaceLike(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }

// Removes the locale's thousand separator. Where that separator is a kind of blank, a typed
// ordinary blank counts as one too: nobody types a no-break space.
void RemoveGroupSeparator(QString& text) {
  QString group = LocaleGroup();
  if (group.isEmpty()) return;
  text.remove(group);
  if (group.size() == 1 && IsSpaceLike(group.at(0))) text.remove(u' ');
}

// The integer text with the locale's thousand separators; digits only (no sign).
QString GroupDigits(const QString& digits) {
  QString group = LocaleGroup();
  QString result;
  result.reserve(digits.size() + digits.size() / 3);
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when the digits left are a multiple of three: "1234567" gets
    // one before the 2 and one before the 5. A sign would count as a digit, which is why callers
    // take it off first.
    if (i > 0 && (digits.size() - i) % 3 == 0) result += group;
    result += digits.at(i);
  }
  return result;
}

// Fixed notation with `decimals` decimals and thousand separators.
QString FixedGrouped(double x, int decimals, QChar decimal) {
  // Room for the 309 integer digits of the largest double, plus sign, point and the at most 10
  // decimals that callers here ask for.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  QString text = QString::fromLatin1(buffer);
  bool negative = text.startsWith(u'-');
  if (negative) text.remove(0, 1);
  qsizetype point = text.indexOf(u'.');
  QString integer = point < 0 ? text : text.left(point);
  QString fraction = point < 0 ? QString() : text.mid(point + 1);
  // A negative number that rounds to zero loses its minus: -0.001 with 2 decimals is written as
  // 0,00.
  bool zero = true;
  for (QChar c : text)
    if (c >= u'1' && c <= u'9') zero = false;
  QString result = GroupDigits(integer);
  if (!fraction.isEmpty()) result += decimal + fraction;
  return (negative && !zero ? QStringLiteral("-") : QString()) + result;
}

// The shortest general notation with at most `precision` significant digits: fixed while the
// integer digits fit the precision, else mantissa and exponent ("1,5E20", "1E-7").
QString General(double x, int precision, QChar decimal) {
  if (x == 0) return QStringLiteral("0");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, x);
  std::string text(buffer);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t e = text.find('e');
  // The exponent is read from the already rounded text, so a carry into a new digit is counted.
  // 1234.5 prints as 1.2345...e+03, which makes 4 integer digits.
  int exponent = std::stoi(text.substr(e + 1)) + 1;  // count of integer digits
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  QString result;
  if (exponent > precision || std::fabs(x) < 0.00001) {
    result += QChar(digits[0]);
    if (digits.size() > 1) result += decimal + QString::fromLatin1(digits.c_str() + 1);
    result += u'E';
    if (exponent - 1 < 0) result += u'-';
    result += QString::number(std::abs(exponent - 1));
  } else if (exponent <= 0) {
    // For 0.00123 the digits are "123" and the exponent is -2, so two zeros go between the decimal
    // sign and the digits.
    result =
        u'0' + QString(decimal) + QString(-exponent, u'0') + QString::fromLatin1(digits.c_str());
  } else {
    std::string integer = digits.substr(0, std::min<size_t>(digits.size(), exponent));
    // Puts back integer zeros that were trimmed with the trailing ones: 1200 leaves the digits
    // "12" and an exponent of 4, so two zeros are added.
    integer.append(exponent - integer.size(), '0');
    result = QString::fromLatin1(integer.c_str());
    if (digits.size() > size_t(exponent))
      result += decimal + QString::fromLatin1(digits.c_str() + exponent);
  }
  return negative ? u'-' + result : result;
}

QString FormatFloatAutoWith(double x, QChar decimal) {
  if (!std::isfinite(x)) return QString::number(x);
  // Very small numbers, zero included, take 10 fixed decimals instead of an exponent: 0.00005
  // becomes 0,0000500000. GetFractionDigitsText strips the trailing zeros again.
  if (-0.0001 < x && x < 0.0001) return FixedGrouped(x, 10, decimal);
  double magnitude = std::fabs(x);
  // Larger numbers get more significant digits, so that decimals survive beside a long integer
  // part. From 1E15 on, the integer digits exceed 15 and General switches to an exponent.
  int precision = magnitude < 10000 ? 10 : (magnitude < 1000000 ? 12 : 15);
  return General(x, precision, decimal);
}

// Reads [blanks][sign]digits[decimal digits][e[sign]digits][blanks]; at least one digit.
bool TryReadNumber(const QString& text, QChar decimal, double& value) {
  qsizetype i = 0, n = text.size();
  while (i < n && text.at(i) == u' ') ++i;
  while (n > i && text.at(n - 1) == u' ') --n;
  std::string plain;
  if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) plain += char(text.at(i++).unicode());
  int digits = 0;
  // isDigit also accepts digits of other scripts, which would not survive the cast to char; the
  // second test limits this to ASCII.
  while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
    plain += char(text.at(i++).unicode()), ++digits;
  if (i < n && text.at(i) == decimal) {
    plain += '.';
    ++i;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
      plain += char(text.at(i++).unicode()), ++digits;
  }
  // Digits on either side of the decimal sign are enough, so ",5" and "5," both pass while a lone
  // sign or decimal sign does not.
  if (digits == 0) return false;
  if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
    plain += 'e';
    ++i;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) plain += char(text.at(i++).unicode());
    int exponentDigits = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
      plain += char(text.at(i++).unicode()), ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != n) return false;
  const char* begin = plain.c_str();
  // std::from_chars accepts a leading minus but no plus.
  if (*begin == '+') ++begin;
  auto [end, error] = std::from_chars(begin, plain.c_str() + plain.size(), value);
  return error == std::errc() && end == plain.c_str() + plain.size() && std::isfinite(value);
}

QString LooseNormalized(const QString& text) {
  QChar decimal = LocaleDecimal();
  QString result = text;
  // Both signs become the decimal one before the separators go, so a comma or a point is never
  // taken for a thousand separator here. Where the point is decimal and the comma groups, "1,5"
  // reads as 1.5, whereas TextToNumber drops the comma and reads 15.
  result.replace(u',', decimal);
  result.replace(u'.', decimal);
  RemoveGroupSeparator(result);
  result.remove(u' ');
  return result;
}

// System colours: the window library's defaults by index (COLOR_SCROLLBAR .. COLOR_MENUBAR).
constexpr int kSystemColors[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

// A negative value stands for a system colour, with its index in the lowest byte; an index outside
// the table gives black. Table values hold red in the lowest byte, as ShiftColor expects.
int ResolveSystemColor(int color) {
  if (color >= 0) return color;
  int index = color & 0xFF;
  return index < 31 ? kSystemColors[index] : 0;
}

}  // namespace

const TNumberSigns& LocaleNumberSigns() {
  if (scopedSigns) return *scopedSigns;
  // The returned reference stays valid, but the next call on this thread rewrites the record from
  // the current locale. Callers should take what they need at once.
  thread_local TNumberSigns signs;
  const QLocale locale;
  signs.decimalPoint = locale.decimalPoint();
  signs.group = locale.groupSeparator();
  return signs;
}

// Reads the locale once; a change of locale inside the scope goes unseen until it ends. The outer
// scope is remembered so that nesting restores it.
TNumberSignsScope::TNumberSignsScope() : FOuter(scopedSigns) {
  static std::atomic<quint64> scopes{0};
  const QLocale locale;
  FSigns.decimalPoint = locale.decimalPoint();
  FSigns.group = locale.groupSeparator();
  // Numbers start at 1 and are unique across threads. Only uniqueness matters, so relaxed ordering
  // is enough.
  FSigns.scope = scopes.fetch_add(1, std::memory_order_relaxed) + 1;
  scopedSigns = &FSigns;
}

TNumberSignsScope::~TNumberSignsScope() { scopedSigns = FOuter; }

// --- Writing numbers ------------------------------------------------------------------------

QString FormatFloatAuto(double x) { return FormatFloatAutoWith(x, LocaleDecimal()); }

QString FormatNumber(double x) {
  if (x == 0) return QString();
  // Neither form ever carries a thousand separator, so only the decimal one differs.
  return FormatFloatAutoWith(x, u'.');
}

QString GetFractionDigitsText(double x) {
  QString text = FormatFloatAuto(x);
  qsizetype point = text.indexOf(LocaleDecimal());
  if (point < 0) return QString();
  QString digits = text.mid(point + 1);
  while (digits.endsWith(u'0')) digits.chop(1);
  return digits;
}

QString GetIntegerPartText(double x) {
  QString text = FormatFloatAuto(x);
  qsizetype point = text.indexOf(LocaleDecimal());
  return point < 0 ? text : text.left(point);
}

QString FormatFixed(int decimals, double x) {
  QChar decimal = LocaleDecimal();
  // A count from outside must not decide what is allocated: a double holds no more than 17
  // significant digits, and no more decimals are written than the text variables allow.
  constexpr int kMaxDecimals = 30;
  decimals = qBound(0, decimals, kMaxDecimals);
  if (decimals <= 4) {
    // Below 9e14 the amount times 10000 stays under 9e18 and fits a qint64; larger or non-finite
    // values must not reach llround.
    if (!std::isfinite(x) || std::fabs(x) >= 9e14) return FixedGrouped(x, decimals, decimal);
    // As a fixed-point amount of 4 decimals, then rounded to the decimals asked for.
    qint64 amount = std::llround(x * 10000.0);
    qint64 scale = 1;
    for (int i = decimals; i < 4; ++i) scale *= 10;
    // Adding half the scale to the magnitude rounds halves away from zero. 1.005 with 2 decimals
    // is amount 10050 and scale 100, so (10050 + 50) / 100 gives 101, written as 1,01.
    qint64 magnitude = ((amount < 0 ? -amount : amount) + scale / 2) / scale;
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    QString result = GroupDigits(QString::number(magnitude / unit));
    // The padding keeps zeros after the decimal sign: a remainder of 5 with 2 decimals is "05".
    if (decimals > 0)
      result += decimal + QString::number(magnitude % unit).rightJustified(decimals, u'0');
    return (amount < 0 && magnitude != 0) ? u'-' + result : result;
  }
  QString integer = GetIntegerPartText(x);
  qint64 whole = 0;
  if (TryTextToInt64(integer, whole))
    integer = (whole < 0 ? QStringLiteral("-") : QString()) +
              GroupDigits(QString::number(whole < 0 ? -whole : whole));
  // Beyond 4 decimals the digits come from the automatic text and are cut, not rounded: 1.23456789
  // with 5 decimals ends in 23456.
  QString fraction = GetFractionDigitsText(x).left(decimals);
  QString result = integer + decimal + fraction.leftJustified(decimals, u'0');
  // The whole part of -0.5 is 0 once read as an integer and has no sign of its own, so the minus
  // is put back here.
  if (x < 0 && !result.startsWith(u'-')) result.prepend(u'-');
  return result;
}

QString FormatNumberByKind(int kind, double x) {
  int decimals = 2;
  // The kind is a code, not a count: kind 8 gives 8 decimals while kind 7 gives 6, and kind 3
  // takes the default of 2.
  switch (kind) {
    case 0: {
      int own = qMin<int>(GetFractionDigitsText(x).size(), 10);
      // Shows the number's own decimals, but at least 2 and at most 4: 1.5 gets 2, 1.234 gets 3
      // and 1.23456 gets 4.
      decimals = own < 2 ? 2 : (own <= 4 ? own : 4);
      break;
    }
    case 1:
      decimals = 0;
      break;
    case 2:
      decimals = 1;
      break;
    case 4:
      decimals = 3;
      break;
    case 5:
      decimals = 4;
      break;
    case 6:
      decimals = 5;
      break;
    case 7:
      decimals = 6;
      break;
    case 8:
      decimals = 8;
      break;
    case 9: {
      int own = static_cast<int>(GetFractionDigitsText(x).size());
      // As kind 0, but up to 10 decimals.
      decimals = own <= 1 ? 2 : (own <= 10 ? own : 10);
      break;
    }
    default:
      decimals = 2;
      break;
  }
  return FormatFixed(decimals, x);
}

QString Int64ToTextOrEmpty(qint64 value) { return value == 0 ? QString() : QString::number(value); }

bool IsDecimalTextOf(QStringView text, qint64 number) {
  // The shortest form: a minus sign only before a negative number, no leading zero, at most 19
  // digits (their value then fits 64 bits unsigned).
  const bool negative = number < 0;
  const qsizetype first = negative ? 1 : 0, size = text.size();
  // Also protects the character accesses below, which need at least one digit.
  if (size <= first || size - first > 19) return false;
  if (negative && text[0] != u'-') return false;
  if (text[first] == u'0' && size - first > 1) return false;
  quint64 value = 0;
  for (qsizetype i = first; i < size; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  // Negating as unsigned gives the right magnitude even for the lowest qint64, whose signed
  // negation would overflow.
  return value == (negative ? 0 - quint64(number) : quint64(number));
}

QString BoolToText(bool flag) { return flag ? QStringLiteral("1") : QString(); }

// --- Reading numbers ------------------------------------------------------------------------

double TextToNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  QChar decimal = LocaleDecimal();
  QString local = text;
  // A point counts as the decimal sign in every locale, and is replaced before the separators are
  // removed. Where the point is the thousand separator, "1.234" therefore reads as 1.234.
  local.replace(u'.', decimal);
  RemoveGroupSeparator(local);
  double value = 0;
  return TryReadNumber(local, decimal, value) ? value : 0;
}

double TextToNumberLoose(const QString& text) {
  if (text.isEmpty()) return 0;
  double value = 0;
  return TryReadNumber(LooseNormalized(text), LocaleDecimal(), value) ? value : 0;
}

QString NormalizeNumberText(const QString& text) { return LooseNormalized(text); }

qint64 TextToInt64Safe(const QString& text) {
  qint64 value = 0;
  return TryTextToInt64(text, value) ? value : 0;
}

qint64 TextToInt64Trunc(const QString& text) {
  if (text.isEmpty()) return 0;
  // Only a point marks the fraction, whatever the locale, and the part after it is not examined:
  // "-12.9" gives -12. Unlike TextToInt64Safe, a whole part that cannot be read throws.
  qsizetype point = text.indexOf(u'.');
  QString whole = point < 0 ? text : text.left(point);
  qint64 value = 0;
  if (!TryTextToInt64(whole, value))
    throw EConvertError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text));
  return value;
}

// --- Arithmetic and colours -------------------------------------------------------------------

double RoundDecimals(int decimals, double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // Rounded on the number's 15 significant decimal digits, so that 1.005 is 1.01 although its
  // binary value lies just below.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
  std::string text(buffer);
  size_t e = text.find('e');
  int exponent = std::stoi(text.substr(e + 1));
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  // The number of leading digits to keep. For 1.005 and 2 decimals it is 3: "100" is kept, the
  // next digit 5 raises it to 101, and "101e-2" reads back as 1.01.
  int keep = exponent + 1 + decimals;
  if (keep >= int(digits.size())) return x;
  // The number is below a tenth of the last place kept, as 0.0004 with 2 decimals, so it cannot
  // round up. At exactly 0 the first digit still decides: 0.006 becomes 0.01.
  if (keep < 0) return 0.0;
  qint64 kept = keep == 0 ? 0 : std::stoll(digits.substr(0, keep));
  if (digits[keep] >= '5') ++kept;
  std::string scaled = std::to_string(kept) + "e" + std::to_string(-decimals);
  double result = 0;
  // Parsing the decimal text gives the double nearest to it, with no error from a multiplication
  // or division.
  std::from_chars(scaled.c_str(), scaled.c_str() + scaled.size(), result);
  return x < 0 ? -result : result;
}

double MulDivRound(double a, double b, double c) {
  a = RoundDecimals(4, a);
  b = RoundDecimals(4, b);
  c = RoundDecimals(4, c);
  // Tested after the rounding, so a divisor such as 0.00004 also counts as zero and is replaced by
  // 1.
  if (c == 0) c = 1;
  return RoundDecimals(2, a * b / c);
}

int ShiftColor(int color, int amount) {
  int rgb = ResolveSystemColor(color);
  // Each component is clamped on its own, so 250 plus 20 stops at 255 and does not carry into the
  // next colour.
  auto shifted = [amount](int component) { return qBound(0, component + amount, 255); };
  int red = shifted(rgb & 0xFF), green = shifted((rgb >> 8) & 0xFF),
      blue = shifted((rgb >> 16) & 0xFF);
  return red | (green << 8) | (blue << 16);
}

int DarkenColor(int color, int amount) { return ShiftColor(color, -amount); }

int LightenColor(int color, int amount) { return ShiftColor(color, amount); }
