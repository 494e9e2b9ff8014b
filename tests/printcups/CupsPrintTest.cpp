// Printing through the system's print service: a private scheduler on a free loopback port with
// one queue whose backend keeps every job as a file, the client pointed at it. A report marked
// "Oryginał" and "Kopia" printed with two copies leaves three jobs: the original once, the copy
// twice, each a document of its own.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtPrintSupport/QPrinter>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/MemberCases.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/PrintCanvas.h"

namespace {

// A scheduler of the test's own in a temporary folder; it ends with the object.
class TPrivateCups {
public:
  ~TPrivateCups() {
    if (FDaemon.state() != QProcess::NotRunning) {
      FDaemon.terminate();
      if (!FDaemon.waitForFinished(10000)) FDaemon.kill();
      FDaemon.waitForFinished(5000);
    }
  }

  // Starts the scheduler and adds the queue "capture"; false with the reason when it cannot.
  bool Start(QString& reason) {
    if (!FRoot.isValid()) {
      reason = QStringLiteral("no temporary folder");
      return false;
    }
    const QString root = FRoot.path();
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    QDir folder(root);
    for (const char* sub : {"conf", "bin", "bin/backend", "spool", "cache", "state", "log", "out"})
      folder.mkpath(QString::fromLatin1(sub));
    // The system's helpers, and a backend that keeps each job.
    for (const QString& entry : QDir(QStringLiteral("/usr/lib/cups"))
                                    .entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
      if (entry != QLatin1String("backend"))
        QFile::link(QStringLiteral("/usr/lib/cups/") + entry,
                    folder.filePath(QStringLiteral("bin/") + entry));
    const QString backend = folder.filePath(QStringLiteral("bin/backend/capture"));
    Write(backend,
          QStringLiteral(
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
              "if [ -n \"$6\" ]; then cp \"$6\" \"%1/job-$1.prn\"; else cat > \"%1/job-$1.prn\"; "
              "fi\n")
              .arg(Out()));
    QFile::setPermissions(backend,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
      reason = QStringLiteral("no free port");
      return false;
    }
    FPort = probe.serverPort();
    probe.close();
    Write(folder.filePath(QStringLiteral("conf/cupsd.conf")),
          QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                         "</Policy>\n")
              .arg(FPort));
    const bool root0 = geteuid() == 0;
    Write(
        folder.filePath(QStringLiteral("conf/cups-files.conf")),
        QStringLiteral("ServerRoot %1/conf\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                       "RequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                       "TempDir %1/spool\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                       "PageLog %1/log/page_log\nSandboxing Relaxed\n")
                .arg(root) +
            (root0 ? QStringLiteral("User lp\nGroup lp\n") : QString()));
    if (root0)
      QProcess::execute(
          QStringLiteral("chown"),
          {QStringLiteral("-R"), QStringLiteral("lp:lp"), folder.filePath("spool"),
           folder.filePath("cache"), folder.filePath("state"), folder.filePath("log"), Out()});
    FDaemon.start(QStringLiteral("/usr/sbin/cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), folder.filePath("conf/cupsd.conf"),
                   QStringLiteral("-s"), folder.filePath("conf/cups-files.conf")});
    if (!FDaemon.waitForStarted(10000)) {
      reason = QStringLiteral("cupsd did not start");
      return false;
    }
    // Ready once it takes the queue.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
      if (Client(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), QStringLiteral("capture"), QStringLiteral("-E"),
                  QStringLiteral("-v"), QStringLiteral("capture:/out")}) == 0)
        return true;
      if (FDaemon.state() == QProcess::NotRunning) break;
      QThread::msleep(100);
    }
    reason = QStringLiteral("the scheduler refused the queue: ") +
             QString::fromLocal8Bit(FDaemon.readAllStandardError());
    return false;
  }

  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
  QString Out() const { return QDir(FRoot.path()).filePath(QStringLiteral("out")); }
  // The jobs kept so far.
  QStringList Jobs() const { return QDir(Out()).entryList({QStringLiteral("job-*")}, QDir::Files); }

private:
  static void Write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }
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
  QProcess FDaemon;
  quint16 FPort = 0;
};

class CupsPrintTest : public DataModelTest {};

}  // namespace

TEST_F(CupsPrintTest, AnOriginalAndTwoCopiesAreThreeJobs) {
  if (QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")})
          .isEmpty())
    GTEST_SKIP() << "cupsd is not installed";
  TPrivateCups cups;
  QString reason;
  ASSERT_TRUE(cups.Start(reason)) << reason.toStdString();
  qputenv("CUPS_SERVER", cups.Server().toLatin1());

  QPrinter printer;
  TPrinterDevice device(&printer);
  standIns.Install<IPrinter>(&device);
  ASSERT_EQ(device.Printers(), QStringList({"capture"}));
  device.SetPrinterIndex(0);

  TReadRow<TSysReportDstTable, TSysReportDst> report(QStringLiteral(
      R"("name":"Faktura VAT","id_sys_const_list-print_oryg_copy":198,"component_list":[)"
      R"({"name":"tytul","text_value":"Faktura VAT FV/2026/03/0042"},)"
      R"({"name":"oznaczenie","text_value":"$oryginal_copy"}])"));
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(report.row, maker.PrintManager(), 0, QString());
  maker.HasOptions = true;
  maker.Options.OriginalKind = TReportMaker::kOriginalAndCopy;
  maker.Options.CopyCount = 2;
  maker.Print();

  QElapsedTimer waited;
  waited.start();
  while (cups.Jobs().size() < 3 && waited.elapsed() < 60000) QThread::msleep(100);
  QThread::msleep(200);
  EXPECT_EQ(cups.Jobs().size(), 3) << cups.Jobs().join(u' ').toStdString();
  for (const QString& job : cups.Jobs())
    EXPECT_GT(QFileInfo(QDir(cups.Out()).filePath(job)).size(), 0) << job.toStdString();
}
