#include "foundation/Json.h"

#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QScopeGuard>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

// Keys are short: eight bytes at a time, mixed well enough for the open addressing of the
// member index. The seed differs from process to process.
quint32 HashOfKey(QStringView key) {
  static const quint64 seed = quint64(qGlobalQHashSeed()) | 1;
  const auto* bytes = reinterpret_cast<const uchar*>(key.data());
  size_t left = size_t(key.size()) * sizeof(char16_t);
  quint64 hash = seed ^ (quint64(left) * 0x9E3779B97F4A7C15ull);
  for (; left >= 8; left -= 8, bytes += 8) {
    quint64 word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  if (left) {
    quint64 word = 0;
    std::memcpy(&word, bytes, left);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
  }
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  return quint32(hash);
}

// Room for `extra` more characters at the end of out, all of which the caller fills.
inline QChar* Extend(QString& out, qsizetype extra) {
  const qsizetype size = out.size();
  out.resize(size + extra);
  return out.data() + size;
}

inline QChar* Put(QChar* at, QStringView text) {
  if (!text.isEmpty())
    std::memcpy(static_cast<void*>(at), text.data(), size_t(text.size()) * sizeof(QChar));
  return at + text.size();
}

inline bool NeedsEscape(QStringView text) {
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u < 0x20 || u == u'"' || u == u'/' || u == u'\\') return true;
  }
  return false;
}

}  // namespace

// ===== TJsonKey
// ===================================================================================

static_assert(std::is_standard_layout_v<TJsonKeyEntry>,
              "TJsonKey reads the text at the entry's address");
static_assert(sizeof(void*) != 8 || sizeof(TJsonValue) == 64, "a plain node is 64 bytes");

namespace {

// Keys longer than this, or starting with a digit (row ids come once each), are not kept.
constexpr qsizetype kKeptKeyLength = 64;
// Bounds the keys kept for the life of the process.
constexpr qsizetype kKeptKeyLimit = 8192;

bool LooksLikeName(QStringView text) {
  return !text.isEmpty() && text.size() <= kKeptKeyLength && !(text[0] >= u'0' && text[0] <= u'9');
}

// The keys kept for the process: never freed, shared by every thread. Their texts lie side by
// side in one region, each after the number of its entry, so that a string that starts at the
// text of a kept key is known for one without looking it up.
class TKeyPool {
public:
  static TKeyPool& Instance() {
    static TKeyPool* const pool = new TKeyPool();
    return *pool;
  }

  const TJsonKeyEntry* Find(QStringView text) {
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FIndex.constFind(text);
    if (found != FIndex.constEnd()) return found.value();
    const int count = FCount.loadRelaxed();
    if (count >= kKeptKeyLimit) return nullptr;
    char16_t* at = FChars + FUsed;
    at[0] = char16_t(count & 0xFFFF);
    at[1] = char16_t(count >> 16);
    std::memcpy(at + 2, text.data(), size_t(text.size()) * sizeof(char16_t));
    at[2 + text.size()] = 0;
    FUsed += text.size() + 3;
    TJsonKeyEntry* entry = new (FEntries + count) TJsonKeyEntry{
        QString::fromRawData(reinterpret_cast<const QChar*>(at + 2), text.size()), HashOfKey(text)};
    FIndex.insert(QStringView(entry->text), entry);
    FCount.storeRelease(count + 1);
    return entry;
  }

  // The kept key whose text is exactly this one (same place, same size), else nullptr.
  const TJsonKeyEntry* Owner(const void* data, qsizetype size) const {
    const quintptr offset = quintptr(data) - quintptr(FChars + 2);
    if (offset >= quintptr(kRegionUnits * sizeof(char16_t)) || offset % sizeof(char16_t))
      return nullptr;
    const char16_t* text = static_cast<const char16_t*>(data);
    const quint32 number = quint32(text[-2]) | (quint32(text[-1]) << 16);
    if (number >= quint32(FCount.loadAcquire())) return nullptr;
    const TJsonKeyEntry* entry = FEntries + number;
    return entry->text.constData() == data && entry->text.size() == size ? entry : nullptr;
  }

private:
  // Each key takes its number (two units), its characters and a null.
  static constexpr qsizetype kRegionUnits = kKeptKeyLimit * (kKeptKeyLength + 3);

  TKeyPool()
      : FChars(static_cast<char16_t*>(std::calloc(kRegionUnits + 2, sizeof(char16_t)))),
        FEntries(static_cast<TJsonKeyEntry*>(std::calloc(kKeptKeyLimit, sizeof(TJsonKeyEntry)))) {
    if (!FChars || !FEntries) throw std::bad_alloc();
  }

  std::mutex FLock;
  QHash<QStringView, const TJsonKeyEntry*> FIndex;
  char16_t* const FChars;
  TJsonKeyEntry* const FEntries;
  qsizetype FUsed = 0;
  QAtomicInt FCount;
};

// The keys this thread set lately, by the address of their text: the same few strings (field
// names, literals of the code) are set as keys over and over. Each is held, so that a string
// at the same address with the same size still has the same characters; raw data (which its
// owner may change) is compared all the same.
struct TRecentKey {
  QString text;
  const TJsonKeyEntry* entry = nullptr;
};
constexpr int kRecentKeyBits = 8;
// The library is linked into programs, never loaded later: the fast model of thread storage.
__attribute__((tls_model("initial-exec"))) thread_local TRecentKey RecentKeys[1 << kRecentKeyBits];

}  // namespace

constinit const QString TJsonKey::FEmpty;

const TJsonKeyEntry* TJsonKey::Share(const QString& text) {
  if (!LooksLikeName(text)) return nullptr;
  if (const TJsonKeyEntry* kept = TKeyPool::Instance().Owner(text.constData(), text.size()))
    return kept;
  // Two places for each string, so that two strings in use together do not push each other out.
  const quint64 mixed =
      (quint64(quintptr(text.constData())) ^ quint64(text.size())) * 0x9E3779B97F4A7C15ull;
  TRecentKey* const pair = &RecentKeys[(mixed >> (64 - kRecentKeyBits)) & ~quint64(1)];
  for (int way = 0; way < 2; ++way) {
    TRecentKey& recent = pair[way];
    if (recent.entry && recent.text.constData() == text.constData() &&
        recent.text.size() == text.size() &&
        (recent.text.data_ptr().d_ptr() || QStringView(recent.entry->text) == text))
      return recent.entry;
  }
  const TJsonKeyEntry* entry = TKeyPool::Instance().Find(text);
  if (entry) {
    std::swap(pair[0], pair[1]);
    pair[0].text = text;
    pair[0].entry = entry;
  }
  return entry;
}

const TJsonKeyEntry* TJsonKey::Keep(QStringView text) {
  return LooksLikeName(text) ? TKeyPool::Instance().Find(text) : nullptr;
}

