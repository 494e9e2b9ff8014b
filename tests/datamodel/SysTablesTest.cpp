// The server's dictionary tables read into typed rows.
#include <functional>
#include <memory>

#include "DataModelTestSupport.h"
#include "MemberCases.h"
#include "datamodel/FieldDst.h"
#include "platform/PException.h"
#include "support/ScriptedDialogs.h"

namespace {

// Provides an empty client database. The tests fill it through LoadDictionary, or parse JSON
// straight into a table of one kind, and then check the typed getters of the rows. Rows which
// refer to each other, such as fields and their option, need the database, while the others can be
// read into a table that stands alone.
class SysTablesTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    FDataBase = MakeDataBase();
  }
  // Keeps the order of the field list, so a comparison with the result checks the positions as
  // well as the names.
  QStringList FieldNames(TSysOptionDst* option) {
    QStringList names;
    for (TFieldDstAbs* field : *option->GetFieldList()) names.append(field->GetName());
    return names;
  }
  TTestDataBase* FDataBase = nullptr;
};

TEST_F(SysTablesTest, OptionRowsReadTheirFlagsFromOneAndTrue) {
  // The first argument holds the options, the second their fields, which are tied to the option by
  // "id_sys_option". The flags come in several spellings on purpose: "1", "true", a bare true and
  // a bare 1 mean yes, "0" and "false" mean no.
  FDataBase->LoadDictionary(
      QStringLiteral(
          R"({"5000":{"id":5000,"name":"faktura","title":"Faktury","id_sys_const_item-option_type":31,)"
          R"("id_sys_edit_form":11,"id_sys_browse":12,"commit_needed":"1","is_tree":"1","readonly":"true",)"
          R"("no_edit_actions":"1","no_insert_actions":"0","no_delete_actions":"true","is_register":"true",)"
          R"("show_synch_time":"1","is_dynamic":"false","id_sys_const_list-cache_type":377,)"
          R"("id_currency_field":"waluta","exch_rate_field":"kurs","reg_lock_off":true,"use_overlays":1,)"
          R"("local_run":"1","actions":[{"id_sys_action":31}],"fields_to_sort":{"a":1}}})"),
      QStringLiteral(
          R"({"100":{"id":100,"id_sys_option":5000,"fieldname":"nazwa","id_sys_const_item-domain":1}})"));
  TSysOptionDst* option = FDataBase->GetSysOption(5000);
  // Stops the test here, since the checks below dereference the option.
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->GetOptionName(), "faktura");
  EXPECT_EQ(option->GetTitle(), "Faktury");
  EXPECT_EQ(option->GetOptionType(), 31);
  EXPECT_EQ(option->GetEditFormId(), 11);
  EXPECT_EQ(option->GetBrowseId(), 12);
  EXPECT_TRUE(option->IsCommitNeeded());
  EXPECT_TRUE(option->IsTree());
  EXPECT_TRUE(option->IsReadOnlyOption());
  EXPECT_TRUE(option->HasNoEditActions());
  EXPECT_FALSE(option->HasNoInsertActions());
  EXPECT_TRUE(option->HasNoDeleteActions());
  EXPECT_TRUE(option->IsRegister());
  EXPECT_TRUE(option->ShowsSynchTime());
  EXPECT_FALSE(option->IsDynamic());
  // The server sends the id of a constant, 377, which the row turns into the enum value.
  EXPECT_EQ(option->GetCacheType(), TCacheType::ctById);
  EXPECT_EQ(option->GetCurrencyField(), "waluta");
  EXPECT_EQ(option->GetExchRateField(), "kurs");
  EXPECT_TRUE(option->IsRegLockOff());
  EXPECT_TRUE(option->UsesOverlays());
  EXPECT_TRUE(option->IsLocalRun());
  ASSERT_NE(option->GetActions(), nullptr);
  // Nested arrays and objects stay JSON values that are read through their children. A member the
  // server did not send, like the change columns below, gives null.
  EXPECT_EQ(option->GetActions()->GetItem(0)->GetChildInteger(QStringLiteral("id_sys_action")), 31);
  EXPECT_EQ(option->GetFieldsToSort()->GetChildInteger(QStringLiteral("a")), 1);
  EXPECT_EQ(option->GetChangeColumns(), nullptr);
  EXPECT_TRUE(option->IsBuiltInOption());
  // The option type is 31 here. OptionKindsByTypeCacheAndId covers type 45, where the cache type
  // decides.
  EXPECT_FALSE(option->IsLiveUncached());

  // Puts "id" and "_sys_row_status" in front of the fields from the dictionary and the other
  // system columns behind them. The order matters, because the next check compares the whole list.
  option->AddSystemColumns();
  EXPECT_EQ(FieldNames(option), QStringList({"id", "_sys_row_status", "nazwa", "_can_choose",
                                             "_sys_id_option", "_sys_id_row", "_hand_modify"}));
  TFieldDst* handModify = option->FindOptionField(QStringLiteral("_hand_modify"));
  ASSERT_NE(handModify, nullptr);
  // "_hand_modify" is closed to editing on the client and has enforcement mode 2, whereas
  // "_can_choose", another system column, has mode 0.
  EXPECT_TRUE(handModify->GetFieldDefinition()->ClientNotEdit);
  EXPECT_EQ(handModify->GetFieldDefinition()->EnforcementMode, 2);
  EXPECT_EQ(handModify->GetFieldDefinition()->Title, "Ręczna modyfikacja");
  EXPECT_EQ(handModify->GetDomain(), Domain(QStringLiteral("4")));
  EXPECT_EQ(
      option->FindOptionField(QStringLiteral("_can_choose"))->GetFieldDefinition()->EnforcementMode,
      0);
  TFieldDst* status = option->FindOptionField(QStringLiteral("_sys_row_status"));
  // Built-in fields carry negative row ids, -3 here and -1 for "id", which keeps them apart from
  // dictionary fields such as 100.
  EXPECT_EQ(status->GetRowId(), -3);
  EXPECT_TRUE(status->GetFieldDefinition()->Hidden);
  EXPECT_FALSE(status->IsVisible());
  EXPECT_EQ(option->FindOptionField(QStringLiteral("id"))->GetRowId(), -1);
  // One field from the dictionary plus six system columns make seven definitions.
  EXPECT_EQ(option->GetDefinitions()->size(), 7);
}

