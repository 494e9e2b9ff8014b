#include "serverlink/FrameReader.h"

#include <QtCore/QtEndian>
#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// A sanitizer's allocator maps no block as malloc does: the parts stay in its heap.
#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_OWN_MAPPINGS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWER_OWN_MAPPINGS 0
#endif
#endif
#ifndef VIEWER_OWN_MAPPINGS
#define VIEWER_OWN_MAPPINGS 1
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

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// The bounds of the mapping the array's bytes are, when they are a mapping of their own: the
// block begins one chunk header after the mapping's first page.
bool OwnMapping(const QByteArray& part, quintptr& begin, quintptr& end) {
  // Reading the pointer detaches nothing.
  const void* block = const_cast<QByteArray&>(part).data_ptr().d_ptr();
  if (!block) return false;
  begin = reinterpret_cast<quintptr>(block) - 2 * sizeof(size_t);
  end = reinterpret_cast<quintptr>(block) + ::malloc_usable_size(const_cast<void*>(block));
  const auto page = quintptr(::sysconf(_SC_PAGESIZE));
  return begin % page == 0 && end % page == 0;
}

// Backs a mapping of its own by huge pages where the system grants them, since a page fault per
// 4 KB of a large answer costs more than reading it. The advice covers the whole mapping: advice
// on a part of it splits it, and a split mapping can only grow by a copy.
void AdviseHugePages(const QByteArray& part) {
  quintptr begin = 0, end = 0;
  if (OwnMapping(part, begin, end))
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A huge page, and the length from which a part is received into a mapping of its own backed by
// them: a page fault costs as much per 4 KB as a huge page's costs per 2 MB, and every later read
// of the rows kept in the part pays for small pages again.
constexpr qsizetype kHugePage = qsizetype(2) << 20;
constexpr qsizetype kLong = 2 * kHugePage;
// Above the largest threshold from which malloc maps a block of its own (32 MB), however far the
// blocks freed before have moved it; a whole number of huge pages, so that the system aligns the
// mapping to them.
constexpr qsizetype kAboveMapThreshold = 17 * kHugePage - 4096;
// MADV_COLLAPSE (Linux 6.1), not yet named by this libc's headers.
constexpr int kCollapse = 25;

// The largest room not above `room` whose mapping is a whole number of huge pages (one page of
// it goes to the headers), so that it stays aligned to them wherever it moves; `room` itself when
// that would not hold `needed` bytes.
qsizetype WholeHugePages(qsizetype room, qsizetype needed) {
  const qsizetype whole = room / kHugePage * kHugePage - 4096;
  return whole >= needed ? whole : room;
}

// Moves the part into a mapping of its own advised for huge pages, with room for `room` bytes;
// false when malloc did not map the block by itself (a sanitizer's allocator, a threshold set
// above it). The mapping is taken long and cut to the room, since only a block above malloc's
// threshold is sure to be mapped; the cut is made in place and the room held stays `room`.
bool MoveToMapping(QByteArray& part, qsizetype room) {
  if (!VIEWER_OWN_MAPPINGS) return false;
  QByteArray moved;
  moved.reserve(std::max(room, kAboveMapThreshold));
  quintptr begin = 0, end = 0;
  if (!OwnMapping(moved, begin, end)) return false;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // malloc's header has already touched the first page as a small one; made a huge page now, the
  // rest of its 2 MB does not fault page by page.
  ::madvise(reinterpret_cast<void*>(begin), size_t(std::min<quintptr>(end - begin, kHugePage)),
            kCollapse);
  moved.resize(room);
  moved.squeeze();
  std::memcpy(moved.data(), part.constData(), size_t(part.size()));
  moved.resize(part.size());
  part.swap(moved);
  return true;
}
#endif

// Room for `more` bytes after those of the part, which is to be `length` bytes long. The room
// doubles with what arrived, never beyond the length: a promise alone costs nothing. A long
// part moves into a mapping of its own once its room reaches a huge page, and then grows without
// a copy of its bytes (mremap).
void MakeRoom(QByteArray& part, qsizetype more, quint32 length) {
  const qsizetype needed = part.size() + more;
  if (needed <= part.capacity()) return;
  qsizetype room = std::min<qsizetype>(qsizetype(length), 2 * needed);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (qsizetype(length) >= kLong && room >= kHugePage) {
    room = WholeHugePages(room, needed);
    quintptr begin = 0, end = 0;
    if (!OwnMapping(part, begin, end) && MoveToMapping(part, room)) return;
    part.reserve(room);
    AdviseHugePages(part);
    return;
  }
#endif
  part.reserve(room);
}

}  // namespace

TFrameReader::TFrameReader(bool extended, quint32 maxPart)
    : FExtended(extended), FMaxPart(maxPart) {}

qint64 TFrameReader::Needed() const {
  switch (FPart) {
    case TPart::Header:
      // Word by word: each is judged as soon as it has come.
      return 4 - FHeaderFill % 4;
    case TPart::Json:
      return qint64(FJsonLength) - FCurrent.json.size();
    case TPart::File:
      return qint64(FFileLength) - FCurrent.file.size() - FFilePassed;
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
  QByteArray& part = CurrentPart();
  const qsizetype from = part.size();
  MakeRoom(part, qsizetype(size), FPart == TPart::File ? FFileLength : FJsonLength);
  part.resize(from + qsizetype(size));
  FRoomFrom = from;
  return part.data() + from;
}

void TFrameReader::Received(qint64 count) {
  if (FRoomFrom < 0) return;
  QByteArray& part = CurrentPart();
  const qsizetype from = FRoomFrom;
  FRoomFrom = -1;
  part.resize(from + qsizetype(std::clamp<qint64>(count, 0, part.size() - from)));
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
  CurrentPart().resize(FRoomFrom);
  FRoomFrom = -1;
}

// The part read so far has grown: on to the file, or the frame is whole.
void TFrameReader::PartGrown() {
  if (Needed() != 0) return;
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
