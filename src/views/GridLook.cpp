#include "views/GridLook.h"

#include <QtCore/QDate>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <algorithm>
#include <array>
#include <cmath>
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
    if (FUtf8Pairs.empty()) {
      FUtf8Pairs.assign(size_t(kTableChars) * kTableChars, kPairUnknown);
      FUtf8Units.fill(-1);
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = s + text.size();
    if (s == end) {
      word = width = 0;
      return true;
    }
    // Characters of the tables only, as table indexes; the others are measured apart.
    unsigned c = 0, index = 0;
    const auto next = [&s, end](unsigned& code, unsigned& at) {
      code = *s++;
      if (code >= 0x80) {
        if (code < 0xC2 || code > 0xDF || s == end || (*s & 0xC0) != 0x80) return false;
        code = ((code & 0x1F) << 6) | (*s++ & 0x3F);
      }
      at = code - 0x20u;
      return at < unsigned(kTableChars);
    };
    if (!next(c, index)) return MeasureUtf8Beyond(text, {}, word, width);
    qint64 total = FUtf8Units[index];
    if (total < 0) {
      // Apart from the running sums, which then stay in registers.
      qint64 first = 0;
      if (!FirstUnits(-1, char16_t(c), nullptr, first)) return false;
      total = first;
    }
    qint64 inWord = c == u' ' ? 0 : total, widest = 0;
    const bool several = s != end;
    // After the first character one look-up tells both whether the pair adds up and what the
    // character adds.
    qint16* const table = FUtf8Pairs.data();
    while (s != end) {
      qint16* const pairs = table + size_t(index) * kTableChars;
      const unsigned previous = index;
      const unsigned char* const at = s;
      if (!next(c, index)) {
        widest = std::max(widest, inWord);
        return MeasureUtf8Beyond(text, {at, int(previous) + 0x20, total, inWord, widest}, word,
                                 width);
      }
      qint64 units = qint64(pairs[index]) - 1;
      if (units < 0) {
        qint64 first = 0;
        if (!FirstUnits(int(previous), char16_t(c), &pairs[index], first)) return false;
        units = first;
      }
      Advance(c, units, total, inWord, widest);
    }
    widest = std::max(widest, inWord);
    return Finish(text, several, widest, total, word, width);
  }

  // The same for a number's text told by its parts, from the advances of its signs where every
  // pair of them adds up as shaped (checked once for the signs), after the first texts that
  // MeasureUtf8 shapes whole. Its widest word is the whole text: no sign is a blank.
  bool MeasureFixedNumber(const TFixedNumberText& text, int& word, int& width) override {
    if (FOff || FUtf8Off || FUtf8Checked < kChecks || text.whole.isEmpty() ||
        text.decimals < text.fraction.size() || !NumberSignsAdd(text))
      return false;
    qint64 total = text.negative ? FNumberSigns.minus : 0;
    for (const QByteArrayView digits : {text.whole, text.fraction})
      for (const char c : digits) {
        const unsigned digit = unsigned(c - '0');
        if (digit > 9) return false;
        total += FNumberSigns.digits[digit];
      }
    total += qint64((text.whole.size() - 1) / 3) * FNumberSigns.groupUnits +
             FNumberSigns.pointUnits +
             qint64(text.decimals - text.fraction.size()) * FNumberSigns.digits[0];
    word = static_cast<int>(Pixels(std::max<qint64>(total, 0)));
    width = static_cast<int>(Pixels(total));
    return true;
  }

