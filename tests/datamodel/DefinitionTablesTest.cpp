// Rows of the second group of system tables, read member by member.

#include <functional>
#include <memory>

#include "DataModelTestSupport.h"
#include "MemberCases.h"
#include "datamodel/DefinitionTables.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "platform/PException.h"

namespace {

class DefinitionTablesTest : public DataModelTest {};

using TReport = TReadRow<TSysReportDstTable, TSysReportDst>;

}  // namespace

// One member is parsed per case and one getter is asked, with the answer compared as text so that
// numbers, flags and strings fit one table. Fractions are cut, not rounded: "480.9" gives 480.
// List ids become small codes, such as report type 44 giving 2. Several refused sizes lie just
// past 32 bits: 4294967306 is 2^32 + 10, so a margin narrowed before its range check would come
// out as a believable 10 instead of 0. The form id 8589934620 also exceeds 32 bits but must
// survive whole.
TEST_F(DefinitionTablesTest, EachKeySetsItsMember) {
  using TForm = TSysFormEditDstTable;
  using TExport = TSysFileExportTable;
  using TImport = TSysFileImportTable;
  using TQuery = TSysExternalQueryDstTable;
  // Rows, tables and getters of different types share this one struct because the reader function
  // hides them; adding a member to the test means adding one line to the list.
  struct TCase {
    // JSON members without the surrounding braces, in UTF-8. Because the literals are raw, the two
    // backslashes in the file path case are a JSON escape for a single one.
    const char* members;
    // Takes the members, reads them into a row of the table named in the template argument and
    // returns the getter's answer as text.
    TRead read;
    // The answer as text: flags are written "true" and a refused number is "0". This is an
    // ordinary literal, so its two backslashes in the path case stand for one, matching the parsed
    // value.
    const char* expected;
  } cases[] = {
      {R"("min_height":"480.9")", Getter<TForm>(&TSysFormEditDst::GetMinHeight), "480"},
      {R"("only_used_components":1)", Getter<TForm>(&TSysFormEditDst::ShowsOnlyUsedComponents),
       "true"},
      {R"("cancel_button_caption":"Wróć")", Getter<TForm>(&TSysFormEditDst::GetCancelButtonCaption),
       "Wróć"},
      {R"("confirm_button_caption":"Zapisz")",
       Getter<TForm>(&TSysFormEditDst::GetConfirmButtonCaption), "Zapisz"},
      {R"("next_button_caption":"Dalej")", Getter<TForm>(&TSysFormEditDst::GetNextButtonCaption),
       "Dalej"},
      {R"("edit_row_title":"Pozycja")", Getter<TForm>(&TSysFormEditDst::GetEditRowTitle),
       "Pozycja"},
      {R"("caption":"Towary")", Getter<TSysBrowseDstTable>(&TSysBrowseDst::GetCaption), "Towary"},
      {R"("min_width":"300.9")", Getter<TSysBrowseDstTable>(&TSysBrowseDst::GetMinWidth), "300"},
      // Window sizes in pixels beyond any screen, or negative, are refused: the window keeps its
      // own.
      {R"("min_width":"2147483647")", Getter<TForm>(&TSysFormEditDst::GetMinWidth), "0"},
      {R"("min_height":"-600")", Getter<TForm>(&TSysFormEditDst::GetMinHeight), "0"},
      {R"("min_width":"10000")", Getter<TForm>(&TSysFormEditDst::GetMinWidth), "10000"},
      {R"("min_width":"9223372036854775807")",
       Getter<TSysBrowseDstTable>(&TSysBrowseDst::GetMinWidth), "0"},
      {R"("min_height":"4294967896")", Getter<TSysBrowseDstTable>(&TSysBrowseDst::GetMinHeight),
       "0"},
      {R"("id_sys_const_list-report_type":44)",
       Getter<TSysReportDstTable>(&TSysReportDst::GetReportType), "2"},
      {R"("name":"faktura")", Getter<TSysReportDstTable>(&TSysReportDst::GetName), "faktura"},
      {R"("default_font_name":"Arial")",
       Getter<TSysReportDstTable>(&TSysReportDst::GetDefaultFontName), "Arial"},
      {R"("default_font_size":9)", Getter<TSysReportDstTable>(&TSysReportDst::GetDefaultFontSize),
       "9"},
      {R"("left_margin":10)", Getter<TSysReportDstTable>(&TSysReportDst::GetLeftMargin), "10"},
      {R"("right_margin":11)", Getter<TSysReportDstTable>(&TSysReportDst::GetRightMargin), "11"},
      {R"("top_margin":12)", Getter<TSysReportDstTable>(&TSysReportDst::GetTopMargin), "12"},
      {R"("bottom_margin":13)", Getter<TSysReportDstTable>(&TSysReportDst::GetBottomMargin), "13"},
      {R"("filename":"fv")", Getter<TSysReportDstTable>(&TSysReportDst::GetFileName), "fv"},
      {R"("id_sys_edit_form-params":8589934620)",
       Getter<TSysReportDstTable>(&TSysReportDst::GetParamsEditFormId), "8589934620"},
      {R"("copy_count":2)", Getter<TSysReportDstTable>(&TSysReportDst::GetCopyCount), "2"},
      // Sizes, margins and copies beyond their bound are refused: the report keeps its own.
      {R"("copy_count":"1000")", Getter<TSysReportDstTable>(&TSysReportDst::GetCopyCount), "1000"},
      {R"("copy_count":"2147483647")", Getter<TSysReportDstTable>(&TSysReportDst::GetCopyCount),
       "0"},
      {R"("default_font_size":"100000")",
       Getter<TSysReportDstTable>(&TSysReportDst::GetDefaultFontSize), "0"},
      {R"("left_margin":"4294967306")", Getter<TSysReportDstTable>(&TSysReportDst::GetLeftMargin),
       "0"},
      {R"("bottom_margin":"-20000")", Getter<TSysReportDstTable>(&TSysReportDst::GetBottomMargin),
       "0"},
      {R"("write_to_row":"true")", Getter<TSysReportDstTable>(&TSysReportDst::WritesToRow), "true"},
      {R"("save_sets":1)", Getter<TSysReportDstTable>(&TSysReportDst::SavesSettings), "true"},
      {R"("report":1)", Getter<TSysViewTable>(&TSysViewData::IsReport), "true"},
      {R"("volatile":1)", Getter<TSysViewTable>(&TSysViewData::IsVolatile), "true"},
      {R"("id_sys_filter_cond":77)", Getter<TSysViewTable>(&TSysViewData::GetFilterCondId), "77"},
      {R"("hide_browse_desc":1)", Getter<TSysViewTable>(&TSysViewData::HidesBrowseDescription),
       "true"},
      {R"("include_child_nodes":1)",
       Getter<TSysFilterCondTable>(&TSysFilterCondData::IncludesChildNodes), "true"},
      {R"("report_settings":1)", Getter<TSysFilterCondTable>(&TSysFilterCondData::IsReportSettings),
       "true"},
      {R"("save_set_possible":1)", Getter<TSysFilterCondTable>(&TSysFilterCondData::CanSaveSet),
       "true"},
      {R"("pivot_value_column_name":"kwota")",
       Getter<TSysFilterCondTable>(&TSysFilterCondData::GetPivotValueColumnName), "kwota"},
      {R"("name":"waluta")", Getter<TSysConfigTable>(&TSysConfigData::GetName), "waluta"},
      {R"("description":"Waluta")", Getter<TSysConfigTable>(&TSysConfigData::GetDescription),
       "Waluta"},
      {R"("id_sys_const_list-param_access":141)",
       Getter<TSysConfigTable>(&TSysConfigData::GetAccess), "2"},
      {R"("name":"domyslny")", Getter<TSysProfileTable>(&TSysProfileData::GetName), "domyslny"},
      {R"("name":"eksport")", Getter<TExport>(&TSysFileExportData::GetName), "eksport"},
      {R"("id_sys_const_list-print_type":43)", Getter<TExport>(&TSysFileExportData::GetPrintType),
       "1"},
      {R"("file_name":"a.csv")", Getter<TExport>(&TSysFileExportData::GetFileName), "a.csv"},
      {R"("file_path":"C:\\x")", Getter<TExport>(&TSysFileExportData::GetFilePath), "C:\\x"},
      {R"("dont_ask_for_path":1)", Getter<TExport>(&TSysFileExportData::DontAskForPath), "true"},
      {R"("id_sys_const_list-export_file_type":213)",
       Getter<TExport>(&TSysFileExportData::GetExportFileType), "1"},
      {R"("ask_only_for_dir":1)", Getter<TExport>(&TSysFileExportData::AsksOnlyForDir), "true"},
      {R"("dont_prefix_company_tech_name":1)",
       Getter<TExport>(&TSysFileExportData::DontPrefixCompanyTechName), "true"},
      {R"("name":"import")", Getter<TImport>(&TSysFileImportData::GetName), "import"},
      {R"("id_sys_const_list-import_file_format":527)",
       Getter<TImport>(&TSysFileImportData::GetImportFileFormat), "3"},
      {R"("file_name":"b.xml")", Getter<TImport>(&TSysFileImportData::GetFileName), "b.xml"},
      {R"("file_path":"/tmp")", Getter<TImport>(&TSysFileImportData::GetFilePath), "/tmp"},
      {R"("dont_ask_for_path":1)", Getter<TImport>(&TSysFileImportData::DontAskForPath), "true"},
      {R"("name":"kursy")", Getter<TQuery>(&TSysExternalQueryDst::GetName), "kursy"},
      {R"("id_sys_external_data_source":5)", Getter<TQuery>(&TSysExternalQueryDst::GetDataSourceId),
       "5"},
      {R"("sql_key_field":"id")", Getter<TQuery>(&TSysExternalQueryDst::GetSqlKeyField), "id"},
      {R"("sql_where":"a=1")", Getter<TQuery>(&TSysExternalQueryDst::GetSqlWhere), "a=1"},
      {R"("sql_where_parent":"b=2")", Getter<TQuery>(&TSysExternalQueryDst::GetSqlWhereParent),
       "b=2"},
      {R"("namespace_uri":"urn:x")", Getter<TQuery>(&TSysExternalQueryDst::GetNamespaceUri),
       "urn:x"},
      {R"("id_sys_const_list-soap_parameters_binding":3)",
       Getter<TQuery>(&TSysExternalQueryDst::GetSoapParametersBinding), "3"},
      {R"("response_name":"odp")", Getter<TQuery>(&TSysExternalQueryDst::GetResponseName), "odp"},
      {R"("allow_data_source_change":1)",
       Getter<TQuery>(&TSysExternalQueryDst::AllowsDataSourceChange), "true"},
      {R"("parameter":"connected_id")",
       Getter<TLiveSysSystemStatusTable>(&TLiveSysSystemStatusData::GetParameter), "connected_id"},
  };
  // Both sides are decoded as UTF-8 because some captions hold Polish letters. The checks do not
  // stop the loop, so one run reports each failing member by its JSON text.
  for (const TCase& c : cases)
    EXPECT_EQ(c.read(QString::fromUtf8(c.members)), QString::fromUtf8(c.expected)) << c.members;
}

