// The planners' commands at the server: "commit_sheet" reads each value as the literal of a
// where text, stores what it stands for and refuses what the invoice cannot hold; a worker
// chosen from the workers' lookup is the planning tables' worker.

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

TEST_P(FlowSheet, AWorkerOfTheLookupIsThePlannedWorker) {
  Json workers = client_->Select("flow_worker", "last_name = 'Zając'");
  ASSERT_EQ(workers.size(), 1u) << workers.dump();
  const int64_t chosen = workers.begin().value()["id"].get<int64_t>();
  EXPECT_EQ(chosen, CompanyRow(14104));
  EXPECT_EQ(client_->Select("flow_symbol", "code = 'U'").size(), 1u);
  // Tomasz Zając is on leave from 4 to 6 March 2024.
  Json absence = client_->Order("command", "execute", {{"name", "get_worker_absence_data_command"}},
                                {{"worker_id", chosen}, {"date", "2024-03-05"}});
  ASSERT_TRUE(Succeeded(absence)) << absence.dump();
  EXPECT_EQ(absence["leave_used"], 3);
  Json month =
      client_->Order("command", "execute", {{"name", "request_flow_edit_definition_command"}},
                     {{"view_type", 4}, {"worker_id", chosen}, {"current_date", "2024-03-05"}});
  ASSERT_TRUE(Succeeded(month)) << month.dump();
  EXPECT_EQ(month["row_count"], 31);
}

INSTANTIATE_TEST_SUITE_P(Framings, FlowSheet, ::testing::Values(Framing::Plain), FramingParamName);

}  // namespace
}  // namespace demotest
