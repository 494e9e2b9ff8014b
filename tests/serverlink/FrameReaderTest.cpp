#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "serverlink/FrameReader.h"
#include "support/FramePeer.h"

namespace {

using Peer::Words;

QByteArray Plain(const QByteArray& json) { return Words({quint32(json.size())}) + json; }

QByteArray Extended(const QByteArray& json, const QByteArray& file = {}) {
  const quint32 j = quint32(json.size());
  const quint32 f = quint32(file.size());
  return Words({j + f + 12, 0, j, f}) + json + file;
}

struct TFed {
  QList<TFrameReader::TFrame> frames;
  std::optional<QString> error;
};

// Feeds the bytes in pieces of `piece` bytes and collects what comes out.
TFed FeedInPieces(bool extended, const QByteArray& bytes, qsizetype piece) {
  TFrameReader reader(extended);
  TFed fed;
  try {
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
      reader.Feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
      TFrameReader::TFrame frame;
      while (reader.NextFrame(frame)) fed.frames.append(frame);
    }
  } catch (const EFrameError& e) {
    fed.error = e.Message();
    // Frames completed before the fault are still handed out.
    TFrameReader::TFrame frame;
    while (reader.NextFrame(frame)) fed.frames.append(frame);
  }
  return fed;
}

TEST(FrameReader, FramesAndBrokenHeadersWhateverTheChunks) {
  const QByteArray json = R"({"id":1,"data":{"success":1}})";
  const QByteArray file("pdf\0\xff", 5);
  struct Case {
    const char* name;
    bool extended;
    QByteArray bytes;
    QList<QPair<QByteArray, QByteArray>> frames;  // json, file
    const char* error;                            // start of the error message, or nullptr
  } cases[] = {
      {"plain after zero words", false, Words({0, 0}) + Plain(json), {{json, {}}}, nullptr},
      {"plain back to back",
       false,
       Plain(json) + Words({0}) + Plain("{}"),
       {{json, {}}, {"{}", {}}},
       nullptr},
      {"extended with a file",
       true,
       Words({0}) + Extended(json, file) + Extended("{}"),
       {{json, file}, {"{}", {}}},
       nullptr},
      {"extended, empty", true, Extended(""), {{{}, {}}}, nullptr},
      {"plain, longer than taken",
       false,
       Words({0x40000001u}) + json,
       {},
       "Nieprawidłowa długość odpowiedzi serwera: 1073741825"},
      {"extended, an HTTP text",
       true,
       "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
       {},
       "Nieprawidłowy nagłówek odpowiedzi serwera"},
      // Each word is judged as it comes: a peer that sends a little garbage and holds fails.
      {"extended, eight bytes of garbage and no more",
       true,
       "GARBAGE!",
       {},
       "Nieprawidłowy nagłówek odpowiedzi serwera: drugie słowo"},
      {"extended, a first word below 12 alone",
       true,
       Words({5}),
       {},
       "Nieprawidłowa długość ramki odpowiedzi serwera: 5"},
      {"extended, a first word beyond both parts alone",
       true,
       Words({0xFFFFFFF0u}),
       {},
       "Nieprawidłowa długość ramki odpowiedzi serwera: 4294967280"},
      {"extended, a JSON length beyond the first word, without the fourth",
       true,
       Words({100, 0, 200}),
       {},
       "Nieprawidłowa długość ramki odpowiedzi serwera: 100 mniej niż 200"},
      {"extended, first word off by one",
       true,
       Words({quint32(json.size()) + 13, 0, quint32(json.size()), 0}) + json,
       {},
       "Nieprawidłowa długość ramki odpowiedzi serwera"},
      {"extended, second word not 0",
       true,
       Words({quint32(json.size()) + 12, 7, quint32(json.size()), 0}) + json,
       {},
       "Nieprawidłowy nagłówek odpowiedzi serwera: drugie słowo 7"},
      {"extended, sum wraps round",
       true,
       Words({11, 0, 0xFFFFFFFFu, 0}),
       {},
       "Nieprawidłowa długość ramki"},
      {"extended, JSON longer than taken",
       true,
       Words({0x50000000u + 12, 0, 0x50000000u, 0}),
       {},
       "Nieprawidłowa długość danych w odpowiedzi serwera"},
      {"extended, file longer than taken",
       true,
       Words({0x50000000u + 14, 0, 2, 0x50000000u}),
       {},
       "Nieprawidłowa długość pliku w odpowiedzi serwera"},
      {"a good frame, then garbage",
       true,
       Extended(json) + "<html><body>nie</body></html>",
       {{json, {}}},
       "Nieprawidłowy nagłówek odpowiedzi serwera"},
  };
  for (const Case& c : cases) {
    for (qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(1) << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const TFed fed = FeedInPieces(c.extended, c.bytes, piece);
      ASSERT_EQ(fed.frames.size(), c.frames.size());
      for (int i = 0; i < fed.frames.size(); ++i) {
        EXPECT_EQ(fed.frames[i].json, c.frames[i].first);
        EXPECT_EQ(fed.frames[i].file, c.frames[i].second);
      }
      if (c.error) {
        ASSERT_TRUE(fed.error.has_value());
        EXPECT_TRUE(fed.error->startsWith(QString::fromUtf8(c.error))) << fed.error->toStdString();
      } else {
        EXPECT_FALSE(fed.error.has_value()) << fed.error->toStdString();
      }
    }
  }
}

