// The typed value classes: how each reads, stores, writes, shows and compares its text.
#include <QtCore/QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "EditingTestSupport.h"
#include "datamodel/FieldExtensions.h"
#include "datamodel/ValueListeners.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "foundation/libDate.h"
#include "foundation/libNumber.h"

namespace {

using TMaker = std::function<TDataDstAbs*()>;

// Amounts of 1 to 17 digits, a point anywhere or none, half of them negative, drawn from the
// seed; some again with zeros closing their decimals.
QList<QByteArray> GeneratedAmountTexts(quint64 seed, int count) {
  QList<QByteArray> texts;
  for (int i = 0; i < count; ++i) {
    // A linear congruential step in unsigned arithmetic, which wraps at 64 bits by definition. The
    // same seed therefore gives the same texts on every run, and a failing text can be met again.
    // Multiplier and increment are both odd, so the lowest bit, used below as the sign, flips at
    // every step.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int digits = 1 + int((seed >> 20) % 17);
    QByteArray text = QByteArray::number(seed >> 4).left(digits);
    // The point falls anywhere from 0 to digits, and both ends mean no point at all: with 5
    // digits, 2 turns "12345" into "12.345", while 0 and 5 leave it whole. So no text made here
    // starts or ends with a point.
    const int point = int((seed >> 50) % (digits + 1));
    if (point > 0 && point < digits) text.insert(point, '.');
    if (seed & 1) text.prepend('-');
    texts << text;
    // The same amount again with one to three closing zeros, added as a further text. The list can
    // thus grow longer than count, and callers must go by its size. Whole numbers are left out,
    // since a zero appended to them would change the amount.
    if (point > 0 && point < digits && (seed & 2))
      texts << text + QByteArray(int((seed >> 8) % 3) + 1, '0');
  }
  return texts;
}

// Gives a factory rather than a value, because the tests need several separate values of one kind,
// such as the two sides of a comparison. Each call makes a new value that the caller owns and has
// to wrap in a unique_ptr. The optional setUp runs inside the factory, so a format or display kind
// is already in force when the test sets the text.
template <class T>
TMaker Make(std::function<void(T*)> setUp = nullptr) {
  return [setUp]() -> TDataDstAbs* {
    T* value = PNew<T>();
    value->SetKey(QStringLiteral("value"));
    if (setUp) setUp(value);
    return value;
  };
}

// The lambda keeps the plain pointer and reads it when a value is made, not here, so the item
// texts must outlive the maker. String literals do.
TMaker TriState(const char* values = "") {
  return Make<TTriValueData>([values](TTriValueData* value) { value->FillItems(values); });
}

// The comment is a text and "is_forced" a yes/no, as their domains make them.
class DomainValuesTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Keys 4 and 7 lead to the fixture's own boolean and memo domains; other keys go to the domain
    // of that key or, where there is none, to the one under "1". The lambda returns addresses of
    // members and captures this, so it may be called only while the fixture lives.
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("4")) return &booleans;
      if (key == QLatin1String("7")) return &memos;
      return Domain(key) ? Domain(key) : Domain(QStringLiteral("1"));
    };
  }
  TClassDomain<TBooleanData> booleans;
  TClassDomain<TMemoData> memos;
};

// The display text a value writes as bytes, where it writes one, is the one it shows; true when
// it wrote one.
bool WritesItsDisplayText(TCurrencyData& value) {
  char bytes[IDisplayTextBytes::kRoom];
  qsizetype size = -1;
  // Declining to write is no failure here, it just gives false. A caller that wants proof that the
  // byte form is used at all has to count the true results, as the test of the number routines
  // does with its total.
  if (!value.WriteDisplayText(bytes, size)) return false;
  EXPECT_EQ(QString::fromUtf8(bytes, size), value.GetDisplayTextPlain())
      << value.GetText().toStdString();
  return true;
}

// One row of the table below: a text to set and what each getter must then give. stored is checked
// against GetText, json against GetJson and display against GetDisplayTextPlain. The texts are
// read as UTF-8, which the Polish letters and the no-break space need.
struct ValueCase {
  const char* name;
  TMaker make;
  const char* text;
  const char* stored;
  const char* json;
  const char* display;
  bool empty;
  // The same class with this text compares as `order` (-1, 0, 1) with mode 0.
  const char* other;
  // The sign expected when the value with text is compared against the one with other: "7" against
  // "12" is -1, a comparison as numbers, since as texts "7" would come after "12".
  int order;
};

TEST_F(DomainValuesTest, EachClassReadsWritesShowsAndComparesItsText) {
  // Some rows differ in a single point. 9007199254740993 is 2^53 + 1, which a double cannot hold,
  // so telling it from ...992 needs whole-number comparison. "tak" is no yes for a boolean but
  // picks the item "Tak" of a tri-state. A duration counts milliseconds: 5400000 is 90 minutes,
  // shown as 01:30 or, in decimal hours, 1,5. Amounts go to JSON in quotes, whole numbers without
  // them. A format kind changes what is shown and leaves a full date and time stored whole.
  const ValueCase cases[] = {
      {"yes", Make<TBooleanData>(), "1", "1", "1", "Tak", false, "0", 1},
      {"yes as true", Make<TBooleanData>(), "true", "true", "1", "Tak", false, "1", 0},
      {"no", Make<TBooleanData>(), "0", "0", "0", "Nie", true, "", 0},
      {"no as any text", Make<TBooleanData>(), "tak", "tak", "0", "Nie", true, "1", -1},
      {"whole number cut at the point", Make<TIntegerData>(), "7.9", "7", "7", "7", false, "12",
       -1},
      {"whole number canonical", Make<TIntegerData>(), "12.0", "12", "12", "12", false, "12", 0},
      {"negative number", Make<TIntegerData>(), "-3", "-3", "-3", "-3", false, "-4", 1},
      {"leading zeros dropped", Make<TIntegerData>(), "007", "7", "7", "7", false, "7", 0},
      {"negative zero", Make<TIntegerData>(), "-0", "0", "0", "0", false, "0", 0},
      {"largest whole number", Make<TIntegerData>(), "9223372036854775807", "9223372036854775807",
       "9223372036854775807", "9223372036854775807", false, "9223372036854775806", 1},
      {"smallest whole number", Make<TIntegerData>(), "-9223372036854775808",
       "-9223372036854775808", "-9223372036854775808", "-9223372036854775808", false,
       "-9223372036854775807", -1},
      {"not a number", Make<TIntegerData>(), "abc", "0", "0", "0", false, "0", 0},
      {"no number", Make<TIntegerData>(), "", "", "", "", true, "1", -1},
      {"id", Make<TIDData>(), "42", "42", "42", "42", false, "41", 1},
      {"id beyond a double's digits", Make<TIDData>(), "9007199254740993", "9007199254740993",
       "9007199254740993", "9007199254740993", false, "9007199254740992", 1},
      {"id of another server", Make<TIDData>(), "8589934601", "8589934601", "8589934601",
       "8589934601", false, "8589934600", 1},
      {"amount zero", Make<TCurrencyData>(), "0", "", "\"\"", "0,00", true, "1", -1},
      {"amount typed with comma", Make<TCurrencyData>(), "1 234,50", "1234.5", "\"1234.5\"",
       "1\u00a0234,50", false, "1234.5", 0},
      {"amount with dot", Make<TCurrencyData>(), "12.345", "12.345", "\"12.345\"", "12,345", false,
       "-12", 1},
      {"amount unreadable", Make<TCurrencyData>(), "x", "", "\"\"", "0,00", true, "", 0},
      {"date", Make<TDateTimeData>(), "2024-05-15", "2024-05-15", "\"2024-05-15\"", "2024-05-15",
       false, "2024-06-01", -1},
      {"date zero", Make<TDateTimeData>(), "0", "", "", "", true, "", 0},
      {"date unreadable", Make<TDateTimeData>(), "jutro", "", "", "", true, "2024-01-01", -1},
      {"date and time by format",
       Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(1); }), "2024-05-15 10:30:15",
       "2024-05-15 10:30:15", "\"2024-05-15 10:30:15\"", "2024-05-15 10:30", false, "2024-05-15",
       1},
      {"time alone", Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(3); }), "7:30",
       "07:30", "\"07:30\"", "07:30", false, "08:00", -1},
      {"time with seconds, from a full date-time",
       Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(4); }), "2024-05-15 10:30:15",
       "2024-05-15 10:30:15", "\"2024-05-15 10:30:15\"", "10:30:15", false, "", 1},
      {"time out of range", Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(3); }),
       "25:00", "", "", "", true, "", 0},
      {"duration", Make<TTimeDurationData>(), "5400000", "5400000", "5400000", "01:30", false,
       "60000", 1},
      {"duration in decimal hours",
       Make<TTimeDurationData>([](TTimeDurationData* v) { v->SetDisplayKind(1); }), "5400000",
       "5400000", "5400000", "1,5", false, "", 1},
      {"duration unreadable", Make<TTimeDurationData>(), "1:30", "", "", "", true, "", 0},
      {"month and year", Make<TMonthYearData>(), "202405", "202405", "202405", "Maj 2024", false,
       "202406", -1},
      {"tri-state by index", TriState(), "2", "2", "2", "Nie", false, "1", 1},
      {"tri-state by text", TriState(), "tak", "1", "1", "Tak", false, "1", 0},
      {"tri-state default", TriState(), "", "", "0", "Wszyscy", false, "", 0},
      {"tri-state own texts", TriState("Każdy;Otwarte;Zamknięte"), "Zamknięte", "2", "2",
       "Zamknięte", false, "2", 0},
      {"tri-state out of range", TriState(), "7", "7", "7", "", false, "7", 0},
      {"string", Make<TStringData>(), "dwa\r\nwiersze", "dwa\r\nwiersze", "\"dwa\\nwiersze\"",
       "dwa wiersze", false, "dwa", 1},
      {"memo keeps line breaks", Make<TMemoData>(), "a\r\nb", "a\r\nb", "\"a\\nb\"", "a\r\nb",
       false, "a\r\nb", 0},
      {"quoted string", Make<TStringData>(), "say \"hi\"", "say \"hi\"", "\"say \\\"hi\\\"\"",
       "say \"hi\"", false, "say", 1},
      {"json text", Make<TJsonData>(), "{\"a\":1}", "{\"a\":1}", "{\"a\":1}", "{\"a\":1}", false,
       "{\"a\":1}", 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TDataDstAbs> value(c.make());
    value->SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(value->GetText(), QString::fromUtf8(c.stored));
    EXPECT_EQ(value->GetJson(), QString::fromUtf8(c.json));
    EXPECT_EQ(value->GetDisplayTextPlain(), QString::fromUtf8(c.display));
    EXPECT_EQ(value->IsEmpty(), c.empty);
    // The other side comes from the same maker, so it has the same class and the same format kind,
    // and the text is the only thing that differs.
    std::unique_ptr<TDataDstAbs> other(c.make());
    other->SetText(QString::fromUtf8(c.other));
    const int order = value->CompareWith(other.get(), 0);
    // CompareWith may give any positive or negative number, so its result is first reduced to -1,
    // 0 or 1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << "against " << c.other;
    // A sort reads a number once instead of comparing: it must order as the comparison does.
    const int shown = value->CompareWith(other.get(), 1);
    double number = 0, otherNumber = 0;
    // Classes that give no sort number for one of the two texts are passed over. The check is
    // against mode 1, the order by what is shown; the reference test below has a pair that modes 0
    // and 1 order differently.
    if (value->GetSortNumber(number) && other->GetSortNumber(otherNumber)) {
      EXPECT_EQ((number > otherNumber) - (number < otherNumber), (shown > 0) - (shown < 0));
    }
  }
}

