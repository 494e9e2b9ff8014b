/*
 * Parses the viewer's loose JSON into ordered values and writes values back in the compact form it
 * reads. LenientParser is a recursive descent over one string view with a single position; each
 * Parse method starts at its opening character and leaves the position just behind what it
 * consumed, and the first problem throws JsonError. Writing goes through the recursive Write,
 * which appends to one growing string and sends names and texts through AppendJsonString. That
 * method leans on Utf8SequenceLength, so bad bytes let in by the parser are replaced only on
 * output.
 */
#include "Json.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace demo {

namespace {

// Parsing recurses once per level, so this bound keeps a hostile depth of brackets from exhausting
// the thread's stack.
constexpr int kMaxDepth = 200;

// The cast matters where char is signed: bytes of 0x80 and above would be negative there and pass
// for blanks, which would eat parts of UTF-8 letters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Six bits go into each trailing byte and the rest into the lead byte: U+0142 becomes C5 82. A
// lone surrogate is encoded like any other value; AppendJsonString later finds it invalid and
// writes U+FFFD for each of its three bytes.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Classifies an unquoted word: JSON numbers, true, false and null keep their meaning;
// anything else stays text, as the viewer's parser keeps it.
Json ClassifyWord(const std::string& word) {
  if (word == "true") return true;
  if (word == "false") return false;
  if (word == "null") return nullptr;
  // The scan accepts a number only when it uses up the whole word. "2024-05-01" stops at the first
  // hyphen after 2024 and stays text, as do "-" and "1."; "007" passes and becomes 7.
  size_t i = 0;
  if (i < word.size() && word[i] == '-') ++i;
  size_t digitsStart = i;
  while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
  bool integral = i > digitsStart;
  bool isNumber = integral;
  if (isNumber && i < word.size() && word[i] == '.') {
    ++i;
    size_t fracStart = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    isNumber = i > fracStart;
    integral = false;
  }
  if (isNumber && i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    size_t expStart = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    isNumber = i > expStart;
    integral = false;
  }
  if (!isNumber || i != word.size()) return word;
  errno = 0;
  if (integral) {
    char* end = nullptr;
    long long v = std::strtoll(word.c_str(), &end, 10);
    // An integer outside 64 bits sets errno and falls through to the double below, so
    // 9223372036854775808 keeps its size but may lose exactness in other cases.
    if (errno == 0) return static_cast<int64_t>(v);
    errno = 0;
  }
  char* end = nullptr;
  double d = std::strtod(word.c_str(), &end);
  return d;
}

class LenientParser {
public:
  explicit LenientParser(std::string_view text) : s_(text) {}

  Json ParseDocument() {
    // A UTF-8 byte order mark is stepped over, as it would otherwise fail the test for the opening
    // brace.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    SkipBlanks();
    if (p_ >= s_.size() || s_[p_] != '{') Fail("the text does not start with an object");
    Json result = ParseValue(0);
    SkipBlanks();
    if (p_ != s_.size()) Fail("characters after the object");
    return result;
  }

private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw JsonError(what + " (position " + std::to_string(p_) + ")");
  }

  void SkipBlanks() {
    while (p_ < s_.size() && IsBlank(s_[p_])) ++p_;
  }

  bool AtValueEnd() const {
    return p_ >= s_.size() || s_[p_] == ',' || s_[p_] == '}' || s_[p_] == ']';
  }

  Json ParseValue(int depth) {
    // The document is depth 0 and each container adds one, so values down to depth 200 are
    // accepted.
    if (depth > kMaxDepth) Fail("nesting too deep");
    SkipBlanks();
    if (p_ >= s_.size()) Fail("unexpected end");
    char c = s_[p_];
    if (c == '{') return ParseObject(depth);
    if (c == '[') return ParseArray(depth);
    if (c == '"') return ParseString();
    if (c == '\'') return ParseSingleQuoted();
    // The separator is not consumed, since the calling object or array must still see it. In an
    // array this makes [1,,2] read as 1, null, 2.
    if (c == ',' || c == '}' || c == ']') return nullptr;  // "key":, as the text builders may write
    return ParseWord();
  }

