#include "datamodel/DataModelText.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// One collator per locale; making one is far dearer than a comparison, and sorting compares
// a great many times. Main thread only, like every caller.
QCollator& Collator() {
  static std::unique_ptr<QCollator> collator;
  static QString localeName;
  const QLocale locale;
  if (!collator || localeName != locale.name()) {
    collator = std::make_unique<QCollator>(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    localeName = locale.name();
  }
  return *collator;
}

// The collation of Collator() itself, for keys written side by side: the same locale and
// settings as QCollator gives its own collator (normalisation on, case ignored at the second
// strength, no numeric order, punctuation counted), so that keys order exactly as it compares.
//
// The collator's own keys cost as much to make as all the comparisons of a sort by them. Where
// the locale reorders no scripts and turns no accents round, a key is instead written from the
// collation elements themselves, which its own keys compress: the primary weights' bytes, a
// level separator, then the secondary weights with runs of the common one counted. That orders
// as its keys do, and the elements of most characters are looked up once in a table.
class TKeyCollator {
public:
  ~TKeyCollator() { Close(); }
  // Nil in the C locale, whose keys are the texts' UTF-8 bytes, and when the locale has none.
  UCollator* Get() {
    const QLocale locale;
    if (FKnown && FLocaleName == locale.name()) return FCollator;
    Close();
    FKnown = true;
    FLocaleName = locale.name();
    FUtf8 = locale.language() == QLocale::C;
    if (FUtf8) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    FCollator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
      FCollator = nullptr;
      return nullptr;
    }
    ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    PrepareElements();
    return FCollator;
  }
  bool Utf8() const { return FUtf8; }

  // Appends the key of a non-empty text; false when the collator's own key is to be written.
  bool AppendKey(QStringView text, std::string& keys) {
    if (!FElements) return false;
    const size_t start = keys.size();
    FSecondaries.clear();
    bool alone = true;
    for (const QChar qc : text) {
      const char16_t c = qc.unicode();
      if (c >= kTableSize) {
        alone = false;
        break;
      }
      TChar& weights = FChars[c];
      if (weights.kind == TChar::kUnknown) Learn(c);
      if (weights.kind == TChar::kIgnorable) continue;
      if (weights.kind != TChar::kAlone) {
        alone = false;
        break;
      }
      AppendPrimary(keys, weights.primary);
      FSecondaries.push_back(weights.secondary);
    }
    if (!alone) {
      keys.resize(start);
      FSecondaries.clear();
      if (!ElementsOf(text, [&](quint32 primary, quint16 secondary) {
            if (primary != 0) AppendPrimary(keys, primary);
            if (secondary != 0) FSecondaries.push_back(secondary);
          })) {
        keys.resize(start);
        return false;
      }
    }
    keys.push_back('\x01');
    AppendSecondaries(keys);
    return true;
  }

  // The same for a non-empty text given as UTF-8 (no escapes) of at most kMostUtf8 bytes whose
  // characters all stand alone, written on the stack and appended at once; false (and nothing
  // appended) for any other text, which is then decoded and keyed as above.
  static constexpr qsizetype kMostUtf8 = 128;
  bool AppendKeyUtf8(QByteArrayView text, std::string& keys) {
    if (!FElements || text.size() > kMostUtf8) return false;
    // Each character at most four primary bytes, a secondary weight of two bytes with the count
    // of a run before it, and the last run's count.
    char out[kMostUtf8 * 4 + 1 + kMostUtf8 * 7 + 5];
    quint16 secondaries[kMostUtf8];
    char* put = out;
    quint16* weight = secondaries;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at != end) {
      // Well-formed sequences of up to three bytes (no surrogates), decoded as the decoder
      // does; anything else goes the long way.
      char32_t c = *at;
      if (c < 0x80) {
        ++at;
      } else if (c >= 0xC2 && c < 0xE0 && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
        c = ((c & 0x1F) << 6) | (at[1] & 0x3F);
        at += 2;
      } else if (c >= 0xE0 && c < 0xF0 && end - at >= 3 && (at[1] & 0xC0) == 0x80 &&
                 (at[2] & 0xC0) == 0x80) {
        c = ((c & 0x0F) << 12) | (char32_t(at[1] & 0x3F) << 6) | (at[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c < 0xE000)) return false;
        at += 3;
      } else {
        return false;
      }
      if (c >= kTableSize) return false;
      TChar& weights = FChars[c];
      if (weights.kind == TChar::kUnknown) Learn(char16_t(c));
      if (weights.kind == TChar::kIgnorable) continue;
      if (weights.kind != TChar::kAlone) return false;
      put = WritePrimary(put, weights.primary);
      *weight++ = weights.secondary;
    }
    *put++ = '\x01';
    put = WriteSecondaries(secondaries, weight, put);
    keys.append(out, size_t(put - out));
    return true;
  }