// The name and the title write to the same caption, so the order of members in the JSON decides
// which one is seen. The title passes through the text variables and the name does not.
TEST_F(DefinitionTablesTest, AnEditFormsCaptionIsItsNameOrItsExpandedTitleWhicheverCameLast) {
  TTestTextVariables variables;
  // The brackets mark a text that went through expansion. Without them an expanded title could not
  // be told from one stored as it came.
  variables.plain = [](const QString& text) { return QStringLiteral("[") + text + u']'; };
  StandIns installed;
  installed.Install<ITextVariables>(&variables);
  // The title comes second and replaces the name: "kontrahent" is overwritten by the expanded
  // "[Kontrahent]".
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> titleLast(
      QStringLiteral(R"("name":"kontrahent","title":"Kontrahent")"));
  // Stops the test here if no row was read, because the next line dereferences it.
  ASSERT_NE(titleLast.row, nullptr);
  EXPECT_EQ(titleLast.row->GetCaption(), QStringLiteral("[Kontrahent]"));
  // With the order turned round the name wins, and the absence of brackets shows that it was
  // stored unexpanded.
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> nameLast(
      QStringLiteral(R"("title":"Kontrahent","name":"kontrahent")"));
  EXPECT_EQ(nameLast.row->GetCaption(), QStringLiteral("kontrahent"));
  // Values arrive as quoted text here: 640.7 is cut to 640 and "true" counts as a set flag. The
  // nested array must become a list object with one entry.
  TReadRow<TSysFormEditDstTable, TSysFormEditDst> sizes(
      QStringLiteral(R"("min_width":"640.7","act_as_wizard":"true","tabsheets":[{"name":"a"}])"));
  EXPECT_EQ(sizes.row->GetMinWidth(), 640);
  EXPECT_TRUE(sizes.row->ActsAsWizard());
  // Guards the count below, which dereferences the list.
  ASSERT_NE(sizes.row->GetTabSheets(), nullptr);
  EXPECT_EQ(sizes.row->GetTabSheets()->Count(), 1);
}

