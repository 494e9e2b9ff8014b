#include "serverlink/FrameReader.h"

#include <QtCore/QtEndian>
#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// A sanitizer's allocator frees no block it did not make: a part received into a mapping is
// copied out of it. malloc's own (glibc's) takes the mapping as a block it mapped.
#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_OWN_MAPPINGS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWER_OWN_MAPPINGS 0
#endif
#endif
#if !defined(VIEWER_OWN_MAPPINGS) && defined(__linux__) && defined(__GLIBC__)
#define VIEWER_OWN_MAPPINGS 1
#endif
#ifndef VIEWER_OWN_MAPPINGS
#define VIEWER_OWN_MAPPINGS 0
#endif

namespace {

quint32 WordAt(const char* bytes) { return qFromBigEndian<quint32>(bytes); }

// Index just past the string whose opening quote is at `from`; n when it never closes.
qsizetype SkipString(QByteArrayView s, qsizetype from) {
  const qsizetype n = s.size();
  for (qsizetype i = from + 1; i < n; ++i) {
    if (s[i] == '\\')
      ++i;
    else if (s[i] == '"')
      return i + 1;
  }
  return n;
}

// Index just past the object or array opening at `from`; n when it never closes.
qsizetype SkipNested(QByteArrayView s, qsizetype from) {
  const qsizetype n = s.size();
  int depth = 0;
  for (qsizetype i = from; i < n; ++i) {
    const char c = s[i];
    if (c == '"') {
      i = SkipString(s, i) - 1;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return n;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A huge page, and the length from which a part is received into a mapping of its own backed by
// them: a page fault costs as much per 4 KB as a huge page's costs per 2 MB, and every later read
// of the rows kept in the part pays for small pages again.
constexpr qsizetype kHugePage = qsizetype(2) << 20;
constexpr qsizetype kLong = 2 * kHugePage;

// The largest room not above `room` that fills the huge pages of its mapping (one page of them
// goes to the headers); `room` itself when that would not hold `needed` bytes.
qsizetype WholeHugePages(qsizetype room, qsizetype needed) {
  const qsizetype whole = room / kHugePage * kHugePage - 4096;
  return whole >= needed ? whole : room;
}

}  // namespace

// The bytes of a long part, in a mapping the reader makes itself whatever malloc would do with a
// block of that size (it serves one from its heap while the heap has that much free), so that
// the part is backed by huge pages and grows without a copy of its bytes (mremap). The mapping
// starts as malloc starts a block it maps by itself, a chunk header and then the array's header,
// so that the whole part is handed over as the array's own block: malloc's free unmaps it.
class TFrameReader::TPartMapping {
public:
  TPartMapping() = default;
  TPartMapping(const TPartMapping&) = delete;
  TPartMapping& operator=(const TPartMapping&) = delete;
  ~TPartMapping() { Release(); }

  bool Holds() const { return FBase != nullptr; }
  qsizetype Room() const { return FRoom; }
  qsizetype Size() const { return FSize; }
  char* Bytes() const { return FBase + kBytesFrom; }
  void Resize(qsizetype size) { FSize = size; }

  // Maps room for `room` bytes, or grows the mapping to it; false when the system maps none
  // for a new part.
  bool Reserve(qsizetype room) {
#if defined(__linux__)
    const size_t length = LengthFor(room);
    if (!FBase) {
      void* base =
          ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (base == MAP_FAILED) return false;
      FBase = static_cast<char*>(base);
      FLength = length;
      Advise();
    } else if (length > FLength) {
      void* base = ::mremap(FBase, FLength, length, MREMAP_MAYMOVE);
      if (base == MAP_FAILED) throw std::bad_alloc();
      FBase = static_cast<char*>(base);
      FLength = length;
      Advise();
    }
    FRoom = room;
    return true;
#else
    Q_UNUSED(room);
    return false;
#endif
  }

  // The part's bytes as an array; the mapping is empty after.
  QByteArray Take() {
    QByteArray bytes;
#if VIEWER_OWN_MAPPINGS
    auto* chunk = reinterpret_cast<size_t*>(FBase);
    chunk[0] = 0;                    // the block's offset in the mapping
    chunk[1] = FLength | kIsMapped;  // the mapping's length, and that malloc did not carve it
    auto* header = static_cast<QTypedArrayData<char>*>(::new (FBase + kChunkHeader) QArrayData);
    header->ref_.storeRelaxed(1);
    header->flags = {};
    header->alloc = FRoom;
    Bytes()[FSize] = '\0';
    bytes = QByteArray(QByteArray::DataPointer(header, Bytes(), FSize));
    FBase = nullptr;
#else
    bytes = QByteArray(Bytes(), FSize);
    Release();
#endif
    FLength = 0;
    FRoom = 0;
    FSize = 0;
    return bytes;
  }

private:
  // malloc's header before a block: the offset of the block in its mapping and the chunk's size,
  // whose second bit tells a block mapped by itself.
  static constexpr qsizetype kChunkHeader = 2 * sizeof(size_t);
  static constexpr size_t kIsMapped = 2;
  // Where the array's bytes start after its header, aligned as the array aligns them.
  static constexpr qsizetype kArrayAlignment = alignof(QTypedArrayData<char>::AlignmentDummy);
  static constexpr qsizetype kBytesFrom =
      kChunkHeader +
      (qsizetype(sizeof(QArrayData)) + kArrayAlignment - 1) / kArrayAlignment * kArrayAlignment;

  // The mapping for `room` bytes and their terminating zero, in whole huge pages: the system
  // places such a mapping at a huge page's bound, also when it moves one that grows, while a
  // mapping of another length moved to any page bound has its huge pages split into small ones.
  static size_t LengthFor(qsizetype room) {
    return (size_t(kBytesFrom + room + 1) + kHugePage - 1) / kHugePage * kHugePage;
  }

  // Backs the whole mapping by huge pages where the system grants them: advice on a part of it
  // would split it, and a split mapping can only grow by a copy.
  void Advise() {
#if defined(MADV_HUGEPAGE)
    ::madvise(FBase, FLength, MADV_HUGEPAGE);
#endif
  }

  void Release() {
#if defined(__linux__)
    if (FBase) ::munmap(FBase, FLength);
#endif
    FBase = nullptr;
  }

  char* FBase = nullptr;
  size_t FLength = 0;
  qsizetype FRoom = 0;
  qsizetype FSize = 0;
};

TFrameReader::TFrameReader(bool extended, quint32 maxPart)
    : FExtended(extended), FMaxPart(maxPart) {}

TFrameReader::~TFrameReader() = default;

qint64 TFrameReader::Held() const {
  return FCurrent.json.capacity() + FCurrent.file.capacity() + (FMapping ? FMapping->Room() : 0);
}

qsizetype TFrameReader::PartSize(TPart part) const {
  if (part == FPart && FMapping && FMapping->Holds()) return FMapping->Size();
  return part == TPart::File ? FCurrent.file.size() : FCurrent.json.size();
}

// The room doubles with what arrived, never beyond the part's length: a promise alone costs
// nothing. A long part moves into a mapping of its own once its room reaches a huge page.
void TFrameReader::MakeRoom(qsizetype more) {
  const qsizetype length = FPart == TPart::File ? FFileLength : FJsonLength;
  const qsizetype needed = PartSize(FPart) + more;
  if (FMapping && FMapping->Holds()) {
    if (needed > FMapping->Room())
      FMapping->Reserve(WholeHugePages(std::min(length, 2 * needed), needed));
    return;
  }
  QByteArray& part = CurrentPart();
  if (needed <= part.capacity()) return;
  qsizetype room = std::min(length, 2 * needed);
  if (length >= kLong && room >= kHugePage) {
    room = WholeHugePages(room, needed);
    if (!FMapping) FMapping = std::make_unique<TPartMapping>();
    if (FMapping->Reserve(room)) {
      std::memcpy(FMapping->Bytes(), part.constData(), size_t(part.size()));
      FMapping->Resize(part.size());
      part = QByteArray();
      return;
    }
  }
  part.reserve(room);
}

qint64 TFrameReader::Needed() const {
  switch (FPart) {
    case TPart::Header:
      // Word by word: each is judged as soon as it has come.
      return 4 - FHeaderFill % 4;
    case TPart::Json:
      return qint64(FJsonLength) - PartSize(TPart::Json);
    case TPart::File:
      return qint64(FFileLength) - PartSize(TPart::File) - FFilePassed;
  }
  return 0;
}

void TFrameReader::Feed(QByteArrayView bytes) {
  CloseRoom();
  if (FBroken)
    throw EFrameError(QStringLiteral("Strumień odpowiedzi serwera jest rozsynchronizowany."));
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const qsizetype take = qsizetype(std::min<qint64>(Needed(), left));
    switch (FPart) {
      case TPart::Header:
        std::copy(data, data + take, FHeader + FHeaderFill);
        FHeaderFill += int(take);
        if (FHeaderFill == 4 && WordAt(FHeader) == 0) {
          ++FZeroWords;
          FHeaderFill = 0;
        } else if (FHeaderFill == (FExtended ? 16 : 4)) {
          HeaderComplete();
        } else if (FHeaderFill % 4 == 0) {
          JudgeWord(FHeaderFill / 4 - 1);
        }
        break;
      case TPart::Json:
      case TPart::File:
        std::memcpy(Room(take), data, size_t(take));
        Received(take);
        break;
    }
    data += take;
    left -= take;
  }
}

char* TFrameReader::Room(qint64 size) {
  CloseRoom();
  if (FBroken)
    throw EFrameError(QStringLiteral("Strumień odpowiedzi serwera jest rozsynchronizowany."));
  if (FPart == TPart::Header) return nullptr;
  size = std::clamp<qint64>(size, 0, Needed());
  const qsizetype from = PartSize(FPart);
  MakeRoom(qsizetype(size));
  FRoomFrom = from;
  if (FMapping && FMapping->Holds()) {
    FMapping->Resize(from + qsizetype(size));
    return FMapping->Bytes() + from;
  }
  QByteArray& part = CurrentPart();
  part.resize(from + qsizetype(size));
  return part.data() + from;
}

void TFrameReader::Received(qint64 count) {
  if (FRoomFrom < 0) return;
  const qsizetype from = FRoomFrom;
  FRoomFrom = -1;
  const qsizetype size = from + qsizetype(std::clamp<qint64>(count, 0, PartSize(FPart) - from));
  if (FMapping && FMapping->Holds())
    FMapping->Resize(size);
  else
    CurrentPart().resize(size);
  PartGrown();
}

void TFrameReader::PassFile(qint64 count) {
  CloseRoom();
  if (FBroken)
    throw EFrameError(QStringLiteral("Strumień odpowiedzi serwera jest rozsynchronizowany."));
  if (FPart != TPart::File || count <= 0) return;
  FFilePassed += std::min(count, Needed());
  PartGrown();
}

void TFrameReader::CloseRoom() {
  if (FRoomFrom < 0) return;
  if (FMapping && FMapping->Holds())
    FMapping->Resize(FRoomFrom);
  else
    CurrentPart().resize(FRoomFrom);
  FRoomFrom = -1;
}

// The part read so far has grown: on to the file, or the frame is whole.
void TFrameReader::PartGrown() {
  if (Needed() != 0) return;
  if (FMapping && FMapping->Holds()) CurrentPart() = FMapping->Take();
  if (FPart == TPart::Json && FFileLength > 0)
    FPart = TPart::File;
  else
    FrameComplete();
}

// A word of the extended header that no frame can have fails at once: a peer that sends a few
// bytes of garbage and holds is not waited for.
void TFrameReader::JudgeWord(int index) {
  const quint32 word = WordAt(FHeader + 4 * index);
  const quint32 first = WordAt(FHeader);
  QString fault;
  if (index == 0 && (word < 12 || qint64(word) > 2 * qint64(FMaxPart) + 12))
    fault =
        QStringLiteral("Nieprawidłowa długość ramki odpowiedzi serwera: ") + QString::number(word);
  else if (index == 1 && word != 0)
    fault = QStringLiteral("Nieprawidłowy nagłówek odpowiedzi serwera: drugie słowo %1 zamiast 0")
                .arg(word);
  else if (index == 2 && word > FMaxPart)
    fault = QStringLiteral("Nieprawidłowa długość danych w odpowiedzi serwera: ") +
            QString::number(word);
  else if (index == 2 && qint64(word) + 12 > qint64(first))
    fault = QStringLiteral("Nieprawidłowa długość ramki odpowiedzi serwera: %1 mniej niż %2 + 12")
                .arg(first)
                .arg(word);
  if (fault.isEmpty()) return;
  FHeaderFill = 0;
  FBroken = true;
  throw EFrameError(fault);
}

void TFrameReader::HeaderComplete() {
  FHeaderFill = 0;
  const quint32 first = WordAt(FHeader);
  if (!FExtended) {
    if (first > FMaxPart) {
      FBroken = true;
      throw EFrameError(QStringLiteral("Nieprawidłowa długość odpowiedzi serwera: ") +
                        QString::number(first));
    }
    FJsonLength = first;
    FFileLength = 0;
  } else {
    const quint32 second = WordAt(FHeader + 4);
    FJsonLength = WordAt(FHeader + 8);
    FFileLength = WordAt(FHeader + 12);
    QString fault;
    if (qint64(first) != qint64(FJsonLength) + qint64(FFileLength) + 12)
      fault =
          QStringLiteral("Nieprawidłowa długość ramki odpowiedzi serwera: %1 zamiast %2 + %3 + 12")
              .arg(first)
              .arg(FJsonLength)
              .arg(FFileLength);
    else if (second != 0)
      fault = QStringLiteral("Nieprawidłowy nagłówek odpowiedzi serwera: drugie słowo %1 zamiast 0")
                  .arg(second);
    else if (FJsonLength > FMaxPart)
      fault = QStringLiteral("Nieprawidłowa długość danych w odpowiedzi serwera: ") +
              QString::number(FJsonLength);
    else if (FFileLength > FMaxPart)
      fault = QStringLiteral("Nieprawidłowa długość pliku w odpowiedzi serwera: ") +
              QString::number(FFileLength);
    if (!fault.isEmpty()) {
      FBroken = true;
      throw EFrameError(fault);
    }
  }
  FCurrent = TFrame();
  FFilePassed = 0;
  FPart = TPart::Json;
  if (FJsonLength == 0) {
    if (FFileLength > 0)
      FPart = TPart::File;
    else
      FrameComplete();
  }
}

void TFrameReader::FrameComplete() {
  FDone.push_back(std::move(FCurrent));
  FCurrent = TFrame();
  FPart = TPart::Header;
  FJsonLength = 0;
  FFileLength = 0;
}

bool TFrameReader::NextFrame(TFrame& frame) {
  if (FDone.empty()) return false;
  frame = std::move(FDone.front());
  FDone.pop_front();
  return true;
}

bool FindAnswerId(QByteArrayView json, qint64& id) {
  const qsizetype n = json.size();
  qsizetype i = json.indexOf('{');
  if (i < 0) return false;
  ++i;
  while (i < n) {
    while (i < n && (IsBlank(json[i]) || json[i] == ',')) ++i;
    if (i >= n || json[i] != '"') return false;
    const qsizetype keyEnd = SkipString(json, i);
    const QByteArrayView key = json.sliced(i + 1, std::max<qsizetype>(keyEnd - i - 2, 0));
    i = keyEnd;
    while (i < n && (IsBlank(json[i]) || json[i] == ':')) ++i;
    if (i >= n) return false;
    if (key == "id") {
      qsizetype from = i;
      const bool quoted = json[i] == '"';
      if (quoted) ++from;
      qsizetype to = from;
      while (to < n && json[to] >= '0' && json[to] <= '9') ++to;
      if (to == from || (quoted && (to >= n || json[to] != '"'))) return false;
      bool ok = false;
      id = json.sliced(from, to - from).toLongLong(&ok);
      return ok;
    }
    if (json[i] == '"') {
      i = SkipString(json, i);
    } else if (json[i] == '{' || json[i] == '[') {
      i = SkipNested(json, i);
    } else {
      while (i < n && json[i] != ',' && json[i] != '}') ++i;
    }
    if (i < n && json[i] == '}') return false;
  }
  return false;
}

bool IsWholeJsonObject(QByteArrayView json, int maxDepth) {
  const qsizetype n = json.size();
  qsizetype i = json.indexOf('{');
  if (i < 0) return false;
  int depth = 0;
  for (; i < n; ++i) {
    const char c = json[i];
    if (c == '"') {
      i = SkipString(json, i) - 1;
      if (i >= n - 1) return false;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) return false;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return c == '}';
    }
  }
  return false;
}
