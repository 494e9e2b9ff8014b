/*
 * Holds the state of the login that the whole process shares, and answers questions about the
 * command line, the server's data and the running program. The login texts lie in one locked
 * structure and the single values in atomics, while the variable list and the two widgets are
 * plain pointers without a lock. Command-line questions go through GetProgramParams to a few
 * matching helpers. Whatever the data model, the main link or the ui library must supply is asked
 * for through Service, and the interface methods defined here are the answers given when nothing
 * is known.
 */
#include "foundation/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <atomic>
#include <cmath>
#include <mutex>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "foundation/libGlobalType.h"
#include "platform/PException.h"

namespace {

// One lock covers all the texts, so a login and its password are replaced in one step. The flag
// tells "not read yet" from "read and found empty", which the identity text alone could not.
struct TLoginTexts {
  std::mutex lock;
  QString companyDatabaseNumber;
  QString login;
  QString password;
  QString deviceIdentity;
  bool deviceIdentityRead = false;
};

// Made on first use rather than at program start, so that a call from another static's
// initialisation already finds it constructed.
TLoginTexts& loginTexts() {
  static TLoginTexts instance;
  return instance;
}

// Each value is atomic by itself, but nothing ties two of them together: a reader may see the new
// session id beside the old protocol level.
std::atomic<qint64> sessionId{0};
std::atomic<int> protocolLevel{1};
std::atomic<TPlatformState> platformState{TPlatformState::psConnector};
std::atomic<bool> needsSignUp{false};
std::atomic<bool> existingBase{false};
// Neither owned nor guarded: it has to be set before other threads read it, and must not be freed
// while they may.
TVariableList* variableList = nullptr;

QString readDeviceIdentity() {
  QFile file(QStringLiteral("/etc/machine-id"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // The file's text ends with a line break, which must not become part of the identity.
  return QString::fromUtf8(file.readAll()).trimmed();
}

QString decideBuildFlavour() {
  QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  return IsRcBuild(path) ? QStringLiteral(".RC") : QString();
}

// The part of a parameter before its first "." and the part after it.
QString firstPart(const QString& param) { return param.section(QLatin1Char('.'), 0, 0); }

// For the first parameter whose first part is one of the names: what follows its first ".",
// the whole rest or only up to the next ".".
QString switchValue(const QString& name, bool wholeRest) {
  const QStringList params = GetProgramParams();
  for (const QString& param : params) {
    QString head = firstPart(param);
    // The name counts with or without the leading "-", in exactly this case.
    if (head != QLatin1Char('-') + name && head != name) continue;
    int dot = param.indexOf(QLatin1Char('.'));
    // The first matching parameter decides: without a "." it gives an empty text, even if a later
    // one carries a value.
    if (dot < 0) return QString();
    QString rest = param.mid(dot + 1);
    // For "-user.a.b" the rest is "a.b": the whole rest gives "a.b", otherwise only "a" is
    // returned.
    return wholeRest ? rest : rest.section(QLatin1Char('.'), 0, 0);
  }
  return QString();
}

// A date-time as the user's locale writes a date, with the time of day to the second.
QString LocalDateTimeText(double days) {
  // Day 0 is the base date given here and the fraction is the time of day: 1.5 gives 129600000 ms,
  // noon of the day after it. Rounding matters because a fraction of a day is seldom exact, and
  // cutting it off could show one second too few.
  QDateTime moment =
      QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(days * 86400000.0)));
  return QLocale().toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         moment.time().toString(QStringLiteral("HH:mm:ss"));
}

// Compares only what stands before the first ".": "-log.5" answers to "-log", while "-logs" does
// not.
bool anyFirstPartIs(std::initializer_list<const char*> names) {
  const QStringList params = GetProgramParams();
  for (const QString& param : params) {
    QString head = firstPart(param);
    for (const char* name : names)
      if (head == QLatin1String(name)) return true;
  }
  return false;
}

// Compares the whole parameter, unlike anyFirstPartIs: "-autolog.1" does not answer to "-autolog".
bool anyParamIs(std::initializer_list<const char*> names) {
  const QStringList params = GetProgramParams();
  for (const QString& param : params)
    for (const char* name : names)
      if (param == QLatin1String(name)) return true;
  return false;
}

}  // namespace