// With no parser, expansion may hand back a text only if it holds no expression; otherwise it has
// to raise. The three entry points are held to the same rule, so a caller gets the same outcome
// whichever one it uses.
TEST_F(DefinitionTablesTest, WithoutTheParserOnlyATextWithoutExpressionsExpands) {
  // An expression no parser expanded must never become a value or a cache key.
  struct TCase {
    // The opening mark "<?" decides. A lone "?" or ">" as in the "Zysk" case is plain text, while
    // "<?$actrow.nazwa" raises although it is never closed.
    const char* text;
    // True when expansion has to throw instead of returning the text.
    bool raises;
  } cases[] = {
      {"Kontrahent", false},
      {"", false},
      {"Zysk > 50% ? tak : nie", false},
      {"Zamówienie <?$var.user_id?>", true},
      {"<?$actrow.nazwa", true},
  };
  // A bare object is enough, since the row expansion is expected to return or raise on the
  // strength of the text alone.
  TPObject row;
  for (const TCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    // The lambdas hold the text by reference and are therefore built anew for each case, while
    // that text is alive.
    const std::function<QString()> ways[] = {
        [&] { return ExpandPlainTextVariables(text); },
        [&] { return Service<ITextVariables>().ExpandForSource(text, nullptr, nullptr); },
        [&] { return Service<ITextVariables>().ExpandForRow(text, nullptr, &row, nullptr); },
    };
    // Each way is tried in its own try block, so a throw from one does not keep the next from
    // running.
    for (const auto& expand : ways) {
      // Both outcomes are judged here. A return must give the text unchanged and belong to a case
      // that does not raise; reaching the second check in a raising case is the failure.
      try {
        EXPECT_EQ(expand(), text);
        EXPECT_FALSE(c.raises) << "expanded without a parser";
      } catch (const PException& e) {
        // A throw is right only for a raising case, and the message must end with the complete
        // source text, so that a reader of the error can find the expression.
        EXPECT_TRUE(c.raises);
        EXPECT_EQ(e.Message(), QStringLiteral("Brak parsera zmiennych tekstowych: ") + text);
      }
    }
  }
}

