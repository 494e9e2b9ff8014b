/*
 * Cuts, compares, parses, escapes and scrambles UTF-16 texts in free functions. The cutting
 * functions take the text by reference and shorten it by what they hand back, so repeated calls
 * walk through it from the front. Comparisons go through one cached collator per thread, the only
 * changing state kept between calls. JSON escaping meets in AppendEscapedJson, whether for values,
 * quoted strings or keys. The hexadecimal scrambling works on UTF-8 bytes and needs the same key
 * in both directions.
 */
#include "foundation/libString.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <optional>

#include "foundation/libMessages.h"
#include "platform/PException.h"

namespace {

constexpr QChar kCR = u'\r';
constexpr QChar kLF = u'\n';
constexpr QChar kTab = u'\t';
constexpr QChar kSegmentMark = QChar(14);

// Trim as the program always did it: every character up to the blank goes, nothing else.
QString TrimControls(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first).unicode() <= 32) ++first;
  while (last > first && text.at(last - 1).unicode() <= 32) --last;
  // A text of blanks alone leaves first equal to last, so the result is ''.
  return text.mid(first, last - first);
}

// CR LF, CR, LF and TAB each become one blank.
QString LineBreaksToBlanks(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (c == kCR) {
      if (i + 1 < text.size() && text.at(i + 1) == kLF) ++i;
      result += u' ';
    } else if (c == kLF || c == kTab) {
      result += u' ';
    } else {
      result += c;
    }
  }
  return result;
}

// One collator per thread, made again when the program's locale changes.
QCollator& LocaleCollator() {
  // The collator is rebuilt only when the name of the default locale differs from the one it was
  // made for. The reference stays usable on this thread, but a later call may put a new collator
  // behind it.
  thread_local std::optional<QCollator> collator;
  thread_local QString localeName;
  QLocale locale;
  if (!collator || localeName != locale.name()) {
    collator.emplace(locale);
    // A new collator starts case-sensitive, so this has to be set again after each rebuild.
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    localeName = locale.name();
  }
  return *collator;
}

// Value 0 to 15 of a hexadecimal digit in either case, -1 for any other character; callers must
// test for -1 before combining digits.
int HexDigit(QChar c) {
  ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The key's UTF-8 bytes repeated (doubled) until longer than length; empty for an empty key,
// which then leaves the text as it is instead of never reaching the length.
QByteArray ExtendKey(const QString& key, qsizetype length) {
  QByteArray bytes = key.toUtf8();
  if (bytes.isEmpty()) return bytes;
  while (bytes.size() <= length) bytes += bytes;
  return bytes;
}

}  // namespace

// --- Splitting and joining --------------------------------------------------------------

int CountTokens(const QString& text, QChar separator) {
  // Without this test an empty text would count as one part; ";" alone counts as two empty ones.
  if (text.isEmpty()) return 0;
  return 1 + static_cast<int>(text.count(separator));
}

// Skips index - 1 separators, then takes the text up to the next one or the end. In "a;b;c" index
// 2 gives start 2 and end 3, hence "b". An empty part and an absent one both come back as ''.
QString GetToken(const QString& text, int index, QChar separator) {
  if (text.isEmpty() || index < 1) return QString();
  qsizetype start = 0;
  for (int part = 1; part < index; ++part) {
    qsizetype next = text.indexOf(separator, start);
    if (next < 0) return QString();
    start = next + 1;
  }
  qsizetype end = text.indexOf(separator, start);
  return text.mid(start, end < 0 ? -1 : end - start);
}

// Exactly one separator goes with the part, so the others stay properly separated: "a;b;c" without
// part 2 is "a" + ";c". An index out of range gives '', as does deleting the only part.
QString DeleteToken(const QString& text, int index, QChar separator) {
  int count = CountTokens(text, separator);
  if (index < 1 || index > count || count == 1) return QString();
  qsizetype start = 0;
  // The index was checked against the count above, so each search here finds a separator and never
  // yields -1.
  for (int part = 1; part < index; ++part) start = text.indexOf(separator, start) + 1;
  qsizetype end = text.indexOf(separator, start);
  if (end < 0) end = text.size();
  if (index == 1) return text.mid(end + 1);     // the part and the separator after it
  return text.left(start - 1) + text.mid(end);  // the separator before it and the part
}

