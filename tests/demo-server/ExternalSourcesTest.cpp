// The commands of the SQL explorer and of stored queries on the archive source, and the file
// import and export commands.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace demotest {
namespace {

// Runs explorer, stored-query and file commands against the demo server, each test under both
// framings. SetUp signs one client in as admin, Command sends every order of the tests over that
// link, and Sql narrows it to free SQL on one source. The helpers return the raw answer without
// asserting, so a test can check a refusal as easily as a success. An exported file comes back
// beside the JSON, through Command's last argument.
class ExternalSources : public ServerTest {
protected:
  void SetUp() override {
    ServerTest::SetUp();
    client_ = ConnectAs("admin", "admin");
  }
  Json Command(const std::string& name, int64_t id, const Json& data,
               std::string* fileOut = nullptr) {
    // The name and id travel inside the order and data beside it. The empty argument is where an
    // upload's bytes would go, so these commands send no file.
    return client_->Order("command", "execute", {{"name", name}, {"id", id}}, data, {}, fileOut);
  }
  Json Sql(const std::string& sql) {
    return Command("run_sql_query", 35, {{"id_external_data_source", 15001}, {"sql", sql}});
  }

  // Destroyed before the base fixture's own members, as a derived class's members go first.
  std::unique_ptr<RawClient> client_;
};

TEST_P(ExternalSources, TheArchiveShowsItsTablesAndColumns) {
  Json tables = Command("get_db_tables", 34, {{"id_external_data_source", 15001}});
  ASSERT_TRUE(Succeeded(tables)) << tables.dump();
  // Array equality checks the order of the names too.
  EXPECT_EQ(tables["tables"], Json::array({"orders", "orders_rel", "doc_ORDER"}));

  Json columns = Command("get_columns_for_table", 37,
                         {{"id_external_data_source", 15001}, {"table", "orders"}});
  ASSERT_TRUE(Succeeded(columns)) << columns.dump();
  ASSERT_EQ(columns["columns"].size(), 4u);
  // Types count in this comparison: the flags are the number 1, but the default is the text "0".
  EXPECT_EQ(columns["columns"][0], Json::parse(R"({"name":"id","data_type":"int4","primary_key":1,)"
                                               R"("not_null":1,"default_value":"0"})"));
  EXPECT_EQ(columns["columns"][1]["name"], "customer");

  // A table name that is not there, even one written to break out of its quotes.
  Json none =
      Command("get_columns_for_table", 37,
              {{"id_external_data_source", 15001}, {"table", "x\") ; DROP TABLE orders;--"}});
  // An unknown table must fail, not succeed with an empty column list.
  EXPECT_FALSE(Succeeded(none));
  Json unknown = Command("get_db_tables", 34, {{"id_external_data_source", 999}});
  EXPECT_FALSE(Succeeded(unknown));
}

TEST_P(ExternalSources, SqlIsReadOnlyAndOneStatementAtATime) {
  Json read = Sql("SELECT id, customer, amount FROM orders WHERE amount > 3000 ORDER BY id");
  ASSERT_TRUE(Succeeded(read)) << read.dump();
  const Json& table = read["tables"][0];
  EXPECT_EQ(table["sys_field"].size(), 3u);
  ASSERT_EQ(table["rows"].size(), 3u);
  // Rows are an object keyed by position as text, counted from "1". ORDER BY id fixes which row
  // gets which key.
  EXPECT_EQ(table["rows"]["1"]["customer"], "Hurtownia Spożywcza Zefir Sp. z o.o.");
  // Amounts are numbers of a currency column, the rest text.
  EXPECT_EQ(table["rows"]["2"]["amount"], 3180.5);
  // Fields follow the SELECT list, so index 2 is amount and index 1 is customer.
  EXPECT_EQ(table["sys_field"][2]["id_sys_const_item-domain"], 12);
  EXPECT_EQ(table["sys_field"][1]["id_sys_const_item-domain"], 1);

  // Two statements are the user's mistake; what the database refuses is the server's error,
  // with the database's words as its details.
  const struct {
    const char* what;
    const char* sql;
    bool userError;
  } refused[] = {
      {"a delete", "DELETE FROM orders", false},
      {"an insert", "INSERT INTO orders VALUES (9, 'X', NULL, 1)", false},
      {"a table made", "CREATE TABLE t (a)", false},
      {"two statements", "SELECT 1; DELETE FROM orders", true},
      {"the company's data", "SELECT * FROM sys_user", false},
      {"bad SQL", "SELEKT 1", false},
  };
  for (const auto& r : refused) {
    Json answer = Sql(r.sql);
    EXPECT_FALSE(Succeeded(answer)) << r.what;
    // Only the key's presence is compared, not its value.
    EXPECT_EQ(answer.contains("user_error"), r.userError) << r.what;
    if (!r.userError) {
      // A missing key falls back to empty text, so absent details fail as empty ones do.
      EXPECT_FALSE(answer.value("msg_err_details", std::string()).empty()) << r.what;
    }
  }
  Json after = Sql("SELECT count(*) AS n FROM orders");
  // The count is text, as it is no currency column. Four rows also show that the DELETE after the
  // semicolon never ran.
  EXPECT_EQ(after["tables"][0]["rows"]["1"]["n"], "4") << "nothing changed";
}

TEST_P(ExternalSources, AStoredQueryRunsWithItsParameters) {
  Json answer =
      Command("run_stored_sql_query", 36,
              {{"id_external_source_query", 15020}, {"params", {{"kontrahent", "Hurt"}}}});
  ASSERT_TRUE(Succeeded(answer)) << answer.dump();
  EXPECT_EQ(answer["tables"][0]["rows"].size(), 2u);
  Json all = Command("run_stored_sql_query", 36, {{"id_external_source_query", 15021}});
  // A failed answer would give a size of 0 here and so fail as well.
  EXPECT_EQ(all["tables"][0]["rows"].size(), 4u);
}

TEST_P(ExternalSources, ImportsReadTheFilesAndExportsAnswerACsvFile) {
  TempDir dir;
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // server is asked to read it.
    std::ofstream(dir.File("a.csv")) << "nazwa;stanowisko\nJan Nowak;magazynier\n";
    std::ofstream(dir.File("b.csv")) << "nazwa;stanowisko\n";
  }
  Json imported = Command("file_import_command", 22,
                          {{"id_sys_file_import", 15040},
                           {"file_path", Json::array({dir.File("a.csv"), dir.File("b.csv")})}});
  ASSERT_TRUE(Succeeded(imported)) << imported.dump();
  // Header lines count as rows: two from a.csv and one from b.csv make 3.
  EXPECT_EQ(imported["msg"], "Zaimportowano pliki: 2 (wierszy: 3).");
  Json missing =
      Command("file_import_command", 22,
              {{"id_sys_file_import", 15040}, {"file_path", Json::array({dir.File("brak.csv")})}});
  EXPECT_FALSE(Succeeded(missing));