TEST(FrameReader, OutOfStepStaysOutOfStep) {
  TFrameReader reader(true);
  EXPECT_THROW(reader.Feed(QByteArrayView("GET / HTTP/1.1\r\n")), EFrameError);
  EXPECT_THROW(reader.Feed(Extended("{}")), EFrameError);
  TFrameReader::TFrame frame;
  EXPECT_FALSE(reader.NextFrame(frame));
}

TEST(FrameReader, MemoryFollowsTheBytesReceivedNotThePromise) {
  TFrameReader reader(false);
  reader.Feed(Words({TFrameReader::MaxPart}));
  EXPECT_EQ(reader.Part(), TFrameReader::TPart::Json);
  EXPECT_EQ(reader.Needed(), qint64(TFrameReader::MaxPart));
  const QByteArray block(64 * 1024, 'x');
  for (int i = 0; i < 16; ++i) reader.Feed(block);
  EXPECT_EQ(reader.Needed(), qint64(TFrameReader::MaxPart) - 16 * block.size());
  EXPECT_LE(reader.Held(), 4 * 16 * block.size());
}

// Received as the link receives: header words fed, the parts received straight into the frame's
// own room, the bytes arriving cut at `cut` (and at every 1 << 20 after it); a receive may bring
// fewer bytes than the room asked for.
TFed ReceiveInPlace(bool extended, const QByteArray& bytes, qsizetype cut, bool shortReceives) {
  TFrameReader reader(extended);
  TFed fed;
  auto take = [&](TFrameReader::TFrame& frame) {
    while (reader.NextFrame(frame)) fed.frames.append(frame);
  };
  qsizetype at = 0;
  try {
    while (at < bytes.size()) {
      const qsizetype arrived = at < cut ? cut : bytes.size();
      const qsizetype wanted = std::min<qsizetype>(reader.Needed(), arrived - at);
      if (reader.Part() == TFrameReader::TPart::Header) {
        reader.Feed(QByteArrayView(bytes).sliced(at, wanted));
        at += wanted;
      } else {
        char* room = reader.Room(wanted);
        const qsizetype got = shortReceives && wanted > 1 ? wanted / 2 : wanted;
        std::memcpy(room, bytes.constData() + at, size_t(got));
        // Bytes past those received must never count: scribble over them.
        std::memset(room + got, '#', size_t(wanted - got));
        reader.Received(got);
        at += got;
      }
      TFrameReader::TFrame frame;
      take(frame);
    }
  } catch (const EFrameError& e) {
    fed.error = e.Message();
    TFrameReader::TFrame frame;
    take(frame);
  }
  return fed;
}