// --- login state ---------------------------------------------------------------------------

QString GetCompanyDatabaseNumber() {
  std::lock_guard guard(loginTexts().lock);
  return loginTexts().companyDatabaseNumber;
}

void SetCompanyDatabaseNumber(const QString& number) {
  // The shared helpers of the foundation ask for the number through this reader.
  static std::once_flag readerInstalled;
  // Comes before the lock is taken: the reader takes the same lock, which is not recursive, so
  // calling it with the lock held would never return.
  std::call_once(readerInstalled, [] { SetCompanyNumberReader(&GetCompanyDatabaseNumber); });
  std::lock_guard guard(loginTexts().lock);
  loginTexts().companyDatabaseNumber = number;
}

QString GetLoginName() {
  std::lock_guard guard(loginTexts().lock);
  return loginTexts().login;
}

QString GetLoginPassword() {
  std::lock_guard guard(loginTexts().lock);
  return loginTexts().password;
}

void SetLoginCredentials(const QString& login, const QString& password) {
  std::lock_guard guard(loginTexts().lock);
  loginTexts().login = login;
  loginTexts().password = password;
}

qint64 GetSessionId() { return sessionId.load(); }
void SetSessionId(qint64 value) { sessionId.store(value); }
int GetProtocolLevel() { return protocolLevel.load(); }
void SetProtocolLevel(int level) { protocolLevel.store(level); }
bool IsNewProtocol() { return GetProtocolLevel() > 1; }

TPlatformState GetPlatformState() { return platformState.load(); }
void SetPlatformStateValue(TPlatformState state) { platformState.store(state); }

// The match is exact in case, and an empty text gives psOther.
TPlatformState PlatformStateFromText(const QString& text) {
  if (text == QLatin1String("CONNECTOR")) return TPlatformState::psConnector;
  if (text == QLatin1String("SERVER")) return TPlatformState::psServer;
  if (text == QLatin1String("SEMI_SERVER")) return TPlatformState::psSemiServer;
  if (text == QLatin1String("THIN_CONNECTOR")) return TPlatformState::psThinConnector;
  return TPlatformState::psOther;
}

void SetPlatformState(const TJsonValue* answer) {
  // No answer, or one without the member, gives an empty text and so sets psOther; it does not
  // keep the earlier state or return to the initial psConnector.
  QString text = answer ? answer->GetChildString(QStringLiteral("platform_state")) : QString();
  SetPlatformStateValue(PlatformStateFromText(text));
}

bool GetNeedsSignUp() { return needsSignUp.load(); }
void SetNeedsSignUp(bool value) { needsSignUp.store(value); }
bool GetExistingBase() { return existingBase.load(); }
void SetExistingBase(bool value) { existingBase.store(value); }

QString GetDeviceIdentity() {
  std::lock_guard guard(loginTexts().lock);
  TLoginTexts& texts = loginTexts();
  // The file is read with the lock held, so a second thread waits for the result instead of
  // reading too. A failed read is not tried again: the identity then stays empty for the rest of
  // the run.
  if (!texts.deviceIdentityRead) {
    texts.deviceIdentity = readDeviceIdentity();
    texts.deviceIdentityRead = true;
  }
  return texts.deviceIdentity;
}

QString GetBuildFlavour() {
  // Settled by the first call and kept. A call before the application object exists finds no path
  // and would fix the flavour as empty, so the first one has to come after it.
  static const QString flavour = decideBuildFlavour();
  return flavour;
}

TVariableList* GetVariableList() { return variableList; }
void SetVariableList(TVariableList* list) { variableList = list; }

// --- command line --------------------------------------------------------------------------

QStringList GetProgramParams() { return ProgramArguments().mid(1); }

bool HasLogSwitch() { return anyFirstPartIs({"-lg", "-log"}); }
bool HasNewProtocolSwitch() { return anyFirstPartIs({"-new_protocol"}); }
bool HasAutoLogSwitch() { return anyParamIs({"-autolog", "autolog"}); }
bool HasRbSwitch() { return anyParamIs({"-rb"}); }
QString GetMenuSwitch() { return switchValue(QStringLiteral("menu"), false); }
QString GetCompanySwitch() { return switchValue(QStringLiteral("company"), false); }
// Takes the whole rest, so that a login containing dots arrives complete; the menu and company
// values end at the next ".".
QString GetUserSwitch() { return switchValue(QStringLiteral("user"), true); }
bool AskBeforeNewBase() { return true; }

