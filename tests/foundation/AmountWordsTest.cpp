/*
 * Checks the spelling of whole numbers and money amounts in Polish and English. Tables pair a
 * value with its exact text, including the blank that ends every spelled number. Further tests
 * take the two ends of the 64-bit range and the amounts, where a number's words are followed by
 * the hundredths as a fraction. The functions are called directly, and no state passes between the
 * tests.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/AmountWords.h"

namespace {

// The word tables as printed documents must spell them (every word followed by a blank).

TEST(AmountWordsTest, PolishNumbers) {
  // The thousands show the three Polish forms: 1000 alone takes "tysiąc", 2000 and 22000 take
  // "tysiące", while 5000, 12000 and also 21000 take "tysięcy". An empty group adds no word, so
  // 1000001 goes straight from "milion" to "jeden". The large names follow the long scale:
  // "miliard" is 10^9 and "bilion" 10^12.
  const std::pair<qint64, const char*> cases[] = {
      {0, "zero "},
      {1, "jeden "},
      {-5, "minus pięć "},
      {11, "jedenaście "},
      {19, "dziewiętnaście "},
      {22, "dwadzieścia dwa "},
      {110, "sto dziesięć "},
      {500, "pięćset "},
      {999, "dziewięćset dziewięćdziesiąt dziewięć "},
      {1000, "jeden tysiąc "},
      {2000, "dwa tysiące "},
      {5000, "pięć tysięcy "},
      {12000, "dwanaście tysięcy "},
      {21000, "dwadzieścia jeden tysięcy "},
      {22000, "dwadzieścia dwa tysiące "},
      {101000, "sto jeden tysięcy "},
      {1000001, "jeden milion jeden "},
      {1000000, "jeden milion "},
      {5000000, "pięć milionów "},
      {3000000000LL, "trzy miliardy "},
      {1000000000000LL, "jeden bilion "},
      {2000000000000000LL, "dwa biliardy "},
      {1000000000000000000LL, "jeden trylion "},
      {5000000000000000000LL, "pięć trylionów "},
  };
  for (const auto& [value, words] : cases)
    EXPECT_EQ(NumberToWordsPl(value), QString::fromUtf8(words)) << value;
}

TEST(AmountWordsTest, EnglishNumbers) {
  // English uses the short scale, so 10^9 is "billion" where the Polish table has "miliard". Tens
  // and units are joined by a blank, not a hyphen.
  const std::pair<qint64, const char*> cases[] = {
      {0, "zero "},
      {3, "three "},
      {-13, "minus thirteen "},
      {21, "twenty one "},
      {300, "three hundred "},
      {1000, "one thousand "},
      {3003, "three thousand three "},
      {1000000, "one million "},
      {1000000000, "one billion "},
      {2000000000, "two billion "},
      {5000000000LL, "five billion "},
      {1000000000000LL, "one trillion "},
  };
  for (const auto& [value, words] : cases)
    EXPECT_EQ(NumberToWordsEn(value), QString::fromUtf8(words)) << value;
}

TEST(AmountWordsTest, ExtremeValuesHaveWords) {
  // The lowest value, -9223372036854775808, has no positive counterpart in qint64, so it cannot be
  // spelled by negating it first.
  const qint64 lowest = std::numeric_limits<qint64>::min();
  EXPECT_EQ(
      NumberToWordsPl(lowest),
      QString::fromUtf8(
          "minus dziewięć trylionów dwieście dwadzieścia trzy biliardy trzysta siedemdziesiąt "
          "dwa biliony trzydzieści sześć miliardów osiemset pięćdziesiąt cztery miliony "
          "siedemset siedemdziesiąt pięć tysięcy osiemset osiem "));
  EXPECT_TRUE(NumberToWordsEn(std::numeric_limits<qint64>::max())
                  .startsWith(QStringLiteral("nine quintillion ")));
}

TEST(AmountWordsTest, AmountsCarryTheHundredthsAsAFraction) {
  // The hundredths stay in digits without a leading zero, 5 giving "5/100", and no blank ends the
  // text.
  EXPECT_EQ(AmountInWordsPl(1234, 5),
            QString::fromUtf8("jeden tysiąc dwieście trzydzieści cztery i 5/100"));
  EXPECT_EQ(AmountInWordsPl(0, 0), QString::fromUtf8("zero i 0/100"));
  EXPECT_EQ(AmountInWordsEn(1234, 50),
            QString::fromUtf8("one thousand two hundred thirty four and 50/100"));
}

}  // namespace
