#include "foundation/JsonParser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/Json.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonKeptSteps.h"
#include "foundation/JsonKeptText.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QString& ItemKey() {
  static const QString key = QStringLiteral("newrow");
  return key;
}

// The texts of one parse are written side by side into shared blocks: each text is a QString
// that refers to its own part of a block (its size, and a terminating null after it), and a
// block is freed with the last text that refers to it. One allocation serves dozens of values,
// each of which costs its characters and no more; blocks stay small, so that a text kept long
// after its tree holds on to little.
class TTextSlab {
public:
  TTextSlab() = default;
  TTextSlab(const TTextSlab&) = delete;
  TTextSlab& operator=(const TTextSlab&) = delete;
  ~TTextSlab() { Drop(); }

  // Room for a text of at most `length` units; nullptr for a text too long to share a block.
  char16_t* Room(qsizetype length) {
    if (length > kLongText) return nullptr;
    if (FEnd - FFree < length + 1) NewBlock(length + 1);
    return FFree;
  }
  // The `length` units written at `at`, the place Room gave.
  QString Take(char16_t* at, qsizetype length) {
    at[length] = 0;
    FFree = at + length + 1;
    ++FTaken;
    return QString(QStringPrivate(FBlock, at, length));
  }

  // A text Take made that is no longer needed here: its reference goes back unused, without
  // touching the block's counter.
  void Forget(QString& text) {
    QStringPrivate& data = text.data_ptr();
    if (!FBlock || data.d != FBlock) return;
    data.d = nullptr;
    data.ptr = nullptr;
    data.size = 0;
    --FTaken;
  }

private:
  static constexpr qsizetype kLongText = 128;
  // Blocks stay below the size from which the allocator treats a request as large.
  static constexpr qsizetype kFirstBlock = 60, kLargestBlock = 480;
  static_assert(kLongText < kLargestBlock);

  // A new block of room for at least `least` units.
  void NewBlock(qsizetype least) {
    Drop();
    FSize = qMax(FSize ? qMin(FSize * 2, kLargestBlock) : kFirstBlock, least);
    auto made = QTypedArrayData<char16_t>::allocate(FSize);
    if (!made.first) throw std::bad_alloc();
    FBlock = made.first;
    FFree = made.second;
    FEnd = made.second + FSize;
    // Every text takes at least two units, so a block holds at most FSize / 2 texts: the block
    // is given a reference for each of them before any exists (nobody else sees the block yet),
    // and Take hands them out without touching the counter.
    FTaken = 0;
    FBlock->ref_.storeRelaxed(int(1 + FSize / 2));
  }
  void Drop() {
    // The slab's own reference and those of the texts never made.
    if (FBlock &&
        FBlock->ref_.fetchAndSubOrdered(int(1 + FSize / 2 - FTaken)) == int(1 + FSize / 2 - FTaken))
      QTypedArrayData<char16_t>::deallocate(FBlock);
    FBlock = nullptr;
    FFree = FEnd = nullptr;
  }

  QTypedArrayData<char16_t>* FBlock = nullptr;
  char16_t* FFree = nullptr;
  char16_t* FEnd = nullptr;
  qsizetype FSize = 0;
  qsizetype FTaken = 0;
};

// The answer whose parse ParseUtf8Keeping runs on this thread.
thread_local const QByteArray* keptSource = nullptr;

// The texts of objects kept for a later read (see TJsonValue::ReadDeferredMembers), side by side
// in shared blocks of bytes like the texts above; each holds a reference to its block.
class TByteSlab {
public:
  TByteSlab() = default;
  TByteSlab(const TByteSlab&) = delete;
  TByteSlab& operator=(const TByteSlab&) = delete;
  ~TByteSlab() {
    Drop();
    GiveBackRefs();
  }

  // Texts of the answer the parse reads are shared with it instead of copied: the rows keep the
  // buffer the answer was received into.
  void Share(const QByteArray& source) {
    GiveBackRefs();
    FSource = const_cast<QByteArray&>(source).data_ptr().d_ptr();
    FSourceBegin = source.constData();
    FSourceEnd = FSourceBegin + source.size();
  }

  QByteArray Copy(const char* text, qsizetype length) {
    if (FSource && text >= FSourceBegin && text + length <= FSourceEnd) {
      // Every kept row refers to the answer: its references are taken a batch at a time, as
      // the texts' blocks take theirs, rather than one locked step a row.
      if (FSourceRefs == 0) {
        FSource->ref_.fetchAndAddRelaxed(kSourceBatch);
        FSourceRefs = kSourceBatch;
      }
      --FSourceRefs;
      return QByteArray(QByteArrayData(FSource, const_cast<char*>(text), length));
    }
    if (length > kBlock / 4) return QByteArray(text, length);
    if (FEnd - FFree < length + 1) NewBlock();
    char* at = FFree;
    std::memcpy(at, text, size_t(length));
    at[length] = 0;
    FFree = at + length + 1;
    FBlock->ref();
    return QByteArray(QByteArrayData(FBlock, at, length));
  }

private:
  // Below the size from which the allocator maps a request on its own.
  static constexpr qsizetype kBlock = 32000;
  static constexpr int kSourceBatch = 1024;

  // The references of the last batch no text took.
  void GiveBackRefs() {
    if (FSource && FSourceRefs > 0 && FSource->ref_.fetchAndSubOrdered(FSourceRefs) == FSourceRefs)
      QTypedArrayData<char>::deallocate(FSource);
    FSourceRefs = 0;
  }

  void NewBlock() {
    Drop();
    auto made = QTypedArrayData<char>::allocate(kBlock);
    if (!made.first) throw std::bad_alloc();
    FBlock = made.first;
    FFree = made.second;
    FEnd = made.second + kBlock;
  }
  void Drop() {
    if (FBlock && !FBlock->deref()) QTypedArrayData<char>::deallocate(FBlock);
    FBlock = nullptr;
    FFree = FEnd = nullptr;
  }

  QTypedArrayData<char>* FBlock = nullptr;
  QTypedArrayData<char>* FSource = nullptr;
  const char* FSourceBegin = nullptr;
  const char* FSourceEnd = nullptr;
  // References of the source taken and not yet handed to a text.
  int FSourceRefs = 0;
  char* FFree = nullptr;
  char* FEnd = nullptr;
};

// Decodes the escapes of a string's content in place (no escape makes a text longer) and
// answers the new length. EConvertError for a bad \u sequence.
qsizetype UnescapeInPlace(char16_t* text, qsizetype n);

