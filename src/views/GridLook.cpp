#include "views/GridLook.h"

#include <QtCore/QDate>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "drawing/CanvasAbstract.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "foundation/Json.h"
#include "foundation/libNumber.h"

namespace {

// A member that is there and not empty.
TJsonValue* Present(TJsonValue* look, const char* key) {
  if (!look) return nullptr;
  TJsonValue* member = look->FindChild(QLatin1String(key));
  return member && !member->GetString().isEmpty() ? member : nullptr;
}

bool IsTrue(TJsonValue* look, const char* key) {
  TJsonValue* member = look ? look->FindChild(QLatin1String(key)) : nullptr;
  return member && member->GetBoolean();
}

// Rows dated before this day keep their stripe although they carry a status.
double StatusColourFrom() { return QDate(1899, 12, 30).daysTo(QDate(2017, 6, 1)); }

bool HasEarlyDate(IGridRow* row) {
  for (const char* name : {"date", "doc_date", "date_from", "date_in", "payroll_date"}) {
    TDataDstAbs* value = row->FindValueByName(QLatin1String(name));
    if (!value || value->IsNullOrEmpty()) continue;
    // A date value answers its day number as a date; its number reading is 0.
    double day = value->GetDateTime();
    if (day == 0) day = value->GetAsFloat();
    if (day != 0 && day < StatusColourFrom()) return true;
  }
  return false;
}

}  // namespace

bool TGridLookControl::IsBold(TJsonValue* look) { return IsTrue(look, "bold"); }

bool TGridLookControl::IsItalic(TJsonValue* look) { return IsTrue(look, "italic"); }

void TGridLookControl::ApplyFontStyle(TJsonValue* look, TPCanvasAbstract* canvas) {
  if (!look || !canvas) return;
  if (IsBold(look)) canvas->GetFont().Style |= fsBold;
  if (IsItalic(look)) canvas->GetFont().Style |= fsItalic;
}

TColor RowLookBackground(TJsonValue* look, IGridRow* row, TColor stripe, bool userGroup1) {
  TColor color = stripe;
  if (row) {
    TDataDstAbs* byHand = row->FindValueByName(QStringLiteral("_by_hand"));
    if (byHand && byHand->GetBoolean()) color = 0x9DFFFF;
    TDataDstAbs* status = row->FindValueByName(QStringLiteral("_sys_row_status"));
    if (status && status->GetInt64() > 0 && userGroup1 && !HasEarlyDate(row)) color = 0xB0B0FF;
  }
  if (TJsonValue* darker = Present(look, "make_darker"))
    color = DarkenColor(color, static_cast<int>(darker->GetInt64()));
  if (TJsonValue* background = Present(look, "background_color"))
    color = static_cast<TColor>(background->GetInt64());
  return color;
}

void ApplyRowLookFont(TJsonValue* look, TPCanvasAbstract* canvas) {
  if (!look || !canvas) return;
  if (TJsonValue* fontColor = Present(look, "font_color"))
    canvas->GetFont().Color = static_cast<TColor>(fontColor->GetInt64());
  TGridLookControl::ApplyFontStyle(look, canvas);
}

void TValueCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  FCanvas->TextRect(TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, x, y,
                    text);
}

// Widths of texts added up from parts measured once: runs of digits, blanks and the signs of
// numbers, dates and times from the advances of their characters, and the runs between them
// (words) shaped on their own and kept. That sum is what shaping the whole text gives as long
// as neighbouring characters neither kern nor join, which is checked once for every pair met
// inside a run of signs and where two runs meet; the first texts are measured both ways too,
// and any difference ends the shortcut. Texts with characters that shape with their neighbours
// are left to the caller.
class TValueCanvas::TCharacterWidths final : public IUtf8Widths {
public:
  explicit TCharacterWidths(QFontMetricsF& metrics) : FMetrics(metrics) { FAdvances.fill(-1); }