// Where texts take literals as they are: quotes doubled, amounts with "." whatever the locale.
TEST_F(DomainValuesTest, RawTextsAreSafeInWhereTexts) {
  // raw is the text exactly as it goes into the condition, with its quotes where the class needs
  // them. A lone quote becomes four: two that enclose the literal and the inner one doubled.
  // Amounts are rounded to four decimals, 1234.56789 to 1234.5679, and an empty amount or boolean
  // still gives 0, so the condition never ends up with a gap where a number belongs.
  const struct {
    const char* name;
    TMaker make;
    const char* text;
    const char* raw;
  } cases[] = {
      {"plain string", Make<TStringData>(), "Kowalski", "'Kowalski'"},
      {"quote inside", Make<TStringData>(), "O'Brien", "'O''Brien'"},
      {"only a quote", Make<TStringData>(), "'", "''''"},
      {"amount", Make<TCurrencyData>(), "1234.56789", "1234.5679"},
      {"amount typed in the locale", Make<TCurrencyData>(), "12,5", "12.5"},
      {"no amount", Make<TCurrencyData>(), "", "0"},
      {"yes", Make<TBooleanData>(), "true", "1"},
      {"no", Make<TBooleanData>(), "", "0"},
      {"date", Make<TDateTimeData>(), "2024-05-15", "'2024-05-15'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TDataDstAbs> value(c.make());
    value->SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(value->GetRawText(), QString::fromUtf8(c.raw));
  }
}

TEST_F(DomainValuesTest, WholeNumbersKeepToTheirBounds) {
  TDataDefinition definition;
  definition.HasMinimum = true;
  definition.Minimum = 1;
  definition.HasMaximum = true;
  definition.Maximum = 10;
  // An empty message marks a text that must pass. Both bounds belong to the range: 1 and 10 pass,
  // 0 and 11 are refused.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"0", "Wprowadzona wartość jest niższa od minimalnej: 1"},
      {"11", "Wprowadzona wartość jest wyższa od maksymalnej: 10"},
      {"5", ""},
      {"1", ""},
      {"10", ""},
  };
  auto value = PMake<TIntegerData>();
  value->SetDefinition(&definition);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    value->SetText(QLatin1String(c.text));
    // Cleared on every pass, so that a reason left from the text before cannot satisfy the check
    // for a new one.
    IErrorReason* reason = nullptr;
    const bool valid = value->Validate(reason);
    EXPECT_EQ(valid, *c.message == '\0');
    if (valid) continue;
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->GetMessage(), QString::fromUtf8(c.message));
    EXPECT_EQ(reason->GetLevel(), 5);
  }
  // The value lets go of the definition while that local object still exists.
  value->SetDefinition(nullptr);
}

// A month places itself against dates as any value sorts: after the dates before it, equal to
// the days within it, before the later ones.
TEST_F(DomainValuesTest, AMonthComparesWithDatesByItsDays) {
  auto month = PMake<TMonthYearData>();
  month->SetText(QStringLiteral("202405"));
  const struct {
    const char* date;
    int order;
  } cases[] = {{"2024-04-30", 1},          {"2024-05-01", 0},  {"2024-05-15", 0},
               {"2024-05-31 23:59:59", 0}, {"2024-06-01", -1}, {"2023-12-31", 1}};
  // Here the result itself is compared, not its sign, so between a month and a date CompareWith
  // has to give exactly -1, 0 or 1. The last second of 31 May still counts as equal: the month
  // ends where 1 June begins, not at midnight before its last day.
  for (const auto& c : cases) {
    auto date = PMake<TDateTimeData>();
    date->SetText(QLatin1String(c.date));
    EXPECT_EQ(month->CompareWith(date.get(), 0), c.order) << c.date;
  }
}

// A date keeps the text it came with only where reading and writing it again gives that text;
// every other text ends as the general reading leaves it.
TEST_F(DomainValuesTest, ADateEndsAsReadingAndWritingItsTextAgain) {
  // Texts in the canonical form stand next to near misses: days and months that do not exist, such
  // as 2023-02-29 or month 13, hours, minutes and seconds just past their range, the ends of the
  // year range, and texts of almost the right shape, with a missing zero, a stray space, a sign, a
  // T or slashes. A shortcut that looks only at length and separators would accept several of
  // them.
  const char* const texts[] = {
      "2024-05-15",
      "2024-02-29",
      "2023-02-29",
      "2024-04-31",
      "2024-13-01",
      "2024-00-10",
      "0000-01-01",
      "0001-01-01",
      "9999-12-31",
      "1899-12-30",
      "1899-12-31",
      "1899-12-29",
      "1850-06-01",
      "2024-05-15 10:30:15",
      "2024-05-15 00:00:00",
      "2024-05-15 23:59:59",
      "2024-05-15 24:00:00",
      "2024-05-15 10:60:00",
      "2024-05-15 10:30:60",
      "1899-12-30 12:00:00",
      "1899-12-29 06:00:00",
      "1850-06-01 10:00:00",
      "2024-05-15T10:30:15",
      "2024-05-15 10:30",
      "2024-5-15",
      "2024-05-5 ",
      " 2024-05-15",
      "+024-05-15",
      "2024/05/15",
      "2024-05-15 1:30:15",
      "2024-05-1a",
      "jutro",
      "7:30",
      "00:00",
      "23:59:59",
      "0",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const QString source = QLatin1String(text);
    double expectedDate = 0;
    QString expectedText;
    try {
      // The expected result is not written out by hand but taken from the general routines, so the
      // test holds the class to them and not to a list. A text they refuse must leave a date of 0
      // and an empty text.
      expectedDate = JsonTextToDate(source);
      expectedText = DateToJsonText(expectedDate);
    } catch (const EConvertError&) {
      // Needed for a date that was read but could not be written: expectedDate then already holds
      // a number, while expectedText is still empty.
      expectedDate = 0;
    }
    auto date = PMake<TDateTimeData>();
    date->SetText(source);
    EXPECT_EQ(date->GetDateTime(), expectedDate);
    EXPECT_EQ(date->GetText(), expectedText);
    EXPECT_EQ(date->GetString(), expectedText);
    // Under every format kind, also one set after the text, the written text follows the day.
    for (quint8 kind = 0; kind <= 4; ++kind) {
      SCOPED_TRACE(kind);
      auto byKind = PMake<TDateTimeData>();
      byKind->SetFormatKind(kind);
      byKind->SetText(source);
      // A kind that shows a time alone writes by its own format as long as the value is below one
      // day, so "7:30" under kind 3 gives "07:30". Once the value carries a day, the full date and
      // time is written, whatever the kind. The lambda asks the value for its current kind, which
      // is why it serves before and after the change.
      const auto written = [](const TDateTimeData& value) {
        return value.IsTimeOnly() && value.GetDateTime() < 1
                   ? FormatDateByKind(value.GetFormatKind(), value.GetDateTime())
                   : DateToJsonText(value.GetDateTime());
      };
      EXPECT_EQ(byKind->GetString(), written(*byKind));
      // Leads 0, 1, 2, 3, 4 to 3, 4, 0, 1, 2, so the kind differs from the first one each time.
      // Four of the five steps cross between the kinds with a date and the kinds 3 and 4, which
      // show a time alone.
      byKind->SetFormatKind(quint8((kind + 3) % 5));
      EXPECT_EQ(byKind->GetString(), written(*byKind));
    }
  }
}

