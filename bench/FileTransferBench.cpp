// A 50 MB attached file sent to the demo server on loopback and fetched back through the
// transfer workers, against a plain socket copy of the same bytes on loopback in the same run;
// then the same at a factor of the size in the same process, each figure's growth printed beside
// the ideal's and the plain copy's.
// Per run: upload and download times, the MD5 of the fetched copy, the longest gap of a 10 ms
// timer on the main thread while a transfer runs, and how far the heap grew meanwhile (the
// allocator's own count, sampled at every tick, and the peak resident memory).
//
//   bench_files [runs [MB]] [--factor=F] [--clock=cpu]   (3 runs of 50 MB and a factor of 5 by
//                                                         default: the demo server takes files
//                                                         of up to 256 MB)

#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Growth.h"
#include "LoopbackSend.h"
#include "demo-server/DemoServerLaunch.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "serverlink/FileTransfer.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Used when no size is given. With the default factor the second size is 50 * 5 = 250 MB, just
// under the demo server's limit of 256 MB.
constexpr int kMegabytes = 50;

class TFileOption : public IOrderOption {
public:
  qint64 GetOrderOptionId() const override { return 54; }
  QString GetOrderTableName() const override { return QStringLiteral("sys_file"); }
  bool IsNeverCached() const override { return false; }
  qint64 GetOrderOptionType() const override { return 0; }
  QString GetOrderOptionTitle() const override { return QString(); }
};

// Knows a single option; for any other id the answer is nullptr. The pointer given out is to a
// member, so the catalog has to outlive whoever asked. In main it is a local that lives past both
// measurements.
class TCatalog : public IOptionCatalog {
public:
  const IOrderOption* FindOption(qint64 id) override { return id == 54 ? &FOption : nullptr; }

private:
  TFileOption FOption;
};

// Answers for the user without a dialog, so a run can't stop to wait for a person. A retry is
// refused, and the request to end the program is only printed: the process goes on to report the
// failure through its figures and exit status.
class TQuietUser : public ILinkUserInterface {
public:
  bool AskToRetry(const QString&) override { return false; }
  QString ChooseSaveFileName(const QString&) override { return QString(); }
  void TerminateApplication() override { std::fprintf(stderr, "the link gave up\n"); }
};

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand. C linkage makes it the sanitizer runtime's own function although the
// declaration stands inside an unnamed namespace.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program holds on the heap, as its allocator counts them.
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  // uordblks counts the blocks handed out from the arenas, hblkhd the ones mapped on their own.
  // Large buffers usually go to the second, so a transfer that held the whole file in memory could
  // be missed by the first alone.
  const struct mallinfo2 info = ::mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
#endif
}

// The peak resident memory, after the kernel was told to start counting it anew.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The kernel gives the figure in kB: from "VmHWM:   20480 kB" the six characters of the label are
// cut, stoll skips the blanks and stops at the unit, and 20480 * 1024 = 20971520 bytes are
// returned. Without such a line the answer is 0.
qint64 PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

// What one transfer cost. ok stays false until the transfer has ended and reported success; the
// other figures are filled in either way.
struct TMeasure {
  double ms = 0;
  double longestGapMs = 0;
  double heapGrowthMb = 0;
  double residentGrowthMb = 0;
  bool ok = false;
};

