// Orders on options, files, commands and scripts.

#include "DemoServerTestSupport.h"

#include "Md5.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

// Sends the viewer's orders for options, files, commands and scripts as the user "demo" and checks
// both the answer and what a later select reads back. The helpers wrap the select of one row,
// insert, update and delete, and all go through the one client that SetUp logs in. Many expected
// numbers rest on the seeded data, either as SQL counts or as fixed figures, so a change to the
// seed can require changes here. Failures come back as answers with a "msg_code", not as
// exceptions.
class Orders : public ServerTest {
protected:
  void SetUp() override {
    ServerTest::SetUp();
    client_ = ConnectAs("demo", "plumvixa");
  }
  // Gives null when no row has the id, which the tests use to prove that a row is gone. The answer
  // is keyed by row id, so its first member is the row. A refused select is not empty, and its
  // first member would be returned instead, so pass only tables that can be read.
  Json Row(const std::string& table, int64_t id) {
    Json rows = client_->Select(table, "id=" + std::to_string(id));
    return rows.empty() ? Json() : rows.begin().value();
  }
  // Names the table without an option id, unlike update and delete.
  Json Insert(const std::string& table, const Json& row) {
    return client_->Order("option", "insert", {{"name", table}}, {{"row", row}});
  }
  // The table name and the option id must belong together. The row is taken as complete: a value
  // it leaves out is emptied, so tests repeat what has to survive.
  Json Update(const std::string& table, int64_t option, int64_t id, const Json& row) {
    return client_->Order("option", "update", {{"name", table}, {"id", option}},
                          {{"id", id}, {"row", row}});
  }
  Json Delete(const std::string& table, int64_t option, int64_t id) {
    return client_->Order("option", "delete", {{"name", table}, {"id", option}}, {{"id", id}});
  }

  std::unique_ptr<RawClient> client_;
};

TEST_P(Orders, SelectsWithWhereTextsViewsPagesAndCounts) {
  // Counted in SQL rather than written down, so that a larger seed does not break the comparisons;
  // the lower bound ensures there is enough to filter.
  const auto contractors = static_cast<size_t>(SeedCount("SELECT count(*) FROM contractor"));
  EXPECT_GE(contractors, 200u);
  EXPECT_EQ(client_->Select("contractor").size(), contractors);
  // The doubled quote inside the literal stands for one, so this looks for "Pub O'Brien Sp. z
  // o.o.".
  Json obrien = client_->Select("contractor", "name = 'Pub O''Brien Sp. z o.o.'");
  ASSERT_EQ(obrien.size(), 1u);
  EXPECT_EQ(obrien.begin().value()["code"], "OBRIEN");
  EXPECT_EQ(client_
                ->Select("contractor", "id in (" + std::to_string(CompanyRow(1)) + "," +
                                           std::to_string(CompanyRow(3)) + ")")
                .size(),
            2u);
  EXPECT_EQ(client_->Select("contractor", "id=0").size(), 0u);
  // The where texts answer what the same conditions keep in the database.
  for (const char* where : {"(is_supplier = 0 or is_supplier is null)",
                            "name like 'Z%' and city <> 'Poznań'", "city = 'Kraków'"}) {
    SCOPED_TRACE(where);
    const int64_t kept = SeedCount(std::string("SELECT count(*) FROM contractor WHERE ") + where);
    // The two bounds keep the comparison meaningful: a condition that kept nothing, or every
    // contractor, could match even if the where text were ignored.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, static_cast<int64_t>(contractors));
    EXPECT_EQ(static_cast<int64_t>(client_->Select("contractor", where).size()), kept);
  }
  // A view adds its own condition; the view of unpaid invoices leaves the paid one out.
  EXPECT_EQ(client_->Select("invoice", "", {{"view", 1001}}).size(), 3u);
  EXPECT_EQ(
      client_->Select("invoice", "id = " + std::to_string(CompanyRow(1)), {{"view", 1001}}).size(),
      0u);
  // An unknown view is refused; answering without its condition would show rows the view is meant
  // to leave out.
  EXPECT_EQ(client_->Select("invoice", "", {{"view", 4242}})["msg_code"], "REFUSED");
  // Pages and counts, as the filter form asks for them.
  Json page =
      client_->Select("goods", "", {{"select_count", "0"}, {"limit_rows", 3}, {"limit_offset", 3}});
  ASSERT_EQ(page.size(), 3u);
  // An offset of 3 skips rows 1 to 3, so the page starts at the fourth. This holds only while the
  // rows come in the order of their ids.
  EXPECT_EQ(page.begin().value()["id"], CompanyRow(4));
  Json count = client_->Select("goods", "price_net > 10", {{"select_count", "1"}});
  EXPECT_TRUE(Succeeded(count));
  // With "select_count" set to "1" the answer carries the number of matching rows instead of the
  // rows; "0" above still asks for rows.
  EXPECT_EQ(count["rows_count"], SeedCount("SELECT count(*) FROM goods WHERE price_net > 10"));
  EXPECT_EQ(client_->Select("goods", "", {{"show_only_deleted", 1}}).size(), 0u);
  EXPECT_EQ(client_->Select("no_such_table")["msg_code"], "REFUSED");
  EXPECT_EQ(client_->Select("sys_user")[std::to_string(CompanyRow(2))]["login"], "demo");
}