TEST_F(DomainValuesTest, AmountsAddUpAndPairedAmountsWhenAsked) {
  auto sum = PMake<TCurrencyData>();
  auto first = PMake<TCurrencyData>();
  first->SetText(QStringLiteral("10.25"));
  auto second = PMake<TCurrencyData>();
  second->SetText(QStringLiteral("2.5"));
  second->SetPairedAmount(100);
  // The second argument subtracts: 10.25 - 2.5 = 7.75. The paired amount of 100 is already set but
  // does not count yet, because the value is not marked as having two currencies.
  sum->AddValue(first.get(), false, false);
  sum->AddValue(second.get(), true, false);
  EXPECT_EQ(sum->GetText(), QStringLiteral("7.75"));
  // From here the paired amount replaces the value's own, so 7.75 + 100 = 107.75. Passing true as
  // the third argument goes back to the own amount for that one call: 107.75 + 2.5 = 110.25.
  second->SetTwoCurrency(true);
  sum->AddValue(second.get(), false, false);
  EXPECT_EQ(sum->GetText(), QStringLiteral("107.75"));
  sum->AddValue(second.get(), false, true);
  EXPECT_EQ(sum->GetText(), QStringLiteral("110.25"));
  EXPECT_EQ(sum->GetWholePart(), 110);
  // The argument is the number of decimals, and the fraction is given as a whole number of that
  // many digits: .25 is 25 with two and 250 with three.
  EXPECT_EQ(sum->GetFractionPart(2), 25);
  EXPECT_EQ(sum->GetFractionPart(3), 250);
}

// An amount's text reads as TextToNumber reads it and is kept in FormatNumber's form, and it
// shows as FormatNumberByKind shows its amount, whatever shortcut the canonical texts take:
// signs, zeros, points, grouping, the digit limits of each magnitude, tiny and huge amounts.
TEST_F(DomainValuesTest, AnAmountReadsAndShowsItsTextAsTheNumberRoutinesDo) {
  // The hand-picked texts sit where a shortcut for canonical texts could part from the general
  // reading: leading and closing zeros, a bare point or sign, exponents, the locale's comma,
  // digits of another script, numbers of 14 to 16 digits, and halves just at the fourth decimal
  // such as 2.00005. The generated texts after them cover what nobody thought of.
  QStringList texts = {"1234.56",
                       "0.5",
                       "-0.5",
                       "00.5",
                       "05",
                       "1.50",
                       "1.",
                       ".5",
                       "0",
                       "-0",
                       "-",
                       "+5",
                       " 5",
                       "5 ",
                       "1e5",
                       "1E5",
                       "1 234,50",
                       "12,5",
                       "1.2.3",
                       "--1",
                       "0.0001",
                       "0.00009",
                       "0.00012",
                       "0.0000123",
                       "-0.00001",
                       "100",
                       "12345678901234",
                       "123456789012345",
                       "1234567890123456",
                       "1000000000000000",
                       "999999999999999",
                       "9999.999999999",
                       "9999.99999999",
                       "99999.9999999",
                       "999999.99999999",
                       "1234567.12345678",
                       "12.345678901",
                       "0.1234567891",
                       "0.12345678912",
                       "9999",
                       "10000",
                       "10000.0000001",
                       "123456.789012",
                       "1234567.891",
                       "x",
                       "١٢",
                       "12.50",
                       "7.00",
                       "-0.50",
                       "100.0",
                       "0.00",
                       "-0.000",
                       "0.000100",
                       "0.0000900",
                       "9999.9999999990",
                       "99999.99999990",
                       "1234567890123.40",
                       "12345678901234.50",
                       "-17.000",
                       "00.50",
                       "1e5.0",
                       "0.1",
                       "0.3",
                       "-2.675",
                       "12345.6789012345",
                       "-98765432109876.5",
                       "0.000123456789012345",
                       "0.0001234567890123456",
                       "0.00000000000000000000000000001",
                       "0.00015",
                       "-0.00015",
                       "2.00005",
                       "-2.00005",
                       "1234567.00005",
                       "-0.125",
                       "0.005",
                       "-0.005",
                       "99999999999.99995"};
  for (const QByteArray& text : GeneratedAmountTexts(99, 2000)) texts << QString::fromLatin1(text);
  qsizetype written = 0;
  for (const QString& text : texts) {
    auto amount = PMake<TCurrencyData>();
    amount->SetText(text);
    const double expected = TextToNumber(text);
    // The bits are compared because == on doubles takes -0.0 and 0.0 for equal, and a shortcut
    // could lose the sign of "-0" unnoticed.
    EXPECT_EQ(std::bit_cast<quint64>(amount->GetAmount()), std::bit_cast<quint64>(expected))
        << text.toStdString();
    EXPECT_EQ(amount->GetText(), FormatNumber(expected)) << text.toStdString();
    // A sort orders it by the number its text reads as.
    double sortNumber = 0;
    // The number is checked against the stored text read again, not against expected, so the order
    // of a sort agrees with the text the amount keeps even where storing it gives up digits.
    EXPECT_TRUE(amount->GetSortNumber(sortNumber));
    EXPECT_EQ(std::bit_cast<quint64>(sortNumber),
              std::bit_cast<quint64>(TextToNumber(amount->GetText())))
        << text.toStdString();
    EXPECT_EQ(amount->GetDisplayText(), FormatNumberByKind(0, expected)) << text.toStdString();
    // The bool adds 0 or 1; the total is checked after the loop, because a class that never wrote
    // bytes would otherwise pass unseen.
    written += WritesItsDisplayText(*amount);
  }
  // Most texts are written as bytes too.
  EXPECT_GT(written, texts.size() / 2);
  // Every precision kind of the definition.
  TDataDefinition definition;
  for (int kind = 0; kind <= 10; ++kind) {
    definition.Precision = kind;
    // For each kind: a plain fraction, halves at the third and fifth decimal, a whole number and
    // one too large for plain grouping. The last call's result is not used, since a kind may
    // decline to write bytes; where it does write, the bytes are still compared.
    for (const char* text : {"1234.5", "0.125", "-7.00005", "0.00005", "3", "1E20"}) {
      auto amount = PMake<TCurrencyData>();
      amount->SetDefinition(&definition);
      amount->SetText(QLatin1String(text));
      EXPECT_EQ(amount->GetDisplayText(),
                FormatNumberByKind(kind, TextToNumber(QLatin1String(text))))
          << kind << ' ' << text;
      WritesItsDisplayText(*amount);
    }
  }
}