TEST_F(SysTablesTest, AnOptionFreesTheFieldsItMadeUnlessHandedOver) {
  std::unique_ptr<TSysOptionDst> option = PMake<TSysOptionDst>();
  // A new option has its "id" field from the start, without any dictionary.
  TFieldDst* id = option->FindOptionField(QStringLiteral("id"));
  ASSERT_NE(id, nullptr);
  // Moves the ownership to the caller. The option no longer owns the field afterwards, so a second
  // request for it returns null.
  std::unique_ptr<TFieldDst> taken = option->TakeOwnField(id);
  EXPECT_EQ(taken.get(), id);
  EXPECT_EQ(option->TakeOwnField(id), nullptr);
  // The field list is handled apart from the ownership, so the field is taken off it before the
  // option is destroyed.
  option->GetFieldList()->Remove(id);
  option.reset();
  // Reads the field after its option is gone. The pointer is still valid because "taken" owns the
  // field.
  EXPECT_EQ(id->GetName(), "id") << "the field handed over lives on";
}

TEST_F(SysTablesTest, EachKeyOfActionsMenusCommandsAndScriptsSetsItsMember) {
  using TAction = TSysActionDstTable;
  using A = TSysActionDst;
  using TCommand = TSysCommandDstTable;
  using C = TSysCommandDst;
  // One case reads one getter: the row members are given as JSON without braces, and the result is
  // compared as text, so numbers and flags fit the same table, as "5000" or "true". A new key
  // needs just one more line here.
  struct TCase {
    const char* members;
    // Made by Getter from a table type and a getter of its row. It takes the members and returns
    // what the getter gives, as text.
    TRead read;
    // For keys that hold constants this is often the mapped value and not the id: 408 becomes 4
    // and 475 becomes 7, while 472 and 21 come back unchanged. Where 7 follows 201 as tree
    // selection mode, the unknown 7 leaves the mode at 1. An order number sent as "3.0" is read as
    // 3.
    const char* expected;
  } cases[] = {
      {R"("name":"dodaj")", Getter<TAction>(&A::GetName), "dodaj"},
      {R"("id_sys_const_item-action_type":"23")", Getter<TAction>(&A::GetActionTypeKey), "23"},
      {R"("id_sys_option":5000)", Getter<TAction>(&A::GetOptionId), "5000"},
      {R"("id_edit_form":11)", Getter<TAction>(&A::GetEditFormId), "11"},
      {R"("id_sys_command":14)", Getter<TAction>(&A::GetCommandId), "14"},
      {R"("id_sys_browse":12)", Getter<TAction>(&A::GetOwnBrowseId), "12"},
      {R"("id_sys_report":13)", Getter<TAction>(&A::GetReportId), "13"},
      {R"("id_sys_const_list-command_type":408)", Getter<TAction>(&A::GetCommandType), "4"},
      {R"("id_sys_const_list-tree_selection_mode":202)", Getter<TAction>(&A::GetTreeSelectionMode),
       "2"},
      {R"("id_sys_const_list-tree_selection_mode":201,"id_sys_const_list-tree_selection_mode":7)",
       Getter<TAction>(&A::GetTreeSelectionMode), "1"},
      {R"("id_sys_file_export":15)", Getter<TAction>(&A::GetFileExportId), "15"},
      {R"("report_definition":"r")", Getter<TAction>(&A::GetReportDefinition), "r"},
      {R"("export_definition":"e")", Getter<TAction>(&A::GetExportDefinition), "e"},
      {R"("row_definition":"w")", Getter<TAction>(&A::GetRowDefinition), "w"},
      {R"("edit_form_definition":"f")", Getter<TAction>(&A::GetEditFormDefinition), "f"},
      {R"("option_definition":"o")", Getter<TAction>(&A::GetOptionDefinition), "o"},
      {R"("order_no":"3.0")", Getter<TAction>(&A::GetOrderNo), "3"},
      {R"("id_sys_file_import":16)", Getter<TAction>(&A::GetFileImportId), "16"},
      {R"("id_sys_option-hist":17)", Getter<TAction>(&A::GetHistoryOptionId), "17"},
      {R"("id_sys_row-hist":18)", Getter<TAction>(&A::GetHistoryRowId), "18"},
      {R"("id_sys_external_query":19)", Getter<TAction>(&A::GetExternalQueryId), "19"},
      {R"("allow_data_source_change":"true")", Getter<TAction>(&A::AllowsDataSourceChange), "true"},
      {R"("result_fieldname":"wynik")", Getter<TAction>(&A::GetResultFieldName), "wynik"},
      {R"("owned_right":1)", Getter<TAction>(&A::HasOwnedRight), "true"},
      {R"("id_sys_script_can_execute":20)", Getter<TAction>(&A::GetCanExecuteScriptId), "20"},
      {R"("id_sys_const_list-browse_show_type":21)", Getter<TAction>(&A::GetBrowseShowType), "21"},
      {R"("name":"Plik")", Getter<TSysMenuDstTable>(&TSysMenuDst::GetName), "Plik"},
      {R"("id_sys_action":31)", Getter<TSysMenuDstTable>(&TSysMenuDst::GetActionId), "31"},
      {R"("id_sys_menu":2)", Getter<TSysMenuDstTable>(&TSysMenuDst::GetParentMenuId), "2"},
      {R"("id_icon":"ikona")", Getter<TSysMenuDstTable>(&TSysMenuDst::GetIconId), "ikona"},
      {R"("name":"pakiet")", Getter<TSysMenuPackDstTable>(&TSysMenuPackDstData::GetName), "pakiet"},
      {R"("description":"opis")",
       Getter<TSysMenuPackDstTable>(&TSysMenuPackDstData::GetDescription), "opis"},
      {R"("code":"K1")", Getter<TSysMenuPackDstTable>(&TSysMenuPackDstData::GetCode), "K1"},
      {R"("name":"przelicz")", Getter<TCommand>(&C::GetName), "przelicz"},
      {R"("id_sys_const_item-command_type":47)", Getter<TCommand>(&C::GetCommandType), "1"},
      {R"("id_sys_const_list-refresh_type":369)", Getter<TCommand>(&C::GetRefreshType), "1"},
      {R"("show_succes_result":1)", Getter<TCommand>(&C::ShowsSuccessResult), "true"},
      {R"("send_all_row":1)", Getter<TCommand>(&C::SendsAllRow), "true"},
      {R"("refresh":1)", Getter<TCommand>(&C::Refreshes), "true"},
      {R"("id_sys_const_list-how_many_files":428)", Getter<TCommand>(&C::GetHowManyFiles), "1"},
      {R"("leave_checked":1)", Getter<TCommand>(&C::LeavesChecked), "true"},
      {R"("local_run":1)", Getter<TCommand>(&C::IsLocalRun), "true"},
      {R"("dont_send_workcontext":1)", Getter<TCommand>(&C::DontSendWorkContext), "true"},
      {R"("id_sys_const_list-set_workstation_type":472)", Getter<TCommand>(&C::GetWorkStationType),
       "472"},
      {R"("script_name":"licz")", Getter<TSysScriptDstTable>(&TSysScriptDstRow::GetScriptName),
       "licz"},
      {R"("id_sys_const_list-script_type":475)",
       Getter<TSysScriptDstTable>(&TSysScriptDstRow::GetScriptType), "7"},
      {R"("static":1)", Getter<TSysScriptDstTable>(&TSysScriptDstRow::IsStatic), "true"},
      {R"("static_key_value":"k")",
       Getter<TSysScriptDstTable>(&TSysScriptDstRow::GetStaticKeyValue), "k"},
  };
  // The members are printed on failure, since the line number is the same for each case.
  for (const TCase& c : cases)
    EXPECT_EQ(c.read(QString::fromUtf8(c.members)), QString::fromUtf8(c.expected)) << c.members;
}

