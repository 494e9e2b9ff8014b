/*
 * Runs tables of sample texts through the checks for Polish numbers, bank accounts and emails and
 * compares the answers with the expected ones. The checks differ on empty text: a personal or
 * business register number may be empty, the others may not. Failed expectations do not stop a
 * test, so later rows still run, and the text streamed behind them names the failing row.
 */
#include <gtest/gtest.h>

#include "foundation/Validators.h"

namespace {

struct TCase {
  const char* text;
  bool valid;
};

TEST(ValidatorsTest, TaxNumberWithoutMask) {
  // Spaces and hyphens are dropped before the ten digits are counted. For 5261040828 the weights 6
  // 5 7 2 3 4 5 6 7 give 162, which leaves 8 modulo 11: the last digit.
  const TCase cases[] = {
      {"5261040828", true},
      {"526-104-08-28", true},
      {"526 104 08 28", true},
      {"5261040829", false},
      {"526104082", false},
      {"52610408281", false},
      {"526104082a", false},
      {"", false},
      // The weighted sum leaves 10: no last digit can match.
      {"1234567890", false},
      {"1234567899", false},
  };
  for (const TCase& testCase : cases)
    EXPECT_EQ(IsValidNip(QString::fromUtf8(testCase.text)), testCase.valid) << testCase.text;
}

TEST(ValidatorsTest, TaxNumberWithMaskMatchesTheWholeCleanedText) {
  // In 12345x the first alternative fits just a prefix, so the second has to be tried; in 123x
  // neither alternative covers the whole text. A mask that does not compile rejects the text.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"DE123456789", "[A-Z]{2}[0-9]{9}", true},
      {"DE 123-456-789", "[A-Z]{2}[0-9]{9}", true},
      {"DE1234567890", "[A-Z]{2}[0-9]{9}", false},
      {"xDE123456789", "[A-Z]{2}[0-9]{9}", false},
      {"12345x", "\\d+|\\d{5}x", true},
      {"123x", "\\d+|x", false},
      {"12345", "([unclosed", false},
  };
  for (const auto& [text, mask, valid] : cases)
    EXPECT_EQ(IsValidNip(QString::fromUtf8(text), QString::fromUtf8(mask)), valid)
        << text << " " << mask;
}

TEST(ValidatorsTest, PersonalNumber) {
  // The month carries the century: 81 is January in the 1800s, 02 February in the 1900s, 22 in the
  // 2000s and 42 in the 2100s. The rows with a bad date have a matching check digit, so the date
  // alone rejects them.
  const TCase cases[] = {
      {"", true},
      {"44051401359", true},
      {"44051401358", false},  // check digit
      {"4405140135", false},
      {"4405140135a", false},
      {"84810100002", true},   // 1884
      {"00222900009", true},   // 29 February 2000
      {"96022900006", true},   // 29 February 1996
      {"00022900003", false},  // 1900 was no leap year
      {"00422900005", false},  // nor will 2100 be
      {"00223000005", false},
      {"00130100003", false},  // month 13
      {"00000100007", false},  // month 0
      {"00013100005", true},
      {"00013200002", false},
      {"00043000001", true},
      {"00043100008", false},
  };
  for (const TCase& testCase : cases)
    EXPECT_EQ(IsValidPesel(QString::fromUtf8(testCase.text)), testCase.valid) << testCase.text;
}

TEST(ValidatorsTest, BusinessRegisterNumber) {
  // The weights 8 9 2 3 4 5 6 7 turn 12345678 into 192, which leaves 5 modulo 11: the ninth digit.
  const TCase cases[] = {
      {"", true},
      {"123456785", true},
      {"123456786", false},
      {"12345678", false},
      {"12345678a", false},
      {"12345678512347", true},
      {"12345678512348", false},
      // The long check matches but the first nine digits do not.
      {"12345678612342", false},
  };
  for (const TCase& testCase : cases)
    EXPECT_EQ(IsValidRegon(QString::fromUtf8(testCase.text)), testCase.valid) << testCase.text;
}

TEST(ValidatorsTest, BankAccount) {
  // Spaces may separate the groups but a hyphen may not, unlike in tax numbers. Changing either
  // the leading 61 or the final digit breaks the checksum.
  const TCase cases[] = {
      {"61109010140000071219812874", true},
      {"61 1090 1014 0000 0712 1981 2874", true},
      {"61109010140000071219812875", false},
      {"62109010140000071219812874", false},
      {"61109010140000071219812A74", false},
      {"6110901014-0000071219812874", false},
      {"", false},
      {"61", false},
  };
  for (const TCase& testCase : cases)
    EXPECT_EQ(IsValidBankAccount(QString::fromUtf8(testCase.text)), testCase.valid)
        << testCase.text;
}

TEST(ValidatorsTest, EmailAddress) {
  // A display name needs a complete pair of angle brackets, a space in the local part needs
  // quotes, and a one-letter last domain label is refused.
  const TCase cases[] = {
      {"jan.kowalski@firma.pl", true},
      {"a!#$%&'*+-/=?^_`{|}~@x.com", true},
      {"\"jan kowalski\"@firma.pl", true},
      {"\"a\\\"b\"@firma.pl", true},
      {"Jan Kowalski <jan@firma.pl>", true},
      {"\"Kowalski, Jan\" <jan@firma.pl>", true},
      {"jan@[192.168.0.1]", true},
      {"jan@[IPv6:2001:db8::1]", true},
      {"jan@sub-domena.firma.pl", true},
      {"", false},
      {"jan", false},
      {"jan@firma", false},
      {"jan@firma.p", false},
      {".jan@firma.pl", false},
      {"jan..kowalski@firma.pl", false},
      {"jan.@firma.pl", false},
      {"jan@-firma.pl", false},
      {"jan@firma-.pl", false},
      {"jan@firma.pl>", false},
      {"<jan@firma.pl", false},
      {"Jan <jan@firma.pl", false},
      {"jan@[256.1.1.1]", false},
      {"jan kowalski@firma.pl", false},
      {"jan@firma.pl extra", false},
      {"zażółć@firma.pl", false},
  };
  for (const TCase& testCase : cases)
    EXPECT_EQ(IsValidEmail(QString::fromUtf8(testCase.text)), testCase.valid) << testCase.text;
}

}  // namespace
