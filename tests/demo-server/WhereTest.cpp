// Where texts: the grammar the viewer writes becomes parameterised SQL; everything else is refused.

#include "DemoServerTestSupport.h"
#include "Json.h"
#include "Where.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

using demo::SqlValue;

// Stands in for a table's column list: the parser passes a name as the text spells it and puts the
// answer between double quotes in the SQL. An empty answer means the column is unknown. ParseWhere
// then throws, while ConditionJsonToWhere drops the item that names it.
std::optional<std::string> Columns(std::string_view name) {
  static const char* const known[] = {
      "id", "name", "paid", "doc_date", "date_from", "id_sys_const_list-set_workstation_type"};
  for (const char* k : known) {
    if (name == k) return std::string(k);
  }
  // One capital spelling is known, so the NAME case shows that the SQL carries this function's
  // answer and not the spelling in the text.
  if (name == "NAME") return std::string("name");
  return std::nullopt;
}

// One input with its expected result. A null sql means the input has to be refused; params stand
// in the order of the question marks they fill.
struct Accepted {
  const char* text;
  const char* sql;
  std::vector<SqlValue> params;
};

TEST(WhereText, BecomesParameterisedSql) {
  // Values leave the text and come back as parameters, with 'O''Brien' reduced to O'Brien. A bare
  // "in 5" becomes a list of one, != is written as <>, a closing quote may touch the next word,
  // and NOT gains parentheses of its own.
  const Accepted cases[] = {
      {"", "", {}},
      {"   ", "", {}},
      {"id=0", R"("id" = ?)", {int64_t{0}}},
      {"id = 8589934592001", R"("id" = ?)", {int64_t{8589934592001}}},
      {"id in (1,2, 3)", R"("id" IN (?, ?, ?))", {int64_t{1}, int64_t{2}, int64_t{3}}},
      {"id not in (4)", R"("id" NOT IN (?))", {int64_t{4}}},
      {"id in 5", R"("id" IN (?))", {int64_t{5}}},
      {"name = 'O''Brien'", R"("name" = ?)", {std::string("O'Brien")}},
      {"NAME <> 'x' and paid = 1", R"("name" <> ? AND "paid" = ?)", {std::string("x"), int64_t{1}}},
      {"name != 'x'", R"("name" <> ?)", {std::string("x")}},
      {"(paid = 0 or paid is null)", R"(("paid" = ? OR "paid" IS NULL))", {int64_t{0}}},
      {"paid is not null", R"("paid" IS NOT NULL)", {}},
      {"(doc_date >= '2024-01-01' and doc_date < '2024-02-01')",
       R"(("doc_date" >= ? AND "doc_date" < ?))",
       {std::string("2024-01-01"), std::string("2024-02-01")}},
      {"date_from < '2024-05-08'and date_from >= '2024-05-01'",
       R"("date_from" < ? AND "date_from" >= ?)",
       {std::string("2024-05-08"), std::string("2024-05-01")}},
      {"doc_date between '2024-01-01' and '2024-01-31'",
       R"("doc_date" BETWEEN ? AND ?)",
       {std::string("2024-01-01"), std::string("2024-01-31")}},
      {"name like 'Ko%'", R"("name" LIKE ?)", {std::string("Ko%")}},
      {"not (paid = 1)", R"(NOT ("paid" = ?))", {int64_t{1}}},
      {"id > -5 and id <= 12.5", R"("id" > ? AND "id" <= ?)", {int64_t{-5}, 12.5}},
      {"( id_sys_const_list-set_workstation_type = 185 )",
       R"(("id_sys_const_list-set_workstation_type" = ?))",
       {int64_t{185}}},
      {"a_or = 1", nullptr, {}},  // an unknown column, not "or"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The continue also keeps the null pointer away from the comparison with condition.sql below.
    if (!c.sql) {
      EXPECT_THROW(demo::ParseWhere(c.text, Columns), demo::WhereError);
      continue;
    }
    auto condition = demo::ParseWhere(c.text, Columns);
    EXPECT_EQ(condition.sql, c.sql);
    EXPECT_EQ(condition.params, c.params);
  }
}