private:
  // The characters below this one that are looked up in the table.
  static constexpr char16_t kTableSize = 0x3000;
  // The secondary weight most characters have.
  static constexpr quint16 kCommonSecondary = 0x0500;
  struct TChar {
    quint32 primary = 0;
    quint16 secondary = 0;
    // Alone: one element, whatever the characters beside it; ignorable: none at all; else
    // the text's elements are read by the collator.
    enum : quint8 { kUnknown, kAlone, kIgnorable, kOther } kind = kUnknown;
  };

  void Close() {
    if (FElements) ucol_closeElements(FElements);
    FElements = nullptr;
    if (FCollator) ucol_close(FCollator);
    FCollator = nullptr;
    FChars.clear();
    FFollowers.clear();
  }

  // The table is used only where the elements, written out, order as the collator's keys:
  // no scripts reordered (its keys hold reordered primaries), no accents compared from the end
  // and no case level.
  void PrepareElements() {
    UErrorCode status = U_ZERO_ERROR;
    int32_t codes[1];
    // More codes than room answer their count (and an overflow).
    const int32_t reordered = ucol_getReorderCodes(FCollator, codes, 1, &status);
    status = U_ZERO_ERROR;
    const bool plain = reordered == 0 &&
                       ucol_getAttribute(FCollator, UCOL_FRENCH_COLLATION, &status) == UCOL_OFF &&
                       ucol_getAttribute(FCollator, UCOL_CASE_LEVEL, &status) == UCOL_OFF &&
                       U_SUCCESS(status);
    if (!plain) return;
    FElements = ucol_openElements(FCollator, nullptr, 0, &status);
    if (U_FAILURE(status)) {
      FElements = nullptr;
      return;
    }
    // A character that continues a contraction (or follows a prefix) may take other weights
    // beside the one before it; contractions that begin with a noncharacter (the collator's own
    // markers) never begin in a text whose characters all stand alone.
    USet* contractions = uset_openEmpty();
    status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(FCollator, contractions, nullptr, true, &status);
    const int32_t items = U_SUCCESS(status) ? uset_getItemCount(contractions) : -1;
    bool read = items >= 0;
    for (int32_t i = 0; read && i < items; ++i) {
      UChar32 first = 0, last = 0;
      UChar text[64];
      status = U_ZERO_ERROR;
      const int32_t length = uset_getItem(contractions, i, &first, &last, text, 64, &status);
      // A contraction too long to read leaves every key to the collator.
      read = U_SUCCESS(status);
      if (!read || length <= 0) continue;
      int32_t at = 0;
      UChar32 c = 0;
      U16_NEXT(text, at, length, c);
      if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) continue;
      while (at < length) {
        U16_NEXT(text, at, length, c);
        FFollowers.insert(c);
      }
    }
    uset_close(contractions);
    if (!read) {
      ucol_closeElements(FElements);
      FElements = nullptr;
      FFollowers.clear();
      return;
    }
    FChars.assign(kTableSize, TChar());
  }

  // A character stands alone when it begins with no combining mark (the text then needs no
  // reordering across it), continues no contraction and has one element with a primary weight.
  void Learn(char16_t c) {
    TChar& weights = FChars[c];
    weights.kind = TChar::kOther;
    if (QChar::isSurrogate(c) || u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) ||
        u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0 ||
        FFollowers.count(c) != 0)
      return;
    int elements = 0;
    quint32 primary = 0;
    quint16 secondary = 0;
    const QChar one(c);
    if (!ElementsOf(QStringView(&one, 1), [&](quint32 p, quint16 s) {
          ++elements;
          primary = p;
          secondary = s;
        }))
      return;
    if (elements == 0) {
      weights.kind = TChar::kIgnorable;
    } else if (elements == 1 && primary != 0) {
      weights.primary = primary;
      weights.secondary = secondary;
      weights.kind = TChar::kAlone;
    }
  }

  // The text's collation elements that are not ignorable altogether, as primary and secondary
  // weights. The collator hands each out in halves of 32 bits, the second marked as continuing.
  template <class Take>
  bool ElementsOf(QStringView text, Take take) {
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(FElements, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                 &status);
    if (U_FAILURE(status)) return false;
    int32_t element = ucol_next(FElements, &status);
    while (element != UCOL_NULLORDER && U_SUCCESS(status)) {
      const auto first = quint32(element);
      quint32 primary = first & 0xffff0000u;
      auto secondary = quint16(((first >> 8) & 0xffu) << 8);
      element = ucol_next(FElements, &status);
      if (element != UCOL_NULLORDER && (quint32(element) & 0xc0u) == 0xc0u) {
        const auto second = quint32(element);
        primary |= second >> 16;
        secondary = quint16(secondary | ((second >> 8) & 0xffu));
        element = ucol_next(FElements, &status);
      }
      if (primary != 0 || secondary != 0) take(primary, secondary);
    }
    return U_SUCCESS(status);
  }

  // A primary weight's bytes up to its first zero one, as the collator's keys write them.
  static char* WritePrimary(char* out, quint32 primary) {
    *out++ = char(primary >> 24);
    for (int shift = 16; shift >= 0; shift -= 8) {
      const auto byte = char((primary >> shift) & 0xffu);
      if (byte == 0) break;
      *out++ = byte;
    }
    return out;
  }
  static void AppendPrimary(std::string& keys, quint32 primary) {
    char bytes[4];
    keys.append(bytes, size_t(WritePrimary(bytes, primary) - bytes));
  }

  // The secondary weights in order, each run of the common weight as its count: 2 and the
  // count when a lower weight or the end follows, 3 and the count's complement when a higher
  // one follows (both four bytes), so that the bytes order as the weights one by one do; every
  // other weight as two bytes. At most seven bytes a weight and five more.
  static char* WriteSecondaries(const quint16* from, const quint16* to, char* out) {
    quint32 run = 0;
    auto count = [&out, &run](bool higherNext) {
      *out++ = higherNext ? '\x03' : '\x02';
      const quint32 written = higherNext ? ~run : run;
      for (int shift = 24; shift >= 0; shift -= 8) *out++ = char((written >> shift) & 0xffu);
      run = 0;
    };
    for (const quint16* at = from; at != to; ++at) {
      const quint16 secondary = *at;
      if (secondary == kCommonSecondary) {
        ++run;
        continue;
      }
      count(secondary > kCommonSecondary);
      *out++ = char(secondary >> 8);
      *out++ = char(secondary & 0xffu);
    }
    count(false);
    return out;
  }
  void AppendSecondaries(std::string& keys) const {
    const size_t start = keys.size();
    keys.resize(start + FSecondaries.size() * 7 + 5);
    char* end = WriteSecondaries(FSecondaries.data(), FSecondaries.data() + FSecondaries.size(),
                                 keys.data() + start);
    keys.resize(size_t(end - keys.data()));
  }

  UCollator* FCollator = nullptr;
  UCollationElements* FElements = nullptr;
  std::vector<TChar> FChars;
  std::unordered_set<UChar32> FFollowers;
  std::vector<quint16> FSecondaries;
  QString FLocaleName;
  bool FKnown = false;
  bool FUtf8 = false;
};

}  // namespace