// An amount shows the signs of the default locale, also while a grid's measure reads them once
// for all its amounts: the same text in and out of such a scope, in every locale.
TEST_F(DomainValuesTest, AnAmountShowsTheLocalesSignsInAndOutOfAMeasure) {
  // A default-constructed QLocale is a copy of the default in force. The default belongs to the
  // whole process, so it is kept here and put back at the end; otherwise later tests would format
  // with French signs.
  const QLocale pinned;
  TDataDefinition definition;
  for (const QLocale& locale :
       {QLocale(QLocale::Polish, QLocale::Poland), QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Switzerland),
        QLocale(QLocale::French, QLocale::France)}) {
    QLocale::setDefault(locale);
    for (int kind : {0, 2, 4}) {
      definition.Precision = kind;
      for (const char* text : {"1234567.5", "-98765.4321", "0.05", "12", "-0.004", "1E20"}) {
        SCOPED_TRACE(locale.name().toStdString() + ' ' + text);
        auto amount = PMake<TCurrencyData>();
        amount->SetDefinition(&definition);
        amount->SetText(QLatin1String(text));
        // Read before the scope below exists. That scope ends with each pass of the innermost
        // loop, so the next text is again first shown outside of any.
        const QString outside = amount->GetDisplayText();
        EXPECT_EQ(outside, FormatNumberByKind(kind, TextToNumber(QLatin1String(text))));
        // Both sides of the comparison above could use the same wrong signs, so the separators are
        // also looked for themselves. That makes sense only where grouping must show: of these
        // texts, 1234567.5 and -98765.4321 qualify, while 12 has no group and 1E20 lies past the
        // limit.
        if (kind == 0 && std::fabs(amount->GetAmount()) > 1000 &&
            std::fabs(amount->GetAmount()) < 1e15) {
          EXPECT_TRUE(outside.contains(locale.groupSeparator()));
          EXPECT_TRUE(outside.contains(locale.decimalPoint()));
        }
        const TNumberSignsScope measuring;
        EXPECT_EQ(amount->GetDisplayText(), outside);
        WritesItsDisplayText(*amount);
      }
    }
  }
  QLocale::setDefault(pinned);
}

// A measure's scope reads the signs in force when it began, also inside another scope of other
// signs, after it, and after scopes of other signs begun at the same place: a kept amount read
// there shows as a value given its text shows there.
TEST_F(DomainValuesTest, AKeptAmountShowsTheSignsOfTheScopeItIsReadIn) {
  const QLocale pinned;
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  const QLocale swiss(QLocale::German, QLocale::Switzerland);
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  // One value reads the tokens throughout, under changing signs, so nothing it may have kept from
  // an earlier read is allowed to colour the next one.
  auto standIn = PMake<TCurrencyData>();
  // Checks that the signs in force at the call are those of the given locale, along three ways to
  // the same text: a value given the text, the number told by its parts and the number written as
  // bytes. The value's own text is checked for the separators first, and then serves as the
  // measure for the other two.
  const auto expectSignsOf = [&standIn](const QLocale& locale, const char* where) {
    SCOPED_TRACE(where);
    auto value = PMake<TCurrencyData>();
    value->SetText(QStringLiteral("-1234567.5"));
    const QString shown = value->GetDisplayTextPlain();
    EXPECT_TRUE(shown.contains(locale.groupSeparator()) && shown.contains(locale.decimalPoint()))
        << shown.toStdString();
    // The two forms in which a row can hold the amount: a quoted text and a bare number. The
    // closing zero of the second must not change what is shown.
    for (const QByteArray& token : {QByteArray("\"-1234567.5\""), QByteArray("-1234567.50")}) {
      double amount = 0;
      TFixedNumberText number;
      ASSERT_TRUE(standIn->ReadKeptNumber(token, amount, number));
      EXPECT_EQ(FixedNumberTextOf(number), shown);
      char bytes[IDisplayTextBytes::kRoom];
      qsizetype size = 0;
      ASSERT_TRUE(standIn->ReadKeptAmount(token, amount, bytes, size));
      EXPECT_EQ(QString::fromUtf8(bytes, size), shown);
    }
  };
  QLocale::setDefault(polish);
  {
    const TNumberSignsScope outer;
    expectSignsOf(polish, "outer");
    // The default changes while the outer scope is open. The outer scope read its signs when it
    // began, so it must go on showing Polish ones, also after the inner scope has ended and
    // although the default is Swiss by then.
    QLocale::setDefault(swiss);
    {
      const TNumberSignsScope inner;
      expectSignsOf(swiss, "inner");
    }
    expectSignsOf(polish, "outer after the inner");
  }
  // Each pass begins its scope in the same variable, so signs remembered by the scope's address
  // alone would be those of the pass before. Polish comes twice in a row to cover signs that stay
  // the same between two scopes.
  for (const QLocale* locale : {&american, &polish, &polish, &swiss}) {
    QLocale::setDefault(*locale);
    const TNumberSignsScope following;
    expectSignsOf(*locale, "one after another");
  }
  // With no scope open, the signs come from the default of the moment, here one that no longer
  // matches the last scope.
  QLocale::setDefault(american);
  expectSignsOf(american, "out of any");
  QLocale::setDefault(pinned);
}

// An amount a kept row holds as a token reads, where it is read, to the amount and display text
// of a value given its text (written, or told by its parts), in every locale's signs (a group of
// two and three bytes of UTF-8); those amounts added at once end as the values added one by one.
// Every scale from 0 to 4 decimals and beyond, zeros closing the decimals, negatives, many digits,
// zeros, texts of no canonical form and huge ones.
TEST_F(DomainValuesTest, AKeptAmountReadsShowsAndAddsAsAValueGivenItsText) {
  QList<QByteArray> texts = {"1234.56",
                             "0.5",
                             "-0.5",
                             "7",
                             "-7",
                             "12.5",
                             "12.50",
                             "7.00",
                             "-0.50",
                             "100.0",
                             "100",
                             "1000",
                             "999.9999",
                             "-1000.0001",
                             "0.0001",
                             "-0.0001",
                             "0.00010",
                             "1.23450",
                             "0.12345",
                             "0.00005",
                             "2.00005",
                             "12345678901",
                             "-99999999999.9999",
                             "99999999999.99990",
                             "123456789012",
                             "999999999999999",
                             "899999999999999.9",
                             "9007199254740993",
                             "123456789012345678",
                             "0",
                             "-0",
                             "0.00",
                             "-0.000",
                             "00.5",
                             "05",
                             "-05.5",
                             "+5",
                             ".5",
                             "5.",
                             "-",
                             "",
                             " 5",
                             "5 ",
                             "1e5",
                             "1E-2",
                             "12,5",
                             "1 234,50",
                             "1.2.3",
                             "--1",
                             "0x10",
                             "1234567.12345678",
                             "12.345678901",
                             "9999.999999999",
                             "10000.0000001"};
  // The generated texts get another seed than in the test above, so the two tests do not go
  // through the same amounts.
  texts << GeneratedAmountTexts(4242, 3000);
  const QLocale pinned;
  for (const QLocale& locale :
       {QLocale(QLocale::Polish, QLocale::Poland), QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Switzerland),
        QLocale(QLocale::French, QLocale::France)}) {
    QLocale::setDefault(locale);
    // Begun after the locale is set, because a scope keeps the signs it finds at its start; it
    // covers the whole pass, including the sums at its end.
    const TNumberSignsScope measuring;
    SCOPED_TRACE(locale.name().toStdString());
    auto standIn = PMake<TCurrencyData>();
    // owned keeps the values alive; values holds plain pointers to them for adding later. Moving a
    // unique_ptr into the vector does not move the value itself, so the pointer taken before stays
    // good.
    std::vector<std::unique_ptr<TCurrencyData>> owned;
    QList<TDataDstAbs*> values;
    std::vector<double> amounts;
    qsizetype partsTold = 0;
    for (const QByteArray& text : texts) {
      for (const QByteArray& token : {'"' + text + '"', text}) {
        SCOPED_TRACE(token.toStdString());
        char bytes[IDisplayTextBytes::kRoom];
        qsizetype size = -1;
        double amount = 0;
        TFixedNumberText number;
        double numberAmount = 0;
        // Telling by parts is the narrower way: it may refuse a token that ReadKeptAmount takes,
        // but not the other way round, which the check below holds it to.
        const bool toldByParts = standIn->ReadKeptNumber(token, numberAmount, number);
        if (!standIn->ReadKeptAmount(token, amount, bytes, size)) {
          EXPECT_FALSE(toldByParts);
          // A refused token is no error. Such texts, for example those of no canonical form, are
          // left to the ordinary way of giving a value its text, and they take no part in the
          // sums.
          continue;
        }
        // Most are told by their parts too, the same amount and text.
        partsTold += toldByParts;
        if (toldByParts) {
          EXPECT_EQ(std::bit_cast<quint64>(numberAmount), std::bit_cast<quint64>(amount));
          EXPECT_EQ(FixedNumberTextOf(number), QString::fromUtf8(bytes, size));
        }
        auto value = PMake<TCurrencyData>();
        value->SetText(QString::fromLatin1(text));
        // The amount must agree to the last bit, as it goes into a sum where a small difference
        // could grow into another text.
        EXPECT_EQ(std::bit_cast<quint64>(amount), std::bit_cast<quint64>(value->GetAmount()));
        EXPECT_EQ(QString::fromUtf8(bytes, size), value->GetDisplayTextPlain());
        amounts.push_back(amount);
        values.append(value.get());
        owned.push_back(std::move(value));
      }
    }
    // Most texts are read so.
    EXPECT_GT(qsizetype(amounts.size()), texts.size());
    // Every text is tried as two tokens, so the check above asks that more than half of all tokens
    // are read, and this one that more than half of those are also told by their parts. Without
    // both, a reader that refused everything would pass.
    EXPECT_GT(partsTold, qsizetype(amounts.size()) / 2);
    auto oneByOne = PMake<TCurrencyData>();
    for (TDataDstAbs* value : values) oneByOne->AddValue(value, false, false);
    auto atOnce = PMake<TCurrencyData>();
    // The amounts go in blocks of 256 with a shorter last one, so 600 would go as 256, 256 and 88.
    // The sum has to carry over from block to block as if there were no seams.
    for (size_t from = 0; from < amounts.size(); from += 256)
      atOnce->AddKeptAmounts(amounts.data() + from,
                             qsizetype(std::min<size_t>(256, amounts.size() - from)));
    EXPECT_EQ(atOnce->GetText(), oneByOne->GetText());
    EXPECT_EQ(std::bit_cast<quint64>(atOnce->GetAmount()),
              std::bit_cast<quint64>(oneByOne->GetAmount()));
    EXPECT_EQ(atOnce->GetDisplayText(), oneByOne->GetDisplayText());
  }
  QLocale::setDefault(pinned);
}

