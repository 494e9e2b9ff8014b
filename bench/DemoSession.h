#pragma once
// The session the window benchmarks run in: the demo server started on loopback in a folder of its
// own, the viewer's services installed as the program installs them, and a user signed in with
// the dictionary and the rights loaded.

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <memory>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/TableFactory.h"
#include "demo-server/DemoServerLaunch.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "options/Actions.h"
#include "options/OptionManagerList.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "ui/UiServices.h"

namespace bench {

struct TDemoUser {
  QString name, password;
  qint64 id = 0;
};

class TDemoSession {
public:
  // With view filters the grids' columns follow the managers' settings, as in the program; the
  // browse benchmarks measure their grids without them.
  explicit TDemoSession(bool viewFilters = false) {
    InstallService<IOptionCatalog>(&FAnswers);
    InstallService<IServerData>(&FAnswers);
    InstallService<IDomainRegistries>(&FDomains);
    InstallService<IValueParts>(&FValueParts);
    if (viewFilters) InstallService<IModelFilterFactory>(&FModelFilters);
    InstallService<ITableGridData>(&FGridData);
    InstallService<ITextVariables>(&FTextVariables);
    InstallService<IModelParts>(&FModelParts);
    InstallService<IEditComponents>(&FEditComponents);
    InstallService<IStateWidgets>(&FStateWidgets);
    InstallService<ILayoutComponents>(&FLayoutComponents);
    InstallService<IActionClasses>(&FActionClasses);
    InstallService<IActionRunner>(&FRunner);
    FRegistry.reset(PNew<TTableRegistry>());
    RegisterSystemTableClasses(FRegistry.get());
    SetSystemTableRegistry(FRegistry.get());
    FVariables.reset(PNew<TVariableList>());
    SetVariableList(FVariables.get());
  }
  virtual ~TDemoSession() {
    SignOut();
    FServer.terminate();
    FServer.waitForFinished(5000);
  }
  TDemoSession(const TDemoSession&) = delete;
  TDemoSession& operator=(const TDemoSession&) = delete;

  // The server is started with its arguments; front, when given, is told the server's port and
  // answers the one the viewer connects to (a peer of the benchmark's in between).
  bool Open(const QStringList& serverArguments, const TDemoUser& user, QString& reason,
            const std::function<quint16(quint16)>& front = {}) {
    quint16 port = StartDemoServer(FServer, QStringLiteral(DEMO_SERVER_PROGRAM),
                                   FFolder.filePath(QStringLiteral("demo.sqlite")), serverArguments,
                                   reason, 120000);
    if (port == 0) return false;
    if (front) port = front(port);
    if (!WriteDemoSettings(FFolder.path(), port, reason)) return false;
    FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(FConfig.get());
    FLink = TPortSender::Create();
    SetMainPortSender(FLink.get());
    SetCompanyDatabaseNumber(QStringLiteral("1001"));
    SetLoginCredentials(user.name, user.password);
    if (!FLink->Login(QStringLiteral("1001"), user.name, reason, user.password)) return false;
    FVariables->SetChildString(QStringLiteral("user_id"), QString::number(user.id));
    FDescriptor.reset(PNew<TDataBaseDst>());
    FDescriptor->LoadSystemTables();
    FRights.reset(PNew<TAccessRight>());
    FRights->LoadCurrentUser();
    FRights->Install();
    return true;
  }
  TDataBaseDst* Descriptor() const { return FDescriptor.get(); }
  TActionRunner& Runner() { return FRunner; }

protected:
  // The rights, the dictionary and the link go before whatever the server's port was lent to.
  void SignOut() {
    TAccessRight::Uninstall();
    FRights.reset();
    FDescriptor.reset();
    SetMainPortSender(nullptr);
    FLink.reset();
  }

private:
  QTemporaryDir FFolder;
  QProcess FServer;
  TDataBaseLinkAnswers FAnswers;
  TDomainRegistries FDomains;
  TEditingValueParts FValueParts;
  TSystemFilterGridData FGridData;
  TFilterModelFilters FModelFilters;
  TTextVariables FTextVariables;
  TFilterModelParts FModelParts;
  TEditComponentFactory FEditComponents;
  TUiStateWidgets FStateWidgets;
  TOptionLayoutComponents FLayoutComponents;
  TOptionActionClasses FActionClasses;
  TActionRunner FRunner;
  std::unique_ptr<TTableRegistry> FRegistry;
  std::unique_ptr<TVariableList> FVariables;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
  std::unique_ptr<TDataBaseDst> FDescriptor;
  std::unique_ptr<TAccessRight> FRights;
};

}  // namespace bench
