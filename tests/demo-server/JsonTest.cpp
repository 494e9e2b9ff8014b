// The server's JSON: it reads requests as the viewer's text builders write them and writes
// answers that the viewer's parser reads as they stand.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

// Checks the server's two JSON directions on plain function calls, with no client session. Request
// texts go through the lenient parser, and the result is compared as a value with strictly parsed
// standard JSON; texts beyond that leniency must end in JsonError. In the other direction, values
// and single strings go through the writer, and mostly the exact bytes are compared, because
// dropped members, escapes and the form of Booleans are part of what the viewer relies on.
struct LenientCase {
  const char* name;
  std::string text;
  std::string expected;  // standard JSON of what must be read
};

TEST(LenientJson, ReadsWhatTheViewerWrites) {
  // The expected texts must be strict JSON, since Json::parse reads them below and throws on
  // anything looser. Only the left-hand texts may bend the rules.
  const LenientCase cases[] = {
      {"plain object", R"({"id":1,"checksum":""})", R"({"id":1,"checksum":""})"},
      {"single-quoted date", R"({"act_date":'2024-05-01 13:45:00'})",
       R"({"act_date":"2024-05-01 13:45:00"})"},
      {"doubled single quote", R"({"a":'O''Brien'})", R"({"a":"O'Brien"})"},
      {"key without value", R"({"a":,"b":2})", R"({"a":null,"b":2})"},
      {"key without value at the end", R"({"a":})", R"({"a":null})"},
      {"blank after a comma", R"({"version":"x", "required_version":{"viewer":"2018-10-15"}})",
       R"({"version":"x","required_version":{"viewer":"2018-10-15"}})"},
      {"raw word", R"({"a":abc def,"b":1})", R"({"a":"abc def","b":1})"},
      {"literal 1 as Boolean", R"({"is_phantom":1})", R"({"is_phantom":1})"},
      {"numbers", R"({"i":-12,"big":8589934592001,"f":12.5,"e":1e3})",
       R"({"i":-12,"big":8589934592001,"f":12.5,"e":1000.0})"},
      {"escapes", R"({"a":"x\"y\\z\/\n\t\u0105\ud83d\ude00\'"})",
       "{\"a\":\"x\\\"y\\\\z/\\n\\t\xC4\x85\xF0\x9F\x98\x80'\"}"},
      {"raw control character", "{\"a\":\"x\x01y\"}", R"({"a":"x\u0001y"})"},
      {"nested", R"({"rows":[{"id":5},[1,2],[]],"o":{}})",
       R"({"rows":[{"id":5},[1,2],[]],"o":{}})"},
      {"first of two equal keys", R"({"a":1,"a":2})", R"({"a":1})"},
      {"byte-order mark and blanks", "\xEF\xBB\xBF  {\"a\" : 1 }  ", R"({"a":1})"},
      {"trailing comma", R"({"a":[1,2,],"b":3,})", R"({"a":[1,2],"b":3})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json read = demo::ParseLenient(c.text);
    // Parsed values are compared, so blanks and the style of escapes in the expected text play no
    // part.
    EXPECT_EQ(read, Json::parse(c.expected));
  }
}

TEST(LenientJson, RefusesWhatIsNotAnObject) {
  // The leniency ends here: a member without a value is read as null, but one without its colon is
  // refused, and so are bare keys, unclosed strings or lists, and text after the closing brace.
  const char* cases[] = {
      "",          "   ",   "[1,2]",        "{\"a\":\"open",         "{\"a\":1} trailing",
      "{\"a\" 1}", "{a:1}", "{\"a\":[1,2}", "{\"a\":'unterminated}", "{\"a\":\"\\u12G4\"}"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(demo::ParseLenient(text), demo::JsonError);
  }
}

TEST(LenientJson, RefusesDeepNesting) {
  std::string text = "{\"a\":";
  // The refusal has to arrive as a JsonError, which a caller can catch; recursion that used up the
  // stack could not be caught.
  for (int i = 0; i < 1000; ++i) text += "[";
  EXPECT_THROW(demo::ParseLenient(text), demo::JsonError);
}

TEST(JsonWriter, WritesWhatTheViewerReads) {
  Json value = Json::object();
  value["yes"] = true;
  value["no"] = false;
  value["gone"] = nullptr;
  value["text"] = "a\"b\\c\r\nd\te\x02/ż";
  value["list"] = Json::array({true, nullptr, 0, "", Json::object()});
  value["amount"] = 12.5;
  std::string text = demo::WriteJson(value);
  // Members keep the order in which they were set. The null member "gone" disappears, while the
  // null inside the list stays, so that the items after it keep their positions. Booleans turn
  // into 1 and 0, and the carriage return is dropped.
  EXPECT_EQ(text,
            "{\"yes\":1,\"no\":0,\"text\":\"a\\\"b\\\\c\\nd\\te\\u0002/"
            "\xC5\xBC\",\"list\":[1,null,0,\"\",{}],\"amount\":12.5}");
}

// Texts go out in runs between the characters that need escaping: the runs must start and end
// exactly where those characters are, whatever stands first or last.
TEST(JsonWriter, TextsAreEscapedWhereverTheEscapedCharactersStand) {
  // The texts are std::string because one case holds a zero byte and gives its length of 4
  // explicitly. Some literals are split in two, since a hex escape would otherwise swallow a
  // following letter such as "b" or "c".
  struct TCase {
    const char* name;
    std::string text;
    std::string written;
  } cases[] = {
      {"empty", "", R"("")"},
      {"plain", "FV/2024/05", R"("FV/2024/05")"},
      {"escapes alone", "\"\\\n\t", R"("\"\\\n\t")"},
      {"escapes at both ends", "\"Nowak\"", R"("\"Nowak\"")"},
      {"carriage returns dropped", "\r\nA\r", R"("\nA")"},
      {"control characters", std::string("\x01x\x1f\0", 4), R"("\u0001x\u001f\u0000")"},
      {"Polish letters among escapes", "Zażółć \"gęślą\"\tjaźń",
       "\"Za\u017c\u00f3\u0142\u0107 \\\"g\u0119\u015bl\u0105\\\"\\tja\u017a\u0144\""},
      {"four bytes",
       "a\xF0\x9F\x98\x80"
       "b",
       "\"a\xF0\x9F\x98\x80"
       "b\""},
      {"a broken byte between runs",
       "ab\xC4"
       "cd",
       "\"ab\xEF\xBF\xBD"
       "cd\""},
      {"a sequence cut at the end", "ab\xC5", "\"ab\xEF\xBF\xBD\""},
  };
  for (const TCase& c : cases) {
    // The leading "x" shows that the function appends to what the string already holds instead of
    // replacing it.
    std::string out = "x";
    demo::AppendJsonString(out, c.text);
    EXPECT_EQ(out, "x" + c.written) << c.name;
  }
}

TEST(JsonWriter, AnswersAreCompactAndWithoutLiteralsTheViewerMisreads) {
  Json value = {
      {"id", 7},
      {"data", {{"success", true}, {"rows", {{"5", {{"id", 5}, {"name", "Zażółć \"gęślą\""}}}}}}}};
  ExpectViewerReadable(demo::WriteJson(value));
}

}  // namespace
}  // namespace demotest