// The condition JSON a select's work context carries narrows the rows as a server applies it:
// parameters and grouping-only conditions narrow nothing, a text's quote stays one value.
TEST(WhereText, ConditionJsonBecomesTheSameSql) {
  // An item on the unknown column kwota falls out of an "and" and leaves the rest standing, but it
  // empties a whole "or": keeping just paid = 1 would hide rows the other branch might admit.
  // "between" is half open here, >= start and < end, unlike BETWEEN in a where text. For ">" with
  // both dates given the later one counts, so the bound is 2025-12-01, and is_null adds the rows
  // without a date.
  const Accepted cases[] = {
      {R"({"kind":"and","items":[]})", "", {}},
      {R"({"kind":"and","items":[{"fieldname":"name","comparison":"=","value":"O'Brien"}]})",
       R"((("name" = ?)))",
       {std::string("O'Brien")}},
      {R"({"kind":"and","items":[{"fieldname":"doc_date","comparison":"between",
          "start_value":"2025-11-01","end_value":"2025-12-01"},
          {"fieldname":"id","comparison":"in","value":[5,7]}]})",
       R"(((("doc_date" >= ? AND "doc_date" < ?)) AND ("id" IN (?, ?))))",
       {std::string("2025-11-01"), std::string("2025-12-01"), int64_t{5}, int64_t{7}}},
      {R"({"kind":"and","items":[{"fieldname":"kwota","comparison":"=","value":5},
          {"fieldname":"paid","comparison":"isnull"}]})",
       R"((("paid" IS NULL)))",
       {}},
      {R"({"kind":"and","items":[{"fieldname":"id","group_by":1}]})", "", {}},
      {R"({"kind":"or","items":[{"fieldname":"paid","comparison":"=","value":1},
          {"fieldname":"kwota","comparison":"=","value":5}]})",
       "",
       {}},
      {R"({"kind":"and","items":[{"fieldname":"doc_date","comparison":">",
          "start_value":"2025-11-01","end_value":"2025-12-01","is_null":1}]})",
       R"(((("doc_date" >= ?) OR "doc_date" IS NULL)))",
       {std::string("2025-12-01")}},
      {R"({"kind":"and","items":[{"fieldname":"name","comparison":"; drop","value":"x"}]})",
       nullptr,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Read outside EXPECT_THROW, so a refusal has to come from the conversion and not from reading
    // the JSON.
    const auto json = demo::ParseLenient(c.text);
    if (!c.sql) {
      EXPECT_THROW(demo::ConditionJsonToWhere(json, Columns), demo::WhereError);
      continue;
    }
    auto condition = demo::ConditionJsonToWhere(json, Columns);
    EXPECT_EQ(condition.sql, c.sql);
    EXPECT_EQ(condition.params, c.params);
  }
}

// Some texts here are well formed and fail on one point alone: password = 'x' has the shape of an
// accepted condition, but Columns does not know the name. Others break off early, compare with
// something other than a literal, or go on after a complete condition.
TEST(WhereText, RefusesAnythingElse) {
  const char* cases[] = {
      "id=1; DROP TABLE contractor",
      "id=1 -- comment",
      "id=1 /* x */",
      "1=1",
      "id = 1 or 1=1",
      "name = 'x' union select * from sys_user",
      "id in (select id from sys_user)",
      "name = \"x\"",
      "\"name\" = 'x'",
      "password = 'x'",
      "_password = 'x'",
      "sys_user.login = 'x'",
      "name = 'unterminated",
      "name = ",
      "id in ()",
      "id in (1,",
      "(id = 1",
      "id = 1)",
      "id == 1",
      "id = 1 and",
      "name like 5",
      "id is 5",
      "id = name",
      "id = -'x'",
      "name = x'41'",
      "id = 0x10",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(demo::ParseWhere(text, Columns), demo::WhereError);
  }
}

// The parentheses balance around a valid condition, so depth is the one thing left to refuse. The
// second text is a single number of 300000 digits, which is also far beyond int64_t.
TEST(WhereText, RefusesDeepNestingAndHugeTexts) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "(";
  deep += "id = 1";
  for (int i = 0; i < 200; ++i) deep += ")";
  EXPECT_THROW(demo::ParseWhere(deep, Columns), demo::WhereError);
  std::string huge = "id in (" + std::string(300000, '1') + ")";
  EXPECT_THROW(demo::ParseWhere(huge, Columns), demo::WhereError);
}

}  // namespace
}  // namespace demotest