// Ids from constant lists are translated to small codes as each member is read. An id the
// translation does not know leaves the earlier value alone, whereas a listed id may well set it
// back to 0.
TEST_F(DefinitionTablesTest, AReportsInlineChoicesKeepTheirValueForIdsTheyDoNotList) {
  // Each case checks the four choices together, so a member that spilled over into a neighbouring
  // choice would be noticed too.
  struct TCase {
    // Some cases repeat a key within one object. The parser has to deliver both occurrences in
    // order, since the second acts on what the first one left.
    const char* members;
    // Ids 198 and 199 give 1 and 2, and 200 gives 0. After 198 the unlisted id 5 leaves 1 in
    // place.
    int copy;
    // Id 387 gives 2, and the unlisted id 1 that follows does not reset it.
    int kind;
    // Id 329 gives 2 and id 330 gives 0. The pair 329, 330 ends at 0, which proves that 330 is a
    // listed id and not an ignored one.
    int footer;
    // Id 220 turns it on and 221 turns it off again. The id 4294967516 is 2^32 + 220 and has the
    // same effect as 220.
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
    // Latin-1 decoding is enough because these members are pure ASCII.
    TReport read(QLatin1String(c.members));
    // Ends the test with the members in the message rather than dereferencing a missing row four
    // times.
    ASSERT_NE(read.row, nullptr) << c.members;
    EXPECT_EQ(read.row->GetOriginalCopyMarking(), c.copy) << c.members;
    EXPECT_EQ(read.row->GetMarkingKind(), c.kind) << c.members;
    EXPECT_EQ(read.row->GetFooterMode(), c.footer) << c.members;
    EXPECT_EQ(read.row->IsLandscape(), c.landscape) << c.members;
  }
  // One row takes a number, a number in quotes and 1 for a flag, so the readers must accept each
  // of these forms.
  TReport margins(
      QStringLiteral(R"("left_margin":15,"copy_count":"2","write_to_row":1,"params":[])"));
  EXPECT_EQ(margins.row->GetLeftMargin(), 15);
  EXPECT_EQ(margins.row->GetCopyCount(), 2);
  EXPECT_TRUE(margins.row->WritesToRow());
  // An empty array still produces a list object, so callers can tell "no entries" from a member
  // that never came.
  EXPECT_NE(margins.row->GetParams(), nullptr);
}

