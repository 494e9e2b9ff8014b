#pragma once
// The process's links to the server: the main link (made by the start-up), the background link
// of the file-transfer workers and the link to the local connector service.

#include "foundation/GlobalState.h"

class TPortSender;

TPortSender* GetMainPortSender();
// The start-up hands the main link over here, and takes it back (nullptr) before freeing it.
void SetMainPortSender(TPortSender* link);

// The main link as the global state and the server-error dialog see it (whichever link is the
// main one at the time of asking); the start-up installs it.
class TMainLinkState : public IMainLinkState {
public:
  bool IsBusy() override;
  // The last request and answer, the password masked.
  QString LastExchangeText() override;
};

// The background link: made, signed in with the login's company, user and password, and marked
// as background on first use by whichever thread asks first. Creation runs under a lock, so a
// second thread asking meanwhile waits and gets the same link.
TPortSender* GetBackgroundPortSender();
// Frees the background link (it logs out); the next use makes a new one. A link still running
// an exchange on another thread is cut off first and freed when that exchange has ended; no
// thread may use its old pointer afterwards.
void FreeBackgroundPortSender();

// The link for commands that run on this computer: the main link for a local installation;
// otherwise the connector service's link, started and signed in on first use. When the service
// cannot be had the user is told and the main link comes back.
TPortSender* GetLocalServicePortSender();
// The connector program "LocalBin/VelmoraConnector" lies below the program folder.
bool LocalServiceExists();
// Starts the connector once per process (not for a local installation).
void StartLocalService();
bool LocalServiceStarted();

// Frees the background and local-service links (each logs out once); at the end of the program.
void FreeExtraPortSenders();

// Where the connector service answers and how long its start is waited for.
struct TLocalServiceSettings {
  int port = 1617;
  int firstPauseMs = 2500;
  int retryPauseMs = 2000;
};
TLocalServiceSettings& LocalServiceSettings();
