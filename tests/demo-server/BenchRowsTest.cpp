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

TEST(CommandLine, BenchRowsAreCountedAndBounded) {
  EXPECT_EQ(demo::ParseCommandLine({}).config.benchRows, 0);
  EXPECT_EQ(demo::ParseCommandLine({"--bench-rows", "100000"}).config.benchRows, 100000);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "-1"}), demo::UsageError);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "x"}), demo::UsageError);
}

}  // namespace
}  // namespace demotest