  bool Measure(QStringView text, int& width) {
    if (FOff || text.isEmpty()) return false;
    qint64 total = 0;
    int previousSlot = -1;
    char16_t previous = 0;
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text.at(i).unicode();
      const int slot = SlotOf(c);
      if (slot >= 0) {
        if (wordStart >= 0) {
          total += WordUnits(text.sliced(wordStart, i - wordStart));
          wordStart = -1;
          if (!Additive(previous, c)) return false;
        } else if (previousSlot >= 0 && !Additive(previousSlot, slot)) {
          return false;
        }
        total += Advance(slot);
      } else {
        if (!ShapesAlone(c)) return false;
        if (wordStart < 0) {
          wordStart = i;
          if (i > 0 && !Additive(previous, c)) return false;
        }
      }
      previousSlot = slot;
      previous = c;
    }
    // A text of one word is kept among the words: found by its characters, with no copy.
    if (wordStart >= 0) total += WordUnits(text.sliced(wordStart));
    // A word alone is shaped as it stands: nothing to check.
    if (wordStart != 0 && FChecked < kChecks && text.size() > 2) {
      ++FChecked;
      if (Units(text) != total) {
        FOff = true;
        return false;
      }
    }
    width = static_cast<int>(std::lround(double(total) / 64.0));
    return true;
  }

  // The same for a text given as UTF-8 bytes (the content of a kept member), with its widest
  // word, blanks parting words: every character, letters too, from its own advance, where it is
  // one of the first few hundred (Latin-1 and Latin Extended-A) and every neighbouring pair adds
  // up as shaped. Anything else is left to the caller, which makes the text.
  bool MeasureUtf8(QByteArrayView text, int& word, int& width) override {
    if (FOff || FUtf8Off) return false;
    if (FUtf8Pairs.empty()) MakeUtf8Tables();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = s + text.size();
    if (s == end) {
      word = width = 0;
      return true;
    }
    const qint16* const table = FUtf8Pairs.data();
    // The row of pairs after the character before, the first character's in a row of its own;
    // the row after a character beyond the tables knows no pair.
    const qint16* row = table + (size_t(kFirstRow) << kRowShift);
    // The word being measured is what the total gained since it started; a blank starts none.
    qint64 total = 0, wordFrom = 0, widest = 0;
    // What the long way keeps apart; the loop's own state stays in registers.
    TWalk walk;
    // A character of the tables whose pair with the one before adds up costs one look-up;
    // anything else takes the long way.
    while (s != end) {
      const unsigned ascii = unsigned(*s) - 0x20u;
      if (ascii < 0x60u) {
        qint64 units = row[ascii];
        if (units >= 0) [[likely]] {
          ++s;
          total += units;
          row = table + (size_t(ascii) << kRowShift);
          continue;
        }
        if (units <= kPairBlank) {
          units = kPairBlank - units;
          widest = std::max(widest, total - wordFrom);
          wordFrom = total + units;
          ++s;
          total += units;
          row = table;
          continue;
        }
      } else if (const unsigned index = TwoByteIndex(s, end); index < unsigned(kTableChars)) {
        const qint64 units = row[index];
        if (units >= 0) [[likely]] {
          s += 2;
          total += units;
          row = table + (size_t(index) << kRowShift);
          continue;
        }
      }
      walk = {s, row, walk.beyond, total, wordFrom, widest};
      if (!StepAlone(walk, end)) return false;
      s = walk.s;
      row = walk.row;
      total = walk.total;
      wordFrom = walk.wordFrom;
      widest = walk.widest;
    }
    return Finish(text, std::max(widest, total - wordFrom), total, word, width);
  }

  // The same for a number's text told by its parts, from the advances of its signs where every
  // pair of them adds up as shaped (checked once for the signs), after the first texts that
  // MeasureUtf8 shapes whole. Its widest word is the whole text: no sign is a blank.
  bool MeasureFixedNumber(const TFixedNumberText& text, int& word, int& width) override {
    if (FOff || FUtf8Off || FUtf8Checked < kChecks || text.whole.isEmpty() ||
        text.decimals < text.fraction.size() || !NumberSignsAdd(text))
      return false;
    const TNumberAdvances& signs = FNumberSigns;
    qint64 total = text.negative ? signs.minus : 0;
    if (signs.digitsAlike) {
      // Figures of one width: the count of the digits tells their width.
      if (!AllDigits(text.whole) || !AllDigits(text.fraction)) return false;
      total += qint64(text.whole.size() + text.decimals) * signs.digits[0];
    } else {
      for (const QByteArrayView digits : {text.whole, text.fraction})
        for (const char c : digits) {
          const unsigned digit = unsigned(c - '0');
          if (digit > 9) return false;
          total += signs.digits[digit];
        }
      total += qint64(text.decimals - text.fraction.size()) * signs.digits[0];
    }
    total += qint64((text.whole.size() - 1) / 3) * signs.groupUnits + signs.pointUnits;
    word = static_cast<int>(Pixels(std::max<qint64>(total, 0)));
    width = static_cast<int>(Pixels(total));
    return true;
  }