// Pivot columns need row columns and sum columns, both with at least one entry. An empty list
// counts the same as an absent one.
TEST_F(DefinitionTablesTest, AViewHasPivotColumnsOnlyWhenBothListsHoldAnEntry) {
  // The first case has an empty second list, the third has no second list at all, and the last has
  // neither; a check for mere presence of the lists would fail on the first.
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
    // Each case gets its own table and row, so a list read in one case cannot make the next one
    // true.
    TReadRow<TSysViewTable, TSysViewData> view(QLatin1String(c.members));
    ASSERT_NE(view.row, nullptr);
    EXPECT_EQ(view.row->HasPivotColumns(), c.pivot) << c.members;
  }
}

// Covers the nil answer for a parameter whose row has no "value" member, and the look-up of
// parameters by name.
TEST_F(DefinitionTablesTest, AParameterWithoutAValueAnswersNilOnEveryRequest) {
  TReadRow<TSysConfigTable, TSysConfigData> none(
      QStringLiteral(R"("name":"a","id_sys_const_list-param_access":140)"));
  // Asked twice on purpose: the first request must not leave behind an empty value object that the
  // second would then return.
  EXPECT_EQ(none.row->GetValue(), nullptr);
  EXPECT_EQ(none.row->GetValue(), nullptr);
  // Access id 140 is translated to 1, just as 141 is to 2 in the broad case table.
  EXPECT_EQ(none.row->GetAccess(), 1);
  // The reader keeps both the table and the row, which the look-up below needs: it searches the
  // table and its result is compared with the row.
  TReadRow<TSysConfigTable, TSysConfigData> some(QStringLiteral(R"("name":"b","value":"x")"));
  // The value must exist before its text is read on the next line.
  ASSERT_NE(some.row->GetValue(), nullptr);
  EXPECT_EQ(some.row->GetValue()->GetString(), QStringLiteral("x"));
  // Compares pointers, so the look-up has to return the very row held by the table and not a copy.
  // A name that is not there yields null.
  EXPECT_EQ(FindSysParamByName(some.table.get(), QStringLiteral("b")), some.row);
  EXPECT_EQ(FindSysParamByName(some.table.get(), QStringLiteral("c")), nullptr);
}

// Gathers members that the broad case table leaves out, several to a row, which also shows that
// reading one member does not disturb the others.
TEST_F(DefinitionTablesTest, OtherDefinitionRowsReadTheirMembers) {
  // The key "ceneterd" has to match letter for letter; with another spelling the row would not be
  // centred.
  TReadRow<TSysBrowseDstTable, TSysBrowseDst> browse(
      QStringLiteral(R"("caption":"Towary","ceneterd":1,"min_height":300)"));
  EXPECT_TRUE(browse.row->IsCentered());
  EXPECT_EQ(browse.row->GetMinHeight(), 300);
  // The single condition is an empty object, and the members read before it must still hold their
  // values.
  TReadRow<TSysFilterCondTable, TSysFilterCondData> filter(
      QStringLiteral(R"("pivot_settings":1,"pivot_date_column_name":"data","conditions":[{}])"));
  EXPECT_TRUE(filter.row->HasPivotSettings());
  EXPECT_EQ(filter.row->GetPivotDateColumnName(), QStringLiteral("data"));
  // The SQL text, the flag given as 1 and the form id are read from one object, each through its
  // own key.
  TReadRow<TSysExternalQueryDstTable, TSysExternalQueryDst> query(
      QStringLiteral(R"("sql":"select 1","update":1,"id_sys_edit_form":12)"));
  EXPECT_EQ(query.row->GetSql(), QStringLiteral("select 1"));
  EXPECT_TRUE(query.row->IsUpdate());
  EXPECT_EQ(query.row->GetEditFormId(), 12);
  // The broad table checks the parameter of this row; here the value beside it is read as plain
  // text.
  TReadRow<TLiveSysSystemStatusTable, TLiveSysSystemStatusData> status(
      QStringLiteral(R"("parameter":"connected_id","value":"serwer")"));
  EXPECT_EQ(status.row->GetValue(), QStringLiteral("serwer"));
  // These are static, so no row is read. The two answers differ in type: the browse settings type
  // is text and the command parameter type is a number.
  EXPECT_EQ(TSysWorkStationTable::GetBrowseSettingsType(), QStringLiteral("185"));
  EXPECT_EQ(TSysWorkStationTable::GetCommandParamSettingsType(), 472);
}
