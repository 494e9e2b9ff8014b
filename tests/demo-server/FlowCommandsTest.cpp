// The invoices' sheet at the server: "commit_sheet" reads each value as the literal of a where
// text, stores what it stands for and refuses what the invoice cannot hold.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace demotest {
namespace {

class FlowSheet : public ServerTest {
protected:
  void SetUp() override {
    ServerTest::SetUp();
    client_ = ConnectAs("demo", "plumvixa");
  }
  Json Commit(const Json& rows) {
    return client_->Order("command", "execute", {{"name", "commit_sheet"}},
                          {{"edited_option", "invoice"}, {"edited_rows", rows}});
  }
  Json Invoice(int64_t id) {
    Json rows = client_->Select("invoice", "id=" + std::to_string(id));
    return rows.empty() ? Json() : rows.begin().value();
  }

  std::unique_ptr<RawClient> client_;
};

TEST_P(FlowSheet, ReadsEachValueAsTheLiteralOfAWhereText) {
  const int64_t invoice = CompanyRow(2);
  const std::string issued = Invoice(invoice)["doc_date"].get<std::string>().substr(0, 10);
  // A literal's quotes stand doubled once; a bare text (a number) is taken as it comes.
  const struct {
    const char* sent;
    const char* stored;
  } cases[] = {
      {"'Klient ''Nowak'''", "Klient 'Nowak'"},
      {"'Towar ''''z magazynu B'''' wydany'", "Towar ''z magazynu B'' wydany"},
      {"'O''Brien – przedpłata 50%'", "O'Brien – przedpłata 50%"},
      {"1500", "1500"},
  };
  for (const auto& c : cases) {
    Json answer = Commit(Json::array({{{"id", invoice}, {"notes", c.sent}}}));
    ASSERT_TRUE(Succeeded(answer)) << c.sent << ": " << answer.dump();
    EXPECT_EQ(Invoice(invoice)["notes"], c.stored) << c.sent;
  }
  // A date arrives between quotes as well; one before the invoice's issue is refused.
  Json dated = Commit(Json::array({{{"id", invoice}, {"due_date", "'2031-01-31'"}}}));
  ASSERT_TRUE(Succeeded(dated)) << dated.dump();
  EXPECT_EQ(Invoice(invoice)["due_date"].get<std::string>().substr(0, 10), "2031-01-31");
  Json early = Commit(Json::array({{{"id", invoice}, {"due_date", "'2000-01-03'"}}}));
  EXPECT_FALSE(Succeeded(early)) << early.dump();
  EXPECT_EQ(Invoice(invoice)["due_date"].get<std::string>().substr(0, 10), "2031-01-31");
  EXPECT_LT(std::string("2000-01-03"), issued);
}

INSTANTIATE_TEST_SUITE_P(Framings, FlowSheet, ::testing::Values(Framing::Plain), FramingParamName);

}  // namespace
}  // namespace demotest