private:
  // The first texts are shaped whole too.
  bool Finish(QByteArrayView text, qint64 widest, qint64 total, int& word, int& width) {
    // A text of one character is shaped as it stands.
    const auto several = [text] {
      return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }) > 1;
    };
    if (FUtf8Checked < kChecks && several()) {
      ++FUtf8Checked;
      if (Units(QString::fromUtf8(text)) != total) {
        FUtf8Off = true;
        return false;
      }
    }
    word = static_cast<int>(Pixels(widest));
    width = static_cast<int>(Pixels(total));
    return true;
  }

  void MakeUtf8Tables() {
    FUtf8Pairs.assign(size_t(kBeyondRow + 1) << kRowShift, kPairUnknown);
    FUtf8Units.fill(-1);
  }

  // The table index of the character of two bytes at `s`; kTableChars for any other bytes.
  static unsigned TwoByteIndex(const unsigned char* s, const unsigned char* end) {
    const unsigned lead = s[0];
    if (lead - 0xC2u > 0xDFu - 0xC2u || end - s < 2 || (s[1] & 0xC0) != 0x80)
      return unsigned(kTableChars);
    return std::min((((lead & 0x1F) << 6) | (s[1] & 0x3F)) - 0x20u, unsigned(kTableChars));
  }

  // Whether every byte is an ASCII digit: eight at a time, the last eight (or four) overlapping
  // the ones before.
  static bool AllDigits(QByteArrayView bytes) {
    constexpr quint64 kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    // A byte is a digit where its high half is 3 and stays 3 with 6 added ('9' + 6 is '?').
    const auto digits = [](quint64 word) {
      return (word & kHigh) == kThrees && ((word + 0x0606060606060606ull) & kHigh) == kThrees;
    };
    const char* const at = bytes.data();
    const qsizetype size = bytes.size();
    const auto load = [at](qsizetype from, auto word) {
      std::memcpy(&word, at + from, sizeof word);
      return word;
    };
    if (size >= 8) {
      bool all = digits(load(size - 8, quint64()));
      for (qsizetype from = 0; from + 8 < size; from += 8) all &= digits(load(from, quint64()));
      return all;
    }
    if (size >= 4)
      return digits(quint64(load(0, quint32())) | quint64(load(size - 4, quint32())) << 32);
    if (size == 0) return true;
    const auto byte = [at](qsizetype i) { return quint64(static_cast<unsigned char>(at[i])); };
    return digits((kThrees & ~quint64(0xFFFFFF)) | byte(0) | byte(size / 2) << 8 |
                  byte(size - 1) << 16);
  }

  // A text measured up to its byte `s`, with `row` the row of pairs after the character before
  // (`beyond` where beyond the tables): its width, that width where its last word started (a
  // blank ending a word starts none) and its widest word ended so far.
  struct TWalk {
    const unsigned char* s = nullptr;
    const qint16* row = nullptr;
    int beyond = -1;
    qint64 total = 0, wordFrom = 0, widest = 0;
  };

  // One character MeasureUtf8 measures the long way (a pair not looked at yet, a character
  // beyond the tables or after one, bytes that read as none), walked past; false where the text
  // is left to the caller. Characters beyond the tables are those of the basic plane, such as
  // typographic quotes in a name: their advances and pairs are looked up by hash.
  [[gnu::noinline]] bool StepAlone(TWalk& walk, const unsigned char* const end) {
    const unsigned char* const s = walk.s;
    const auto continued = [end](const unsigned char* at) {
      return at != end && (*at & 0xC0) == 0x80;
    };
    unsigned c = *s;
    qsizetype length = 1;
    if (c >= 0x80) {
      if (c >= 0xC2 && c <= 0xDF && continued(s + 1)) {
        c = ((c & 0x1F) << 6) | (s[1] & 0x3F);
        length = 2;
      } else if (c >= 0xE0 && c <= 0xEF && continued(s + 1) && continued(s + 2)) {
        c = ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        length = 3;
        // Overlong forms and surrogates are no characters of their own.
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
      } else {
        return false;
      }
    }
    const size_t rowIndex = size_t(walk.row - FUtf8Pairs.data()) >> kRowShift;
    const int previous = rowIndex < size_t(kTableChars)  ? int(rowIndex) + 0x20
                         : rowIndex == size_t(kFirstRow) ? -1
                                                         : walk.beyond;
    qint64 units = 0;
    if (!UnitsAfter(previous, char16_t(c), units)) return false;
    if (c == u' ') {
      walk.widest = std::max(walk.widest, walk.total - walk.wordFrom);
      walk.wordFrom = walk.total + units;
    }
    walk.total += units;
    walk.s = s + length;
    const unsigned index = c - 0x20u;
    walk.row = FUtf8Pairs.data() +
               ((index < unsigned(kTableChars) ? size_t(index) : size_t(kBeyondRow)) << kRowShift);
    walk.beyond = int(c);
    return true;
  }

  // A character's advance after the character `previous` (-1 for none), where their pair adds
  // up as shaped; false where the text is left to the caller.
  bool UnitsAfter(int previous, char16_t c, qint64& units) {
    const unsigned at = unsigned(c) - 0x20u;
    const unsigned before = unsigned(previous) - 0x20u;
    if (at < unsigned(kTableChars) && (previous < 0 || before < unsigned(kTableChars))) {
      qint16& pair = FUtf8Pairs[size_t(previous < 0 ? kFirstRow : before) << kRowShift | at];
      if (pair != kPairUnknown && pair != kPairShaped) {
        units = pair >= 0 ? pair : kPairBlank - pair;
        return true;
      }
      if (previous >= 0) return FirstUnits(int(before), c, &pair, units);
      if (!FirstUnits(-1, c, nullptr, units)) return false;
      Keep(pair, c, units);
      return true;
    }
    if (SlotOf(c) < 0 && !ShapesAlone(c)) return false;
    // The few such characters and pairs of a column come back line after line: the last ones
    // met are kept by a few bits of their codes.
    TBeyondCharacter& known = FBeyondCharacters[(c * 0x9E37u >> 8) % FBeyondCharacters.size()];
    if (known.c != c) known = {c, CharacterUnits(c)};
    units = known.units;
    if (previous < 0) return true;
    const quint32 key = quint32(previous) << 16 | c;
    TBeyondPair& pair = FBeyondPairs[(key * 0x9E3779B1u >> 20) % FBeyondPairs.size()];
    if (pair.key != key) pair = {key, Additive(char16_t(previous), c)};
    return pair.adds;
  }
  struct TBeyondCharacter {
    char16_t c = 0;
    qint64 units = 0;
  };
  struct TBeyondPair {
    quint32 key = 0;
    bool adds = false;
  };
  std::array<TBeyondCharacter, 32> FBeyondCharacters{};
  std::array<TBeyondPair, 64> FBeyondPairs{};

  // Whether every pair among the digits, "-", the group's characters and the point adds up as
  // shaped, for the signs of the number given; the advances noted for the answer.
  bool NumberSignsAdd(const TFixedNumberText& text) {
    const TNumberAdvances& known = FNumberSigns;
    if (known.checked && known.point == text.point && known.groupSize == text.groupSize) {
      // A group of up to four characters (as checked), compared without a call.
      bool same = true;
      for (int i = 0; i < known.groupSize; ++i) same &= text.group[i] == known.group[i];
      if (same) return known.add;
    }
    return CheckNumberSigns(text);
  }
  [[gnu::noinline]] bool CheckNumberSigns(const TFixedNumberText& text) {
    TNumberAdvances& known = FNumberSigns;
    if (text.groupSize < 0 || text.groupSize > int(std::size(known.group))) return false;
    known.checked = true;
    known.point = text.point;
    known.groupSize = text.groupSize;
    std::copy(text.group, text.group + text.groupSize, known.group);
    known.add = false;
    std::vector<char16_t> signs = {u'0', u'1', u'2', u'3', u'4', u'5',
                                   u'6', u'7', u'8', u'9', u'-', text.point};
    signs.insert(signs.end(), text.group, text.group + text.groupSize);
    if (FUtf8Pairs.empty()) MakeUtf8Tables();
    // Blanks part words; characters beyond the tables are left to the text.
    std::vector<qint64> units;
    for (const char16_t c : signs) {
      qint64 own = 0;
      if (c <= u' ' || c >= u' ' + kTableChars || !FirstUnits(-1, c, nullptr, own)) return false;
      units.push_back(own);
    }
    for (const char16_t first : signs)
      for (const char16_t second : signs) {
        qint16* pair = &FUtf8Pairs[size_t(first - 0x20) << kRowShift | size_t(second - 0x20)];
        qint64 ignored = 0;
        if (*pair < 0 && !FirstUnits(first - 0x20, second, pair, ignored)) return false;
      }
    std::copy(units.begin(), units.begin() + 10, known.digits.begin());
    known.minus = units[10];
    known.pointUnits = units[11];
    known.groupUnits = 0;
    for (size_t i = 12; i < units.size(); ++i) known.groupUnits += units[i];
    known.digitsAlike = std::all_of(units.begin(), units.begin() + 10,
                                    [&units](qint64 digit) { return digit == units[0]; });
    known.add = true;
    return true;
  }

  // A character's advance where its pair with the previous one (index `previous`, -1 for
  // none) was not measured yet: the pair is looked at and noted. False where the text is left to
  // the caller.
  [[gnu::noinline]] bool FirstUnits(int previous, char16_t c, qint16* pair, qint64& units) {
    if (pair && *pair == kPairShaped) return false;
    qint64& own = FUtf8Units[size_t(c - 0x20)];
    if (own < 0) {
      if (SlotOf(c) < 0 && !ShapesAlone(c)) return false;
      own = CharacterUnits(c);
    }
    units = own;
    if (pair) {
      if (!Additive(char16_t(previous + 0x20), c)) {
        *pair = kPairShaped;
        return false;
      }
      Keep(*pair, c, units);
    }
    return true;
  }

  // Notes the advance of `c` where the pair ending in it adds up; a blank apart, for MeasureUtf8
  // ends a word at it.
  static void Keep(qint16& pair, char16_t c, qint64 units) {
    const qint64 most = std::numeric_limits<qint16>::max() + (c == u' ' ? kPairBlank : 0);
    if (units >= 0 && units <= most) pair = qint16(c == u' ' ? kPairBlank - units : units);
  }

  static constexpr char16_t kSigns[] = u"0123456789 .,-:/+%()\u00a0\u202f";
  // Characters U+0020 to U+017F measured from UTF-8 by their place in flat tables.
  static constexpr int kTableChars = 0x180 - 0x20;
  static constexpr int kSignCount = int(std::size(kSigns)) - 1;
  static constexpr int kChecks = 64;

  struct TWordHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view word) const {
      return std::hash<std::u16string_view>{}(word);
    }
  };

  static int SlotOf(char16_t c) {
    static const std::array<qint8, 128> ascii = [] {
      std::array<qint8, 128> slots;
      slots.fill(-1);
      for (int i = 0; i < kSignCount; ++i)
        if (kSigns[i] < 128) slots[kSigns[i]] = qint8(i);
      return slots;
    }();
    if (c < 128) return ascii[c];
    if (c == u'\u00a0') return kSignCount - 2;
    if (c == u'\u202f') return kSignCount - 1;
    return -1;
  }
  // Latin, Greek and Cyrillic letters and the common punctuation: no controls, combining
  // marks, format characters, right-to-left or complex scripts.
  static bool ShapesAlone(char16_t c) {
    return (c > 0x20 && c < 0x7F) || (c >= 0xA1 && c < 0x300 && c != 0xAD) ||
           (c >= 0x370 && c < 0x483) || (c >= 0x48A && c < 0x530) || (c >= 0x2010 && c <= 0x2027) ||
           (c >= 0x2030 && c <= 0x205E) || c == 0x20AC;
  }
  // Whole pixels of a width in 1/64 pixel units, halves away from zero (std::lround's), counted
  // without a call for a width of no negative advance.
  static qint64 Pixels(qint64 units) {
    return units >= 0 ? (units + 32) / 64 : std::llround(double(units) / 64.0);
  }
  // The shaped width in the text engine's own 1/64 pixel units, in which it is exact.
  qint64 Units(QStringView text) {
    return std::llround(FMetrics.horizontalAdvance(text.toString()) * 64.0);
  }
  qint64 Advance(int slot) {
    qint64& advance = FAdvances[size_t(slot)];
    if (advance < 0) advance = Units(QStringView(&kSigns[slot], 1));
    return advance;
  }
  qint64 CharacterUnits(char16_t c) {
    const int slot = SlotOf(c);
    if (slot >= 0) return Advance(slot);
    auto found = FCharacters.constFind(c);
    if (found == FCharacters.cend()) found = FCharacters.insert(c, Units(QStringView(&c, 1)));
    return found.value();
  }
  bool Additive(int first, int second) {
    quint8& known = FSignPairs[size_t(first)][size_t(second)];
    if (known == 0) known = Additive(kSigns[first], kSigns[second]) ? 1 : 2;
    return known == 1;
  }
  bool Additive(char16_t first, char16_t second) {
    const quint32 key = (quint32(first) << 16) | second;
    auto found = FPairs.constFind(key);
    if (found == FPairs.cend()) {
      const char16_t pair[2] = {first, second};
      found = FPairs.insert(
          key, Units(QStringView(pair, 2)) == CharacterUnits(first) + CharacterUnits(second));
    }
    return found.value();
  }
  qint64 WordUnits(QStringView word) {
    const std::u16string_view key(word.utf16(), size_t(word.size()));
    auto found = FWords.find(key);
    if (found == FWords.end()) found = FWords.emplace(std::u16string(key), Units(word)).first;
    return found->second;
  }

  QFontMetricsF& FMetrics;
  std::array<qint64, kSignCount> FAdvances;
  std::array<std::array<quint8, kSignCount>, kSignCount> FSignPairs{};
  QHash<char16_t, qint64> FCharacters;
  QHash<quint32, bool> FPairs;
  std::unordered_map<std::u16string, qint64, TWordHash, std::equal_to<>> FWords;
  int FChecked = 0;
  bool FOff = false;
  // The UTF-8 road's advances (-1 until measured), and per pair of characters the second one's
  // advance where the pair adds up (kPairBlank less it for a blank; an advance too wide for it is
  // looked up each time), else kPairUnknown or kPairShaped (shaped otherwise). A row of pairs is
  // a power of two long: a row is found by a shift.
  static constexpr qint16 kPairUnknown = -1;
  static constexpr qint16 kPairShaped = -2;
  static constexpr qint16 kPairBlank = -3;
  static constexpr int kRowShift = 9;
  static_assert(kTableChars <= 1 << kRowShift);
  // Past the rows after the characters of the tables: the row of a text's first character, and
  // the row after a character beyond the tables, which knows no pair.
  static constexpr int kFirstRow = kTableChars;
  static constexpr int kBeyondRow = kTableChars + 1;
  std::array<qint64, kTableChars> FUtf8Units;
  std::vector<qint16> FUtf8Pairs;
  // The signs of the number measured last and whether all their pairs add up; their advances.
  struct TNumberAdvances {
    bool checked = false;
    bool add = false;
    bool digitsAlike = false;
    char16_t point = 0;
    char16_t group[4] = {};
    int groupSize = 0;
    std::array<qint64, 10> digits{};
    qint64 minus = 0, pointUnits = 0, groupUnits = 0;
  } FNumberSigns;
  int FUtf8Checked = 0;
  bool FUtf8Off = false;
};