// Runs a transfer to its end on the main thread's event loop, with a 10 ms timer beside it.
TMeasure Run(TTcpTransportFile& transfer) {
  TMeasure measure;
  bool finished = false;
  // The handler writes to a local of this call, which is sound because the loop below has no other
  // way out than this flag.
  transfer.Events.Finished = [&](TTcpTransportFile&) { finished = true; };
  const qint64 heapBefore = HeapInUse();
  qint64 heapPeak = heapBefore;
  // Once reset, the peak starts again from the present resident size, so the value read next is
  // the baseline. Without the reset an earlier, larger peak would hide this transfer's growth.
  ResetPeakResident();
  const qint64 residentBefore = PeakResident();
  bench::TTimer clock;
  // The main thread's gaps are the user's wait: on the wall clock whatever the run's clock.
  QElapsedTimer tick;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The time since the previous tick, the timer's own interval included: an undisturbed loop
    // reads about 10 ms, not 0, and a handler that blocks the thread for 80 ms shows as 80 or a
    // little more.
    measure.longestGapMs = std::max(measure.longestGapMs, tick.nsecsElapsed() / 1e6);
    tick.restart();
    // Sampled only when the timer fires, so a block taken and freed between two ticks goes unseen.
    // The resident peak is kept by the kernel and has no such holes.
    heapPeak = std::max(heapPeak, HeapInUse());
  });
  // The clocks start before the transfer does, so whatever Start does on this thread counts in the
  // time and in the first gap.
  clock.start();
  tick.start();
  timer.start();
  transfer.Start();
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Read before the timer is stopped and /proc is parsed, to keep that work out of the transfer's
  // time.
  measure.ms = clock.nsecsElapsed() / 1e6;
  timer.stop();
  // heapPeak began at heapBefore, so the growth is never negative; it is 0 when the transfer ended
  // before the first tick.
  measure.heapGrowthMb = double(heapPeak - heapBefore) / (1 << 20);
  measure.residentGrowthMb = double(PeakResident() - residentBefore) / (1 << 20);
  measure.ok = transfer.IsSuccess();
  if (!measure.ok)
    std::fprintf(stderr, "the transfer failed: %s\n", qPrintable(transfer.GetFailureText()));
  return measure;
}

// Returns the time to open, read and hash the file, and leaves the digest as hex text. A file that
// can't be opened gives the MD5 of no bytes, which then fails the comparison with the digest of
// the source.
double Md5Ms(const QString& path, QByteArray& digest) {
  const bench::TTimer clock;
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
  digest = hash.result().toHex();
  return clock.nsecsElapsed() / 1e6;
}

// The same bytes over a plain loopback socket: from the file to a reader that drops them, and
// from a writer into a file, in 64 KiB pieces.
double PlainCopyMs(const QString& from, const QString& to) {
  quint16 port = 0;
  const int listener = bench::ListenOnLoopback(port);
  const sockaddr_in address = bench::LoopbackAddress(port);
  // The listener exists before this thread starts, so the connect below need not wait for accept
  // to be reached: the kernel queues the connection. The path is captured by value, giving the
  // thread a string object of its own.
  std::thread sink([listener, to] {
    const int peer = ::accept(listener, nullptr, nullptr);
    QFile target(to);
    // An empty path means the bytes are dropped; otherwise they are written as they arrive.
    const bool keep = !to.isEmpty() && target.open(QIODevice::WriteOnly);
    std::vector<char> piece(65536);
    for (;;) {
      const ssize_t got = ::recv(peer, piece.data(), piece.size(), 0);
      // 0 is the end of the stream, sent by the client's shutdown; a negative value is an error.
      // Both end the reader.
      if (got <= 0) break;
      if (keep) target.write(piece.data(), got);
    }
    ::close(peer);
  });
  const bench::TTimer clock;
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  QFile source(from);
  source.open(QIODevice::ReadOnly);
  std::vector<char> piece(65536);
  for (;;) {
    const qint64 got = source.read(piece.data(), qint64(piece.size()));
    if (got <= 0) break;
    for (qint64 sent = 0; sent < got;) {
      // send may take less than it is offered: if 40000 of 65536 bytes go, the next call offers
      // the remaining 25536. MSG_NOSIGNAL turns a closed peer into an error return instead of a
      // SIGPIPE that would end the process.
      const ssize_t done = ::send(client, piece.data() + sent, size_t(got - sent), MSG_NOSIGNAL);
      if (done <= 0) break;
      sent += done;
    }
  }
  ::shutdown(client, SHUT_WR);
  // Waits until the reader has drained the socket and closed its file, so the time covers the
  // receiving side too. The shutdown has to come first: without the end of stream the reader would
  // stay in recv and this join would not return.
  sink.join();
  const double ms = clock.nsecsElapsed() / 1e6;
  ::close(client);
  ::close(listener);
  return ms;
}