TEST_P(Orders, ADetailsSelectAnswersTheRowsOfTheMasterRowsItsWorkContextNames) {
  // The work context of a detail names its master rows as "master_rel" conditions.
  auto related = [](const std::string& type, const Json& values) {
    // Each value becomes one comparison inside an "or" group, which stands in an outer "and"
    // group. For the first and second contractor this reads: id_contractor = first or
    // id_contractor = second.
    Json items = Json::array();
    for (const Json& value : values)
      items.push_back({{"fieldname", "id_contractor"}, {"comparison", "="}, {"value", value}});
    Json condition = {{"kind", "and"},
                      {"type", type},
                      {"items", Json::array({{{"kind", "or"}, {"items", items}}})}};
    return Json{{"work_context", {{"act_option", {{"condition", Json::array({condition})}}}}}};
  };
  const std::string first = std::to_string(CompanyRow(1));
  const std::string second = std::to_string(CompanyRow(2));
  struct Case {
    const char* name;
    Json extra;
    std::string where;
    size_t rows;
  };
  // The three seeded persons divide into two of the first contractor and one of the second, which
  // explains the counts. The id -1 must give no rows, not all of them. Only "master_rel" narrows
  // the select; a "column" condition of the same shape is passed over and leaves all three.
  for (const Case& c :
       {Case{"no work context", Json::object(), "", 3},
        Case{"the first contractor", related("master_rel", {first}), "", 2},
        Case{"the second, as a number", related("master_rel", {CompanyRow(2)}), "", 1},
        Case{"either", related("master_rel", {first, second}), "", 3},
        Case{"no master row yet", related("master_rel", {"-1"}), "", 0},
        Case{"with a where text", related("master_rel", {first}), "name like 'Anna%'", 1},
        Case{"another kind of condition", related("column", {first}), "", 3}}) {
    SCOPED_TRACE(c.name);
    Json rows = client_->Select("contact_person", c.where, c.extra);
    ASSERT_TRUE(rows.is_object()) << rows.dump();
    EXPECT_EQ(rows.size(), c.rows);
  }
}

// A history window names in its user data the option, and for a row's history the row, whose
// changes it shows; other options' changes stay out.
TEST_P(Orders, AHistorySelectAnswersTheChangesOfTheOptionOrRowItsUserDataNames) {
  struct Case {
    const char* name;
    Json extra;
    size_t rows;
  };
  // Of the six seeded changes five belong to option 1004 and one to option 1001. The row id works
  // as a number and as text, and an option without changes gives an empty answer, not the whole
  // history.
  for (const Case& c :
       {Case{"every change", Json::object(), 6},
        Case{"the invoices'", {{"user_data", {{"_sys_id_option", 1004}}}}, 5},
        Case{"one invoice's",
             {{"user_data", {{"_sys_id_option", 1004}, {"_sys_id_row", CompanyRow(2)}}}},
             2},
        Case{"a contractor's, the row as text",
             {{"user_data",
               {{"_sys_id_option", 1001}, {"_sys_id_row", std::to_string(CompanyRow(1))}}}},
             1},
        Case{"an option without changes", {{"user_data", {{"_sys_id_option", 1003}}}}, 0}}) {
    SCOPED_TRACE(c.name);
    Json rows = client_->Select("sys_history", "", c.extra);
    ASSERT_TRUE(rows.is_object()) << rows.dump();
    EXPECT_EQ(rows.size(), c.rows);
  }
  // Options without those columns pass the user data over.
  EXPECT_EQ(client_->Select("contractor", "", {{"user_data", {{"_sys_id_option", 1004}}}}).size(),
            static_cast<size_t>(SeedCount("SELECT count(*) FROM contractor")));
}

TEST_P(Orders, SendsValuesInTheFormsTheViewerReads) {
  Json invoice = Row("invoice", CompanyRow(1));
  // rfind with position 0 looks only at the start, so this tests the prefix.
  EXPECT_EQ(invoice["number"].get<std::string>().rfind("FV/1/", 0), 0u);
  EXPECT_EQ(invoice["amount_net"], "442");  // amounts travel as strings
  // Trailing zeros are cut as well: 509.10 travels as "509.1" and 442.00 as "442".
  EXPECT_EQ(invoice["amount_gross"], "509.1");
  EXPECT_EQ(invoice["paid"], 1);  // Booleans as 1, false left out
  EXPECT_FALSE(Row("invoice", CompanyRow(2)).contains("paid"));
  // Ten characters are a bare date such as 2024-05-01; the 19 of the task's start below include
  // the time, as in 2030-01-02 08:00:00.
  EXPECT_EQ(invoice["doc_date"].get<std::string>().size(), 10u);
  Json task = Row("task", CompanyRow(1));
  EXPECT_EQ(task["date_from"].get<std::string>().size(), 19u);
  // Durations are in milliseconds: two hours are 7,200,000.
  EXPECT_EQ(task["duration"], 2 * 3600 * 1000);
  EXPECT_EQ(task["resources"][0]["resource"], CompanyRow(1));  // a nested table as JSON
  Json group = Row("goods_group", CompanyRow(2));
  EXPECT_EQ(group["id_goods_group"], CompanyRow(1));
}