TValueCanvas::TWidthCacheScope::TWidthCacheScope(TValueCanvas& canvas) : FValueCanvas(canvas) {
  FValueCanvas.FCaching = true;
}

TValueCanvas::TWidthCacheScope::~TWidthCacheScope() {
  FValueCanvas.FCaching = false;
  for (QHash<QString, int>& widths : FValueCanvas.FWidths) widths.clear();
  for (std::unique_ptr<TCharacterWidths>& widths : FValueCanvas.FCharacterWidths) widths.reset();
  for (std::unique_ptr<QFontMetricsF>& metrics : FValueCanvas.FMetrics) metrics.reset();
  FValueCanvas.FLastText.clear();
  FValueCanvas.FLastWeight = -1;
}

TValueCanvas::TValueCanvas(TPCanvasAbstract* canvas) : FCanvas(canvas) {}

TValueCanvas::~TValueCanvas() = default;

QFontMetricsF* TValueCanvas::Metrics(int weight) {
  if (FMetrics[weight]) return FMetrics[weight].get();
  auto* surface = dynamic_cast<TPCanvas*>(FCanvas);
  if (!surface) return nullptr;
  if (!FMetrics[weight]) FMetrics[weight] = std::make_unique<QFontMetricsF>(surface->DeviceFont());
  return FMetrics[weight].get();
}