// A bare server for the link alone: it answers an echo, takes an upload's file part and drops
// it, and serves the source file as the file part of a get, reading it in 64 KiB pieces.
class TBarePeer {
public:
  // The thread is started last, as Serve reads FListener at once.
  explicit TBarePeer(const QString& file) : FFile(file) {
    FListener = bench::ListenOnLoopback(FPort);
    FThread = std::thread([this] { Serve(); });
  }
  // Shutting the listener down wakes the thread out of accept with an error, which is the one way
  // Serve returns. A client still connected would keep the join waiting, so the links must be gone
  // before the peer is; MeasureOnce drops its own before it returns.
  ~TBarePeer() {
    ::shutdown(FListener, SHUT_RDWR);
    ::close(FListener);
    FThread.join();
  }
  quint16 Port() const { return FPort; }

private:
  static quint32 Word(const char* bytes) { return qFromBigEndian<quint32>(bytes); }
  // Four big-endian words, which fill all 16 bytes: the length of what follows the first word, a
  // zero, the JSON's size and the file's size. For 60 bytes of JSON and a file of 1000 they are
  // 1072, 0, 60 and 1000; the 12 stands for the three words after the first.
  static QByteArray Header(quint32 json, quint32 file) {
    QByteArray header(16, Qt::Uninitialized);
    qToBigEndian(json + file + 12, header.data());
    qToBigEndian(quint32(0), header.data() + 4);
    qToBigEndian(json, header.data() + 8);
    qToBigEndian(file, header.data() + 12);
    return header;
  }
  // Repeats short sends until all is out, and gives up with false at the first error. A size of 0
  // succeeds without a call.
  static bool SendAll(int socket, const char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
      const ssize_t sent = ::send(socket, data + done, size_t(size - done), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      done += sent;
    }
    return true;
  }
  // Serves one connection at a time, and on it one request after another; a second client would
  // wait in the listener's queue until the first has closed. The thread ends when accept fails.
  void Serve() {
    for (;;) {
      const int socket = ::accept(FListener, nullptr, nullptr);
      if (socket < 0) return;
      std::vector<char> piece(65536);
      char header[16];
      // Only the sizes at offsets 8 and 12 are used; the first two words are read past.
      while (bench::ReceiveAll(socket, header, 16)) {
        QByteArray json(Word(header + 8), Qt::Uninitialized);
        qint64 file = Word(header + 12);
        if (!bench::ReceiveAll(socket, json.data(), json.size())) break;
        while (file > 0) {
          // Capped by what is left of the file part, so that the read does not run into the next
          // request's header: 100000 bytes are taken as 65536 and then 34464.
          const qint64 take = std::min<qint64>(file, qint64(piece.size()));
          if (!bench::ReceiveAll(socket, piece.data(), take)) break;
          file -= take;
        }
        // The text between the first colon and the first comma, copied as it stands into the
        // answer: {"id":7,"action":"get"} yields 7. This relies on the id being the request's
        // first member.
        const QByteArray id = json.mid(json.indexOf(':') + 1).split(',').value(0);
        const bool get = json.contains(R"("action":"get")");
        const QByteArray answer =
            R"({"id":)" + id + R"(,"isresponse":1,"data":{"success":1,"id":1,"msg":"ok"}})";
        QFile source(FFile);
        // Only a get opens the file; for other requests the size is 0, so the answer has no file
        // part and the sending loop below is skipped.
        const qint64 size = get && source.open(QIODevice::ReadOnly) ? source.size() : 0;
        // The header announces the file's full size before a byte of it is read, which lets the
        // file go out piece by piece instead of being held in memory. The row id asked for plays
        // no part: every get receives the same file.
        const QByteArray head = Header(quint32(answer.size()), quint32(size)) + answer;
        if (!SendAll(socket, head.constData(), head.size())) break;
        for (qint64 sent = 0; sent < size;) {
          const qint64 got = source.read(piece.data(), qint64(piece.size()));
          if (got <= 0 || !SendAll(socket, piece.data(), got)) break;
          sent += got;
        }
      }
      ::close(socket);
    }
  }

  QString FFile;
  int FListener = -1;
  quint16 FPort = 0;
  std::thread FThread;
};

