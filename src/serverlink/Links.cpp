#include "serverlink/Links.h"

#include <QtCore/QFileInfo>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "serverlink/LinkServices.h"
#include "serverlink/PortSender.h"

namespace {

std::atomic<TPortSender*> mainLink{nullptr};

std::mutex backgroundLock;
TPortSender* backgroundLink = nullptr;

// Main thread only.
TPortSender* localServiceLink = nullptr;
bool localServiceStarted = false;

void Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool IsLocalInstallation() {
  TConfigJSON* config = GetConfigJSON();
  return config && config->local;
}

// One try to reach and sign in to the connector service; nullptr when it failed.
TPortSender* TryLocalService() {
  TPortSender* link = nullptr;
  try {
    link = TPortSender::CreateLocal();
    QString message;
    if (link->Login(GetCompanyDatabaseNumber(), GetLoginName(), message, GetLoginPassword()))
      return link;
  } catch (...) {
    // A service still starting refuses the connection: one more failed try.
  }
  delete link;
  return nullptr;
}

}  // namespace

TPortSender* GetMainPortSender() { return mainLink.load(); }

void SetMainPortSender(TPortSender* link) { mainLink.store(link); }

bool TMainLinkState::IsBusy() {
  TPortSender* main = mainLink.load();
  return main && main->IsBusy();
}

QString TMainLinkState::LastExchangeText() {
  TPortSender* main = mainLink.load();
  return main ? main->GetLastExchangeText() : QString();
}

TPortSender* GetBackgroundPortSender() {
  std::lock_guard guard(backgroundLock);
  if (!backgroundLink) {
    std::unique_ptr<TPortSender> link(TPortSender::CreateSecondary(true));
    QString message;
    link->Login(GetCompanyDatabaseNumber(), GetLoginName(), message, GetLoginPassword());
    backgroundLink = link.release();
  }
  return backgroundLink;
}

void FreeBackgroundPortSender() {
  TPortSender* doomed = nullptr;
  {
    std::lock_guard guard(backgroundLock);
    doomed = backgroundLink;
    backgroundLink = nullptr;
  }
  delete doomed;
}

bool LocalServiceExists() {
  return QFileInfo(PathCombine(GetExeFolder(), QStringLiteral("LocalBin/VelmoraConnector")))
      .isFile();
}

bool LocalServiceStarted() { return localServiceStarted; }

void StartLocalService() {
  if (localServiceStarted || IsLocalInstallation() || !LocalServiceExists()) return;
  QString folder = PathCombine(GetExeFolder(), QStringLiteral("LocalBin/"));
  StartProcessAndWait(PathCombine(folder, QStringLiteral("VelmoraConnector")), 0,
                      QStringLiteral("-ng -ln  -p-state SEMI_CONNECTOR"), folder);
  localServiceStarted = true;
}

TPortSender* GetLocalServicePortSender() {
  if (IsLocalInstallation()) return GetMainPortSender();
  if (!LocalServiceExists()) {
    ShowInfo(
        QStringLiteral("Próba uruchomienia polecenia lokalnego na serwerze. Brak usługi LocalBin. "
                       "Polecenie nie zostanie wykonane."));
    return GetMainPortSender();
  }
  if (localServiceLink) return localServiceLink;

  const TLocalServiceSettings& settings = LocalServiceSettings();
  TPortSender* link = TryLocalService();
  if (!link) {
    if (!localServiceStarted) {
      StartLocalService();
      Pause(settings.firstPauseMs);
    }
    for (;;) {
      for (int attempt = 0; attempt < 5 && !link; ++attempt) {
        link = TryLocalService();
        if (!link) Pause(settings.retryPauseMs);
      }
      if (link) break;
      if (!Service<ILinkUserInterface>().AskToRetry(QStringLiteral(
              "Trwa uruchamianie lokalnej usługi LocalBin. Uruchomienie trwa dłużej niż "
              "zazwyczaj. Czy próbować ponownie?")))
        break;
    }
  }
  if (link) {
    localServiceLink = link;
    return link;
  }
  ShowInfo(QStringLiteral(
      "Nie można się zalogować do lokalnej usługi LocalBin. Polecenie nie zostanie wykonane."));
  return GetMainPortSender();
}

void FreeExtraPortSenders() {
  FreeBackgroundPortSender();
  TPortSender* local = localServiceLink;
  localServiceLink = nullptr;
  delete local;
}

TLocalServiceSettings& LocalServiceSettings() {
  static TLocalServiceSettings settings;
  return settings;
}
