/*
 * Takes the program from launch to the event loop and frees the session's state at the end. Run
 * calls PrepareAndLogin, which registers table and action classes, connects, logs the user in and
 * loads the session data and captions; Run then builds the main window and enters the loop. A
 * failed connection, login or load stops the chain. TViewerSession owns the shared objects and
 * publishes many of them through global setters, which its destructor clears before it frees the
 * objects behind them.
 */
#include "app/StartUp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QTranslator>
#include <QtGui/QPixmap>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/Registrations.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "datamodel/UserConfig.h"
#include "editing/ParserTextVariable.h"
#include "forms/LayoutEdit.h"
#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Log.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "options/Browse.h"
#include "platform/PException.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PEventLoop.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "shell/CompanySetup.h"
#include "shell/LinkQuestions.h"
#include "shell/LoginForm.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SelfUpdate.h"
#include "ui/UITheme.h"

namespace {

// The local static is made on first use and shared by the splash functions; an empty pointer means
// that no splash is shown.
std::unique_ptr<TPLoaderForm>& Splash() {
  static std::unique_ptr<TPLoaderForm> splash;
  return splash;
}

// One teardown step; whatever it raises stays here.
template <class TStep>
void Guarded(TStep step) {
  // An exception must not leave the destructor, and a failing step must not keep the later ones
  // from running.
  try {
    step();
  } catch (...) {}
}

}  // namespace

void ShowSplash() {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  // A second call while the splash is up does nothing, and neither does a call under a theme
  // without one.
  if (Splash() || !theme || !theme->ShowSplash()) return;
  Splash() = PMake<TPLoaderForm>();
  Splash()->resize(600, 300);
  if (const QImage* picture = theme->GetSplashPicture())
    Splash()->aBtm = QPixmap::fromImage(*picture);
  Splash()->show();
  // Paints at once, without waiting for an event loop to deliver the paint event.
  Splash()->repaint();
}

void RepaintSplash() {
  if (Splash()) Splash()->repaint();
}

void CloseSplash() {
  if (!Splash()) return;
  Splash()->hide();
  Splash().reset();
}

bool IsSplashShown() { return Splash() != nullptr; }

void UsePolishFormats() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