TEST_P(Orders, RefusesWhereTextsThatAreNotConditions) {
  // Each text goes beyond comparing the table's own readable columns with values: a second
  // statement, a comparison without a column, a union, an underscore column, a nested select and a
  // comment.
  const char* attempts[] = {
      "id=1; DELETE FROM contractor",
      "id=1 or 1=1",
      "name = 'x' union select login from sys_user",
      "_password = 'admin'",
      "id in (select id from sys_user)",
      "name = 'x' --",
  };
  for (const char* where : attempts) {
    SCOPED_TRACE(where);
    Json answer = client_->Select("contractor", where);
    EXPECT_FALSE(Succeeded(answer));
    EXPECT_EQ(answer["msg_code"], "BAD_WHERE");
  }
  // Locking takes a where text too, and must refuse a bad one with the same code as a plain
  // select.
  Json lock = client_->Order("option", "select_and_lock",
                             {{"name", "contractor"}, {"where", "id=1; DROP TABLE contractor"}});
  EXPECT_EQ(lock["msg_code"], "BAD_WHERE");
  EXPECT_EQ(client_->Select("contractor").size(),
            static_cast<size_t>(SeedCount("SELECT count(*) FROM contractor")));
}

TEST_P(Orders, InsertsUpdatesAndDeletesRows) {
  // Written as the viewer's edit map writes them: no "id" for a new row, dates possibly
  // between single quotes, extensions and row information beside the values.
  Json inserted = Insert("contractor", {{"code", "NOWY"},
                                        {"name", "Nowy Kontrahent \"Ź\""},
                                        {"is_customer", 1},
                                        {"_f_name", {{"comment", "notatka"}}},
                                        {"_row_info", {{"adjust", "1"}}}});
  // The members "_f_name" and "_row_info" are no columns, yet the insert succeeds; an ordinary
  // unknown name such as "colour" is refused in the next test.
  ASSERT_TRUE(Succeeded(inserted)) << inserted.dump();
  int64_t id = inserted["id"];
  EXPECT_GE(id, CompanyRow(7));
  Json row = Row("contractor", id);
  EXPECT_EQ(row["name"], "Nowy Kontrahent \"Ź\"");
  EXPECT_EQ(row["is_customer"], 1);

  // An update carries every non-empty value: what it leaves out becomes empty.
  Json updated = Update("contractor", 1001, id,
                        {{"id", id}, {"code", "NOWY"}, {"name", "Zmieniony"}, {"city", "Łódź"}});
  ASSERT_TRUE(Succeeded(updated)) << updated.dump();
  EXPECT_EQ(updated["id"], id);
  row = Row("contractor", id);
  EXPECT_EQ(row["name"], "Zmieniony");
  EXPECT_EQ(row["city"], "Łódź");
  // The insert set this flag and the update did not repeat it, so it is empty now, and empty
  // values are left out of the answer.
  EXPECT_FALSE(row.contains("is_customer"));

  ASSERT_TRUE(Succeeded(Delete("contractor", 1001, id)));
  EXPECT_TRUE(Row("contractor", id).is_null());
  // Deleting or updating a row that is gone is an error of its own, so the viewer can tell it from
  // a change that worked.
  EXPECT_EQ(Delete("contractor", 1001, id)["msg_code"], "NO_ROW");
  EXPECT_EQ(Update("contractor", 1001, id, {{"code", "X"}, {"name", "X"}})["msg_code"], "NO_ROW");
}