// Only an empty base suppresses the separator; an empty item still adds one, so "a" and '' with
// ";" give "a;".
QString AppendWithSeparator(const QString& base, const QString& item, const QString& separator) {
  if (base.isEmpty()) return item;
  return base + separator + item;
}

// An empty name gives '' rather than a prefix with a dangling separator.
QString QualifyName(const QString& prefix, const QString& name, const QString& separator) {
  if (prefix.isEmpty()) return name;
  if (name.isEmpty()) return QString();
  return prefix + separator + name;
}

QString JoinInt64List(const QList<qint64>& list, const QString& separator) {
  QString result;
  for (qint64 value : list) {
    if (value == 0) continue;
    // Tests the result and not the position in the list, because skipped zeros may come first: 0,
    // 5, 0, 7 gives "5,7" with a comma.
    if (!result.isEmpty()) result += separator;
    result += QString::number(value);
  }
  return result;
}

// --- Cutting -------------------------------------------------------------------------------

QString TakeLine(QString& text) {
  // Only a CR ends a line, and a LF directly after it goes with it. A LF on its own stays inside
  // the line. Without a CR the whole rest is the last line and the text becomes empty.
  qsizetype cr = text.indexOf(kCR);
  if (cr < 0) {
    QString line = text;
    text.clear();
    return line;
  }
  QString line = text.left(cr);
  qsizetype next = cr + 1;
  if (next < text.size() && text.at(next) == kLF) ++next;
  text.remove(0, next);
  return line;
}

QString TakeSegment(QString& text, bool& endsParagraph) {
  QString segment;
  qsizetype mark = text.indexOf(kSegmentMark);
  if (mark < 0) {
    segment = text;
    text.clear();
  } else {
    segment = text.left(mark);
    // The mark itself is removed and belongs to neither side.
    text.remove(0, mark + 1);
  }
  // The CR is reported through the flag and cut off, so the segment comes back without its
  // paragraph end.
  endsParagraph = segment.endsWith(kCR);
  if (endsParagraph) segment.chop(1);
  return segment;
}

QString TakeSegmentPlain(QString& text) {
  bool endsParagraph = false;
  return TakeSegment(text, endsParagraph);
}

QString TakeFirstWord(QString& text) {
  QString copy = TrimControls(LineBreaksToBlanks(text));
  qsizetype blank = copy.indexOf(u' ');
  if (blank < 0) {
    text.clear();
    return copy;
  }
  QString word = copy.left(blank);
  // The position in the copy cannot be reused, since trimming and joining CR LF shift it.
  // Searching the original is exact: only characters up to the blank precede the word, and the
  // word begins with a higher one. What follows the word, its separator included, stays in the
  // text.
  qsizetype at = text.indexOf(word);
  text.remove(0, at + word.size());
  return word;
}

// Only the blank itself counts; a tab or line break stops the count and stays in the text.
QString TakeLeadingSpaces(QString& text) {
  qsizetype count = 0;
  while (count < text.size() && text.at(count) == u' ') ++count;
  QString spaces = text.left(count);
  text.remove(0, count);
  return spaces;
}

// --- Counting, padding, comparing ---------------------------------------------------------

int CountWords(const QString& text) {
  // Counts runs of blanks between words, so repeated blanks or an empty line do not add words:
  // "a", two blanks, "b", CR LF, "c" has two runs and gives 3. Trimming first keeps blanks at the
  // ends out of the count.
  QString plain = LineBreaksToBlanks(TrimControls(text));
  if (plain.isEmpty()) return 0;
  int blanks = 0;
  for (qsizetype i = 0; i < plain.size(); ++i)
    if (plain.at(i) == u' ' && (i == 0 || plain.at(i - 1) != u' ')) ++blanks;
  return 1 + blanks;
}