int TValueCanvas::CachedWidth(QStringView text, const QString* whole) {
  const int weight = IsBold() ? 1 : 0;
  QFontMetricsF* metrics = Metrics(weight);
  if (metrics) {
    if (!FCharacterWidths[weight])
      FCharacterWidths[weight] = std::make_unique<TCharacterWidths>(*metrics);
    int width = 0;
    if (FCharacterWidths[weight]->Measure(text, width)) return width;
  }
  const QString key = whole ? *whole : text.toString();
  QHash<QString, int>& widths = FWidths[weight];
  const auto found = widths.constFind(key);
  if (found != widths.cend()) return found.value();
  // The surface's own measure, without making its font again for every text.
  const int width = metrics ? static_cast<int>(std::lround(metrics->horizontalAdvance(key)))
                            : FCanvas->TextWidth(key);
  widths.insert(key, width);
  return width;
}

int TValueCanvas::Width(const QString& text) {
  if (!FCaching) return FCanvas->TextWidth(text);
  const int weight = IsBold() ? 1 : 0;
  if (weight == FLastWeight && text.constData() == FLastText.constData() &&
      text.size() == FLastText.size())
    return FLastWidth;
  const int width = CachedWidth(text, &text);
  // Only a text of its own block: characters lent from outside may change under the pointer.
  if (text.data_ptr().isMutable()) {
    FLastText = text;
    FLastWeight = weight;
    FLastWidth = width;
  }
  return width;
}

