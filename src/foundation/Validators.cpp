/*
 * Checks texts either by checksum arithmetic on their digits or by a PCRE2 pattern that must cover
 * the text from end to end. The checksum tests settle length and digits first, because Digit and
 * WeightedSum index the text without looking at its size. Patterns pass through Compile and then
 * Matches, where an expression that failed to compile arrives as null and simply gives false. The
 * account check works on whole numbers instead, split in two so that 64 bits are enough.
 */
#include "foundation/Validators.h"

// Must stand before the include: it selects the 16-bit functions, which take QString's UTF-16
// units as they are.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace {

struct TCodeDeleter {
  void operator()(pcre2_code* aCode) const { pcre2_code_free(aCode); }
};
using TCode = std::unique_ptr<pcre2_code, TCodeDeleter>;

struct TMatchDataDeleter {
  void operator()(pcre2_match_data* aData) const { pcre2_match_data_free(aData); }
};

// Anchored at both ends: a match always covers the whole text.
TCode Compile(const QString& aExpression) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // A bad expression gives null here. PCRE2 requires the error and offset arguments, but nothing
  // reads them.
  return TCode(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(aExpression.utf16()), aExpression.size(),
                    PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED,
                    &error, &offset, nullptr));
}

bool Matches(const pcre2_code* aCode, const QString& aText) {
  if (!aCode) return false;
  std::unique_ptr<pcre2_match_data, TMatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(aCode, nullptr));
  if (!data) return false;
  // Negative results cover both "no match" and matching errors such as an exceeded limit; either
  // way the text is refused.
  return pcre2_match(aCode, reinterpret_cast<PCRE2_SPTR>(aText.utf16()), aText.size(), 0, 0,
                     data.get(), nullptr) >= 0;
}

