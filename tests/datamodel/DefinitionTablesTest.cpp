// Rows of the second group of system tables, read member by member.

#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "foundation/JsonParser.h"

namespace {

class DefinitionTablesTest : public DataModelTest {};

// The first row of a table of the class after reading the row's members.
template <class TTable, class TRow>
struct TReadRow {
  explicit TReadRow(const QString& members) : table(PNew<TTable>()) {
    TJsonParser::Parse(QStringLiteral("{\"1\":{\"id\":1,") + members + QStringLiteral("}}"),
                       table.get());
    row = dynamic_cast<TRow*>(table->GetRow(0));
  }
  std::unique_ptr<TTable> table;
  TRow* row = nullptr;
};

using TReport = TReadRow<TSysReportDstTable, TSysReportDst>;

}  // namespace

TEST_F(DefinitionTablesTest, AnEditFormsCaptionIsItsNameOrItsExpandedTitleWhicheverCameLast) {
  TTestTextVariables variables;
  variables.plain = [](const QString& text) { return QStringLiteral("[") + text + u']'; };
  StandIns installed;
  installed.Install<ITextVariables>(&variables);
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> titleLast(
      QStringLiteral(R"("name":"kontrahent","title":"Kontrahent")"));
  ASSERT_NE(titleLast.row, nullptr);
  EXPECT_EQ(titleLast.row->GetCaption(), QStringLiteral("[Kontrahent]"));
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> nameLast(
      QStringLiteral(R"("title":"Kontrahent","name":"kontrahent")"));
  EXPECT_EQ(nameLast.row->GetCaption(), QStringLiteral("kontrahent"));
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> sizes(
      QStringLiteral(R"("min_width":"640.7","act_as_wizard":"true","tabsheets":[{"name":"a"}])"));
  EXPECT_EQ(sizes.row->GetMinWidth(), 640);
  EXPECT_TRUE(sizes.row->ActsAsWizard());
  ASSERT_NE(sizes.row->GetTabSheets(), nullptr);
  EXPECT_EQ(sizes.row->GetTabSheets()->Count(), 1);
}

TEST_F(DefinitionTablesTest, AReportsInlineChoicesKeepTheirValueForIdsTheyDoNotList) {
  struct TCase {
    const char* members;
    int copy;
    int kind;
    int footer;
    bool landscape;
  } cases[] = {
      {R"("id_sys_const_list-print_oryg_copy":200)", 0, 0, 0, false},
      {R"("id_sys_const_list-print_oryg_copy":198,"id_sys_const_list-print_oryg_copy":199)", 2, 0,
       0, false},
      {R"("id_sys_const_list-print_oryg_copy":198,"id_sys_const_list-print_oryg_copy":5)", 1, 0, 0,
       false},
      {R"("id_sys_const_list-print_oryg_kind":387,"id_sys_const_list-print_oryg_kind":1)", 0, 2, 0,
       false},
      {R"("id_sys_const_list-print_footer":330)", 0, 0, 0, false},
      {R"("id_sys_const_list-print_footer":329)", 0, 0, 2, false},
      {R"("id_sys_const_list-print_footer":329,"id_sys_const_list-print_footer":330)", 0, 0, 0,
       false},
      {R"("id_sys_const_list-print_orientation":220)", 0, 0, 0, true},
      {R"("id_sys_const_list-print_orientation":4294967516)", 0, 0, 0, true},
      {R"("id_sys_const_list-print_orientation":220,"id_sys_const_list-print_orientation":221)", 0,
       0, 0, false},
  };
  for (const TCase& c : cases) {
    TReport read(QLatin1String(c.members));
    ASSERT_NE(read.row, nullptr) << c.members;
    EXPECT_EQ(read.row->GetOriginalCopyMarking(), c.copy) << c.members;
    EXPECT_EQ(read.row->GetMarkingKind(), c.kind) << c.members;
    EXPECT_EQ(read.row->GetFooterMode(), c.footer) << c.members;
    EXPECT_EQ(read.row->IsLandscape(), c.landscape) << c.members;
  }
  TReport margins(
      QStringLiteral(R"("left_margin":150000,"copy_count":"2","write_to_row":1,"params":[])"));
  EXPECT_EQ(margins.row->GetLeftMargin(), 150000);
  EXPECT_EQ(margins.row->GetCopyCount(), 2);
  EXPECT_TRUE(margins.row->WritesToRow());
  EXPECT_NE(margins.row->GetParams(), nullptr);
}