// The same characters of the same array: a table's rows are given their key as they are made.
bool SameString(const QString& a, const QString& b) {
  return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}

bool IsListedMember(const TJsonValue* node) {
  const TJsonValue* parent = node->GetParent();
  const TJsonObject* members = parent ? parent->FindObject() : nullptr;
  return members && members->FindExact(node->GetKey()) == node;
}

bool OnMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

// Every part of the text is decoded as it reads within the whole text: a byte-order mark inside
// it is a character like any other, and each byte that cannot be decoded is one U+FFFD.
QStringDecoder Utf8Decoder() {
  return QStringDecoder(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

// Text access of one parse, for UTF-16 text (char16_t) or UTF-8 bytes (char). Every character
// the token rules look at is ASCII, and UTF-8 never uses ASCII bytes inside a longer sequence,
// so positions found in the bytes are those the rules would find in the characters.
template <class Ch>
struct TText;

template <>
struct TText<char16_t> {
  static qsizetype Find(const char16_t* s, qsizetype from, qsizetype to, char16_t c) {
    const qsizetype near = qMin(to, from + 32);
    for (qsizetype i = from; i < near; ++i)
      if (s[i] == c) return i;
    if (near == to) return -1;
    qsizetype at = QStringView(s + near, to - near).indexOf(QChar(c));
    return at < 0 ? -1 : near + at;
  }
  static QString Make(const char16_t* s, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(s), length);
  }
  static bool IsPlainKey(const char16_t* s, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
      if ((s[i] >= u'A' && s[i] <= u'Z') || s[i] >= 0x80) return false;
    return true;
  }
  static QString Whole(const char16_t* s, qsizetype length) { return Make(s, length); }
  // The first of the characters a, b, c from `from` on, or `to` when none comes.
  static qsizetype FindAny(const char16_t* s, qsizetype from, qsizetype to, char a, char b, char c,
                           bool&) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i ca = _mm_set1_epi16(a), cb = _mm_set1_epi16(b), cc = _mm_set1_epi16(c);
    for (; i + 8 <= to; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, ca), _mm_cmpeq_epi16(v, cb)),
                                       _mm_cmpeq_epi16(v, cc));
      const unsigned mask = unsigned(_mm_movemask_epi8(hit));
      if (mask) return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < to; ++i)
      if (s[i] == a || s[i] == b || s[i] == c) return i;
    return to;
  }
  // The first unit from `from` on that ends a literal or may not stand in one (see the bytes'
  // LiteralStop); `to` when none comes.
  static qsizetype LiteralStop(const char16_t* s, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
      if (s[i] <= u' ' || s[i] == u'"' || s[i] == u',' || s[i] == u'[' || s[i] == u']' ||
          s[i] == u'{' || s[i] == u'}')
        return i;
    return to;
  }
  static bool IsHigh(char16_t) { return false; }
  // The units of the text into out (room for length); the number written.
  static qsizetype Widen(const char16_t* s, qsizetype length, char16_t* out, bool,
                         QStringDecoder&) {
    std::memcpy(out, s, size_t(length) * sizeof(char16_t));
    return length;
  }
};

template <>
struct TText<char> {
  static qsizetype Find(const char* s, qsizetype from, qsizetype to, char c) {
    // Keys and most values are short: a plain loop beats the call for the first bytes.
    const qsizetype near = qMin(to, from + 32);
    for (qsizetype i = from; i < near; ++i)
      if (s[i] == c) return i;
    if (near == to) return -1;
    const void* at = std::memchr(s + near, c, size_t(to - near));
    return at ? static_cast<const char*>(at) - s : -1;
  }
  static QString Make(const char* s, qsizetype length) {
    return Utf8Decoder().decode(QByteArrayView(s, length));
  }
  static bool IsPlainKey(const char* s, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if ((c >= 'A' && c <= 'Z') || c >= 0x80) return false;
    }
    return true;
  }
  static QString Whole(const char* s, qsizetype length) { return QString::fromUtf8(s, length); }
  // The first of the characters a, b, c from `from` on, or `to` when none comes; `high` is set
  // when a byte passed over belongs to a longer sequence.
  static qsizetype FindAny(const char* s, qsizetype from, qsizetype to, char a, char b, char c,
                           bool& high) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i ca = _mm_set1_epi8(a), cb = _mm_set1_epi8(b), cc = _mm_set1_epi8(c);
    unsigned highBits = 0;
    for (; i + 16 <= to; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, ca), _mm_cmpeq_epi8(v, cb)),
                                       _mm_cmpeq_epi8(v, cc));
      const unsigned mask = unsigned(_mm_movemask_epi8(hit));
      const unsigned highs = unsigned(_mm_movemask_epi8(v));
      if (mask) {
        const int at = std::countr_zero(mask);
        high = high || highBits != 0 || (highs & ((1u << at) - 1)) != 0;
        return i + at;
      }
      highBits |= highs;
    }
    high = high || highBits != 0;
#endif
    for (; i < to; ++i) {
      if (s[i] == a || s[i] == b || s[i] == c) return i;
      high = high || IsHigh(s[i]);
    }
    return to;
  }
  // The first byte from `from` on that ends a literal or may not stand in one: a quote, comma,
  // bracket or brace, or a byte up to the space (the blanks among them); `to` when none comes.
  // Numbers are the literals of most nested values: sixteen bytes are looked at at once.
  static qsizetype LiteralStop(const char* s, qsizetype from, qsizetype to) {
    qsizetype i = from;
#if defined(__SSE2__)
    // A bracket with bit 5 set is a brace: "[" and "{" alike, "]" and "}" alike.
    const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','),
                  opener = _mm_set1_epi8('{'), closer = _mm_set1_epi8('}'),
                  fold = _mm_set1_epi8(0x20), space = _mm_set1_epi8(' ');
    for (; i + 16 <= to; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i folded = _mm_or_si128(v, fold);
      const __m128i hit = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, comma)),
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, opener), _mm_cmpeq_epi8(folded, closer)),
                       _mm_cmpeq_epi8(_mm_max_epu8(v, space), space)));
      const unsigned mask = unsigned(_mm_movemask_epi8(hit));
      if (mask) return i + std::countr_zero(mask);
    }
