#include "StartUp.h"

#include <QtCore/QCoreApplication>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/UserConfig.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/Browse.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "shell/LoginForm.h"

namespace {

// One teardown step; whatever it raises stays here.
template <class TStep>
void Guarded(TStep step) {
  try {
    step();
  } catch (...) {}
}

// The wait cursor for the scope's length.
class TWaitScope {
public:
  TWaitScope() { BeginWait(); }
  ~TWaitScope() { EndWait(); }
  TWaitScope(const TWaitScope&) = delete;
  TWaitScope& operator=(const TWaitScope&) = delete;
};

}  // namespace

TViewerSession::TViewerSession() = default;

TViewerSession::~TViewerSession() {
  Guarded([this] { FDescriptor.reset(); });
  Guarded([this] {
    SetMainPortSender(nullptr);
    FMainLink.reset();
  });
  Guarded([] { FreeExtraPortSenders(); });
  Guarded([this] {
    SetConfigJSON(nullptr);
    FConfig.reset();
  });
  Guarded([this] {
    InstallService<IBrowseSettingsStore>(nullptr);
    FBrowseSettings.reset();
  });
  Guarded([this] { FUserConfig.reset(); });
  Guarded([this] {
    TAccessRight::Uninstall();
    FRights.reset();
  });
  Guarded([this] {
    SetVariableList(nullptr);
    FVariables.reset();
  });
  Guarded([this] {
    SetSystemTableRegistry(nullptr);
    FSystemTables.reset();
  });
}

bool TViewerSession::ConnectToServer() {
  try {
    FMainLink = TPortSender::Create();
    auto timer = std::make_unique<TPTimer>();
    timer->SetEnabled(false);
    FMainLink->SetKeepAliveTimer(std::move(timer));
    SetMainPortSender(FMainLink.get());
    return true;
  } catch (...) {
    // The link showed why it could not connect.
    return false;
  }
}

bool TViewerSession::PrepareAndLogin() {
  bool connected = false;
  {
    TWaitScope wait;
    FVariables.reset(PNew<TVariableList>());
    SetVariableList(FVariables.get());
    FConfig.reset(PNew<TConfigJSON>());
    SetConfigJSON(FConfig.get());
    FSystemTables.reset(PNew<TTableRegistry>());
    RegisterSystemTableClasses(FSystemTables.get());
    SetSystemTableRegistry(FSystemTables.get());
    connected = ConnectToServer();
  }
  if (!connected || !RunLoginDialog(FCompanyName)) {
    QCoreApplication::quit();
    return false;
  }
  TWaitScope wait;
  FDescriptor.reset(PNew<TDataBaseDst>());
  FDescriptor->LoadSystemTables();
  FRights.reset(PNew<TAccessRight>());
  FRights->LoadCurrentUser();
  FRights->Install();
  FUserConfig.reset(PNew<TUserConfig>());
  FBrowseSettings = std::make_unique<TUserConfigBrowseSettings>(FUserConfig.get());
  InstallService<IBrowseSettingsStore>(FBrowseSettings.get());
  return true;
}
