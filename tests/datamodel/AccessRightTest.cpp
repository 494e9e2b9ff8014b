// The user's rights evaluated on the client: groups, rights rows of the user and its groups,
// references and the user's own fields, menu packages, actions.
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"
#include "support/StandIns.h"

namespace {

QString Field(qint64 id, qint64 option, const char* name, const char* domain,
              const char* extra = "") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

// Users (8) with their group and worker, groups (20), documents (500) referring to a worker (600)
// and a customer (700). The logged-in user is 77.
class AccessRightTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    FSavedVariables = GetVariableList();
    FVariables.reset(PNew<TVariableList>());
    FVariables->SetChildString(QStringLiteral("user_id"), QStringLiteral("77"));
    SetVariableList(FVariables.get());
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"8":{"id":8},"20":{"id":20},"500":{"id":500},"600":{"id":600},)"
                       R"("700":{"id":700}})"),
        JsonObjectOf({Field(800, 8, "id_sys_user_group", "1"),
                      Field(801, 8, "id_worker", "10", R"("id_sys_option-rel":600)"),
                      Field(802, 8, "login", "1"), Field(803, 8, "id_sys_pack_menu", "1"),
                      Field(804, 20, "id_sys_pack_menu", "1"), Field(5001, 500, "name", "1"),
                      Field(5002, 500, "id_pracownik", "10", R"("id_sys_option-rel":600)"),
                      Field(5003, 500, "id_kontrahent", "10", R"("id_sys_option-rel":700)")}));
    db->AddTable(20, QStringLiteral(R"({"4":{"id":4,"id_sys_pack_menu":12}})"));
    docs = db->AddTable(
        500, QStringLiteral(R"({"1":{"id":1,"name":"a","id_pracownik":9,"id_kontrahent":3},)"
                            R"("2":{"id":2,"name":"b","id_pracownik":8,"id_kontrahent":4},)"
                            R"("3":{"id":3,"name":"c"}})"));
  }
  void TearDown() override {
    SetVariableList(FSavedVariables);
    DataModelTest::TearDown();
  }

  // Loads user 77 of the group with the rights rows of option 30 (user) and 31 (group 4).
  std::unique_ptr<TAccessRight> Rights(qint64 group, const QString& userRights,
                                       const QString& groupRights = QString()) {
    db->AddTable(8, QStringLiteral(R"({"77":{"id":77,"id_sys_user_group":%1,"id_worker":9,)"
                                   R"("login":"ala"},"5":{"id":5,"id_sys_user_group":2}})")
                        .arg(group));
    db->Answers.insert(QStringLiteral("id_sys_user = 77"), userRights);
    db->Answers.insert(QStringLiteral("id_sys_user_group = 4"), groupRights);
    std::unique_ptr<TAccessRight> rights(PNew<TAccessRight>());
    rights->LoadCurrentUser();
    return rights;
  }

  TTestDataBase* db = nullptr;
  TTableDst* docs = nullptr;

private:
  TVariableList* FSavedVariables = nullptr;
  std::unique_ptr<TVariableList> FVariables;
};

TEST_F(AccessRightTest, RightsRowsDecideTheRowsOfAnOption) {
  struct {
    const char* name;
    const char* rights;  // members of the user's rights answer
    qint64 row;
    bool expected;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db->GetSysOption(500)->SetRowsLimited(false);
    for (int i = 0; i < docs->GetRowCount(); ++i) docs->GetRow(i)->SetCachedAccess(0);
    auto rights = Rights(4, "{" + QString::fromUtf8(c.rights) + "}");
    EXPECT_EQ(rights->GetAccess(docs->FindRowById(c.row), nullptr), c.expected);
  }
}

TEST_F(AccessRightTest, GroupRightsFollowTheUsersOwnAndAnswersAreCachedOnTheRow) {
  auto rights = Rights(
      4, QStringLiteral("{}"),
      QStringLiteral(R"({"1":{"id_sys_const_list-right":106,"options":[{"id_sys_option":500}]}})"));
  EXPECT_EQ(db->Selects, QStringList({"30:id_sys_user = 77", "31:id_sys_user_group = 4"}));
  TTableRowDstAbs* row = docs->FindRowById(1);
  EXPECT_FALSE(rights->GetAccess(row, nullptr));
  EXPECT_EQ(row->GetCachedAccess(), 1);
  row->SetCachedAccess(2);
  EXPECT_TRUE(rights->GetAccess(row, nullptr));
  // The group's menu package is the user's only one.
  EXPECT_EQ(rights->GetSingleMenuPack(), 12);
  EXPECT_FALSE(rights->IsAdmin());
}

TEST_F(AccessRightTest, GroupsDecideUsersAndGroupRows) {
  struct {
    qint64 group;
    bool admin, sees_user_row, sees_group_1;
  } cases[] = {{0, true, true, true},
               {1, true, true, true},
               {2, true, false, false},
               {4, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    db->AddTable(20, QStringLiteral(R"({"1":{"id":1},"4":{"id":4}})"));
    auto rights = Rights(c.group, QStringLiteral("{}"));
    EXPECT_EQ(rights->IsAdmin(), c.admin);
    EXPECT_EQ(rights->GetAccess(db->Table(8)->FindRowById(5), nullptr), c.sees_user_row);
    EXPECT_EQ(rights->GetAccess(db->Table(20)->FindRowById(1), nullptr), c.sees_group_1);
  }
}

TEST_F(AccessRightTest, InstalledRightsAnswerTheHooks) {
  auto rights = Rights(4, QStringLiteral("{}"));
  TDataBaseLinkAnswers answers;  // as the program installs them
  StandIns standIns;
  standIns.Install<IServerData>(&answers);
  rights->Install();
  EXPECT_FALSE(IsAdminUser());
  EXPECT_EQ(GetUserLogin(), QStringLiteral("ala"));
  rights.reset();
  EXPECT_EQ(InstalledService<IAccessRights>(), nullptr);
  EXPECT_EQ(InstalledService<IAdminRole>(), nullptr);
  EXPECT_TRUE(GetUserLogin().isEmpty());
}

}  // namespace