TEST_F(SysTablesTest, OptionKindsByTypeCacheAndId) {
  // Three options of type 45 differ in their cache type alone: none, 376 and 378. The last option
  // has an id above 2147483647, which would not fit a signed 32-bit integer.
  FDataBase->LoadDictionary(
      QStringLiteral(
          R"({"5000":{"id":5000,"id_sys_const_item-option_type":45},)"
          R"("5001":{"id":5001,"id_sys_const_item-option_type":45,"id_sys_const_list-cache_type":376},)"
          R"("5002":{"id":5002,"id_sys_const_item-option_type":45,"id_sys_const_list-cache_type":378},)"
          R"("3589934592":{"id":3589934592}})"),
      QStringLiteral("{}"));
  // With type 45, a missing cache type and 378 both mean live and uncached, while 376 turns that
  // off.
  EXPECT_TRUE(FDataBase->GetSysOption(5000)->IsLiveUncached());
  EXPECT_FALSE(FDataBase->GetSysOption(5001)->IsLiveUncached());
  EXPECT_TRUE(FDataBase->GetSysOption(5002)->IsLiveUncached());
  // This id is not built in, unlike 5000 in the first test. The id alone differs in kind here, as
  // the row has no other members.
  EXPECT_FALSE(FDataBase->GetSysOption(3589934592LL)->IsBuiltInOption());
}

