/*
 * Runs the string helpers over tables of inputs and expected results, from token lists, cutting
 * and comparing to number parsing, JSON text and XOR scrambling. Positions and token numbers start
 * at 1, and a search answers 0 when it finds nothing. The cutting helpers and ExtractJsonField
 * change the text they are given: they return the part taken and leave the remainder in the
 * variable, so repeated calls walk through it.
 */
#include <gtest/gtest.h>

#include "foundation/libString.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

// Empty tokens count, so "a,b,,c" has four, while an empty text has none. Deleting a token takes
// one separator with it: "user.name.x" without token 2 is "user.x". An index of 0 or past the last
// token gives an empty result even from DeleteToken, not the unchanged text.
TEST(String, Tokens) {
  const struct {
    QString text;
    int index;
    QChar separator;
    QString token, deleted;
    int count;
  } cases[] = {
      {"a,b,,c", 3, u',', "", "a,b,c", 4},
      {"a,b,,c", 4, u',', "c", "a,b,", 4},
      {"a,b,,c", 5, u',', "", "", 4},
      {"a,b,,c", 0, u',', "", "", 4},
      {"a", 1, u',', "a", "", 1},
      {"a,", 2, u',', "", "a", 2},
      {"", 1, u',', "", "", 0},
      {"user.name.x", 1, u'.', "user", "name.x", 3},
      {"user.name.x", 2, u'.', "name", "user.x", 3},
      {"user.name.x", 3, u'.', "x", "user.name", 3},
  };
  for (const auto& c : cases) {
    const std::string at = c.text.toStdString() + " #" + std::to_string(c.index);
    EXPECT_EQ(GetToken(c.text, c.index, c.separator), c.token) << at;
    EXPECT_EQ(DeleteToken(c.text, c.index, c.separator), c.deleted) << at;
    EXPECT_EQ(CountTokens(c.text, c.separator), c.count) << at;
  }
}

TEST(String, JoiningAndQualifying) {
  EXPECT_EQ(AppendWithSeparator("", "b", ","), "b");
  EXPECT_EQ(AppendWithSeparator("a", "b", ","), "a,b");
  EXPECT_EQ(QualifyName("", "name", "."), "name");
  EXPECT_EQ(QualifyName("t", "name", "."), "t.name");
  // An empty name stays empty and does not become "t.".
  EXPECT_EQ(QualifyName("t", "", "."), "");
  // 8589934592 is 2 to the power of 33, so a 32-bit conversion on the way would show.
  EXPECT_EQ(JoinInt64List({1, 0, 8589934592LL, -3}, ","), "1,8589934592,-3");
}

TEST(String, Cutting) {
  const struct {
    const char* name;
    QString (*take)(QString&);
    // Here taken is the return value and rest is what must remain in the variable.
    QString text, taken, rest;
  } cases[] = {
      {"line at CR LF", TakeLine, "ab\r\ncd", "ab", "cd"},
      {"line at CR alone", TakeLine, "ab\rcd", "ab", "cd"},
      {"LF is no line end", TakeLine, "ab\ncd", "ab\ncd", ""},
      {"segment", TakeSegmentPlain, QString("ab") + QChar(14) + "cd", "ab", "cd"},
      {"segment ending a paragraph", TakeSegmentPlain, QString("ab\r") + QChar(14) + "cd", "ab",
       "cd"},
      {"first word", TakeFirstWord, "  one two", "one", " two"},
      {"first word after a line break", TakeFirstWord, "\r\none\ttwo", "one", "\ttwo"},
      {"single word", TakeFirstWord, " only ", "only", ""},
      {"leading spaces", TakeLeadingSpaces, "  x y", "  ", "x y"},
      {"no leading spaces", TakeLeadingSpaces, "x ", "", "x "},
  };
  for (const auto& c : cases) {
    // Works on a copy, because the cutters write to their argument and the table is const.
    QString text = c.text;
    EXPECT_EQ(c.take(text), c.taken) << c.name;
    EXPECT_EQ(text, c.rest) << c.name;
  }
  // Character 14 ends a segment. A carriage return just before it marks the end of a paragraph: it
  // is dropped from the segment and reported through the flag.
  QString text = QString("a\r") + QChar(14) + "b";
  bool endsParagraph = false;
  EXPECT_EQ(TakeSegment(text, endsParagraph), "a");
  EXPECT_TRUE(endsParagraph);
  // Without a further separator the whole remainder is taken, and the flag from the call before is
  // set back to false.
  EXPECT_EQ(TakeSegment(text, endsParagraph), "b");
  EXPECT_FALSE(endsParagraph);
  EXPECT_EQ(text, "");
}