  std::string file;
  Json exported = Command("file_export_command", 19,
                          {{"id_sys_file_export", 15041},
                           {"file_path", ""},
                           {"_sys_id_option", 1006},
                           {"_sys_row", Json::array({{{"id", 1}, {"name", "Nowak; Jan"}},
                                                     {{"id", 2}, {"name", "Anna \"Ania\" Lis"}}})}},
                          &file);
  // Plain framing cannot carry a file, so the refusal is the expected result and the file checks
  // below are skipped.
  if (GetParam() == Framing::Plain) {
    EXPECT_EQ(exported["msg_code"], "NEEDS_EXTENDED_FRAMING");
    return;
  }
  ASSERT_TRUE(Succeeded(exported)) << exported.dump();
  EXPECT_EQ(exported["_save_filename"], "pracownicy.csv");
  // A field holding the separator or a quote is quoted, with inner quotes doubled; the plain 1
  // stays bare. Each line, the last included, ends in CR LF.
  EXPECT_EQ(file, "id;name\r\n1;\"Nowak; Jan\"\r\n2;\"Anna \"\"Ania\"\" Lis\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Framings, ExternalSources,
                         ::testing::Values(Framing::Plain, Framing::Extended),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits or underscores here.
                           return info.param == Framing::Plain ? "Plain" : "Extended";
                         });

}  // namespace
}  // namespace demotest