TEST_F(SysTablesTest, ComplexDomainTitleFollowsTheOrderOfNameAndTitle) {
  std::unique_ptr<TSysComplexDomainDstTable> domains(PNew<TSysComplexDomainDstTable>());
  // Both rows hold the same name and title in opposite order. Members are applied as they arrive:
  // in row 12 the name comes last and replaces the title with "Złożona: adres", in row 13 the
  // title comes last and stays. Reordering the members of this JSON changes the expected titles.
  TJsonParser::Parse(
      QStringLiteral(R"({"12":{"id":12,"title":"Tytuł","name":"adres","not_summary":"1"},)"
                     R"("13":{"id":13,"name":"adres","title":"Tytuł"}})"),
      domains.get());
  // FindRowById returns the general row type, so the cast also checks that the table makes rows of
  // the right class.
  auto* first = dynamic_cast<TSysComplexDomainDstData*>(domains->FindRowById(12));
  auto* second = dynamic_cast<TSysComplexDomainDstData*>(domains->FindRowById(13));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTitle(), "Złożona: adres");
  EXPECT_EQ(second->GetTitle(), "Tytuł");
  EXPECT_TRUE(first->IsComplexDomain());
  EXPECT_TRUE(first->IsNotSummary());
  EXPECT_FALSE(second->IsNotSummary());
  EXPECT_EQ(first->GetFieldList()->Count(), 0) << "a complex domain has no built-in fields";
  // A complex domain has no detail rows and is no built-in option, although it is used through the
  // option interface and has the low id 12.
  EXPECT_EQ(first->GetOptionDetailRows(), nullptr);
  EXPECT_FALSE(first->IsBuiltInOption());
}