// A sum over many values at once ends exactly where adding them one by one ends: the same
// text and the same amount to the last bit, rounded as the text read back at every step
// (halves at the 10, 12 and 15 digit marks, tiny fixed texts, steps too small to change the
// text, cancellation, the exponent form and an overflow).
TEST_F(DomainValuesTest, ASumOfManyAmountsEndsAsAddingThemOneByOne) {
  struct SumCase {
    const char* name;
    const char* start;
    std::vector<double> amounts;
    bool subtract;
  };
  // Gives the amount the stated number of times and then the tail, for long runs of equal steps
  // with something different at their end.
  auto repeated = [](double amount, int times, std::vector<double> tail = {}) {
    std::vector<double> amounts(size_t(times), amount);
    amounts.insert(amounts.end(), tail.begin(), tail.end());
    return amounts;
  };
  std::vector<double> mixed;
  quint64 seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Magnitudes run from 10^-6 to 10^7 and the cents from -10000.00 to 10000.00, so neighbouring
    // amounts can lie many digits apart and the smaller one may vanish wholly or partly in the
    // sum.
    const double magnitude = std::pow(10.0, double((seed >> 33) % 14) - 6);
    const double cents = double(qint64((seed >> 13) % 2000001) - 1000000) / 100.0;
    mixed.push_back(cents * magnitude);
  }
  // Whole cents and ten-thousandths of every size up to 10^10, which sum past 10^11.
  std::vector<double> cents, tenThousandths, oneSign;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    qint64 units = qint64((seed >> 20) % 2000000000001ULL) - 1000000000000;
    // Cuts off up to ten digits, so that short amounts turn up as often as long ones. Without it
    // nearly all would have eleven to thirteen digits. The division of whole numbers leaves no
    // fraction, so every result is still a whole count of cents or of ten-thousandths.
    for (quint64 shift = (seed >> 4) % 11; shift > 0; --shift) units /= 10;
    cents.push_back(double(units) / 100.0);
    tenThousandths.push_back(double(units) / 10000.0);
    // Ten-thousandths up to 10^11, all of one sign: the sum passes 10^15 of them.
    quint64 positive = (seed >> 11) % 999999999999999ULL + 1;
    for (quint64 shift = (seed >> 6) % 15; shift > 0; --shift) positive /= 10;
    oneSign.push_back(double(positive) / 10000.0);
  }
  // In doubles 0.1 + 0.2 is 0.30000000000000004, and adding one by one rounds that away through
  // the text at every step. A plain running total would not, so adding at once has to follow the
  // same rounding. The cases lead to where it changes: "one sign to the last exact digit" starts
  // at 999999999999998 ten-thousandths and reaches 10^15 at the second addition, and "an overflow"
  // passes the largest double at its second amount and then goes on.
  const SumCase cases[] = {
      {"cents", "", {0.1, 0.2, 0.3, 1234.56, 0.01, 2.675, 1.005}, false},
      {"taken away", "100", {0.1, 0.2, 99.7, 0.005}, true},
      {"many small additions", "", repeated(0.01, 20000), false},
      {"halves at ten digits", "", {9999.99999995, 0.000000001, 1234.56789012345}, false},
      {"halves at twelve digits", "", {999999.9999995, 0.0000001, -0.00000005}, false},
      {"halves at fifteen digits", "", {1e14, 0.125, 0.125, 0.375, 0.5}, false},
      {"steps too small for the text", "5000", repeated(0.0000000003, 5000, {0.00001}), false},
      {"tiny fixed texts",
       "",
       {0.00005, 0.0000049999, 0.000000000001, -0.0000500049, 0.00009999999999},
       false},
      {"to nothing and back", "7.5", {-7.5, 0.00000000004, 3, -3.00000000004}, false},
      {"cancellation", "", {1e9, 0.01, -1e9, 0.02, -0.03}, false},
      {"big values", "999999999999999", {1, 1e20, -1e20, 1.5e17, 123456.789}, false},
      {"negatives", "-0.01", {-1234.5, -0.005, 2469.01, -1234.5}, false},
      {"an overflow reads back as nothing", "", {1.7e308, 1.7e308, 2.5, -1.7e308}, false},
      {"mixed magnitudes", "", mixed, false},
      {"mixed magnitudes taken away", "12.34", mixed, true},
      {"cents of every size", "", cents, false},
      {"cents taken away", "99999999999.99", cents, true},
      {"ten-thousandths of every size", "-0.0001", tenThousandths, false},
      {"ten-thousandths at the marks",
       "9999.9998",
       {0.0001, 0.0001, 0.0001, -0.0003, 989999.9999, 0.0001, 0.0001, -0.0002, 99999000000.0001,
        -0.0002, 0.0001, 0.0001, 0.0001, -0.0001, -199999999999.9999, 0.0001},
       false},
      {"cents to nothing",
       "",
       {0.1, 0.2, -0.3, 0.01, -0.01, 10000000000.01, -10000000000, -0.01},
       false},
      {"a fraction of a cent among cents", "0.05", {0.01, 0.00015, 0.02, 1e-7, 0.03}, false},
      {"one sign of every size", "", oneSign, false},
      {"one sign taken away", "-0.0001", oneSign, true},
      {"one sign across the marks",
       "",
       {0.0001, 9999.9998, 0.0001, 0.0001, 989999.9999, 0.0001, 99998999999.9999, 0.0001, 0.0001,
        0.0001, 0.0001},
       false},
      {"one sign to the last exact digit",
       "99999999999.9998",
       {0.0001, 0.0001, 0.0001, 0.0001},
       false},
  };
  for (const SumCase& c : cases) {
    std::vector<std::unique_ptr<TDataDstAbs>> owned;
    QList<TDataDstAbs*> values;
    for (double amount : c.amounts) {
      auto value = PMake<TCurrencyData>();
      value->SetAmount(amount);
      values.append(value.get());
      owned.push_back(std::move(value));
    }
    // An empty value and a whole number count as in AddValue.
    owned.push_back(PMake<TCurrencyData>());
    // The empty value goes into the middle and the whole number to the end, so a run of amounts is
    // broken once and must be taken up again, and another class has to be read after it. Adding at
    // once may not assume that all values in the list are amounts.
    values.insert(values.size() / 2, owned.back().get());
    auto whole = PMake<TIntegerData>();
    whole->SetText(QStringLiteral("7"));
    values.append(whole.get());

    auto oneByOne = PMake<TCurrencyData>();
    auto atOnce = PMake<TCurrencyData>();
    // Both sums start from the same text rather than from a number, so the start itself goes
    // through the same reading.
    oneByOne->SetText(QLatin1String(c.start));
    atOnce->SetText(QLatin1String(c.start));
    for (TDataDstAbs* value : values) oneByOne->AddValue(value, c.subtract, false);
    atOnce->AddValues(values, c.subtract, false);
    EXPECT_EQ(atOnce->GetText(), oneByOne->GetText()) << c.name;
    // Equal texts are not enough: a difference in the last bit could still change the rounding of
    // a later addition.
    EXPECT_EQ(std::bit_cast<quint64>(atOnce->GetAmount()),
              std::bit_cast<quint64>(oneByOne->GetAmount()))
        << c.name << ": " << atOnce->GetAmount() << " against " << oneByOne->GetAmount();
    EXPECT_EQ(atOnce->GetDisplayText(), oneByOne->GetDisplayText()) << c.name;
  }
}