bool InstallQtTranslations(QTranslator& translator) {
  if (!QCoreApplication::instance()) return false;
  if (!translator.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // Qt keeps the pointer without owning the translator, so the caller must keep it alive;
  // PrepareAndLogin holds it in the session for that.
  return QCoreApplication::installTranslator(&translator);
}

TViewerSession::TViewerSession() = default;

// The actions and the descriptor go while the link, the configuration and the variables still
// exist. A start that stopped early ends here too, as resetting an empty pointer does nothing.
TViewerSession::~TViewerSession() {
  Guarded([this] { FActions.reset(); });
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
  // Both settings stores hold a plain pointer to FUserConfig, so they are freed before it.
  Guarded([this] {
    InstallService<IFormSettingsStore>(nullptr);
    FFormSettings.reset();
    InstallService<IBrowseSettingsStore>(nullptr);
    FBrowseSettings.reset();
    SetMenuUserConfig(nullptr);
    FUserConfig.reset();
  });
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
  Guarded([this] { FPrintObjects.reset(); });
}

bool TViewerSession::IsTerminated() { return TShellLinkUserInterface::IsTerminated(); }

bool TViewerSession::ConnectToServer() {
  try {
    FMainLink = TPortSender::Create();
    auto timer = std::make_unique<TPTimer>();
    // Switched off before the link gets it, so that it does not tick until something enables it.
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
  UsePolishFormats();
  // Made once, so a second call does not install the translator again. Missing translations are
  // logged and do not stop the start.
  if (!FQtTranslations) {
    FQtTranslations = std::make_unique<QTranslator>();
    if (!InstallQtTranslations(*FQtTranslations))
      TGlobalLogger::LogInfo(QStringLiteral("Brak polskich tłumaczeń Qt: ") +
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
  if (InstallPendingUpdates(GetExeFolder(), HasParamContaining(QStringLiteral("-update"))))
    return false;
  bool connected = false;
  {
    // The wait ends with this block, before the login dialog asks the user for input.
    TWaitScope wait;
    FVariables.reset(PNew<TVariableList>());
    SetVariableList(FVariables.get());
    FConfig.reset(PNew<TConfigJSON>());
    SetConfigJSON(FConfig.get());
    // The table and action classes are registered before the connection is made, so they are known
    // when LoadSession reads the system tables.
    FSystemTables.reset(PNew<TTableRegistry>());
    RegisterSystemTableClasses(FSystemTables.get());
    SetSystemTableRegistry(FSystemTables.get());
    FActions = PMake<TRTTIComponentList>();
    RegisterActionClasses(FActions.get());
    connected = ConnectToServer();
  }
  bool signedIn = false;
  if (connected && !IsTerminated()) {
    // The splash goes first, so that it does not stand over the login dialog.
    CloseSplash();
    try {
      signedIn = RunLoginDialog(FCompanyName);
    } catch (...) {
      // A link that gave up during the login has said why; anything else is shown.
      HandleApplicationException(std::current_exception());
    }
  }
  if (!signedIn || IsTerminated()) {
    QCoreApplication::quit();
    return false;
  }
  try {
    // The order matters: the captions look up the user through the descriptor that LoadSession
    // creates.
    LoadSession();
    LoadUserCaptions();
    return RunCompanySetup() && !IsTerminated();
  } catch (...) {
    // A link that gave up has said why (a silent abort); anything else is shown. Without the
    // server's metadata the program cannot go on.
    HandleApplicationException(std::current_exception());
    QCoreApplication::quit();
    return false;
  }
}

// Gives 0 when the start stops early, otherwise the loop's exit code. The main window is a local,
// so it is freed before the session's destructor takes the link and the tables away.
int TViewerSession::Run() {
  // The splash is a widget: it must not outlive the application.
  auto closeSplash = qScopeGuard([] { CloseSplash(); });
  if (!PrepareAndLogin()) return 0;
  RepaintSplash();
  std::unique_ptr<TMainFormMDI> mainWindow;
  try {
    mainWindow = PMake<TMainFormMDI>();
  } catch (...) {
    HandleApplicationException(std::current_exception());
    return 0;
  }
  // A link that ended the program while the window was built leaves no loop to quit.
  if (IsTerminated()) return 0;
  mainWindow->ShowMainWindow();
  CloseSplash();
  // Closing the main dialog ends the loop, which lets exec return.
  QObject::connect(mainWindow.get(), &QDialog::finished, QCoreApplication::instance(),
                   &QCoreApplication::quit);
  return QCoreApplication::exec();
}

void TViewerSession::LoadSession() {
  TWaitScope wait;
  FDescriptor.reset(PNew<TDataBaseDst>());
  FDescriptor->LoadSystemTables();
  FRights.reset(PNew<TAccessRight>());
  FRights->LoadCurrentUser();
  FRights->Install();
  // The print library fills it once it is built; until then no print object is made.
  FPrintObjects = PMake<TRTTIObjectList>();
  RegisterPrintObjectClasses(FPrintObjects.get());
  LoadSystemStatusVariables();
  FUserConfig.reset(PNew<TUserConfig>());
  // Edit windows keep their size and grids in the user's settings.
  FFormSettings = std::make_unique<TUserConfigFormSettings>(FUserConfig.get());
  InstallService<IFormSettingsStore>(FFormSettings.get());
  FBrowseSettings = std::make_unique<TUserConfigBrowseSettings>(FUserConfig.get());
  InstallService<IBrowseSettingsStore>(FBrowseSettings.get());
  SetMenuUserConfig(FUserConfig.get());
}

void TViewerSession::LoadSystemStatusVariables() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TVariableList* variables = GetVariableList();
  if (!descriptor || !variables) return;
  std::unique_ptr<TTableDst> status =
      descriptor->FetchTable(TTableRequest(TSysOptionDstTable::GetLiveSystemStatusTableId()));
  if (!status) return;
  const std::pair<qint64, const char*> rows[] = {
      {9, "is_local_connection"}, {3, "connected_id"}, {10, "program_version"}};
  // The row's value goes into the variable named beside its id, so row 9 fills
  // is_local_connection. A row the table lacks leaves its variable untouched.
  for (const auto& [id, name] : rows)
    if (TTableRowDstAbs* row = status->FindRowById(id))
      variables->SetChildString(QLatin1String(name), row->GetChildString(QStringLiteral("value")));
}

void TViewerSession::LoadUserCaptions() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TVariableList* variables = GetVariableList();
  qint64 language = 0;
  if (descriptor && variables)
    if (TTableRowDstAbs* user =
            descriptor->GetSysUserRow(variables->GetChildInteger(QStringLiteral("user_id"))))
      language = user->GetChildInteger(QStringLiteral("id_sys_const_list-languages"));
  // Without a user row, or with 0 in its language field, the captions keep their defaults and the
  // language id becomes 390.
  if (language == 0) {
    SetUserLanguageId(390);
    return;
  }
  SetUserLanguageId(language);
  TGlobal_Caption& captions = GlobalCaptions();
  // Pairs each token with the address of the caption it fills, so the loop writes straight into
  // the global captions.
  const std::pair<const char*, QString*> texts[] = {
      {"<?$text.tab_left?>", &captions.tab_left}, {"<?$text.bt_cancel?>", &captions.bt_cancel},
      {"<?$text.bt_save?>", &captions.bt_save},   {"<?$text.bt_yes?>", &captions.bt_yes},
      {"<?$text.bt_no?>", &captions.bt_no},       {"<?$text.inf_query?>", &captions.inf_query}};
  for (const auto& [token, caption] : texts) {
    QString expanded;
    try {
      expanded =
          TParserTextVariable::ExpandText(QLatin1String(token), TDataTextType::dttString, language);
    } catch (...) {
      // A caption the server cannot give keeps its default.
    }
    // Text that comes back empty or equal to the token was not resolved, so the raw token does not
    // end up on a button.
    if (!expanded.isEmpty() && expanded != QLatin1String(token)) *caption = expanded;
  }
}