TEST_F(SysTablesTest, FieldsJoinTheirOptionOrComplexDomainWhenAddedAndLeaveWhenRemoved) {
  FDataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"), QStringLiteral("{}"));
  // GetComplexDomain looks in this table, so it has to be filled before the domain is fetched
  // below.
  FDataBase->Domains = PMake<TSysComplexDomainDstTable>();
  TJsonParser::Parse(QStringLiteral(R"({"12":{"id":12,"name":"adres"}})"),
                     FDataBase->Domains.get());
  // A zero means that the field must not join that side. The third case names no parent at all.
  // The last one names option 5999, which the dictionary lacks: the field is still added to the
  // table but joins nothing.
  struct {
    const char* json;
    qint64 id;
    qint64 option;
    qint64 domain;
  } cases[] = {
      {R"({"id_sys_option":5000,"fieldname":"nowe"})", 200, 5000, 0},
      {R"({"id_sys_table_domain-parent":12,"fieldname":"ulica"})", 201, 0, 12},
      {R"({"fieldname":"luzem"})", 202, 0, 0},
      {R"({"id_sys_option":5999,"fieldname":"obca"})", 203, 0, 0},
  };
  TSysOptionDst* option = FDataBase->GetSysOption(5000);
  TSysOptionDst* domain = FDataBase->GetComplexDomain(12);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto made = PMake<TFieldDst>();
    // The id and the members are set before AddRow, because adding is the moment when the field
    // looks for its parent.
    made->SetRowId(c.id);
    TJsonParser::Parse(QString::fromUtf8(c.json), made.get());
    // Counted before the field is added, so that the removal can be checked against the starting
    // state, whatever built-in fields the lists hold.
    const int optionFields = option->GetFieldList()->Count();
    const int domainFields = domain->GetFieldList()->Count();
    // AddRow takes the ownership and leaves "made" empty, so the pointer is kept for the lookups.
    TFieldDst* field = made.get();
    ASSERT_TRUE(FDataBase->Fields->AddRow(std::move(made), 1));
    EXPECT_EQ(FDataBase->Fields->FindFieldById(c.id), field);
    EXPECT_EQ(option->GetFieldList()->IndexOf(field) >= 0, c.option != 0);
    EXPECT_EQ(domain->GetFieldList()->IndexOf(field) >= 0, c.domain != 0);
    // Removing the row from the table must also take it off the parent's list. Otherwise the
    // option or domain would keep a pointer to a field that has left the dictionary. The pointer
    // is not used after this.
    FDataBase->Fields->RemoveRow(field, false);
    EXPECT_EQ(option->GetFieldList()->Count(), optionFields);
    EXPECT_EQ(domain->GetFieldList()->Count(), domainFields);
  }
}

TEST_F(SysTablesTest, ActionRowsMapTheirConstantsAndFallBackToTheOptionsBrowse) {
  // The option has browse 24, which action 31 falls back to as it names the option but no browse.
  FDataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000,"id_sys_browse":24}})"),
                            QStringLiteral("{}"));
  FDataBase->Actions = PMake<TSysActionDstTable>();
  // Row 32 gives the tree selection mode twice, first 202 and then 203, to show what a later
  // constant without a mapping does to the value already read.
  TJsonParser::Parse(
      QStringLiteral(
          R"({"31":{"id":31,"name":"Edytuj","id_sys_const_item-action_type":"22","id_sys_option":5000,)"
          R"("id_sys_const_list-command_type":47,"id_sys_const_list-tree_selection_mode":201,)"
          R"("order_no":"3","allow_data_source_change":"true","report_definition":"{}",)"
          R"("id_sys_option-hist":5,"id_sys_row-hist":6,"result_fieldname":"wynik"},)"
          R"("32":{"id":32,"id_sys_browse":7,"id_sys_const_list-tree_selection_mode":202,)"
          R"("id_sys_const_list-tree_selection_mode":203}})"),
      FDataBase->Actions.get());
  TSysActionDst* edit = FDataBase->Actions->FindActionById(31);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetName(), "Edytuj");
  EXPECT_EQ(edit->GetActionTypeKey(), "22");
  // The constant 47 stands for command type 1, and 201 below for selection mode 1.
  EXPECT_EQ(edit->GetCommandType(), 1);
  EXPECT_EQ(edit->GetTreeSelectionMode(), 1);
  EXPECT_EQ(edit->GetOrderNo(), 3);
  EXPECT_TRUE(edit->AllowsDataSourceChange());
  EXPECT_EQ(edit->GetReportDefinition(), "{}");
  EXPECT_EQ(edit->GetHistoryOptionId(), 5);
  EXPECT_EQ(edit->GetHistoryRowId(), 6);
  EXPECT_EQ(edit->GetResultFieldName(), "wynik");
  EXPECT_EQ(edit->GetBrowseId(), 24) << "no browse of its own: the option's";
  // The flag switches off the fallback to the option. Action 31 has no browse of its own, so the
  // result drops from 24 to 0.
  edit->SetClientBuilt(true);
  EXPECT_EQ(edit->GetBrowseId(), 0) << "a client-built definition keeps its own";
  TSysActionDst* other = FDataBase->Actions->FindActionById(32);
  EXPECT_EQ(other->GetTreeSelectionMode(), 2) << "203 leaves the mode as it was";
  // Its own browse wins, and no option is needed to find it.
  EXPECT_EQ(other->GetBrowseId(), 7);
}

