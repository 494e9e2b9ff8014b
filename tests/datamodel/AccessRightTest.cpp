// The user's rights evaluated on the client: groups, rights rows of the user and its groups,
// references and the user's own fields, menu packages, actions.
#include <functional>
#include <memory>
#include <vector>

#include "DataModelTestSupport.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "support/StandIns.h"

namespace {

// Builds one field row from plain literals. The extra text is raw JSON members, for example
// "id_sys_option-rel":600, which makes the field a reference to option 600.
QString Field(qint64 id, qint64 option, const char* name, const char* domain,
              const char* extra = "") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

// The rows of a whole rights table: those of the text belong to the owner, and a row of another
// owner that denies every option stands beside them (it must be filtered out).
QString OwnedBy(const QString& rows, const char* key, qint64 owner) {
  TJsonValue parsed;
  // Blank input is read as an empty object, so a case without rights still gives a valid answer
  // that holds only the other owner's row.
  TJsonParser::Parse(rows.trimmed().isEmpty() ? QStringLiteral("{}") : rows, &parsed);
  for (int i = 0; i < parsed.Count(); ++i)
    parsed.GetItem(i)->SetChildString(QString::fromUtf8(key), QString::number(owner));
  // With owner 77 the extra row belongs to 78, and with group 4 to group 5. If the owner check
  // were dropped, this row would show up as an unexpected refusal.
  QString stranger = QStringLiteral(R"("999":{"%1":%2,"id_sys_const_list-right":106})")
                         .arg(QString::fromUtf8(key))
                         .arg(owner + 1);
  const QString json = parsed.GetJson();
  // The closing brace is cut off, the extra row is appended and the object is closed again. This
  // relies on GetJson giving empty text when there are no rows, since "{}" would turn into the
  // invalid "{," followed by the row.
  return json.isEmpty() ? "{" + stranger + "}" : json.chopped(1) + "," + stranger + "}";
}

// Users (8) with their group and worker, groups (20), documents (500) referring to a worker (600)
// and a customer (700). The logged-in user is 77.
class AccessRightTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // The variable list is global, so the one in place is kept aside for TearDown. The fixture's
    // own list holds user_id, which tells LoadCurrentUser whose rights to read.
    FSavedVariables = GetVariableList();
    FVariables.reset(PNew<TVariableList>());
    FVariables->SetChildString(QStringLiteral("user_id"), QStringLiteral("77"));
    SetVariableList(FVariables.get());
    db = MakeDataBase();
    // Fields 801 and 5002 both refer to option 600, so the user's worker can be compared with a
    // document's worker. Field 5003 refers to option 700 and serves the customer cases.
    db->LoadDictionary(
        QStringLiteral(R"({"5":{"id":5},"8":{"id":8},"20":{"id":20},"500":{"id":500},)"
                       R"("600":{"id":600},"700":{"id":700}})"),
        JsonObjectOf({Field(800, 8, "id_sys_user_group", "1"),
                      Field(801, 8, "id_worker", "10", R"("id_sys_option-rel":600)"),
                      Field(802, 8, "login", "1"), Field(803, 8, "id_sys_pack_menu", "1"),
                      Field(804, 20, "id_sys_pack_menu", "1"), Field(5001, 500, "name", "1"),
                      Field(5002, 500, "id_pracownik", "10", R"("id_sys_option-rel":600)"),
                      Field(5003, 500, "id_kontrahent", "10", R"("id_sys_option-rel":700)")}));
    db->AddTable(20, QStringLiteral(R"({"4":{"id":4,"id_sys_pack_menu":12}})"));
    // Document 1 refers to worker 9 and customer 3, document 2 to worker 8 and customer 4, and
    // document 3 to nobody. The expected answers of the reference cases follow from these numbers,
    // so a change here shifts them.
    docs = db->AddTable(
        500, QStringLiteral(R"({"1":{"id":1,"name":"a","id_pracownik":9,"id_kontrahent":3},)"
                            R"("2":{"id":2,"name":"b","id_pracownik":8,"id_kontrahent":4},)"
                            R"("3":{"id":3,"name":"c"}})"));
    db->AddTable(5, QStringLiteral(R"({"10":{"id":10},"11":{"id":11}})"));
    db->AddTable(600, QStringLiteral(R"({"8":{"id":8},"9":{"id":9}})"));
  }
  void TearDown() override {
    // The global must stop pointing at FVariables before the fixture's members are destroyed, or
    // later code would read a freed list.
    SetVariableList(FSavedVariables);
    DataModelTest::TearDown();
  }

  // Loads user 77 of the group with the rights rows of option 30 (user) and 31 (group 4).
  std::unique_ptr<TAccessRight> Rights(qint64 group, const QString& userRights,
                                       const QString& groupRights = QString()) {
    // User 77 has worker 9, which matches document 1. User 5 of group 2 is there as another user's
    // row, whose visibility the group test checks.
    db->AddTable(8, QStringLiteral(R"({"77":{"id":77,"id_sys_user_group":%1,"id_worker":9,)"
                                   R"("login":"ala"},"5":{"id":5,"id_sys_user_group":2}})")
                        .arg(group));
    db->Answers.insert(QStringLiteral("30:"), OwnedBy(userRights, "id_sys_user", 77));
    // The group's rows are stamped for group 4 whatever group is passed in, so the groupRights
    // text is meant for calls with group 4.
    db->Answers.insert(QStringLiteral("31:"), OwnedBy(groupRights, "id_sys_user_group", 4));
    std::unique_ptr<TAccessRight> rights(PNew<TAccessRight>());
    // Both rights answers must be in place before this call, because loading reads them at once;
    // the list of selects checked in a later test shows the two reads.
    rights->LoadCurrentUser();
    return rights;
  }

  TTestDataBase* db = nullptr;
  TTableDst* docs = nullptr;

