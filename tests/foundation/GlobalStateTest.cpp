/*
 * Checks the program's global state: switches from the command line, platform state, login data,
 * and values that come from the settings, the variable list and the server. The functions under
 * test take no source as an argument; they reach it through pointers installed beforehand with
 * SetConfigJSON, SetVariableList or StandIns. A test therefore installs its own objects, changes
 * their fields between calls and compares the answers. Installed objects have to outlive their
 * use, and global values are set back at the end, because later tests run in the same process.
 */
#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "platform/PException.h"
#include "support/StandIns.h"

namespace {

// Runs the program as if started with these parameters.
class CommandLine {
public:
  // The path goes first because the first argument is the executable and is not searched for
  // switches.
  explicit CommandLine(const QStringList& params) {
    SetProgramArguments(QStringList{QStringLiteral("/opt/velmora/Velmora")} + params);
  }
  ~CommandLine() { SetProgramArguments({}); }
};

TEST(GlobalStateSwitches, ReadFromTheCommandLine) {
  // "-log" and "-new_protocol" also match when a dot follows, but "-logger" does not. "autolog"
  // and "-rb" must match whole, so "autolog.1" and "-rb.1" are refused. Menu and company take the
  // text up to the next dot ("-menu.12.5" gives "12"), while user keeps the rest, dots included
  // ("jan.kowalski"). With two company parameters the first one wins.
  struct Case {
    QStringList params;
    bool log, newProtocol, autoLog, rb;
    const char* menu;
    const char* company;
    const char* user;
  } cases[] = {
      {{}, false, false, false, false, "", "", ""},
      {{"-log"}, true, false, false, false, "", "", ""},
      {{"-lg"}, true, false, false, false, "", "", ""},
      {{"-log.anything"}, true, false, false, false, "", "", ""},
      {{"-logger"}, false, false, false, false, "", "", ""},
      {{"x-log"}, false, false, false, false, "", "", ""},
      {{"-new_protocol"}, false, true, false, false, "", "", ""},
      {{"-new_protocol.2"}, false, true, false, false, "", "", ""},
      {{"autolog"}, false, false, true, false, "", "", ""},
      {{"-autolog"}, false, false, true, false, "", "", ""},
      {{"autolog.1"}, false, false, false, false, "", "", ""},
      {{"-rb"}, false, false, false, true, "", "", ""},
      {{"-rb.1"}, false, false, false, false, "", "", ""},
      {{"-menu.12.5"}, false, false, false, false, "12", "", ""},
      {{"menu.7"}, false, false, false, false, "7", "", ""},
      {{"-company.1234.x", "company.99"}, false, false, false, false, "", "1234", ""},
      {{"-user.jan.kowalski"}, false, false, false, false, "", "", "jan.kowalski"},
      {{"user.ola"}, false, false, false, false, "", "", "ola"},
      {{"-user"}, false, false, false, false, "", "", ""},
      {{"-users.jan"}, false, false, false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so the arguments are reset before the next case.
    CommandLine line(c.params);
    QString what = c.params.join(QLatin1Char(' '));
    EXPECT_EQ(HasLogSwitch(), c.log) << what.toStdString();
    EXPECT_EQ(HasNewProtocolSwitch(), c.newProtocol) << what.toStdString();
    EXPECT_EQ(HasAutoLogSwitch(), c.autoLog) << what.toStdString();
    EXPECT_EQ(HasRbSwitch(), c.rb) << what.toStdString();
    EXPECT_EQ(GetMenuSwitch(), QString::fromUtf8(c.menu)) << what.toStdString();
    EXPECT_EQ(GetCompanySwitch(), QString::fromUtf8(c.company)) << what.toStdString();
    EXPECT_EQ(GetUserSwitch(), QString::fromUtf8(c.user)) << what.toStdString();
  }
  EXPECT_TRUE(AskBeforeNewBase());
}

TEST(GlobalStateSwitches, TheExecutableIsNoParameter) {
  // Set directly and not through CommandLine, which would put a path in front and make "-log" an
  // ordinary parameter.
  SetProgramArguments({QStringLiteral("-log")});
  EXPECT_FALSE(HasLogSwitch());
  SetProgramArguments({});
}

TEST(GlobalStatePlatform, StatesByName) {
  // The names are compared with regard to case: "connector" is psOther though "CONNECTOR" is
  // known. Empty and unlisted texts fall to psOther as well.
  struct Case {
    const char* text;
    TPlatformState state;
  } cases[] = {{"CONNECTOR", TPlatformState::psConnector},
               {"SERVER", TPlatformState::psServer},
               {"SEMI_SERVER", TPlatformState::psSemiServer},
               {"THIN_CONNECTOR", TPlatformState::psThinConnector},
               {"connector", TPlatformState::psOther},
               {"", TPlatformState::psOther},
               {"SEMI_CONNECTOR", TPlatformState::psOther}};
  for (const Case& c : cases)
    EXPECT_EQ(PlatformStateFromText(QString::fromUtf8(c.text)), c.state) << c.text;

  // The same names arrive in a server answer under "platform_state"; the other members do not
  // matter here.
  std::unique_ptr<TJsonValue> answer(PNew<TJsonValue>());
  TJsonParser::Parse(QStringLiteral(R"({"platform_state":"SEMI_SERVER","db_list":[]})"),
                     answer.get());
  SetPlatformState(answer.get());
  EXPECT_EQ(GetPlatformState(), TPlatformState::psSemiServer);
  // The state is global and would otherwise stay at psSemiServer for the tests that follow.
  SetPlatformStateValue(TPlatformState::psConnector);
}

TEST(GlobalStateLogin, ValuesAndCustomerSwitches) {
  // Numbers are compared as whole texts: "2" matches but "20" does not, although it begins the
  // same way.
  struct Case {
    const char* number;
    bool is1011515, is2Or900009, mailLayout;
  } cases[] = {
      {"1011515", true, false, false}, {"2", false, true, false},
      {"900009", false, true, false},  {"20", false, false, false},
      {"2000000", false, false, true}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    SetCompanyDatabaseNumber(QString::fromUtf8(c.number));
    EXPECT_EQ(IsDatabase1011515(), c.is1011515) << c.number;
    EXPECT_EQ(IsDatabase2Or900009(), c.is2Or900009) << c.number;
    // The shared helpers of the foundation see the same number.
    EXPECT_EQ(IsCompanyInMailLayoutList(), c.mailLayout) << c.number;
  }
  // Clears the number, which the foundation helpers read too.
  SetCompanyDatabaseNumber(QString());

  SetLoginCredentials(QStringLiteral("jan"), QStringLiteral("tajne"));
  EXPECT_EQ(GetLoginName(), QStringLiteral("jan"));
  EXPECT_EQ(GetLoginPassword(), QStringLiteral("tajne"));
  SetLoginCredentials(QString(), QString());

  // Expects the starting level, so a test that raises it must put 1 back, as the last line of this
  // one does.
  EXPECT_EQ(GetProtocolLevel(), 1);
  EXPECT_FALSE(IsNewProtocol());
  SetProtocolLevel(2);
  EXPECT_TRUE(IsNewProtocol());
  SetProtocolLevel(1);
}

// The server's data as a test sets it.
class TTestServerData : public IServerData {
public:
  // While no function is set the login is empty. A test may also set one that throws.
  std::function<QString()> login;
  QString loaded;
  double syncTime = 0;
  bool syncFails = false;
  QMap<QString, QString> parameters;
  QMap<qint64, TCacheType> cacheTypes;
  QString UserLogin() override { return login ? login() : QString(); }
  double SyncTime() override {
    // Makes the read of the time fail the way a lost connection would, with an exception and not a
    // special value.
    if (syncFails) throw PException(QStringLiteral("brak połączenia"));
    return syncTime;
  }
  QString LoadedSyncTimeValue() override { return loaded; }
  QString ServerParameter(const QString& name) override { return parameters.value(name); }
  std::optional<TCacheType> OptionCacheType(qint64 id) override {
    // QMap::value would return a default type for an id that is not there, so absence is checked
    // first and reported as nullopt.
    if (!cacheTypes.contains(id)) return std::nullopt;
    return cacheTypes.value(id);
  }
};

// The flag is read at each call, so a test can switch it after the object has been installed.
class TTestMainLink : public IMainLinkState {
public:
  bool busy = false;
  bool IsBusy() override { return busy; }
};

class GlobalStateWithSettings : public ::testing::Test {
protected:
  // Can be called several times in one test: opening with WriteOnly empties the old file, and the
  // new configuration replaces the previous one. The file is closed first, so that its content is
  // on disk before TConfigJSON is created for that folder.
  void UseSettings(const QByteArray& content) {
    QFile file(folder.filePath(QStringLiteral("config.dst")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    config.reset(PNew<TConfigJSON>(folder.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(config.get());
  }
  // Runs before the members are destroyed, so the global pointers are cleared while their targets
  // still exist.
  void TearDown() override {
    SetConfigJSON(nullptr);
    SetVariableList(nullptr);
    standIns.Restore();
  }
  // Members go in reverse order, so this folder is deleted last, after the configuration that was
  // made for it.
  QTemporaryDir folder;
  std::unique_ptr<TConfigJSON> config;
  TTestServerData serverData;
  TTestMainLink mainLink;
  StandIns standIns;
};

TEST_F(GlobalStateWithSettings, BuildTextCarriesTheSettingsVersion) {
  // The "ver" text is put in front of the closing space of the build text.
  UseSettings(R"({"ver":"beta 2"})");
  EXPECT_EQ(GetBuildText(), QStringLiteral(" Kompilacja z dnia: 2018-10-15 beta 2 "));
}

TEST_F(GlobalStateWithSettings, LocalConnectionNeedsBothTheVariableAndALocalInstallation) {
  std::unique_ptr<TVariableList> variables(PNew<TVariableList>());
  SetVariableList(variables.get());
  // Both conditions must hold. "1" and "true" count as set and "0" does not; settings without a
  // host count as a local installation, and a foreign host makes the answer false even when the
  // variable is "1".
  struct Case {
    const char* settings;
    const char* isLocal;
    bool expected;
  } cases[] = {
      {"{}", "1", true},
      {"{}", "true", true},
      {"{}", "0", false},
      {R"({"host":"erp.example.com"})", "1", false},
  };
  for (const Case& c : cases) {
    UseSettings(c.settings);
    variables->SetChildString(QStringLiteral("is_local_connection"), QString::fromUtf8(c.isLocal));
    EXPECT_EQ(IsLocalConnection(), c.expected) << c.settings << " " << c.isLocal;
  }
  variables->SetChildString(QStringLiteral("connected_id"), QStringLiteral("77"));
  variables->SetChildString(QStringLiteral("program_version"), QStringLiteral("3.1"));
  EXPECT_EQ(GetConnectedId(), QStringLiteral("77"));
  EXPECT_EQ(GetProgramVersion(), QStringLiteral("3.1"));
  // Without a variable list the getters answer false or empty and do not fail.
  SetVariableList(nullptr);
  EXPECT_FALSE(IsLocalConnection());
  EXPECT_TRUE(GetConnectedId().isEmpty());
}

TEST_F(GlobalStateWithSettings, CompanyDisplayNameFallsBackInOrder) {
  // A reference into the installed object, so each assignment below is seen by the next call.
  QMap<QString, QString>& parameters = serverData.parameters;
  // The order is company_common_name, then license_owner, then the fixed name. The fixed name is
  // expected both with no server data and with server data that lacks these parameters.
  EXPECT_EQ(GetCompanyDisplayName(), QStringLiteral("Orvane"));
  standIns.Install<IServerData>(&serverData);
  EXPECT_EQ(GetCompanyDisplayName(), QStringLiteral("Orvane"));
  parameters[QStringLiteral("license_owner")] = QStringLiteral("Licencjobiorca");
  EXPECT_EQ(GetCompanyDisplayName(), QStringLiteral("Licencjobiorca"));
  parameters[QStringLiteral("company_common_name")] = QStringLiteral("Firma");
  EXPECT_EQ(GetCompanyDisplayName(), QStringLiteral("Firma"));
}

// Goes through the cases in turn: no server data, server data without a login function, a real
// login, and an exception, which must end as an empty text and not reach the caller.
TEST_F(GlobalStateWithSettings, UserLoginIsEmptyWithoutRightsOrOnError) {
  EXPECT_TRUE(GetUserLogin().isEmpty());
  standIns.Install<IServerData>(&serverData);
  EXPECT_TRUE(GetUserLogin().isEmpty());
  serverData.login = [] { return QStringLiteral("jan"); };
  EXPECT_EQ(GetUserLogin(), QStringLiteral("jan"));
  // The return type is spelled out because the body only throws; it would be deduced as void,
  // which does not fit std::function<QString()>.
  serverData.login = []() -> QString { throw PException(QStringLiteral("brak")); };
  EXPECT_TRUE(GetUserLogin().isEmpty());
}

TEST_F(GlobalStateWithSettings, SyncTimeText) {
  // Nothing is installed yet, so this is the answer without any server data.
  EXPECT_EQ(GetSyncTimeText(),
            QStringLiteral("Wystąpił błąd podczas pobierania czasu synchronizacji."))
      << "without the parameter table";
  standIns.Install<IServerData>(&serverData);
  standIns.Install<IMainLinkState>(&mainLink);
  bool& busy = mainLink.busy;
  QString& loaded = serverData.loaded;
  double& syncTime = serverData.syncTime;
  bool& fails = serverData.syncFails;
  const QString busyText = QStringLiteral(
      "Wysyłka błędu podczas pobierania danych. Nie jest możliwe podanie aktualnego czasu "
      "synchronizacji.");

  // The whole part counts days and the fraction is the time of day, so .5 is noon.
  syncTime = 43221.5;  // 2018-05-01 12:00
  // Dates as the user's locale writes them (the tests run under the Polish one).
  EXPECT_EQ(GetSyncTimeText(), QStringLiteral("1.05.2018 12:00:00"));
  fails = true;
  EXPECT_EQ(GetSyncTimeText(),
            QStringLiteral("Wystąpił błąd podczas pobierania czasu synchronizacji."));
  // syncFails is still set, so this shows that a busy link gives its own text in place of the
  // general error.
  busy = true;
  EXPECT_EQ(GetSyncTimeText(), busyText);
  // The last loaded time is added to the busy text, rewritten from the stored form into the form
  // of the locale.
  loaded = QStringLiteral("2018-05-01 13:45:10");
  EXPECT_EQ(GetSyncTimeText(),
            busyText + QStringLiteral(" Ostatnio pobrany czas: 1.05.2018 13:45:10"));
}

TEST(GlobalStateOptions, WholeListOnKey) {
  // The key holds 2 in the upper 32 bits and 36 in the lower ones: 2 * 4294967296 + 36 =
  // 8589934628. The cast must come before the shift, as an int cannot be shifted by 32.
  const qint64 selectField = (qint64(2) << 32) | 36;
  TTestServerData serverData;
  QMap<qint64, TCacheType>& cacheTypes = serverData.cacheTypes;
  cacheTypes = {{9, TCacheType::ctById},
                {10, TCacheType::ctById},
                {selectField, TCacheType::ctById},
                {(qint64(2) << 32) | 37, TCacheType::ctById}};
  StandIns standIns;
  standIns.Install<IServerData>(&serverData);
  // Among the ids tried, ctById turns the list off for this one only: 9, 10 and the neighbour 37
  // have the same type and still open it. An id the server does not know opens it too.
  EXPECT_FALSE(OpensWholeListOnKey(selectField));
  EXPECT_TRUE(OpensWholeListOnKey(9));
  EXPECT_TRUE(OpensWholeListOnKey(10));
  EXPECT_TRUE(OpensWholeListOnKey((qint64(2) << 32) | 37));
  EXPECT_TRUE(OpensWholeListOnKey(12345));  // unknown option
  // Changes the installed data through the reference; with ctWhole the same key opens the list.
  cacheTypes[selectField] = TCacheType::ctWhole;
  EXPECT_TRUE(OpensWholeListOnKey(selectField));
}

TEST(GlobalStateHelpers, PathsAndBuilds) {
  // An empty folder adds no slash, whereas EnsureTrailingBackslash turns an empty path into "/".
  EXPECT_EQ(JoinPath(QString(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
  EXPECT_EQ(JoinPath(QStringLiteral("/x"), QStringLiteral("a.txt")), QStringLiteral("/x/a.txt"));
  EXPECT_EQ(JoinPath(QStringLiteral("/x/"), QStringLiteral("a.txt")), QStringLiteral("/x/a.txt"));
  EXPECT_EQ(EnsureTrailingBackslash(QString()), QStringLiteral("/"));
  EXPECT_EQ(EnsureTrailingBackslash(QStringLiteral("/x/")), QStringLiteral("/x/"));

  // The last part of the path has to be "rc" in either case, with trailing spaces ignored. "RC"
  // without a folder before it does not count, nor does a folder of that name in the middle.
  struct Case {
    const char* path;
    bool rc;
  } cases[] = {{"/opt/velmora/RC", true},
               {"/opt/velmora/rc  ", true},
               {"/opt/velmora/Velmora", false},
               {"RC", false},
               {"/opt/RC/x", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRcBuild(QString::fromUtf8(c.path)), c.rc) << c.path;
  EXPECT_FALSE(IsKestrelEdition());
  EXPECT_FALSE(GetLocalComputerName().isEmpty());
}

}  // namespace