TEST(String, CountingPaddingComparing) {
  const struct {
    QString text;
    int words;
  } words[] = {{"", 0}, {"   ", 0}, {"one", 1}, {" one  two\r\nthree\tfour ", 4}};
  for (const auto& c : words) EXPECT_EQ(CountWords(c.text), c.words) << c.text.toStdString();

  EXPECT_EQ(PadLeft("7", u'0', 3), "007");
  EXPECT_EQ(PadRight("ab", u'.', 4), "ab..");
  // A text already longer than the width comes back uncut.
  EXPECT_EQ(PadLeft("long", u'0', 2), "long");

  // The text sought comes first. "miasto " takes seven characters, so the match starts at 8. An
  // empty search text counts as not found.
  EXPECT_EQ(PosIgnoreCase("ŁÓDŹ", "miasto łódź"), 8);
  EXPECT_EQ(PosIgnoreCase("x", "abc"), 0);
  EXPECT_EQ(PosIgnoreCase("", "abc"), 0);
  EXPECT_TRUE(SameTextAnsi("Zażółć", "ZAŻÓŁĆ"));
  EXPECT_FALSE(SameTextAnsi("a", "ą"));
  // Polish order: "ą" right after "a", before "b"; case does not count.
  EXPECT_LT(CompareTextAnsi("ąa", "b"), 0);
  EXPECT_GT(CompareTextAnsi("B", "ą"), 0);
  EXPECT_EQ(CompareTextAnsi("abc", "ABC"), 0);
}

// IsIntegerText asks for the 32-bit range, so 2147483648, one above its maximum, fails there but
// still converts with TextToInt64. A leading space or plus sign is accepted, a trailing space is
// not.
TEST(String, IntegerTexts) {
  const struct {
    QString text;
    bool isInteger;
    bool isInt64;
    qint64 value;
  } cases[] = {
      {"12", true, true, 12},
      {"-2147483648", true, true, -2147483648LL},
      {"2147483648", false, true, 2147483648LL},
      {"-9223372036854775808", false, true, INT64_MIN},
      {"9223372036854775808", false, false, 0},
      {" 5", true, true, 5},
      {"+5", true, true, 5},
      {"5 ", false, false, 0},
      {"1.5", false, false, 0},
      {"-", false, false, 0},
      {"abc", false, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIntegerText(c.text), c.isInteger) << c.text.toStdString();
    if (c.isInt64)
      EXPECT_EQ(TextToInt64(c.text), c.value) << c.text.toStdString();
    else
      EXPECT_THROW(TextToInt64(c.text), EConvertError) << c.text.toStdString();
  }
  // The two helpers part on empty text: it converts to 0 without an exception, yet is not an
  // integer text.
  EXPECT_EQ(TextToInt64(""), 0);
  EXPECT_FALSE(IsIntegerText(""));
}

