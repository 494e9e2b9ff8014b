/*
 * Runs real uploads and downloads over TCP against a scripted peer and checks the bytes that
 * arrive, the files left on disk, the progress reported and the count of running transfers. A
 * transfer test scripts the peer's answers, makes a link on the main thread, attaches a record to
 * the transfer's events and starts it. The test then pumps the main thread's events until the
 * record hears the end, and compares the peer's frames with the record and the counter. The script
 * has to be set before the transfer starts. One further test checks the JSON of an upload's row
 * with no transfer at all.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "LinkFixture.h"
#include "serverlink/FileTransfer.h"
#include "serverlink/PortSender.h"
#include "support/FramePeer.h"
#include "support/HeapBlocks.h"

namespace {

using TFraming = TFramePeer::TFraming;

// Scripted first for a new link: the link sends a frame of its own ahead of the transfer's order.
// That is why the order is looked for in frames[1] and not in frames[0].
const QString kOk = QStringLiteral(R"({"id":1,"isresponse":1,"data":{"success":1}})");
// The id 14502 is the row that an upload must report through GetFileRowId once it has succeeded.
const QString kInserted =
    QStringLiteral(R"({"id":1,"isresponse":1,"data":{"success":1,"id":14502}})");

// A transfer's worker marks itself when it fetches its link, so that the peer's own copies of
// the file are not counted.
thread_local bool tMeasured = false;

// The lambda reads a thread-local flag, so it answers for the thread that calls it. A false result
// means that blocks cannot be watched in this build, and the caller has to skip.
bool CountBlocks() {
  return HeapBlocks::Watch([] { return tMeasured; });
}

// A missing or unreadable file gives the same empty array as an empty file, so a comparison proves
// something only when the expected content is not empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's count as a stand-in manager keeps it: every value it was given.
class TCounter : public ITransferCounter {
public:
  int GetTransferCount() const override { return count; }
  void SetTransferCount(int value) override {
    count = value;
    // The history shows what the final count hides: {1, 0} is one step up and one down, while a
    // transfer that counted itself out twice would add a third value.
    seen.push_back(value);
  }
  int count = 0;
  std::vector<int> seen;
};

// What the main thread heard of one transfer, in order.
struct TRecord {
  QStringList events;
  // -1 means that Start has not been heard yet, and a step then has no upper bound to break.
  qint64 maximum = -1;
  // Starting below zero lets a first step at position 0 pass as in order.
  qint64 lastStep = -1;
  bool stepsInOrder = true;
  bool finished = false;

  // The handlers keep a pointer to this record, so it must stay in place and outlive the transfer.
  // The tests declare the record before the transfer, which destroys them in the right order.
  void Attach(TTcpTransportFile& transfer) {
    transfer.Events.BeginTransfer = [this] { events << QStringLiteral("begin"); };
    transfer.Events.Start = [this](qint64 maximum_) {
      events << QStringLiteral("start");
      maximum = maximum_;
    };
    transfer.Events.Step = [this](qint64 position) {
      // Repeating a position is allowed; going back or past the maximum is not. With a maximum of
      // 200000, the steps 65536, 65536, 131072 pass, while 200001 or a return to 65536 clears the
      // flag for good. Steps stay out of the event list, so tests can look at its last entries.
      if (position < lastStep || (maximum >= 0 && position > maximum)) stepsInOrder = false;
      lastStep = position;
    };
    transfer.Events.Finish = [this] { events << QStringLiteral("finish"); };
    transfer.Events.ShowServerError = [this](const QString& message, const QString&) {
      events << QStringLiteral("error: ") + message;
    };
    // Not to be confused with Finish above: "finish" is the panel going away, "finished" is the
    // end of the transfer, and the latter sets the flag that the tests wait for.
    transfer.Events.Finished = [this](TTcpTransportFile&) {
      events << QStringLiteral("finished");
      finished = true;
    };
  }
};

class FileTransferTest : public LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The download test looks for this table name in the JSON of its order.
    options[54] = std::make_shared<TTestOption>(54, QStringLiteral("sys_file"));
    ASSERT_TRUE(files.isValid());
    peer = std::make_unique<TFramePeer>(TFraming::Extended);
    // The peer has to exist first, since its port goes into the settings that the links use.
    UseSettings(peer->Port(), false);
  }
  void TearDown() override {
    // The links go while the peer and the base fixture's state are still there.
    links.clear();
    LinkTest::TearDown();
  }

  // A background link of its own to the peer for each transfer, made here on the main thread.
  // The peer serves one connection at a time: the links before are cut unless kept.
  std::function<TPortSender*()> NewLinkProvider(bool keepEarlier = false) {
    if (!keepEarlier)
      for (const auto& earlier : links) earlier->AbortConnection();
    links.push_back(TPortSender::CreateSecondary(true));
    TPortSender* link = links.back().get();
    // The lambda holds a plain pointer; the fixture owns the link until TearDown, which comes
    // after the transfers local to a test body are gone.
    return [link] { return link; };
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile closes as it leaves scope, so the bytes are written out before the caller can use
    // the path.
    return path;
  }
  // Runs the main thread's events until the condition holds.
  static bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any event.
    while (!condition()) {
      if (waited.elapsed() > timeoutMs) return false;
      // Returns early when nothing is pending, so the loop polls; the 10 ms cap lets the condition
      // and the timeout be looked at again during a flood of events.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  std::unique_ptr<TFramePeer> peer;
  std::vector<std::unique_ptr<TPortSender>> links;
  QTemporaryDir files;
};

TEST_F(FileTransferTest, TheUploadRowNamesTheFileItsTypeAndSizeEscaped) {
  // Day, month, hour, minute and second are single digits, so a missing leading zero would show in
  // the description.
  const QDateTime when(QDate(2026, 3, 9), QTime(8, 5, 7));
  struct TCase {
    QString name;
    qint64 bytes;
    QString fileNameJson;
    // The size is the whole KB plus one: 3000 bytes give 2 + 1 = 3, exactly 1024 give 1 + 1 = 2,
    // and an empty file gives 1.
    QString sizeText;
  } const cases[] = {
      {QStringLiteral("dostawa.pdf"), 3000, QStringLiteral("dostawa.pdf"), QStringLiteral(" 3")},
      {QStringLiteral("pusty.pdf"), 0, QStringLiteral("pusty.pdf"), QStringLiteral(" 1")},
      {QStringLiteral("rowno.pdf"), 1024, QStringLiteral("rowno.pdf"), QStringLiteral(" 2")},
      {QStringLiteral("skan \"WZ\" 7.pdf"), 10, QStringLiteral("skan \\\"WZ\\\" 7.pdf"),
       QStringLiteral(" 1")},
      {QStringLiteral("a\\b.pdf"), 10, QStringLiteral("a\\\\b.pdf"), QStringLiteral(" 1")},
  };
  for (const TCase& c : cases) {
    const QString path = WriteFile(c.name, QByteArray(c.bytes, 'x'));
    EXPECT_EQ(
        TTCPSendFile::UploadRowJson(path, 7, when),
        QStringLiteral(R"({"row":{"name":"plik","filename":")") + c.fileNameJson +
            QStringLiteral(
                R"(","id_sys_file_resource_type":"7","description":"09.03.2026 08:05:07  Rozm.)") +
            c.sizeText + QStringLiteral(R"(KB"}})"))
        << c.name.toStdString();
  }
}

TEST_F(FileTransferTest, DownloadsArriveWholeAndOnlyTheFilePartMovesTheBar) {
  // One byte, both sides of a 64 KiB piece, and a file of 800 whole pieces.
  const qint64 sizes[] = {1, 65535, 65536, 65537, 50LL * 1024 * 1024};
  int index = 0;
  for (qint64 size : sizes) {
    ++index;
    QByteArray bytes(size, '\0');
    // i * 7 alone repeats every 256 bytes, which would make all 64 KiB pieces alike. Adding i /
    // 65536 shifts each piece by one: byte 0 is 0 and byte 65536 is 1, so neighbouring pieces that
    // were swapped or repeated change the hash.
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 65536) & 0xff);
    peer->Script({Peer::Answer(kOk), Peer::Answer(kOk, bytes)});
    // Nothing here creates cache/faktury, so the first download also proves that the transfer
    // makes the missing folders.
    const QString target = files.filePath(QStringLiteral("cache/faktury/%1.pdf").arg(size));
    TCounter counter;
    TRecord record;
    auto transfer = std::make_unique<TTCPRecvFile>(&counter, 0, target);
    transfer->LinkProvider = NewLinkProvider();
    transfer->SetFileRowId(14501);
    record.Attach(*transfer);
    transfer->Start();
    // Start counts the transfer before it returns; no event has been pumped yet.
    EXPECT_EQ(counter.count, 1);
    ASSERT_TRUE(PumpUntil([&] { return record.finished; })) << size;
    EXPECT_TRUE(transfer->IsSuccess()) << size << transfer->GetFailureText().toStdString();
    EXPECT_EQ(QCryptographicHash::hash(ReadAll(target), QCryptographicHash::Md5),
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5))
        << size;
    // The maximum is the length of the file part alone; the header and the JSON of the answer must
    // not be in it.
    EXPECT_EQ(record.maximum, size);
    EXPECT_EQ(record.lastStep, size);
    EXPECT_TRUE(record.stepsInOrder) << size;
    EXPECT_EQ(record.events.first(), QStringLiteral("begin"));
    EXPECT_EQ(record.events.count(QStringLiteral("start")), 1) << size;
    EXPECT_EQ(record.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(counter.seen, (std::vector<int>{1, 0}));
    // Nothing but the target is left in its folder.
    EXPECT_EQ(QDir(files.filePath(QStringLiteral("cache/faktury")))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
              index);
  }
  const QList<TPeerFrame> frames = peer->Frames();
  // Five downloads with two frames each, as the peer keeps its frames across scripts.
  ASSERT_EQ(frames.size(), 10);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("action":"get")")));
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("id":14501)")))
      << frames[1].json.toStdString();
  EXPECT_TRUE(frames[1].json.contains(QLatin1String("sys_file")));
}

TEST_F(FileTransferTest, AnUploadSendsTheFileAndGetsItsRowWithTheBarOverTheFileOnly) {
  // Three whole pieces of 65536 make 196608, which leaves a last piece of 3392 bytes.
  QByteArray bytes(200000, 'p');
  const QString source = WriteFile(QStringLiteral("dostawa.pdf"), bytes);
  peer->Script({Peer::Answer(kOk), Peer::Answer(kInserted)});
  TCounter counter;
  TRecord record;
  TTCPSendFile transfer(&counter, 3, source);
  transfer.LinkProvider = NewLinkProvider();
  record.Attach(transfer);
  transfer.Start();
  ASSERT_TRUE(PumpUntil([&] { return record.finished; }));
  EXPECT_TRUE(transfer.IsSuccess());
  // The row id comes from the server's answer, as none was set before the start.
  EXPECT_EQ(transfer.GetFileRowId(), 14502);
  EXPECT_EQ(record.maximum, 200000);
  EXPECT_EQ(record.lastStep, 200000);
  EXPECT_TRUE(record.stepsInOrder);
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(frames[1].file, bytes);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("filename":"dostawa.pdf")")));
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("id_sys_file_resource_type":"3")")));
  EXPECT_EQ(counter.seen, (std::vector<int>{1, 0}));
}

TEST_F(FileTransferTest, UploadsAroundThePieceSizeArriveWhole) {
  // An empty file is a valid upload too: it must still be sent, answered and counted as a success.
  const qint64 sizes[] = {0, 1, 65535, 65536, 65537, 3 * 65536 + 1};
  for (qint64 size : sizes) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 13 + i / 65536) & 0xff);
    const QString source = WriteFile(QStringLiteral("wz-%1.pdf").arg(size), bytes);
    peer->Script({Peer::Answer(kOk), Peer::Answer(kInserted)});
    TCounter counter;
    TRecord record;
    TTCPSendFile transfer(&counter, 3, source);
    transfer.LinkProvider = NewLinkProvider();
    record.Attach(transfer);
    transfer.Start();
    ASSERT_TRUE(PumpUntil([&] { return record.finished; })) << size;
    EXPECT_TRUE(transfer.IsSuccess()) << size;
    EXPECT_EQ(record.maximum, size);
    // An empty file has no bytes to step over, so lastStep may stay at -1, although Start still
    // has to report a maximum of 0.
    if (size > 0) {
      EXPECT_EQ(record.lastStep, size);
    }
    EXPECT_TRUE(record.stepsInOrder) << size;
    const QList<TPeerFrame> frames = peer->Frames();
    ASSERT_FALSE(frames.isEmpty());
    // The fourth header word of an extended frame is the length of its file part. The last frame
    // is taken because those of the earlier sizes are still in the list.
    EXPECT_EQ(frames.last().header.value(3), quint32(size));
    EXPECT_TRUE(frames.last().file == bytes) << size;
  }
}

TEST_F(FileTransferTest, AFiftyMegabyteFileTravelsBothWaysInPiecesNeverHeldWhole) {
  if (!CountBlocks()) GTEST_SKIP() << "the allocator's hooks come with AddressSanitizer";
  const qint64 size = 50LL * 1024 * 1024;
  QByteArray bytes(size, '\0');
  for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 31 + i / 65536) & 0xff);
  const QString source = WriteFile(QStringLiteral("skan-50.pdf"), bytes);
  const QString target = files.filePath(QStringLiteral("cache/skan-50.pdf"));
  // One script serves both directions: the first two answers go to the upload, the other two to
  // the download on its own link.
  peer->Script(
      {Peer::Answer(kOk), Peer::Answer(kInserted), Peer::Answer(kOk), Peer::Answer(kOk, bytes)});
  for (bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    TCounter counter;
    TRecord record;
    std::unique_ptr<TTcpTransportFile> transfer;
    if (upload)
      transfer = std::make_unique<TTCPSendFile>(&counter, 3, source);
    else
      transfer = std::make_unique<TTCPRecvFile>(&counter, 0, target);
    transfer->SetFileRowId(14502);
    auto provider = NewLinkProvider();
    // The flag is thread-local, so it has to be set inside the provider, which the worker calls.
    // Set out here, it would mark the main thread, and the worker's blocks would go uncounted.
    transfer->LinkProvider = [provider] {
      tMeasured = true;
      return provider();
    };
    record.Attach(*transfer);
    // Clears the peak of the previous direction, so that the download is not judged by the
    // upload's blocks.
    HeapBlocks::ResetLargest();
    transfer->Start();
    ASSERT_TRUE(PumpUntil([&] { return record.finished; }));
    EXPECT_TRUE(transfer->IsSuccess()) << transfer->GetFailureText().toStdString();
    EXPECT_EQ(record.lastStep, size);
    // A piece and the bookkeeping around it; the whole file would be 50 MB.
    EXPECT_GE(HeapBlocks::Largest(), size_t(65536));
    // At most 262144 bytes in one block, against 52428800 for the file. The lower bound above
    // keeps this from passing merely because no block was counted.
    EXPECT_LE(HeapBlocks::Largest(), size_t(256 * 1024));
  }
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 4);
  EXPECT_TRUE(frames[1].file == bytes);
  EXPECT_TRUE(ReadAll(target) == bytes);
}

TEST_F(FileTransferTest, ACutOrRefusedTransferLeavesTheOlderCopyAndSaysWhy) {
  const QString target = WriteFile(QStringLiteral("FV-17.pdf"), "starsza kopia");
  const QByteArray bytes(300000, 'n');
  const QString refusal = QStringLiteral(
      R"({"id":1,"data":{"success":0,"msg":"Brak pliku","msg_err_details":"id 14501"}})");
  // Without an id the answer is taken as the order's, and its file part begins at a known byte.
  const QString ok = QStringLiteral(R"({"isresponse":1,"data":{"success":1}})");
  // Four header words of 4 bytes and 37 bytes of JSON put the first file byte at offset 53.
  // Cutting at file + 65536 therefore delivers exactly one whole piece, and file + 299999 leaves
  // the file a single byte short.
  const qint64 file = 16 + ok.toUtf8().size();
  // A broken connection and a refusal by the server are expected to show the same message.
  const QString error =
      QStringLiteral("error: Wystąpił błąd podczas odbierania załączonego pliku z serwera.");
  struct TCase {
    TPeerStep answer;
    QString error;
  } const cases[] = {
      {Peer::CloseMidAnswer(kOk, 150000, bytes), error},
      {Peer::Answer(refusal), error},
      // Cut before the file part, after its first byte, and around the end of a 64 KiB piece.
      {Peer::CloseMidAnswer(ok, file, bytes), error},
      {Peer::CloseMidAnswer(ok, file + 1, bytes), error},
      {Peer::CloseMidAnswer(ok, file + 65535, bytes), error},
      {Peer::CloseMidAnswer(ok, file + 65536, bytes), error},
      {Peer::CloseMidAnswer(ok, file + 65537, bytes), error},
      {Peer::CloseMidAnswer(ok, file + 299999, bytes), error},
  };
  for (const TCase& c : cases) {
    peer->Script({Peer::Answer(kOk)}).Then(c.answer);
    TCounter counter;
    TRecord record;
    TTCPRecvFile transfer(&counter, 0, target);
    transfer.LinkProvider = NewLinkProvider();
    transfer.SetFileRowId(14501);
    record.Attach(transfer);
    transfer.Start();
    ASSERT_TRUE(PumpUntil([&] { return record.finished; }));
    EXPECT_FALSE(transfer.IsSuccess());
    EXPECT_EQ(ReadAll(target), QByteArray("starsza kopia"));
    // Hidden files are listed too, so a partial download left under a temporary name would fail
    // here.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("FV-17.pdf")});
    // The refusal is told before the view hears of the end.
    ASSERT_GE(record.events.size(), 2);
    // Second from the end, just before "finished". The panel's "finish" must therefore have come
    // earlier, not between the two.
    EXPECT_EQ(record.events.at(record.events.size() - 2), c.error);
    EXPECT_EQ(counter.count, 0);
  }
}

TEST_F(FileTransferTest, ADownloadThatCannotBeWrittenWholeLeavesTheOlderCopy) {
  const QString target = WriteFile(QStringLiteral("FV-18.pdf"), "starsza kopia");
  peer->Script({Peer::Answer(kOk), Peer::Answer(kOk, QByteArray(300000, 'n'))});
  TCounter counter;
  TRecord record;
  TTCPRecvFile transfer(&counter, 0, target);
  transfer.LinkProvider = NewLinkProvider();
  transfer.SetFileRowId(14501);
  record.Attach(transfer);
  // The disk takes no more than 100 kB of one file.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the transfer has to handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard one stays as it was, so the old value can be put back
  // without privileges.
  rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  transfer.Start();
  // The result is kept, not asserted at once: a failed ASSERT returns from the test and would
  // leave the limit on the whole process.
  const bool ended = PumpUntil([&] { return record.finished; });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(transfer.IsSuccess());
  EXPECT_EQ(ReadAll(target), QByteArray("starsza kopia"));
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("FV-18.pdf")});
}

TEST_F(FileTransferTest, PrzerwijLogsOutOfTheServerAndLeavesNoPartOfTheDownload) {
  const QString target = files.filePath(QStringLiteral("cache/FV-19.pdf"));
  // The answer is held back, so that the cancel comes while the worker waits for it.
  peer->Script({Peer::Answer(kOk), Peer::Answer(kOk, QByteArray(400000, 'n')).Delayed(1500),
                Peer::CloseBeforeAnswer()});
  TCounter counter;
  TRecord record;
  TTCPRecvFile transfer(&counter, 0, target);
  transfer.LinkProvider = NewLinkProvider();
  transfer.SetFileRowId(14501);
  record.Attach(transfer);
  transfer.Start();
  // With the second frame received, the order is at the peer and the worker is waiting for the
  // delayed answer, which is the moment the cancel has to hit.
  ASSERT_TRUE(peer->WaitForFrames(2, 20000));
  ASSERT_TRUE(PumpUntil([&] { return record.events.contains(QStringLiteral("begin")); }));
  transfer.Cancel();
  // Cancel itself takes the transfer off the count, before any event runs and before the worker
  // has ended.
  EXPECT_EQ(counter.count, 0);
  ASSERT_TRUE(peer->WaitForFrames(3, 20000));
  const QList<TPeerFrame> frames = peer->Frames();
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("action":"get")")));
  // The third frame is the logout that the cancel sends.
  EXPECT_TRUE(frames[2].json.contains(QLatin1String("LOGOUT"))) << frames[2].json.toStdString();
  ASSERT_TRUE(PumpUntil([&] { return record.finished; }));
  EXPECT_TRUE(transfer.IsCancelled());
  EXPECT_FALSE(transfer.IsSuccess());
  EXPECT_FALSE(record.events.join(u',').contains(QStringLiteral("error")));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(QDir(files.filePath(QStringLiteral("cache")))
                  .entryList(QDir::Files | QDir::Hidden)
                  .isEmpty());
  // The worker's later end must not count the transfer out a second time.
  EXPECT_EQ(counter.seen, (std::vector<int>{1, 0}));
}

TEST_F(FileTransferTest, TwoTransfersCancelledDuringAndAfterCountOnceEach) {
  const QString first = WriteFile(QStringLiteral("pierwszy.pdf"), QByteArray(5000, 'a'));
  const QString second = WriteFile(QStringLiteral("drugi.pdf"), QByteArray(5000, 'b'));
  // The first upload's answer never comes before its cancel; the second goes through.
  // The cancel's logout follows the first upload on its connection.
  peer->Script({Peer::Answer(kOk), Peer::Answer(kInserted).Delayed(8000), Peer::CloseBeforeAnswer(),
                Peer::Answer(kOk), Peer::Answer(kInserted)});
  TCounter counter;
  TRecord one, two;
  TTCPSendFile upload1(&counter, 3, first);
  TTCPSendFile upload2(&counter, 3, second);
  upload1.LinkProvider = NewLinkProvider();
  // Keeps the first link: cutting it here would break the upload that is meant to be cancelled
  // while it runs.
  upload2.LinkProvider = NewLinkProvider(true);
  one.Attach(upload1);
  two.Attach(upload2);
  upload1.Start();
  EXPECT_EQ(counter.count, 1);
  ASSERT_TRUE(peer->WaitForFrames(2, 20000));
  ASSERT_TRUE(PumpUntil([&] { return one.events.contains(QStringLiteral("begin")); }));
  // The second waits for its turn on the link while the first runs.
  upload2.Start();
  // A transfer counts from its Start, even while it is still waiting for its turn.
  EXPECT_EQ(counter.count, 2);
  upload1.Cancel();
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(one.events.last(), QStringLiteral("finish"));  // the panel goes at once
  upload1.Cancel();
  // A repeated cancel changes nothing; counting out again would drop the second upload, which is
  // still running.
  EXPECT_EQ(counter.count, 1);
  ASSERT_TRUE(PumpUntil([&] { return one.finished && two.finished; }));
  EXPECT_EQ(counter.count, 0);
  // Cancelling after the end must be harmless too: the count stays at 0, and the second upload
  // keeps its row id and is not marked as cancelled.
  upload2.Cancel();
  upload1.Cancel();
  EXPECT_EQ(counter.seen, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_TRUE(upload1.IsCancelled());
  // The cancelled upload never took an answer, so it has no row.
  EXPECT_EQ(upload1.GetFileRowId(), 0);
  EXPECT_FALSE(one.events.join(u',').contains(QStringLiteral("error")));
  EXPECT_FALSE(upload2.IsCancelled());
  EXPECT_EQ(upload2.GetFileRowId(), 14502);
  const QList<TPeerFrame> frames = peer->Frames();
  // Two frames for the first upload, one for its logout and two for the second upload.
  ASSERT_EQ(frames.size(), 5);
  EXPECT_TRUE(frames[2].json.contains(QLatin1String("LOGOUT")));
}

TEST_F(FileTransferTest, ATransferFreedWhileRunningIsCutAndNothingOfItRunsAfterwards) {
  const QString source = WriteFile(QStringLiteral("skan.pdf"), QByteArray(5000, 's'));
  peer->Script({Peer::Answer(kOk), Peer::Answer(kInserted).Delayed(1500)});
  TCounter counter;
  TRecord record;
  auto transfer = std::make_unique<TTCPSendFile>(&counter, 3, source);
  transfer->LinkProvider = NewLinkProvider();
  record.Attach(*transfer);
  transfer->Start();
  ASSERT_TRUE(peer->WaitForFrames(2, 20000));
  // The peer is still holding back its answer, so the destructor runs in the middle of the
  // transfer and has to count it out itself.
  transfer.reset();
  EXPECT_EQ(counter.count, 0);
  // Taken after the destructor, so anything added later comes from a callback that outlived the
  // transfer.
  const int heard = int(record.events.size());
  ASSERT_TRUE(peer->WaitScriptDone(20000));
  // The peer has finished its script by now, so a call left queued for the main thread would run
  // here and show up in the record.
  QCoreApplication::processEvents();
  EXPECT_EQ(record.events.size(), heard);
  EXPECT_FALSE(record.finished);
  EXPECT_EQ(counter.seen, (std::vector<int>{1, 0}));
}

}  // namespace
