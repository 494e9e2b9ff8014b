/*
 * Starts a demo server for each test, puts the services of a signed-in session in place and takes
 * them away afterwards. SetUp must run before SignIn, which needs the running session and the
 * variable list installed there. SignIn sets the user id first, then loads the descriptor, then
 * the rights.
 */
#include "SignedInEndToEnd.h"

#include <QtCore/QFile>

#include "datamodel/ScriptRequests.h"

void SignedInEndToEnd::SetUp() {
  QString reason;
  ASSERT_TRUE(session.Start(
      reason, QStringList{QStringLiteral("--log"), session.LogPath()} + serverSwitches))
      << reason.toStdString();
  standIns.Install<IOptionCatalog>(&descriptorAnswers);
  standIns.Install<IServerData>(&descriptorAnswers);
  standIns.Install<ILinkUserInterface>(&linkUi);
  standIns.Install<IConditionScripts>(&scripts);
  standIns.Install<IViewerActionsFactory>(&viewerActions);
  registry.reset(PNew<TTableRegistry>());
  RegisterSystemTableClasses(registry.get());
  SetSystemTableRegistry(registry.get());
  FSavedVariables = GetVariableList();
  FVariables.reset(PNew<TVariableList>());
  SetVariableList(FVariables.get());
  TScriptRequests::ClearResultCache();
}

void SignedInEndToEnd::TearDown() {
  // Uninstalled before the object is destroyed, so no global pointer outlives it.
  TAccessRight::Uninstall();
  rights.reset();
  descriptor.reset();
  standIns.Restore();
  SetSystemTableRegistry(nullptr);
  SetVariableList(FSavedVariables);
  TScriptRequests::ClearResultCache();
  EXPECT_TRUE(dialogs.AllAnswered());
}

void SignedInEndToEnd::SignIn(const QString& login, const QString& password, qint64 userId,
                              const QString& company) {
  QString message;
  ASSERT_TRUE(session.SignIn(company, login, password, message)) << message.toStdString();
  FVariables->SetChildString(QStringLiteral("user_id"), QString::number(userId));
  descriptor.reset(PNew<TDataBaseDst>());
  descriptor->LoadSystemTables();
  rights.reset(PNew<TAccessRight>());
  rights->LoadCurrentUser();
  rights->Install();
}

int SignedInEndToEnd::Logged(const QString& fragment) const {
  QFile log(session.LogPath());
  // An unreadable log gives -1, so it cannot pass for a count of zero requests.
  if (!log.open(QIODevice::ReadOnly)) return -1;
  int count = 0;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QString text = QString::fromUtf8(line);
    // Counts matching request lines, so a fragment repeated within one line adds 1.
    if (text.contains(QStringLiteral(" Q: ")) && text.contains(fragment)) ++count;
  }
  return count;
}