private:
  TVariableList* FSavedVariables = nullptr;
  std::unique_ptr<TVariableList> FVariables;
};

// Each case loads the rights afresh and asks about one row. In these cases 107 leaves only the
// listed rows open, while 108 closes just the listed ones. For a reference right, listing customer
// 3 under 239 admits document 1 (customer 3) and refuses document 2 (customer 4), and 240 turns
// both answers round. The user's rows are weighed before the group's, so a user's grant of the
// option outlives a group's denial of a row.
TEST_F(AccessRightTest, RightsRowsDecideTheRowsOfAnOption) {
  struct {
    const char* name;
    // For "users" with field 801 the value compared is the user's own id_worker, 9. Document 1 has
    // worker 9 and passes, document 2 has 8 and fails, and document 3 has none, so this right does
    // not settle it and it stays open.
    const char* rights;  // members of the user's rights answer
    qint64 row;
    bool expected;
    // Cases that leave out the last two members ask about documents and give the group no rights.
    qint64 option = 500;
    const char* groupRights = "";  // members of the group's rights answer, asked after the user's
  } cases[] = {
      {"no rights", "", 1, true},
      {"grant then deny: the denial wins",
       R"("1":{"id_sys_const_list-right":105,"options":[{"id_sys_option":500}]},)"
       R"("2":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]})",
       1, false},
      {"deny of another option",
       R"("1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":501}]})", 1, true},
      {"listed row granted",
       R"("1":{"id_sys_const_list-right":107,"rows":[{"id_sys_option":500,"id_row":1}]})", 1, true},
      {"other rows of a limited option",
       R"("1":{"id_sys_const_list-right":107,"rows":[{"id_sys_option":500,"id_row":1}]})", 2,
       false},
      {"listed row denied",
       R"("1":{"id_sys_const_list-right":108,"rows":[{"id_sys_option":500,"id_row":2}]})", 2,
       false},
      {"reference to the listed customer",
       R"("1":{"id_sys_const_list-right":239,"rows":[{"id_sys_option":700,"id_row":3}]})", 1, true},
      {"reference to another customer",
       R"("1":{"id_sys_const_list-right":239,"rows":[{"id_sys_option":700,"id_row":3}]})", 2,
       false},
      {"reverse: reference to the listed customer",
       R"("1":{"id_sys_const_list-right":240,"rows":[{"id_sys_option":700,"id_row":3}]})", 1,
       false},
      {"reverse: reference elsewhere",
       R"("1":{"id_sys_const_list-right":240,"rows":[{"id_sys_option":700,"id_row":3}]})", 2, true},
      {"user's worker", R"("1":{"id_sys_const_list-right":239,"users":[{"id_sys_field":801}]})", 1,
       true},
      {"another worker", R"("1":{"id_sys_const_list-right":239,"users":[{"id_sys_field":801}]})", 2,
       false},
      {"no worker reference: other rights decide",
       R"("1":{"id_sys_const_list-right":239,"users":[{"id_sys_field":801}]})", 3, true},
      {"unknown kind", R"("1":{"id_sys_const_list-right":999,"options":[{"id_sys_option":500}]})",
       1, true},
      {"granted action", R"("1":{"id_sys_const_list-right":107,"actions":[{"id_sys_action":10}]})",
       10, true, 5},
      {"actions limited to the granted ones",
       R"("1":{"id_sys_const_list-right":107,"actions":[{"id_sys_action":10}]})", 11, false, 5},
      {"denied action", R"("1":{"id_sys_const_list-right":108,"actions":[{"id_sys_action":10}]})",
       10, false, 5},
      {"another action denied",
       R"("1":{"id_sys_const_list-right":108,"actions":[{"id_sys_action":10}]})", 11, true, 5},
      {"the worker row itself by relation",
       R"("1":{"id_sys_const_list-right":241,"rows":[{"id_sys_option":600,"id_row":9}]})", 9, true,
       600},
      {"another worker row by relation",
       R"("1":{"id_sys_const_list-right":241,"rows":[{"id_sys_option":600,"id_row":9}]})", 8, false,
       600},
      {"reverse relation: the worker row itself",
       R"("1":{"id_sys_const_list-right":267,"rows":[{"id_sys_option":600,"id_row":9}]})", 9, false,
       600},
      {"a grant of the option stands before the row rules",
       R"("1":{"id_sys_const_list-right":105,"options":[{"id_sys_option":600}]},)"
       R"("2":{"id_sys_const_list-right":241,"rows":[{"id_sys_option":700,"id_row":3}]})",
       8, true, 600},
      // A set whose rights answer alike for every row beside rules read per row.
      {"a grant of the option overruled per row: the listed customer",
       R"("1":{"id_sys_const_list-right":105,"options":[{"id_sys_option":500}]},)"
       R"("2":{"id_sys_const_list-right":239,"options":[{"id_sys_option":500}],)"
       R"("rows":[{"id_sys_option":700,"id_row":3}]})",
       1, true},
      {"a grant of the option overruled per row: another customer",
       R"("1":{"id_sys_const_list-right":105,"options":[{"id_sys_option":500}]},)"
       R"("2":{"id_sys_const_list-right":239,"options":[{"id_sys_option":500}],)"
       R"("rows":[{"id_sys_option":700,"id_row":3}]})",
       2, false},
      {"the user's rights of other options, then the group's row denied",
       R"("1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":501}]})", 2, false, 500,
       R"("1":{"id_sys_const_list-right":108,"rows":[{"id_sys_option":500,"id_row":2}]})"},
      {"the user's rights of other options, then the group's rows left",
       R"("1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":501}]})", 1, true, 500,
       R"("1":{"id_sys_const_list-right":108,"rows":[{"id_sys_option":500,"id_row":2}]})"},
      {"the user's grant of the option before the group's row denied",
       R"("1":{"id_sys_const_list-right":105,"options":[{"id_sys_option":500}]})", 2, true, 500,
       R"("1":{"id_sys_const_list-right":108,"rows":[{"id_sys_option":500,"id_row":2}]})"},
      {"the group's rows listed for another option leave this one's rows", "", 2, true, 500,
       R"("1":{"id_sys_const_list-right":107,"rows":[{"id_sys_option":700,"id_row":3}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDst* table = db->Table(c.option);
    // The option's flag and the rows' cached answers live in objects that all cases share, so both
    // are reset; otherwise an earlier case could decide a later one.
    db->GetSysOption(c.option)->SetRowsLimited(false);
    for (int i = 0; i < table->GetRowCount(); ++i) table->GetRow(i)->SetCachedAccess(0);
    // The case texts are bare members, so the braces are added here; an empty text becomes "{}",
    // which means no rights rows.
    auto rights = Rights(4, "{" + QString::fromUtf8(c.rights) + "}",
                         "{" + QString::fromUtf8(c.groupRights) + "}");
    EXPECT_EQ(rights->GetAccess(table->FindRowById(c.row), nullptr), c.expected);
  }
}

// A table held in a value grants its rows whatever the rights say; a plain table of the same
// option, the descriptor's or one made apart, is judged by them.
TEST_F(AccessRightTest, ARowIsJudgedByTheKindOfItsTable) {
  auto rights = Rights(
      4,
      QStringLiteral(R"({"1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]}})"));
  // Both tables start empty and without an option. They are given option 500 and a row 2 in the
  // loop, so that the kind of table is the only difference left between the three cases.
  std::unique_ptr<TTableDst> held = PMake<TTableDomainDst>();
  std::unique_ptr<TTableDst> apart = PMake<TTableDst>();
  struct {
    const char* name;
    TTableDst* table;
    bool expected;
  } cases[] = {{"the descriptor's table", docs, false},
               {"a table held in a value", held.get(), true},
               {"a plain table made apart", apart.get(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The denial names option 500, so a table without that option would not be put to the same
    // test. The documents table already has it and is left alone.
    if (!c.table->GetSysOption()) c.table->SetSysOption(db->GetSysOption(500));
    TTableRowDstAbs* row = c.table->FindRowById(2);
    if (!row) {
      // The id is set before the row is handed over, because ownership moves into the table; from
      // then on only the returned pointer is used.
      std::unique_ptr<TTableRowDstAbs> made = c.table->CreateNewRow();
      made->SetRowId(2);
      row = c.table->AddRow(std::move(made), 1);
    }
    ASSERT_TRUE(row);
    row->SetCachedAccess(0);
    EXPECT_EQ(rights->GetAccess(row, nullptr), c.expected);
  }
}

TEST_F(AccessRightTest, GroupRightsFollowTheUsersOwnAndAnswersAreCachedOnTheRow) {
  // The user has no rights rows, so the refusal checked below can come only from the group's
  // denial.
  auto rights = Rights(
      4, QStringLiteral("{}"),
      QStringLiteral(R"({"1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]}})"));
  // Whole tables, filtered on the client: the user's rows, then the group's.
  EXPECT_EQ(db->Selects, QStringList({"30:", "31:"}));
  TTableRowDstAbs* row = docs->FindRowById(1);
  EXPECT_FALSE(rights->GetAccess(row, nullptr));
  EXPECT_EQ(row->GetCachedAccess(), 1);
  // The rights still refuse this row, so a granted answer after writing 2 proves that the stored
  // value is used before any rule. The tests write 0 to have the rights asked again, and a refusal
  // is stored as 1.
  row->SetCachedAccess(2);
  EXPECT_TRUE(rights->GetAccess(row, nullptr));
  // The group's menu package is the user's only one.
  EXPECT_EQ(rights->GetSingleMenuPack(), 12);
  EXPECT_FALSE(rights->IsAdmin());
}

