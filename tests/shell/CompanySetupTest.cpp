// The company set-up after a login, against a scripted peer: the command of its form goes out,
// the program ends, and a registered company is remembered and restarted.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "datamodel/DataModelTestSupport.h"
#include "editing/Commands.h"
#include "foundation/GlobalState.h"
#include "serverlink/RememberedLogins.h"
#include "shell/CompanySetup.h"
#include "support/QtPrinters.h"

namespace {

// Answers for the command forms without showing a window. The id of each edit form asked for is
// kept in asked, and the fixed data handed back holds a number that the test looks for again in
// the request sent.
class TFormData : public ICommandForms {
public:
  TModalResult AskForParameters(TDataEditManager*, ICommandWindow*) override {
    return TModalResult::Ok;
  }
  std::unique_ptr<TJsonValue> AskForFormData(qint64 editFormId, ICommandWindow*) override {
    asked.append(editFormId);
    // Null plays the part of a form the user cancelled. The id is noted before this return, so a
    // cancelled form still counts as asked.
    if (cancel) return nullptr;
    auto result = std::make_unique<TJsonValue>();
    TJsonParser::Parse(R"({"edited_data":{"nip":"5260250274"}})", result.get());
    return result;
  }
  QStringList ChooseFiles(bool) override { return {}; }
  QList<qint64> asked;
  bool cancel = false;
};

// Counts the calls instead of ending the process, which would take the test run down with it.
class TEndingLinkUi : public ILinkUserInterface {
public:
  void TerminateApplication() override { ++ended; }
  int ended = 0;
};

class TCountedRestart : public IProgramRestart {
public:
  void RestartProgram() override { ++restarts; }
  int restarts = 0;
};

// Each test sets the sign-up or existing-base flag, scripts the peer's answer and runs the set-up.
// The three recorders then show which form was asked for, whether the program was told to end and
// whether it was told to restart.
class CompanySetupTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    // The data home points to a temporary directory while a test runs, and the former value is
    // kept for TearDown.
    savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // The id is raised before each use, so the two fields get 2111 and 2112.
    qint64 id = 2110;
    for (const char* name : {"id_sys_const_item-command_type", "id_sys_const_list-refresh_type"})
      AddField(++id, 21, QLatin1String(name));
    commandRows =
        QStringLiteral(R"("14":{"id":14,"name":"Rejestracja","id_sys_const_item-command_type":53},)"
                       R"("15":{"id":15,"name":"Pobranie","id_sys_const_item-command_type":53})");
    Load();
    standIns.Install<ICommandForms>(&forms);
    standIns.Install<ILinkUserInterface>(&linkUi);
    standIns.Install<IProgramRestart>(&restart);
  }
  void TearDown() override {
    // The flags are global and outlive the fixture, so both are lowered for the next test.
    SetNeedsSignUp(false);
    SetExistingBase(false);
    qputenv("XDG_DATA_HOME", savedData);
    DescriptorTest::TearDown();
  }

  QTemporaryDir data;
  QByteArray savedData;
  TFormData forms;
  TEndingLinkUi linkUi;
  TCountedRestart restart;
};

TEST_F(CompanySetupTest, NoSetUpGoesOn) {
  // Only the difference in requests counts, whatever was sent while the fixture was loading.
  const int before = Requests();
  EXPECT_TRUE(RunCompanySetup());
  EXPECT_EQ(Requests(), before);
  EXPECT_EQ(linkUi.ended, 0);
}

TEST_F(CompanySetupTest, ARegisteredCompanyIsRememberedAndTheProgramRestarts) {
  SetNeedsSignUp(true);
  // The answer and the dialog are scripted before the run, because the set-up meets both inside
  // the one call below.
  Answer(R"({"success":1,"company_id":"1044","login":"nowy"})");
  dialogs.Expect("Zarejestrowano nową firmę.", TModalResult::Ok);
  EXPECT_FALSE(RunCompanySetup());
  // The form's id has 2 in its upper 32 bits and 28 in the lower ones: 2 * 4294967296 + 28 =
  // 8589934620.
  EXPECT_EQ(forms.asked, QList<qint64>({(qint64(2) << 32) + 28}));
  EXPECT_TRUE(Order().contains(R"("id":14)")) << Order().toStdString();
  EXPECT_TRUE(Order().contains("5260250274"));
  EXPECT_EQ(linkUi.ended, 1);
  EXPECT_EQ(restart.restarts, 1);
  // The file is read back through its own parser, so the check does not depend on its layout. The
  // user and the company must be those of the scripted answer.
  TLoginJson logins;
  QFile file(RememberedLoginsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(logins.Parse(QString::fromUtf8(file.readAll())));
  ASSERT_EQ(logins.LastLogin().size(), 1);
  EXPECT_EQ(logins.LastLogin().first().user, "nowy");
  EXPECT_EQ(logins.LastLogin().first().companyId, "1044");
}

TEST_F(CompanySetupTest, ATakeOverOrAFailureEndsWithoutARestart) {
  struct Case {
    const char* name;
    bool signUp;
    bool cancel;
    QString answer;  // empty: nothing is sent
    qint64 form;
  };
  const Case cases[] = {
      {"take-over", false, false, R"({"success":1})", (qint64(2) << 32) + 31},
      {"refused registration", true, false, R"({"success":0,"user_error":1,"msg":"Zajęty NIP"})",
       (qint64(2) << 32) + 28},
      {"cancelled form", true, true, QString(), (qint64(2) << 32) + 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetNeedsSignUp(c.signUp);
    // Exactly one of the two flags is up in each case, so the form asked for shows which branch
    // ran.
    SetExistingBase(!c.signUp);
    forms.cancel = c.cancel;
    // The recorders live through the whole loop, so forms and endings are cleared for each case.
    // Restarts are not cleared: the check after the loop covers the three cases together.
    forms.asked.clear();
    linkUi.ended = 0;
    const int before = Requests();
    // An answer is queued only where a request is expected. The cancelled form must leave the
    // request count as it was.
    if (!c.answer.isEmpty()) Answer(c.answer);
    if (c.answer.contains("Zajęty")) dialogs.Expect("Zajęty NIP", TModalResult::Ok);
    EXPECT_FALSE(RunCompanySetup());
    EXPECT_EQ(forms.asked, QList<qint64>({c.form}));
    EXPECT_EQ(Requests(), before + (c.answer.isEmpty() ? 0 : 1));
    EXPECT_EQ(linkUi.ended, 1);
  }
  EXPECT_EQ(restart.restarts, 0);
  // A missing file passes, and so does one of at most two bytes, the length of an empty JSON
  // object.
  EXPECT_FALSE(QFile::exists(RememberedLoginsPath()) && QFile(RememberedLoginsPath()).size() > 2);
}

}  // namespace