void TJsonKey::Assign(const QString& text) {
  // A node keyed anew may be a row's member: its row now lists it under another key.
  if (FBits && Text() != text) NoteMadeValuesChange();
  if (text.isEmpty()) {
    if (FBits & kOwned) Release();
    FBits = 0;
  } else if (const TJsonKeyEntry* entry = Share(text)) {
    SetShared(entry);
  } else if (!text.data_ptr().isMutable()) {
    // Characters the string does not own (raw data) may change after: the key copies them.
    Assign(QString(text.constData(), text.size()));
  } else if (FBits & kOwned) {
    *reinterpret_cast<QString*>(FBits & ~kBits) = text;
  } else {
    // From the node pool, as the node that bears it: every row of an answer has a key of its own.
    FBits = quintptr(new (TNodePool::Allocate(sizeof(QString))) QString(text)) | kOwned;
  }
}

void TJsonKey::AssignInRoom(void* room, const QString& text) {
  // Only a text the key would own goes into the room; one owned already is assigned where it is.
  // (A row's key, its id, never looks like a name: no call asks whether it is kept.)
  if (FBits || text.isEmpty() || !text.data_ptr().isMutable() ||
      (LooksLikeName(text) && Share(text)))
    return Assign(text);
  FBits = quintptr(new (room) QString(text)) | kOwned | kInRoom;
}

void TJsonKey::SetShared(const TJsonKeyEntry* entry) {
  if (FBits && FBits != quintptr(entry)) NoteMadeValuesChange();
  if (FBits & kOwned) Release();
  FBits = quintptr(entry);
}

void TJsonKey::Release() {
  auto* owned = reinterpret_cast<QString*>(FBits & ~kBits);
  owned->~QString();
  // A room belongs to the node, whose storage outlives its key.
  if (!(FBits & kInRoom)) TNodePool::Free(owned, sizeof(QString));
  FBits = 0;
}

TJsonKey& TJsonKey::operator=(const TJsonKey& other) {
  if (this == &other) return *this;
  if (other.FBits & kOwned)
    Assign(other.Text());
  else
    SetShared(other.Shared());
  return *this;
}

// ===== TJsonObject
// ================================================================================

namespace {

// Objects of fewer members are searched member by member.
constexpr int kIndexFrom = 8;

inline quint32 KeyHash(const TJsonKey& key, const TJsonKeyEntry* shared) {
  return shared ? shared->hash : HashOfKey(key.Text());
}

// The order of the keys of an object whose index is due: by size, then character by character
// (row ids, written without leading zeros, come so in their numeric order).
inline int CompareKeys(QStringView a, QStringView b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Row ids are a few characters: compared here rather than by a call.
  return std::char_traits<char16_t>::compare(a.utf16(), b.utf16(), size_t(a.size()));
}

// The index of an object's block: at most half full, so that probes stay short. A slot is 0
// (free) or a member's position + 1 in its low bits, and top bits of the key's hash in the bits
// the position leaves free, so that a probe rarely has to look at a member that is not the one
// sought. Larger objects have four-byte slots and keep the hash of every member beside the list
// (growing and removing need not read the keys again).
struct TIndex {
  quint32* hashes = nullptr;  // larger objects only
  uchar* slots = nullptr;
  quint32 mask = 0;
  quint32 positionMask = 0;

  static quint32 SlotsFor(int capacity) { return qMax(16u, std::bit_ceil(quint32(capacity) * 2)); }
  static bool WideFor(int capacity) { return capacity >= 0xFF; }
  static size_t BytesFor(int capacity) {
    if (capacity < kIndexFrom) return 0;
    if (!WideFor(capacity)) return SlotsFor(capacity);
    return (size_t(capacity) + SlotsFor(capacity)) * sizeof(quint32);
  }

  TIndex(TJsonValue** list, int capacity) {
    if (capacity < kIndexFrom) return;
    mask = SlotsFor(capacity) - 1;
    positionMask = (2u << (std::bit_width(quint32(capacity)) - 1)) - 1;
    if (WideFor(capacity)) {
      hashes = reinterpret_cast<quint32*>(list + capacity);
      slots = reinterpret_cast<uchar*>(hashes + capacity);
    } else {
      slots = reinterpret_cast<uchar*>(list + capacity);
    }
  }
  explicit operator bool() const { return slots != nullptr; }

  quint32* Wide() const { return reinterpret_cast<quint32*>(slots); }
  quint32 Slot(quint32 i) const { return hashes ? Wide()[i] : slots[i]; }
  // The bits of a hash kept beside the position (the top ones: the low ones choose the slot).
  quint32 Tag(quint32 hash) const { return (hashes ? hash : hash >> 24) & ~positionMask; }
  // The position + 1 held by slot i, 0 when free.
  quint32 Position(quint32 i) const { return Slot(i) & positionMask; }
  // Slot i may hold a key of this hash.
  bool Fits(quint32 i, quint32 hash) const { return (Slot(i) & ~positionMask) == Tag(hash); }
  void Set(quint32 i, quint32 value) {
    if (hashes)
      Wide()[i] = value;
    else
      slots[i] = uchar(value);
  }
  void Put(quint32 i, quint32 position, quint32 hash) {
    Set(i, position ? Tag(hash) | position : 0);
  }
  // A new position for the member of slot i.
  void Renumber(quint32 i, quint32 position) { Set(i, (Slot(i) & ~positionMask) | position); }
  void Copy(quint32 to, quint32 from) { Set(to, Slot(from)); }
  void Insert(quint32 hash, quint32 position) {
    quint32 i = hash & mask;
    while (Position(i)) i = (i + 1) & mask;
    Put(i, position, hash);
  }
  void Clear() { std::memset(slots, 0, size_t(mask + 1) * (hashes ? sizeof(quint32) : 1)); }
};

}  // namespace

// The member's key is this text (whose hash is given).
static inline bool KeyMatches(const TJsonKey& key, const TJsonKeyEntry* shared, QStringView text,
                              quint32 hash) {
  if (shared)
    return shared->hash == hash && shared->text.size() == text.size() &&
           (shared->text.constData() == text.data() || QStringView(shared->text) == text);
  return QStringView(key.Text()) == text;
}

namespace {

// The key comes after the last of the members, which ascend: no member bears it.
inline bool AfterLast(TJsonValue* const* list, int count, const QString& key) {
  return count == 0 || CompareKeys(key, list[count - 1]->GetKey()) > 0;
}

bool KeysAscend(TJsonValue* const* list, int count) {
  for (int i = 1; i < count; ++i)
    if (CompareKeys(list[i]->GetKey(), list[i - 1]->GetKey()) <= 0) return false;
  return true;
}

}  // namespace

quint32 TJsonObject::HashAt(const quint32* hashes, TJsonValue* const* list, int position) {
  if (hashes) return hashes[position];
  const TJsonKey& key = list[position]->FKey;
  return KeyHash(key, key.Shared());
}

TJsonObject::~TJsonObject() { Clear(); }

void TJsonObject::FreeChild(TJsonValue* child) {
  if (FOwnsObjects) delete child;
}

