// After a real sign-in to the demo server: the user's rights as the demo company grants them,
// condition scripts asked of the server once or every time, a command whose answer re-reads a row
// in a window's cache and tells the user, and settings kept per user on the server.

#include <gtest/gtest.h>

#include <memory>

#include "SignedInEndToEnd.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/UserConfig.h"
#include "datamodel/ViewerActions.h"
#include "editing/Domains.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libMessages.h"
#include "serverlink/Answers.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// The cast makes the shift run in 64 bits, which a plain int could not hold. Row ids are this base
// plus a small number, so AdminUser is 8589934592001.
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 MessageTemplates = 67;
constexpr qint64 Invoices = 1004;
constexpr qint64 TaskGroups = 1007;
constexpr qint64 Tasks = 1008;

class SessionServicesEndToEnd : public SignedInEndToEnd {
protected:
  // The closing quote after the id keeps 1001 from matching 10010. The fragment must agree with
  // the logged request to the letter, since Logged does a plain substring search.
  static QString ScriptRequest(qint64 id) {
    return QStringLiteral(R"("data":{"id":"%1"})").arg(id);
  }

  // The editing core's value classes, for tests whose rights look at reference values.
  TDomainRegistries domains;
};

TEST_F(SessionServicesEndToEnd, TheDemoUsersRightsComeFromItsRowsAndItsGroups) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  EXPECT_FALSE(rights->IsAdmin());
  EXPECT_EQ(rights->GetWorkerId(), Company + 2);
  EXPECT_EQ(rights->GetMenuPacks(), QList<qint64>{Company + 1});

  // The two MessageTemplates cases show that a limit goes by row and not by option: 15500 passes
  // and 15501 does not.
  struct {
    const char* name;
    qint64 option;
    qint64 row;
    bool expected;
  } cases[] = {
      {"an option denied to the group", TaskGroups, Company + 1, false},
      {"the listed row of a limited option", MessageTemplates, Company + 15500, true},
      {"another row of the limited option", MessageTemplates, Company + 15501, false},
      {"the user's own grant", Invoices, Company + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableRef table = descriptor->GetTable(TTableRequest(c.option));
    ASSERT_TRUE(table);
    TTableRowDstAbs* row = table->FindRowById(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(rights->GetAccess(row, nullptr), c.expected);
  }

  // The administrator test checks the same action 1010 and is allowed it, so the refusal below
  // comes from this user's rights and not from the action.
  TSysActionDst* paid = descriptor->GetSysAction(1010);
  TSysActionDst* contractors = descriptor->GetSysAction(1001);
  ASSERT_NE(paid, nullptr);
  ASSERT_NE(contractors, nullptr);
  EXPECT_FALSE(rights->CanRunAction(paid));
  EXPECT_TRUE(rights->CanRunAction(contractors));
  TSysMenuDstTable* menu = descriptor->GetMenuTable();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(rights->CanShowMenuItem(menu->FindRowById(1031)));
  EXPECT_TRUE(rights->CanShowMenuItem(menu->FindRowById(1002)));
  EXPECT_TRUE(IsAdminUser() == false);
}

TEST_F(SessionServicesEndToEnd, AUsersRightLimitsTasksToThoseOfTheUsersOwnWorker) {
  standIns.Install<IDomainRegistries>(&domains);
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  TTableRef tasks = descriptor->GetTable(TTableRequest(Tasks));
  ASSERT_TRUE(tasks);
  // Tasks 2 and 6 are the demo user's worker's, 3 and 4 another employee's.
  for (qint64 task : {2, 3, 4, 6}) {
    SCOPED_TRACE(task);
    TTableRowDstAbs* row = tasks->FindRowById(Company + task);
    ASSERT_NE(row, nullptr);
    // Checked ahead of the access, so that a value which did not become a reference fails here and
    // not as a puzzling wrong answer below.
    ASSERT_TRUE(row->FindValue(QStringLiteral("id_employee"))->IsReference());
    EXPECT_EQ(rights->GetAccess(row, nullptr), task == 2 || task == 6);
  }
}

TEST_F(SessionServicesEndToEnd, AnAdministratorSeesEverything) {
  SignIn(QStringLiteral("admin"), QStringLiteral("admin"), AdminUser);
  EXPECT_TRUE(rights->IsAdmin());
  EXPECT_TRUE(IsAdminUser());
  TTableRef groups = descriptor->GetTable(TTableRequest(TaskGroups));
  ASSERT_TRUE(groups);
  EXPECT_TRUE(rights->GetAccess(groups->FindRowById(Company + 1), nullptr));
  EXPECT_TRUE(rights->CanRunAction(descriptor->GetSysAction(1010)));
}

TEST_F(SessionServicesEndToEnd, ConditionScriptsAreAskedOnceOrEveryTimeAsTheirKindSays) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  // A free condition: asked once.
  EXPECT_TRUE(scripts.EvaluateScriptById(false, 1003));
  EXPECT_TRUE(scripts.EvaluateScriptById(false, 1003));
  // The first argument turns the answer round: 1003 holds, so true yields false. The count of 1
  // after three calls shows that the reversal works on the kept answer and needs no request of its
  // own.
  EXPECT_FALSE(scripts.EvaluateScriptById(true, 1003));
  EXPECT_EQ(Logged(ScriptRequest(1003)), 1);
  // A static one on a plain key: asked once for that key.
  EXPECT_TRUE(scripts.EvaluateScriptById(false, 1001));
  EXPECT_TRUE(scripts.EvaluateScriptById(false, 1001));
  // Looks the answer up by its literal key, so a change in how keys are built fails here even if
  // the request count stays 1.
  EXPECT_TRUE(scripts.Contains(QStringLiteral("czy_firma_demonstracyjna_1001_firma")));
  EXPECT_EQ(Logged(ScriptRequest(1001)), 1);
  // A row condition: asked every time.
  EXPECT_FALSE(scripts.EvaluateScriptById(false, 1004));
  EXPECT_FALSE(scripts.EvaluateScriptById(false, 1004));
  EXPECT_EQ(Logged(ScriptRequest(1004)), 2);
  // One the server cannot run: the user is told once, and it does not hold.
  dialogs.Expect(QStringLiteral("nie może się wykonać"), TModalResult::Ok);
  EXPECT_FALSE(scripts.EvaluateScriptById(false, 1005));
  EXPECT_FALSE(scripts.EvaluateScriptById(false, 1005));
  // A text result comes from the same cache.
  QString text;
  TScriptRequests::GetScriptResult(QString(), QString(), text, 1002);
  TScriptRequests::GetScriptResult(QString(), QString(), text, 1002);
  // Read after the second call, while the count of 1 below shows that only one of the two reached
  // the server. SetUp clears the result cache, so an earlier test cannot have filled it.
  EXPECT_EQ(text, QStringLiteral("Velmora Demo Sp. z o.o."));
  EXPECT_EQ(Logged(ScriptRequest(1002)), 1);
}