TEST_F(SysTablesTest, ActionsRunThroughTheActionLayer) {
  std::unique_ptr<TSysActionDstTable> actions(PNew<TSysActionDstTable>());
  TJsonParser::Parse(QStringLiteral(R"({"31":{"id":31}})"), actions.get());
  TSysActionDst* action = actions->FindActionById(31);
  // Without a handler in the action layer, running an action throws instead of doing nothing.
  EXPECT_THROW(action->Execute(nullptr, true), PException);
  QStringList runs;
  // The local "actions" is the table and hides the member of the fixture, so "this->" is needed to
  // reach the action layer.
  this->actions.execute = [&runs](TSysActionDst* a, TPObject* manager, bool refresh) {
    runs.append(QStringLiteral("%1 %2 %3")
                    .arg(a->GetRowId())
                    .arg(manager ? "manager" : "menu")
                    .arg(refresh));
  };
  // A null manager stands for a start from the menu. The handler writes the refresh flag as a
  // number, hence "31 menu 1".
  action->Execute(nullptr, true);
  EXPECT_EQ(runs, QStringList({"31 menu 1"}));
}

TEST_F(SysTablesTest, MenuTablesAskForOneMenuRebuildPerChange) {
  // A reference and not a copy, so the checks below see the counter as it grows.
  int& rebuilds = actions.rebuilds;
  std::unique_ptr<TSysMenuDstTable> menus(PNew<TSysMenuDstTable>());
  TJsonParser::Parse(
      QStringLiteral(
          R"({"41":{"id":41,"name":"Plik","id_sys_action":5,"id_sys_menu":40,"id_icon":"ic"}})"),
      menus.get());
  EXPECT_EQ(rebuilds, 0) << "reading a select answer is no change";
  TSysMenuDst* menu = menus->GetMenuRow(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetName(), "Plik");
  EXPECT_EQ(menu->GetActionId(), 5);
  EXPECT_EQ(menu->GetParentMenuId(), 40);
  EXPECT_EQ(menu->GetIconId(), "ic");
  // The table makes the row, so it has the right class, but the row joins the table with AddRow,
  // once it has its id. AddRow takes the ownership and returns the plain pointer used for the
  // update and the removal.
  std::unique_ptr<TTableRowDstAbs> made = menus->CreateNewRow();
  made->SetRowId(42);
  TTableRowDstAbs* added = menus->AddRow(std::move(made), 1);
  EXPECT_EQ(rebuilds, 1);
  // Adding, updating and removing ask for one rebuild each, so the counter goes 1, 2, 3.
  menus->RowUpdated(added, 1);
  EXPECT_EQ(rebuilds, 2);
  menus->RemoveRow(added, false);
  EXPECT_EQ(rebuilds, 3);
}