TJsonValue* TJsonObject::FindHashed(QStringView key, quint32 hash) const {
  if (FIndexDue) {
    // A look-up by halving costs a few misses: the index pays once enough of them came.
    if (++FDueFinds <= qMax(64, FCount / 64)) return FindAscending(key);
    MakeIndex();
  }
  TIndex index(FList, FCapacity);
  if (!index) {
    for (int i = 0; i < FCount; ++i) {
      const TJsonKey& memberKey = FList[i]->FKey;
      if (KeyMatches(memberKey, memberKey.Shared(), key, hash)) return FList[i];
    }
    return nullptr;
  }
  for (quint32 i = hash & index.mask;; i = (i + 1) & index.mask) {
    const quint32 position = index.Position(i);
    if (!position) return nullptr;
    if (!index.Fits(i, hash)) continue;
    const TJsonKey& memberKey = FList[position - 1]->FKey;
    if (KeyMatches(memberKey, memberKey.Shared(), key, hash)) return FList[position - 1];
  }
}

void TJsonObject::Prefetch(quint32 hash) const {
  if (FIndexDue || !TIndex::WideFor(FCapacity)) return;
  const TIndex index(FList, FCapacity);
  __builtin_prefetch(index.Wide() + (hash & index.mask));
}

quint32 TJsonObject::HashOf(QStringView key) { return HashOfKey(key); }

bool TJsonObject::Add(TJsonValue* child) {
  const TJsonKey& key = child->FKey;
  // A key in order needs no hash while the index is due: the hash is not read then.
  return Add(child, FIndexDue ? 0 : KeyHash(key, key.Shared()));
}

bool TJsonObject::Add(TJsonValue* child, quint32 hash) {
  const TJsonKey& key = child->FKey;
  if (FIndexDue) {
    if (AfterLast(FList, FCount, key.Text())) {
      if (FCount == FCapacity) Resize(FCapacity * 2);
      FList[FCount++] = child;
      return true;
    }
    // A key out of order: the index is made, and the key's own hash taken, as the caller may
    // have had none to give.
    MakeIndex();
    hash = KeyHash(key, key.Shared());
  }
  if (FindHashed(key.Text(), hash)) return false;
  if (FCount == FCapacity) Resize(FCapacity < 4 ? 4 : FCapacity * 2);
  TIndex index(FList, FCapacity);
  FList[FCount] = child;
  if (index.hashes) index.hashes[FCount] = hash;
  ++FCount;
  if (index) index.Insert(hash, quint32(FCount));
  return true;
}

void TJsonObject::Reserve(int count) {
  if (count > FCapacity) Resize(count);
}

size_t TJsonObject::BlockBytes(int capacity) {
  return size_t(capacity) * sizeof(TJsonValue*) + TIndex::BytesFor(capacity);
}

void TJsonObject::Resize(int capacity) {
  // A row's block is as small and as numerous as its members: it comes from the same pool.
  auto* list = static_cast<TJsonValue**>(TNodePool::Allocate(BlockBytes(capacity)));
  if (FCount) std::memcpy(static_cast<void*>(list), FList, size_t(FCount) * sizeof(TJsonValue*));
  // A table of an answer grows large once, its row ids in order: its index is left due, neither
  // cleared nor written a row at a time.
  const bool due = TIndex::WideFor(capacity) &&
                   (FIndexDue || (!TIndex::WideFor(FCapacity) && KeysAscend(FList, FCount)));
  if (due && !FIndexDue) FDueFinds = 0;
  TIndex index(list, capacity);
  if (index && !due) {
    const TIndex old(FList, FCapacity);
    if (index.hashes)
      for (int i = 0; i < FCount; ++i)
        index.hashes[i] = HashAt(FIndexDue ? nullptr : old.hashes, FList, i);
    index.Clear();
    for (int i = 0; i < FCount; ++i) index.Insert(HashAt(index.hashes, list, i), quint32(i + 1));
  }
  if (FList) TNodePool::Free(FList, BlockBytes(FCapacity));
  FList = list;
  FCapacity = capacity;
  FIndexDue = due;
}

void TJsonObject::MakeIndex() const {
  if (!FIndexDue) return;
  FIndexDue = false;
  TIndex index(FList, FCapacity);
  for (int i = 0; i < FCount; ++i) index.hashes[i] = HashAt(nullptr, FList, i);
  index.Clear();
  for (int i = 0; i < FCount; ++i) index.Insert(index.hashes[i], quint32(i + 1));
}

TJsonValue* TJsonObject::FindAscending(QStringView key) const {
  int low = 0, high = FCount;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const int order = CompareKeys(FList[middle]->GetKey(), key);
    if (order == 0) return FList[middle];
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}

void TJsonObject::Clear() {
  TJsonValue** members = FList;
  const int count = FCount;
  const size_t bytes = members ? BlockBytes(FCapacity) : 0;
  FList = nullptr;
  FCount = 0;
  FCapacity = 0;
  FIndexDue = false;
  const std::unique_ptr<QList<TJsonValue*>> unlisted = std::move(FUnlisted);
  if (count > 0) NoteMadeValuesChange();
  for (int i = 0; i < count; ++i) FreeChild(members[i]);
  if (members) TNodePool::Free(members, bytes);
  if (unlisted) {
    for (TJsonValue* member : *unlisted) FreeChild(member);
  }
}

void TJsonObject::KeepUnlisted(TJsonValue* child) {
  if (!FUnlisted) FUnlisted = std::make_unique<QList<TJsonValue*>>();
  FUnlisted->append(child);
}

int TJsonObject::IndexOf(const TJsonValue* child) const {
  for (int i = 0; i < FCount; ++i)
    if (FList[i] == child) return i;
  return -1;
}

namespace {

// Moves the element at `from` to `to`, those between shifting by one.
template <class T>
void MoveElement(T* items, int from, int to) {
  T moved = items[from];
  if (from < to)
    std::memmove(static_cast<void*>(items + from), items + from + 1, size_t(to - from) * sizeof(T));
  else
    std::memmove(static_cast<void*>(items + to + 1), items + to, size_t(from - to) * sizeof(T));
  items[to] = moved;
}

}  // namespace

void TJsonObject::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= FCount || to >= FCount || from == to) return;
  NoteMadeValuesChange();
  // The keys leave their order.
  MakeIndex();
  TIndex index(FList, FCapacity);
  MoveElement(FList, from, to);
  if (!index) return;
  if (index.hashes) MoveElement(index.hashes, from, to);
  // The members between the two places shift by one.
  const quint32 low = quint32(qMin(from, to)) + 1, high = quint32(qMax(from, to)) + 1;
  const quint32 fromPosition = quint32(from) + 1, toPosition = quint32(to) + 1;
  for (quint32 i = 0; i <= index.mask; ++i) {
    const quint32 position = index.Position(i);
    if (position < low || position > high) continue;
    index.Renumber(
        i, position == fromPosition ? toPosition : (from < to ? position - 1 : position + 1));
  }
}