// ReplaceAll takes pattern, replacement, text and respects case: in "aaaAa" the first "aa" becomes
// "b", and the remaining "aAa" holds no match. RemoveQuotes drops every quote, while the Strip
// helpers take at most one character from each end. SanitizeFileName also replaces the dot, so an
// extension has to be added after it. "ą" is character 261, which is why RemoveChars leaves it.
TEST(String, ReplacingAndRemoving) {
  const struct {
    const char* name;
    QString result, expected;
  } cases[] = {
      {"replace all, left to right, no overlap", ReplaceAll("aa", "b", "aaaAa"), "baAa"},
      {"empty pattern changes nothing", ReplaceAll("", "x", "abc"), "abc"},
      {"remove characters below 256", RemoveChars("a-b_cą", "-_ą"), "abcą"},
      {"remove quotes", RemoveQuotes("'a'\"b\""), "ab"},
      {"quote text", QuoteText("a\"b"), "\"a\"b\""},
      {"strip double quotes", StripDoubleQuotes("\"a\""), "a"},
      {"strip one side only", StripDoubleQuotes("\"a"), "a"},
      {"strip a lone quote", StripDoubleQuotes("\""), ""},
      {"strip single quotes", StripSingleQuotes("'2018-05-01'"), "2018-05-01"},
      {"strip braces", StripBraces("{\"a\":{}}"), "\"a\":{}"},
      {"strip brackets", StripBrackets("[1]]"), "1]"},
      {"file name", SanitizeFileName("Faktura 1/2018.pdf"), "Faktura 1_2018_pdf"},
      {"file name characters", SanitizeFileName("a\\b?c%d*e:f|g\"h<i>j"), "a_b_c_d_e_f_g_h_i_j"},
      {"file name breaks", SanitizeFileName("a\r\nb\rc\nd\te"), "a b c d e"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(String, ShowMessageIfOnlyWhenAsked) {
  // Runs before any dialog is scripted, so no dialog may open here.
  ShowMessageIf(false, "nothing");
  ScriptedDialogs dialogs;
  dialogs.Expect("pokaż", TModalResult::Ok);
  ShowMessageIf(true, "pokaż");
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(String, EscapeJsonString) {
  const struct {
    QString text, escaped;
  } cases[] = {
      {"plain ąę", "plain ąę"},
      {"a\r\nb", "a\\nb"},
      {"a\rb\r", "a\\rb\\r"},
      {"\r\r\n", "\\r\\n"},
      {"tab\there", "tab\\there"},
      {"\\", "\\\\"},
      {"/", "\\/"},
      {"\"", "\\\""},
      {QString(QChar(14)) + QChar(12) + QChar(8) + QChar(0x1F), "\\u000e\\u000c\\u0008\\u001f"},
      {QString(QChar(0x20)) + QChar(0x7F), QString(" ") + QChar(0x7F)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EscapeJsonString(c.text), c.escaped) << c.text.toStdString();
}

TEST(String, CodePointsAndJsonFields) {
  const struct {
    quint32 code;
    QByteArray bytes;
  } codes[] = {
      {0x41, "A"}, {0x105, "\xC4\x85"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const auto& c : codes) EXPECT_EQ(CodePointToUtf8(c.code), c.bytes) << c.code;

  EXPECT_EQ(FindJsonValueEnd("abc"), 0);
  EXPECT_EQ(FindJsonValueEnd("12]"), 3);

  const struct {
    const char* name;
    QString key, text;
    // The text splits in three: consumed runs up to the value, and rest starts right after it. An
    // absent key moves everything to consumed and leaves rest empty, so members must be asked for
    // in the order they appear. The value ends at the first comma, even inside quotes.
    QString value, consumed, rest;
  } fields[] = {
      {"string member", "name", R"({"id":5,"name":"Jan","x":1})", "Jan", R"({"id":5,"name":)",
       R"(,"x":1})"},
      {"number member", "id", R"({"id":5,"name":"Jan"})", "5", R"({"id":)", R"(,"name":"Jan"})"},
      {"absent member", "nope", R"({"id":5})", "", R"({"id":5})", ""},
      {"a comma cuts the value", "t", R"({"t":"a,b"})", "a", R"({"t":)", R"(,b"})"},
      {"last member without end", "v", R"("v":7)", "7", R"("v":)", ""},
  };
  for (const auto& c : fields) {
    QString text = c.text, consumed;
    EXPECT_EQ(ExtractJsonField(c.key, text, consumed), c.value) << c.name;
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(text, c.rest) << c.name;
  }
}

TEST(String, ScramblingRoundTrips) {
  const struct {
    QString text, key;
  } cases[] = {
      {"haslo", "1010913"}, {"Zażółć", "1010913"}, {"gęślą jaźń i długie hasło ŻÓŁW", "7"},
      {"", "1010913"},      {"€ and 😀", "42"},     {"no key", ""},
  };
  for (const auto& c : cases) {
    QString hex = XorEncodeHex(c.text, c.key);
    // Two hexadecimal digits for each UTF-8 byte, so "ą" takes four.
    EXPECT_EQ(hex.size(), c.text.toUtf8().size() * 2) << c.text.toStdString();
    EXPECT_EQ(XorDecodeHex(hex, c.key), c.text) << c.text.toStdString();
    EXPECT_EQ(XorText(XorText(c.text, c.key), c.key), c.text) << c.text.toStdString();
  }
  // ASCII texts scramble as they always did: stored passwords stay readable.
  EXPECT_EQ(XorEncodeHex("ab", "1"), "5053");
  // The key repeats along the text: 0x61 with 0x31 gives 0x50, 0x62 with 0x32 gives 0x50, and 0x63
  // with 0x31 again gives 0x52.
  EXPECT_EQ(XorEncodeHex("abc", "12"), "505052");
  EXPECT_EQ(XorText("ab", "1"), QString(QChar(0x50)) + QChar(0x53));
  // A pair that is not hexadecimal gives the key byte.
  EXPECT_EQ(XorDecodeHex("ZZ", "1"), "1");
}

TEST(String, StyleTags) {
  EXPECT_EQ(StyleTags[0], u"<b>");
  EXPECT_EQ(StyleTags[7], u"</s>");
}