#endif
    for (; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c <= ' ' || c == '"' || c == ',' || c == '[' || c == ']' || c == '{' || c == '}')
        return i;
    }
    return to;
  }
  static bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
  // The text decoded into out (room for length: UTF-8 never takes fewer bytes than UTF-16 units,
  // invalid bytes included); the number of units written. The same characters as fromUtf8.
  static qsizetype Widen(const char* s, qsizetype length, char16_t* out, bool high,
                         QStringDecoder& decoder) {
    if (high) {
      QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(s, length));
      return end - reinterpret_cast<QChar*>(out);
    }
    for (qsizetype i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(s[i]);
    return length;
  }
};

// Whether no key of an object kept as text is there twice once lower-cased (A to Z alone, as
// for plain ASCII keys): keys are told apart by their size, first two and last bytes, and
// compared whole only where those agree. A key with other than ASCII bytes, or very many keys,
// answer no.
class TKeysOnce {
public:
  void Add(const char* key, qsizetype size) {
    if (!FOnce) return;
    if (FCount == kMost) {
      FOnce = false;
      return;
    }
    for (qsizetype i = 0; i < size; ++i)
      if (static_cast<unsigned char>(key[i]) >= 0x80) {
        FOnce = false;
        return;
      }
    const auto at = [key](qsizetype i) { return static_cast<unsigned char>(key[i]) | 0x20u; };
    // The byte after a key's last is its closing quote, the same for keys of the same size.
    const quint32 mix =
        at(0) | at(1) << 8 | at(size > 0 ? size - 1 : 0) << 16 | quint32(size & 0xFF) << 24;
    const unsigned bucket = (mix * 0x9E3779B1u) >> 25;
    quint64& word = FSeen[bucket >> 6];
    const quint64 bit = quint64(1) << (bucket & 63);
    if (word & bit)
      for (int i = 0; i < FCount; ++i)
        if (FKeys[i].size == size && SameLowered(FKeys[i].key, key, size)) {
          FOnce = false;
          return;
        }
    word |= bit;
    FKeys[FCount++] = {key, size};
  }
  bool Once() const { return FOnce; }

  static constexpr int kMost = 128;

private:
  static bool SameLowered(const char* a, const char* b, qsizetype size) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
    for (qsizetype i = 0; i < size; ++i)
      if (lower(a[i]) != lower(b[i])) return false;
    return true;
  }

  struct TKey {
    const char* key;
    qsizetype size;
  };
  TKey FKeys[kMost];
  int FCount = 0;
  quint64 FSeen[2] = {};
  bool FOnce = true;
};

// The keys of the objects one parse keeps as text, object after object: the rows of a select
// hold the same keys in the same places, so an object whose keys are the last one's byte for
// byte shares its answer to whether each is there once, and only a new layout is looked at key
// by key. Rows that leave out the members they hold no value of take turns among a few layouts:
// those met lately are remembered, so that a row of one of them takes its layout again. The
// parse's loop holds the state of the object being checked (TKeys).
class TKeyLayout {
public:
  struct TKeys {
    const char** now;
    qsizetype* sizes;
    const char* const* last;
    int lastCount;
    bool same;
  };
  TKeys Start() { return {FKeys[FSide ^ 1], FSizes[FSide ^ 1], FKeys[FSide], FCount, FCount >= 0}; }
  // The object's key at that place: its bytes from `key` on, up to its closing quote, `size`
  // of them; `end` bounds the text.
  static void Key(TKeys& keys, int place, const char* key, qsizetype size, const char* end) {
    if (place >= TKeysOnce::kMost) return;
    keys.now[place] = key;
    keys.sizes[place] = size;
    keys.same = keys.same && place < keys.lastCount && SameKey(keys.last[place], key, size, end);
  }
  // The object, of `count` keys, is kept: whether each of its keys is there once. `end` bounds
  // the text.
  bool Kept(const TKeys& keys, int count, const char* end) {
    if (count > TKeysOnce::kMost) {
      FCount = -1;
      FLayout = 0;
      return false;
    }
    if (!keys.same || count != FCount) {
      FSide ^= 1;
      FCount = count;
      const char* const* now = FKeys[FSide];
      const qsizetype* sizes = FSizes[FSide];
      quint64 sizesMix = quint64(count);
      for (int i = 0; i < count; ++i)
        sizesMix = sizesMix * 0x9E3779B97F4A7C15ull + quint64(sizes[i]);
      const auto met = std::find_if(FMet.begin(), FMet.end(), [&](const TMet& known) {
        if (known.sizesMix != sizesMix || int(known.sizes.size()) != count) return false;
        // The known keys stand earlier in the same text.
        for (int i = 0; i < count; ++i)
          if (known.sizes[size_t(i)] != sizes[i] ||
              !SameKey(known.keys[size_t(i)], now[i], sizes[i], end))
            return false;
        return true;
      });
      if (met != FMet.end()) {
        FOnce = met->once;
        FLayout = met->layout;
      } else {
        TKeysOnce once;
        for (int i = 0; i < count; ++i) once.Add(now[i], sizes[i]);
        FOnce = once.Once();
        FLayout = NewLayout();
        TMet made{sizesMix, std::vector<const char*>(now, now + count),
                  std::vector<qsizetype>(sizes, sizes + count), FOnce, FLayout};
        if (FMet.size() < kRemembered)
          FMet.push_back(std::move(made));
        else
          FMet[FNextReplaced++ % kRemembered] = std::move(made);
      }
    }
    return FOnce;
  }
  // The layout of the object Kept was told of last (see TJsonParser::KeptLayout).
  quint64 Layout() const { return FLayout; }

private:
  // Whether the key at `key` (its closing quote at `size`) has the bytes of the one at `known`,
  // earlier in the same text: a key holds no quote, so its bytes and closing quote agreeing
  // tell the same key.
  static bool SameKey(const char* known, const char* key, qsizetype size, const char* end) {
#if defined(__SSE2__)
    if (size < 16 && end - key >= 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(known));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
      const unsigned equal = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
      const unsigned wanted = (2u << size) - 1;
      return (equal & wanted) == wanted;
    }
#else
    Q_UNUSED(end);
#endif
    return std::memcmp(known, key, size_t(size) + 1) == 0;
  }

  // A layout met in this parse: its keys (in the parse's text, which outlives it) and sizes.
  struct TMet {
    quint64 sizesMix;
    std::vector<const char*> keys;
    std::vector<qsizetype> sizes;
    bool once;
    quint64 layout;
  };
  static constexpr size_t kRemembered = 16;

  // The keys of the last object kept (FSide) and of the one being checked.
  const char* FKeys[2][TKeysOnce::kMost];
  qsizetype FSizes[2][TKeysOnce::kMost];
  int FSide = 0;
  // How many keys the last object kept had; -1 for none known.
  int FCount = -1;
  bool FOnce = false;
  quint64 FLayout = 0;
  std::vector<TMet> FMet;
  size_t FNextReplaced = 0;

  // Parses run on any thread.
  static quint64 NewLayout() {
    static std::atomic<quint64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }
};

