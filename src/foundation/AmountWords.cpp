#include "foundation/AmountWords.h"

namespace {

// Per digit 1..9: the unit word, ten plus the digit, the tens word, the hundreds word.
struct TDigitWords {
  const char16_t* unit;
  const char16_t* teen;
  const char16_t* tens;
  const char16_t* hundreds;
};

// Per group of three digits from the thousands up: the word after one, after two to four,
// and after any other count.
struct TGroupWords {
  const char16_t* one;
  const char16_t* few;
  const char16_t* many;
};

struct TLanguage {
  const TDigitWords* digits;  // index digit - 1
  const TGroupWords* groups;  // index group - 1
  int groupCount;
  const char16_t* zero;
  const char16_t* minus;
};

const TDigitWords PolishDigits[] = {
    {u"jeden ", u"jedenaście ", u"dziesięć ", u"sto "},
    {u"dwa ", u"dwanaście ", u"dwadzieścia ", u"dwieście "},
    {u"trzy ", u"trzynaście ", u"trzydzieści ", u"trzysta "},
    {u"cztery ", u"czternaście ", u"czterdzieści ", u"czterysta "},
    {u"pięć ", u"piętnaście ", u"pięćdziesiąt ", u"pięćset "},
    {u"sześć ", u"szesnaście ", u"sześćdziesiąt ", u"sześćset "},
    {u"siedem ", u"siedemnaście ", u"siedemdziesiąt ", u"siedemset "},
    {u"osiem ", u"osiemnaście ", u"osiemdziesiąt ", u"osiemset "},
    {u"dziewięć ", u"dziewiętnaście ", u"dziewięćdziesiąt ", u"dziewięćset "},
};

// Up to the trillions, which covers every signed 64-bit value.
const TGroupWords PolishGroups[] = {
    {u"tysiąc ", u"tysiące ", u"tysięcy "},     {u"milion ", u"miliony ", u"milionów "},
    {u"miliard ", u"miliardy ", u"miliardów "}, {u"bilion ", u"biliony ", u"bilionów "},
    {u"biliard ", u"biliardy ", u"biliardów "}, {u"trylion ", u"tryliony ", u"trylionów "},
};

const TDigitWords EnglishDigits[] = {
    {u"one ", u"eleven ", u"ten ", u"one hundred "},
    {u"two ", u"twelve ", u"twenty ", u"two hundred "},
    {u"three ", u"thirteen ", u"thirty ", u"three hundred "},
    {u"four ", u"fourteen ", u"forty ", u"four hundred "},
    {u"five ", u"fifteen ", u"fifty ", u"five hundred "},
    {u"six ", u"sixteen ", u"sixty ", u"six hundred "},
    {u"seven ", u"seventeen ", u"seventy ", u"seven hundred "},
    {u"eight ", u"eighteen ", u"eighty ", u"eight hundred "},
    {u"nine ", u"nineteen ", u"ninety ", u"nine hundred "},
};

// English group words do not change with the count; the short scale goes on past the
// billions so that every signed 64-bit value has its words.
const TGroupWords EnglishGroups[] = {
    {u"thousand ", u"thousand ", u"thousand "},
    {u"million ", u"million ", u"million "},
    {u"billion ", u"billion ", u"billion "},
    {u"trillion ", u"trillion ", u"trillion "},
    {u"quadrillion ", u"quadrillion ", u"quadrillion "},
    {u"quintillion ", u"quintillion ", u"quintillion "},
};

const TLanguage Polish{PolishDigits, PolishGroups, 6, u"zero ", u"minus "};
const TLanguage English{EnglishDigits, EnglishGroups, 6, u"zero ", u"minus "};

QString Words(const char16_t* aText) { return QString::fromUtf16(aText); }

// One group of three digits with its group word.
QString GroupToWords(const TLanguage& aLanguage, int aGroupValue, int aGroup) {
  int hundreds = aGroupValue / 100;
  int tens = aGroupValue / 10 % 10;
  int units = aGroupValue % 10;
  int teen = 0;
  if (tens == 1 && units != 0) {
    teen = units;
    tens = 0;
    units = 0;
  }
  QString result;
  if (hundreds) result += Words(aLanguage.digits[hundreds - 1].hundreds);
  if (tens) result += Words(aLanguage.digits[tens - 1].tens);
  if (teen) result += Words(aLanguage.digits[teen - 1].teen);
  if (units) result += Words(aLanguage.digits[units - 1].unit);
  if (aGroup > 0) {
    const TGroupWords& words = aLanguage.groups[aGroup - 1];
    int rest = hundreds + tens + teen;
    if (units == 1)
      result += Words(rest == 0 ? words.one : words.many);
    else if (units >= 2 && units <= 4)
      result += Words(words.few);
    else
      result += Words(words.many);
  }
  return result;
}

QString NumberToWords(const TLanguage& aLanguage, qint64 aValue) {
  if (aValue == 0) return Words(aLanguage.zero);
  // Unsigned, so that the most negative value has its magnitude too.
  quint64 magnitude = aValue < 0 ? 0 - static_cast<quint64>(aValue) : static_cast<quint64>(aValue);
  QString result;
  for (int group = 0; magnitude != 0 && group <= aLanguage.groupCount; ++group) {
    int groupValue = static_cast<int>(magnitude % 1000);
    magnitude /= 1000;
    if (groupValue != 0) result = GroupToWords(aLanguage, groupValue, group) + result;
  }
  if (aValue < 0) result = Words(aLanguage.minus) + result;
  return result;
}

}  // namespace

QString NumberToWordsPl(qint64 aValue) { return NumberToWords(Polish, aValue); }

QString NumberToWordsEn(qint64 aValue) { return NumberToWords(English, aValue); }

QString AmountInWordsPl(qint64 aWhole, int aHundredths) {
  return NumberToWordsPl(aWhole) + QStringLiteral("i ") + QString::number(aHundredths) +
         QStringLiteral("/100");
}

QString AmountInWordsEn(qint64 aWhole, int aHundredths) {
  return NumberToWordsEn(aWhole) + QStringLiteral("and ") + QString::number(aHundredths) +
         QStringLiteral("/100");
}