void TJsonObject::Remove(TJsonValue* child) {
  const int position = IndexOf(child);
  if (position < 0) return;
  NoteMadeValuesChange();
  TIndex index(FList, FCapacity);
  // The rest stay in order: nothing to mend while the index is due.
  if (index && !FIndexDue) {
    const quint32 value = quint32(position) + 1;
    quint32 hole = HashAt(index.hashes, FList, position) & index.mask;
    while (index.Position(hole) != value) hole = (hole + 1) & index.mask;
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (quint32 next = (hole + 1) & index.mask; index.Position(next);
         next = (next + 1) & index.mask) {
      const quint32 home = HashAt(index.hashes, FList, int(index.Position(next)) - 1) & index.mask;
      // The entry at `next` may fill the hole unless its home lies cyclically in (hole, next].
      const bool staysPut =
          hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (staysPut) continue;
      index.Copy(hole, next);
      hole = next;
    }
    index.Put(hole, 0, 0);
    for (quint32 i = 0; i <= index.mask; ++i) {
      const quint32 slot = index.Position(i);
      if (slot > value) index.Renumber(i, slot - 1);
    }
    if (index.hashes)
      std::memmove(index.hashes + position, index.hashes + position + 1,
                   size_t(FCount - position - 1) * sizeof(quint32));
  }
  std::memmove(static_cast<void*>(FList + position), FList + position + 1,
               size_t(FCount - position - 1) * sizeof(TJsonValue*));
  --FCount;
  FreeChild(child);
}

TJsonValue* TJsonObject::Find(const QString& key) const { return FindExact(JsonLowerKey(key)); }

TJsonValue* TJsonObject::FindExact(QStringView key) const {
  if (!FCount) return nullptr;
  const TJsonKeyEntry* kept = TKeyPool::Instance().Owner(key.data(), key.size());
  return FindHashed(key, kept ? kept->hash : HashOfKey(key));
}

QString TJsonObject::GetString(const QString& key) const { return ::GetString(Find(key)); }

QStringList TJsonObject::GetKeys() const {
  QStringList keys;
  keys.reserve(FCount);
  for (int i = 0; i < FCount; ++i) keys.append(FList[i]->GetKey());
  return keys;
}

bool TJsonObject::IsEmpty() const {
  for (int i = 0; i < FCount; ++i)
    if (!FList[i]->IsEmpty()) return false;
  return true;
}

QString TJsonObject::GetJson() const {
  QString out;
  AppendJson(out);
  return out;
}

void TJsonObject::AppendJson(QString& out) const {
  const qsizetype start = out.size();
  out += u'{';
  bool any = false;
  for (int i = 0; i < FCount; ++i) {
    // The members lie apart from the list: the next ones are fetched while this one is written.
    if (i + 4 < FCount) __builtin_prefetch(FList[i + 4]);
    const qsizetype mark = out.size();
    if (any) out += u',';
    // A member that is not empty but writes nothing must not leave a lone comma behind.
    if (FList[i]->AppendPairJson(out))
      any = true;
    else
      out.truncate(mark);
  }
  if (any)
    out += u'}';
  else
    out.truncate(start);
}

// ===== TJsonArray
// =================================================================================

TJsonArray::~TJsonArray() { Clear(); }

void TJsonArray::FreeChild(TJsonValue* child) {
  if (FOwnsObjects) delete child;
}

int TJsonArray::Add(TJsonValue* child) {
  FList.append(child);
  return static_cast<int>(FList.size()) - 1;
}

void TJsonArray::Clear() {
  QList<TJsonValue*> items;
  items.swap(FList);
  for (TJsonValue* item : items) FreeChild(item);
}

TJsonValue* TJsonArray::GetItem(int index) const {
  return index >= 0 && index < FList.size() ? FList.at(index) : nullptr;
}

int TJsonArray::IndexOf(const TJsonValue* child) const {
  return static_cast<int>(FList.indexOf(const_cast<TJsonValue*>(child)));
}

void TJsonArray::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= FList.size() || to >= FList.size()) return;
  FList.move(from, to);
}

void TJsonArray::Remove(TJsonValue* child) {
  qsizetype index = FList.indexOf(child);
  if (index < 0) return;
  FList.remove(index);
  FreeChild(child);
}

bool TJsonArray::IsEmpty() const {
  for (const TJsonValue* item : FList)
    if (!item->IsEmpty()) return false;
  return true;
}

bool TJsonArray::ContainsText(const QString& text) const {
  for (const TJsonValue* item : FList)
    if (item->FText == text) return true;
  return false;
}

QString TJsonArray::GetJson() const {
  QString out;
  AppendJson(out);
  return out;
}

// Items are not tested for emptiness: only an item whose own JSON is empty is skipped.
void TJsonArray::AppendJson(QString& out) const {
  const qsizetype start = out.size();
  out += u'[';
  bool any = false;
  for (const TJsonValue* item : FList) {
    const qsizetype mark = out.size();
    if (any) out += u',';
    const qsizetype valueStart = out.size();
    item->AppendJson(out);
    if (out.size() == valueStart)
      out.truncate(mark);
    else
      any = true;
  }
  if (any)
    out += u']';
  else
    out.truncate(start);
}

// ===== TJsonValue
// =================================================================================

struct TJsonValue::TDeferred {
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }
  quintptr containers;
  QByteArray text;
  int count;
  // No two of the kept keys are the same once lower-cased.
  bool keysOnce;
  // Room the pool's size class gives anyway.
  quint64 layout;
};

// The same record in a node's room, where every byte counts: the rows of an answer are written
// to fresh memory by the hundred thousand, and 24 bytes keep a row one size class of the pool
// lower than 32 would. The text is told by where it starts, its size and its distance from the
// start of its block, which the record holds a reference of; a user-space address takes 48 bits,
// the size the 16 above it. A record that does not fit so (a text of no block, beyond 4 GB of it
// or of 64 KB and more; 2048 members or more; very many layouts) takes a block of its own.
struct TJsonValue::TKeptPacked {
  quintptr containers;
  // The text's start, its size in the top bits.
  quint64 textSize;
  // The text's distance from the start of its block.
  quint32 offset;
  // The count, the bit for keys once and the layout above them.
  quint32 countOnceLayout;

  static constexpr int kAddressBits = 48, kCountBits = 11, kLayoutShift = kCountBits + 1;
  static constexpr quint64 kAddressMask = (quint64(1) << kAddressBits) - 1;
  static constexpr quint32 kCountMask = (1u << kCountBits) - 1, kOnce = 1u << kCountBits;