int CompareTextLocale(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
  const int result = Collator().compare(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

TTextSortKeys::TTextSortKeys() {
  // One a thread: a collator serves one thread at a time.
  thread_local TKeyCollator collator;
  FCollator = collator.Get();
  FKeyCollator = &collator;
  FUtf8 = collator.Utf8();
}

size_t TTextSortKeys::Append(QStringView text, std::string& keys) const {
  auto* ucollator = static_cast<UCollator*>(FCollator);
  const size_t start = keys.size();
  if (!ucollator) {
    // The C locale orders by the UTF-8 bytes; a locale without a collation leaves every text
    // equal (one byte, so that they still follow the empty text).
    if (FUtf8) {
      const QByteArray bytes = text.toUtf8();
      keys.append(bytes.constData(), size_t(bytes.size()));
    }
    if (keys.size() == start) keys.push_back('\x01');
    return keys.size() - start;
  }
  if (static_cast<TKeyCollator*>(FKeyCollator)->AppendKey(text, keys)) return keys.size() - start;
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = int32_t(text.size());
  // Room for most keys at once; a longer one is written again into the room it asked for.
  size_t room = 16 + size_t(text.size()) * 2;
  keys.resize(start + room);
  auto* out = reinterpret_cast<uint8_t*>(keys.data() + start);
  int32_t size = ucol_getSortKey(ucollator, units, length, out, int32_t(room));
  if (size > int32_t(room)) {
    room = size_t(size);
    keys.resize(start + room);
    out = reinterpret_cast<uint8_t*>(keys.data() + start);
    size = ucol_getSortKey(ucollator, units, length, out, int32_t(room));
  }
  keys.resize(start + size_t(std::max(size, int32_t(0))));
  if (keys.size() == start) keys.push_back('\x01');
  return keys.size() - start;
}

size_t TTextSortKeys::AppendUtf8(QByteArrayView text, std::string& keys) const {
  const size_t start = keys.size();
  if (FCollator && static_cast<TKeyCollator*>(FKeyCollator)->AppendKeyUtf8(text, keys))
    return keys.size() - start;
  return 0;
}

bool SameTextIgnoreCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString StripBlanksAndDashes(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('-')) result.append(c);
  }
  return result;
}
