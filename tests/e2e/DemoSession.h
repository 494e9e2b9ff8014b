#pragma once
// A demo server started as its own program on a free loopback port with a fresh database, and
// the viewer's main link signed in to it as the login dialog would sign in.

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "foundation/ConfigJson.h"
#include "serverlink/LinkServices.h"
#include "support/StandIns.h"

class StandIns;
class TPortSender;

// The link's questions go bare through the modal seam; ending the program fails the test.
class TNoEndingLinkUi : public ILinkUserInterface {
public:
  void TerminateApplication() override;
};

// What a descriptor signed in to the demo server needs in every test: its own answers to the
// link, a link that never ends the program and the system table classes; all put back when it
// goes. Tests install their further stand-ins through its StandIns.
class TDemoDescriptorServices {
public:
  TDemoDescriptorServices();
  ~TDemoDescriptorServices();
  TDemoDescriptorServices(const TDemoDescriptorServices&) = delete;
  TDemoDescriptorServices& operator=(const TDemoDescriptorServices&) = delete;

  StandIns standIns;

private:
  TDataBaseLinkAnswers FAnswers;
  TNoEndingLinkUi FLinkUi;
  std::unique_ptr<TTableRegistry> FRegistry;
};

class TDemoSession {
public:
  TDemoSession();
  ~TDemoSession();

  // Starts the server with further switches (its faults, ...); false (with the reason) when it
  // does not come up.
  bool Start(QString& reason, const QStringList& switches = {});
  // The server's request log (--log), when one was asked for.
  QString LogPath() const;
  // Requests in that log whose text holds the fragment; -1 without a log.
  int LoggedRequests(const QString& fragment) const;
  // Opens the main link and signs in; false with the server's message.
  bool SignIn(const QString& company, const QString& login, const QString& password,
              QString& message);
  quint16 Port() const { return FPort; }
  TPortSender* Link() const { return FLink.get(); }

private:
  QTemporaryDir FFolder;
  QProcess FServer;
  quint16 FPort = 0;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
};

// A demo session signed in as the demo user, with the descriptor of its dictionary loaded over
// the main link and the descriptor's answers installed.
class TDemoDescriptor {
public:
  // False (with the reason) when the server does not come up or refuses the sign-in.
  bool Open(StandIns& standIns, QString& reason);
  // Frees the descriptor, before the stand-ins are put back.
  void Close();
  TDataBaseDst* Descriptor() const { return FDescriptor.get(); }

  TDemoSession Session;

private:
  std::unique_ptr<TTableRegistry> FRegistry;
  std::unique_ptr<TDataBaseDst> FDescriptor;
  // The descriptor's own answers to the link and the global state.
  TDataBaseLinkAnswers FAnswers;
};