int TValueCanvas::PartWidth(QStringView part) {
  return FCaching ? CachedWidth(part, nullptr) : FCanvas->TextWidth(part.toString());
}

int TValueCanvas::GetTextWidth(const QString& text) { return Width(text); }

TValueCanvas::TCharacterWidths* TValueCanvas::CharacterWidths() {
  if (!FCaching) return nullptr;
  const int weight = IsBold() ? 1 : 0;
  // Made once a weight's metrics are at hand; a column measures every line through here.
  if (!FCharacterWidths[weight]) {
    QFontMetricsF* metrics = Metrics(weight);
    if (!metrics) return nullptr;
    FCharacterWidths[weight] = std::make_unique<TCharacterWidths>(*metrics);
  }
  return FCharacterWidths[weight].get();
}

bool TValueCanvas::MeasureUtf8(QByteArrayView text, int& word, int& width) {
  TCharacterWidths* widths = CharacterWidths();
  return widths && widths->MeasureUtf8(text, word, width);
}

bool TValueCanvas::MeasureFixedNumber(const TFixedNumberText& text, int& word, int& width) {
  TCharacterWidths* widths = CharacterWidths();
  return widths && widths->MeasureFixedNumber(text, word, width);
}

IUtf8Widths* TValueCanvas::FontWidthsNow() { return CharacterWidths(); }

