// A 50 MB attached file sent to the demo server on loopback and fetched back through the
// transfer workers, against a plain socket copy of the same bytes on loopback in the same run.
// Per run: upload and download times, the MD5 of the fetched copy, the longest gap of a 10 ms
// timer on the main thread while a transfer runs, and how far the heap grew meanwhile (the
// allocator's own count, sampled at every tick, and the peak resident memory).
//
//   bench_files [runs]      (3 by default)

#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo-server/DemoServerLaunch.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "serverlink/FileTransfer.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

constexpr qint64 kFileSize = 50LL * 1024 * 1024;

class TFileOption : public IOrderOption {
public:
  qint64 GetOrderOptionId() const override { return 54; }
  QString GetOrderTableName() const override { return QStringLiteral("sys_file"); }
  bool IsNeverCached() const override { return false; }
  qint64 GetOrderOptionType() const override { return 0; }
  QString GetOrderOptionTitle() const override { return QString(); }
};

class TCatalog : public IOptionCatalog {
public:
  const IOrderOption* FindOption(qint64 id) override { return id == 54 ? &FOption : nullptr; }

private:
  TFileOption FOption;
};

class TQuietUser : public ILinkUserInterface {
public:
  bool AskToRetry(const QString&) override { return false; }
  QString ChooseSaveFileName(const QString&) override { return QString(); }
  void TerminateApplication() override { std::fprintf(stderr, "the link gave up\n"); }
};

qint64 HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
}

// The peak resident memory, after the kernel was told to start counting it anew.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
qint64 PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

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
  transfer.Events.Finished = [&](TTcpTransportFile&) { finished = true; };
  const qint64 heapBefore = HeapInUse();
  qint64 heapPeak = heapBefore;
  ResetPeakResident();
  const qint64 residentBefore = PeakResident();
  QElapsedTimer clock;
  QElapsedTimer tick;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    measure.longestGapMs = std::max(measure.longestGapMs, tick.nsecsElapsed() / 1e6);
    tick.restart();
    heapPeak = std::max(heapPeak, HeapInUse());
  });
  clock.start();
  tick.start();
  timer.start();
  transfer.Start();
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  measure.ms = clock.nsecsElapsed() / 1e6;
  timer.stop();
  measure.heapGrowthMb = double(heapPeak - heapBefore) / (1 << 20);
  measure.residentGrowthMb = double(PeakResident() - residentBefore) / (1 << 20);
  measure.ok = transfer.IsSuccess();
  if (!measure.ok)
    std::fprintf(stderr, "the transfer failed: %s\n", qPrintable(transfer.GetFailureText()));
  return measure;
}

double Md5Ms(const QString& path, QByteArray& digest) {
  QElapsedTimer clock;
  clock.start();
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
  digest = hash.result().toHex();
  return clock.nsecsElapsed() / 1e6;
}

// The same bytes over a plain loopback socket: from the file to a reader that drops them, and
// from a writer into a file, in 64 KiB pieces.
double PlainCopyMs(const QString& from, const QString& to) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread sink([listener, to] {
    const int peer = ::accept(listener, nullptr, nullptr);
    QFile target(to);
    const bool keep = !to.isEmpty() && target.open(QIODevice::WriteOnly);
    std::vector<char> piece(65536);
    for (;;) {
      const ssize_t got = ::recv(peer, piece.data(), piece.size(), 0);
      if (got <= 0) break;
      if (keep) target.write(piece.data(), got);
    }
    ::close(peer);
  });
  QElapsedTimer clock;
  clock.start();
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  QFile source(from);
  source.open(QIODevice::ReadOnly);
  std::vector<char> piece(65536);
  for (;;) {
    const qint64 got = source.read(piece.data(), qint64(piece.size()));
    if (got <= 0) break;
    for (qint64 sent = 0; sent < got;) {
      const ssize_t done = ::send(client, piece.data() + sent, size_t(got - sent), MSG_NOSIGNAL);
      if (done <= 0) break;
      sent += done;
    }
  }
  ::shutdown(client, SHUT_WR);
  sink.join();
  const double ms = clock.nsecsElapsed() / 1e6;
  ::close(client);
  ::close(listener);
  return ms;
}