TEST_F(DefinitionTablesTest, AViewHasPivotColumnsOnlyWhenBothListsHoldAnEntry) {
  struct TCase {
    const char* members;
    bool pivot;
  } cases[] = {
      {R"("row_columns":[{"field":"a"}],"sum_row_columns":[])", false},
      {R"("row_columns":[{"field":"a"}],"sum_row_columns":[{"field":"b"}])", true},
      {R"("row_columns":[{"field":"a"}])", false},
      {R"("volatile":1)", false},
  };
  for (const TCase& c : cases) {
    TReadRow<TSysViewTable, TSysViewData> view(QLatin1String(c.members));
    ASSERT_NE(view.row, nullptr);
    EXPECT_EQ(view.row->HasPivotColumns(), c.pivot) << c.members;
  }
}

TEST_F(DefinitionTablesTest, AParameterWithoutAValueAnswersNilOnEveryRequest) {
  TReadRow<TSysConfigTable, TSysConfigData> none(
      QStringLiteral(R"("name":"a","id_sys_const_list-param_access":140)"));
  EXPECT_EQ(none.row->GetValue(), nullptr);
  EXPECT_EQ(none.row->GetValue(), nullptr);
  EXPECT_EQ(none.row->GetAccess(), 1);
  TReadRow<TSysConfigTable, TSysConfigData> some(QStringLiteral(R"("name":"b","value":"x")"));
  ASSERT_NE(some.row->GetValue(), nullptr);
  EXPECT_EQ(some.row->GetValue()->GetString(), QStringLiteral("x"));
  EXPECT_EQ(FindSysParamByName(some.table.get(), QStringLiteral("b")), some.row);
  EXPECT_EQ(FindSysParamByName(some.table.get(), QStringLiteral("c")), nullptr);
}

TEST_F(DefinitionTablesTest, OtherDefinitionRowsReadTheirMembers) {
  TReadRow<TSysBrowseDstTable, TSysBrowseDst> browse(
      QStringLiteral(R"("caption":"Towary","ceneterd":1,"min_height":300)"));
  EXPECT_TRUE(browse.row->IsCentered());
  EXPECT_EQ(browse.row->GetMinHeight(), 300);
  TReadRow<TSysFilterCondTable, TSysFilterCondData> filter(
      QStringLiteral(R"("pivot_settings":1,"pivot_date_column_name":"data","conditions":[{}])"));
  EXPECT_TRUE(filter.row->HasPivotSettings());
  EXPECT_EQ(filter.row->GetPivotDateColumnName(), QStringLiteral("data"));
  TReadRow<TSysExternalQueryDstTable, TSysExternalQueryDst> query(
      QStringLiteral(R"("sql":"select 1","update":1,"id_sys_edit_form":12)"));
  EXPECT_EQ(query.row->GetSql(), QStringLiteral("select 1"));
  EXPECT_TRUE(query.row->IsUpdate());
  EXPECT_EQ(query.row->GetEditFormId(), 12);
  TReadRow<TLiveSysSystemStatusTable, TLiveSysSystemStatusData> status(
      QStringLiteral(R"("parameter":"connected_id","value":"serwer")"));
  EXPECT_EQ(status.row->GetValue(), QStringLiteral("serwer"));
  EXPECT_EQ(TSysWorkStationTable::GetBrowseSettingsType(), QStringLiteral("185"));
  EXPECT_EQ(TSysWorkStationTable::GetCommandParamSettingsType(), 472);
}