// Paired amounts count when asked, and a sum somebody listens to hears of every step.
TEST_F(DomainValuesTest, ASumOfManyAmountsTakesPairsAndTellsItsListenersEveryStep) {
  // Counts how often it is told, so the test can tell a sum reported at every step from one
  // reported only when finished.
  class TCounter : public TDataValueChangeListenerAbs {
  public:
    void ValueChanged() override { ++changes; }
    int changes = 0;
  };
  auto first = PMake<TCurrencyData>();
  first->SetText(QStringLiteral("10.25"));
  auto second = PMake<TCurrencyData>();
  second->SetText(QStringLiteral("2.5"));
  second->SetPairedAmount(100);
  second->SetTwoCurrency(true);
  const QList<TDataDstAbs*> values{first.get(), second.get()};
  auto paired = PMake<TCurrencyData>();
  // The second value has two currencies, so its paired amount counts: 10.25 + 100 = 110.25. With
  // true as the last argument, further down, the own amount is taken instead: 10.25 + 2.5 = 12.75.
  paired->AddValues(values, false, false);
  EXPECT_EQ(paired->GetText(), QStringLiteral("110.25"));
  auto plain = PMake<TCurrencyData>();
  plain->AddValues(values, false, true);
  EXPECT_EQ(plain->GetText(), QStringLiteral("12.75"));

  auto heard = PMake<TCurrencyData>();
  TCounter counter;
  heard->RegisterListener(&counter);
  heard->AddValues(values, false, true);
  EXPECT_EQ(heard->GetText(), QStringLiteral("12.75"));
  // Two values, two calls. A sum with a listener may therefore not take a way that sets just the
  // final amount.
  EXPECT_EQ(counter.changes, 2);
  // The counter is declared after the sum and is destroyed before it, so it has to be taken off
  // the list while both exist.
  heard->UnregisterListener(&counter);
}

// Durations added at once end as added one by one: the same text and length, whatever the start
// text, nils, empty and whole-number values among them; a sum somebody listens to hears each step.
TEST_F(DomainValuesTest, ASumOfManyDurationsEndsAsAddingThemOneByOne) {
  struct SumCase {
    const char* name;
    const char* start;
    std::vector<const char*> lengths;  // nullptr: a nil in the list; "#n": a whole number n
    bool subtract;
  };
  // Several cases guard the text itself. With nothing to add, "0036" has to stay as adding one by
  // one leaves it, which here means untouched. In "large lengths" the numbers are far past what a
  // double holds exactly; the sum rises to 9200000000000000000, still within 64 bits, and returns
  // to 0. "taken away" ends below zero, at -1800001.
  const SumCase cases[] = {
      {"nothing to add", "", {}, false},
      {"nothing to add to an odd text", "0036", {}, false},
      {"nils and empty values", "", {nullptr, "", nullptr, ""}, false},
      {"a day of tasks", "", {"3600000", "", "1800000", nullptr, "900000", "#60000"}, false},
      {"to nothing and back", "3600000", {"-3600000", "", "60000", "-60000"}, false},
      {"taken away", "28800000", {"3600000", "#1", "27000000"}, true},
      {"an odd start text", "0036", {"4", ""}, false},
      {"a start text that is no length", "8 h", {"60000"}, false},
      {"large lengths",
       "9000000000000000000",
       {"200000000000000000", "-9200000000000000000"},
       false},
  };
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TDataDstAbs>> owned;
    QList<TDataDstAbs*> values;
    for (const char* length : c.lengths) {
      // A nil goes into the list as it is: both ways of adding must pass over it.
      if (!length) {
        values.append(nullptr);
        continue;
      }
      std::unique_ptr<TDataDstAbs> value;
      // The mark is skipped and the rest read as a whole number, so "#60000" adds one minute's
      // worth of milliseconds from a value of another class.
      if (length[0] == '#') {
        value = PMake<TIntegerData>();
        value->SetText(QLatin1String(length + 1));
      } else {
        value = PMake<TTimeDurationData>();
        value->SetText(QLatin1String(length));
      }
      values.append(value.get());
      owned.push_back(std::move(value));
    }
    auto oneByOne = PMake<TTimeDurationData>();
    auto atOnce = PMake<TTimeDurationData>();
    oneByOne->SetText(QLatin1String(c.start));
    atOnce->SetText(QLatin1String(c.start));
    for (TDataDstAbs* value : values) oneByOne->AddValue(value, c.subtract, false);
    atOnce->AddValues(values, c.subtract, false);
    EXPECT_EQ(atOnce->GetText(), oneByOne->GetText());
    EXPECT_EQ(atOnce->GetInt64(), oneByOne->GetInt64());
    EXPECT_EQ(atOnce->GetDisplayText(), oneByOne->GetDisplayText());
  }
  class TCounter : public TDataValueChangeListenerAbs {
  public:
    void ValueChanged() override { ++changes; }
    int changes = 0;
  };
  auto hour = PMake<TTimeDurationData>();
  hour->SetText(QStringLiteral("3600000"));
  auto heard = PMake<TTimeDurationData>();
  TCounter counter;
  heard->RegisterListener(&counter);
  // The same value three times in one list counts three times, 3 x 3600000 = 10800000, and is
  // heard three times.
  heard->AddValues({hour.get(), hour.get(), hour.get()}, false, false);
  EXPECT_EQ(heard->GetText(), QStringLiteral("10800000"));
  EXPECT_EQ(counter.changes, 3);
  heard->UnregisterListener(&counter);
}

// A forced amount keeps the user's value and remembers the computed one; both travel in "_f_".
TEST_F(DomainValuesTest, AForcedAmountKeepsTheUsersValue) {
  auto row = MakeRow();
  auto* amount = AddValue<TCurrencyData>(row.get(), QStringLiteral("price"), QStringLiteral("5"));
  // The extension's key is "_f_" followed by the key of the field; the cast makes sure that an
  // amount gets the numeric kind, which knows about a computed value.
  auto* extension = dynamic_cast<TNumericFieldExtension*>(
      amount->GetOrCreateExtension(QStringLiteral("_f_price")));
  ASSERT_NE(extension, nullptr);
  // The members must exist first, since the results of FindMemberValue are used below without a
  // check.
  extension->EnsureMembers();
  extension->FindMemberValue(QStringLiteral("is_forced"))->SetText(QStringLiteral("1"));
  EXPECT_TRUE(amount->IsForced());
  // While the amount is forced, a computed number does not reach it: the text stays "5" and 8.5 is
  // put aside as prior_value. In the JSON the yes/no stands as a bare 1 and the amount in quotes,
  // as in the table of classes above.
  amount->SetAsFloat(8.5);
  EXPECT_EQ(amount->GetText(), QStringLiteral("5"));
  EXPECT_EQ(amount->GetExtraJson(),
            QStringLiteral(R"("_f_price":{"is_forced":1,"prior_value":"8.5"})"));
  EXPECT_EQ(extension->GetHintText(), QStringLiteral("Wartość wyliczona: 8,50"));
  extension->FindMemberValue(QStringLiteral("comment"))->SetText(QStringLiteral("rabat"));
  // With a comment present the hint has two parts, the comment first, divided by a carriage return
  // and not a line feed.
  EXPECT_EQ(extension->GetHintText(), QStringLiteral("Notatka: rabat\rWartość wyliczona: 8,50"));
  // Forced to nothing, the value is still written.
  amount->SetText(QString());
  // The text is empty, yet the value does not count as empty while it is forced, as otherwise the
  // user's choice of no amount would be lost on writing. Once is_forced is back to 0 the same text
  // counts as empty again, and computed numbers get through.
  EXPECT_FALSE(amount->IsEmpty());
  extension->FindMemberValue(QStringLiteral("is_forced"))->SetText(QStringLiteral("0"));
  EXPECT_TRUE(amount->IsEmpty());
  amount->SetAsFloat(3);
  EXPECT_EQ(amount->GetText(), QStringLiteral("3"));
}

TEST_F(DomainValuesTest, ACommentTravelsAfterItsValue) {
  auto row = MakeRow();
  auto* text = AddValue<TStringData>(row.get(), QStringLiteral("name"), QStringLiteral("Jan"));
  auto extension = PMake<TSimpleFieldExtension>(text);
  // Asked before the members exist, the hint must cope with their absence and give an empty text.
  EXPECT_EQ(extension->GetHintText(), QString());
  extension->EnsureMembers();
  // Members that exist but hold nothing still leave the extension empty.
  EXPECT_TRUE(extension->IsEmpty());
  extension->FindMemberValue(QStringLiteral("comment"))->SetText(QStringLiteral("ważne \"!\""));
  // The quotes are escaped in the JSON and stand as typed in the hint, and the Polish letters go
  // out as they are in both.
  EXPECT_EQ(extension->GetJson(), QStringLiteral(R"({"comment":"ważne \"!\""})"));
  EXPECT_EQ(extension->GetHintText(), QStringLiteral("Notatka: ważne \"!\""));
  EXPECT_EQ(extension->GetMenuCaption(), QStringLiteral("Komentarz"));
}