// The rights rows are read once per option: every row of two options gets the answer that
// rights read afresh for that row give, with rules on the rows' references (answered per row)
// and without; and rights loaded again for the user follow the new rows, not those read before.
TEST_F(AccessRightTest, RightsReadOncePerOptionAnswerEveryRowAsRightsReadAfresh) {
  // The fixture has no rows for option 700, yet the loop below visits that table, so they are
  // added here.
  db->AddTable(700, QStringLiteral(R"({"3":{"id":3},"4":{"id":4}})"));
  const struct {
    const char* name;
    const char* rights;
  } cases[] = {
      {"listed rows and a denied option",
       R"("1":{"id_sys_const_list-right":107,"rows":[{"id_sys_option":500,"id_row":1},)"
       R"({"id_sys_option":700,"id_row":4}]},)"
       R"("2":{"id_sys_const_list-right":106,"options":[{"id_sys_option":600}]})"},
      {"a row denied, others granted",
       R"("1":{"id_sys_const_list-right":108,"rows":[{"id_sys_option":500,"id_row":2}]},)"
       R"("2":{"id_sys_const_list-right":105,"options":[{"id_sys_option":500}]})"},
      {"references and the user's worker",
       R"("1":{"id_sys_const_list-right":239,"rows":[{"id_sys_option":700,"id_row":3}]},)"
       R"("2":{"id_sys_const_list-right":240,"users":[{"id_sys_field":801}]})"},
      {"relation paths",
       R"("1":{"id_sys_const_list-right":241,"rows":[{"id_sys_option":600,"id_row":9}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = "{" + QString::fromUtf8(c.rights) + "}";
    // Each Rights() reads the user table anew, so the fresh answers come first.
    auto eachRow = [&](const std::function<void(TTableRowDstAbs*)>& look) {
      // The walk order is fixed: three documents, two workers, then two customers, seven rows in
      // all. Both passes use it, which is what lets the answers be compared by position.
      for (qint64 option : {500, 600, 700}) {
        TTableDst* table = db->Table(option);
        for (int i = 0; i < table->GetRowCount(); ++i) {
          db->GetSysOption(option)->SetRowsLimited(false);
          // The cache is cleared before the question so that it reaches the rights object, and
          // again afterwards so that the answer does not leak into the other pass.
          table->GetRow(i)->SetCachedAccess(0);
          look(table->GetRow(i));
          table->GetRow(i)->SetCachedAccess(0);
        }
      }
    };
    std::vector<bool> afresh;
    // A new rights object is loaded for every single row, so no answer here can depend on
    // something remembered from a row asked earlier.
    eachRow(
        [&](TTableRowDstAbs* row) { afresh.push_back(Rights(4, text)->GetAccess(row, nullptr)); });
    auto once = Rights(4, text);
    size_t index = 0;
    eachRow([&](TTableRowDstAbs* row) {
      SCOPED_TRACE(row->GetRowId());
      // The index moves on by one for each row, and at() throws if this pass should ever visit
      // more rows than the first one did.
      EXPECT_EQ(once->GetAccess(row, nullptr), afresh.at(index++));
    });
  }
  auto rights = Rights(
      4,
      QStringLiteral(R"({"1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]}})"));
  TTableRowDstAbs* row = docs->FindRowById(1);
  EXPECT_FALSE(rights->GetAccess(row, nullptr));
  // The insert replaces the earlier answer under the same key, so the user's denial is gone from
  // the next load; only the other owner's row is left.
  db->Answers.insert(QStringLiteral("30:"), OwnedBy(QStringLiteral("{}"), "id_sys_user", 77));
  rights->LoadCurrentUser();
  // Without this reset the refusal stored by the first question would answer again, and the reload
  // would not be tested.
  row->SetCachedAccess(0);
  EXPECT_TRUE(rights->GetAccess(row, nullptr));
}

