/*
 * Drives TTcpClient over real loopback sockets, mostly against a TFramePeer that plays scripted
 * steps. A typical test scripts the peer, connects, writes a frame built by PlainFrame or
 * ExtendedFrame, and takes the reply apart with ReadAnswer. FailureOf turns a raised exception
 * into a class name that can be compared, and TWorkLog records the begin, progress and end events
 * of a transfer. The later tests cover resets, cancelling from another thread and signals; their
 * signal counters are process-wide, so handlers are put back when a test ends.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtEndian>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/PTcpClient.h"
#include "support/FramePeer.h"

namespace {

QByteArray Word(quint32 value) { return Peer::Words({value}); }

// The length word counts UTF-8 bytes, not characters: {} gives 2, but a single ż inside the text
// adds 2 on its own.
QByteArray PlainFrame(const QString& json) {
  const QByteArray text = json.toUtf8();
  return Word(text.size()) + text;
}

// The first word counts everything after itself: the three further words (12 bytes), the text and
// the file. For {"id":2} without a file that is 8 + 0 + 12 = 20. The file comes last, so a caller
// can cut its bytes off the end and send them separately as a stream.
QByteArray ExtendedFrame(const QString& json, const QByteArray& file) {
  const QByteArray text = json.toUtf8();
  return Word(text.size() + file.size() + 12) + Word(0) + Word(text.size()) + Word(file.size()) +
         text + file;
}

// The i / 251 term keeps the bytes from repeating every 256, so a lost, doubled or swapped 64 KiB
// piece shows up in a comparison: byte 0 is 0, while byte 65536 is (458752 + 261) & 0xFF = 5.
QByteArray Pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The class name of what the action raised ("none" when nothing), with a socket error's code.
QString FailureOf(const std::function<void()>& action, int* code = nullptr) {
  // ESocketError has its own handler, placed first, because the error code is read from it. For
  // other failures code is left untouched, so callers set it to 0 beforehand and can then expect 0
  // for a graceful close.
  try {
    action();
  } catch (const ESocketError& e) {
    if (code) *code = e.ErrorCode();
    return e.ClassName();
  } catch (const Exception& e) {
    return e.ClassName();
  }
  return QStringLiteral("none");
}

// What ReadAnswer took from the connection; file stays empty with plain framing.
struct TAnswerRead {
  int zeroWords = 0;
  QString json;
  QByteArray file;
};

// Reads one answer frame, skipping zero words before its length.
TAnswerRead ReadAnswer(TTcpClient& client, TFramePeer::TFraming framing) {
  TAnswerRead answer;
  quint32 first = client.ReadUInt32();
  // The words 0, 0, 0, 41 give zeroWords 3 and leave 41 in first as the length. The guard stops
  // after 100 skipped words, so a peer that sends nothing but zeros cannot hold the test here.
  for (int guard = 0; first == 0 && guard < 100; ++guard) {
    ++answer.zeroWords;
    first = client.ReadUInt32();
  }
  if (framing == TFramePeer::TFraming::Plain) {
    answer.json = client.ReadString(first);
    return answer;
  }
  // With extended framing first holds the total, which is not used, and the word read here is
  // dropped. Both lengths must be taken before the text, since the words come ahead of it on the
  // wire.
  client.ReadUInt32();
  const quint32 jsonLength = client.ReadUInt32();
  const quint32 fileLength = client.ReadUInt32();
  answer.json = client.ReadString(jsonLength);
  QBuffer file(&answer.file);
  file.open(QIODevice::WriteOnly);
  client.ReadStream(file, fileLength);
  return answer;
}

// Records the work events of one client. The callbacks keep this object's address, so it must stay
// in place for as long as the client does work with them.
struct TWorkLog {
  QList<QString> events;
  QList<qint64> counts;  // progress counts in order

  void Attach(TTcpClient& client) {
    client.SetOnWorkBegin([this](TWorkMode mode, qint64 max) {
      events.append(
          QStringLiteral("begin %1 %2").arg(mode == TWorkMode::Read ? "read" : "write").arg(max));
    });
    client.SetOnWork([this](TWorkMode, qint64 count) { counts.append(count); });
    client.SetOnWorkEnd([this](TWorkMode mode) {
      events.append(QStringLiteral("end %1").arg(mode == TWorkMode::Read ? "read" : "write"));
    });
  }
  // The counts must rise strictly, so a repeated value fails: 65536, 65537 passes for a total of
  // 65537. With no counts the result is false even for a total of 0, so an empty transfer has to
  // be checked another way.
  bool CountsRiseTo(qint64 total) const {
    for (int i = 1; i < counts.size(); ++i)
      if (counts[i] <= counts[i - 1]) return false;
    return !counts.isEmpty() && counts.last() == total;
  }
};

}  // namespace

TEST(TcpClient, AnswersOfEveryShapeAreReadWhole) {
  const QString polish = QStringLiteral(R"({"data":{"msg":"Zażółć gęślą jaźń – ŁÓDŹ"}})");
  struct TCase {
    const char* name;
    TFramePeer::TFraming framing;
    TPeerStep step;
    int zeroWords;
  };
  const TCase cases[] = {
      {"plain", TFramePeer::TFraming::Plain, Peer::Answer(polish), 0},
      {"zero words first", TFramePeer::TFraming::Plain, Peer::Answer(polish).AfterZeroWords(3), 3},
      // Words and text split across many small segments.
      {"one byte at a time", TFramePeer::TFraming::Plain,
       Peer::Answer(polish).AfterZeroWords(1).InPieces(1, 1), 1},
      {"extended without file", TFramePeer::TFraming::Extended, Peer::Answer(polish), 0},
      {"extended with file in pieces", TFramePeer::TFraming::Extended,
       Peer::Answer(polish, Pattern(1000)).AfterZeroWords(2).InPieces(7, 1), 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFramePeer server(c.framing);
    server.Then(c.step);
    TTcpClient client;
    client.Connect(QStringLiteral("127.0.0.1"), server.Port());
    const QString request =
        QStringLiteral(R"({"id":1,"order":{"action":"select"},"user":"Łukasz"})");
    client.Write(c.framing == TFramePeer::TFraming::Plain ? PlainFrame(request)
                                                          : ExtendedFrame(request, {}));
    TAnswerRead answer = ReadAnswer(client, c.framing);
    EXPECT_EQ(answer.json, polish);
    EXPECT_EQ(answer.file, c.step.file);
    EXPECT_EQ(answer.zeroWords, c.zeroWords);
    EXPECT_TRUE(client.Connected());

    ASSERT_TRUE(server.WaitForFrames(1));
    const TPeerFrame frame = server.Frames()[0];
    EXPECT_EQ(frame.json, request);
    // With no file in the request, the extended total is the text plus the 12 bytes of the three
    // words that follow it.
    EXPECT_EQ(frame.header[0], c.framing == TFramePeer::TFraming::Plain
                                   ? request.toUtf8().size()
                                   : request.toUtf8().size() + 12);
    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
  }
}

TEST(TcpClient, HostNameResolvesToLoopback) {
  TFramePeer server;
  server.Then(Peer::Answer(QStringLiteral("{}")));
  TTcpClient client;
  client.Connect(QStringLiteral("localhost"), server.Port());
  // Host() has to give back the name passed to Connect, not the address it resolved to.
  EXPECT_EQ(client.Host(), QStringLiteral("localhost"));
  EXPECT_EQ(client.Port(), server.Port());
  client.Write(PlainFrame(QStringLiteral("{}")));
  EXPECT_EQ(ReadAnswer(client, TFramePeer::TFraming::Plain).json, QStringLiteral("{}"));
}

TEST(TcpClient, LargeFileBothWaysWithProgress) {
  // Neither size is a multiple of 64 KiB: the upload leaves 17 bytes over and the download 5, so
  // both transfers end in a short piece.
  const QByteArray upload = Pattern(3 * 1024 * 1024 + 17);
  const QByteArray download = Pattern(4 * 1024 * 1024 + 5);
  TFramePeer server(TFramePeer::TFraming::Extended);
  server.Then(Peer::Answer(QStringLiteral(R"({"data":{"success":1}})"), download));
  TTcpClient client;
  client.Connect(QStringLiteral("127.0.0.1"), server.Port());

  TWorkLog writing;
  writing.Attach(client);
  const QByteArray frame = ExtendedFrame(QStringLiteral(R"({"id":2})"), upload);
  client.Write(frame);
  EXPECT_EQ(writing.events, (QList<QString>{QStringLiteral("begin write %1").arg(frame.size()),
                                            QStringLiteral("end write")}));
  EXPECT_TRUE(writing.CountsRiseTo(frame.size()));
  // A single count equal to the total would also satisfy CountsRiseTo; this asks for progress
  // during the write as well.
  EXPECT_GT(writing.counts.size(), 1);

  client.ReadUInt32();
  client.ReadUInt32();
  const quint32 jsonLength = client.ReadUInt32();
  const quint32 fileLength = client.ReadUInt32();
  EXPECT_EQ(client.ReadString(jsonLength), QStringLiteral(R"({"data":{"success":1}})"));
  // Attached only after the header words and the text have been read, so the events and counts
  // below belong to the file part alone.
  TWorkLog reading;
  reading.Attach(client);
  QTemporaryFile target;
  ASSERT_TRUE(target.open());
  client.ReadStream(target, fileLength);
  EXPECT_EQ(reading.events, (QList<QString>{QStringLiteral("begin read %1").arg(download.size()),
                                            QStringLiteral("end read")}));
  EXPECT_TRUE(reading.CountsRiseTo(download.size()));
  // The download left the position at the end of the file, where readAll would return nothing.
  target.seek(0);
  EXPECT_EQ(target.readAll(), download);

  ASSERT_TRUE(server.WaitForFrames(1));
  const TPeerFrame received = server.Frames()[0];
  EXPECT_EQ(received.file, upload);
  // {"id":2} is 8 bytes and the upload 3145745, so the total word is 8 + 3145745 + 12 = 3145765.
  EXPECT_EQ(received.header,
            (QList<quint32>{quint32(8 + upload.size() + 12), 0, 8, quint32(upload.size())}));
  EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
}

TEST(TcpClient, AStreamIsWrittenInPiecesAsOneWorkAndAShortOneEndsTheConnection) {
  // Around the 64 KiB piece: the peer must get every byte of a file part sent from a stream.
  for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(65535), qsizetype(65536),
                         qsizetype(65537), qsizetype(3 * 65536 + 5)}) {
    SCOPED_TRACE(size);
    const QByteArray file = Pattern(size);
    const QByteArray frame = ExtendedFrame(QStringLiteral(R"({"id":2})"), file);
    TFramePeer server(TFramePeer::TFraming::Extended);
    server.Then(Peer::Answer(QStringLiteral("{}")));
    TTcpClient client;
    client.Connect(QStringLiteral("127.0.0.1"), server.Port());
    // Sends the words and the text without the file. The log is attached after this, so the work
    // it sees starts with the stream and its maximum is size, not the whole frame.
    client.Write(frame.first(frame.size() - size));
    TWorkLog writing;
    writing.Attach(client);
    QBuffer source;
    source.setData(file);
    source.open(QIODevice::ReadOnly);
    client.WriteStream(source, size);
    EXPECT_EQ(writing.events, (QList<QString>{QStringLiteral("begin write %1").arg(size),
                                              QStringLiteral("end write")}));
    if (size > 0) {
      EXPECT_TRUE(writing.CountsRiseTo(size));
    }
    // One progress event per started 64 KiB piece: size 0 gives none, 1 and 65536 give one, 65537
    // gives two, and 196613 gives four.
    EXPECT_EQ(writing.counts.size(), (size + 65535) / 65536);
    ASSERT_TRUE(server.WaitForFrames(1));
    EXPECT_TRUE(server.Frames()[0].file == file);
  }
  // A stream with fewer bytes than the header promised: the frame cannot be finished. The
  // header goes first so that the peer waits for the file instead of dropping a broken frame.
  TFramePeer server(TFramePeer::TFraming::Extended);
  server.Then(Peer::Answer(QStringLiteral("{}")));
  TTcpClient client;
  client.Connect(QStringLiteral("127.0.0.1"), server.Port());
  const QByteArray promised = ExtendedFrame(QStringLiteral(R"({"id":3})"), Pattern(100000));
  client.Write(promised.first(promised.size() - 100000));
  QBuffer source;
  source.setData(Pattern(70000));
  source.open(QIODevice::ReadOnly);
  TWorkLog writing;
  writing.Attach(client);
  // The source runs out 30000 bytes early, after one full piece and 4464 bytes more. The peer
  // would take anything sent next as the rest of the file, so the client must drop the connection,
  // and it still has to report the end of the work.
  EXPECT_EQ(FailureOf([&] { client.WriteStream(source, 100000); }), QStringLiteral("Exception"));
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(writing.events.last(), QStringLiteral("end write"));
}

TEST(TcpClient, EndingTheWorkEarlyStopsItsEvents) {
  TFramePeer server;
  // Each ą takes two bytes, so the answer is 600 bytes of text sent in pieces of 100, which leaves
  // room for further progress events after the first.
  const QString text = QString(300, QChar(u'ą'));
  server.Then(Peer::Answer(text).InPieces(100, 2));
  TTcpClient client;
  client.Connect(QStringLiteral("127.0.0.1"), server.Port());
  client.Write(PlainFrame(QStringLiteral("{}")));
  int progress = 0;
  int ends = 0;
  client.SetOnWork([&](TWorkMode mode, qint64) {
    ++progress;
    // Ends the work from inside its own progress callback. The read must still deliver the whole
    // text, but without more progress and without a second end event when it finishes.
    client.EndWork(mode);
  });
  client.SetOnWorkEnd([&](TWorkMode) { ++ends; });
  const quint32 length = client.ReadUInt32();
  EXPECT_EQ(client.ReadString(length), text);
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(ends, 1);
}

TEST(TcpClient, BrokenAnswersRaiseTheKindOfTheirFailure) {
  const QString json = QStringLiteral(R"({"data":{"msg":"żółw"}})");
  const auto readAnswer = [](TTcpClient& client) {
    ReadAnswer(client, TFramePeer::TFraming::Plain);
  };
  struct TCase {
    const char* name;
    TPeerStep step;
    bool writeFirst;  // no request before a connection dropped at accept
    QString kind;
    int code;
  };
  // The number given to CloseMidAnswer is how many bytes go out before the close: 2 stops within
  // the four-byte length, 4 + 12 stops twelve bytes into the text. The garbage case has its first
  // four characters read as a length, over 1.6 billion in either byte order, so the read is still
  // waiting when the connection closes. An orderly close and a reset differ in kind: only the
  // reset carries ECONNRESET.
  const TCase cases[] = {
      {"closed before the answer", Peer::CloseBeforeAnswer(), true, "EConnClosedGracefully", 0},
      {"closed inside the length", Peer::CloseMidAnswer(json, 2), true, "EConnClosedGracefully", 0},
      {"closed inside the text", Peer::CloseMidAnswer(json, 4 + 12), true, "EConnClosedGracefully",
       0},
      {"closed after zero words", Peer::CloseMidAnswer(json, 8).AfterZeroWords(2), true,
       "EConnClosedGracefully", 0},
      {"dropped at accept", Peer::DropOnAccept(), false, "EConnClosedGracefully", 0},
      {"garbage length", Peer::Garbage("{\"id\":1}"), true, "EConnClosedGracefully", 0},
      {"reset before the answer", Peer::CloseBeforeAnswer().WithReset(), true, "ESocketError",
       ECONNRESET},
      {"reset inside the text", Peer::CloseMidAnswer(json, 10).WithReset(), true, "ESocketError",
       ECONNRESET},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFramePeer server;
    server.Then(c.step);
    TTcpClient client;
    client.Connect(QStringLiteral("127.0.0.1"), server.Port());
    if (c.writeFirst) client.Write(PlainFrame(QStringLiteral("{}")));
    int code = 0;
    EXPECT_EQ(FailureOf([&] { readAnswer(client); }, &code), c.kind);
    EXPECT_EQ(code, c.code);
    // The lost connection shows, and nothing more goes through it.
    EXPECT_FALSE(client.Connected());
    // Once the loss has been noticed, further calls raise a plain Exception rather than a socket
    // kind, which tells use of a closed client apart from a fresh network failure.
    EXPECT_EQ(FailureOf([&] { client.ReadUInt32(); }), QStringLiteral("Exception"));
    EXPECT_EQ(FailureOf([&] { client.Write("x"); }), QStringLiteral("Exception"));
  }
}

TEST(TcpClient, RefusedConnectionIsASocketErrorWithItsCode) {
  // A bound socket that does not listen refuses, and keeps its port from being reused meanwhile.
  int bound = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(bound, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The port was 0 at bind, so the kernel picked a free one; this call writes it back into
  // address, in network byte order.
  ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);

  TTcpClient client;
  int code = 0;
  EXPECT_EQ(FailureOf([&] { client.Connect(QStringLiteral("127.0.0.1"), ntohs(address.sin_port)); },
                      &code),
            QStringLiteral("ESocketError"));
  EXPECT_EQ(code, ECONNREFUSED);
  EXPECT_FALSE(client.Connected());
  ::close(bound);
}

namespace {

// Both counters are at namespace scope because a signal handler is a plain function pointer and
// its lambda cannot capture anything. They are atomic since a handler runs on whichever thread
// gets the signal.
std::atomic<int> pipeSignals{0};
std::atomic<int> userSignals{0};

// Counts SIGPIPE instead of dying of it, for as long as it lives.
class TSigpipeCounter {
public:
  TSigpipeCounter() {
    // The count is shared, so making a second counter while one is alive would wipe the first
    // one's result.
    pipeSignals = 0;
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++pipeSignals; };
    sigemptyset(&counting.sa_mask);
    ::sigaction(SIGPIPE, &counting, &FPrevious);
  }
  ~TSigpipeCounter() { ::sigaction(SIGPIPE, &FPrevious, nullptr); }

private:
  struct sigaction FPrevious {};
};

// A loopback listener that accepts nothing and reads nothing: writes to it fill the socket
// buffers and then block.
class TDeafListener {
public:
  // The kernel completes the handshake for connections waiting in the backlog, so a client's
  // Connect succeeds although accept is never called.
  TDeafListener() {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(FSocket, 1);
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
  }
  ~TDeafListener() { ::close(FSocket); }
  int Port() const { return FPort; }

private:
  int FSocket = -1;
  int FPort = 0;
};

}  // namespace

TEST(TcpClient, WritingToAPeerThatWentAwayFailsWithoutSigpipe) {
  TSigpipeCounter sigpipe;
  for (bool duringTheWrite : {true, false}) {
    SCOPED_TRACE(duringTheWrite ? "reset during a large write" : "reset after the last answer");
    TFramePeer server;
    TTcpClient client;
    client.Connect(QStringLiteral("127.0.0.1"), server.Port());
    QByteArray request;
    if (duringTheWrite) {
      server.Then(Peer::ResetWhileReading(1000));
      // Far more than the socket buffers hold: the write still runs when the peer resets.
      request = ExtendedFrame(QStringLiteral("{}"), Pattern(32 * 1024 * 1024));
    } else {
      server.Then(Peer::Answer(QStringLiteral("{}")).ThenReset());
      client.Write(PlainFrame(QStringLiteral("{}")));
      ReadAnswer(client, TFramePeer::TFraming::Plain);
      // The reset must have happened before the next write. Otherwise the kernel could still
      // accept the small request into its buffer and the write would succeed.
      ASSERT_TRUE(server.WaitForClosedConnections(1));
      request = PlainFrame(QStringLiteral(R"({"next":1})"));
    }
    TWorkLog work;
    work.Attach(client);
    int code = 0;
    EXPECT_EQ(FailureOf([&] { client.Write(request); }, &code), QStringLiteral("ESocketError"));
    // Either code is right: the kernel reports ECONNRESET while the reset is still pending on the
    // socket, and EPIPE once the connection is already known to be closed.
    EXPECT_TRUE(code == EPIPE || code == ECONNRESET) << code;
    EXPECT_FALSE(client.Connected());
    // A progress bar shown for the write is hidden again.
    EXPECT_EQ(work.events.last(), QStringLiteral("end write"));
  }
  EXPECT_EQ(pipeSignals.load(), 0);
}

// Cancelling a transfer disconnects the client from another thread while it is blocked.
TEST(TcpClient, DisconnectFromAnotherThreadEndsBlockedWork) {
  TSigpipeCounter sigpipe;
  TFramePeer server;
  // The delay is longer than the 3000 ms limit checked below, so a read that ended only because
  // the answer arrived would fail the test.
  server.Then(Peer::Answer(QStringLiteral("{}")).Delayed(4000));
  TDeafListener deaf;
  struct TCase {
    const char* name;
    int port;
    std::function<void(TTcpClient&)> work;
  };
  const QByteArray large = Pattern(32 * 1024 * 1024);
  const TCase cases[] = {
      {"read", server.Port(),
       [](TTcpClient& client) {
         client.Write(PlainFrame(QStringLiteral("{}")));
         client.ReadUInt32();
       }},
      {"write", deaf.Port(), [&](TTcpClient& client) { client.Write(large); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTcpClient client;
    client.Connect(QStringLiteral("127.0.0.1"), c.port);
    std::thread canceller([&] {
      // Gives the main thread time to block in its read or write before the connection is cut.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      client.Disconnect();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(FailureOf([&] { c.work(client); }), QStringLiteral("Exception"));
    EXPECT_LT(elapsed.elapsed(), 3000);
    // The thread uses client by reference and must be joined before the client is destroyed.
    // Destroying an unjoined std::thread would also end the process, so nothing between its start
    // and this line may return early.
    canceller.join();
    EXPECT_FALSE(client.Connected());
  }
  EXPECT_EQ(pipeSignals.load(), 0);
}

TEST(TcpClient, AStreamThatRefusesTheBytesEndsTheConnection) {
  TFramePeer server(TFramePeer::TFraming::Extended);
  server.Then(Peer::Answer(QStringLiteral("{}"), Pattern(5000)));
  TTcpClient client;
  client.Connect(QStringLiteral("127.0.0.1"), server.Port());
  client.Write(ExtendedFrame(QStringLiteral("{}"), {}));
  // Four header words and the two bytes of {} are consumed first, which leaves the connection
  // exactly at the start of the file part.
  for (int i = 0; i < 4; ++i) client.ReadUInt32();
  client.ReadString(2);
  QByteArray held;
  QBuffer readOnly(&held);
  // A QBuffer opened for reading only fails each write, which stands for a target that cannot
  // store the data.
  readOnly.open(QIODevice::ReadOnly);
  EXPECT_EQ(FailureOf([&] { client.ReadStream(readOnly, 5000); }), QStringLiteral("Exception"));
  // The rest of the file part is still on the way; the frame position is lost.
  EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, SignalsDuringABlockedReadDoNotBreakIt) {
  struct sigaction counting {};
  struct sigaction previous {};
  counting.sa_handler = [](int) { ++userSignals; };
  sigemptyset(&counting.sa_mask);
  counting.sa_flags = 0;  // no SA_RESTART: the read sees EINTR
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &previous), 0);

  TFramePeer server;
  const QString text = QStringLiteral(R"({"msg":"ćma"})");
  server.Then(Peer::Answer(text).Delayed(400));
  TTcpClient client;
  client.Connect(QStringLiteral("127.0.0.1"), server.Port());
  client.Write(PlainFrame(QStringLiteral("{}")));
  const pthread_t reader = ::pthread_self();
  // The signals go out about 80, 160 and 240 ms after this thread starts, while the answer is held
  // back for 400. pthread_kill aims them at the reading thread; a signal sent to the process could
  // land on another one.
  std::thread interrupter([reader] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      ::pthread_kill(reader, SIGUSR1);
    }
  });
  QString answer;
  EXPECT_EQ(FailureOf([&] { answer = ReadAnswer(client, TFramePeer::TFraming::Plain).json; }),
            QStringLiteral("none"));
  // Joined before the old handler is restored, because a late SIGUSR1 under the default action
  // would kill the process.
  interrupter.join();
  EXPECT_EQ(answer, text);
  // Shows that the read really was interrupted. The exact number is not checked, as equal signals
  // can merge while one is pending.
  EXPECT_GT(userSignals.load(), 0);
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST(TcpClient, PeerServesConnectionsOneAfterAnother) {
  TFramePeer server;
  // One step per connection: the first is answered and closed, the second dropped without a
  // request, the third answered and left open.
  server.Script({Peer::Answer(QStringLiteral(R"({"n":1})")).ThenClose(), Peer::DropOnAccept(),
                 Peer::Answer(QStringLiteral(R"({"n":2})"))});
  {
    TTcpClient first;
    first.Connect(QStringLiteral("127.0.0.1"), server.Port());
    first.Write(PlainFrame(QStringLiteral(R"({"login":"a"})")));
    EXPECT_EQ(ReadAnswer(first, TFramePeer::TFraming::Plain).json, QStringLiteral(R"({"n":1})"));
    EXPECT_EQ(FailureOf([&] { first.ReadUInt32(); }), QStringLiteral("EConnClosedGracefully"));
  }
  {
    TTcpClient dropped;
    dropped.Connect(QStringLiteral("127.0.0.1"), server.Port());
    EXPECT_EQ(FailureOf([&] { dropped.ReadUInt32(); }), QStringLiteral("EConnClosedGracefully"));
  }
  TTcpClient third;
  third.Connect(QStringLiteral("127.0.0.1"), server.Port());
  third.Write(PlainFrame(QStringLiteral(R"({"login":"b"})")));
  EXPECT_EQ(ReadAnswer(third, TFramePeer::TFraming::Plain).json, QStringLiteral(R"({"n":2})"));
  EXPECT_TRUE(server.WaitScriptDone());

  // A request the script does not expect is answered by closing, and reported.
  third.Write(PlainFrame(QStringLiteral(R"({"extra":1})")));
  EXPECT_EQ(FailureOf([&] { third.ReadUInt32(); }), QStringLiteral("EConnClosedGracefully"));
  ASSERT_TRUE(server.WaitForFrames(3));
  const QList<TPeerFrame> frames = server.Frames();
  EXPECT_EQ(frames[0].connection, 1);
  // Connections are numbered from 1, and the dropped one uses up number 2 without leaving a frame,
  // so the second frame belongs to connection 3.
  EXPECT_EQ(frames[1].connection, 3);
  EXPECT_EQ(frames[1].json, QStringLiteral(R"({"login":"b"})"));
  EXPECT_EQ(server.Connections(), 3);
  EXPECT_EQ(server.Errors().size(), 1);
}