// Pads up to length but never cuts: a text already that long comes back whole. PadLeft does the
// same on the other side.
QString PadRight(const QString& text, QChar character, int length) {
  if (text.size() >= length) return text;
  return text + QString(length - text.size(), character);
}

QString PadLeft(const QString& text, QChar character, int length) {
  if (text.size() >= length) return text;
  return QString(length - text.size(), character) + text;
}

int PosIgnoreCase(const QString& part, const QString& text) {
  // An empty part counts as absent here, whereas indexOf would find it at position 0 and give 1.
  if (part.isEmpty()) return 0;
  QLocale locale;
  return static_cast<int>(locale.toUpper(text).indexOf(locale.toUpper(part))) + 1;
}

bool SameTextAnsi(const QString& a, const QString& b) { return CompareTextAnsi(a, b) == 0; }

int CompareTextAnsi(const QString& a, const QString& b) {
  int result = LocaleCollator().compare(a, b);
  // The collator promises only the sign of its result, so it is reduced to -1, 0 or 1 for callers.
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool IsEmptyText(const QString& text) { return text.isEmpty(); }

bool IsIntegerText(const QString& text) {
  qint64 value = 0;
  return TryTextToInt64(text, value) && value >= INT32_MIN && value <= INT32_MAX;
}

// The value is written only on success, so a caller's variable keeps its content after a failure.
// A sign without digits fails, and so do blanks after the number.
bool TryTextToInt64(QStringView text, qint64& value) {
  qsizetype i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == kTab)) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i >= n) return false;
  // Accumulated negatively so that the smallest value fits.
  qint64 result = 0;
  for (; i < n; ++i) {
    ushort c = text[i].unicode();
    if (c < '0' || c > '9') return false;
    int digit = c - '0';
    // Tests before multiplying, as signed overflow is undefined. With -922337203685477580
    // accumulated, a digit 8 still passes and reaches INT64_MIN, while a 9 moves the limit to
    // -922337203685477579 and fails.
    if (result < (INT64_MIN + digit) / 10) return false;
    result = result * 10 - digit;
  }
  if (!negative) {
    // The smallest value has no positive counterpart, so 9223372036854775808 without a minus is
    // refused.
    if (result == INT64_MIN) return false;
    result = -result;
  }
  value = result;
  return true;
}

qint64 TextToInt64(const QString& text) {
  if (text.isEmpty()) return 0;
  qint64 value = 0;
  if (!TryTextToInt64(text, value))
    throw EConvertError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text));
  return value;
}

// --- Replacing and removing ----------------------------------------------------------------

QString ReplaceAll(const QString& pattern, const QString& replacement, const QString& text) {
  // QString::replace would insert the replacement around every character for an empty pattern.
  if (pattern.isEmpty()) return text;
  QString result = text;
  return result.replace(pattern, replacement, Qt::CaseSensitive);
}

QString RemoveChars(const QString& text, const QString& set) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text)
    if (c.unicode() >= 256 || !set.contains(c)) result += c;
  return result;
}

QString RemoveQuotes(const QString& text) {
  QString result = text;
  result.remove(u'"');
  result.remove(u'\'');
  return result;
}

QString QuoteText(const QString& text) { return u'"' + text + u'"'; }

QString QuoteJsonString(const QString& text) {
  QString result;
  result.reserve(text.size() + 2);
  result += u'"';
  AppendEscapedJson(result, text);
  result += u'"';
  return result;
}

namespace {
// Each end is checked on its own and loses one character at most, so an unpaired mark goes too and
// an inner layer stays: "[[a]]" becomes "[a]".
QString StripPair(const QString& text, QChar first, QChar last) {
  QString result = text;
  if (result.startsWith(first)) result.remove(0, 1);
  if (result.endsWith(last)) result.chop(1);
  return result;
}
}  // namespace