TEST_F(SysTablesTest, MenuItemsNeedTheRightAndTheirVisibleCondition) {
  std::unique_ptr<TSysMenuDstTable> menus(PNew<TSysMenuDstTable>());
  // Row 1 has no "visible" condition, row 2 has one that names a script.
  TJsonParser::Parse(
      QStringLiteral(R"({"1":{"id":1},"2":{"id":2,"visible":[{"id_sys_script":9}]}})"),
      menus.get());
  // No condition handler is set yet. An item without a condition is shown, while one whose
  // condition cannot be evaluated stays hidden.
  EXPECT_TRUE(menus->FindRowById(1)->HasAccess());
  EXPECT_FALSE(menus->FindRowById(2)->HasAccess()) << "a script nothing can run is no yes";
  QList<TJsonValue*> asked;
  // Records what it is asked and says yes to a missing condition alone. The handler is thus called
  // for row 1 too, with null, and that makes the two calls counted below.
  conditions.condition = [&asked](TJsonValue* condition) {
    asked.append(condition);
    return condition == nullptr;
  };
  EXPECT_TRUE(menus->FindRowById(1)->HasAccess());
  EXPECT_FALSE(menus->FindRowById(2)->HasAccess());
  // The right is checked before the condition. Row 1 is refused here, and the number of questions
  // stays at 2.
  rights.menuItem = [](TTableRowDstAbs* row) { return row->GetRowId() != 1; };
  EXPECT_FALSE(menus->FindRowById(1)->HasAccess());
  EXPECT_EQ(asked.size(), 2) << "a refused menu item asks no script";
  // The desktop check does not depend on the menu right: row 1 is still visible there although its
  // menu access has just been refused.
  EXPECT_TRUE(IsDesktopItemVisible(menus->FindRowById(1)));
}

TEST_F(SysTablesTest, MenuPacksListTheirMenusThenTheirCustomMenus) {
  std::unique_ptr<TSysMenuPackDstTable> packs(PNew<TSysMenuPackDstTable>());
  // Pack 1 has both kinds of menus, pack 2 has plain menus alone, and pack 3 has neither but has a
  // desktop.
  TJsonParser::Parse(
      QStringLiteral(
          R"({"1":{"id":1,"name":"Pełny","code":"P","description":"opis","menus":[{"id":1},{"id":2}],)"
          R"("custom_menus":[{"id":3}]},"2":{"id":2,"menus":[{"id":4}]},"3":{"id":3,"desktop":{"x":1}}})"),
      packs.get());
  // Collects the ids in list order. The pack is not checked for null, so the id has to be one of
  // those parsed above.
  auto items = [&packs](qint64 id) {
    QStringList ids;
    auto* pack = dynamic_cast<TSysMenuPackDstData*>(packs->FindRowById(id));
    for (TJsonValue* item : *pack->GetMenuItems())
      ids.append(item->GetChildString(QStringLiteral("id")));
    return ids;
  };
  // The custom menu 3 comes after the menus 1 and 2.
  EXPECT_EQ(items(1), QStringList({"1", "2", "3"}));
  EXPECT_EQ(items(2), QStringList({"4"}));
  // A pack without menus gives an empty list and not null, so callers can loop over it without a
  // check.
  EXPECT_EQ(items(3), QStringList());
  auto* full = dynamic_cast<TSysMenuPackDstData*>(packs->FindRowById(1));
  EXPECT_EQ(full->GetName(), "Pełny");
  EXPECT_EQ(full->GetCode(), "P");
  EXPECT_EQ(full->GetDescription(), "opis");
  EXPECT_NE(dynamic_cast<TSysMenuPackDstData*>(packs->FindRowById(3))->GetDesktop(), nullptr);
}