// A long part grows as it arrives: whatever the pieces, its bytes come out as they went in, and
// the room held is never more than twice what arrived nor more than the part's length. A part of
// some megabytes moves from the common heap to a mapping of its own on the way; lengths around
// whole huge pages, fed and received in place with receives that bring less than asked.
TEST(FrameReader, LongPartsArriveWholeWithRoomFollowingTheBytes) {
  const auto textOf = [](qsizetype size) {
    QByteArray text(size, Qt::Uninitialized);
    char* at = text.data();
    for (qsizetype i = 0; i < size; ++i) at[i] = char('a' + (i * 7 + i / 4099) % 26);
    return text;
  };
  const QByteArray json = textOf(3 * 1024 * 1024 + 17);
  const QByteArray longJson = textOf(40 * 1024 * 1024 + 5);
  const QByteArray pastFour = textOf(4 * 1024 * 1024 + 1);
  const QByteArray wholeHugePages = textOf(6 * 1024 * 1024);
  const QByteArray pageShort = textOf(6 * 1024 * 1024 - 4096);
  const QByteArray file(5 * 1024 * 1024 + 3, '\xfe');
  struct Case {
    const char* name;
    bool extended;
    qsizetype piece;
    const QByteArray& json;
  } cases[] = {
      {"plain, odd pieces", false, 4093, json},
      {"plain, socket-sized pieces", false, 64 * 1024, json},
      {"plain, at once", false, 8 * 1024 * 1024, json},
      {"extended, odd pieces", true, 100003, json},
      {"long, socket-sized pieces", false, 64 * 1024, longJson},
      {"long and extended, odd pieces", true, 1000003, longJson},
      {"just past 4 MB, socket-sized pieces", false, 64 * 1024, pastFour},
      {"whole huge pages, odd pieces", true, 300007, wholeHugePages},
      {"a page short of whole huge pages, socket-sized pieces", false, 64 * 1024, pageShort},
      {"a page short of whole huge pages, at once", false, 8 * 1024 * 1024, pageShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = c.extended ? Extended(c.json, file) : Plain(c.json);
    TFrameReader reader(c.extended);
    TFrameReader::TFrame frame;
    for (qsizetype at = 0; at < bytes.size(); at += c.piece) {
      const qsizetype piece = std::min(c.piece, bytes.size() - at);
      reader.Feed(QByteArrayView(bytes).sliced(at, piece));
      EXPECT_LE(reader.Held(), 2 * (at + piece));
      EXPECT_LE(reader.Held(), c.json.size() + file.size());
    }
    ASSERT_TRUE(reader.NextFrame(frame));
    EXPECT_TRUE(frame.json == c.json);
    EXPECT_TRUE(frame.file == (c.extended ? file : QByteArray()));
    EXPECT_FALSE(reader.NextFrame(frame));
    const TFed received = ReceiveInPlace(c.extended, bytes, c.piece, true);
    EXPECT_FALSE(received.error.has_value());
    ASSERT_EQ(received.frames.size(), 1);
    EXPECT_TRUE(received.frames[0].json == c.json);
    EXPECT_TRUE(received.frames[0].file == (c.extended ? file : QByteArray()));
  }
}

// Whatever byte the bytes are cut at (inside a header word, inside a letter of two or three
// bytes, inside an escape, between the JSON and the file), the frames come out as sent, and a
// header that breaks the rules after a good frame fails as it does when fed.
TEST(FrameReader, FramesReceivedInPlaceWhereverTheBytesAreCut) {
  const QByteArray json =
      R"({"id":1,"data":{"7":{"id":7,"nazwa":"Zażółć \"gęślą\" jaźń","uwagi":"„Ź”\n\u0105\\"}}})";
  const QByteArray file("pdf\0\xff\xc5", 6);
  struct Case {
    const char* name;
    bool extended;
    QByteArray bytes;
    QList<QPair<QByteArray, QByteArray>> frames;
    const char* error;
  } cases[] = {
      {"plain, two frames",
       false,
       Plain(json) + Words({0}) + Plain(json),
       {{json, {}}, {json, {}}},
       nullptr},
      {"extended with a file, then without",
       true,
       Extended(json, file) + Extended(json),
       {{json, file}, {json, {}}},
       nullptr},
      {"extended, a file alone", true, Extended({}, file), {{{}, file}}, nullptr},
      {"a good frame, then a broken header",
       true,
       Extended(json) + Words({quint32(json.size()) + 12, 9, quint32(json.size()), 0}) + json,
       {{json, {}}},
       "Nieprawidłowy nagłówek odpowiedzi serwera: drugie słowo 9"},
  };
  for (const Case& c : cases) {
    for (bool shortReceives : {false, true}) {
      for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE(std::string(c.name) + ", cut at " + std::to_string(cut) +
                     (shortReceives ? ", short receives" : ""));
        const TFed fed = ReceiveInPlace(c.extended, c.bytes, cut, shortReceives);
        ASSERT_EQ(fed.frames.size(), c.frames.size());
        for (int i = 0; i < fed.frames.size(); ++i) {
          EXPECT_EQ(fed.frames[i].json, c.frames[i].first);
          EXPECT_EQ(fed.frames[i].file, c.frames[i].second);
        }
        if (c.error) {
          ASSERT_TRUE(fed.error.has_value());
          EXPECT_TRUE(fed.error->startsWith(QString::fromUtf8(c.error)))
              << fed.error->toStdString();
        } else {
          EXPECT_FALSE(fed.error.has_value()) << fed.error->toStdString();
        }
      }
    }
  }
}