// One figure over the runs, kept in the order measured. Text sorts a copy: 41, 38, 45 prints as
// "38 / 41 / 45". For an even count the middle value is the upper of the two, and with no values
// it is a dash.
struct TFigures {
  std::vector<double> values;
  bench::TSpread Spread() const { return bench::SpreadOf(values); }
  void Add(double value) { values.push_back(value); }
  QString Text(int decimals = 0) const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3")
        .arg(sorted.front(), 0, 'f', decimals)
        .arg(sorted[sorted.size() / 2], 0, 'f', decimals)
        .arg(sorted.back(), 0, 'f', decimals);
  }
};

// The figures of one server at one size. ok only ever goes from true to false, so a single bad run
// marks the whole series.
struct TSeries {
  TFigures up, down, md5, upGap, downGap, upHeap, downHeap, upResident, downResident;
  bool ok = true;
};

// One upload and one download of the source through a link of their own to the port.
void MeasureOnce(TSeries& series, const QString& source, const QByteArray& sourceDigest,
                 const QString& folder, quint16 port, bool signIn) {
  QDir().mkpath(folder);
  {
    // The inner block closes the file, and so flushes it, before the configuration is built from
    // the folder.
    QFile settings(QDir(folder).filePath(QStringLiteral("config.dst")));
    settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
    settings.write(R"({"host":"127.0.0.1","port":")" + QByteArray::number(port) + R"("})");
  }
  std::unique_ptr<TConfigJSON> config(
      PNew<TConfigJSON>(folder + QStringLiteral("/"), QStringList()));
  SetConfigJSON(config.get());
  std::unique_ptr<TPortSender> link = TPortSender::CreateSecondary(true);
  QString message;
  // Only the demo server needs a sign-in; the bare peer gives its one answer to whatever it is
  // sent.
  if (signIn && !link->Login(QStringLiteral("1001"), QStringLiteral("demo"), message,
                             QStringLiteral("plumvixa"))) {
    std::fprintf(stderr, "no sign-in: %s\n", qPrintable(message));
    series.ok = false;
    // The global pointer must be cleared before config is destroyed on return, or it would dangle.
    SetConfigJSON(nullptr);
    return;
  }
  // A plain pointer for the two providers; link remains the owner, and is not reset until both
  // transfers have run.
  TPortSender* on = link.get();
  TTCPSendFile upload(nullptr, 3, source);
  upload.LinkProvider = [on] { return on; };
  const TMeasure sent = Run(upload);
  const QString target = QDir(folder).filePath(QStringLiteral("cache/skan.pdf"));
  TTCPRecvFile download(nullptr, 0, target);
  // Asks for the row the upload has just made, so the download can't come before it.
  download.SetFileRowId(upload.GetFileRowId());
  download.LinkProvider = [on] { return on; };
  const TMeasure fetched = Run(download);
  QByteArray digest;
  const double md5Ms = Md5Ms(target, digest);
  // Success needs both transfers to end well and the fetched bytes to match the source's. The
  // figures are added even after a failure; main decides from ok whether to use them.
  series.ok = series.ok && sent.ok && fetched.ok && digest == sourceDigest;
  series.up.Add(sent.ms);
  series.down.Add(fetched.ms);
  series.md5.Add(md5Ms);
  series.upGap.Add(sent.longestGapMs);
  series.downGap.Add(fetched.longestGapMs);
  series.upHeap.Add(sent.heapGrowthMb);
  series.downHeap.Add(fetched.heapGrowthMb);
  series.upResident.Add(sent.residentGrowthMb);
  series.downResident.Add(fetched.residentGrowthMb);
  // Removed after each run, so the copies don't pile up: at 250 MB, three runs against two servers
  // would leave 1.5 GB.
  QFile::remove(target);
  // The link goes before the configuration is withdrawn, so it does not outlive the settings it
  // was made under.
  link.reset();
  SetConfigJSON(nullptr);
}