// Notes every drawn text as "x,y:text" and gives each character a width of 10, so the expected
// places can be worked out by hand and do not depend on a font. The rectangle passed for clipping
// is ignored.
class TRecordingCanvas : public IValueCanvas {
public:
  void TextRect(const QRect&, int x, int y, const QString& text) override {
    Drawn.append(QStringLiteral("%1,%2:%3").arg(x).arg(y).arg(text));
  }
  int GetTextWidth(const QString& text) override { return static_cast<int>(text.size()) * 10; }
  int GetMaxLineWidth(const QString& text) override { return GetTextWidth(text); }
  int GetMaxWordWidth(const QString& text) override { return GetTextWidth(text); }
  bool IsBold() override { return false; }
  void SetBold(bool) override {}
  void DrawRichTextUnits(const TUnitRect&, const QString&, IValueCanvas*, THorizontalAlign,
                         TVerticalAlign) override {}
  QStringList Drawn;
};

TEST_F(DomainValuesTest, CellsPaintYesOnlyAndNumbersAndDatesOnTheRight) {
  const QRect cell(0, 0, 100, 20);
  // "2,50" is 40 wide and starts at 57, which leaves 3 free on the right of a cell of 100. The
  // date is 100 wide and keeps the same distance, so it starts at -3: a text too wide runs out on
  // the left rather than being moved. Left-aligned texts start at 2. An empty list means that
  // nothing may be drawn at all, not even an empty text.
  const struct {
    const char* name;
    TMaker make;
    const char* text;
    QStringList drawn;
  } cases[] = {
      {"yes", Make<TBooleanData>(), "1", {"2,2:Tak"}},
      {"no draws nothing", Make<TBooleanData>(), "0", {}},
      {"amount", Make<TCurrencyData>(), "2.5", {"57,2:2,50"}},
      {"date", Make<TDateTimeData>(), "2024-05-15", {"-3,2:2024-05-15"}},
      {"text on the left", Make<TStringData>(), "abc", {"2,2:abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TDataDstAbs> value(c.make());
    value->SetText(QString::fromUtf8(c.text));
    TRecordingCanvas canvas;
    value->PaintCell(cell, &canvas);
    EXPECT_EQ(canvas.Drawn, c.drawn);
  }
}

// References show the caption of the row they point to, wait visibly for a row that cannot be
// found, and let go of a row when their id changes.
TEST_F(DomainValuesTest, ListColumnsHoldCopiesAndParameterValuesAreToldApart) {
  TEditingValueParts parts;
  TDataDefinition definition;
  definition.Name = QStringLiteral("nazwa");
  auto row = MakeRow();
  auto* first = AddValue<TStringData>(row.get(), QStringLiteral("a"), QStringLiteral("jeden"));
  first->SetDefinition(&definition);
  auto* second = AddValue<TStringData>(row.get(), QStringLiteral("b"), QStringLiteral("dwa"));
  std::unique_ptr<TDataDstAbs> list =
      parts.CreateListValue(QStringLiteral("pozycje.nazwa"), {first, second});
  ASSERT_NE(list, nullptr);
  // typeid asks for exactly this class, where a dynamic_cast would also accept one derived from
  // it.
  EXPECT_EQ(typeid(*list), typeid(TListData));
  EXPECT_EQ(list->GetKey(), QStringLiteral("pozycje.nazwa"));
  // The list takes its definition from the first value but needs the name of its own key, so it
  // must work on a copy. Renaming the shared one would rename the field for every other value that
  // uses it.
  EXPECT_EQ(list->GetDefinition()->Name, QStringLiteral("pozycje.nazwa"));
  EXPECT_EQ(definition.Name, QStringLiteral("nazwa")) << "the list renames its own copy";
  first->SetText(QStringLiteral("inny"));
  EXPECT_EQ(list->GetDisplayText(), QStringLiteral("jeden, dwa")) << "the list holds copies";
  // No values, no list: callers must be ready for a null.
  EXPECT_EQ(parts.CreateListValue(QStringLiteral("pusta"), {}), nullptr);

  // The test goes by the class of the value, not by its key or its text.
  EXPECT_TRUE(parts.IsParameterValue(AddValue<TParamData>(row.get(), QStringLiteral("p"))));
  EXPECT_FALSE(parts.IsParameterValue(first));
}

TEST_F(DomainValuesTest, AReferenceShowsItsRowOrThatItWaits) {
  TTestDataBase* descriptor = MakeDataBase();
  // Option 5001 gets a single field, "name", and a table with the single row 7. Id 7 can therefore
  // be found and shown by its name, while 8 cannot.
  descriptor->LoadDictionary(
      QStringLiteral(R"({"5000":{"id":5000},"5001":{"id":5001}})"),
      JsonObjectOf({FieldRowJson(100, 5001, QStringLiteral("name"), QStringLiteral("1"),
                                 QStringLiteral(R"("ident":"1")"))}));
  descriptor->AddTable(5001, QStringLiteral(R"({"7":{"id":7,"name":"Kowalski"}})"));
  TDataDefinition definition;
  definition.LookupOptionId = 5001;
  auto reference = PMake<TIDFKData>();
  reference->SetDefinition(&definition);

  // Without an id there is nothing to wait for, so the text is empty and the notice of waiting
  // does not appear.
  EXPECT_EQ(reference->GetDisplayTextPlain(), QString());
  EXPECT_TRUE(reference->IsEmpty());
  reference->SetText(QStringLiteral("7"));
  EXPECT_EQ(reference->GetDisplayTextPlain(), QStringLiteral("Kowalski"));
  TTableRowDstAbs* row = descriptor->Table(5001)->FindRowById(7);
  EXPECT_TRUE(reference->PointsTo(row));
  EXPECT_EQ(reference->GetRelatedRowCached(), row);

  reference->SetText(QStringLiteral("8"));
  // The new id alone ends the tie to the old row; nothing has been shown or looked up in between.
  EXPECT_FALSE(reference->PointsTo(row));
  EXPECT_EQ(reference->GetDisplayTextPlain(), QStringLiteral("(oczekiwanie na dane)"));
  EXPECT_TRUE(reference->IsUnavailable());
  SetAdmin(true);
  // An administrator sees the missing id after the notice, without having to set the text again.
  EXPECT_EQ(reference->GetDisplayTextPlain(), QStringLiteral("(oczekiwanie na dane)(8)"));
  // Unavailable until the text changes or the reference is refreshed.
  const int asked = descriptor->GetRowCalls;
  // The table counts how often it is asked for a row. Showing the reference again must not ask, or
  // a screen full of references to a missing row would search on every repaint.
  reference->GetDisplayTextPlain();
  EXPECT_EQ(descriptor->GetRowCalls, asked);
  reference->RefreshReference();
  EXPECT_FALSE(reference->IsUnavailable());

  auto other = PMake<TIDFKData>();
  other->SetDefinition(&definition);
  other->SetText(QStringLiteral("7"));
  // Mode 0 orders by id, 7 before 8. Mode 1 orders by what is shown, and there "Kowalski" comes
  // after the notice of waiting, which opens with a bracket. The same pair thus gives opposite
  // signs.
  EXPECT_LT(other->CompareWith(reference.get(), 0), 0);
  EXPECT_GT(other->CompareWith(reference.get(), 1), 0) << "Kowalski after (oczekiwanie...)";
  reference->SetDefinition(nullptr);
  other->SetDefinition(nullptr);
}

// A row that goes away tells the references that point to it.
TEST_F(DomainValuesTest, AFreedRowIsForgottenByItsReferences) {
  TTestDataBase* descriptor = MakeDataBase();
  descriptor->LoadDictionary(QStringLiteral(R"({"5001":{"id":5001}})"), QStringLiteral("{}"));
  descriptor->AddTable(5001, QStringLiteral(R"({"7":{"id":7}})"));
  TDataDefinition definition;
  definition.LookupOptionId = 5001;
  auto reference = PMake<TIDFKData>();
  reference->SetDefinition(&definition);
  reference->SetText(QStringLiteral("7"));
  // The reference has to have found its row before the rows are cleared, or the check after that
  // would prove nothing.
  ASSERT_NE(reference->GetRelatedRowCached(), nullptr);
  descriptor->Table(5001)->ClearRows();
  // Null stands here for two things: the kept pointer to the freed row is gone, and a new search
  // in the emptied table finds nothing.
  EXPECT_EQ(reference->GetRelatedRowCached(), nullptr);
  reference->SetDefinition(nullptr);
}

// A good referred to by thousands of lines: references pointed elsewhere or freed leave the
// row's list in any order, and those left are all told when the row goes.
TEST_F(DomainValuesTest, ManyReferencesToOneRowComeAndGoInAnyOrder) {
  TTestDataBase* descriptor = MakeDataBase();
  descriptor->LoadDictionary(QStringLiteral(R"({"5001":{"id":5001}})"), QStringLiteral("{}"));
  descriptor->AddTable(5001, QStringLiteral(R"({"7":{"id":7},"8":{"id":8}})"));
  TDataDefinition definition;
  definition.LookupOptionId = 5001;
  std::vector<std::unique_ptr<TIDFKData>> references;
  for (int i = 0; i < 5000; ++i) {
    references.push_back(PMake<TIDFKData>());
    references.back()->SetDefinition(&definition);
    references.back()->SetText(QStringLiteral("7"));
    // Looking the row up ties the reference to it, so all 5000 stand in the row's list before any
    // of them leaves.
    ASSERT_NE(references.back()->GetRelatedRowCached(), nullptr);
  }
  // Every third one moves to another row, every seventh is freed, from both ends.
  for (size_t i = 0; i < references.size(); i += 3) {
    references[i]->SetText(QStringLiteral("8"));
    // Looked up at once, so that the moved references are tied to row 8 and are among those told
    // at the end.
    ASSERT_NE(references[i]->GetRelatedRowCached(), nullptr);
  }
  // The test comes before the decrement, so the loop reaches index 0 and ends there, although an
  // unsigned index cannot go below zero. It runs from the back while the moves ran from the front.
  // An index divisible by 21 was moved first and is now freed, so it leaves the list of row 8 and
  // not that of row 7.
  for (size_t i = references.size(); i-- > 0;) {
    if (i % 7 == 0) {
      references[i]->SetDefinition(nullptr);
      references[i].reset();
    }
  }
  TTableRowDstAbs* seven = descriptor->Table(5001)->FindRowById(7);
  for (const auto& reference : references) {
    if (!reference) continue;
    // Both directions are checked at once: a reference with the text "7" must point to that row,
    // and one with "8" must not. Of the 5000, 715 are freed, 2857 still point to row 7 and 1428 to
    // row 8.
    EXPECT_EQ(reference->GetRelatedRowCached() == seven,
              reference->GetText() == QStringLiteral("7"));
  }
  // Both rows go in one call, so the references of either row have to be told.
  descriptor->Table(5001)->ClearRows();
  for (const auto& reference : references) {
    if (!reference) continue;
    EXPECT_EQ(reference->GetRelatedRowCached(), nullptr);
    reference->SetDefinition(nullptr);
  }
}

TEST_F(DomainValuesTest, AFreeRowReferenceLooksInTheOptionItsRowNames) {
  TTestDataBase* descriptor = MakeDataBase();
  descriptor->LoadDictionary(QStringLiteral(R"({"5001":{"id":5001}})"), QStringLiteral("{}"));
  descriptor->AddTable(5001, QStringLiteral(R"({"7":{"id":7}})"));
  // The flag is shared and not part of the fixture's values, so it is put into a known state
  // before the first lookup and again at the end.
  SetFreeRowUnresolved(false);
  // The reference has no definition that names an option; it reads the option from id_sys_option,
  // a neighbour in its own row.
  auto row = MakeRow(QStringLiteral(R"({"id_sys_option":5001})"));
  auto* reference =
      AddValue<TFreeRowData>(row.get(), QStringLiteral("id_row"), QStringLiteral("7"));
  EXPECT_EQ(reference->GetTargetOptionId(), 5001);
  EXPECT_NE(reference->GetRelatedRowCached(), nullptr);
  EXPECT_FALSE(IsFreeRowUnresolved());

  // Without that neighbour the same id 7 leads nowhere. Besides the reference itself being
  // unavailable, the shared flag is raised, which a successful lookup above left alone.
  auto other = MakeRow();
  auto* lost = AddValue<TFreeRowData>(other.get(), QStringLiteral("id_row"), QStringLiteral("7"));
  EXPECT_EQ(lost->GetRelatedRowCached(), nullptr);
  EXPECT_TRUE(lost->IsUnavailable());
  EXPECT_TRUE(IsFreeRowUnresolved());
  SetFreeRowUnresolved(false);
}

TEST_F(DomainValuesTest, AReferenceListReadsAnArrayOfIds) {
  auto list = PMake<TIdFkListData>();
  list->SetText(QStringLiteral("[3,5]"));
  ASSERT_EQ(list->GetCount(), 2);
  // Items are counted from 0, so item 1 is the second id of "[3,5]". An id added later goes to the
  // end.
  EXPECT_EQ(list->GetItemValue(1)->GetValue(), 5);
  list->AddId(9);
  EXPECT_EQ(list->GetText(), QStringLiteral("[3,5,9]"));
  EXPECT_EQ(list->GetJson(), QStringLiteral("[3,5,9]"));
  auto copy = PMake<TIdFkListData>();
  // The copy is made by AssignValue, not by passing the text, and must carry the id added after
  // reading as well.
  copy->AssignValue(list.get(), nullptr);
  EXPECT_EQ(copy->GetJson(), QStringLiteral("[3,5,9]"));
  list->ClearIds();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_TRUE(list->IsEmpty());
}

}  // namespace

namespace {

// What a search found before a search text with letters could pass by digits-only values:
// the display text (and, for amounts, the stored text and the display with "." for ",").
bool FoundByDisplay(TDataDstAbs* value, const QString& search) {
  // The measure for the test below: a plain search in the formatted text, with nothing passed
  // over.
  const QString display = value->GetDisplayTextPlain();
  if (display.contains(search, Qt::CaseInsensitive)) return true;
  // For other classes the display decides alone. An amount can also be found with a point where
  // the locale shows a comma, and by its stored text.
  if (!dynamic_cast<TCurrencyData*>(value)) return false;
  // The comma becomes a point on both sides, so "234.5" finds an amount shown with "234,50", just
  // as "234,5" does.
  QString dotted = search;
  dotted.replace(QLatin1Char(','), QLatin1Char('.'));
  QString displayDotted = display;
  displayDotted.replace(QLatin1Char(','), QLatin1Char('.'));
  return value->GetText().contains(dotted, Qt::CaseInsensitive) ||
         displayDotted.contains(dotted, Qt::CaseInsensitive);
}

}  // namespace

// Amounts and formatted dates are not formatted for a search text with letters; they find
// exactly what their display texts find.
TEST_F(DomainValuesTest, ASearchFindsInAmountsAndDatesWhatTheirDisplayShows) {
  const struct {
    const char* name;
    TMaker make;
    const char* text;
  } values[] = {
      {"amount", Make<TCurrencyData>(), "1234.5"},
      {"negative amount", Make<TCurrencyData>(), "-98765.4321"},
      {"amount with an exponent", Make<TCurrencyData>(), "1E+20"},
      {"small amount with an exponent", Make<TCurrencyData>(), "5e-7"},
      {"no amount", Make<TCurrencyData>(), ""},
      {"date", Make<TDateTimeData>(), "2024-05-15"},
      {"date and time", Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(1); }),
       "2024-05-15 10:30:15"},
      {"date and time with seconds",
       Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(2); }), "2024-05-15 10:30:15"},
      {"time", Make<TDateTimeData>([](TDateTimeData* v) { v->SetFormatKind(3); }), "07:30"},
  };
  // Among the texts with letters are "e", "E" and "e+", which can occur in an amount with an
  // exponent. A rule that lets amounts pass by every search text with letters would miss them. The
  // others cover both signs for decimals, a part of a date, a part of a time and a text that runs
  // across the space between them.
  const char* const searches[] = {
      "kraków", "KRAKÓW", "e",   "E",   "e+",    "inf",   "a1",  "Ż", "1", "234",          "1 234",
      "234,5",  "234.5",  ",50", "-98", "05-15", "10:30", "7:3", "",  " ", "2024-05-15 10"};
  for (const auto& v : values) {
    std::unique_ptr<TDataDstAbs> value(v.make());
    value->SetText(QString::fromUtf8(v.text));
    for (const char* search : searches) {
      SCOPED_TRACE(std::string(v.name) + " / \"" + search + "\"");
      const QString text = QString::fromUtf8(search);
      // Both answers come from the same value and the same search text, so any shortcut in
      // MatchesSearchText is held to the result of the full search, whether that is a hit or a
      // miss.
      EXPECT_EQ(value->MatchesSearchText(text), FoundByDisplay(value.get(), text));
    }
  }
}
