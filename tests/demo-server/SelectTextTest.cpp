// A select's rows are written as text without a JSON tree: the text must be exactly what writing
// the tree gives, for every option of the seed and for the generated measuring rows.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include "Md5.h"
#include "Seed.h"
#include "Server.h"
#include "Store.h"
#include "Where.h"

#include <cstdio>
#include <filesystem>

namespace demotest {
namespace {

namespace fs = std::filesystem;

class SelectText : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = dir_.File("demo.sqlite");
    fs::copy_file(SeededTemplate(), path_, fs::copy_options::overwrite_existing);
    {
      // The server fills the measuring option as it starts.
      demo::ServerConfig config;
      config.host = "127.0.0.1";
      config.port = 0;
      config.databasePath = path_;
      config.benchRows = 500;
      demo::Server server(config);
      server.Start();
    }
    store_.Open(path_, demo::EmbeddedSeed(), false);
  }

  const demo::OptionDef& Bench() { return *store_.catalog().ByName("bench_row"); }

  TempDir dir_;
  std::string path_;
  demo::Store store_;
};

TEST_F(SelectText, EqualsTheWrittenTreeForEveryOption) {
  for (const auto& [id, option] : store_.catalog().Options()) {
    const demo::SqlCondition all;
    EXPECT_EQ(store_.SelectRowsJson(option, all), demo::WriteJson(store_.SelectRows(option, all)))
        << option.name;
  }
}

TEST_F(SelectText, EqualsTheWrittenTreeForConditionsPagesAndRepeatedNames) {
  auto resolve = [this](std::string_view name) { return Bench().ResolveWhereName(name); };
  demo::OptionDef repeated = Bench();  // a column twice and "id" among the columns
  repeated.columns.push_back(repeated.columns.front());
  demo::ColumnDef idColumn;
  idColumn.name = "id";
  idColumn.kind = demo::ValueKind::Integer;
  repeated.columns.insert(repeated.columns.begin() + 2, idColumn);
  struct Case {
    const char* name;
    const demo::OptionDef* option;
    std::string where;
    int64_t limit, offset;
  };
  const Case cases[] = {
      {"condition", &Bench(), "aktywny = 1 and netto > 100", -1, 0},
      {"page", &Bench(), "", 30, 470},
      // Longer than the rows that foretell an answer's length before room is made for it.
      {"long page", &Bench(), "", 400, 50},
      {"long page cut by the end", &Bench(), "", 400, 200},
      {"long narrowed", &Bench(), "netto > 1", -1, 0},
      {"nothing found", &Bench(), "nazwa = 'O''Brien'", -1, 0},
      {"repeated names", &repeated, "", 40, 0},
  };
  for (const auto& c : cases) {
    const demo::SqlCondition where = demo::ParseWhere(c.where, resolve);
    EXPECT_EQ(store_.SelectRowsJson(*c.option, where, c.limit, c.offset),
              demo::WriteJson(store_.SelectRows(*c.option, where, c.limit, c.offset)))
        << c.name;
  }
}

TEST_F(SelectText, ARepeatedIdIsAnsweredOnce) {
  store_.db().Exec("CREATE TABLE loose_rows (id INTEGER, nazwa TEXT)");
  store_.db().Exec("INSERT INTO loose_rows VALUES (7, 'Pierwszy'), (7, 'Drugi'), (9, 'Trzeci')");
  demo::OptionDef loose;
  loose.name = "loose_rows";
  demo::ColumnDef name;
  name.name = "nazwa";
  loose.columns.push_back(name);
  const std::string text = store_.SelectRowsJson(loose, {});
  EXPECT_EQ(text, demo::WriteJson(store_.SelectRows(loose, {})));
  EXPECT_EQ(text.find(R"("7":)"), text.rfind(R"("7":)")) << text;
  EXPECT_NE(text.find("Trzeci"), std::string::npos) << text;
}

// The measuring rows as the server answered them before the text was written directly, with the
// NIPs that pass their check digit.
TEST_F(SelectText, MeasuringRowsAreUnchanged) {
  const std::string text = store_.SelectRowsJson(Bench(), {});
  EXPECT_EQ(text.size(), 124533u);
  EXPECT_EQ(demo::Md5Hex(text), "8B1561AA79CBA0981B91252F81F0D841");
  const std::string first =
      R"({"8589934592001":{"id":8589934592001,"nazwa":"Pozycja 1 bcdefghijklmnop",)"
      R"("symbol":"S7919","netto":"0.37","brutto":"0.46","data":"2020-01-02",)";
  EXPECT_EQ(text.substr(0, first.size()), first);
}

// A company's tax numbers pass their check digit, the generated ones too.
TEST_F(SelectText, MeasuringRowsHaveValidNips) {
  demo::Statement rows(store_.db(), "SELECT id, nip FROM bench_row ORDER BY id");
  int count = 0;
  while (rows.Step()) {
    ++count;
    const std::string nip = rows.Text(1);
    ASSERT_EQ(nip.size(), 10u) << rows.Int(0);
    const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += weights[i] * (nip[size_t(i)] - '0');
    EXPECT_EQ(sum % 11, nip[9] - '0') << nip;
    EXPECT_NE(nip[0], '0') << nip;
  }
  EXPECT_EQ(count, 500);
}

// Amounts are written by a faster conversion than printf's: the same digits, ties included.
TEST(AmountText, RoundsAsPrintfDoes) {
  const double values[] = {
      0,    0.37,      -0.46,        0.03125,  -0.03125, 0.00005, 2.5e-5,   1.00005,
      1e-9, 0.1 + 0.2, 1234567.8901, 99.99995, 1e20,     -1e20,   123.0625, 9007199254740993.0,
      1e300};
  for (double v : values) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string expected = buf;
    if (expected.find('.') != std::string::npos) {
      while (expected.back() == '0') expected.pop_back();
      if (expected.back() == '.') expected.pop_back();
    }
    if (expected == "-0") expected = "0";
    EXPECT_EQ(demo::FormatAmount(v), expected) << buf;
  }
}

}  // namespace
}  // namespace demotest
