// The SQL explorer's commands and answers: the parameter texts, the table-name cache, the
// columns and the query's result table or failure, against a scripted server.

#include <gtest/gtest.h>

#include "datamodel/DataModelTestSupport.h"
#include "foundation/JsonParser.h"
#include "shell/SqlExplorerModel.h"

namespace {

// Compares the parameter texts character by character, so even the blanks around the colons count:
// the table command writes none after its colon, the others do.
TEST(SqlExplorerCommands, ParametersAreWrittenAsTheServerReadsThemWithTextsEscaped) {
  const QString sql = QStringLiteral("SELECT \"name\", 'a\\b'\nFROM orders");
  const struct {
    const char* what;
    // A factory lets one table hold different command classes, each built when its row is checked.
    std::function<std::unique_ptr<TNamedCommandAbs>()> make;
    QString name;
    qint64 id;
    QString params;
  } cases[] = {
      {"tables", [] { return std::make_unique<TGetTablesCommand>(15001); }, "get_db_tables", 34,
       R"("id_external_data_source" :15001)"},
      {"columns of a schema's table",
       [] { return std::make_unique<TGetColumnsForTableCommand>(15001, "public.x"); },
       "get_columns_for_table", 37, R"("id_external_data_source" : 15001, "table" : "public.x")"},
      {"columns of a table with a quote in its name",
       [] { return std::make_unique<TGetColumnsForTableCommand>(7, "a\"b"); },
       "get_columns_for_table", 37, R"("id_external_data_source" : 7, "table" : "a\"b")"},
      {"free SQL with quotes, a backslash and two lines",
       [sql] { return std::make_unique<TRunSqlQueryCommand>(15001, sql, false); }, "run_sql_query",
       35, R"("id_external_data_source" : 15001, "sql" : "SELECT \"name\", 'a\\b'\nFROM orders")"},
      {"free SQL with the data decoded",
       [] { return std::make_unique<TRunSqlQueryCommand>(3, "SELECT 1", true); }, "run_sql_query",
       35, R"("id_external_data_source" : 3, "sql" : "SELECT 1", "resolve_data" : 1)"},
      {"a stored query without source or parameters",
       [] { return std::make_unique<TRunStoredSqlQueryCommand>(15020, 0, QString()); },
       "run_stored_sql_query", 36, R"("id_external_source_query" : 15020)"},
      {"a stored query with its source and parameters",
       [] {
         // The parameters are JSON already and go in as an object without quotes, unlike the SQL,
         // which is a text and gets escaped. In the row above, a source of 0 and a null text leave
         // both members out.
         return std::make_unique<TRunStoredSqlQueryCommand>(15020, 15001,
                                                            R"({"od_dnia":"2026-01-01"})");
       },
       "run_stored_sql_query", 36,
       R"("id_external_source_query" : 15020, "id_external_data_source" : 15001, )"
       R"("params" : {"od_dnia":"2026-01-01"})"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TNamedCommandAbs> command = c.make();
    EXPECT_EQ(command->GetCommandName(), c.name) << c.what;
    EXPECT_EQ(command->GetCommandId(), c.id) << c.what;
    EXPECT_EQ(command->GetParams(), c.params) << c.what;
    // Whatever the texts hold, the payload stays one JSON object.
    auto parsed = PMake<TJsonValue>();
    EXPECT_TRUE(TJsonParser::Parse(command->GetPayload(), parsed.get())) << c.what;
  }
}

// The parts in the brackets keep one order: PK, not null, default, type. A part that does not
// apply is left out together with its comma, and an empty default counts as none.
TEST(SqlExplorerCommands, ColumnsDescribeThemselvesAsTheTreeShowsThem) {
  const struct {
    // Filled in the order name, primary key, not null, default value, data type.
    TSqlCol column;
    const char* text;
  } cases[] = {
      {{"id", true, true, "0", "int4"}, "id(PK,not null,default = 0,int4)"},
      {{"name", false, false, "", "text"}, "name(text)"},
      {{"amount", false, true, "", "numeric"}, "amount(not null,numeric)"},
      {{"kind", false, false, "'A'", "varchar"}, "kind(default = 'A',varchar)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.column.Describe(), QString::fromUtf8(c.text));
}

TEST(SqlExplorerCommands, LongFailureDetailsAreLoggedUpToTheirFirstTab) {
  // 39 characters, the tab as the 40th and 260 more make 300. The tab itself belongs to the part
  // that is kept, so 40 characters are logged.
  const QString tabbed = QString(39, u'x') + u'\t' + QString(260, u'y');
  const struct {
    const char* what;
    QString details;
    QString logged;
  } cases[] = {
      {"short, whole", "syntax error\tat line 1", "syntax error\tat line 1"},
      {"200 characters, whole", QString(200, u'z'), QString(200, u'z')},
      {"300 with a TAB at 40: the first 40", tabbed, QString(39, u'x') + u'\t'},
      {"300 without a TAB: an empty line", QString(300, u'y'), QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TExplorerModel::LoggedDetails(c.details), c.logged) << c.what;
}

// Adds the reading of sent requests to DescriptorTest. The tests compare against the number of
// requests already made when they start, not against zero.
class SqlExplorerModelTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    Load();
  }
  // The data object of the request at that index, as the server reads it.
  TJsonValue* Data(int index) {
    // The parsed request is kept in the fixture because the returned pointer leads into it; a
    // local value would leave that pointer dangling.
    requests.push_back(PMake<TJsonValue>());
    TJsonParser::Parse(peer.Frames().at(index).json, requests.back().get());
    TJsonValue* data = requests.back()->FindChild(QStringLiteral("data"));
    // EXPECT_NE does not end the test, so the whole request stands in for a missing data object
    // and the caller's lookups do not meet a null pointer.
    EXPECT_NE(data, nullptr);
    return data ? data : requests.back().get();
  }
  std::vector<std::unique_ptr<TJsonValue>> requests;
};

TEST_F(SqlExplorerModelTest, TableNamesAreAskedOncePerSourceUntilTheCacheIsCleared) {
  // The count so far is also the index of the next frame, so Data(before) reads the first request
  // this test causes.
  const int before = Requests();
  Answer(R"({"success":1,"tables":["orders","orders_rel","doc_ORDER"]})");
  TExplorerModel model;
  const QStringList expected = {"orders", "orders_rel", "doc_ORDER"};
  EXPECT_EQ(model.GetTables(15001), expected);
  // One answer was queued and the request count grows by one, so this second list has to come from
  // the cache.
  EXPECT_EQ(model.GetTables(15001), expected);
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(Data(before)->GetChildInteger("id_external_data_source"), 15001);

  model.ClearCache();
  Answer(R"({"success":1})");
  EXPECT_EQ(model.GetTables(15001), QStringList());
  EXPECT_EQ(Requests(), before + 2);
  // An answer without "tables" is kept as no tables until the next clearing.
  EXPECT_EQ(model.GetTables(15001), QStringList());
  EXPECT_EQ(Requests(), before + 2);
}

TEST_F(SqlExplorerModelTest, ColumnsComeInAnswerOrder) {
  const int before = Requests();
  // The second column leaves out its key, null and default members. They read as false and empty,
  // which makes it "customer(text)".
  Answer(R"({"success":1,"columns":[)"
         R"({"name":"id","primary_key":1,"not_null":1,"default_value":"0","data_type":"int4"},)"
         R"({"name":"customer","data_type":"text"}]})");
  TExplorerModel model;
  const std::vector<TSqlCol> columns = model.GetColumns(15001, "public.orders");
  // Ends the test on a wrong count, since the lines below index both elements.
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].Describe(), "id(PK,not null,default = 0,int4)");
  EXPECT_EQ(columns[1].Describe(), "customer(text)");
  EXPECT_EQ(Data(before)->GetChildString("table"), "public.orders");
}

TEST_F(SqlExplorerModelTest, AQueryReachesTheServerIntactAndItsTableComesBack) {
  const int before = Requests();
  const QString sql = QStringLiteral("SELECT \"customer\", 'C:\\dane'\nFROM orders");
  Answer(
      R"({"success":1,"tables":[{"sys_field":[)"
      R"({"id":1,"fieldname":"customer","id_sys_const_item-domain":1}],)"
      R"("rows":{"1":{"id":1,"customer":"Hurtownia Zefir"},"2":{"id":2,"customer":"Lumen"}}}]})");
  TExplorerModel model;
  std::unique_ptr<TTableDst> table = model.RunSql(sql, false, 15001);
  // The text goes escaped, its line break as \n (which the server reads as a line feed).
  EXPECT_TRUE(peer.Frames().at(before).json.contains(
      R"("sql" : "SELECT \"customer\", 'C:\\dane'\nFROM orders")"))
      << peer.Frames().at(before).json.toStdString();
  // With false passed for decoding, the member is left out altogether instead of being sent as 0.
  EXPECT_EQ(Data(before)->FindChild("resolve_data"), nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetRowCount(), 2);
}

TEST_F(SqlExplorerModelTest, AFailedQueryIsShownAndRaisedWithItsDetails) {
  Answer(
      R"({"success":0,"user_error":1,"msg":"Błąd składni","msg_err_details":"near FORM\tline 1"})");
  // The failure reaches the user twice over: as a dialog, which must be scripted before the call,
  // and as the exception caught below.
  dialogs.Expect(QStringLiteral("Błąd składni"), TModalResult::Ok);
  TExplorerModel model;
  try {
    model.RunSql("SELECT * FORM orders", false, 15001);
    // Without this line a RunSql that returns normally would let the test pass.
    FAIL() << "no exception";
  } catch (const TSqlException& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Błąd składni"));
    EXPECT_EQ(error.Details, "near FORM\tline 1");
  }
}

}  // namespace