// The address forms that mail programs accept: a dot-separated or quoted local part, a domain
// of labels ending in at least two letters or an address literal, and an optional display
// name in front with the address between "<" and ">".
const char16_t* const EmailExpression =
    uR"((?:(?>[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+\x20*|"(?:(?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*"\x20*)*(?<angle><))?)"
    uR"((?:(?!\.)(?>\.?[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+)+|"(?:(?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*")@)"
    uR"((?:(?:(?!-)[a-zA-Z\d\-]+(?<!-)\.)+[a-zA-Z]{2,}|\[(?:(?:(?(?<!\[)\.)(?:25[0-5]|2[0-4]\d|[01]?\d?\d)){4})"
    uR"(|[a-zA-Z\d\-]*[a-zA-Z\d]:(?:(?=[\x01-\x7f])[^\\\[\]]|\\[\x01-\x7f])+)\]))"
    uR"((?(angle)>))";

// Only ASCII digits pass, since Digit subtracts '0' from the code unit. An empty text passes too,
// so callers test the length themselves.
bool IsDigits(const QString& aText) {
  for (QChar character : aText)
    if (character < u'0' || character > u'9') return false;
  return true;
}

int Digit(const QString& aText, int aIndex) { return aText.at(aIndex).unicode() - u'0'; }

// Pairs the weights with the digits from the left; the text needs at least as many digits as there
// are weights. Digits beyond them, such as the check digit, stay out of the sum.
int WeightedSum(const QString& aDigits, std::initializer_list<int> aWeights) {
  int sum = 0;
  int index = 0;
  for (int weight : aWeights) sum += weight * Digit(aDigits, index++);
  return sum;
}

QString WithoutDashesAndBlanks(const QString& aText) {
  QString result = aText;
  result.remove(u'-');
  result.remove(u' ');
  return result;
}

bool IsLeapYear(int aYear) { return (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0; }

// Reads the first nine digits only, so the fourteen-digit form can be passed as it is. For
// 123456785 the sum is 192, and 192 % 11 = 5 equals the ninth digit.
bool IsValidRegon9(const QString& aDigits) {
  int check = WeightedSum(aDigits, {8, 9, 2, 3, 4, 5, 6, 7}) % 11;
  if (check == 10) check = 0;
  return check == Digit(aDigits, 8);
}

// A whole number of digits only; false for anything else, an empty text or an overflow.
bool ReadWholeNumber(const QString& aText, qint64& aValue) {
  if (aText.isEmpty() || !IsDigits(aText)) return false;
  bool ok = false;
  aValue = aText.toLongLong(&ok);
  return ok;
}

}  // namespace

bool MatchesWhole(const QString& aExpression, const QString& aText) {
  TCode code = Compile(aExpression);
  return Matches(code.get(), aText);
}

bool IsValidNip(const QString& aText, const QString& aExpression) {
  const QString nip = WithoutDashesAndBlanks(aText);
  // The mask sees the text already stripped, so one that demands a dash or a blank cannot match.
  if (!aExpression.isEmpty()) return MatchesWhole(aExpression, nip);
  if (nip.size() != 10 || !IsDigits(nip)) return false;
  // For 1234563218 the sum is 118, and 118 % 11 = 8 is the last digit. A remainder of 10 equals no
  // digit, so such numbers are refused.
  return WeightedSum(nip, {6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11 == Digit(nip, 9);
}

bool IsValidPesel(const QString& aText) {
  if (aText.isEmpty()) return true;
  if (aText.size() != 11 || !IsDigits(aText)) return false;

  // The outer % 10 turns 10 into 0 when the sum ends in zero. For 00222900009 the sum is 61, so
  // the check digit is 10 - 1 = 9.
  int check = (10 - WeightedSum(aText, {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10;
  if (check != Digit(aText, 10)) return false;

  // The month code also tells the century.
  int code = Digit(aText, 2) * 10 + Digit(aText, 3);
  int month = code;
  int century = 1900;
  // Code 22 means February 2000 to 2099. Codes outside the four shifted ranges stay as they are,
  // so 13 or 95 fails the month test below.
  if (code >= 81 && code <= 92) {
    month = code - 80;
    century = 1800;
  } else if (code >= 21 && code <= 32) {
    month = code - 20;
    century = 2000;
  } else if (code >= 41 && code <= 52) {
    month = code - 40;
    century = 2100;
  } else if (code >= 61 && code <= 72) {
    month = code - 60;
    century = 2200;
  }
  if (month < 1 || month > 12) return false;

  int year = century + Digit(aText, 0) * 10 + Digit(aText, 1);
  int day = Digit(aText, 4) * 10 + Digit(aText, 5);
  int lastDay = 31;
  // The leap year test needs the full year: with year digits 00, 29 February passes for 2000 but
  // not for 1900.
  if (month == 4 || month == 6 || month == 9 || month == 11)
    lastDay = 30;
  else if (month == 2)
    lastDay = IsLeapYear(year) ? 29 : 28;
  return day >= 1 && day <= lastDay;
}

bool IsValidRegon(const QString& aText) {
  if (aText.isEmpty()) return true;
  if (!IsDigits(aText)) return false;
  if (aText.size() == 9) return IsValidRegon9(aText);
  if (aText.size() != 14 || !IsValidRegon9(aText)) return false;
  // The longer number has a check digit of its own, after the first nine digits have passed
  // theirs. For 12345678512347 the sum is 260, and 260 % 11 = 7 is the last digit.
  int check = WeightedSum(aText, {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}) % 11;
  if (check == 10) check = 0;
  return check == Digit(aText, 13);
}

bool IsValidBankAccount(const QString& aText) {
  QString account = aText;
  account.remove(u' ');
  const QString checkDigits = account.left(2);
  // The country letters PL as digits and two zeros go to the end.
  const QString number = account.mid(2) + QStringLiteral("252100");
  // An account of 26 digits gives 30 here, read as two halves of 15 that each fit in 64 bits. The
  // factor 10^15 below shifts the first half back into place, and reducing it modulo 97 beforehand
  // does not change the final remainder.
  qint64 first = 0;
  qint64 second = 0;
  if (!ReadWholeNumber(number.left(15), first) || !ReadWholeNumber(number.mid(15), second))
    return false;
  // Unsigned: the sum of both parts stays below 2^64 for any second part that was read.
  quint64 remainder =
      (static_cast<quint64>(first % 97) * 1000000000000000ULL + static_cast<quint64>(second)) % 97;
  // Compared as text, so the value is padded to two digits: a remainder of 93 must appear as "05".
  return QStringLiteral("%1").arg(98 - static_cast<int>(remainder), 2, 10, QLatin1Char('0')) ==
         checkDigits;
}

bool IsValidEmail(const QString& aText) {
  // Compiled on the first call and shared by later ones; matching only reads the code, and Matches
  // makes its own match data each time.
  static const TCode code = Compile(QString::fromUtf16(EmailExpression));
  return Matches(code.get(), aText);
}
