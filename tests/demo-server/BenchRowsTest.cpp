// The measuring option: empty unless the server is started with rows for it, which are then
// generated afresh with every kind of value.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include "CommandLine.h"

namespace demotest {
namespace {

class BenchRows : public ServerTest {
protected:
  demo::ServerConfig Config() override {
    demo::ServerConfig config = ServerTest::Config();
    config.benchRows = 250;
    return config;
  }
};

TEST_P(BenchRows, TheOptionGetsTheRowsAskedFor) {
  auto client = ConnectAs("demo", "plumvixa");
  Json rows = client->Select("bench_row");
  ASSERT_EQ(rows.size(), 250u);
  const Json& row = rows[std::to_string(CompanyRow(5))];
  EXPECT_EQ(row["nazwa"], "Pozycja 5 fghijklmnop");
  EXPECT_EQ(row["uwagi"], "Uwagi do pozycji 5");
  EXPECT_EQ(row["data"], "2020-01-06");
  EXPECT_TRUE(rows[std::to_string(CompanyRow(4))]["uwagi"].is_null() ||
              !rows[std::to_string(CompanyRow(4))].contains("uwagi"));
}

INSTANTIATE_TEST_SUITE_P(Framings, BenchRows, ::testing::Values(Framing::Plain), FramingParamName);

// A select makes room for its answer once its first rows tell how long a row is: the answer
// must still hold every row asked for and nothing else, paged, narrowed or whole.
class ManyBenchRows : public ServerTest {
protected:
  demo::ServerConfig Config() override {
    demo::ServerConfig config = ServerTest::Config();
    config.benchRows = 700;
    return config;
  }
};

TEST_P(ManyBenchRows, AnswersHoldTheRowsAskedForBeyondTheFirstHundreds) {
  auto client = ConnectAs("demo", "plumvixa");
  struct TCase {
    const char* name;
    std::string where;
    Json extra;
    int64_t first, last, step;
  } cases[] = {
      {"whole", "", Json::object(), 1, 700, 1},
      {"a page past the first rows",
       "",
       {{"select_count", "0"}, {"limit_rows", 300}, {"limit_offset", 200}},
       201,
       500,
       1},
      {"a page at the end",
       "",
       {{"select_count", "0"}, {"limit_rows", 300}, {"limit_offset", 600}},
       601,
       700,
       1},
      {"narrowed", "aktywny = 1", Json::object(), 1, 699, 2},
  };
  for (const TCase& c : cases) {
    Json rows = client->Select("bench_row", c.where, c.extra);
    ASSERT_TRUE(rows.is_object()) << c.name;
    EXPECT_EQ(int64_t(rows.size()), (c.last - c.first) / c.step + 1) << c.name;
    for (int64_t n = c.first; n <= c.last; n += c.step) {
      const std::string id = std::to_string(CompanyRow(n));
      ASSERT_TRUE(rows.contains(id)) << c.name << ": " << n;
      EXPECT_EQ(rows[id]["nazwa"].get<std::string>().rfind("Pozycja " + std::to_string(n) + " ", 0),
                0u)
          << c.name << ": " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Framings, ManyBenchRows, ::testing::Values(Framing::Plain),
                         FramingParamName);

TEST(CommandLine, BenchRowsAreCountedAndBounded) {
  EXPECT_EQ(demo::ParseCommandLine({}).config.benchRows, 0);
  EXPECT_EQ(demo::ParseCommandLine({"--bench-rows", "100000"}).config.benchRows, 100000);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "-1"}), demo::UsageError);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "x"}), demo::UsageError);
}

}  // namespace
}  // namespace demotest
