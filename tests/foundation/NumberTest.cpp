/*
 * Pins down how numbers are written, read and rounded, and how colours are shaded, mostly as
 * tables of input and expected result. Display texts use the signs of the default locale, while
 * FormatNumber writes a decimal point regardless of it. One test changes the default locale and
 * must put it back, since the others rely on the pinned Polish one. Texts with thousands are
 * written with "_" and pass through Grouped, so the tables don't depend on which space character
 * the locale uses.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <cstdint>

#include "foundation/libNumber.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"

// The test program pins the Polish locale: decimal comma, no-break space between thousands.
namespace {
// Turns "_" into the locale's group separator: "1_234,50" becomes 1234,50 with that separator
// after the 1. The text is taken by value because replace() changes it in place.
QString Grouped(QString text) { return text.replace(u'_', QLocale().groupSeparator()); }
}  // namespace

// When this fails, failures in the other tests probably come from the locale and not from the
// formatting.
TEST(Number, LocaleIsPinned) {
  EXPECT_EQ(QLocale().decimalPoint(), ",");
  EXPECT_FALSE(QLocale().groupSeparator().isEmpty());
}

TEST(Number, FloatTexts) {
  // Exact zero is empty in the JSON form but written with ten decimals in the other. A tiny value
  // such as -1e-12 is not empty in either and loses its minus sign.
  const struct {
    double x;
    QString automatic, json;
  } cases[] = {
      {2.5, "2,5", "2.5"},
      {-0.5, "-0,5", "-0.5"},
      {0, "0,0000000000", ""},
      {0.00005, "0,0000500000", "0.0000500000"},
      {-0.00005, "-0,0000500000", "-0.0000500000"},
      {-1e-12, "0,0000000000", "0.0000000000"},
      {0.0001, "0,0001", "0.0001"},
      {1.0 / 3, "0,3333333333", "0.3333333333"},
      {12345.678901234, "12345,6789012", "12345.6789012"},
      {1234567.891, "1234567,891", "1234567.891"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e20, "1E20", "1E20"},
      {1.5e20, "1,5E20", "1.5E20"},
      {9999.99999999, "10000", "10000"},
      {100, "100", "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloatAuto(c.x), c.automatic) << c.x;
    EXPECT_EQ(FormatNumber(c.x), c.json) << c.x;
  }
  EXPECT_EQ(GetFractionDigitsText(1.23456), "23456");
  EXPECT_EQ(GetFractionDigitsText(3), "");
  // The fraction is cut off, not rounded down: -1234.5 gives -1234 and not -1235.
  EXPECT_EQ(GetIntegerPartText(-1234.5), "-1234");
  EXPECT_EQ(GetIntegerPartText(7), "7");
}

TEST(Number, FixedTexts) {
  // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, and a result of zero carries no
  // minus sign. Five decimals of 1.123456789 are expected as 1,12345, cut and not rounded up. The
  // count of decimals is bounded at 30.
  const struct {
    int decimals;
    double x;
    QString text;
  } cases[] = {
      {2, 1234.5, "1_234,50"},
      {6, 0.1, "0,100000"},
      {0, 2.5, "3"},
      {0, -2.5, "-3"},
      {2, -0.004, "0,00"},
      {2, -1234567.125, "-1_234_567,13"},
      {4, 0.00005, "0,0001"},
      {6, -0.5, "-0,500000"},
      {6, 1234.5, "1_234,500000"},
      {7, 1.1234567, "1,1234567"},
      {5, 1.123456789, "1,12345"},
      // A count beyond the bound writes the bound's decimals, whatever it asked for.
      {30, 0.5, "0,5" + QString(29, u'0')},
      {2147483647, 0.5, "0,5" + QString(29, u'0')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.decimals, c.x), Grouped(c.text)) << c.decimals << " " << c.x;
}

TEST(Number, TextsByNumberKind) {
  // Kind 0 writes two to four decimals and kind 9 two to nine, dropping trailing zeros beyond the
  // second: 1.125 stays 1,125 while 1.5 becomes 1,50. Kinds 1 to 7 write a fixed count one less
  // than the kind, so kind 4 gives three decimals, and kind 8 writes eight. The unlisted kind 42
  // falls back to two decimals here.
  const struct {
    int kind;
    double x;
    QString text;
  } cases[] = {
      {0, 1.23456, "1,2346"},
      {0, 3, "3,00"},
      {0, 1.5, "1,50"},
      {0, 1.125, "1,125"},
      {9, 1.1234567, "1,1234567"},
      {9, 2, "2,00"},
      {9, 0.123456789012, "0,123456789"},
      {1, 2.5, "3"},
      {2, 2.25, "2,3"},
      {3, 1, "1,00"},
      {4, 1, "1,000"},
      {5, 1, "1,0000"},
      {6, 1, "1,00000"},
      {7, 1, "1,000000"},
      {8, 0.5, "0,50000000"},
      {42, 1234, "1_234,00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumberByKind(c.kind, c.x), Grouped(c.text)) << c.kind << " " << c.x;
  EXPECT_EQ(Int64ToTextOrEmpty(0), "");
  // This is -2^33, whose low 32 bits are all zero: cut to 32 bits it would be taken for 0 and give
  // an empty text.
  EXPECT_EQ(Int64ToTextOrEmpty(-8589934592LL), "-8589934592");
  EXPECT_EQ(BoolToText(true), "1");
  EXPECT_EQ(BoolToText(false), "");
}

// Numbers show the signs of the default locale as it is when they are formatted; a scope of
// signs read once keeps them only while it lives (nested ones give the outer ones back), so a
// locale set after it ends shows at once.
TEST(Number, NumbersShowTheSignsOfTheLocaleAsItIsThen) {
  // A copy of the default locale, taken before the loop replaces it and set again at the end.
  const QLocale pinned;
  const QLocale locales[] = {
      QLocale(QLocale::Polish, QLocale::Poland), QLocale(QLocale::English, QLocale::UnitedStates),
      QLocale(QLocale::German, QLocale::Switzerland), QLocale(QLocale::French, QLocale::France)};
  // 1234567.5 with two decimals in the locale's own signs.
  auto shown = [](const QLocale& locale) {
    const QString group = locale.groupSeparator();
    return QStringLiteral("1") + group + QStringLiteral("234") + group + QStringLiteral("567") +
           locale.decimalPoint() + QStringLiteral("50");
  };
  for (const QLocale& locale : locales) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    EXPECT_EQ(FormatFixed(2, 1234567.5), shown(locale));
    {
      const TNumberSignsScope outer;
      EXPECT_EQ(FormatFixed(2, 1234567.5), shown(locale));
      // Each inner scope is made after the default has changed, so it reads the new signs. It ends
      // with the round and gives the outer scope's signs back.
      for (const QLocale& other : locales) {
        QLocale::setDefault(other);
        const TNumberSignsScope inner;
        EXPECT_EQ(LocaleNumberSigns().decimalPoint, other.decimalPoint());
        EXPECT_EQ(FormatFixed(2, 1234567.5), shown(other));
      }
      // The default is by now the last locale of the list, yet the outer scope still holds the
      // signs it read when it was made.
      EXPECT_EQ(LocaleNumberSigns().group, locale.groupSeparator());
      EXPECT_EQ(FormatFixed(2, 1234567.5), shown(locale));
    }
    // Out of every scope: the default locale now is the last of the list.
    EXPECT_EQ(FormatFixed(2, 1234567.5), shown(locales[3]));
  }
  QLocale::setDefault(pinned);
}

TEST(Number, ReadingTexts) {
  // Both readers agree on all of these rows. Either decimal sign is accepted and spaces are
  // ignored, but "1.234,5" has both signs and gives 0, as does a text with a stray letter such as
  // "7x".
  const struct {
    QString text;
    double strict, loose;
  } cases[] = {
      {"", 0, 0},
      {"a", 0, 0},
      {"2.5", 2.5, 2.5},
      {"2,5", 2.5, 2.5},
      {Grouped("1_234,5"), 1234.5, 1234.5},
      {"1 234,5", 1234.5, 1234.5},
      {"1.234,5", 0, 0},
      {"-3", -3, -3},
      {"1e3", 1000, 1000},
      {" 7 ", 7, 7},
      {"7x", 0, 0},
      {"12.", 12, 12},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.strict) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(TextToNumberLoose(c.text), c.loose) << c.text.toStdString();
  }
  EXPECT_EQ(NormalizeNumberText(" 1 000.5"), "1000,5");

  // The safe reader gives 0 for anything but a whole number, so "12.7" is 0. The truncating one
  // cuts toward zero, -3.9 to -3, takes an empty text as 0 and throws on "x" and ".5"; trunc is
  // unused in those two rows.
  const struct {
    QString text;
    qint64 safe;
    bool truncReadable;
    qint64 trunc;
  } integers[] = {
      {"12", 12, true, 12}, {"12.7", 0, true, 12}, {"-3.9", 0, true, -3},
      {"", 0, true, 0},     {"x", 0, false, 0},    {".5", 0, false, 0},
  };
  for (const auto& c : integers) {
    EXPECT_EQ(TextToInt64Safe(c.text), c.safe) << c.text.toStdString();
    if (c.truncReadable)
      EXPECT_EQ(TextToInt64Trunc(c.text), c.trunc) << c.text.toStdString();
    else
      EXPECT_THROW(TextToInt64Trunc(c.text), EConvertError) << c.text.toStdString();
  }
}

TEST(Number, DecimalTextOfANumberIsExactlyItsShortestForm) {
  // The rows past the 64-bit range catch a check that computes the value and wraps:
  // 18446744073709551616 is 2^64 and would wrap to 0, and 9223372036854775808 to INT64_MIN.
  // INT64_MIN itself has no positive counterpart, so it cannot simply be negated.
  const struct {
    QString text;
    qint64 number;
    bool decimal;
  } cases[] = {
      {"0", 0, true},
      {"", 0, false},
      {"00", 0, false},
      {"-0", 0, false},
      {"5", 5, true},
      {"05", 5, false},
      {"+5", 5, false},
      {"5 ", 5, false},
      {"15", 5, false},
      {"5", 15, false},
      {"-5", -5, true},
      {"5", -5, false},
      {"-5", 5, false},
      {"--5", -5, false},
      {"-05", -5, false},
      {"-", 0, false},
      {"123456", 123456, true},
      {"123457", 123456, false},
      {"9223372036854775807", INT64_MAX, true},
      {"-9223372036854775808", INT64_MIN, true},
      {"9223372036854775808", INT64_MIN, false},
      {"-9223372036854775809", INT64_MIN, false},
      {"18446744073709551616", 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDecimalTextOf(c.text, c.number), c.decimal)
        << c.text.toStdString() << " " << c.number;
}

TEST(Number, Rounding) {
  // 1.005 and 2.675 are stored as doubles slightly below the written value, yet must round up as
  // the decimal text suggests. 1e20 is beyond a 64-bit integer and must come back unchanged.
  const struct {
    int decimals;
    double x, rounded;
  } cases[] = {
      {2, 1.005, 1.01}, {2, -1.005, -1.01}, {0, 2.5, 3},    {0, -2.5, -3},
      {2, 1.234, 1.23}, {3, 0.0005, 0.001}, {2, 0.004, 0},  {4, 123.45678, 123.4568},
      {2, 1e20, 1e20},  {2, 0, 0},          {1, 0.05, 0.1}, {2, 2.675, 2.68},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundDecimals(c.decimals, c.x), c.rounded) << c.decimals << " " << c.x;

  // The result is a * b / c to two decimals: 10 * 1 / 3 gives 3.33. A zero c means no division, so
  // 10 * 3 stays 30.
  const struct {
    double a, b, c, result;
  } products[] = {
      {10, 3, 0, 30}, {10, 1, 3, 3.33}, {2, 3, 4, 1.5}, {1.00005, 1, 1, 1}, {-10, 1, 3, -3.33}};
  for (const auto& c : products)
    EXPECT_DOUBLE_EQ(MulDivRound(c.a, c.b, c.c), c.result) << c.a << c.b << c.c;
}

TEST(Number, ColourShading) {
  const int btnFace = int(0xFF00000F);  // a system colour
  // The amount is added to each of the three colour bytes, which stop at 0 and 255: 0x10FF05 less
  // 10 gives 06, F5 and 00. The system colour is resolved to a real one first; the expected E0E0E0
  // is F0F0F0 less 16.
  const struct {
    int color, amount, shifted;
  } cases[] = {
      {0xFFFFFF, 10, 0xFFFFFF},  {0x000000, -10, 0x000000}, {0x102030, 16, 0x203040},
      {0x10FF05, -10, 0x06F500}, {btnFace, -16, 0xE0E0E0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShiftColor(c.color, c.amount), c.shifted) << std::hex << c.color;
  // 0x80 is 128, so 50 less is 78 (0x4E) and 50 more is 178 (0xB2).
  EXPECT_EQ(DarkenColor(0x808080, 50), 0x4E4E4E);
  EXPECT_EQ(LightenColor(0x808080, 50), 0xB2B2B2);
}