  static bool Fits(const QByteArray& text, int count, quint64 layout) {
    const QByteArrayData& data = const_cast<QByteArray&>(text).data_ptr();
    // A text before its block's start gives an offset beyond the most, as one too far does.
    return data.d && quint64(quintptr(data.ptr) - quintptr(data.d)) <= 0xFFFFFFFFu &&
           (quint64(quintptr(data.ptr)) & ~kAddressMask) == 0 &&
           quint64(data.size) < (quint64(1) << (64 - kAddressBits)) && count >= 0 &&
           quint64(count) <= kCountMask && layout < (quint64(1) << (32 - kLayoutShift));
  }
  // The text's reference goes to the record.
  TKeptPacked(quintptr aContainers, QByteArray&& aText, int aCount, bool once, quint64 aLayout)
      : containers(aContainers),
        textSize(quint64(quintptr(aText.constData())) | quint64(aText.size()) << kAddressBits),
        offset(quint32(quintptr(aText.constData()) - quintptr(aText.data_ptr().d_ptr()))),
        countOnceLayout(quint32(aCount) | (once ? kOnce : 0) | quint32(aLayout) << kLayoutShift) {
    QByteArrayData& data = aText.data_ptr();
    data.d = nullptr;
    data.ptr = nullptr;
    data.size = 0;
  }
  TKeptPacked(const TKeptPacked&) = delete;
  TKeptPacked& operator=(const TKeptPacked&) = delete;
  ~TKeptPacked() {
    if (QTypedArrayData<char>* block = Block(); block && !block->deref())
      QTypedArrayData<char>::deallocate(block);
  }

  const char* Data() const { return reinterpret_cast<const char*>(textSize & kAddressMask); }
  qsizetype Size() const { return qsizetype(textSize >> kAddressBits); }
  QTypedArrayData<char>* Block() const {
    const char* text = Data();
    return text ? reinterpret_cast<QTypedArrayData<char>*>(quintptr(text) - offset) : nullptr;
  }
  int Count() const { return int(countOnceLayout & kCountMask); }
  bool KeysOnce() const { return countOnceLayout & kOnce; }
  quint64 Layout() const { return countOnceLayout >> kLayoutShift; }
  // The text with the record's reference; the record holds none after.
  QByteArray Take() {
    QTypedArrayData<char>* block = Block();
    if (!block) return QByteArray();
    char* text = const_cast<char*>(Data());
    const qsizetype size = Size();
    textSize = 0;
    return QByteArray(QByteArrayData(block, text, size));
  }
};

TJsonValue::TKeptParts TJsonValue::KeptParts() const {
  if (FKeptInRoom) {
    auto* packed = reinterpret_cast<TKeptPacked*>(FContainers & ~kDeferred);
    return {&packed->containers, QByteArrayView(packed->Data(), packed->Size()), packed->Count(),
            packed->KeysOnce(), packed->Layout()};
  }
  auto* record = reinterpret_cast<TDeferred*>(FContainers & ~kDeferred);
  return {&record->containers, record->text, record->count, record->keysOnce, record->layout};
}

TJsonValue::~TJsonValue() {
  DropDeferred();
  TJsonArray* items = FindArray();
  TJsonObject* members = FindObject();
  if (items && !items->OwnsObjects()) DetachChildren(items->FList.constData(), items->FList.size());
  if (members && !members->OwnsObjects()) DetachChildren(members->FList, members->FCount);
  delete items;
  delete members;
  if ((FContainers & (kHasObject | kHasArray)) == (kHasObject | kHasArray))
    delete reinterpret_cast<TBoth*>(FContainers & ~(kHasObject | kHasArray));
}

// Children that a container does not own stay alive: their back reference to this node must
// not outlive it.
void TJsonValue::DetachChildren(TJsonValue* const* children, qsizetype count) {
  for (qsizetype i = 0; i < count; ++i) DetachChild(children[i]);
}

void TJsonValue::DetachChild(TJsonValue* child) {
  if (child->FParent == this) child->FParent = nullptr;
}

void TJsonValue::SetText(const QString& text) {
  if (FText == text) return;
  FText = text;
  Changed();
  if (FParent) FParent->ChildChanged(this);
}

void TJsonValue::Changed() {}

TJsonValue* TJsonValue::CreateChild(const QString& key) { return PNew<TJsonValue>(); }

void TJsonValue::ChildChanged(TJsonValue* child) {}

QString TJsonValue::GetString() const { return FText; }

qint64 TJsonValue::GetInt64() const {
  qint64 value = 0;
  return TryTextToInt64(FText, value) ? value : 0;
}

QString TJsonValue::GetJson() const {
  QString out;
  AppendOwnJson(out);
  return out;
}

QString TJsonValue::GetExtraJson() const { return QString(); }

double TJsonValue::GetDateTime() const {
  if (FText.isEmpty()) return 0;
  try {
    return JsonTextToDate(StripSingleQuotes(FText));
  } catch (const EConvertError&) {
    return 0;
  }
}

void TJsonValue::SetDateTime(double value) {
  LeaveKind(FKind, TJsonKind::jkString);
  SetText(DateToJsonText(value));
}

bool TJsonValue::IsEmpty() const {
  switch (FKind) {
    case TJsonKind::jkNone:
      return true;
    case TJsonKind::jkString:
      return FText.isEmpty();
    case TJsonKind::jkLiteral:
      return FText.isEmpty() || FText == u"0" || FText == u"false";
    case TJsonKind::jkObject: {
      const TJsonObject* members = FindObject();
      return !members || members->IsEmpty();
    }
    case TJsonKind::jkArray: {
      const TJsonArray* items = FindArray();
      return !items || items->IsEmpty();
    }
    default:
      return true;
  }
}

bool TJsonValue::IsNullOrEmpty() const { return IsEmpty(); }

TJsonValue* TJsonValue::GetParseTarget() { return this; }

bool TJsonValue::CanDeferMembers() const { return false; }

TJsonKeptRoom* TJsonValue::KeptRoom() { return nullptr; }

void TJsonValue::DeferMembers(QByteArray text, int count, bool keysOnce, quint64 layout) {
  // A kept row costs the pool's class of 48 bytes, the layout included, or 24 bytes of its room.
  static_assert(sizeof(TKeptPacked) <= sizeof(TJsonKeptRoom));
  static_assert(alignof(TKeptPacked) <= alignof(TJsonKeptRoom));
  // Members due stay due: they are made before the kept ones are read.
  if (FContainers & kDeferred) ReadDeferred();
  // Made members are no longer what the node's look-ups find. (A row of an answer has none yet:
  // no containers.)
  if (const TJsonObject* members = FContainers ? TJsonParser::ListedMembers(this, false) : nullptr;
      members && members->Count() > 0)
    NoteMadeValuesChange();
  // The record is free again (read above, or never made): the room serves.
  TJsonKeptRoom* room = TKeptPacked::Fits(text, count, layout) ? KeptRoom() : nullptr;
  void* record = room ? static_cast<void*>(::new (room->bytes) TKeptPacked(
                            FContainers, std::move(text), count, keysOnce, layout))
                      : new TDeferred{FContainers, std::move(text), count, keysOnce, layout};
  FKeptInRoom = room != nullptr;
  FContainers = quintptr(record) | kDeferred;
  if (count > 0) FKind = TJsonKind::jkObject;
}

void TJsonValue::FreeDeferred() {
  if (FKeptInRoom) {
    FKeptInRoom = false;
    reinterpret_cast<TKeptPacked*>(FContainers & ~kDeferred)->~TKeptPacked();
  } else {
    delete reinterpret_cast<TDeferred*>(FContainers & ~kDeferred);
  }
}