  Json ParseObject(int depth) {
    ++p_;
    Json obj = Json::object();
    SkipBlanks();
    if (p_ < s_.size() && s_[p_] == '}') {
      ++p_;
      return obj;
    }
    for (;;) {
      SkipBlanks();
      if (p_ >= s_.size() || s_[p_] != '"') Fail("a member name was expected");
      std::string key = ParseString();
      SkipBlanks();
      if (p_ >= s_.size() || s_[p_] != ':') Fail("a colon was expected");
      ++p_;
      Json value = ParseValue(depth + 1);
      // A repeated member is still parsed in full to move the position past it, and then dropped.
      if (!obj.contains(key)) obj[key] = std::move(value);  // the first member of a name stays
      SkipBlanks();
      if (p_ >= s_.size()) Fail("unexpected end of an object");
      if (s_[p_] == ',') {
        ++p_;
        // A comma before the closing brace is tolerated and ends the object.
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == '}') {
          ++p_;
          return obj;
        }
        continue;
      }
      if (s_[p_] == '}') {
        ++p_;
        return obj;
      }
      Fail("a comma or a closing brace was expected");
    }
  }

  Json ParseArray(int depth) {
    ++p_;
    Json arr = Json::array();
    SkipBlanks();
    if (p_ < s_.size() && s_[p_] == ']') {
      ++p_;
      return arr;
    }
    for (;;) {
      arr.push_back(ParseValue(depth + 1));
      SkipBlanks();
      if (p_ >= s_.size()) Fail("unexpected end of an array");
      if (s_[p_] == ',') {
        // A trailing comma adds no element: [1,] holds one value. Without this look ahead
        // ParseValue would append a null.
        ++p_;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == ']') {
          ++p_;
          return arr;
        }
        continue;
      }
      if (s_[p_] == ']') {
        ++p_;
        return arr;
      }
      Fail("a comma or a closing bracket was expected");
    }
  }

  uint32_t ReadHex4() {
    // One length check up front lets the loop index four characters without testing each.
    if (p_ + 4 > s_.size()) Fail("a short \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char h = s_[p_++];
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= static_cast<uint32_t>(h - 'A' + 10);
      else
        Fail("a bad \\u escape");
    }
    return v;
  }

  std::string ParseString() {
    ++p_;
    std::string out;
    for (;;) {
      if (p_ >= s_.size()) Fail("an unterminated string");
      char c = s_[p_++];
      if (c == '"') return out;
      if (c != '\\') {
        // Everything but a quote or backslash is copied as it is, raw line breaks and invalid
        // UTF-8 included.
        out += c;
        continue;
      }
      if (p_ >= s_.size()) Fail("an unterminated escape");
      char e = s_[p_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case '\'':
          out += '\'';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = ReadHex4();
          // Characters beyond U+FFFF come as two escapes. The test for six more characters ensures
          // a whole second escape fits before it is looked at.
          if (cp >= 0xD800 && cp <= 0xDBFF && p_ + 6 <= s_.size() && s_[p_] == '\\' &&
              s_[p_ + 1] == 'u') {
            size_t save = p_;
            p_ += 2;
            uint32_t low = ReadHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape was no low half, so the position goes back and it is read again
              // as a character of its own.
              p_ = save;
            }
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          // An unknown escape loses only its backslash: \q becomes q.
          out += e;
          break;
      }
    }
  }

  // 'text' as the text builders write dates; a doubled quote stands for one.
  Json ParseSingleQuoted() {
    ++p_;
    std::string out;
    for (;;) {
      if (p_ >= s_.size()) Fail("an unterminated single-quoted value");
      char c = s_[p_++];
      // 'it''s' reads as it's. Backslashes have no meaning here, and the result is a string even
      // when it looks like a number.
      if (c == '\'') {
        if (p_ < s_.size() && s_[p_] == '\'') {
          out += '\'';
          ++p_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  Json ParseWord() {
    size_t start = p_;
    while (!AtValueEnd()) ++p_;
    size_t end = p_;
    while (end > start && IsBlank(s_[end - 1])) --end;
    return ClassifyWord(std::string(s_.substr(start, end - start)));
  }

  // Only a view is held, so the text must outlive the parser.
  std::string_view s_;
  size_t p_ = 0;
};

// The subtype that marks a binary value as raw JSON text.
constexpr std::uint64_t kRawJsonSubtype = 0x4A;

// The library's own dump is used because its digits read back to the same double; infinities and
// NaN come out as null.
void AppendNumber(std::string& out, double d) {
  Json j = d;
  out += j.dump();
}

void Write(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::binary: {
      const auto& bytes = v.get_binary();
      // Only the marked subtype passes unescaped and unchecked, so whoever calls RawJson answers
      // for its being valid JSON. Other binary values and empty raw texts become null.
      if (bytes.has_subtype() && bytes.subtype() == kRawJsonSubtype && !bytes.empty()) {
        // Room for what usually follows too, so that a large text is copied once.
        out.reserve(out.size() + bytes.size() + 4096);
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      } else {
        out += "null";
      }
      break;
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? '1' : '0';
      break;
    case Json::value_t::number_integer:
      // Signed and unsigned values have separate branches, so that numbers above the signed range
      // are not turned negative.
      out += std::to_string(v.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      break;
    case Json::value_t::number_float:
      AppendNumber(out, v.get<double>());
      break;
    case Json::value_t::string:
      AppendJsonString(out, v.get_ref<const std::string&>());
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      // Nulls stay in arrays, unlike in objects, because dropping one would shift the positions of
      // the items after it.
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        Write(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        // Skipping happens before the comma is written. That is why a flag rather than an index
        // decides about commas: a null first member must leave none behind.
        if (it.value().is_null()) continue;
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, it.key());
        out += ':';
        Write(out, it.value());
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

Json ParseLenient(std::string_view text) { return LenientParser(text).ParseDocument(); }

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The position must lie inside the text; it is not checked.
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t code = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as none.
  if (at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing beyond U+10FFFF.
  static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // The least code is looked up by length. C0 AF decodes to 0x2F, which needs one byte and not
  // two, so it is refused as overlong.
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return n;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
  size_t at = 0;
  while (at < text.size()) {
    // An invalid byte counts as a character of one byte, so the walk always moves on. With a limit
    // of 2, "a" followed by a two-byte letter gives just "a".
    const size_t n = std::max<size_t>(Utf8SequenceLength(text, at), 1);
    if (at + n > maxBytes) break;
    at += n;
  }
  return text.substr(0, at);
}

void AppendJsonString(std::string& out, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  // What goes out as it stands (most of a text) is copied a run at a time, not byte by byte.
  size_t run = 0, at = 0;
  // Copies the pending bytes from run up to at; it must run before anything else is appended, or
  // the output order would break.
  auto flush = [&] {
    if (at > run) out.append(text.data() + run, at - run);
  };
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++at;
      continue;
    }
    if (c >= 0x80) {
      // A valid sequence stays in the pending run and is copied with its neighbours.
      if (const size_t n = Utf8SequenceLength(text, at)) {
        at += n;
        continue;
      }
      flush();
      out += "\xEF\xBF\xBD";
      // Only one byte is stepped over, so a good character right behind a bad byte survives.
      run = ++at;
      continue;
    }
    flush();
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      // The run was flushed before the CR and starts again after it, so the CR vanishes: CR LF
      // goes out as \n alone.
      case '\r':
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    run = ++at;
  }
  flush();
  out += '"';
}

std::string WriteJson(const Json& value) {
  std::string out;
  Write(out, value);
  return out;
}

void AppendJson(std::string& out, const Json& value) { Write(out, value); }

Json RawJson(std::string_view text) {
  // Bytes to bytes: one block copy rather than a character at a time.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // A binary value serves as the carrier because Write can tell it from an ordinary string, which
  // it would quote and escape.
  return Json::binary(Json::binary_t::container_type(bytes, bytes + text.size()), kRawJsonSubtype);
}

}  // namespace demo
