#pragma once
// Process-wide state of the login: who is signed in to which company, what the server told us
// about itself, the command-line switches, a few customer switches and small helpers.
//
// The login texts are written on the main thread (login dialog) and read by the links, the
// background one included, so they are kept behind a lock and handed out as copies.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

#include "foundation/libGlobalType.h"

class TJsonValue;
class TVariableList;
class TPHint;
class TClipboardDst;

// --- constants -----------------------------------------------------------------------------

// Version date of this viewer: sent at login ("viewer" and the version text) and shown as build
// date.
inline constexpr const char* VIEWER_VERSION_DATE = "2018-10-15";
inline constexpr const char* SERVER_REQUIRED_VERSION = "2018-05-01";
inline constexpr const char* DATABASE_REQUIRED_VERSION = "2018-05-01";
inline constexpr const char* SERVER_RECOMMENDED_VERSION = "2018-05-01";
inline constexpr const char* DATABASE_RECOMMENDED_VERSION = "2018-05-01";
// Time without any exchange after which a link sends its keep-alive select.
inline constexpr int KEEP_ALIVE_INTERVAL_MS = 540000;

// Platform states the server reports ("platform_state").
enum class TPlatformState : quint8 {
  psConnector = 0,
  psServer = 1,
  psSemiServer = 2,
  psThinConnector = 3,
  psOther = 4,
};

// --- login state ---------------------------------------------------------------------------

QString GetCompanyDatabaseNumber();
void SetCompanyDatabaseNumber(const QString& number);
QString GetLoginName();
QString GetLoginPassword();
// Kept for every re-login and for the extra links.
void SetLoginCredentials(const QString& login, const QString& password);
qint64 GetSessionId();
void SetSessionId(qint64 sessionId);
int GetProtocolLevel();
void SetProtocolLevel(int level);
// Protocol level above 1.
bool IsNewProtocol();

TPlatformState GetPlatformState();
void SetPlatformStateValue(TPlatformState state);
// "CONNECTOR" 0, "SERVER" 1, "SEMI_SERVER" 2, "THIN_CONNECTOR" 3, anything else 4.
TPlatformState PlatformStateFromText(const QString& text);
// Takes the answer's member "platform_state".
void SetPlatformState(const TJsonValue* answer);

bool GetNeedsSignUp();
void SetNeedsSignUp(bool value);
bool GetExistingBase();
void SetExistingBase(bool value);

// Identity of this device sent at login: the machine id, read once per process and kept;
// empty when it cannot be read.
QString GetDeviceIdentity();
// ".RC" for a release-candidate build (decided at start from the program path), else empty.
QString GetBuildFlavour();

// The global variable list of the login (made and freed by the start-up; not owned here).
TVariableList* GetVariableList();
void SetVariableList(TVariableList* list);

// --- command line --------------------------------------------------------------------------

// The program's parameters from the first on (without the executable); see ProgramArguments.
QStringList GetProgramParams();

bool HasLogSwitch();
bool HasNewProtocolSwitch();
bool HasAutoLogSwitch();
bool HasRbSwitch();
QString GetMenuSwitch();
QString GetCompanySwitch();
QString GetUserSwitch();
bool AskBeforeNewBase();

// --- customer switches ---------------------------------------------------------------------

bool IsDatabase1011515();
bool IsDatabase2Or900009();

// --- global variables and server data ------------------------------------------------------

// The variable "is_local_connection" is true and the settings mark the installation as local.
bool IsLocalConnection();
QString GetConnectedId();
QString GetProgramVersion();

// What the global state asks of the server's data; the data model implements it and the start-up
// installs it (foundation/Services.h). Until then each answers the "nothing known" given below.
class IServerData {
public:
  virtual ~IServerData() = default;
  // "login" of the logged-in user's row; empty without rights or on error. Nothing known: empty.
  virtual QString UserLogin();
  // Row 12 of the parameter table read afresh from the server, its value as a date-time.
  // Nothing known: raises "Brak tabeli parametrów systemowych.".
  virtual double SyncTime();
  // The "value" of row 12 when the parameter table is already loaded (no request), else empty.
  virtual QString LoadedSyncTimeValue();
  // Value of a server parameter by name; empty when undefined or nothing is known.
  virtual QString ServerParameter(const QString& name);
  // How an option definition's rows are cached; none when the option is unknown (or nothing is).
  virtual std::optional<TCacheType> OptionCacheType(qint64 optionId);
};

// The main link as the global state and the server-error dialog see it; the link implements it.
class IMainLinkState {
public:
  virtual ~IMainLinkState() = default;
  // Whether the main link is running an exchange. Nothing known: no.
  virtual bool IsBusy();
  // The main link's last request and answer, the password masked. Nothing known: empty.
  virtual QString LastExchangeText();
};

QString GetUserLogin();
double GetSyncTime();
QString GetSyncTimeText();
QString GetCompanyDisplayName();
// Whether a key press in a select field opens the option's whole list.
bool OpensWholeListOnKey(qint64 optionId);

// --- hint balloon and clipboard wrapper -----------------------------------------------------

// Both are widgets of the ui library (ui/PHint.h, ui/ClipboardDst.h). The state decides when
// they are made and keeps them; the ui library implements how, and the start-up installs it.
// Nothing known: neither is made.
class IStateWidgets {
public:
  virtual ~IStateWidgets() = default;
  // A new hint balloon (style 1), shared so that its deleter comes from the ui library.
  virtual std::shared_ptr<TPHint> NewApplicationHint();
  virtual void SetHintStyle(TPHint& hint, quint8 style);
  // A new clipboard wrapper.
  virtual std::shared_ptr<TClipboardDst> NewClipboardDst();
};

// Style of the process's hint balloon: 2 (square) on a system of version kind below 9, else
// 1 (balloon) with visual themes, 2 without.
quint8 ApplicationHintStyle(int versionKind, bool visualThemes);
// Makes the process's hint balloon once and sets its style; nothing without IStateWidgets.
void CreateApplicationHint();
// The hint balloon; nullptr before CreateApplicationHint.
TPHint* GetApplicationHint();
// The process's clipboard wrapper, made on first use and kept; nullptr without IStateWidgets.
// Main thread only.
TClipboardDst* GetClipboardDst();

// --- helpers -------------------------------------------------------------------------------

// " Kompilacja z dnia: " + version date + build flavour + " " + settings' version + " ".
QString GetBuildText();
// The program runs as the second edition (selects the second theme).
bool IsKestrelEdition();
// The trimmed path ends with "/RC" (any case).
bool IsRcBuild(const QString& path);
// Opens a file or address with its associated program, or starts a program; true on success.
bool RunProgram(const QString& file, const QString& parameters);
QString JoinPath(const QString& folder, const QString& name);
QString EnsureTrailingBackslash(const QString& path);
QString GetLocalComputerName();