namespace {

std::atomic<quint64> KeptChanges{0};
std::atomic<quint64> MadeChanges{0};

}  // namespace

quint64 KeptMembersChanges() { return KeptChanges.load(std::memory_order_relaxed); }

quint64 MadeValuesChanges() { return MadeChanges.load(std::memory_order_relaxed); }

void NoteMadeValuesChange() { MadeChanges.fetch_add(1, std::memory_order_relaxed); }

void TJsonValue::ReadDeferred() const {
  auto* self = const_cast<TJsonValue*>(this);
  if (FMembersDue) self->MakeDueMembersNow();
  if (!(FContainers & kDeferred)) return;
  KeptChanges.fetch_add(1, std::memory_order_relaxed);
  // The containers come back first: the reading asks for them again. The record goes before
  // the read, which may keep members again.
  const TKeptParts kept = KeptParts();
  const quintptr containers = *kept.containers;
  const int count = kept.count;
  const QByteArray text =
      FKeptInRoom ? reinterpret_cast<TKeptPacked*>(FContainers & ~kDeferred)->Take()
                  : std::move(reinterpret_cast<TDeferred*>(FContainers & ~kDeferred)->text);
  self->FreeDeferred();
  self->FContainers = containers;
  TJsonParser::ReadDeferred(text, count, self);
}

bool TJsonParser::ReadKeptMembersInto(const TJsonValue* node, TJsonValue* target) {
  if (!node || !target || !(node->FContainers & TJsonValue::kDeferred)) return false;
  const TJsonValue::TKeptParts kept = node->KeptParts();
  ReadDeferred(kept.text, kept.count, target);
  return true;
}

QByteArrayView TJsonParser::KeptText(const TJsonValue* node) {
  if (!node || !(node->FContainers & TJsonValue::kDeferred)) return {};
  // Asked for a row at a time: read where it stands, without the record's other parts.
  const quintptr record = node->FContainers & ~TJsonValue::kDeferred;
  if (node->FKeptInRoom) {
    const auto* packed = reinterpret_cast<const TJsonValue::TKeptPacked*>(record);
    return QByteArrayView(packed->Data(), packed->Size());
  }
  return reinterpret_cast<const TJsonValue::TDeferred*>(record)->text;
}

bool TJsonParser::KeptKeysOnce(const TJsonValue* node) {
  if (!node || !(node->FContainers & TJsonValue::kDeferred)) return false;
  const quintptr record = node->FContainers & ~TJsonValue::kDeferred;
  return node->FKeptInRoom ? reinterpret_cast<const TJsonValue::TKeptPacked*>(record)->KeysOnce()
                           : reinterpret_cast<const TJsonValue::TDeferred*>(record)->keysOnce;
}

void TJsonParser::PrefetchKept(const TJsonValue* node, int step) {
  if (!node || !(node->FContainers & TJsonValue::kDeferred)) return;
  if (step == 1) {
    const char* record = reinterpret_cast<const char*>(node->FContainers & ~TJsonValue::kDeferred);
    const size_t size =
        node->FKeptInRoom ? sizeof(TJsonValue::TKeptPacked) : sizeof(TJsonValue::TDeferred);
    __builtin_prefetch(record);
    __builtin_prefetch(record + size - 1);
    return;
  }
  const quintptr record = node->FContainers & ~TJsonValue::kDeferred;
  const char* text;
  quintptr containers;
  if (node->FKeptInRoom) {
    const auto* packed = reinterpret_cast<const TJsonValue::TKeptPacked*>(record);
    text = packed->Data();
    containers = packed->containers;
  } else {
    const auto* deferred = reinterpret_cast<const TJsonValue::TDeferred*>(record);
    text = deferred->text.constData();
    containers = deferred->containers;
  }
  __builtin_prefetch(text);
  __builtin_prefetch(text + 64);
  __builtin_prefetch(text + 128);
  if (containers & TJsonValue::kHasObject) __builtin_prefetch(ListedMembers(node));
}

quint64 TJsonParser::KeptLayout(const TJsonValue* node) {
  if (!node || !(node->FContainers & TJsonValue::kDeferred)) return 0;
  const quintptr record = node->FContainers & ~TJsonValue::kDeferred;
  return node->FKeptInRoom ? reinterpret_cast<const TJsonValue::TKeptPacked*>(record)->Layout()
                           : reinterpret_cast<const TJsonValue::TDeferred*>(record)->layout;
}

void TJsonValue::MakeDueMembersNow() {
  if (!FMembersDue) return;
  FMembersDue = false;
  if (!(FContainers & kDeferred)) return MakeDueMembers();
  // The kept text is set aside meanwhile: the members made are listed beside it.
  const quintptr record = FContainers;
  quintptr* containers = KeptParts().containers;
  FContainers = *containers;
  const auto keep = qScopeGuard([this, record, containers] {
    *containers = FContainers;
    FContainers = record;
  });
  MakeDueMembers();
}

void TJsonValue::MakeDueMembers() {}

const TJsonObject* TJsonParser::ListedMembers(const TJsonValue* node) {
  return ListedMembers(node, true);
}

const TJsonObject* TJsonParser::ListedMembers(const TJsonValue* node, bool makeDue) {
  if (!node) return nullptr;
  // Members due beside no kept text are what a look at the members makes first.
  if (makeDue && node->FMembersDue && !(node->FContainers & TJsonValue::kDeferred))
    const_cast<TJsonValue*>(node)->MakeDueMembersNow();
  quintptr containers = node->FContainers;
  if (containers & TJsonValue::kDeferred) {
    const quintptr record = containers & ~TJsonValue::kDeferred;
    containers = node->FKeptInRoom
                     ? reinterpret_cast<const TJsonValue::TKeptPacked*>(record)->containers
                     : reinterpret_cast<const TJsonValue::TDeferred*>(record)->containers;
  }
  switch (containers & (TJsonValue::kHasObject | TJsonValue::kHasArray)) {
    case TJsonValue::kHasObject:
      return reinterpret_cast<const TJsonObject*>(containers & ~TJsonValue::kHasObject);
    case TJsonValue::kHasObject | TJsonValue::kHasArray:
      return reinterpret_cast<const TJsonValue::TBoth*>(
                 containers & ~(TJsonValue::kHasObject | TJsonValue::kHasArray))
          ->members;
    default:
      return nullptr;
  }
}

void TJsonValue::DropDeferred() {
  FMembersDue = false;
  if (!(FContainers & kDeferred)) return;
  KeptChanges.fetch_add(1, std::memory_order_relaxed);
  // Rows freed unread pass here by the hundred thousand: the record is read where it stands.
  const quintptr record = FContainers & ~kDeferred;
  const quintptr containers = FKeptInRoom ? reinterpret_cast<TKeptPacked*>(record)->containers
                                          : reinterpret_cast<TDeferred*>(record)->containers;
  FreeDeferred();
  FContainers = containers;
}

void TJsonValue::AssignValueTo(TJsonValue* target) const {
  target->SetString(GetString());
  if (FKind == TJsonKind::jkLiteral) target->SetKind(TJsonKind::jkLiteral);
}

