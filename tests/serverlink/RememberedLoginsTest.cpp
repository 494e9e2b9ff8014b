// The remembered-login file and the company list the login dialog offers.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <memory>

#include <sys/stat.h>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"
#include "serverlink/LoginExchange.h"
#include "serverlink/RememberedLogins.h"
#include "support/QtPrinters.h"

namespace {

// The user's data folder moved into a temporary folder for as long as the fixture lives.
class RememberedLoginsTest : public ::testing::Test {
protected:
  // The temporary folder gets checked first, because without it the remembered logins would land
  // in the real data folder. The old value of the variable is read before it is overwritten, so
  // that TearDown can put it back for the tests that follow in the same process.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", saved); }

  // A file that cannot be opened gives the same empty result as an empty file, so a test that
  // needs the difference has to ask QFile::exists.
  static QByteArray FileBytes() {
    QFile file(RememberedLoginsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // QFile creates the file but no folders, so the folder of the path must exist by now. WriteOnly
  // truncates, so each call replaces the whole content, and the data is flushed when the QFile is
  // destroyed on return. A failed ASSERT leaves this helper only, not the test that called it.
  static void WriteFile(const QByteArray& bytes) {
    QFile file(RememberedLoginsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Googletest builds a new fixture for each test, so each one starts with an empty folder. The
  // folder is deleted with the fixture, after TearDown has run.
  QTemporaryDir folder;
  QByteArray saved;
};

// The values go in as comp, user, company number, password and company name, with comp fixed at
// "01". An empty password or name makes an empty string, and the expected texts below show that
// such a member is left out of the JSON instead of being written as "".
TLoginRow Row(const char* user, const char* company, const char* pass, const char* name = "") {
  return TLoginRow{QStringLiteral("01"), QString::fromUtf8(user), QString::fromUtf8(company),
                   QString::fromUtf8(pass), QString::fromUtf8(name)};
}

// The text in before is parsed, row is remembered in it, and the result must equal after character
// by character. The order of the members and the absence of blanks are therefore part of what is
// tested.
struct RememberCase {
  const char* name;
  const char* before;
  TLoginRow row;
  bool updateLastLogin;
  const char* after;
};

// The row is looked for in "login": a match is changed in place, anything else is appended. For
// ewa/13 in a list that holds only jan/12, the list grows to two entries. "last_login" holds at
// most one entry here and is touched only when updateLastLogin is true, but both members are
// written even when the input was {}.
TEST(LoginJsonTest, RememberingUpdatesTheLoginAndTheOneToPrefill) {
  const RememberCase cases[] = {
      {"first login", R"({"login":[],"last_login":[]})", Row("jan", "12", "AB", "Firma"), true,
       R"({"login":[{"comp":"01","user":"jan","company_id":"12","pass":"AB","company_name":"Firma"}],)"
       R"("last_login":[{"comp":"01","user":"jan","company_id":"12","pass":"AB","company_name":"Firma"}]})"},
      {"a known login gets the new password in both",
       R"({"login":[{"comp":"01","user":"jan","company_id":"12","pass":"AB"}],)"
       R"("last_login":[{"comp":"01","user":"jan","company_id":"12","pass":"AB"}]})",
       Row("jan", "12", "CD"), true,
       R"({"login":[{"comp":"01","user":"jan","company_id":"12","pass":"CD"}],)"
       R"("last_login":[{"comp":"01","user":"jan","company_id":"12","pass":"CD"}]})"},
      {"unchecked remember drops the password",
       R"({"login":[{"comp":"01","user":"jan","company_id":"12","pass":"AB"}],"last_login":[]})",
       Row("jan", "12", ""), false,
       R"({"login":[{"comp":"01","user":"jan","company_id":"12"}],"last_login":[]})"},
      {"another login replaces the one to prefill but keeps its company name",
       R"({"login":[{"comp":"01","user":"jan","company_id":"12"}],)"
       R"("last_login":[{"comp":"01","user":"jan","company_id":"12","company_name":"Stara"}]})",
       Row("ewa", "13", "EF", "Nowa"), true,
       R"({"login":[{"comp":"01","user":"jan","company_id":"12"},)"
       R"({"comp":"01","user":"ewa","company_id":"13","pass":"EF","company_name":"Nowa"}],)"
       R"("last_login":[{"comp":"01","user":"ewa","company_id":"13","pass":"EF","company_name":"Stara"}]})"},
      {"users differing in case are different logins",
       R"({"login":[{"comp":"01","user":"Jan","company_id":"12","pass":"AB"}],"last_login":[]})",
       Row("jan", "12", "CD"), false,
       R"({"login":[{"comp":"01","user":"Jan","company_id":"12","pass":"AB"},)"
       R"({"comp":"01","user":"jan","company_id":"12","pass":"CD"}],"last_login":[]})"},
      {"a missing member is written", R"({})", Row("jan", "12", ""), false,
       R"({"login":[{"comp":"01","user":"jan","company_id":"12"}],"last_login":[]})"},
  };
  for (const RememberCase& c : cases) {
    // A new document for each case keeps the logins of one case out of the next.
    TLoginJson document;
    ASSERT_TRUE(document.Parse(QString::fromUtf8(c.before))) << c.name;
    document.Remember(c.row, c.updateLastLogin);
    EXPECT_EQ(document.GetJson(), QString::fromUtf8(c.after)) << c.name;
  }
}

// The user is jan "k\" with a quote, a backslash and a quote again. If GetJson wrote them without
// escapes, the string would end at the first quote and Parse would fail or give back a shorter
// name.
TEST(LoginJsonTest, NamesWithQuotesAndPolishLettersSurviveTheRoundTrip) {
  // Nothing is parsed into this document before Remember, so a new document must accept a login
  // straight away.
  TLoginJson document;
  document.Remember(Row("jan \"k\\\"", "12", "", "Zażółć \"gęślą\""), true);
  TLoginJson read;
  ASSERT_TRUE(read.Parse(document.GetJson()));
  ASSERT_EQ(read.Logins().size(), 1);
  EXPECT_EQ(read.Logins().first().user, QStringLiteral("jan \"k\\\""));
  // This entry exists only because Remember was called with true for the login to prefill.
  EXPECT_EQ(read.LastLogin().first().companyName, QStringLiteral("Zażółć \"gęślą\""));
}

// The caller scrambles the password with the company number as the key, and reading it back takes
// the same number as an integer, so "1002" and 1002 have to name the same company. Another
// company, or "Admin" instead of "admin", finds nothing and gives an empty string.
TEST_F(RememberedLoginsTest, SavedLoginGivesBackItsPasswordForThatUserAndCompanyOnly) {
  const QString password = QStringLiteral("tajne \"hasło\"");
  SaveRememberedLogin(QStringLiteral("admin"), QStringLiteral("1002"),
                      XorEncodeHex(password, QStringLiteral("1002")), QStringLiteral("Demo"), true);
  const QByteArray bytes = FileBytes();
  EXPECT_TRUE(bytes.endsWith("}\r\n"));
  // The search is on bytes, so it finds the word only if it stands in the file as plain UTF-8.
  EXPECT_FALSE(bytes.contains("hasło")) << "the password is stored scrambled";

  TLoginJson document;
  // Loading gives two results: the list it returns, used to look up passwords, and the filled
  // document, from which the login to prefill is read.
  const QList<TRememberedLogin> logins = LoadRememberedLogins(document);
  ASSERT_EQ(logins.size(), 1);
  EXPECT_EQ(logins.first().companyName, QStringLiteral("Demo"));
  EXPECT_EQ(GetRememberedPassword(logins, QStringLiteral("admin"), 1002), password);
  EXPECT_EQ(GetRememberedPassword(logins, QStringLiteral("admin"), 1001), QString());
  EXPECT_EQ(GetRememberedPassword(logins, QStringLiteral("Admin"), 1002), QString());
  ASSERT_EQ(document.LastLogin().size(), 1);
  EXPECT_EQ(document.LastLogin().first().user, QStringLiteral("admin"));
}

// Written by hand, with blanks around colons and commas: the password is still there.
TEST_F(RememberedLoginsTest, AHandWrittenFileWithBlanksKeepsItsPassword) {
  const QString pass = XorEncodeHex(QStringLiteral("tajne"), QStringLiteral("1002"));
  // The entry has no "comp" member, yet it must load: user and company number are enough to find
  // the password. The only %1 in the text is replaced by the scrambled password before the
  // conversion to bytes.
  WriteFile(QStringLiteral(R"({ "login" : [ { "user": "admin", "company_id": "1002", )"
                           R"("pass": "%1" } ], "last_login": [ ] })"
                           "\r\n")
                .arg(pass)
                .toUtf8());
  TLoginJson document;
  const QList<TRememberedLogin> logins = LoadRememberedLogins(document);
  ASSERT_EQ(logins.size(), 1);
  EXPECT_EQ(GetRememberedPassword(logins, QStringLiteral("admin"), 1002), QStringLiteral("tajne"));
}

// Loading must turn each unusable file into an empty list and not fail. The three broken contents
// are plain text, JSON cut off inside a name, and a UTF-16 byte order mark, whose bytes are not
// valid UTF-8.
TEST_F(RememberedLoginsTest, AFileThatIsMissingOrDoesNotParseGivesNoLogins) {
  TLoginJson document;
  EXPECT_TRUE(LoadRememberedLogins(document).isEmpty());
  EXPECT_TRUE(QFile::exists(RememberedLoginsPath())) << "a missing file is created empty";

  for (const QByteArray& bytes :
       {QByteArray("not json\r\n"), QByteArray("{\"login\":[{\"us"), QByteArray("\xff\xfe{}")}) {
    WriteFile(bytes);
    // A new document each time, so an empty list cannot be owed to the state an earlier round left
    // behind.
    TLoginJson bad;
    EXPECT_TRUE(LoadRememberedLogins(bad).isEmpty()) << bytes.constData();
  }
  // Saving over a broken file starts it afresh.
  SaveRememberedLogin(QStringLiteral("jan"), QStringLiteral("5"), QString(), QString(), true);
  TLoginJson read;
  EXPECT_EQ(LoadRememberedLogins(read).size(), 1);
}

// This test must not load anything before its check, because loading creates a missing file. A
// company number and name alone are not worth saving; the test above shows that a user without a
// password is.
TEST_F(RememberedLoginsTest, NothingIsSavedWithoutUserAndPassword) {
  SaveRememberedLogin(QString(), QStringLiteral("5"), QString(), QStringLiteral("Firma"), true);
  EXPECT_FALSE(QFile::exists(RememberedLoginsPath()));
}

// Wraps the array as {"db_list":[...]}, so that callers can fetch it by name as from a server
// answer. The function returns a value, which rules out ASSERT: a bad text is reported and the
// tree is returned all the same. The caller owns the root and keeps it while it uses the child.
std::unique_ptr<TJsonValue> DbList(const char* json) {
  std::unique_ptr<TJsonValue> list(PNew<TJsonValue>());
  EXPECT_TRUE(TJsonParser::Parse(QStringLiteral("{\"db_list\":") + QString::fromUtf8(json) + u'}',
                                 list.get()));
  return list;
}

// Puts the order and the flag of the entries into one string: "4 7*" means 4 comes first and the
// item of 7 does not carry its number.
QString Numbers(const TCompanyList& list) {
  QStringList numbers;
  for (const TCompanyEntry& entry : list.Entries())
    numbers << entry.number + (entry.itemHasNumber ? "" : "*");
  return numbers.join(u' ');
}

// Under an ordinary umask the file of remembered logins and its folder stay their owner's alone,
// whether the file is written, made empty, or was left readable by an older version.
TEST_F(RememberedLoginsTest, TheFileAndItsFolderAreTheOwnersAlone) {
  // With this mask a file made with default rights would be readable by group and others, so the
  // checks pass only if the code narrows the rights itself. The mask belongs to the whole process,
  // so the guard restores it however the test ends.
  const mode_t savedMask = ::umask(022);
  auto restore = qScopeGuard([savedMask] { ::umask(savedMask); });
  const auto owner = QFile::ReadOwner | QFile::WriteOwner;
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther;
  // A new QFileInfo is made at each step because QFileInfo caches what it has read. The file must
  // have exactly read and write for its owner. For the folder only the rights of group and others
  // are compared, since the owner needs the execute right to enter it.
  auto check = [&](const char* step) {
    const QString path = RememberedLoginsPath();
    const QFileInfo file(path);
    ASSERT_TRUE(file.exists()) << step;
    EXPECT_EQ(file.permissions() & (owner | others | QFile::ExeOwner), owner) << step;
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & others, QFile::Permissions()) << step;
  };
  // Only the side effect counts here: loading creates the missing file. The document is a
  // temporary that lives until the end of the statement.
  LoadRememberedLogins(*std::make_unique<TLoginJson>());
  check("made empty");
  SaveRememberedLogin(QStringLiteral("jan"), QStringLiteral("12"),
                      XorEncodeHex(QStringLiteral("tajne"), QStringLiteral("12")),
                      QStringLiteral("Firma"), true);
  check("written");
  // Opens the file to group and others again. No save follows before the next check, so it is
  // loading that has to narrow the rights.
  QFile::setPermissions(RememberedLoginsPath(), owner | QFile::ReadGroup | QFile::ReadOther);
  TLoginJson document;
  EXPECT_EQ(LoadRememberedLogins(document).size(), 1);
  check("read after an older version");
}

// Ordinary numbers sort as numbers, 4 30 120, where text order would give 120 30 4. The entries
// with "demo" or "need_register" follow as the server sent them, 7 before 2, and their items have
// a name but no "company_no".
TEST(CompanyListTest, OrdinaryCompaniesComeByNumberAndFlaggedOnesLastInTheServersOrder) {
  std::unique_ptr<TJsonValue> answer =
      DbList(R"([{"name":"C","no":"120"},{"name":"Demo","no":"7","demo":1},{"name":"A","no":"30"},)"
             R"({"name":"Nowa","no":"2","need_register":1},{"name":"B","no":"4"}])");
  TCompanyList list;
  list.Fill(answer->FindChild(QStringLiteral("db_list")), {});
  EXPECT_EQ(Numbers(list), QStringLiteral("4 30 120 7* 2*"));
  EXPECT_TRUE(list.Contains(QStringLiteral("30")));
  // Numbers are looked up as text, so a leading zero makes a different company.
  EXPECT_FALSE(list.Contains(QStringLiteral("030")));
  EXPECT_EQ(list.ChoiceItemsJson(),
            QStringLiteral(
                R"([[{"name":"B"},{"company_no":"4"}],[{"name":"A"},{"company_no":"30"}],)"
                R"([{"name":"C"},{"company_no":"120"}],[{"name":"Demo"}],[{"name":"Nowa"}]])"));
}

// Of the four logins two companies remain: 12 appears for two users but is offered once, and 13 is
// dropped because it has no company name.
TEST(CompanyListTest, WithoutServerCompaniesTheRememberedOnesAreOfferedOnce) {
  const QList<TRememberedLogin> remembered = {
      {QStringLiteral("jan"), QString(), QStringLiteral("12"), QStringLiteral("Firma \"X\"")},
      {QStringLiteral("ewa"), QString(), QStringLiteral("12"), QStringLiteral("Firma \"X\"")},
      {QStringLiteral("ola"), QString(), QStringLiteral("13"), QString()},
      {QStringLiteral("ola"), QString(), QStringLiteral("14"), QStringLiteral("Inna")}};
  std::unique_ptr<TJsonValue> answer = DbList("[]");
  TCompanyList list;
  list.Fill(answer->FindChild(QStringLiteral("db_list")), remembered);
  EXPECT_EQ(Numbers(list), QStringLiteral("12 14"));
  std::unique_ptr<TJsonValue> items(PNew<TJsonValue>());
  // Parsing the text again shows that the quotes in the company name were escaped. The first item
  // is an array whose first object holds the name.
  ASSERT_TRUE(TJsonParser::Parse(QStringLiteral("{\"items\":") + list.ChoiceItemsJson() + u'}',
                                 items.get()));
  EXPECT_EQ(items->FindChild(QStringLiteral("items"))
                ->GetItem(0)
                ->GetItem(0)
                ->GetChildString(QStringLiteral("name")),
            QStringLiteral("Firma \"X\""));
}

}  // namespace
