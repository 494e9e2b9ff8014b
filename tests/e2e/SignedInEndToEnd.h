#pragma once
// A test signed in to the demo server as the start-up signs in after a login: the descriptor
// loaded, the user's rights installed, the session services a login needs standing in, the
// server's request log to look into, and every dialog answered from a script.

#include <gtest/gtest.h>

#include <memory>

#include "DemoSession.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "datamodel/ViewerActions.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "serverlink/LinkServices.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

// The link's questions go bare through the modal seam; the program is never ended.
class TEndToEndLinkUi : public ILinkUserInterface {
public:
  void TerminateApplication() override { ADD_FAILURE() << "the link ended the program"; }
};

class SignedInEndToEnd : public ::testing::Test {
protected:
  // Starts the server with its request log and installs the stand-ins.
  void SetUp() override;
  void TearDown() override;

  // Signs in and loads the dictionary and the user's rights.
  void SignIn(const QString& login, const QString& password, qint64 userId,
              const QString& company = QStringLiteral("1001"));
  // Requests in the server's log whose text holds the fragment.
  int Logged(const QString& fragment) const;

  // Further switches of the demo server, set before SetUp starts it.
  QStringList serverSwitches;
  TDemoSession session;
  ScriptedDialogs dialogs;
  TDataBaseLinkAnswers descriptorAnswers;
  TEndToEndLinkUi linkUi;
  TScriptCache scripts;
  TViewerActionsFactory viewerActions;
  StandIns standIns;
  std::unique_ptr<TTableRegistry> registry;
  std::unique_ptr<TDataBaseDst> descriptor;
  std::unique_ptr<TAccessRight> rights;

private:
  TVariableList* FSavedVariables = nullptr;
  std::unique_ptr<TVariableList> FVariables;
};