// --- customer switches ---------------------------------------------------------------------

bool IsDatabase1011515() { return GetCompanyDatabaseNumber() == QLatin1String("1011515"); }

bool IsDatabase2Or900009() {
  // Fetched once, so that both comparisons see the same number even if another thread sets a new
  // one in between.
  QString number = GetCompanyDatabaseNumber();
  return number == QLatin1String("2") || number == QLatin1String("900009");
}

// --- global variables and server data ------------------------------------------------------

bool IsLocalConnection() {
  TVariableList* list = GetVariableList();
  TConfigJSON* config = GetConfigJSON();
  // A missing list or missing settings count as not local.
  return list && list->GetChildBoolean(QStringLiteral("is_local_connection")) && config &&
         config->local;
}

QString GetConnectedId() {
  // Before the list is set the result is empty, the same as for a variable the list does not have.
  TVariableList* list = GetVariableList();
  return list ? list->GetChildString(QStringLiteral("connected_id")) : QString();
}

QString GetProgramVersion() {
  TVariableList* list = GetVariableList();
  return list ? list->GetChildString(QStringLiteral("program_version")) : QString();
}

QString IServerData::UserLogin() { return QString(); }

double IServerData::SyncTime() {
  // Raises where the other defaults return something empty, because a zero would pass for a real
  // date. GetSyncTime lets the exception through to its caller; GetSyncTimeText turns it into a
  // message.
  throw PException(QStringLiteral("Brak tabeli parametrów systemowych."));
}

QString IServerData::LoadedSyncTimeValue() { return QString(); }

QString IServerData::ServerParameter(const QString&) { return QString(); }

std::optional<TCacheType> IServerData::OptionCacheType(qint64) { return std::nullopt; }

bool IMainLinkState::IsBusy() { return false; }

QString IMainLinkState::LastExchangeText() { return QString(); }

QString GetUserLogin() {
  // Any exception ends as an empty text, so callers cannot tell a failure from a user without a
  // login.
  try {
    return Service<IServerData>().UserLogin();
  } catch (...) {
    return QString();
  }
}

double GetSyncTime() { return Service<IServerData>().SyncTime(); }

QString GetSyncTimeText() {
  // SyncTime needs a request to the server. While the main link is in an exchange, only the value
  // already loaded is used, which needs none.
  if (Service<IMainLinkState>().IsBusy()) {
    QString text = QStringLiteral(
        "Wysyłka błędu podczas pobierania danych. Nie jest możliwe podanie aktualnego czasu "
        "synchronizacji.");
    QString loaded = Service<IServerData>().LoadedSyncTimeValue();
    if (!loaded.isEmpty()) {
      try {
        // The right side is complete before anything is appended, so a failed conversion leaves
        // the message as it was.
        text +=
            QStringLiteral(" Ostatnio pobrany czas: ") + LocalDateTimeText(JsonTextToDate(loaded));
      } catch (const EConvertError&) {
        // A stored value that is no date adds nothing.
      }
    }
    return text;
  }
  try {
    return LocalDateTimeText(GetSyncTime());
  } catch (...) {
    return QStringLiteral("Wystąpił błąd podczas pobierania czasu synchronizacji.");
  }
}

QString GetCompanyDisplayName() {
  IServerData& data = Service<IServerData>();
  QString name = data.ServerParameter(QStringLiteral("company_common_name"));
  // The second parameter is asked for only when the first is empty, and the fixed name serves when
  // both are, so the result is never empty.
  if (name.isEmpty()) name = data.ServerParameter(QStringLiteral("license_owner"));
  return name.isEmpty() ? QStringLiteral("Orvane") : name;
}