int TValueCanvas::GetMaxLineWidth(const QString& text) {
  int widest = 0;
  for (const QString& line :
       QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
    widest = std::max(widest, Width(line));
  return widest;
}

int TValueCanvas::GetMaxWordWidth(const QString& text) {
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  // Most cells hold one word: measured as it stands.
  if (std::none_of(text.cbegin(), text.cend(), isBlank)) return text.isEmpty() ? 0 : Width(text);
  int widest = 0;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isBlank(text.at(i))) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      widest = std::max(widest, PartWidth(QStringView(text).sliced(start, i - start)));
      start = -1;
    }
  }
  return widest;
}

bool TValueCanvas::IsBold() { return (FCanvas->GetFontStyle() & fsBold) != 0; }

void TValueCanvas::SetBold(bool bold) {
  const TFontStyles style = FCanvas->GetFontStyle();
  FCanvas->SetFontStyle(bold ? style | fsBold : style & ~fsBold);
}

void TValueCanvas::DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas*,
                                     THorizontalAlign horizontalAlign,
                                     TVerticalAlign verticalAlign) {
  const TRect pixels{FCanvas->UnitsToPixelsX(rect.Left), FCanvas->UnitsToPixelsY(rect.Top),
                     FCanvas->UnitsToPixelsX(rect.Right), FCanvas->UnitsToPixelsY(rect.Bottom)};
  FCanvas->DrawText(pixels, text, horizontalAlign, verticalAlign);
}