TEST_P(Orders, RefusesRowsTheDataCannotTake) {
  struct Case {
    const char* what;
    Json row;
  } cases[] = {
      {"missing required value", {{"code", "X"}}},
      {"empty required value", {{"code", "X"}, {"name", ""}}},
      {"unknown field", {{"code", "X"}, {"name", "X"}, {"colour", "red"}}},
      {"hidden column", {{"code", "X"}, {"name", "X"}, {"_password", "x"}, {"pass", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json answer = Insert("contractor", c.row);
    EXPECT_FALSE(Succeeded(answer));
    // Marks the refusal as the user's to correct, such as a missing name.
    EXPECT_EQ(answer["user_error"], 1);
  }
  // 2024 is a leap year and 2023 is not, so 29 February passes only in the first. Dates may come
  // between single quotes or with a time of day, but not in the Polish order or as a number. A
  // Boolean may be the text "1", not a word.
  struct ValueCase {
    const char* field;
    Json value;
    bool accepted;
  } values[] = {
      {"doc_date", "2024-02-29", true},
      {"doc_date", "'2024-05-01'", true},
      {"doc_date", "2023-02-29", false},
      {"doc_date", "01.05.2024", false},
      {"doc_date", 20240501, false},
      {"paid", "1", true},
      {"paid", "yes", false},
      {"due_date", "2024-05-01 00:00:00", true},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(std::string(v.field) + " " + v.value.dump());
    Json row = {{"doc_date", "2024-05-01"}, {"id_contractor", CompanyRow(1)}};
    // Overwrites one field of a row that is otherwise acceptable, so the tested value alone
    // decides the outcome.
    row[v.field] = v.value;
    Json answer = Insert("invoice", row);
    EXPECT_EQ(Succeeded(answer), v.accepted) << answer.dump();
  }
  // Amounts arrive as strings with "." (or a locale's ","), integers as numbers or text.
  Json position = Insert("invoice_pos", {{"id_invoice", CompanyRow(4)},
                                         {"name", "Próbka"},
                                         {"quantity", "1,5"},
                                         {"price_net", "10.00"},
                                         {"vat_rate", "23"}});
  ASSERT_TRUE(Succeeded(position)) << position.dump();
  Json read = Row("invoice_pos", position["id"]);
  // The comma was read as a decimal point: 1.5 times 10.00 gives 15 net, and 23% of it, 3.45,
  // brings the gross amount to 18.45.
  EXPECT_EQ(read["quantity"], "1.5");
  EXPECT_EQ(read["amount_net"], "15");
  EXPECT_EQ(read["amount_gross"], "18.45");
}

TEST_P(Orders, KeepsCalculatedValuesAndSubTablesInStep) {
  int64_t invoice = CompanyRow(4);
  EXPECT_EQ(Row("invoice", invoice)["amount_net"], "600");
  Json added = Insert("invoice_pos", {{"id_invoice", invoice},
                                      {"name", "Rumianek"},
                                      {"quantity", "10"},
                                      {"price_net", "5"},
                                      {"vat_rate", 5}});
  ASSERT_TRUE(Succeeded(added));
  Json row = Row("invoice", invoice);
  // The new position adds 10 times 5, so 600 becomes 650. The gross amount grows by 52.50 with the
  // 5% rate, from 738 to 790.5: the invoice adds up its positions, each with its own rate.
  EXPECT_EQ(row["amount_net"], "650");
  EXPECT_EQ(row["amount_gross"], "790.5");
  // A calculated value from the viewer is ignored: the server computes it.
  Json update = Update("invoice", 1004, invoice,
                       {{"doc_date", row["doc_date"]},
                        {"id_contractor", row["id_contractor"]},
                        {"number", row["number"]},
                        {"amount_net", "1"}});
  ASSERT_TRUE(Succeeded(update)) << update.dump();
  EXPECT_EQ(Row("invoice", invoice)["amount_net"], "650");
  // A contractor that invoices name cannot be deleted; an invoice goes with its positions.
  Json refused = Delete("contractor", 1001, CompanyRow(1));
  EXPECT_EQ(refused["msg_code"], "REFUSED");
  // The message names the option whose rows stand in the way, so the user knows where to look.
  EXPECT_NE(refused["msg"].get<std::string>().find("Faktury sprzedaży"), std::string::npos);
  ASSERT_TRUE(Succeeded(Delete("invoice", 1004, invoice)));
  EXPECT_EQ(client_->Select("invoice_pos", "id_invoice = " + std::to_string(invoice)).size(), 0u);
  // A parent group with children stays.
  EXPECT_EQ(Delete("goods_group", 1002, CompanyRow(1))["msg_code"], "REFUSED");
}

TEST_P(Orders, CommitsAndPrints) {
  // The invoices issued before are committed; one written now is not, until its commit.
  EXPECT_EQ(Row("invoice", CompanyRow(2))["committed"], 1);
  Json inserted = Insert("invoice", {{"doc_date", "2026-12-01"}, {"id_contractor", CompanyRow(1)}});
  ASSERT_TRUE(Succeeded(inserted)) << inserted.dump();
  const int64_t invoice = inserted["id"].get<int64_t>();
  // A value that was left out reads as null through the index operator, so this covers both an
  // absent and an empty member.
  EXPECT_TRUE(Row("invoice", invoice)["committed"].is_null());
  Json commit =
      client_->Order("option", "commit", {{"name", "invoice"}, {"id", 1004}}, {{"id", invoice}});
  ASSERT_TRUE(Succeeded(commit));
  EXPECT_EQ(commit["id"], invoice);
  // The members the seed gives the invoices' commits ride along.
  EXPECT_EQ(commit["viewer_actions"]["message"], "Faktura została zatwierdzona.");
  EXPECT_EQ(Row("invoice", invoice)["committed"], 1);
  Json print = client_->Order("option", "print", {{"name", "invoice"}, {"id", 1004}},
                              {{"rows", Json::array({{{"id", invoice}}})}, {"print_way", "pdf"}});
  ASSERT_TRUE(Succeeded(print));
  Json row = Row("invoice", invoice);
  EXPECT_EQ(row["print_count"], 1);
  EXPECT_EQ(row["last_print_way"], "pdf");
  Json missing =
      client_->Order("option", "commit", {{"name", "invoice"}, {"id", 1004}}, {{"id", 42}});
  // No invoice has id 42, so there is nothing to commit.
  EXPECT_EQ(missing["msg_code"], "NO_ROW");
  Json mismatch =
      client_->Order("option", "commit", {{"name", "contractor"}, {"id", 1004}}, {{"id", invoice}});
  // The name says contractor while the id is the invoices' option; the server must refuse rather
  // than pick one of the two.
  EXPECT_EQ(mismatch["msg_code"], "REFUSED");
}

TEST_P(Orders, StoresAndSendsAttachedFiles) {
  // The sample is 9 + 100000 + 3 = 100012 bytes long. It ends in control bytes with a zero among
  // them, which needs the explicit length 3 and would expose any handling that stops at a zero.
  std::string bytes =
      std::string("%PDF-1.4\n") + std::string(100000, 'x') + std::string("\0\1\2", 3);
  Json row = {{"name", "plik"},
              {"filename", "umowa.pdf"},
              {"id_sys_file_resource_type", "3"},
              {"description", "Umowa"}};
  Json inserted = client_->Order("option", "insert", {{"name", "sys_file"}}, {{"row", row}}, bytes);
  if (GetParam() == Framing::Plain) {
    // The plain framing has no file part: the row is stored without one, and nothing can be
    // fetched.
    ASSERT_TRUE(Succeeded(inserted));
    Json get =
        client_->Order("file", "get", {{"name", "sys_file"}, {"id", 54}}, {{"id", inserted["id"]}});
    EXPECT_EQ(get["msg_code"], "NEEDS_EXTENDED_FRAMING");
    return;
  }
  ASSERT_TRUE(Succeeded(inserted)) << inserted.dump();
  int64_t id = inserted["id"];
  Json stored = Row("sys_file", id);
  // Checksum, size and path are not in the row sent above; the server fills them from the bytes
  // and the file name. As the path contains the row's id, two files of the same name get different
  // paths.
  EXPECT_EQ(stored["file_checksum"], demo::Md5Hex(bytes));
  EXPECT_EQ(stored["file_size"], static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(stored["relative_path"], "demo/" + std::to_string(id) + "/umowa.pdf");
  // A select gives the file's data about itself but not its content; that takes the separate "get"
  // order below.
  EXPECT_FALSE(stored.contains("_content"));
  std::string received;
  Json get = client_->Order("file", "get", {{"name", "sys_file"}, {"id", 54}}, {{"id", id}}, {},
                            &received);
  ASSERT_TRUE(Succeeded(get)) << get.dump();
  EXPECT_EQ(received, bytes);
  Json none = client_->Order("file", "get", {{"name", "sys_file"}, {"id", 54}}, {{"id", 12345}});
  EXPECT_EQ(none["msg_code"], "NO_FILE");
  // An ordinary table has no place for a file, so the whole insert is refused instead of dropping
  // the bytes silently.
  Json elsewhere = client_->Order("option", "insert", {{"name", "contractor"}},
                                  {{"row", {{"code", "F"}, {"name", "F"}}}}, "bytes");
  EXPECT_EQ(elsewhere["msg_code"], "REFUSED");
}

TEST_P(Orders, TheSeededScanIsAWholePdfHangingOnAnInvoice) {
  // The plain framing cannot carry files, so there the test ends early and counts as passed.
  if (GetParam() == Framing::Plain) return;
  const int64_t scan = CompanyRow(14501);
  Json stored = Row("sys_file", scan);
  std::string received;
  Json get = client_->Order("file", "get", {{"name", "sys_file"}, {"id", 54}}, {{"id", scan}}, {},
                            &received);
  ASSERT_TRUE(Succeeded(get)) << get.dump();
  EXPECT_EQ(received.substr(0, 8), "%PDF-1.4");
  EXPECT_NE(received.find("%%EOF"), std::string::npos);
  // The seeded row must describe the very bytes that are sent, so checksum and size are worked out
  // again from what was received.
  EXPECT_EQ(stored["file_checksum"], demo::Md5Hex(received));
  EXPECT_EQ(stored["file_size"], static_cast<int64_t>(received.size()));
  EXPECT_EQ(Row("invoice", CompanyRow(3))["id_sys_file-scan"], scan);
}

TEST_P(Orders, RunsCommandsFromTheirTable) {
  int64_t a = CompanyRow(2), b = CompanyRow(3);
  // As the viewer sends a command on selected rows: ids after a comma and a blank, rows raw.
  Json answer =
      client_->Order("command", "execute", {{"name", "Oznacz jako zapłacone"}, {"id", 1001}},
                     {{"_sys_id_option", 1004},
                      {"_sys_id_row", Json::array({a, b})},
                      {"_sys_row", Json::array()}});
  ASSERT_TRUE(Succeeded(answer)) << answer.dump();
  EXPECT_EQ(answer["msg"], "Faktury oznaczono jako zapłacone.");
  // Changes are grouped by option id as text, with one entry for each changed row in the order the
  // ids were sent. The reference points into the answer, which must therefore stay alive.
  const Json& changes = answer["change_info"]["1004"];
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["id_row"], a);
  EXPECT_EQ(changes[0]["change_type"], 276);
  EXPECT_EQ(Row("invoice", a)["paid"], 1);
  EXPECT_EQ(Row("invoice", b)["paid"], 1);

  // The same command run with no rows chosen (as a start desktop's tile runs it) changes nothing
  // and says so instead of reporting the invoices marked.
  Json none =
      client_->Order("command", "execute", {{"name", "Oznacz jako zapłacone"}, {"id", 1001}},
                     {{"_sys_id_option", 1004}});
  EXPECT_FALSE(Succeeded(none)) << none.dump();
  EXPECT_EQ(none["msg_code"], "REFUSED");
  EXPECT_NE(none["msg"].get<std::string>().find("nie wskazano pozycji"), std::string::npos);
  // With nothing changed there must be no change information either, or the viewer would be told
  // of changes that never happened.
  EXPECT_FALSE(none.contains("change_info"));

  // The scheduler's removal, found by name when no id is given.
  Json removed = client_->Order("command", "execute", {{"name", "remove_task_command"}},
                                {{"target_task_id", CompanyRow(5)}, {"main_resource_def_id", 1}});
  ASSERT_TRUE(Succeeded(removed));
  EXPECT_TRUE(Row("task", CompanyRow(5)).is_null());
  // A drop moves the task to the drop date and keeps its length; the date arrives between single
  // quotes.
  client_->SendText(
      R"({"id":77,"order":{"id":"command","action":"execute","data":{"name":"drop_on_calendar","id":8589934595}},)"
      R"("checksum":"","data":{"row_id":)" +
      std::to_string(CompanyRow(1)) +
      R"(,"option_id":1008,"act_date":'2030-01-02 08:00:00',"main_resource_id":1,"main_resource_def_id":1}})");
  // The raw text bypasses Order, so the test has to fetch the answer itself; the result stands
  // under "data" in the frame.
  auto frame = client_->Receive();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Succeeded(Json::parse(frame->json)["data"])) << frame->json;
  Json task = Row("task", CompanyRow(1));
  EXPECT_EQ(task["date_from"], "2030-01-02 08:00:00");
  // The end follows from the kept length: 08:00 plus two hours is 10:00.
  EXPECT_EQ(task["date_to"], "2030-01-02 10:00:00");
  EXPECT_EQ(task["duration"], 2 * 3600 * 1000);

  Json unknown =
      client_->Order("command", "execute", {{"name", "format_disk"}, {"id", 999}}, Json::object());
  // Neither the name nor the id is in the command table, and the answer says so instead of failing
  // in a general way.
  EXPECT_EQ(unknown["msg_code"], "UNKNOWN_COMMAND");
}

TEST_P(Orders, RunsScriptsFromTheirTable) {
  // The script id travels as a string.
  Json condition =
      client_->Order("script", "execute", {{"id", "1001"}}, {{"_sys_id_option", "1004"}});
  ASSERT_TRUE(Succeeded(condition));
  // A script that answers a condition gives 1, like Booleans elsewhere; the next one gives a text.
  EXPECT_EQ(condition["result"], 1);
  Json text = client_->Order("script", "execute", {{"id", "1002"}, {"user_data", {{"a", 1}}}});
  EXPECT_EQ(text["result"], "Velmora Demo Sp. z o.o.");
  Json unknown = client_->Order("script", "execute", {{"id", "5"}});
  EXPECT_FALSE(Succeeded(unknown));
  EXPECT_EQ(unknown["msg_code"], "UNKNOWN_SCRIPT");

  // Marking an invoice paid asks first, naming the invoice, and refuses one already paid.
  const int64_t invoice = CompanyRow(2);
  const std::string number = Row("invoice", invoice)["number"].get<std::string>();
  // Asks the script about the invoice and returns its verdict, which holds either a "warning" to
  // confirm or an "error". It uses EXPECT because ASSERT returns without a value and so cannot
  // stand in a lambda that returns one.
  auto ask = [&] {
    Json answer = client_->Order("script", "execute", {{"id", "4701"}},
                                 {{"_sys_row", {{"id", invoice}}}, {"_can_execute", "1"}});
    EXPECT_TRUE(Succeeded(answer)) << answer.dump();
    return answer["edit_row"]["_result"];
  };
  Json question = ask();
  ASSERT_TRUE(question.contains("warning")) << question.dump();
  // Only the beginning up to the opening bracket is compared; what stands in the brackets is left
  // open.
  EXPECT_NE(question["warning"].get<std::string>().find("Faktura " + number + " ("),
            std::string::npos)
      << question.dump();
  EXPECT_NE(question["warning"].get<std::string>().find("nie można cofnąć"), std::string::npos);
  ASSERT_TRUE(Succeeded(
      client_->Order("command", "execute", {{"name", "Oznacz jako zapłacone"}, {"id", 1001}},
                     {{"_sys_id_option", 1004}, {"_sys_id_row", Json::array({invoice})}})));
  // The same question after the payment: the script looks at the stored state, so the warning has
  // given way to an error.
  Json refusal = ask();
  EXPECT_EQ(refusal["error"], "Faktura " + number + " jest już oznaczona jako zapłacona.")
      << refusal.dump();
}

// Saving an invoice commits it, which cannot be undone: the invoice's validation script asks
// first, naming the invoice and its buyer, whenever the invoice is not committed yet; it refuses a
// payment term before the issue date instead.
TEST_P(Orders, TheInvoicesValidationAsksBeforeTheSaveThatCommits) {
  // Read before the cases, because the expected questions quote the buyer's name as stored.
  const std::string buyer = Row("contractor", CompanyRow(1))["name"].get<std::string>();
  // A plain insert leaves the invoice uncommitted, which the second case needs: it already has a
  // number, but the question still applies.
  Json written = Insert("invoice", {{"doc_date", "2026-12-01"}, {"id_contractor", CompanyRow(1)}});
  ASSERT_TRUE(Succeeded(written)) << written.dump();
  const int64_t uncommitted = written["id"].get<int64_t>();
  const std::string number = Row("invoice", uncommitted)["number"].get<std::string>();
  const std::string question = "Zatwierdzenia nie można cofnąć.";
  // An empty warning or error means that the script must not give one. A new invoice has no number
  // to name, a committed one needs no question, and a due date of 1 December against an issue on
  // 10 December gives the error alone.
  const struct {
    const char* name;
    Json data;
    std::string warning, error;
  } cases[] = {
      {"a new invoice",
       {{"_sys_row", {{"doc_date", "2026-12-01"}, {"id_contractor", CompanyRow(1)}}}},
       "Zapisanie zatwierdzi fakturę dla „" + buyer + "”. " + question,
       ""},
      {"one written before its lines",
       {{"_sys_id_row", std::to_string(uncommitted)},
        {"_sys_row", {{"id", uncommitted}, {"id_contractor", std::to_string(CompanyRow(1))}}}},
       "Zapisanie zatwierdzi fakturę " + number + " dla „" + buyer + "”. " + question,
       ""},
      {"one committed before",
       {{"_sys_id_row", std::to_string(CompanyRow(2))}, {"_sys_row", {{"id", CompanyRow(2)}}}},
       "",
       ""},
      {"a term before the issue date",
       {{"_sys_id_row", std::to_string(CompanyRow(2))},
        {"_sys_row", {{"doc_date", "2026-12-10"}, {"due_date", "2026-12-01"}}}},
       "",
       "Termin płatności nie może poprzedzać daty wystawienia."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json answer = client_->Order("script", "execute", {{"id", "1402"}}, c.data);
    ASSERT_TRUE(Succeeded(answer)) << answer.dump();
    // The result may be missing altogether when the script has nothing to say, so defaults stand
    // in and compare equal to the empty texts of the committed case.
    const Json result = answer["edit_row"].value("_result", Json::object());
    EXPECT_EQ(result.value("warning", ""), c.warning) << answer.dump();
    EXPECT_EQ(result.value("error", ""), c.error) << answer.dump();
  }
}

TEST_P(Orders, EditsTheDictionaryLive) {
  // A field added to the dictionary becomes a column at once.
  Json field = Insert("sys_field", {{"id_sys_option", 1001},
                                    {"fieldname", "www"},
                                    {"title", "Strona WWW"},
                                    {"id_sys_const_item-domain", 243}});
  ASSERT_TRUE(Succeeded(field)) << field.dump();
  // Without the new field this update would carry an unknown name and be refused; its success
  // shows that no restart or new login is needed.
  Json updated =
      Update("contractor", 1001, CompanyRow(1),
             {{"code", "ZIELAR"}, {"name", "Zielarnia"}, {"www", "https://zielarnia.invalid"}});
  ASSERT_TRUE(Succeeded(updated)) << updated.dump();
  EXPECT_EQ(Row("contractor", CompanyRow(1))["www"], "https://zielarnia.invalid");
}

// A pivot by a time grain spreads each invoice's net value into the column of the period that
// holds its issue date; the columns come with the data, in time order, titled by period.
TEST_P(Orders, APivotByATimeGrainAnswersOneColumnPerPeriodOfTheRowsDates) {
  // Issued 14.10.2025, 4.11.2025 and 1.12.2025.
  const std::vector<int64_t> invoices = {CompanyRow(7001), CompanyRow(7002), CompanyRow(7008)};
  const std::string where = "id in (" + std::to_string(invoices[0]) + "," +
                            std::to_string(invoices[1]) + "," + std::to_string(invoices[2]) + ")";
  // Builds the request members for a pivot of view 7050 with the grain given as text. The request
  // names the value column "net_value", while the answer's column names are built with
  // "amount_net". An empty grain asks for no pivot, which the end of the test uses.
  auto pivot = [](const std::string& grain) {
    return Json{{"view", 7050},
                {"work_context",
                 {{"act_option",
                   {{"pivot",
                     {{"value_column_name", "net_value"},
                      {"grain_type", grain},
                      {"pivot_date_column_name", "doc_date"}}}}}}}};
  };
  // Titles are listed once per column, periods once per invoice. The three dates fall into one
  // quarter and one year, so those grains have a single title shared by all three rows.
  const struct {
    const char* grain;
    std::vector<std::string> titles;
    std::vector<std::string> periods;  // of each invoice, in order
  } cases[] = {
      {"133",
       {"14.10.2025", "04.11.2025", "01.12.2025"},
       {"2025-10-14", "2025-11-04", "2025-12-01"}},
      {"134",
       {"tydz. 42 2025", "tydz. 45 2025", "tydz. 49 2025"},
       {"2025-w42", "2025-w45", "2025-w49"}},
      {"135",
       {"październik 2025", "listopad 2025", "grudzień 2025"},
       {"2025-10", "2025-11", "2025-12"}},
      {"136", {"IV kw. 2025"}, {"2025-q4", "2025-q4", "2025-q4"}},
      {"137", {"2025"}, {"2025", "2025", "2025"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grain);
    Json answer = client_->Select("invoice", where, pivot(c.grain));
    ASSERT_TRUE(Succeeded(answer)) << answer.dump();
    // A pivot answers in another shape than a plain select: one table that brings its own columns
    // in "sys_field" beside its rows.
    ASSERT_TRUE(answer["tables"].is_array() && answer["tables"].size() == 1u) << answer.dump();
    const Json& table = answer["tables"][0];
    std::vector<std::string> titles;
    for (const Json& field : table["sys_field"]) titles.push_back(field["title"]);
    // The order counts too: by time, not by title, or "grudzień" would come before "listopad".
    EXPECT_EQ(titles, c.titles);
    ASSERT_EQ(table["rows"].size(), invoices.size());
    for (size_t i = 0; i < invoices.size(); ++i) {
      const Json& row = table["rows"][std::to_string(invoices[i])];
      // The name joins a prefix, the value's column and the period, for example
      // "_pvt:amount_net:2025-10" for the first invoice by month.
      const std::string column = "_pvt:amount_net:" + c.periods[i];
      ASSERT_TRUE(row.contains(column)) << row.dump();
      EXPECT_EQ(row[column], row["amount_net"]);
      // Its value stands in the column of its own period only.
      size_t spread = 0;
      // Adds one for each member whose name starts with the pivot prefix, since a true comparison
      // counts as 1.
      for (auto it = row.begin(); it != row.end(); ++it) spread += it.key().rfind("_pvt:", 0) == 0;
      EXPECT_EQ(spread, 1u) << row.dump();
    }
  }
  // Weeks about the turn of a year belong to the year of their Thursday.
  const struct {
    // 30 December 2024 is a Monday whose Thursday is 2 January 2025, so it opens week 1 of 2025. 1
    // January 2027 is a Friday whose Thursday is 31 December 2026, so it still lies in week 53 of
    // 2026. The Monday after it begins week 1 of 2027.
    const char* date;
    const char* week;
    const char* title;
  } turns[] = {{"2024-12-30", "2025-w01", "tydz. 1 2025"},
               {"2027-01-01", "2026-w53", "tydz. 53 2026"},
               {"2027-01-04", "2027-w01", "tydz. 1 2027"}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.date);
    Json invoice = Insert("invoice", {{"doc_date", turn.date}, {"id_contractor", CompanyRow(1)}});
    ASSERT_TRUE(Succeeded(invoice)) << invoice.dump();
    const int64_t id = invoice["id"];
    // The net amount is calculated from positions, so the invoice needs one: 10 times 5 gives the
    // "50" expected in the week's column.
    ASSERT_TRUE(Succeeded(Insert("invoice_pos", {{"id_invoice", id},
                                                 {"name", "Rumianek"},
                                                 {"quantity", "10"},
                                                 {"price_net", "5"},
                                                 {"vat_rate", 5}})));
    Json answer = client_->Select("invoice", "id = " + std::to_string(id), pivot("134"));
    ASSERT_TRUE(answer["tables"].is_array() && answer["tables"].size() == 1u) << answer.dump();
    const Json& table = answer["tables"][0];
    // One invoice has one issue date, so exactly one week may appear.
    ASSERT_EQ(table["sys_field"].size(), 1u) << answer.dump();
    EXPECT_EQ(table["sys_field"][0]["title"], turn.title);
    EXPECT_EQ(table["rows"][std::to_string(id)][std::string("_pvt:amount_net:") + turn.week], "50");
  }
  // The row count asked with the pivot counts the rows; without a grain the rows come plain.
  Json count = client_->Select("invoice", where, [&] {
    // Works on a copy of the pivot request, built and used on the spot, that differs only in
    // asking for the count.
    Json extra = pivot("135");
    extra["select_count"] = "1";
    return extra;
  }());
  EXPECT_EQ(count["rows_count"], 3);
  Json plain = client_->Select("invoice", where, pivot(""));
  EXPECT_FALSE(plain.contains("tables")) << plain.dump();
  // The plain answer is keyed by row again, so its size is the number of invoices.
  EXPECT_EQ(plain.size(), invoices.size());
}

// Both framings run every test; the two file tests look at GetParam because only the extended one
// carries file bytes.
INSTANTIATE_TEST_SUITE_P(Framings, Orders, ::testing::Values(Framing::Plain, Framing::Extended),
                         FramingParamName);

}  // namespace
}  // namespace demotest