int HexValue(QChar c) {
  char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

template <class Ch>
class TJsonParser::TRun {
public:
  TRun(const Ch* text, qsizetype length, bool deferred = false)
      : s(text), n(length), quiet(deferred), slab(deferred ? deferredSlab : ownSlab) {
    // Only the parse of the kept answer itself shares its bytes (not a parse its nodes start).
    if constexpr (std::is_same_v<Ch, char>)
      if (!deferred && keptSource && keptSource->constData() == text && keptSource->size() == n)
        deferredTexts.Share(*keptSource);
  }

  // Members kept by Defer, into their node.
  void ReadDeferred(TJsonValue* target, int count) {
    depth = 1;
    if (count > 0) target->GetObject()->Reserve(target->Count() + count);
    ReadMembers(target);
  }

  // A kept member's array or object, into its node.
  void ReadToken(TJsonValue* target) {
    depth = 1;
    ReadValue(target);
  }

  bool Run(TJsonValue* target) {
    if (n == 0 || !target) return false;
    while (pos < n && Code(pos) <= 32) ++pos;
    qsizetype brace = TText<Ch>::Find(s, pos, n, Ch('{'));
    if (brace < 0) return false;
    pos = brace + 1;
    if (pos >= n) return false;
    depth = 1;
    return ReadMembers(target);
  }

private:
  // A member key: kept for the process (entry set, text is the entry's) or this parse's own.
  struct TKey {
    const QString* text;
    const TJsonKeyEntry* entry;
  };

  unsigned Code(qsizetype at) const { return static_cast<std::make_unsigned_t<Ch>>(s[at]); }
  bool At(qsizetype at, char c) const { return at < n && s[at] == Ch(c); }
  // JSON's blanks, allowed between any two tokens; the compact text everything writes has none,
  // and pays one comparison for each place they may stand.
  bool BlankAt(qsizetype at) const {
    return at < n &&
           (s[at] == Ch(' ') || s[at] == Ch('\n') || s[at] == Ch('\r') || s[at] == Ch('\t'));
  }
  void SkipBlanks() {
    while (BlankAt(pos)) ++pos;
  }

  // Members of an object; the position is just after its "{". True at the closing brace.
  bool ReadMembers(TJsonValue* node) {
    const qsizetype start = pos;
    int read = 0;
    // Members so far that are no objects: a table's rows are objects, beside a few others
    // ("success").
    int others = 0;
    while (pos < n) {
      if (BlankAt(pos)) SkipBlanks();
      if (pos >= n) break;
      if (s[pos] == Ch('}')) {
        ++pos;
        return true;
      }
      qsizetype open = TText<Ch>::Find(s, pos, n, Ch('"'));
      if (open < 0 || open + 1 >= n) return false;
      // A name is read as a string value is: an escaped quote does not end it.
      qsizetype close = open + 1;
      bool escaped = false, high = false;
      for (;;) {
        if (close >= n) return false;
        const qsizetype at = TText<Ch>::FindAny(s, close, n, '"', '\\', '"', high);
        if (at >= n) return false;
        if (s[at] == Ch('"')) {
          close = at;
          break;
        }
        escaped = true;
        if (at + 1 < n) high = high || TText<Ch>::IsHigh(s[at + 1]);
        close = at + 2;
      }
      const TKey key = escaped ? EscapedKey(open + 1, close, high) : MakeKey(open + 1, close);
      pos = close + 1;
      if (BlankAt(pos)) SkipBlanks();
      SkipOneCharacter();
      if (!At(pos, '{')) ++others;
      // The key's hash serves both the look-ahead and the member's adding; an object whose index
      // is due (a table's rows in order) takes a key without it.
      const TJsonObject* members = node->FindObject();
      const bool hashed = key.entry || !members || !members->FIndexDue;
      const quint32 hash = !hashed     ? 0
                           : key.entry ? key.entry->hash
                                       : TJsonObject::HashOf(*key.text);
      if (members && hashed) members->Prefetch(hash);

      // NewChild, with the key found once.
      TJsonValue* child = node->CreateChild(*key.text);
      if (!child) {
        RefuseKey(*key.text);
        return false;
      }
      // A node listed in an object already (a member found again, or a caller's own table
      // handed back for an answer's rows) keeps the key it is listed under.
      if (!IsListedMember(child)) {
        if (key.entry)
          child->FKey.SetShared(key.entry);
        else if (!SameString(child->GetKey(), *key.text))
          child->FKey = *key.text;
      }
      // A repeated key's child is read (its maker is told as usual) but not listed.
      const bool keyed = child->FKey.Shared() == key.entry &&
                         (key.entry || SameString(child->GetKey(), *key.text));
      node->AdoptChildHashed(child, keyed && hashed ? &hash : nullptr);
      if (!ReadValue(child->GetParseTarget())) return false;
      if (++read == kEstimateAfter && others * 8 < read && !estimated)
        ReserveByBytes(node, start, read);
    }
    return false;
  }

  // An answer does not tell how many rows it holds, but its table of rows is most of its text
  // and ends near where the text does: the bytes left at the pace of the rows read so far tell
  // about how many are still to come, and the member index takes room for them once instead of
  // growing step by step (each step copying and hashing every member again). Only the first
  // object of rows a parse meets is told so: were it not the answer's table, the room it took
  // too many is bounded by the text, once.
  static constexpr int kEstimateAfter = 64;
  void ReserveByBytes(TJsonValue* node, qsizetype start, int read) {
    estimated = true;
    TJsonObject* members = node->FindObject();
    if (!members || pos <= start || members->Count() < read) return;
    const double perMember = double(pos - start) / read;
    const double expected = members->Count() + double(n - pos) / perMember;
    if (expected < std::numeric_limits<int>::max() / 2) members->Reserve(int(expected) + 1);
  }

  bool ReadValue(TJsonValue* target) {
    if (!pendingLowSurrogate && BlankAt(pos)) SkipBlanks();
    if (pendingLowSurrogate) {
      ReadLiteral(target);
    } else if (At(pos, '{')) {
      if (++depth > TJsonParser::MaxDepth) return false;
      ++pos;
      if (!Defer(target)) {
        // Rows of a table have the members of the row before them: room for as many.
        if (sizeHint[depth] > 0) target->GetObject()->Reserve(sizeHint[depth]);
        if (!ReadMembers(target)) return false;
        const TJsonObject* members = target->FindObject();
        sizeHint[depth] = members ? members->Count() : 0;
      }
      --depth;
    } else if (At(pos, '[')) {
      if (++depth > TJsonParser::MaxDepth) return false;
      ++pos;
      if (!ReadItems(target)) return false;
      --depth;
    } else if (At(pos, '"')) {
      if (!ReadString(target)) return false;
    } else {
      ReadLiteral(target);
    }
    if (BlankAt(pos)) SkipBlanks();
    if (At(pos, ',')) ++pos;
    return true;
  }

  // The members of the object at the position (just after its "{") kept as their text in a
  // target that allows it, when they are all strings, literals or arrays and objects that may be
  // kept (NestedEnd), none keyed "_...", and none would end the parse: the checks follow the
  // token rules of ReadMembers step by step. The
  // position then follows the "}". False, with nothing changed, when they are read now.
  bool Defer(TJsonValue* target) {
    if constexpr (!std::is_same_v<Ch, char>) {
      return false;
    } else {
      // A node read again takes the new members after those it kept.
      if (target->HasDeferredMembers() || !target->CanDeferMembers()) return false;
      qsizetype at = pos;
      int count = 0;
      TKeyLayout::TKeys keys = keyLayout.Start();
      if (FlatMembers(keys, at, count)) return Keep(target, keys, at, count);
      while (at < n && s[at] != '}') {
        const qsizetype open = TText<Ch>::Find(s, at, n, '"');
        if (open < 0 || open + 1 >= n) return false;
        // A name with escapes is read now: the kept text is looked up by its bytes.
        bool keyHigh = false;
        const qsizetype close = TText<Ch>::FindAny(s, open + 1, n, '"', '\\', '"', keyHigh);
        if (close >= n || s[close] != '"' || (close > open + 1 && s[open + 1] == '_')) return false;
        TKeyLayout::Key(keys, count, s + open + 1, close - open - 1, s + n);
        at = close + 1;
        // Only the compact text is kept: anything but a colon right after the key, or blanks
        // around the value, are read now.
        if (!At(at, ':')) return false;
        ++at;
        if (BlankAt(at)) return false;
        bool high = false;
        if (At(at, '{') || At(at, '[')) {
          at = NestedEnd(at);
          if (at < 0 || !(At(at, ',') || At(at, '}'))) return false;
        } else if (At(at, '"')) {
          qsizetype from = at + 1;
          for (;;) {
            const qsizetype stop =
                from < n ? TText<Ch>::FindAny(s, from, n, '"', '\\', '"', high) : n;
            if (stop >= n) return false;
            if (s[stop] == '"') {
              at = stop + 1;
              if (BlankAt(at)) return false;
              break;
            }
            if (At(stop + 1, 'u') && !IsHexAt(stop + 2)) return false;
            from = stop + 2;
          }
        } else {
          at = TText<Ch>::FindAny(s, at, n, ',', ']', '}', high);
          if (at > 0 && BlankAt(at - 1)) return false;
        }
        if (At(at, ',')) ++at;
        ++count;
      }
      if (at >= n || count == 0) return false;
      return Keep(target, keys, at, count);
    }
  }

  // The object from the position to its closing brace at `close`, of `count` members, kept.
  bool Keep(TJsonValue* target, const TKeyLayout::TKeys& keys, qsizetype close, int count) {
    const bool once = keyLayout.Kept(keys, count, s + n);
    target->DeferMembers(deferredTexts.Copy(s + pos, close + 1 - pos), count, once,
                         keyLayout.Layout());
    pos = close + 1;
    return true;
  }

  // The common object of an answer's row, checked in one pass: compact members whose values
  // are strings without escapes, literals, or arrays and objects that may be kept (NestedEnd),
  // keys without escapes, none starting with "_".
  // Then `at` is at its closing brace, `count` its members and their keys are told. Else
  // false, `at` at the opening quote of the first member it could not tell (or the object's
  // start) and `count` the members before it, told as Defer's full check tells them: that
  // check goes on from there and decides.
  bool FlatMembers(TKeyLayout::TKeys& keys, qsizetype& at, int& count) const {
    if (!At(at, '"')) return false;
    for (;;) {
      const qsizetype member = at;
      const auto notFlat = [&] {
        at = member;
        return false;
      };
      const qsizetype keyEnd = QuoteOrBackslash(at + 1);
      if (keyEnd >= n || s[keyEnd] != '"' || (keyEnd > at + 1 && s[at + 1] == '_'))
        return notFlat();
      TKeyLayout::Key(keys, count, s + at + 1, keyEnd - at - 1, s + n);
      at = keyEnd + 1;
      if (!At(at, ':') || ++at >= n) return notFlat();
      if (s[at] == '"') {
        at = QuoteOrBackslash(at + 1);
        if (at >= n || s[at] != '"') return notFlat();
        ++at;
      } else if (s[at] == '{' || s[at] == '[') {
        // Stepped over as the full check steps over it, not walked again by that check (a
        // task's list of resources).
        at = NestedEnd(at);
        if (at < 0) return notFlat();
      } else {
        // A value that is no literal (a blank) stops it where it starts.
        const qsizetype end = TText<Ch>::LiteralStop(s, at, n);
        if (end == at) return notFlat();
        at = end;
      }
      if (at >= n) return notFlat();
      if (s[at] == '}') {
        ++count;
        return true;
      }
      if (s[at] != ',' || !At(at + 1, '"')) return notFlat();
      ++count;
      ++at;
    }
  }

  // The first quote or backslash from `from` on; `n` when none comes.
  qsizetype QuoteOrBackslash(qsizetype from) const {
    static_assert(std::is_same_v<Ch, char>, "read by bytes");
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (; from + 16 <= n; from += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
      const unsigned mask = unsigned(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
      if (mask) return from + std::countr_zero(mask);
    }
#endif
    for (; from < n; ++from)
      if (s[from] == '"' || s[from] == '\\') return from;
    return n;
  }

  // Where the array or object at `at`, a member of the object being checked (at `depth`), ends
  // (just after its closer), when it may be kept with that object's text: its tokens compact
  // and each read there as the parse reads it, names without escapes and none starting with
  // "_", literals without quotes or brackets (so that stepping over the kept token matches its
  // brackets alone), nothing nested deeper than MaxDepth. Else -1, and it is read now.
  qsizetype NestedEnd(qsizetype at) const {
    // The closers of the tokens open, innermost last.
    char closers[TJsonParser::MaxDepth + 1];
    int open = 0;
    bool high = false;
    // The name of an object's member from `at` on, and its colon: the position after them.
    const auto name = [&](qsizetype from) -> qsizetype {
      if (!At(from, '"') || At(from + 1, '_') || At(from + 1, '"')) return -1;
      const qsizetype close = TText<Ch>::FindAny(s, from + 1, n, '"', '\\', '"', high);
      if (close >= n || s[close] != '"' || !At(close + 1, ':')) return -1;
      return close + 2;
    };
    for (;;) {
      // A value starts at `at`.
      if (At(at, '{') || At(at, '[')) {
        if (depth + open + 1 > TJsonParser::MaxDepth) return -1;
        const char closer = s[at] == '{' ? '}' : ']';
        closers[open++] = closer;
        ++at;
        if (!At(at, closer)) {
          if (closer == '}' && (at = name(at)) < 0) return -1;
          continue;
        }
        ++at;
        --open;
      } else if (At(at, '"')) {
        qsizetype from = at + 1;
        for (;;) {
          const qsizetype stop =
              from < n ? TText<Ch>::FindAny(s, from, n, '"', '\\', '"', high) : n;
          if (stop >= n) return -1;
          if (s[stop] == '"') {
            at = stop + 1;
            break;
          }
          if (At(stop + 1, 'u') && !IsHexAt(stop + 2)) return -1;
          from = stop + 2;
        }
      } else {
        const qsizetype start = at;
        for (;;) {
          at = TText<Ch>::LiteralStop(s, at, n);
          if (at >= n || s[at] == ',' || s[at] == ']' || s[at] == '}') break;
          if (s[at] == '"' || s[at] == '{' || s[at] == '[' || BlankAt(at)) return -1;
          // A control character other than a blank: the parse reads it into the literal.
          ++at;
        }
        if (at == start) return -1;
      }
      // After a value: its token's closers, then a comma and the next value.
      for (;;) {
        if (open == 0) return at;
        if (!At(at, closers[open - 1])) break;
        ++at;
        --open;
      }
      if (!At(at, ',')) return -1;
      ++at;
      if (closers[open - 1] == '}' && (at = name(at)) < 0) return -1;
    }
  }

  // Four hexadecimal digits from there on, as a "u" escape needs.
  bool IsHexAt(qsizetype at) const {
    if (at + 4 > n) return false;
    for (qsizetype i = at; i < at + 4; ++i)
      if (HexValue(QChar(char16_t(Code(i)))) < 0) return false;
    return true;
  }

  // Items of an array; the position is just after its "[".
  bool ReadItems(TJsonValue* target) {
    for (;;) {
      if (BlankAt(pos)) SkipBlanks();
      if (pos >= n || s[pos] == Ch(']')) break;
      TJsonValue* item = target->CreateChild(ItemKey());
      if (!item) return false;
      // An item its maker keeps itself is read, not listed: nothing is owned or listed twice.
      if (!item->GetDontAddToParent()) target->AddItem(item);
      const qsizetype before = pos;
      if (!ReadValue(item->GetParseTarget())) return false;
      // A value that took nothing (an array closed by "}") would be read forever.
      if (pos == before) return false;
    }
    if (pos >= n) return false;
    ++pos;
    return true;
  }

  bool ReadString(TJsonValue* target) {
    const qsizetype start = pos + 1;
    qsizetype from = start;
    bool escaped = false, high = false;
    qsizetype close = -1;
    for (;;) {
      if (from >= n) return false;
      const qsizetype at = TText<Ch>::FindAny(s, from, n, '"', '\\', '"', high);
      if (at >= n) return false;
      if (s[at] == Ch('"')) {
        close = at;
        break;
      }
      // The escaped character is passed over, an escaped quote or backslash included.
      escaped = true;
      if (at + 1 < n) high = high || TText<Ch>::IsHigh(s[at + 1]);
      from = at + 2;
    }
    Assign(target, TJsonKind::jkString, MakeText(start, close, escaped, high));
    pos = close + 1;
    return true;
  }

  void ReadLiteral(TJsonValue* target) {
    bool high = false;
    const qsizetype end = TText<Ch>::FindAny(s, pos, n, ',', ']', '}', high);
    qsizetype last = end;
    while (last > pos && BlankAt(last - 1)) --last;
    QString text = MakeText(pos, last, false, high);
    if (pendingLowSurrogate) {
      text.prepend(QChar(pendingLowSurrogate));
      pendingLowSurrogate = 0;
    }
    Assign(target, TJsonKind::jkLiteral, std::move(text));
    pos = end;
  }

  // The characters from..to of the text, decoded, with their escapes decoded when asked; `high`
  // tells that some byte there is not ASCII.
  QString MakeText(qsizetype from, qsizetype to, bool unescape, bool high) {
    const qsizetype length = to - from;
    if (length == 0) return QString();
    char16_t* at = slab.Room(length);
    if (!at) {
      QString text = TText<Ch>::Make(s + from, length);
      return unescape ? TJsonParser::Unescape(text) : text;
    }
    qsizetype written = TText<Ch>::Widen(s + from, length, at, high, decoder);
    if (unescape) written = UnescapeInPlace(at, written);
    return written ? slab.Take(at, written) : QString();
  }

  // SetKind and SetText. A plain node takes the text without a copy: the same comparison and
  // the same notification as its SetText, which nobody overrides there.
  void Assign(TJsonValue* target, TJsonKind kind, QString&& text) {
    LeaveKind(target->FKind, kind);
    if (!target->IsPlain()) {
      target->SetText(text);
      slab.Forget(text);
      return;
    }
    if (target->FText == text) return;
    target->FText = std::move(text);
    if (target->FParent) target->FParent->ChildChanged(target);
  }

  // The colon after a key, assumed and not checked: one character of the text.
  void SkipOneCharacter() {
    if (pos >= n) return;
    if constexpr (std::is_same_v<Ch, char>) {
      const unsigned lead = Code(pos);
      if (lead < 0x80) {
        ++pos;
        return;
      }
      // One character as the decoder reads it: a whole valid sequence, else the single byte
      // that becomes one U+FFFD.
      const qsizetype length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
      char16_t units[4];
      qsizetype count = 0;
      if (pos + length <= n) {
        const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(units),
                                                  QByteArrayView(s + pos, length));
        count = end - reinterpret_cast<const QChar*>(units);
      }
      const bool whole =
          count == (length == 4 ? 2 : 1) &&
          (units[0] != 0xFFFD || (length == 3 && std::memcmp(s + pos, "\xEF\xBF\xBD", 3) == 0));
      if (!whole) {
        ++pos;
        return;
      }
      // Outside the basic plane a character is two UTF-16 units, and only the first is
      // skipped: the value starts with the second.
      if (count == 2) pendingLowSurrogate = units[1];
      pos += length;
    } else {
      ++pos;
    }
  }

  // Keys repeat in every row of an answer: those that look like names are found in the
  // process's kept keys once per parse. The result lives until the next call.
  TKey MakeKey(qsizetype from, qsizetype to) {
    const qsizetype length = to - from;
    const Ch* key = s + from;
    // Row ids are keys too, but each comes once: not worth remembering.
    const bool remember = length > 0 && length <= 64 && !(key[0] >= Ch('0') && key[0] <= Ch('9'));
    TCachedKey* slot = nullptr;
    if (remember) {
      // The first and the last eight bytes and the length tell the keys of a row apart.
      const size_t bytes = size_t(length) * sizeof(Ch);
      const char* const first = reinterpret_cast<const char*>(key);
      quint64 head = 0, tail = 0;
      if (first + 8 <= reinterpret_cast<const char*>(s + n)) {
        // Whole words read faster than a copy of a few bytes; those after the key are masked.
        std::memcpy(&head, first, 8);
        if (bytes < 8) head &= (quint64(1) << (bytes * 8)) - 1;
      } else {
        std::memcpy(&head, first, qMin<size_t>(bytes, 8));
      }
      if (bytes > 8) std::memcpy(&tail, first + bytes - 8, 8);
      const quint64 hash = ((head * 0x9E3779B97F4A7C15ull) ^ tail ^ bytes) * 0xC2B2AE3D27D4EB4Full;
      const size_t index = hash >> (64 - kCacheBits);
      slot = &cache[index];
      if (slot->length == length && slot->text &&
          std::memcmp(slot->text, key, size_t(length) * sizeof(Ch)) == 0)
        return {&slot->entry->text, slot->entry};
      // A key kept in an earlier parse on this thread (rows read one by one when asked for
      // find their keys here). Only keys of plain ASCII compare unit by unit with the kept text.
      const TJsonKeyEntry* earlier = keptBefore[index];
      if (earlier && earlier->text.size() == length && TText<Ch>::IsPlainKey(key, length) &&
          std::equal(key, key + length,
                     reinterpret_cast<const char16_t*>(earlier->text.constData()),
                     [](Ch a, char16_t b) { return char16_t(a) == b; })) {
        slot->text = key;
        slot->length = length;
        slot->entry = earlier;
        return {&earlier->text, earlier};
      }
    }
    // A key to keep gets a string of its own rather than a part of a shared block.
    const bool plain = TText<Ch>::IsPlainKey(key, length);
    scratchKey = slot ? TText<Ch>::Make(key, length) : MakeText(from, to, false, !plain);
    if (!plain) scratchKey = scratchKey.toLower();
    if (slot) {
      if (const TJsonKeyEntry* entry = TJsonKey::Keep(scratchKey)) {
        slot->text = key;
        slot->length = length;
        slot->entry = entry;
        keptBefore[slot - cache] = entry;
        return {&entry->text, entry};
      }
    }
    return {&scratchKey, nullptr};
  }

  // A name with escapes, decoded as a string value is and lower-cased; rare enough not to be
  // kept, and never compared by its bytes with a kept one.
  TKey EscapedKey(qsizetype from, qsizetype to, bool high) {
    scratchKey = MakeText(from, to, true, high).toLower();
    return {&scratchKey, nullptr};
  }

  void RefuseKey(const QString& key) {
    // Modal windows belong to the main thread; elsewhere the parse just ends.
    if (quiet || !OnMainThread()) return;
    ShowServerError(QStringLiteral("Wystąpił błąd podczas pobierania danych."),
                    QStringLiteral("Nie udało się stworzyć obiektu dla: ") + key +
                        QStringLiteral(". Odpowiedź serwera ") + TText<Ch>::Whole(s, n),
                    QString());
  }

  struct TCachedKey {
    const Ch* text = nullptr;
    qsizetype length = 0;
    const TJsonKeyEntry* entry = nullptr;
  };
  static constexpr int kCacheBits = 7;
  // Kept keys live as long as the process: a thread remembers them from parse to parse.
  static inline thread_local const TJsonKeyEntry* keptBefore[1 << kCacheBits] = {};

  const Ch* s;
  const qsizetype n;
  qsizetype pos = 0;
  int depth = 0;
  char16_t pendingLowSurrogate = 0;
  // Set while kept members are read: nobody asked for the read, so nothing is shown.
  bool quiet = false;
  TTextSlab ownSlab;
  // Rows read one by one when asked for share the blocks of their thread, as the rows of one
  // parse share those of the parse.
  static inline thread_local TTextSlab deferredSlab;
  TTextSlab& slab = ownSlab;
  TByteSlab deferredTexts;
  QStringDecoder decoder = Utf8Decoder();
  TCachedKey cache[1 << kCacheBits];
  QString scratchKey;
  // Whether an object's members were reserved by the text's pace (ReserveByBytes).
  bool estimated = false;
  // Per depth, the member count of the last object read there.
  int sizeHint[TJsonParser::MaxDepth + 2] = {};
  // The keys of the objects kept as text.
  TKeyLayout keyLayout;
};

template <class Ch>
bool TJsonParser::RunGuarded(const Ch* text, qsizetype length, TJsonValue* target) {
  try {
    TRun<Ch> run(text, length);
    return run.Run(target);
  } catch (...) {
    // Whatever a typed node raised while being filled ends the parse; what was read stays.
    return false;
  }
}

void TJsonParser::ReadDeferred(QByteArrayView text, int count, TJsonValue* target) {
  try {
    TRun<char> run(text.data(), text.size(), true);
    run.ReadDeferred(target, count);
  } catch (...) {
    // As in a parse: what was read stays.
  }
}

TJsonParser::TKeptMembers::TKeptMembers(const TJsonValue* node) : FText(KeptText(node)) {}

bool TJsonParser::TKeptMembers::Next(TKeptMember& member) {
  const char* s = FText.data();
  const qsizetype n = FText.size();
  qsizetype at = FPos;
  if (at >= n || s[at] == '}') return false;
  // Defer kept only "key":value pairs, each but the last followed by one ","; blanks may stand
  // before a key.
  while (at < n && s[at] != '"') ++at;
  const qsizetype open = at++;
  while (at < n && s[at] != '"') ++at;
  if (at >= n) return false;
  member.key = QByteArrayView(s + open + 1, at - open - 1);
  at += 2;
  const qsizetype start = at;
  at = json_kept::PastValue(s + at) - s;
  member.value = QByteArrayView(s + start, at - start);
  FPos = at < n && s[at] == ',' ? at + 1 : at;
  return true;
}

bool TJsonParser::KeptValueAt(const TJsonValue* node, const qsizetype* keySizes, int place,
                              QByteArrayView& value) {
  const QByteArrayView text = KeptText(node);
  if (text.isEmpty()) return false;
  // Kept text is checked (see the parse's rules): every step ends at a byte the parse looked
  // at, before the closing brace.
  const char* s = text.data();
  for (int i = 0;; ++i) {
    // Blanks may stand before a key; the colon follows its closing quote.
    while (*s != '"') ++s;
    s += keySizes[i] + 3;
    const char* const start = s;
    s = json_kept::PastValue(s);
    if (i == place) {
      value = QByteArrayView(start, s - start);
      return true;
    }
    if (*s == ',') ++s;
  }
}

void TJsonParser::ReadKeptText(QByteArrayView value, QString& text) {
  const bool quoted = !value.isEmpty() && value.front() == '"';
  const QByteArrayView raw = quoted ? value.sliced(1, value.size() - 2) : value;
  // UTF-8 never takes fewer bytes than UTF-16 units.
  text.resize(raw.size());
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  qsizetype written = 0;
  bool escaped = false, high = false;
  for (char c : raw) {
    escaped = escaped || c == '\\';
    high = high || static_cast<unsigned char>(c) >= 0x80;
  }
  if (high) {
    QStringDecoder decoder = Utf8Decoder();
    written = reinterpret_cast<char16_t*>(decoder.appendToBuffer(text.data(), raw)) - out;
  } else {
    for (char c : raw) out[written++] = static_cast<unsigned char>(c);
  }
  if (quoted && escaped) written = UnescapeInPlace(out, written);
  text.resize(written);
}

bool TJsonParser::IsNestedValue(QByteArrayView value) {
  return !value.isEmpty() && (value.front() == '[' || value.front() == '{');
}

void TJsonParser::ReadKeptValue(QByteArrayView value, TJsonValue* target) {
  if (IsNestedValue(value)) {
    // Read by the parse itself, as it reads a member's value into the member's node.
    try {
      TRun<char> run(value.data(), value.size(), true);
      run.ReadToken(target->GetParseTarget());
    } catch (...) {
      // As in a parse: what was read stays.
    }
    return;
  }
  // As the parse assigns a string or a literal it read.
  try {
    QString text;
    ReadKeptText(value, text);
    LeaveKind(target->FKind, !value.isEmpty() && value.front() == '"' ? TJsonKind::jkString
                                                                      : TJsonKind::jkLiteral);
    if (!target->IsPlain()) {
      target->SetText(text);
      return;
    }
    if (target->FText == text) return;
    target->FText = std::move(text);
    if (target->FParent) target->FParent->ChildChanged(target);
  } catch (...) {
    // As in a parse: what was read stays.
  }
}

bool TJsonParser::Parse(const QString& text, TJsonValue* target) {
  return RunGuarded(reinterpret_cast<const char16_t*>(text.constData()), text.size(), target);
}

bool TJsonParser::ParseUtf8(QByteArrayView text, TJsonValue* target) {
  return RunGuarded(text.data(), text.size(), target);
}

bool ParseUtf8Keeping(const QByteArray& text, TJsonValue* target) {
  // Bytes the array does not own (fromRawData) may go away: those are copied as usual.
  const bool owned = const_cast<QByteArray&>(text).data_ptr().d_ptr() != nullptr;
  keptSource = owned ? &text : nullptr;
  auto reset = qScopeGuard([] { keptSource = nullptr; });
  return TJsonParser::ParseUtf8(text, target);
}

QString TJsonParser::Unescape(const QString& raw) {
  if (!raw.contains(u'\\')) return raw;
  QString result = raw;
  result.truncate(UnescapeInPlace(reinterpret_cast<char16_t*>(result.data()), result.size()));
  return result;
}

namespace {

qsizetype UnescapeInPlace(char16_t* text, qsizetype n) {
  qsizetype out = 0;
  qsizetype i = 0;
  while (i < n && text[i] != u'\\') ++i;
  out = i;
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (c != u'\\') {
      text[out++] = c;
      continue;
    }
    if (++i >= n) break;  // a lone backslash at the end goes like an unknown escape
    switch (text[i]) {
      case u'"':
        text[out++] = u'"';
        break;
      case u'\'':
        text[out++] = u'\'';
        break;
      case u'/':
        text[out++] = u'/';
        break;
      case u'\\':
        text[out++] = u'\\';
        break;
      case u'b':
        text[out++] = 8;
        break;
      case u'f':
        text[out++] = 12;
        break;
      case u'n':
        // Two characters for the two of the escape: the text never grows.
        text[out++] = u'\r';
        text[out++] = u'\n';
        break;
      case u'r':
        text[out++] = u'\r';
        break;
      case u't':
        text[out++] = u'\t';
        break;
      case u'u': {
        int code = 0;
        for (int k = 1; k <= 4; ++k) {
          int digit = i + k < n ? HexValue(QChar(text[i + k])) : -1;
          if (digit < 0)
            throw EConvertError(QStringLiteral("'%1' nie jest poprawną wartością szesnastkową")
                                    .arg(QStringView(text + i + 1, qMin<qsizetype>(4, n - i - 1))));
          code = code * 16 + digit;
        }
        text[out++] = char16_t(code);
        i += 4;
        break;
      }
      default:
        break;  // an unknown escape disappears with its backslash
    }
  }
  return out;
}

}  // namespace