void PaintCellMark(IGridColumn* column, IGridRow* row, const TRect& rect, TValueCanvas& canvas) {
  if (!column || !row) return;
  TDataDstAbs* value = row->GetValueForColumn(column);
  if (!value) return;
  value->PaintCell(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), &canvas);
  if (value->GetExtension()) {
    TPCanvasAbstract* surface = canvas.Canvas();
    const TPBrush brush = surface->GetBrush();
    const TPPen pen = surface->GetPen();
    surface->GetBrush() = TPBrush{clRed, TBrushStyle::bsSolid};
    surface->GetPen() = TPPen{clBlack, 1};
    surface->FillRect(TRect{rect.Right - 4, rect.Top, rect.Right, rect.Top + 4});
    surface->GetBrush() = brush;
    surface->GetPen() = pen;
  }
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TRect Shrunk(const TRect& r, int by) {
  return TRect{r.Left + by, r.Top + by, r.Right - by, r.Bottom - by};
}

void DrawLine(TPCanvas& canvas, int x1, int y1, int x2, int y2) {
  QPainter* painter = canvas.Painter();
  if (!painter) return;
  painter->save();
  painter->setPen(QPen(ColorToQColor(canvas.GetPen().Color), canvas.GetPen().Width));
  painter->drawLine(x1, y1, x2, y2);
  painter->restore();
}

void Gradient(TPCanvas& canvas, const TRect& rect, TColor top, TColor bottom) {
  if (QPainter* painter = canvas.Painter())
    DrawVerticalGradientRect(*painter, ToQRect(rect), top, bottom);
}