QString StripDoubleQuotes(const QString& text) { return StripPair(text, u'"', u'"'); }
QString StripSingleQuotes(const QString& text) { return StripPair(text, u'\'', u'\''); }
QString StripBraces(const QString& text) { return StripPair(text, u'{', u'}'); }
QString StripBrackets(const QString& text) { return StripPair(text, u'[', u']'); }

// The full stop is replaced as well, so "a.txt" becomes "a_txt"; an extension has to be added
// after this call.
QString SanitizeFileName(const QString& text) {
  QString result = LineBreaksToBlanks(text);
  for (QChar& c : result) {
    switch (c.unicode()) {
      case '/':
      case '\\':
      case '?':
      case '%':
      case '*':
      case ':':
      case '|':
      case '"':
      case '<':
      case '>':
      case '.':
        c = u'_';
        break;
      default:
        break;
    }
  }
  return result;
}

void ShowMessageIf(bool flag, const QString& text) {
  // A plain box: Ok button, no picture, the program's title as caption.
  if (flag) ShowMessageDialog(QGuiApplication::applicationDisplayName(), text, 3, false);
}

// --- JSON text helpers ------------------------------------------------------------------------

void AppendJsonKey(QString& out, QStringView key) {
  out += u'"';
  // This test leaves "/" out, since JSON allows it bare. A key that needs escaping for another
  // reason gets its slashes escaped too, which reads back the same.
  const bool plain = std::all_of(key.begin(), key.end(), [](QChar c) {
    return c.unicode() >= 0x20 && c != u'"' && c != u'\\';
  });
  if (plain)
    out += key;
  else
    AppendEscapedJson(out, key, true);
  out += u"\":";
}

// Copies unescaped stretches in one piece: plainFrom marks where the pending stretch begins and
// moves past each special character. For a"b the "a" is appended at the quote, then the escape,
// and "b" after the loop.
void AppendEscapedJson(QString& out, QStringView text, bool exactLineFeeds) {
  static const char16_t hex[] = u"0123456789abcdef";
  qsizetype plainFrom = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    if (c >= 0x20 && c != u'"' && c != u'/' && c != u'\\') continue;
    out.append(text.mid(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    switch (c) {
      case u'\t':
        out += u"\\t";
        break;
      case u'\n':
        if (exactLineFeeds && (i == 0 || text[i - 1] != u'\r'))
          out += u"\\u000a";
        else
          out += u"\\n";
        break;
      case u'\r':
        // CR LF is written as "\n", which reads back as CR LF; a lone CR must survive too.
        if (i + 1 >= text.size() || text[i + 1] != u'\n') out += u"\\r";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      default: {
        // Raw control characters are not JSON.
        const char16_t escape[] = {u'\\', u'u', u'0', u'0', hex[c >> 4], hex[c & 15]};
        out.append(reinterpret_cast<const QChar*>(escape), 6);
        break;
      }
    }
  }
  out.append(text.mid(plainFrom));
}

// Looks first and returns the text itself when nothing needs escaping, sparing a new buffer. The
// condition must match the one in AppendEscapedJson, or a character escaped there would slip
// through here.
QString EscapeJsonString(const QString& text) {
  bool plain = true;
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u < 0x20 || u == u'"' || u == u'/' || u == u'\\') {
      plain = false;
      break;
    }
  }
  if (plain) return text;
  QString result;
  result.reserve(text.size() + 16);
  AppendEscapedJson(result, text);
  return result;
}

// Each further byte carries six bits under the prefix 10, and the first byte tells the length.
// Code 0x142 (ł) gives 0xC5 from 5 in the upper bits and 0x82 from 2 in the lower six.
QByteArray CodePointToUtf8(quint32 code) {
  QByteArray bytes;
  if (code < 0x80) {
    bytes += char(code);
  } else if (code < 0x800) {
    bytes += char(0xC0 | (code >> 6));
    bytes += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += char(0xE0 | (code >> 12));
    bytes += char(0x80 | ((code >> 6) & 0x3F));
    bytes += char(0x80 | (code & 0x3F));
  } else {
    bytes += char(0xF0 | ((code >> 18) & 0x07));
    bytes += char(0x80 | ((code >> 12) & 0x3F));
    bytes += char(0x80 | ((code >> 6) & 0x3F));
    bytes += char(0x80 | (code & 0x3F));
  }
  return bytes;
}