// Times are shown in whole milliseconds, gaps with one decimal and memory with two, since growth
// well below a megabyte still tells something when the file is streamed.
void Print(const char* title, const TSeries& series) {
  std::printf("%s\n", title);
  std::printf("  %-46s %s\n", "upload, ms", qPrintable(series.up.Text()));
  std::printf("  %-46s %s\n", "download into the cache, ms", qPrintable(series.down.Text()));
  std::printf("  %-46s %s\n", "MD5 of the cached copy, ms", qPrintable(series.md5.Text()));
  std::printf("  %-46s %s\n", "longest gap of a 10 ms timer, upload, ms",
              qPrintable(series.upGap.Text(1)));
  std::printf("  %-46s %s\n", "longest gap of a 10 ms timer, download, ms",
              qPrintable(series.downGap.Text(1)));
  std::printf("  %-46s %s\n", "heap growth, upload, MB", qPrintable(series.upHeap.Text(2)));
  std::printf("  %-46s %s\n", "heap growth, download, MB", qPrintable(series.downHeap.Text(2)));
  std::printf("  %-46s %s\n", "peak resident growth, upload, MB",
              qPrintable(series.upResident.Text(2)));
  std::printf("  %-46s %s\n", "peak resident growth, download, MB",
              qPrintable(series.downResident.Text(2)));
}

// Every run's figures at one file size.
struct TSize {
  TSeries demo, alone;
  TFigures plainUp, plainDown;
};

