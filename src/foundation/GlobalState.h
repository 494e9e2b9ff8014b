#pragma once
// Process-wide state of the login: who is signed in to which company, what the server told us
// about itself, the command-line switches, a few customer switches and small helpers.
//
// The login texts are written on the main thread (login dialog) and read by the links, the
// background one included, so they are kept behind a lock and handed out as copies.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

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

// What the global state asks of the server's data. The data model and the access rights fill
// these once they exist; until then the answers are the "nothing known" ones given below.
struct TGlobalStateHooks {
  // "login" of the logged-in user's row; empty without rights or on error.
  std::function<QString()> userLogin;
  // Row 12 of the parameter table read afresh from the server, its value as a date-time.
  std::function<double()> syncTime;
  // The "value" of row 12 when the parameter table is already loaded (no request), else empty.
  std::function<QString()> loadedSyncTimeValue;
  // Value of a server parameter by name; empty when undefined.
  std::function<QString(const QString& name)> serverParameter;
  // Cache-type id of an option definition, or -1 when the option is unknown.
  std::function<qint64(qint64 optionId)> optionCacheType;
  // Whether the main link is running an exchange.
  std::function<bool()> mainLinkBusy;
};
TGlobalStateHooks& GlobalStateHooks();

QString GetUserLogin();
double GetSyncTime();
QString GetSyncTimeText();
QString GetCompanyDisplayName();
// Whether a key press in a select field opens the option's whole list.
bool OpensWholeListOnKey(qint64 optionId);

// --- hint balloon and clipboard wrapper -----------------------------------------------------

// Both are widgets of the ui library (ui/PHint.h, ui/ClipboardDst.h). The state decides when
// they are made and keeps them; the ui library installs how (RegisterUiServices).
struct TStateWidgetHooks {
  // A new hint balloon (style 1).
  std::function<std::shared_ptr<TPHint>()> newApplicationHint;
  std::function<void(TPHint& hint, quint8 style)> setHintStyle;
  // A new clipboard wrapper.
  std::function<std::shared_ptr<TClipboardDst>()> newClipboardDst;
};
TStateWidgetHooks& StateWidgetHooks();

// Style of the process's hint balloon: 2 (square) on a system of version kind below 9, else
// 1 (balloon) with visual themes, 2 without.
quint8 ApplicationHintStyle(int versionKind, bool visualThemes);
// Makes the process's hint balloon once and sets its style; nothing without the hooks.
void CreateApplicationHint();
// The hint balloon; nullptr before CreateApplicationHint.
TPHint* GetApplicationHint();
// The process's clipboard wrapper, made on first use and kept; nullptr without the hooks.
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