TEST_F(SysTablesTest, CommandsReadTheirSettingsAndCollectTheirParameters) {
  // Parameters are ordinary dictionary fields that name a command in place of an option. Field 301
  // belongs to command 22 and lies between the two of command 21, so a wrong filter would show up
  // in the names.
  FDataBase->LoadDictionary(
      QStringLiteral("{}"),
      QStringLiteral(R"({"300":{"id":300,"id_sys_command":21,"fieldname":"od"},)"
                     R"("301":{"id":301,"id_sys_command":22,"fieldname":"inne"},)"
                     R"("302":{"id":302,"id_sys_command":21,"fieldname":"do"}})"));
  std::unique_ptr<TSysCommandDstTable> commands(PNew<TSysCommandDstTable>());
  TJsonParser::Parse(
      QStringLiteral(
          R"({"21":{"id":21,"name":"Przelicz","id_sys_const_item-command_type":53,)"
          R"("id_sys_const_list-refresh_type":370,"show_succes_result":"1","send_all_row":"true",)"
          R"("refresh":"1","id_sys_const_list-how_many_files":428,"leave_checked":"1","local_run":"1",)"
          R"("dont_send_workcontext":"1","id_sys_const_list-set_workstation_type":472},)"
          R"("22":{"id":22,"show_success_result":"1"}})"),
      commands.get());
  TSysCommandDst* command = commands->FindCommandById(21);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetName(), "Przelicz");
  // The constant 53 stands for command type 3. The refresh type 370 and the file count 428 below
  // are mapped to enum values in the same way.
  EXPECT_EQ(command->GetCommandType(), 3);
  EXPECT_EQ(command->GetRefreshType(), TRefreshType::rtWindow);
  EXPECT_TRUE(command->ShowsSuccessResult());
  EXPECT_TRUE(command->SendsAllRow());
  EXPECT_TRUE(command->Refreshes());
  EXPECT_EQ(command->GetHowManyFiles(), THowManyFiles::hmfOne);
  EXPECT_TRUE(command->LeavesChecked());
  EXPECT_TRUE(command->IsLocalRun());
  EXPECT_TRUE(command->DontSendWorkContext());
  EXPECT_TRUE(command->UsesParamSettings());
  // Row 22 uses the correct English spelling of the key, which is not the one read, so the flag
  // stays off.
  EXPECT_FALSE(commands->FindCommandById(22)->ShowsSuccessResult())
      << "the server spells it \"show_succes_result\"";
  // Goes through the dictionary's fields and hands the command those that carry its id. It runs
  // before GetParamFields is read. The command comes from a table of its own, so the match rests
  // on the id 21: fields 300 and 302 are taken, in that order.
  FDataBase->Fields->CollectCommandFields(command);
  QStringList names;
  for (TFieldDstAbs* field : *command->GetParamFields()) names.append(field->GetName());
  EXPECT_EQ(names, QStringList({"od", "do"}));
}

TEST_F(SysTablesTest, ScriptRows) {
  std::unique_ptr<TSysScriptDstTable> scripts(PNew<TSysScriptDstTable>());
  TJsonParser::Parse(
      QStringLiteral(
          R"({"9":{"id":9,"script_name":"czy_widoczne","id_sys_const_list-script_type":32,)"
          R"("static":"true","static_key_value":"<?$user_id?>"}})"),
      scripts.get());
  auto* script = dynamic_cast<TSysScriptDstRow*>(scripts->FindRowById(9));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->GetScriptName(), "czy_widoczne");
  // The constant 32 stands for script type 1.
  EXPECT_EQ(script->GetScriptType(), 1);
  EXPECT_TRUE(script->IsStatic());
  // The placeholder comes back as it was sent. The getter does not put a value in its place.
  EXPECT_EQ(script->GetStaticKeyValue(), "<?$user_id?>");
}

TEST_F(SysTablesTest, OptionDetailRowsAreFetchedOnceAndOnlyWhenTheirTableExists) {
  FDataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"), QStringLiteral("{}"));
  TSysOptionDst* option = FDataBase->GetSysOption(5000);
  // Option 69 is not in the dictionary yet, so the answer is null and no select is sent.
  EXPECT_EQ(option->GetOptionDetailRows(), nullptr);
  EXPECT_TRUE(FDataBase->Selects.isEmpty());

  FDataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000},"69":{"id":69}})"),
                            QStringLiteral("{}"));
  // The dictionary has been loaded anew, so the option is looked up again and the earlier pointer
  // is not used any more.
  option = FDataBase->GetSysOption(5000);
  // The answer is stored under the select's condition, which has to match the text the option
  // builds from its id.
  FDataBase->Answers.insert(QStringLiteral("id_sys_option=5000"),
                            QStringLiteral(R"({"1":{"id":1,"opis":"x"}})"));
  TJsonValue* rows = option->GetOptionDetailRows();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->Count(), 1);
  // The second call returns the same object. Together with the single entry in Selects this shows
  // that the rows were kept and not fetched again.
  EXPECT_EQ(option->GetOptionDetailRows(), rows);
  // A select is recorded as the table's id, a colon and the condition.
  EXPECT_EQ(FDataBase->Selects, QStringList({"69:id_sys_option=5000"}));
}

TEST_F(SysTablesTest, TableWithoutDefinitionIsTold) {
  ScriptedDialogs dialogs;
  // The dialog is scripted before the call that opens it, and is answered with Ok.
  dialogs.Expect(QStringLiteral("Nie znaleziono definicji opcji. (TTableDst.SetSysOption)"),
                 TModalResult::Ok);
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  // A missing definition is reported in a dialog and does not throw, so the call returns normally.
  table->SetSysOption(nullptr);
}

}  // namespace
