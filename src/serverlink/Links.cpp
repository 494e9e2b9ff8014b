/*
 * Keeps the process's links to the server and decides when each is made, handed out and freed. The
 * main link is only borrowed, through an atomic pointer set from outside. The background and
 * local-service links are owned here, made on first request and reused until freed. A request for
 * the local service first tries to sign in, then starts the connector if needed, retries in
 * rounds, and falls back to the main link.
 */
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

// Guards the backgroundLink pointer, not the exchanges that run over the link.
std::mutex backgroundLock;
std::unique_ptr<TPortSender> backgroundLink;

// Main thread only.
std::unique_ptr<TPortSender> localServiceLink;
// Set once the start call has returned and never cleared, so freeing the local link does not make
// a later request launch the connector again.
bool localServiceStarted = false;

void Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool IsLocalInstallation() {
  TConfigJSON* config = GetConfigJSON();
  return config && config->local;
}

// One try to reach and sign in to the connector service; nullptr when it failed.
std::unique_ptr<TPortSender> TryLocalService() {
  try {
    std::unique_ptr<TPortSender> link = TPortSender::CreateLocal();
    QString message;
    // After a refused login the link goes out of scope and is freed, so each try begins with a new
    // one.
    if (link->Login(GetCompanyDatabaseNumber(), GetLoginName(), message, GetLoginPassword()))
      return link;
  } catch (...) {
    // A service still starting refuses the connection: one more failed try.
  }
  return nullptr;
}

}  // namespace

TPortSender* GetMainPortSender() { return mainLink.load(); }

void SetMainPortSender(TPortSender* link) { mainLink.store(link); }

bool TMainLinkState::IsBusy() {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // it in between.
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
    std::unique_ptr<TPortSender> link = TPortSender::CreateSecondary(true);
    QString message;
    link->Login(GetCompanyDatabaseNumber(), GetLoginName(), message, GetLoginPassword());
    // Stored only after Login has returned: an exception from it leaves the pointer empty, and the
    // next caller starts afresh.
    backgroundLink = std::move(link);
  }
  return backgroundLink.get();
}

void FreeBackgroundPortSender() {
  std::unique_ptr<TPortSender> doomed;
  {
    std::lock_guard guard(backgroundLock);
    // The move empties the shared pointer under the lock, so a request arriving while the old link
    // logs out makes a new one.
    doomed = std::move(backgroundLink);
  }
  // Freed outside the lock: it logs out first.
  doomed.reset();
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
  if (localServiceLink) return localServiceLink.get();

  const TLocalServiceSettings& settings = LocalServiceSettings();
  // The connector may be running already; then no process is started and no pause is spent.
  std::unique_ptr<TPortSender> link = TryLocalService();
  if (!link) {
    if (!localServiceStarted) {
      StartLocalService();
      Pause(settings.firstPauseMs);
    }
    for (;;) {
      // Each failure is followed by a pause, the fifth included: with the default 2000 ms a round
      // spends 10 seconds in pauses before the user is asked.
      for (int attempt = 0; attempt < 5 && !link; ++attempt) {
        link = TryLocalService();
        if (!link) Pause(settings.retryPauseMs);
      }
      if (link) break;
      // A yes buys five more tries. The default interface answers false, so without a shell the
      // loop ends after one round.
      if (!Service<ILinkUserInterface>().AskToRetry(QStringLiteral(
              "Trwa uruchamianie lokalnej usługi LocalBin. Uruchomienie trwa dłużej niż "
              "zazwyczaj. Czy próbować ponownie?")))
        break;
    }
  }
  if (link) {
    localServiceLink = std::move(link);
    return localServiceLink.get();
  }
  ShowInfo(QStringLiteral(
      "Nie można się zalogować do lokalnej usługi LocalBin. Polecenie nie zostanie wykonane."));
  // The failure is not remembered: localServiceLink stays empty and the next request tries to sign
  // in again.
  return GetMainPortSender();
}

void FreeExtraPortSenders() {
  FreeBackgroundPortSender();
  std::unique_ptr<TPortSender> local = std::move(localServiceLink);
  local.reset();
}

TLocalServiceSettings& LocalServiceSettings() {
  static TLocalServiceSettings settings;
  return settings;
}