// Makes the source, then takes the demo server, the bare peer and the two plain copies in turn
// within each run, so that a change in the machine's load touches them alike instead of falling on
// one of them. Prints the size's figures and returns them for the growth table.
TSize MeasureAt(int megabytes, int runs, const QTemporaryDir& folder, quint16 port) {
  // A scan-like file: bytes that do not compress, made once.
  const QString source = folder.filePath(QStringLiteral("skan-%1MB.pdf").arg(megabytes));
  {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    // The seed is fixed, so the file is the same at every start. It must not be 0: shifts and
    // exclusive ors would keep the state at 0 and fill the file with zeros.
    quint32 state = 2463534242u;
    // 50 << 20 is 52428800 bytes, written as 50 pieces of 1 MiB. The widening comes before the
    // shift because an int would overflow from 2048 MB on.
    for (qint64 written = 0; written < qint64(megabytes) << 20; written += piece.size()) {
      // The state runs on from piece to piece, so the pieces differ from one another; only its low
      // byte is kept each time.
      for (char& c : piece) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state);
      }
      file.write(piece);
    }
  }
  QByteArray sourceDigest;
  Md5Ms(source, sourceDigest);
  // Made once the source is complete, as it opens that file anew for each get. It is destroyed on
  // return, when the runs' links are already closed.
  TBarePeer bare(source);

  TSize size;
  TSeries &demo = size.demo, &alone = size.alone;
  TFigures &plainUp = size.plainUp, &plainDown = size.plainDown;
  for (int run = 1; run <= runs; ++run) {
    // A folder for each server, size and run, such as demo50-1, so no run finds another's settings
    // or cached copy.
    MeasureOnce(demo, source, sourceDigest,
                folder.filePath(QStringLiteral("demo%1-%2").arg(megabytes).arg(run)), port, true);
    MeasureOnce(alone, source, sourceDigest,
                folder.filePath(QStringLiteral("bare%1-%2").arg(megabytes).arg(run)), bare.Port(),
                false);
    plainUp.Add(PlainCopyMs(source, QString()));
    const QString copy = folder.filePath(QStringLiteral("plain%1.pdf").arg(run));
    plainDown.Add(PlainCopyMs(source, copy));
    QFile::remove(copy);
    std::fprintf(stderr, "run %d done\n", run);
  }
  std::printf("%d MB over loopback, %d runs (min / median / max)\n", megabytes, runs);
  Print("through the demo server (stores the file in SQLite, checks its MD5):", demo);
  Print("the link alone, against a bare server that drops or streams the bytes:", alone);
  std::printf("reference, same runs: a plain socket copy of the file on loopback\n");
  std::printf("  %-46s %s\n", "from the file to a reader that drops it, ms",
              qPrintable(plainUp.Text()));
  std::printf("  %-46s %s\n", "from the file into another file, ms", qPrintable(plainDown.Text()));
  QFile::remove(source);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  // Five times the file unless asked otherwise: ten times 50 MB is more than the demo server takes.
  bool factorGiven = false;
  // Looked for separately, because the number from TakeFactor does not tell a factor that was
  // asked for from its own default.
  for (int i = 1; i < argc; ++i)
    factorGiven = factorGiven || std::strncmp(argv[i], "--factor=", 9) == 0;
  const int taken = bench::TakeFactor(argc, argv);
  const int factor = factorGiven ? taken : 5;
  QCoreApplication application(argc, argv);
  // atoi gives 0 for text that is no number, and max raises that, like a negative count, to 1.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : kMegabytes;
  // Declared before the server, so it is destroyed after it: the database's folder is not removed
  // while the process object still exists.
  QTemporaryDir folder;
  QProcess server;
  QString reason;
  const quint16 port = StartDemoServer(
      server, QStringLiteral(DEMO_SERVER_PROGRAM), folder.filePath(QStringLiteral("demo.sqlite")),
      {QStringLiteral("--framing"), QStringLiteral("extended")}, reason);
  if (port == 0) {
    std::fprintf(stderr, "the demo server did not come up: %s\n", qPrintable(reason));
    return 1;
  }
  // The services are installed by address, so both objects stay in main's scope, past the last
  // transfer.
  TCatalog catalog;
  TQuietUser user;
  InstallService<IOptionCatalog>(&catalog);
  InstallService<ILinkUserInterface>(&user);
  SetCompanyDatabaseNumber(QStringLiteral("1001"));
  SetLoginCredentials(QStringLiteral("demo"), QStringLiteral("plumvixa"));

  const TSize base = MeasureAt(megabytes, runs, folder, port);
  bool ok = base.demo.ok && base.alone.ok;
  TSize large;
  // With a factor of 1 there is no second size: large stays empty and the table is skipped.
  if (factor > 1) {
    large = MeasureAt(megabytes * factor, runs, folder, port);
    ok = ok && large.demo.ok && large.alone.ok;
  }
  // A failed size's figures are no figures: no growth is printed from them.
  if (factor > 1 && ok) {
    bench::TGrowthTable table("MB", megabytes, factor);
    using bench::TIdeal;
    // Picks the same figure out of both sizes through member pointers: &TSeries::up with
    // &TSize::demo reads base.demo.up and large.demo.up, and &TSize::plainUp adds the plain copies
    // of the same sizes. A null reference gives an empty name and empty spreads.
    const auto add = [&](const char* figure, TIdeal ideal, TFigures TSeries::*series,
                         const TSeries TSize::*of, const char* reference,
                         const TFigures TSize::*plain) {
      table.Add({figure, ideal, ((base.*of).*series).Spread(), ((large.*of).*series).Spread(),
                 reference ? reference : "", plain ? (base.*plain).Spread() : bench::TSpread{},
                 plain ? (large.*plain).Spread() : bench::TSpread{}});
    };
    add("demo server: upload", TIdeal::Linear, &TSeries::up, &TSize::demo, "plain copy to a reader",
        &TSize::plainUp);
    add("demo server: download into the cache", TIdeal::Linear, &TSeries::down, &TSize::demo,
        "plain copy into a file", &TSize::plainDown);
    add("link alone: upload", TIdeal::Linear, &TSeries::up, &TSize::alone, "plain copy to a reader",
        &TSize::plainUp);
    add("link alone: download into the cache", TIdeal::Linear, &TSeries::down, &TSize::alone,
        "plain copy into a file", &TSize::plainDown);
    add("MD5 of the cached copy", TIdeal::Linear, &TSeries::md5, &TSize::demo, nullptr, nullptr);
    // The bytes stream through: the main thread's gaps and the memory stay as they were.
    add("longest timer gap, upload (wall)", TIdeal::Constant, &TSeries::upGap, &TSize::demo,
        nullptr, nullptr);
    add("longest timer gap, download (wall)", TIdeal::Constant, &TSeries::downGap, &TSize::demo,
        nullptr, nullptr);
    add("peak resident growth, upload (MB)", TIdeal::Constant, &TSeries::upResident, &TSize::demo,
        nullptr, nullptr);
    add("peak resident growth, download (MB)", TIdeal::Constant, &TSeries::downResident,
        &TSize::demo, nullptr, nullptr);
    table.Print();
  }
  // Asks the server to end and gives it up to five seconds before the folder under it is removed.
  server.terminate();
  server.waitForFinished(5000);
  if (!ok) std::fprintf(stderr, "a transfer failed or its copy differs\n");
  // The status speaks of correctness alone: slow transfers or poor growth still exit with 0.
  return ok ? 0 : 1;
}
