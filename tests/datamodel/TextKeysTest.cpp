// The keys by which texts sort: they order texts as the collator's own sort keys do (the order
// users have always seen), for Polish letters and for whatever else a text may hold.
#include <gtest/gtest.h>

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datamodel/DataModelText.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Byte by byte, then the shorter first, as the sort compares keys.
int CompareKeys(const std::string& a, const std::string& b) {
  const int result = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (result != 0) return Sign(result);
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<std::string> KeysOf(const QStringList& texts) {
  const TTextSortKeys maker;
  std::vector<std::string> keys;
  for (const QString& text : texts) {
    std::string key;
    maker.Append(text, key);
    keys.push_back(key);
  }
  return keys;
}

// Each line's texts are equal, each line after the one before: Polish letters after their
// bases, letter case and the way a letter is written (one character or a letter and its mark)
// ignored.
TEST(TextKeysTest, PolishTextsOrderByTheirLettersWhateverTheirCase) {
  const std::vector<QStringList> lines = {
      {" "},
      {"0"},
      {"9"},
      {"a", "A"},
      {"aa", "Aa", "aA", "AA"},
      {"ą", "Ą", QString::fromUtf8("a\u0328"), QString::fromUtf8("A\u0328")},
      {"b", "B"},
      {"c", "C"},
      {"ć", "Ć", QString::fromUtf8("c\u0301")},
      {"d"},
      {"e", "E"},
      {"ę", "Ę"},
      {"l", "L"},
      {"lodz", "LODZ", "Lodz"},
      {"ł", "Ł"},
      {"łódź", "ŁÓDŹ", "Łódź"},
      {"n", "N"},
      {"ń", "Ń"},
      {"o", "O"},
      {"ó", "Ó", QString::fromUtf8("o\u0301")},
      {"s", "S"},
      {"ś", "Ś"},
      {"z", "Z"},
      {"zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Zażółć gęślą jaźń"},
      {"zażółć gęślą jaźń 10", "Zażółć Gęślą Jaźń 10"},
      {"zażółć gęślą jaźń 9"},
      {"zuk", "Zuk"},
      {"ź", "Ź"},
      {"ż", "Ż"},
      {"żuk", "Żuk", "ŻUK"},
      {"żuraw"},
  };
  QStringList texts;
  std::vector<size_t> lineOf;
  for (size_t line = 0; line < lines.size(); ++line)
    for (const QString& text : lines[line]) {
      texts << text;
      lineOf.push_back(line);
    }
  const std::vector<std::string> keys = KeysOf(texts);
  for (size_t a = 0; a < keys.size(); ++a)
    for (size_t b = 0; b < keys.size(); ++b) {
      const int expected = lineOf[a] < lineOf[b] ? -1 : (lineOf[a] > lineOf[b] ? 1 : 0);
      EXPECT_EQ(CompareKeys(keys[a], keys[b]), expected)
          << texts[qsizetype(a)].toStdString() << " against " << texts[qsizetype(b)].toStdString();
    }
}

// Texts made of Polish and other letters, digits, punctuation, blanks, control characters,
// combining marks, letters that expand or contract, other scripts, characters beyond the basic
// plane and noncharacters; and texts of a few letters, marks and ignorable characters, many of
// which differ only in their accents, their case or a letter that contracts with the one
// before it: every neighbour in the collator's order, and many pairs besides, compare by the
// keys as by the collator's own keys.
TEST(TextKeysTest, KeysOrderEveryTextAsTheCollatorsOwnKeys) {
  const QString letters = QString::fromUtf8(
      "aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ0123456789 .,-_/\\\"'„”"
      "()&@#*+:;!?xXqQvVäöüßæøåéèêñçÿÄÖÜÆØÅÉ·ıİ");
  const char32_t others[] = {
      0x0301, 0x0328, 0x0307, 0x0323, 0x00A0, 0x0009, 0x000A, 0x0001,  0x200B,  0x00AD, 0x0410,
      0x0430, 0x03A3, 0x03C3, 0x05D0, 0x0627, 0x4E00, 0x4E8C, 0xAC00,  0x1100,  0x1161, 0x11A8,
      0x0E40, 0x0E01, 0x0E33, 0x0EC0, 0x0EB2, 0x0F73, 0x0F77, 0x0344,  0x0387,  0xFB01, 0x2126,
      0x212B, 0x1E9E, 0x0149, 0x01C4, 0x00BD, 0x2460, 0x3042, 0x30FC,  0x30A2,  0xFFFD, 0xFFFE,
      0xFDD0, 0xFDD1, 0xE000, 0x0D4E, 0x0CCB, 0x0CC6, 0x0CD5, 0x1F600, 0x10400, 0x20000};
  const QString few = QString::fromUtf8("aAąĄlLłŁ·oOóÓzZżŻ1 ");
  const char32_t marks[] = {0x0301, 0x0328, 0x0307, 0x0323, 0x0308, 0x0001, 0x00AD,
                            0x200B, 0x0F71, 0x0F72, 0x0F73, 0x0387, 0x00B7};
  std::mt19937 random(20261215);
  auto pick = [&random](size_t count) { return size_t(random() % count); };
  QStringList texts;
  for (int i = 0; i < 6000; ++i) {
    const bool narrow = i % 2 == 1;
    QString text;
    const size_t length = narrow ? 1 + pick(6) : (pick(4) == 0 ? pick(30) : pick(8));
    for (size_t j = 0; j < length; ++j) {
      const char32_t* pool = narrow ? marks : others;
      const size_t poolSize = narrow ? std::size(marks) : std::size(others);
      if (pick(5) == 0) {
        text += QString::fromUcs4(&pool[pick(poolSize)], 1);
      } else {
        const QString& from = narrow ? few : letters;
        text += from.at(qsizetype(pick(size_t(from.size()))));
      }
    }
    // The sort gives no key to an empty text.
    if (!text.isEmpty()) texts << text;
  }
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> theirs;
  for (const QString& text : texts) theirs.push_back(collator.sortKey(text));
  const std::vector<std::string> mine = KeysOf(texts);
  std::vector<size_t> order(mine.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return theirs[a].compare(theirs[b]) < 0; });
  auto check = [&](size_t a, size_t b) {
    EXPECT_EQ(CompareKeys(mine[a], mine[b]), Sign(theirs[a].compare(theirs[b])))
        << texts[qsizetype(a)].toStdString() << " against " << texts[qsizetype(b)].toStdString();
  };
  for (size_t i = 1; i < order.size(); ++i) {
    check(order[i - 1], order[i]);
    check(order[i], order[i - 1]);
  }
  for (int i = 0; i < 100000; ++i) check(pick(mine.size()), pick(mine.size()));
}