TJsonValue* TJsonValue::CreateLike() const { return PNew<TJsonValue>(); }

bool TJsonValue::IsFieldValue() const { return false; }

TJsonValue* TJsonValue::GetFieldExtension() const { return nullptr; }

bool TJsonValue::AddChild(TJsonValue* child) { return AddChildHashed(child, nullptr); }

bool TJsonValue::AddChildHashed(TJsonValue* child, const quint32* hash) {
  if (!child) return false;
  FKind = TJsonKind::jkObject;
  child->FParent = this;
  TJsonObject* members = GetObject();
  bool added = hash ? members->Add(child, *hash) : members->Add(child);
  if (child->FKind == TJsonKind::jkObject || child->FKind == TJsonKind::jkArray)
    ChildChanged(child);
  return added;
}

int TJsonValue::AddItem(TJsonValue* child) {
  LeaveKind(FKind, TJsonKind::jkArray);
  child->FParent = this;
  return GetArray()->Add(child);
}

TJsonValue* TJsonValue::NewChild(const QString& key) {
  TJsonValue* child = CreateChild(key);
  if (child) child->FKey = key;
  return child;
}

void TJsonValue::AdoptChild(TJsonValue* child) { AdoptChildHashed(child, nullptr); }

void TJsonValue::AdoptChildHashed(TJsonValue* child, const quint32* hash) {
  if (child->GetDontAddToParent()) return;
  TJsonObject* members = FindObject();
  // Already the member under its key: nothing changes and nobody is told.
  if (child->FParent == this && members && members->FindExact(child->GetKey()) == child) return;
  if (AddChildHashed(child, hash)) return;
  members = FindObject();
  if (members->FindExact(child->GetKey()) != child) members->KeepUnlisted(child);
}

TJsonValue* TJsonValue::GetOrAddChild(const QString& key) {
  TJsonValue* child = FindChild(key);
  if (child) return child;
  child = NewChild(key);
  if (child) AdoptChild(child);
  return child;
}

TJsonValue* TJsonValue::AddArrayChild(const QString& key) {
  auto list = PMake<TJsonValue>();
  list->SetKey(key);
  list->SetKind(TJsonKind::jkArray);
  if (!AddChild(list.get())) return nullptr;
  return list.release();
}

void TJsonValue::SetChildString(const QString& key, const QString& text) {
  if (TJsonValue* child = GetOrAddChild(key)) child->SetString(text);
}

TJsonValue* TJsonValue::FindChild(const QString& key) const {
  if (FKind != TJsonKind::jkObject) return nullptr;
  const TJsonObject* members = FindObject();
  return members ? members->FindExact(JsonLowerKey(key)) : nullptr;
}

QString TJsonValue::GetChildString(const QString& key) const { return ::GetString(FindChild(key)); }

qint64 TJsonValue::GetChildInteger(const QString& key) const {
  return ::GetInteger(FindChild(key));
}

bool TJsonValue::GetChildBoolean(const QString& key) const { return ::GetBoolean(FindChild(key)); }

int TJsonValue::Count() const {
  if (FKind == TJsonKind::jkObject) {
    const TJsonObject* members = FindObject();
    return members ? members->Count() : 0;
  }
  if (FKind == TJsonKind::jkArray) {
    const TJsonArray* items = FindArray();
    return items ? items->Count() : 0;
  }
  return 0;
}

TJsonValue* TJsonValue::GetItem(int index) const {
  if (FKind == TJsonKind::jkObject) {
    const TJsonObject* members = FindObject();
    return members ? members->GetItem(index) : nullptr;
  }
  if (FKind == TJsonKind::jkArray) {
    const TJsonArray* items = FindArray();
    return items ? items->GetItem(index) : nullptr;
  }
  return nullptr;
}

int TJsonValue::IndexOf(const TJsonValue* child) const {
  if (FKind == TJsonKind::jkObject) {
    const TJsonObject* members = FindObject();
    return members ? members->IndexOf(child) : -1;
  }
  if (FKind == TJsonKind::jkArray) {
    const TJsonArray* items = FindArray();
    return items ? items->IndexOf(child) : -1;
  }
  return -1;
}

void TJsonValue::Remove(TJsonValue* child) {
  if (!child) return;
  if (FKind == TJsonKind::jkObject) {
    if (TJsonObject* members = FindObject()) {
      if (!members->OwnsObjects() && members->IndexOf(child) >= 0) DetachChild(child);
      members->Remove(child);
    }
  } else if (FKind == TJsonKind::jkArray) {
    if (TJsonArray* items = FindArray()) {
      if (!items->OwnsObjects() && items->IndexOf(child) >= 0) DetachChild(child);
      items->Remove(child);
    }
  }
}

void TJsonValue::MoveItem(int from, int to) {
  if (FKind == TJsonKind::jkObject) {
    if (TJsonObject* members = FindObject()) members->Move(from, to);
  } else if (FKind == TJsonKind::jkArray) {
    if (TJsonArray* items = FindArray()) items->Move(from, to);
  }
}

void TJsonValue::Clear() {
  if (FKind == TJsonKind::jkObject) {
    if (TJsonObject* members = FindObject()) {
      if (!members->OwnsObjects()) DetachChildren(members->FList, members->FCount);
      members->Clear();
    }
  } else if (FKind == TJsonKind::jkArray) {
    if (TJsonArray* items = FindArray()) {
      if (!items->OwnsObjects()) DetachChildren(items->FList.constData(), items->FList.size());
      items->Clear();
    }
  }
}

TJsonArray* TJsonValue::GetArray() {
  TJsonArray* items = FindArray();
  if (!items) {
    std::unique_ptr<TJsonArray> made(PNew<TJsonArray>());
    if (TJsonObject* members = FindObject())
      FContainers = quintptr(new TBoth{members, made.get()}) | kHasObject | kHasArray;
    else
      FContainers = quintptr(made.get()) | kHasArray;
    items = made.release();
  }
  items->SetOwnsObjects(!FNotOwner);
  return items;
}

TJsonObject* TJsonValue::GetObject() {
  TJsonObject* members = FindObject();
  if (!members) {
    std::unique_ptr<TJsonObject> made(PNew<TJsonObject>());
    if (TJsonArray* items = FindArray())
      FContainers = quintptr(new TBoth{made.get(), items}) | kHasObject | kHasArray;
    else
      FContainers = quintptr(made.get()) | kHasObject;
    members = made.release();
  }
  members->SetOwnsObjects(!FNotOwner);
  return members;
}

void TJsonValue::SetNotOwner(bool flag) {
  FNotOwner = flag;
  if (TJsonArray* items = FindArray()) items->SetOwnsObjects(!flag);
  if (TJsonObject* members = FindObject()) members->SetOwnsObjects(!flag);
}

void TJsonValue::SetString(const QString& text) {
  LeaveKind(FKind, TJsonKind::jkString);
  SetText(text);
}