// The mapping holding an address as /proc/self/smaps lists it: its bounds and its flags.
struct TMappingSeen {
  quintptr from = 0, to = 0;
  QList<QByteArray> flags;
};

TMappingSeen MappingHolding(const void* at) {
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return {};
  const auto address = reinterpret_cast<quintptr>(at);
  TMappingSeen seen;
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype space = line.indexOf(' ');
    bool fromOk = false, toOk = false;
    if (dash > 0 && space > dash) {
      const quintptr from = line.left(dash).toULongLong(&fromOk, 16);
      const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
      if (fromOk && toOk) {
        inside = from <= address && address < to;
        if (inside) seen = {from, to, {}};
        continue;
      }
    }
    if (inside && line.startsWith("VmFlags:")) {
      seen.flags = line.mid(8).simplified().split(' ');
      return seen;
    }
  }
  return {};
}

// A long part is received into a mapping advised for huge pages, whatever the heap has free when
// it starts: with a free block larger than the part in the heap, malloc would serve the part's
// room from there, and the part would grow in the heap by copies. The mapping stays a whole
// number of huge pages to the end, since one of another length that moves as it grows loses its
// huge pages. The frame's bytes come out as they went in and grow and go as any array's.
TEST(FrameReader, ALongPartIsReceivedIntoAMappingAdvisedForHugePages) {
  if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
    GTEST_SKIP() << "the system has no huge pages to advise";
  constexpr quintptr kHugePage = 2 * 1024 * 1024;
  QByteArray json(24 * 1024 * 1024 + 7, Qt::Uninitialized);
  for (qsizetype i = 0; i < json.size(); ++i) json[i] = char('a' + (i * 13 + i / 4093) % 26);
  const QByteArray bytes = Plain(json);
  struct Case {
    const char* name;
    qsizetype freeInHeap;
  } cases[] = {
      {"the heap as it is", 0},
      {"a free block larger than the part in the heap", 96 * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blocks below malloc's threshold sit side by side in its heap; freed together but the last
    // one, they make one free block that stays there.
    std::vector<void*> blocks;
    for (qsizetype held = 0; held < c.freeInHeap; held += 64 * 1024)
      blocks.push_back(std::malloc(64 * 1024));
    void* kept = blocks.empty() ? nullptr : *std::max_element(blocks.begin(), blocks.end());
    for (void* block : blocks)
      if (block != kept) std::free(block);
    TFrameReader reader(false);
    reader.Feed(QByteArrayView(bytes).first(4));
    TMappingSeen early, last;
    for (qsizetype at = 4; at < bytes.size();) {
      const qsizetype wanted = std::min<qsizetype>(reader.Needed(), 64 * 1024);
      char* room = reader.Room(wanted);
      std::memcpy(room, bytes.constData() + at, size_t(wanted));
      if (at > 8 * 1024 * 1024 && early.flags.isEmpty()) early = MappingHolding(room);
      if (at + wanted == bytes.size()) last = MappingHolding(room);
      reader.Received(wanted);
      at += wanted;
    }
    std::free(kept);
    EXPECT_TRUE(early.flags.contains("hg")) << early.flags.join(' ').constData();
    EXPECT_TRUE(last.flags.contains("hg")) << last.flags.join(' ').constData();
    EXPECT_EQ((last.to - last.from) % kHugePage, 0u);
    TFrameReader::TFrame frame;
    ASSERT_TRUE(reader.NextFrame(frame));
    EXPECT_TRUE(frame.json == json);
    frame.json.append("tail", 4);
    EXPECT_TRUE(frame.json.startsWith(json) && frame.json.endsWith("tail"));
    EXPECT_EQ(frame.json.constData()[frame.json.size()], '\0');
  }
}

// Room given and never received into (a receive that failed or was interrupted) holds nothing
// of the frame: the next bytes, fed or received, follow those received before it.
TEST(FrameReader, RoomNeverReceivedIntoCountsNothing) {
  const QByteArray json = R"({"id":1,"data":{"nazwa":"Łódź"}})";
  for (bool fedAfter : {false, true}) {
    SCOPED_TRACE(fedAfter ? "fed after" : "received after");
    TFrameReader reader(false);
    reader.Feed(Words({quint32(json.size())}));
    std::memcpy(reader.Room(5), json.constData(), 5);
    reader.Received(5);
    std::memset(reader.Room(reader.Needed()), '#', size_t(reader.Needed()));
    const QByteArray rest = json.sliced(5);
    if (fedAfter) {
      reader.Feed(rest);
    } else {
      char* room = reader.Room(rest.size());
      std::memcpy(room, rest.constData(), size_t(rest.size()));
      reader.Received(rest.size());
    }
    TFrameReader::TFrame frame;
    ASSERT_TRUE(reader.NextFrame(frame));
    EXPECT_EQ(frame.json, json);
    EXPECT_EQ(reader.Part(), TFrameReader::TPart::Header);
    EXPECT_EQ(reader.Room(4), nullptr);
  }
}

TEST(FrameReader, AFilePartPassedOnIsCountedButNotHeld) {
  const QByteArray json = R"({"id":3,"data":{"success":1}})";
  const qint64 piece = 65536;
  // File lengths around the piece size, passed on in pieces of 64 KiB as a link does.
  for (qint64 length : {qint64(1), piece - 1, piece, piece + 1, 3 * piece}) {
    SCOPED_TRACE(length);
    TFrameReader reader(true);
    reader.Feed(
        Words({quint32(json.size() + length + 12), 0, quint32(json.size()), quint32(length)}) +
        json);
    ASSERT_EQ(reader.Part(), TFrameReader::TPart::File);
    qint64 passed = 0;
    while (reader.Part() == TFrameReader::TPart::File) {
      EXPECT_EQ(reader.Needed(), length - passed);
      const qint64 count = std::min(piece, reader.Needed());
      reader.PassFile(count);
      passed += count;
      EXPECT_LT(reader.Held(), 4096);
    }
    EXPECT_EQ(passed, length);
    EXPECT_EQ(reader.FilePassed(), length);
    // More than the part needs is not counted into the next frame.
    reader.PassFile(5);
    TFrameReader::TFrame frame;
    ASSERT_TRUE(reader.NextFrame(frame));
    EXPECT_EQ(frame.json, json);
    EXPECT_TRUE(frame.file.isEmpty());
    reader.Feed(Extended(json, "ab"));
    ASSERT_TRUE(reader.NextFrame(frame));
    EXPECT_EQ(frame.file, QByteArray("ab"));
  }
}

TEST(FrameReader, TheAnswerIdAtTheTopLevelOnly) {
  struct Case {
    const char* json;
    std::optional<qint64> id;
  } cases[] = {
      {R"({"id":5,"data":{}})", 5},
      {R"({ "id" : 17 })", 17},
      {R"({"id":"12","data":{}})", 12},
      {R"({"data":{"id":7,"x":[{"id":8}]},"id":9})", 9},
      {R"({"checksum":"\"id\":4","id":2})", 2},
      {R"({"isresponse":1,"data":{"id":3}})", std::nullopt},
      {R"({"id":"abc"})", std::nullopt},
      {R"({"id":)", std::nullopt},
      {"<to nie jest JSON> {\"id\":", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    qint64 id = -1;
    const bool found = FindAnswerId(QByteArrayView(c.json), id);
    EXPECT_EQ(found, c.id.has_value()) << c.json;
    if (found && c.id) {
      EXPECT_EQ(id, *c.id) << c.json;
    }
  }
}

TEST(FrameReader, WholeObjects) {
  const QByteArray deep = QByteArray(20, '[') + QByteArray(20, ']');
  struct Case {
    QByteArray json;
    bool whole;
  } cases[] = {
      {R"({"id":1,"data":{"a":"}"}})", true},
      {R"(  {"a":[1,{"b":"\"}"}]}  )", true},
      {R"({"id":1,"data":{"5":{"nazwa":"a)", false},
      {R"({"id":1,"data":{)", false},
      {"<html>", false},
      {"", false},
      {"{\"a\":" + deep + "}", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWholeJsonObject(c.json, 30), c.whole) << c.json.data();
  EXPECT_FALSE(IsWholeJsonObject("{\"a\":" + deep + "}", 10));
}

}  // namespace