private:
  // The first texts are shaped whole too.
  bool Finish(QByteArrayView text, bool several, qint64 widest, qint64 total, int& word,
              int& width) {
    if (FUtf8Checked < kChecks && several) {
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

  // A character's advance added to the text's width and to its word's; a blank ends the word.
  static void Advance(unsigned c, qint64 units, qint64& total, qint64& inWord, qint64& widest) {
    total += units;
    if (c == u' ') {
      widest = std::max(widest, inWord);
      inWord = 0;
    } else {
      inWord += units;
    }
  }

  // Where MeasureUtf8 stopped at a character beyond the tables: that character's first byte
  // (nullptr for the text's start), the character before it and the sums so far.
  struct TMeasuredPart {
    const unsigned char* at = nullptr;
    int previous = -1;
    qint64 total = 0, inWord = 0, widest = 0;
  };

  // MeasureUtf8 for a text with characters beyond the tables (of the basic plane, such as
  // typographic quotes in a name), from where it stopped: those from their own advances, their
  // pairs looked up by hash. Otherwise alike, or the text stays the caller's.
  [[gnu::noinline]] bool MeasureUtf8Beyond(QByteArrayView text, const TMeasuredPart& part,
                                           int& word, int& width) {
    const auto* const start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* s = part.at ? part.at : start;
    const auto* const end = start + text.size();
    const auto continued = [&s, end] { return s != end && (*s & 0xC0) == 0x80; };
    qint64 total = part.total, inWord = part.inWord, widest = part.widest;
    int previous = part.previous, characters = part.at ? 1 : 0;
    for (; s != end; ++characters) {
      unsigned c = *s++;
      if (c >= 0x80) {
        if (c >= 0xC2 && c <= 0xDF && continued()) {
          c = ((c & 0x1F) << 6) | (*s++ & 0x3F);
        } else if (c >= 0xE0 && c <= 0xEF && continued()) {
          const unsigned second = *s++;
          if (!continued()) return false;
          c = ((c & 0x0F) << 12) | ((second & 0x3F) << 6) | (*s++ & 0x3F);
          // Overlong forms and surrogates are no characters of their own.
          if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
        } else {
          return false;
        }
      }
      qint64 units = 0;
      if (!UnitsAfter(previous, char16_t(c), units)) return false;
      Advance(c, units, total, inWord, widest);
      previous = int(c);
    }
    widest = std::max(widest, inWord);
    return Finish(text, characters > 1, widest, total, word, width);
  }

  // A character's advance after the character `previous` (-1 for none), where their pair adds
  // up as shaped; false where the text is left to the caller.
  bool UnitsAfter(int previous, char16_t c, qint64& units) {
    const unsigned at = unsigned(c) - 0x20u;
    const unsigned before = unsigned(previous) - 0x20u;
    if (at < unsigned(kTableChars) && (previous < 0 || before < unsigned(kTableChars))) {
      qint16* pair = previous < 0 ? nullptr : &FUtf8Pairs[size_t(before) * kTableChars + at];
      if (pair && *pair > kPairUnknown) {
        units = qint64(*pair) - 1;
        return true;
      }
      if (!pair && FUtf8Units[at] >= 0) {
        units = FUtf8Units[at];
        return true;
      }
      return FirstUnits(previous < 0 ? -1 : int(before), c, pair, units);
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
    if (FUtf8Pairs.empty()) {
      FUtf8Pairs.assign(size_t(kTableChars) * kTableChars, kPairUnknown);
      FUtf8Units.fill(-1);
    }
    // Blanks part words; characters beyond the tables are left to the text.
    std::vector<qint64> units;
    for (const char16_t c : signs) {
      qint64 own = 0;
      if (c <= u' ' || c >= u' ' + kTableChars || !FirstUnits(-1, c, nullptr, own)) return false;
      units.push_back(own);
    }
    for (const char16_t first : signs)
      for (const char16_t second : signs) {
        qint16* pair = &FUtf8Pairs[size_t(first - 0x20) * kTableChars + size_t(second - 0x20)];
        qint64 ignored = 0;
        if (*pair <= kPairUnknown && !FirstUnits(first - 0x20, second, pair, ignored)) return false;
      }
    std::copy(units.begin(), units.begin() + 10, known.digits.begin());
    known.minus = units[10];
    known.pointUnits = units[11];
    known.groupUnits = 0;
    for (size_t i = 12; i < units.size(); ++i) known.groupUnits += units[i];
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
      if (units >= 0 && units < std::numeric_limits<qint16>::max()) *pair = qint16(units + 1);
    }
    return true;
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
  // The UTF-8 road's advances (-1 until measured), and per pair of characters one more than the
  // second one's advance where the pair adds up (an advance too wide for it is looked up each
  // time), else kPairUnknown or kPairShaped (shaped otherwise).
  static constexpr qint16 kPairUnknown = 0;
  static constexpr qint16 kPairShaped = -1;
  std::array<qint64, kTableChars> FUtf8Units;
  std::vector<qint16> FUtf8Pairs;
  // The signs of the number measured last and whether all their pairs add up; their advances.
  struct TNumberAdvances {
    bool checked = false;
    bool add = false;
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
