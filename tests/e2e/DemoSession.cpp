/*
 * Runs a demo server process for a test and signs the main link in to it, then installs what a
 * descriptor needs to load over that link. The session, its services and the descriptor own their
 * objects but publish raw pointers to them through process-wide setters. Start must therefore
 * succeed before SignIn, and the globals are cleared before their owners go.
 */
#include "DemoSession.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include "datamodel/SysTables.h"
#include "demo-server/DemoServerLaunch.h"
#include "foundation/GlobalState.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "support/StandIns.h"

TDemoSession::TDemoSession() = default;

TDemoSession::~TDemoSession() {
  // The global pointer is cleared before the link is freed, and the link goes while the
  // configuration and the server still exist.
  if (FLink) {
    SetMainPortSender(nullptr);
    FLink.reset();
  }
  SetConfigJSON(nullptr);
  SetCompanyDatabaseNumber(QString());
  SetLoginCredentials(QString(), QString());
  SetSessionId(0);
  // Up to five seconds for a polite end, then a kill. FServer is declared after FFolder, so the
  // folder with the database is removed last.
  if (FServer.state() != QProcess::NotRunning) {
    FServer.terminate();
    if (!FServer.waitForFinished(5000)) {
      FServer.kill();
      FServer.waitForFinished(5000);
    }
  }
}

QString TDemoSession::LogPath() const { return FFolder.filePath(QStringLiteral("requests.log")); }

int TDemoSession::LoggedRequests(const QString& fragment) const {
  QFile log(LogPath());
  if (!log.open(QIODevice::ReadOnly)) return -1;
  int count = 0;
  // Counts lines, not occurrences: a fragment found twice in one request adds one, and " Q: "
  // itself counts every request.
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QString text = QString::fromUtf8(line);
    if (text.contains(QStringLiteral(" Q: ")) && text.contains(fragment)) ++count;
  }
  return count;
}

void TNoEndingLinkUi::TerminateApplication() { ADD_FAILURE() << "the link ended the program"; }

TDemoDescriptorServices::TDemoDescriptorServices() {
  standIns.Install<IOptionCatalog>(&FAnswers);
  standIns.Install<IServerData>(&FAnswers);
  standIns.Install<ILinkUserInterface>(&FLinkUi);
  FRegistry.reset(PNew<TTableRegistry>());
  RegisterSystemTableClasses(FRegistry.get());
  SetSystemTableRegistry(FRegistry.get());
}

TDemoDescriptorServices::~TDemoDescriptorServices() {
  // standIns is declared first and so destroyed last; restoring here withdraws the answers while
  // they still exist.
  standIns.Restore();
  SetSystemTableRegistry(nullptr);
}

bool TDemoSession::Start(QString& reason, const QStringList& switches) {
  if (!FFolder.isValid()) {
    reason = QStringLiteral("no temporary folder");
    return false;
  }
  FPort = StartDemoServer(FServer, QStringLiteral(DEMO_SERVER_PROGRAM),
                          FFolder.filePath(QStringLiteral("demo.sqlite")), switches, reason);
  if (FPort == 0) return false;
  if (!WriteDemoSettings(FFolder.path(), FPort, reason)) return false;
  FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
  SetConfigJSON(FConfig.get());
  return true;
}

bool TDemoSession::SignIn(const QString& company, const QString& login, const QString& password,
                          QString& message) {
  // A second sign-in reuses the link.
  if (!FLink) {
    FLink = TPortSender::Create();
    SetMainPortSender(FLink.get());
  }
  SetCompanyDatabaseNumber(company);
  SetLoginCredentials(login, password);
  return FLink->Login(company, login, message, password);
}

bool TDemoDescriptor::Open(StandIns& standIns, QString& reason) {
  if (!Session.Start(reason)) return false;
  if (!Session.SignIn(QStringLiteral("1001"), QStringLiteral("demo"), QStringLiteral("plumvixa"),
                      reason))
    return false;
  // The caller's StandIns now points into this object, so it must be restored before this object
  // is destroyed.
  standIns.Install<IOptionCatalog>(&FAnswers);
  standIns.Install<IServerData>(&FAnswers);
  FRegistry.reset(PNew<TTableRegistry>());
  RegisterSystemTableClasses(FRegistry.get());
  SetSystemTableRegistry(FRegistry.get());
  FDescriptor.reset(PNew<TDataBaseDst>());
  FDescriptor->LoadSystemTables();
  return true;
}

void TDemoDescriptor::Close() {
  FDescriptor.reset();
  // After an Open that failed early there is no registry, and the global one is left alone.
  if (FRegistry) SetSystemTableRegistry(nullptr);
}