TEST_F(SessionServicesEndToEnd, ACommandsViewerActionsReReadTheRowAndTellTheUser) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  // ApplyViewerActions is not handed this window, so the window must exist before the answer is
  // applied and is removed only after the checks.
  TCacheLayoutTable* window = CreateCacheLayoutTable();
  TTableRowDstAbs* invoice = window->GetRowCache()->GetRow(Company + 1, Invoices);
  ASSERT_NE(invoice, nullptr);
  // The starting state: without it, the final comparison could pass on a row that was never read
  // again.
  EXPECT_NE(invoice->GetValueByName(QStringLiteral("notes"))->GetString(), "Sprawdzona");

  dialogs.Expect(QStringLiteral("Faktura została sprawdzona."), TModalResult::Ok);
  TAnswer answer;
  QString data;
  // The id goes in as a JSON array of one, [8589934592001]. The data text has no braces of its
  // own; they are added where the order is built.
  TOrder::AddRaw(data, QStringLiteral("_sys_id_row"), QStringLiteral("[%1]").arg(Company + 1));
  session.Link()->SendOrderAndWait(
      TCommandOrder::CreateFor(QStringLiteral("Sprawdź fakturę"), QString(), QString(),
                               u'{' + data + u'}', 1002),
      &answer, true);
  ASSERT_TRUE(answer.success) << answer.msg.toStdString();
  answer.ApplyViewerActions();
  // Looked up afresh because re-reading may replace the row object, which would leave the earlier
  // invoice pointer stale.
  TTableRowDstAbs* reread = window->GetRowCache()->FindRow(Company + 1, Invoices);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetValueByName(QStringLiteral("notes"))->GetString(), "Sprawdzona");
  RemoveCacheLayoutTable(window);
}

TEST_F(SessionServicesEndToEnd, SettingsAreKeptPerUserOnTheServer) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  TUserConfig config;
  config.SetBrowseSettings(QStringLiteral(R"("cols":[1])"), 1004);
  config.SetBrowseSettings(QStringLiteral(R"("cols":[2])"), 1004);
  config.SetBrowseSettings(QStringLiteral(R"("cols":[2])"), 1004);
  // Three calls make two requests: the first setting inserts a row, the changed one updates it,
  // and the repeated [2] sends nothing.
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"insert","data":{"name":"sys_workstation")")), 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"update","data":{"name":"sys_workstation")")), 1);
  // A new object, so the value read back cannot come from members of the config that wrote it.
  TUserConfig later;
  TTableRowDstAbs* stored = later.GetBrowseSettings(1004);
  ASSERT_NE(stored, nullptr);
  // The settings were passed without outer braces and are stored with them, as a JSON text inside
  // a JSON string, hence the escaped quotes.
  EXPECT_EQ(stored->GetValueByName(QStringLiteral("value"))->GetJson(),
            QStringLiteral(R"("{\"cols\":[2]}")"));

  TPrintReportConditionConfig prints;
  // Zero stands for no row yet; FillPrintRow must put the new row's id here.
  qint64 first = 0;
  qint64 second = 0;
  bool created = false;
  prints.FillPrintRow(QStringLiteral("Pierwszy"), true, first, created, QString(),
                      QStringLiteral(R"("a":1)"), QString::number(DemoUser), 7);
  prints.FillPrintRow(QStringLiteral("Drugi"), true, second, created, QString(),
                      QStringLiteral(R"("a":2)"), QString::number(DemoUser), 7);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  // An empty name with true asks for the default. Both rows were saved as default for the same
  // user and the same 7, so the later one must win, and the first, found by name below, must have
  // lost its mark.
  TTableRowDstAbs* byDefault = prints.FindPrintCondition(QString(), true, 0, 7);
  ASSERT_NE(byDefault, nullptr);
  EXPECT_EQ(byDefault->GetRowId(), second);
  EXPECT_EQ(prints.FindPrintCondition(QStringLiteral("Pierwszy"), false, 0, 7)
                ->GetValueByName(QStringLiteral("default_settings"))
                ->GetString(),
            QString());
}

}  // namespace