struct TFigures {
  std::vector<double> values;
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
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
  {
    QFile settings(folder.filePath(QStringLiteral("config.dst")));
    settings.open(QIODevice::WriteOnly);
    settings.write(R"({"host":"127.0.0.1","port":")" + QByteArray::number(port) + R"("})");
  }
  TCatalog catalog;
  TQuietUser user;
  InstallService<IOptionCatalog>(&catalog);
  InstallService<ILinkUserInterface>(&user);
  std::unique_ptr<TConfigJSON> config(
      PNew<TConfigJSON>(folder.path() + QStringLiteral("/"), QStringList()));
  SetConfigJSON(config.get());
  SetCompanyDatabaseNumber(QStringLiteral("1001"));
  SetLoginCredentials(QStringLiteral("demo"), QStringLiteral("plumvixa"));

  // A scan-like file: bytes that do not compress, made once.
  const QString source = folder.filePath(QStringLiteral("skan-50MB.pdf"));
  {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qint64 written = 0; written < kFileSize; written += piece.size()) {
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

  TFigures up, down, md5, upGap, downGap, upHeap, downHeap, upResident, downResident, plainUp,
      plainDown;
  bool allOk = true;
  for (int run = 1; run <= runs; ++run) {
    std::unique_ptr<TPortSender> link = TPortSender::CreateSecondary(true);
    QString message;
    if (!link->Login(QStringLiteral("1001"), QStringLiteral("demo"), message,
                     QStringLiteral("plumvixa"))) {
      std::fprintf(stderr, "no sign-in: %s\n", qPrintable(message));
      return 1;
    }
    TPortSender* on = link.get();
    TTCPSendFile upload(nullptr, 3, source);
    upload.LinkProvider = [on] { return on; };
    const TMeasure sent = Run(upload);
    const QString target = folder.filePath(QStringLiteral("cache/run%1/skan.pdf").arg(run));
    TTCPRecvFile download(nullptr, 0, target);
    download.SetFileRowId(upload.GetFileRowId());
    download.LinkProvider = [on] { return on; };
    const TMeasure fetched = Run(download);
    QByteArray digest;
    const double md5Ms = Md5Ms(target, digest);
    allOk = allOk && sent.ok && fetched.ok && digest == sourceDigest;
    up.Add(sent.ms);
    down.Add(fetched.ms);
    md5.Add(md5Ms);
    upGap.Add(sent.longestGapMs);
    downGap.Add(fetched.longestGapMs);
    upHeap.Add(sent.heapGrowthMb);
    downHeap.Add(fetched.heapGrowthMb);
    upResident.Add(sent.residentGrowthMb);
    downResident.Add(fetched.residentGrowthMb);
    plainUp.Add(PlainCopyMs(source, QString()));
    plainDown.Add(PlainCopyMs(source, folder.filePath(QStringLiteral("plain%1.pdf").arg(run))));
    QFile::remove(target);
    QFile::remove(folder.filePath(QStringLiteral("plain%1.pdf").arg(run)));
    std::fprintf(stderr, "run %d: up %.0f ms, down %.0f ms%s\n", run, sent.ms, fetched.ms,
                 digest == sourceDigest ? "" : " (the copy differs)");
  }
  std::printf("50 MB over loopback, %d runs (min / median / max)\n", runs);
  std::printf("%-44s %s\n", "upload, ms", qPrintable(up.Text()));
  std::printf("%-44s %s\n", "  plain socket copy, same run, ms", qPrintable(plainUp.Text()));
  std::printf("%-44s %s\n", "download into the cache, ms", qPrintable(down.Text()));
  std::printf("%-44s %s\n", "  plain socket copy into a file, same run, ms",
              qPrintable(plainDown.Text()));
  std::printf("%-44s %s\n", "MD5 of the cached copy, ms", qPrintable(md5.Text()));
  std::printf("%-44s %s\n", "longest 10 ms timer gap, upload, ms", qPrintable(upGap.Text(1)));
  std::printf("%-44s %s\n", "longest 10 ms timer gap, download, ms", qPrintable(downGap.Text(1)));
  std::printf("%-44s %s\n", "heap growth, upload, MB", qPrintable(upHeap.Text(2)));
  std::printf("%-44s %s\n", "heap growth, download, MB", qPrintable(downHeap.Text(2)));
  std::printf("%-44s %s\n", "peak resident growth, upload, MB", qPrintable(upResident.Text(2)));
  std::printf("%-44s %s\n", "peak resident growth, download, MB", qPrintable(downResident.Text(2)));
  SetConfigJSON(nullptr);
  server.terminate();
  server.waitForFinished(5000);
  return allOk ? 0 : 1;
}