// Two users' rights objects asked about the same rows in turn: each answers by its own rows.
TEST_F(AccessRightTest, RightsObjectsAskedInTurnAnswerEachByItsOwnRows) {
  auto denying = Rights(
      4,
      QStringLiteral(R"({"1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]}})"));
  // Loading the second object replaces the canned answers, so the first one has to keep what it
  // read itself. Both are for user 77 of group 4 and differ only in their rights rows.
  auto granting = Rights(4, QStringLiteral("{}"));
  // The second round comes back to the denying object after the other has been asked about the
  // same option, which would expose remembered rights shared between the two.
  for (int round = 0; round < 2; ++round)
    for (qint64 id : {1, 2, 3}) {
      SCOPED_TRACE(id);
      TTableRowDstAbs* row = docs->FindRowById(id);
      // The answer is stored on the row and not in the rights object, so without a reset between
      // the questions the second object would be given the first one's answer.
      row->SetCachedAccess(0);
      EXPECT_FALSE(denying->GetAccess(row, nullptr));
      row->SetCachedAccess(0);
      EXPECT_TRUE(granting->GetAccess(row, nullptr));
      row->SetCachedAccess(0);
    }
}

TEST_F(AccessRightTest, GroupsDecideUsersAndGroupRows) {
  // Being an administrator and seeing these rows are separate rules: group 2 counts as admin but
  // is refused both the user of group 2 and group 1, while groups 0 and 1 see both.
  struct {
    qint64 group;
    bool admin, sees_user_row, sees_group_1;
  } cases[] = {{0, true, true, true},
               {1, true, true, true},
               {2, true, false, false},
               {4, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    // The fixture's group table holds only row 4, and the check below needs group 1 to exist as a
    // row.
    db->AddTable(20, QStringLiteral(R"({"1":{"id":1},"4":{"id":4}})"));
    auto rights = Rights(c.group, QStringLiteral("{}"));
    EXPECT_EQ(rights->IsAdmin(), c.admin);
    EXPECT_EQ(rights->GetAccess(db->Table(8)->FindRowById(5), nullptr), c.sees_user_row);
    EXPECT_EQ(rights->GetAccess(db->Table(20)->FindRowById(1), nullptr), c.sees_group_1);
  }
}

TEST_F(AccessRightTest, ActionsFollowTheirOwnRulesBeforeTheRightsRows) {
  // The denial lists every action used in the cases, so a granted answer in a denied case must
  // come from a rule that is applied before the rights rows.
  const QString denyAll = QStringLiteral(
      R"({"1":{"id_sys_const_list-right":108,"actions":[{"id_sys_action":4},{"id_sys_action":9},)"
      R"({"id_sys_action":11},{"id_sys_action":68}]}})");
  // This table takes the place of the fixture's actions 10 and 11, because the cases need the ids
  // that have rules of their own.
  db->AddTable(5, QStringLiteral(R"({"4":{"id":4},"9":{"id":9},"11":{"id":11},"68":{"id":68}})"));
  struct {
    qint64 group;
    qint64 action;
    bool denied;  // the rights rows deny the action
    bool expected;
  } cases[] = {
      // always allowed, whatever the rights rows say
      {4, 9, true, true},
      {4, 68, true, true},
      // guarded actions: refused to ordinary groups, allowed to groups 3 and 2
      {4, 4, false, false},
      {3, 4, true, true},
      {2, 4, true, true},
      // group 5 is neither: the rights rows decide
      {5, 4, true, false},
      {5, 4, false, true},
      // an ordinary action: the rights rows decide
      {4, 11, true, false},
      {4, 11, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("group %1, action %2").arg(c.group).arg(c.action).toStdString());
    TTableDst* actionsTable = db->Table(5);
    // The same action rows serve all cases, and an answer stored for one group must not reach the
    // next.
    for (int i = 0; i < actionsTable->GetRowCount(); ++i)
      actionsTable->GetRow(i)->SetCachedAccess(0);
    auto rights = Rights(c.group, c.denied ? denyAll : QStringLiteral("{}"));
    EXPECT_EQ(rights->CanRunAction(actionsTable->FindRowById(c.action)), c.expected);
  }
}

TEST_F(AccessRightTest, InstalledRightsAnswerTheHooks) {
  auto rights = Rights(4, QStringLiteral("{}"));
  // Declared before standIns, which is given its address, so that it is destroyed after it.
  TDataBaseLinkAnswers answers;  // as the program installs them
  StandIns standIns;
  standIns.Install<IServerData>(&answers);
  // From here on the free functions below answer from this object; the login "ala" is the one in
  // the user row that Rights() supplies.
  rights->Install();
  EXPECT_FALSE(IsAdminUser());
  EXPECT_EQ(GetUserLogin(), QStringLiteral("ala"));
  // Destroying the rights must also withdraw them from both services, or the hooks would call into
  // a freed object. The checks below expect no service and an empty login.
  rights.reset();
  EXPECT_EQ(InstalledService<IAccessRights>(), nullptr);
  EXPECT_EQ(InstalledService<IAdminRole>(), nullptr);
  EXPECT_TRUE(GetUserLogin().isEmpty());
}

// The same rights over the real descriptor, which finds the reference paths from an option to
// the option a rights row names: documents of a worker-limited option (0x200000064) refer to a
// worker, others (500) to an order (510) that refers to a customer (700).
class AccessPathTest : public DescriptorTest {
protected:
  // Both ids need more than 32 bits; cut down to 32, the second would become 100 and name another
  // option.
  static constexpr qint64 Workers = 0x200000021LL;
  // In decimal this is 8589934692, the number written out in a rights row of the last test. The
  // trailing underscore keeps the name apart from the Requests() method, which it would otherwise
  // hide.
  static constexpr qint64 Requests_ = 0x200000064LL;

  void SetUp() override {
    DescriptorTest::SetUp();
    FSavedVariables = GetVariableList();
    FVariables.reset(PNew<TVariableList>());
    FVariables->SetChildString(QStringLiteral("user_id"), QStringLiteral("77"));
    SetVariableList(FVariables.get());
    AddOption(20, QStringLiteral("sys_user_group"));
    AddOption(30, QStringLiteral("sys_user_right"));
    AddOption(31, QStringLiteral("sys_user_group_right"));
    AddField(80001, 8, QStringLiteral("id_sys_user_group"), 8);
    AddField(80002, 8, QStringLiteral("id_worker"), 3,
             QStringLiteral("\"id_sys_option-rel\":%1").arg(Workers));
    AddField(80003, 8, QStringLiteral("login"));
    AddOption(Workers, QStringLiteral("pracownicy"));
    AddField(80011, Workers, QStringLiteral("name"));
    AddOption(Requests_, QStringLiteral("wnioski"));
    AddField(80021, Requests_, QStringLiteral("id_pracownik"), 3,
             QStringLiteral("\"id_sys_option-rel\":%1").arg(Workers));
    AddOption(500, QStringLiteral("dokumenty"));
    // Documents reach a customer in two steps: id_zlecenie leads to option 510, and that option's
    // id_kontrahent leads to 700. A requests row refers to its worker directly.
    AddField(80031, 500, QStringLiteral("id_zlecenie"), 3,
             QStringLiteral("\"id_sys_option-rel\":510"));
    AddOption(510, QStringLiteral("zlecenia"));
    AddField(80041, 510, QStringLiteral("id_kontrahent"), 3,
             QStringLiteral("\"id_sys_option-rel\":700"));
    AddOption(700, QStringLiteral("kontrahenci"));
    Load();
    // Answers are used up in the order of the requests, so each one is queued just before the read
    // that takes it. Adding or moving a read here would hand later reads the wrong data.
    Answer(QStringLiteral(R"({"77":{"id":77,"id_sys_user_group":4,"id_worker":9,"login":"ala"}})"));
    // Reading user 77 now puts the row in the cache, so that loading the current user later asks
    // only for the two rights tables.
    ASSERT_NE(descriptor->GetRow(77, 8), nullptr);
    Answer(QStringLiteral(R"({"4":{"id":4}})"));
    descriptor->GetTable(20);
    // Order 1 belongs to customer 3 and order 2 to customer 4. They are read ahead so that
    // following a document's reference needs no further answer.
    Answer(QStringLiteral(R"({"1":{"id":1,"id_kontrahent":3},"2":{"id":2,"id_kontrahent":4}})"));
    descriptor->GetTable(510);
    Answer(QStringLiteral(R"({"1":{"id":1,"id_pracownik":9},"2":{"id":2,"id_pracownik":8}})"));
    // The fixture takes this table over and frees it itself, while documents is a plain pointer it
    // does not own.
    requests = descriptor->GetTable(Requests_).TakeFetched();
    Answer(QStringLiteral(
        R"({"1":{"id":1,"id_zlecenie":1},"2":{"id":2,"id_zlecenie":2},"3":{"id":3}})"));
    documents = descriptor->GetTable(500).get();
    // A failed ASSERT in SetUp makes the framework skip the test body, so the tests can use both
    // tables without checking them.
    ASSERT_TRUE(requests && documents);
  }
  void TearDown() override {
    // Freed before the base fixture is taken down, because the table came from its descriptor;
    // left to the member's destructor, it would go afterwards.
    requests.reset();
    SetVariableList(FSavedVariables);
    DescriptorTest::TearDown();
  }

  std::unique_ptr<TTableDst> requests;
  TTableDst* documents = nullptr;

private:
  TVariableList* FSavedVariables = nullptr;
  std::unique_ptr<TVariableList> FVariables;
};

// The user row comes by its own id from the row cache; the rights tables come whole, once each,
// and only the rows of the user and of its group count.
TEST_F(AccessPathTest, TheUserRowByItsIdAndTheRightsTablesWholeFilteredHere) {
  // SetUp has already made requests, so the orders of this test are counted from here.
  const int before = Requests();
  // Three answers are queued in the order they will be asked for: the user row, the users' rights,
  // the groups' rights. User 78 was not read in SetUp, so its row has to be requested.
  Answer(QStringLiteral(R"({"78":{"id":78,"id_sys_user_group":4,"login":"ola"}})"));
  Answer(QStringLiteral(R"({"1":{"id":1,"id_sys_user":77,"id_sys_const_list-right":106},)"
                        R"("2":{"id":2,"id_sys_user":78,"id_sys_const_list-right":105}})"));
  // The denial belongs to group 5 while user 78 is in group 4, so it must be ignored.
  Answer(QStringLiteral(R"({"3":{"id":3,"id_sys_user_group":5,"id_sys_const_list-right":106}})"));
  TAccessRight rights;
  rights.SetUser(78);
  // This has to be an ASSERT, since the lines below look up the three orders by index.
  ASSERT_EQ(Requests(), before + 3);
  EXPECT_TRUE(Order(before).contains(QLatin1String(R"("where":"id=78")")))
      << Order(before).toStdString();
  for (int i : {before + 1, before + 2})
    EXPECT_FALSE(Order(i).contains(QLatin1String("id_sys_user"))) << Order(i).toStdString();
  EXPECT_TRUE(Order(before + 1).contains(QLatin1String("sys_user_right")));
  EXPECT_TRUE(Order(before + 2).contains(QLatin1String("sys_user_group_right")));
  // Neither the other user's denial nor the other group's reaches this user.
  EXPECT_TRUE(rights.GetAccess(documents->FindRowById(3), nullptr));
}

// A path right is followed through the order: document 1 leads to order 1 and customer 3 and is
// admitted, document 2 leads to order 2 and customer 4 and is not, and document 3 has no order and
// is refused as well. The reverse right swaps the first two. Requests are held to the user's
// worker 9, so request 2 with worker 8 stays closed even when the option is granted.
TEST_F(AccessPathTest, WorkerLimitsAndRelationPathsReachRowsThroughTheirReferences) {
  const char* customer3 =
      R"("id_sys_const_list-right":241,"rows":[{"id_sys_option":700,"id_row":3}])";
  const char* notCustomer3 =
      R"("id_sys_const_list-right":267,"rows":[{"id_sys_option":700,"id_row":3}])";
  struct {
    const char* name;
    const char* right;  // one rights row of the user, or none
    bool worker;        // a row of the worker-limited option, else a document
    qint64 row;
    bool expected;
  } cases[] = {
      {"the user's worker's request", "", true, 1, true},
      {"another worker's request", "", true, 2, false},
      {"another worker's request, even when granted",
       R"("id_sys_const_list-right":105,"options":[{"id_sys_option":8589934692}])", true, 2, false},
      {"the order of the listed customer", customer3, false, 1, true},
      {"an order of another customer", customer3, false, 2, false},
      {"no order at all", customer3, false, 3, false},
      {"reverse: the order of the listed customer", notCustomer3, false, 1, false},
      {"reverse: an order of another customer", notCustomer3, false, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDst* table = c.worker ? requests.get() : documents;
    for (int i = 0; i < table->GetRowCount(); ++i) table->GetRow(i)->SetCachedAccess(0);
    const QString right = QString::fromUtf8(c.right);
    // The case's members are placed inside a row "1" owned by user 77, and the two closing braces
    // end the row and the table. Without the owner the row would not count for this user.
    Answer(right.isEmpty() ? QStringLiteral("{}")
                           : QStringLiteral("{\"1\":{\"id_sys_user\":77,") + right + "}}");
    // The second answer is for the group's rights; it must follow the user's, because the two are
    // asked for in that order.
    Answer(QStringLiteral("{}"));
    std::unique_ptr<TAccessRight> rights(PNew<TAccessRight>());
    rights->LoadCurrentUser();
    // The worker cases mean nothing unless the user's worker was read as 9, so a wrong value stops
    // the test here.
    ASSERT_EQ(rights->GetWorkerId(), 9);
    EXPECT_EQ(rights->GetAccess(table->FindRowById(c.row), nullptr), c.expected);
  }
}

}  // namespace