int FindJsonValueEnd(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (c == u',' || c == u'}' || c == u']') return static_cast<int>(i) + 1;
  }
  return 0;
}

// A quick read of one flat scalar member: when the quoted key is absent the whole text is
// consumed and the value is ''; otherwise the text through the colon after the key becomes the
// consumed part, and the value (up to the next ",", "}" or "]", outer double quotes stripped)
// is taken from the text too. A value holding a comma is cut at the comma.
QString ExtractJsonField(const QString& key, QString& text, QString& consumed) {
  const QString quotedKey = u'"' + key + u'"';
  qsizetype at = text.indexOf(quotedKey);
  if (at < 0) {
    consumed = text;
    text.clear();
    return QString();
  }
  // The extra 1 steps over the colon, taken to follow the key directly; qMin covers a text that
  // ends with the key. From {"a":12,"b":3} the key a consumes {"a": and yields 12, leaving ,"b":3}
  // in the text.
  qsizetype valueStart = qMin(at + quotedKey.size() + 1, text.size());
  consumed = text.left(valueStart);
  text.remove(0, valueStart);
  int end = FindJsonValueEnd(text);
  QString value = end > 0 ? text.left(end - 1) : text;
  // Removes the raw length, before the quotes are stripped, so the text then starts at the
  // delimiter.
  text.remove(0, value.size());
  return StripDoubleQuotes(value);
}

// --- Scrambling ---------------------------------------------------------------------------------

QString XorEncodeHex(const QString& text, const QString& key) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray bytes = text.toUtf8();
  // Measured in bytes: Polish letters take two bytes each, and every byte needs a key byte.
  QByteArray keyBytes = ExtendKey(key, bytes.size());
  QString hex;
  hex.reserve(bytes.size() * 2);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // XOR with the same key byte undoes itself, which XorDecodeHex relies on. 0x41 with key byte
    // 0x6B gives 0x2A, written "2A". An empty key leaves the plain bytes in hexadecimal.
    uchar b = uchar(bytes.at(i)) ^ (keyBytes.isEmpty() ? 0 : uchar(keyBytes.at(i)));
    hex += QLatin1Char(digits[b >> 4]);
    hex += QLatin1Char(digits[b & 15]);
  }
  return hex;
}

QString XorDecodeHex(const QString& hex, const QString& key) {
  // An odd last digit is ignored.
  qsizetype count = hex.size() / 2;
  QByteArray keyBytes = ExtendKey(key, count);
  QByteArray bytes(count, '\0');
  for (qsizetype i = 0; i < count; ++i) {
    int high = HexDigit(hex.at(2 * i)), low = HexDigit(hex.at(2 * i + 1));
    // An unreadable pair counts as byte 0 instead of stopping, so the bytes after it stay aligned
    // with the key.
    uchar b = (high < 0 || low < 0) ? 0 : uchar(high * 16 + low);
    bytes[i] = char(b ^ (keyBytes.isEmpty() ? 0 : uchar(keyBytes.at(i))));
  }
  return QString::fromUtf8(bytes);
}

// Works on UTF-16 units, not bytes, and a second call with the same key restores the text. Where
// text and key agree the unit becomes 0, so the result must be handled by its length and not as a
// zero-terminated string.
QString XorText(const QString& text, const QString& key) {
  if (key.isEmpty()) return text;
  QString extended = key;
  while (extended.size() < text.size()) extended += extended;
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i)
    result[i] = QChar(char16_t(result.at(i).unicode() ^ extended.at(i).unicode()));
  return result;
}
