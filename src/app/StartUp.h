#pragma once
// The start-up after the application exists: the login's process-wide objects, the main link,
// the login dialog and the server's metadata; freed again in reverse order when it goes.

#include <QtCore/QString>
#include <memory>

#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "foundation/Registries.h"

class QTranslator;
class TVariableList;
class TConfigJSON;
class TPortSender;
class TDataBaseDst;
class TAccessRight;
class TUserConfig;
class TUserConfigFormSettings;
class IBrowseSettingsStore;

// The splash window of the start, when the theme has one: 600 by 300, centred, the theme's
// picture. It goes when the first modal window opens (the login dialog, or a message before it),
// so that a window kept on top never covers what the user must answer.
void ShowSplash();
void RepaintSplash();
void CloseSplash();
bool IsSplashShown();

// The program is Polish: numbers and dates are written and read the Polish way whatever the
// system's locale. The start-up sets it before anything is shown.
void UsePolishFormats();

// Qt's own windows and menus (the file dialogs, a text field's context menu, the standard
// buttons) speak Polish: Qt's Polish translations from the system's Qt folder are loaded into the
// translator and installed. False when they are missing; the texts then stay Qt's English.
bool InstallQtTranslations(QTranslator& translator);

class TViewerSession {
public:
  TViewerSession();
  // Frees what the start-up made, each step on its own, so that one failing does not keep the
  // rest (the main link logs out as it goes).
  ~TViewerSession();
  TViewerSession(const TViewerSession&) = delete;
  TViewerSession& operator=(const TViewerSession&) = delete;

  // Settings, registries, main link, login and metadata; false when the program must end (no
  // connection, the login cancelled or failed).
  bool PrepareAndLogin();
  // The company's name as the server reported it at login.
  QString CompanyName() const { return FCompanyName; }
  // Whether the link ended the program (a lost connection the user did not renew, a refused
  // re-login); the main block then opens no window.
  static bool IsTerminated();

  // Three global variables from the live status table: "is_local_connection",
  // "connected_id" and "program_version".
  static void LoadSystemStatusVariables();
  // The user's language (390 when none) and, for another language, the translated captions.
  static void LoadUserCaptions();

  // The main block once the services stand: the start-up, then the main window and the loop
  // until it closes. The loop's result; 0 when the program ends without a main window (the
  // login cancelled, the link gave up).
  int Run();

  TRTTIComponentList* ActionRegistry() const { return FActions.get(); }
  TRTTIObjectList* PrintObjectRegistry() const { return FPrintObjects.get(); }

private:
  bool ConnectToServer();
  // Qt's Polish texts, taken back from the application as the session goes.
  std::unique_ptr<QTranslator> FQtTranslations;
  // The descriptor, the rights, the print-object registry, the status variables and the user's
  // settings.
  void LoadSession();

  std::unique_ptr<TVariableList> FVariables;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TTableRegistry> FSystemTables;
  std::unique_ptr<TRTTIComponentList> FActions;
  std::unique_ptr<TRTTIObjectList> FPrintObjects;
  std::unique_ptr<TPortSender> FMainLink;
  std::unique_ptr<TDataBaseDst> FDescriptor;
  std::unique_ptr<TAccessRight> FRights;
  std::unique_ptr<TUserConfig> FUserConfig;
  std::unique_ptr<TUserConfigFormSettings> FFormSettings;
  std::unique_ptr<IBrowseSettingsStore> FBrowseSettings;
  QString FCompanyName;
};
