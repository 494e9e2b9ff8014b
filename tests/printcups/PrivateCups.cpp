/*
 * Runs a private cupsd for the test program and hands it to the tests. A static initializer
 * registers a GoogleTest environment, whose SetUp starts the daemon, points the client at it and
 * keeps it for SharedCups. Starting means preparing a temporary folder with configuration and
 * backend once, then trying up to three ports. A printed job goes from the queue to the backend
 * script, which leaves it as a file in the out folder; counting and waiting for jobs only look at
 * that folder. TearDown drops the daemon, which ends the process before its folder is removed.
 */
#include "PrivateCups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <algorithm>
#include <memory>

namespace {

class TCupsDaemon : public TPrivateCups {
public:
  // Stopping in the destructor's body ends the process while FRoot still exists; the members, and
  // with them the folder, go only afterwards.
  ~TCupsDaemon() override { Stop(); }

  // Starts the scheduler and adds the queue; false with the reason when it cannot.
  bool Start(QString& reason) {
    for (const char* program : {"cupsd", "lpadmin"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(program),
                                         {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
              .isEmpty()) {
        reason = QStringLiteral(
                     "%1 is missing: scripts/setup.sh installs cups-daemon and "
                     "cups-client")
                     .arg(QLatin1String(program));
        return false;
      }
    if (!FRoot.isValid()) {
      reason = QStringLiteral("no temporary folder");
      return false;
    }
    // Needed once only: a further try changes nothing but the port, and StartOnce writes that into
    // cupsd.conf itself.
    Prepare();
    // The probed port may be taken again before the scheduler binds it: a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (StartOnce(reason)) return true;
      // Ends a scheduler that runs but refused the queue, before the next try replaces FDaemon.
      // The reason of the last try is the one reported.
      Stop();
    }
    return false;
  }

  QString Server() const override { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
  QString Out() const override { return QDir(FRoot.path()).filePath(QStringLiteral("out")); }
  QStringList Jobs() const override {
    QStringList jobs = QDir(Out()).entryList({QStringLiteral("job-*.prn")}, QDir::Files);
    // Sorted by the number after "job-", because by name "job-10.prn" would come before
    // "job-9.prn".
    std::sort(jobs.begin(), jobs.end(), [](const QString& a, const QString& b) {
      return a.mid(4).section(u'.', 0, 0).toInt() < b.mid(4).section(u'.', 0, 0).toInt();
    });
    return jobs;
  }
  // Polls the folder every 100 ms. With from 2 and count 3 it waits for five jobs and returns the
  // paths from the third on. When time runs out it returns what is there, so callers must check
  // the size.
  QStringList WaitForJobs(int from, int count) const override {
    QElapsedTimer waited;
    waited.start();
    while (Jobs().size() < from + count && waited.elapsed() < 60000) QThread::msleep(100);
    QStringList paths;
    const QStringList jobs = Jobs();
    for (int i = from; i < jobs.size(); ++i) paths << QDir(Out()).filePath(jobs.at(i));
    return paths;
  }

private:
  void Prepare() {
    const QString root = FRoot.path();
    // The scheduler's own user reaches its spool through the folder.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    QDir folder(root);
    for (const char* sub : {"conf", "bin", "bin/backend", "spool", "cache", "state", "log", "out"})
      folder.mkpath(QString::fromLatin1(sub));
    // The system's helpers, and a backend that keeps each job: written aside, then renamed, so
    // that a job seen is whole.
    for (const QString& entry : QDir(QStringLiteral("/usr/lib/cups"))
                                    .entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
      if (entry != QLatin1String("backend"))
        QFile::link(QStringLiteral("/usr/lib/cups/") + entry,
                    folder.filePath(QStringLiteral("bin/") + entry));
    const QString backend = folder.filePath(QStringLiteral("bin/backend/capture"));
    // CUPS calls a backend without arguments to list its devices, and otherwise with the job
    // number first and perhaps a file sixth; without a file the data comes on standard input. The
    // partial name does not match the pattern in Jobs(). The copy count is not looked at, so a job
    // leaves one file.
    Write(backend,
          QStringLiteral(
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
              "part=\"%1/.job-$1.part\"\n"
              "if [ -n \"$6\" ]; then cp \"$6\" \"$part\" || exit 1; "
              "else cat > \"$part\" || exit 1; fi\n"
              "mv \"$part\" \"%1/job-$1.prn\"\n")
              .arg(Out()));
    // Write() does not make a file executable, and the scheduler could not run the script without
    // this.
    QFile::setPermissions(backend,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only root can switch to another user, so the User and Group lines and the change of owner
    // below are left out for anyone else.
    const bool asRoot = geteuid() == 0;
    Write(
        folder.filePath(QStringLiteral("conf/cups-files.conf")),
        QStringLiteral("ServerRoot %1/conf\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                       "RequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                       "TempDir %1/spool\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                       "PageLog %1/log/page_log\nSandboxing Relaxed\n")
                .arg(root) +
            (asRoot ? QStringLiteral("User lp\nGroup lp\n") : QString()));
    if (asRoot)
      QProcess::execute(
          QStringLiteral("chown"),
          {QStringLiteral("-R"), QStringLiteral("lp:lp"), folder.filePath("spool"),
           folder.filePath("cache"), folder.filePath("state"), folder.filePath("log"), Out()});
  }

  bool StartOnce(QString& reason) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
      reason = QStringLiteral("no free port");
      return false;
    }
    // Read before close(), after which the socket no longer knows its port. Server() builds its
    // address from this value, so Client() reaches the scheduler of the current try.
    FPort = probe.serverPort();
    probe.close();
    QDir folder(FRoot.path());
    // Loopback only, no browsing for or sharing of printers: nothing leaves the machine.
    Write(folder.filePath(QStringLiteral("conf/cupsd.conf")),
          QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\nDefaultShared No\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                         "</Policy>\n")
              .arg(FPort));
    FDaemon = std::make_unique<QProcess>();
    FDaemon->setProcessChannelMode(QProcess::MergedChannels);
    // "-f" keeps cupsd in the foreground, so FDaemon is the scheduler itself and its state and
    // termination can be followed.
    FDaemon->start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"), folder.filePath("conf/cupsd.conf"),
                    QStringLiteral("-s"), folder.filePath("conf/cups-files.conf")});
    if (!FDaemon->waitForStarted(10000)) {
      reason = QStringLiteral("cupsd did not start");
      return false;
    }
    // Ready once it takes the queue: a raw queue, the documents reach the backend as sent.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
      // Adding the queue doubles as the test for readiness: lpadmin fails until the scheduler
      // answers. The loop ends early once the process has exited.
      if (Client(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), QStringLiteral("capture"), QStringLiteral("-E"),
                  QStringLiteral("-v"), QStringLiteral("capture:/out")}) == 0)
        return true;
      if (FDaemon->state() == QProcess::NotRunning) break;
      QThread::msleep(100);
    }
    QFile log(folder.filePath(QStringLiteral("log/error_log")));
    reason = QStringLiteral("the scheduler refused the queue: ") +
             QString::fromLocal8Bit(FDaemon->readAll()) +
             (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    return false;
  }

  // Does nothing without a process, so it may be called repeatedly. The scheduler gets 10 seconds
  // to end by itself before it is killed.
  void Stop() {
    if (!FDaemon) return;
    if (FDaemon->state() != QProcess::NotRunning) {
      FDaemon->terminate();
      if (!FDaemon->waitForFinished(10000)) FDaemon->kill();
      FDaemon->waitForFinished(5000);
    }
    FDaemon.reset();
  }

  static void Write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
  }
  // Returns the exit code, or -1 if the program does not finish within 20 seconds or crashes.
  // CUPS_SERVER is set for the child alone, as SetUp sets it for the tests only after Start has
  // succeeded.
  int Client(const QString& program, const QStringList& arguments) const {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), Server());
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    if (!client.waitForFinished(20000)) return -1;
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  }

  QTemporaryDir FRoot;
  std::unique_ptr<QProcess> FDaemon;
  quint16 FPort = 0;
};

// Started before the first test and ended after the last, while the application still runs.
class TCupsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    auto daemon = std::make_unique<TCupsDaemon>();
    if (!daemon->Start(reason)) return;
    qputenv("CUPS_SERVER", daemon->Server().toLatin1());
    // Kept only after a successful start; otherwise cups stays null and reason tells the tests
    // why.
    cups = std::move(daemon);
  }
  void TearDown() override { cups.reset(); }

  std::unique_ptr<TCupsDaemon> cups;
  QString reason = QStringLiteral("the scheduler was not started");
};

// Runs during static initialization, so the environment is registered before the tests run.
// GoogleTest takes ownership of it, so nothing here deletes it.
TCupsEnvironment* const environment = [] {
  auto* made = new TCupsEnvironment;
  ::testing::AddGlobalTestEnvironment(made);
  return made;
}();

}  // namespace

// The reason counts only with nullptr: after a success it still holds its initial text or that of
// an earlier try. The scheduler stays owned by the environment.
TPrivateCups* SharedCups(QString& reason) {
  reason = environment->reason;
  return environment->cups.get();
}