bool OpensWholeListOnKey(qint64 optionId) {
  // The id carries 2 in its upper 32 bits and 36 in its lower ones: 2 * 4294967296 + 36 =
  // 8589934628.
  const qint64 selectFieldOption = (qint64(2) << 32) | 36;
  const std::optional<TCacheType> cacheType = Service<IServerData>().OptionCacheType(optionId);
  // False for this one id alone, and only when its cache type is known and is not ctWhole. An
  // option without a known cache type opens the whole list.
  return !(cacheType && optionId != 9 && optionId != 10 && *cacheType != TCacheType::ctWhole &&
           optionId == selectFieldOption);
}

// --- hint balloon and clipboard wrapper -----------------------------------------------------

namespace {
// Kept for the rest of the run; freed with the program's other statics.
std::shared_ptr<TPHint> applicationHint;
std::shared_ptr<TClipboardDst> clipboardDst;
// Qt always draws its windows with a style, which is what visual themes were.
constexpr bool visualThemesEnabled = true;
}  // namespace

std::shared_ptr<TPHint> IStateWidgets::NewApplicationHint() { return nullptr; }

void IStateWidgets::SetHintStyle(TPHint&, quint8) {}

std::shared_ptr<TClipboardDst> IStateWidgets::NewClipboardDst() { return nullptr; }

quint8 ApplicationHintStyle(int versionKind, bool visualThemes) {
  if (versionKind < 9) return 2;
  return visualThemes ? 1 : 2;
}

void CreateApplicationHint() {
  // Only a balloon that was really made ends the call here. When the interface gave none, the
  // pointer is still empty and a later call tries again, so a call that comes too early does no
  // lasting harm.
  if (applicationHint) return;
  IStateWidgets& widgets = Service<IStateWidgets>();
  applicationHint = widgets.NewApplicationHint();
  if (applicationHint)
    widgets.SetHintStyle(*applicationHint,
                         ApplicationHintStyle(GetWindowsVersionKind(), visualThemesEnabled));
}

TPHint* GetApplicationHint() { return applicationHint.get(); }

TClipboardDst* GetClipboardDst() {
  // An empty result is not remembered either: the next call asks the interface again.
  if (!clipboardDst) clipboardDst = Service<IStateWidgets>().NewClipboardDst();
  return clipboardDst.get();
}

// --- helpers -------------------------------------------------------------------------------

QString GetBuildText() {
  // The flavour follows the date without a blank, and missing settings leave the version empty, so
  // that two blanks end the text.
  TConfigJSON* config = GetConfigJSON();
  return QStringLiteral(" Kompilacja z dnia: ") + QLatin1String(VIEWER_VERSION_DATE) +
         GetBuildFlavour() + QStringLiteral(" ") + (config ? config->ver : QString()) +
         QStringLiteral(" ");
}

// Since the path is compared with "Kestrel" in the executable's own folder, the executable's file
// name decides, in exactly this case. Without an application object the answer is no.
bool IsKestrelEdition() {
  return QCoreApplication::instance() && QCoreApplication::applicationFilePath() ==
                                             JoinPath(GetExeFolder(), QStringLiteral("Kestrel"));
}

bool IsRcBuild(const QString& path) {
  // The "/" makes the whole file name count: "/opt/rc" matches, "/opt/xrc" does not, its last
  // three characters being "xrc".
  return path.trimmed().right(3).toUpper() == QLatin1String("/RC");
}

bool RunProgram(const QString& file, const QString& parameters) {
  QFileInfo info(file);
  // A folder normally has its execute permission set as well, so the test for a file is what sends
  // folders to the desktop instead of trying to start them.
  if (info.isFile() && info.isExecutable())
    return QProcess::startDetached(file, QProcess::splitCommand(parameters), info.absolutePath());
  // The desktop chooses the program here, and the parameters are not passed on.
  return QDesktopServices::openUrl(QUrl::fromUserInput(file, QString(), QUrl::AssumeLocalFile));
}

QString JoinPath(const QString& folder, const QString& name) {
  return folder.isEmpty() ? name : EnsureTrailingBackslash(folder) + name;
}

// Returns a changed copy, where IncludeBackslash changes its argument. An empty path becomes "/",
// which is why JoinPath handles an empty folder before calling this.
QString EnsureTrailingBackslash(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetLocalComputerName() { return QSysInfo::machineHostName(); }