// A text given as its UTF-8 bytes gets the key of the text they decode to, or none (0, nothing
// appended) where it has to be decoded first: letters of the table, other scripts, characters
// beyond the basic plane, combining marks, long texts and bytes that are not UTF-8.
TEST(TextKeysTest, KeysOfUtf8BytesAreTheKeysOfTheTextsTheyDecodeTo) {
  const TTextSortKeys maker;
  const char* const plain[] = {"a", "Zażółć gęślą jaźń 12345", "ŁÓDŹ", "PHU „Żuraw”",
                               " ", "Źródło sp. z o.o."};
  std::vector<QByteArray> texts;
  for (const char* text : plain) texts.emplace_back(text);
  for (const char* text : {"A\tB", "x\x01y", "ÄÖÜß æøå", "ǅ ﬁ ½ ①"}) texts.emplace_back(text);
  const char* const others[] = {"a\xCC\xA8",                 // a and a combining ogonek
                                "\xE4\xB8\x80\xE4\xBA\x8C",  // beyond the table
                                "\xF0\x9F\x98\x80 ok",       // beyond the basic plane
                                "\xC3",                      // cut short
                                "\xC3(",                     // a lead byte alone
                                "\xC0\xAF",                  // too long a form
                                "\xE0\x80\xAF",              // too long a form
                                "\xED\xA0\x80",              // a surrogate
                                "\xEF\xBF\xBE",              // a noncharacter
                                "\xFF"};
  for (const char* text : others) texts.emplace_back(text);
  texts.push_back(QByteArray(200, 'a'));
  texts.push_back(QByteArray("Łódź ").repeated(30));
  for (const QByteArray& text : texts) {
    SCOPED_TRACE(text.toHex().toStdString());
    std::string keys = "before";
    const size_t length = maker.AppendUtf8(text, keys);
    const std::string expected = KeysOf({QString::fromUtf8(text)}).front();
    if (length == 0) {
      EXPECT_EQ(keys, "before");
    } else {
      EXPECT_EQ(keys.size(), 6 + length);
      EXPECT_EQ(keys.substr(6), expected);
    }
  }
  // Texts of the table's letters alone are keyed from their bytes.
  for (const char* text : plain) {
    std::string keys;
    EXPECT_GT(maker.AppendUtf8(QByteArrayView(text), keys), 0u) << text;
  }
}

}  // namespace