void TJsonValue::SetInt64(qint64 value) {
  LeaveKind(FKind, TJsonKind::jkLiteral);
  SetText(QString::number(value));
}

void TJsonValue::SetNumber(double value) {
  LeaveKind(FKind, TJsonKind::jkLiteral);
  SetText(FormatNumber(value));
}

void TJsonValue::SetBoolean(bool value) {
  LeaveKind(FKind, TJsonKind::jkLiteral);
  SetText(value ? QStringLiteral("1") : QString());
}

bool TJsonValue::GetBoolean() const { return FText == u"1" || FText == u"true"; }

qint64 TJsonValue::GetInteger() const {
  // Plain digits (ids and counts, most of what answers bring) are read at once; up to 18 of
  // them cannot overflow.
  const qsizetype size = FText.size();
  if (size > 0 && size <= 18) {
    const QChar* at = FText.constData();
    qint64 value = 0;
    qsizetype i = 0;
    for (; i < size; ++i) {
      const char16_t c = at[i].unicode();
      if (c < u'0' || c > u'9') break;
      value = value * 10 + (c - u'0');
    }
    if (i == size) return value;
  }
  qsizetype point = FText.indexOf(u'.');
  qint64 value = 0;
  return TryTextToInt64(point < 0 ? QStringView(FText) : QStringView(FText).left(point), value)
             ? value
             : 0;
}

double TJsonValue::GetNumber() const { return TextToNumber(FText); }

void TJsonValue::AppendOwnJson(QString& out) const {
  switch (FKind) {
    case TJsonKind::jkString:
      if (!NeedsEscape(FText)) {
        QChar* at = Extend(out, FText.size() + 2);
        *at++ = u'"';
        at = Put(at, FText);
        *at = u'"';
        break;
      }
      out += u'"';
      AppendEscapedJson(out, FText);
      out += u'"';
      break;
    case TJsonKind::jkNone:
    case TJsonKind::jkLiteral:
      out += FText;
      break;
    case TJsonKind::jkObject:
      if (const TJsonObject* members = FindObject()) members->AppendJson(out);
      break;
    case TJsonKind::jkArray:
      if (const TJsonArray* items = FindArray()) items->AppendJson(out);
      break;
    default:
      break;
  }
}

void TJsonValue::AppendJson(QString& out) const {
  if (IsPlain())
    AppendOwnJson(out);
  else
    out += GetJson();
}

bool TJsonValue::AppendPairJson(QString& out) const {
  if (IsNullOrEmpty()) return false;
  const qsizetype start = out.size();
  if (IsPlain()) {
    const bool quoted = FKind == TJsonKind::jkString;
    if (((quoted && !NeedsEscape(FText)) || FKind == TJsonKind::jkLiteral) &&
        !NeedsEscape(FKey.Text())) {
      // The common scalar pair in one step.
      const QString& key = FKey.Text();
      QChar* at = Extend(out, key.size() + FText.size() + (quoted ? 5 : 3));
      *at++ = u'"';
      at = Put(at, key);
      *at++ = u'"';
      *at++ = u':';
      if (quoted) *at++ = u'"';
      at = Put(at, FText);
      if (quoted) *at = u'"';
      return true;
    }
    AppendJsonKey(out, FKey.Text());
    const qsizetype valueStart = out.size();
    AppendOwnJson(out);
    if (out.size() > valueStart) return true;
    out.truncate(start);
    return false;
  }
  bool wrote = false;
  QString json = GetJson();
  if (!json.isEmpty()) {
    AppendJsonKey(out, FKey.Text());
    out += json;
    wrote = true;
  }
  QString extra = GetExtraJson();
  if (!extra.isEmpty()) {
    if (wrote) out += u',';
    out += extra;
    wrote = true;
  }
  return wrote;
}

QString TJsonValue::GetPairJson() const {
  QString out;
  AppendPairJson(out);
  return out;
}

void TJsonValue::CopyTo(TJsonValue* target) const {
  if (!target) return;
  static const QString itemKey = QStringLiteral("newrow");
  switch (FKind) {
    case TJsonKind::jkString:
    case TJsonKind::jkLiteral:
      AssignValueTo(target);
      break;
    case TJsonKind::jkObject: {
      const TJsonObject* source = FindObject();
      if (!source) break;
      // A copy of the list: copying into this very node must not disturb the walk.
      const QList<TJsonValue*> members(source->FList, source->FList + source->FCount);
      for (const TJsonValue* member : members) {
        TJsonValue* copy = target->NewChild(member->GetKey());
        if (!copy) continue;
        target->AdoptChild(copy);
        member->CopyTo(copy);
        if (!member->IsFieldValue() || copy->IsFieldValue()) continue;
        const TJsonValue* extension = member->GetFieldExtension();
        if (!extension || extension->IsEmpty()) continue;
        TJsonValue* extensionCopy = target->NewChild(extension->GetKey());
        if (!extensionCopy) continue;
        target->AdoptChild(extensionCopy);
        extension->CopyTo(extensionCopy);
      }
      break;
    }
    case TJsonKind::jkArray: {
      const TJsonArray* source = FindArray();
      if (!source) break;
      const QList<TJsonValue*> items = source->FList;
      for (const TJsonValue* item : items) {
        TJsonValue* copy = target->NewChild(itemKey);
        if (!copy) continue;
        target->AddItem(copy);
        item->CopyTo(copy);
      }
      break;
    }
    default:
      break;
  }
}

std::unique_ptr<TJsonValue> TJsonValue::Clone() const {
  auto clone = PMake<TJsonValue>();
  clone->FKey = FKey;
  CopyTo(clone.get());
  return clone;
}

void TJsonValue::AppendCommaItem(QString& text, const QString& item) {
  if (item.isEmpty()) return;
  if (!text.isEmpty()) text += u',';
  text += item;
}

// ===== TJsonNoEmptyNumberZero
// =====================================================================

bool TJsonNoEmptyNumberZero::IsEmpty() const { return FText.isEmpty(); }

TJsonValue* TJsonNoEmptyNumberZero::CreateLike() const { return PNew<TJsonNoEmptyNumberZero>(); }

// ===== Accessors of a node that may be absent
// =====================================================

bool IsNullOrEmpty(const TJsonValue* node) { return !node || node->IsNullOrEmpty(); }
QString GetString(const TJsonValue* node) { return node ? node->GetString() : QString(); }
bool GetBoolean(const TJsonValue* node) { return node && node->GetBoolean(); }
qint64 GetInteger(const TJsonValue* node) { return node ? node->GetInteger() : 0; }
double GetNumber(const TJsonValue* node) { return node ? node->GetNumber() : 0; }
double GetDateTime(const TJsonValue* node) { return node ? node->GetDateTime() : 0; }
TJsonArray* GetArray(TJsonValue* node) { return node ? node->GetArray() : nullptr; }
TJsonObject* GetObject(TJsonValue* node) { return node ? node->GetObject() : nullptr; }

QString JsonLowerKey(const QString& key) {
  for (QChar c : key) {
    char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || u >= 0x80) return key.toLower();
  }
  return key;
}
