// System messages, login and the envelope, in both framings.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

// Adds nothing to the fixture but a suite name of its own, under which the last statement of the
// file runs every test once per framing.
class Protocol : public ServerTest {};

// Without data the member is left out altogether rather than sent as null. The checksum goes out
// empty.
Json SystemMessage(int64_t id, const std::string& type, const Json& data = Json()) {
  Json request = {{"id", id}, {"checksum", ""}, {"systemmessagetype", type}};
  if (!data.is_null()) request["data"] = data;
  return request;
}

TEST_P(Protocol, ListsTheCompaniesBeforeLogin) {
  auto client = Connect();
  Json envelope = client->Exchange(SystemMessage(1, "GET_DB_LIST"));
  EXPECT_EQ(envelope["systemmessagetype"], "GET_DB_LIST");
  EXPECT_EQ(envelope["checksum"], "");
  const Json& data = envelope["data"];
  EXPECT_TRUE(Succeeded(data));
  EXPECT_EQ(data["platform_state"], "SERVER");
  // Stops the test on a wrong count, since the lines below index both entries.
  ASSERT_EQ(data["db_list"].size(), 2u);
  EXPECT_EQ(data["db_list"][0]["no"], 1001);
  EXPECT_EQ(data["db_list"][0]["demo"], 1);
  EXPECT_EQ(data["db_list"][1]["no"], 1002);
  // The mark is left out for an ordinary company, not sent as 0, so a reader has to test for its
  // presence.
  EXPECT_FALSE(data["db_list"][1].contains("demo"));
}

TEST_P(Protocol, AnswersEcho) {
  auto client = Connect();
  Json envelope = client->Exchange(SystemMessage(3, "ECHO", {{"hostname", "testhost"}}));
  // The answer repeats the id of its request, which lets a client match the two.
  EXPECT_EQ(envelope["id"], 3);
  EXPECT_TRUE(Succeeded(envelope["data"]));
  EXPECT_FALSE(envelope["data"]["msg"].get<std::string>().empty());
}

TEST_P(Protocol, SignsInWithTheDemoLoginOfTheDemoCompany) {
  auto client = Connect();
  Json answer = client->Login("demo", "plumvixa", "1001");
  ASSERT_TRUE(Succeeded(answer)) << answer.dump();
  EXPECT_EQ(answer["company_name"], "Velmora Demo Sp. z o.o.");
  // Text here, while GET_DB_LIST gives the same company number as a JSON number.
  EXPECT_EQ(answer["company_id"], "1001");
  EXPECT_EQ(answer["user_id"], CompanyRow(2));
  EXPECT_GT(answer["session_id"].get<int64_t>(), 0);
}

// Every company reads the shared data, but the name it shows users is its own: the login's
// "company_name" and the parameter "company_common_name" name the same company.
TEST_P(Protocol, EachCompanyReadsItsOwnNameAmongTheSystemParameters) {
  struct Case {
    const char* login;
    const char* password;
    const char* company;
    const char* name;
  } cases[] = {
      {"demo", "plumvixa", "1001", "Velmora Demo Sp. z o.o."},
      {"admin", "admin", "2", "Velmora Baza Systemowa"},
      {"admin", "admin", "1010913", "Velmora Produkcja Sp. z o.o."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    // A new connection for each case, so no login carries over from the one before.
    auto client = Connect();
    Json answer = client->Login(c.login, c.password, c.company);
    ASSERT_TRUE(Succeeded(answer)) << answer.dump();
    EXPECT_EQ(answer["company_name"], c.name);
    Json params = client->Select("sys_param");
    // The answer is keyed by row id, and only row 2 follows the company. For company 1010913 it
    // reads "Velmora Produkcja Sp. z o.o.", while rows 3 and 1 keep the shared values.
    EXPECT_EQ(params["2"]["value"], c.name) << params.dump();
    EXPECT_EQ(params["3"]["value"], "Velmora Demo Sp. z o.o.") << params.dump();
    EXPECT_EQ(params["1"]["value"], "Velmora Demo") << params.dump();
  }
}

// A wrong password, an empty one and an unknown login all get BAD_LOGIN. An unknown or empty
// company gets its own code even with a login and password that work elsewhere.
TEST_P(Protocol, RefusesBadLogins) {
  struct Case {
    const char* login;
    const char* password;
    const char* company;
    const char* code;
  } cases[] = {
      {"demo", "wrong", "1001", "BAD_LOGIN"},  {"nobody", "plumvixa", "1001", "BAD_LOGIN"},
      {"demo", "", "1001", "BAD_LOGIN"},       {"demo", "plumvixa", "9999", "BAD_COMPANY"},
      {"demo", "plumvixa", "", "BAD_COMPANY"}, {"anowak", "anowak", "1001", "USER_INACTIVE"},
  };
  // One connection serves all cases, so a refusal must not close the link or spoil the next
  // attempt.
  auto client = Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.company);
    Json answer = client->Login(c.login, c.password, c.company);
    EXPECT_FALSE(Succeeded(answer));
    EXPECT_EQ(answer["msg_code"], c.code);
    EXPECT_FALSE(answer["msg"].get<std::string>().empty());
    // A refused login leaves the connection signed out.
    EXPECT_EQ(client->Select("contractor")["msg_code"], "NOT_LOGGED_IN");
  }
}

TEST_P(Protocol, RefusesOrdersBeforeLoginAndAfterLogout) {
  auto client = Connect();
  for (const char* kind : {"option", "file", "command", "script"}) {
    // Comparing with a std::string compares the characters; two plain char pointers would compare
    // addresses. Every kind gets the same refusal, whatever its order says.
    Json answer = client->Order(kind, kind == std::string("option") ? "select" : "execute",
                                {{"name", "contractor"}});
    EXPECT_EQ(answer["msg_code"], "NOT_LOGGED_IN") << kind;
  }
  ASSERT_TRUE(Succeeded(client->Login("demo", "plumvixa")));
  EXPECT_FALSE(client->Select("contractor").empty());
  // LOGOUT is not answered: the viewer sends it and closes the link without reading.
  client->SendText(demo::WriteJson(SystemMessage(90, "LOGOUT")));
  // An answer to the LOGOUT would be the next thing read here and would carry id 90, so getting 91
  // proves that none was sent.
  Json next = client->Exchange(SystemMessage(91, "ECHO"));
  EXPECT_EQ(next["id"], 91);
  EXPECT_EQ(client->Select("contractor")["msg_code"], "NOT_LOGGED_IN");
}

TEST_P(Protocol, AnswersUnreadableRequestsAndStaysConnected) {
  auto client = Connect();
  // There is no id or type to repeat from this text, yet the answer still comes as an envelope
  // with "data".
  Json bad = client->ExchangeText("this is not json");
  EXPECT_FALSE(Succeeded(bad["data"]));
  EXPECT_EQ(bad["data"]["msg_code"], "BAD_REQUEST");
  Json unknown = client->Exchange(SystemMessage(5, "SHUTDOWN"));
  EXPECT_EQ(unknown["data"]["msg_code"], "UNKNOWN_MESSAGE");
  // Neither a message type nor an order is given. That is a bad request, unlike the type just
  // above, which is present but not known.
  Json empty = client->Exchange({{"id", 6}, {"checksum", ""}});
  EXPECT_EQ(empty["data"]["msg_code"], "BAD_REQUEST");
  // Signing in on the same connection shows that the three refusals left it usable.
  ASSERT_TRUE(Succeeded(client->Login("demo", "plumvixa")));
  // First a known kind with an unknown order, then an unknown kind with a known order; both get
  // the same code.
  EXPECT_EQ(client->Order("option", "explode", {{"name", "contractor"}})["msg_code"],
            "UNKNOWN_ORDER");
  EXPECT_EQ(client->Order("report", "select", {{"name", "contractor"}})["msg_code"],
            "UNKNOWN_ORDER");
}

TEST_P(Protocol, ReadsTheLoginAsTheViewerBuildsIt) {
  // Built as text: a blank before "required_version", Booleans as 1, no auth info.
  auto client = Connect();
  // The protocol level is sent as the text "2", and the version ends in a blank; the login must
  // succeed with both.
  Json envelope = client->ExchangeText(
      R"({"id":1,"checksum":"","systemmessagetype":"LOGIN","data":{"login":"demo","pass":"plumvixa","company_id":"1001",)"
      R"("hostname":"host","version":"2018-10-15 ","protocol":"2", "required_version":{"viewer":"2018-10-15",)"
      R"("server_required":"2018-05-01","database_required":"2018-05-01","server_recommend":"2018-05-01",)"
      R"("database_recommend":"2018-05-01"}}})");
  ASSERT_TRUE(Succeeded(envelope["data"])) << envelope.dump();
  // Protocol level 2: select answers carry their rows in "rows".
  Json level2 = client->Select("contractor", "id=" + std::to_string(CompanyRow(1)));
  EXPECT_TRUE(Succeeded(level2));
  ASSERT_TRUE(level2.contains("rows"));
  EXPECT_EQ(level2["rows"].size(), 1u);
}

TEST_P(Protocol, LevelOneSelectsCarryOnlyRowsKeyedById) {
  auto client = ConnectAs("demo", "plumvixa");
  Json rows = client->Select("contractor");
  // Also keeps the loop below from passing on an empty answer.
  ASSERT_GE(rows.size(), 6u);
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    // Any other member ("success" included) would be read as a row by the viewer.
    EXPECT_EQ(it.key(), std::to_string(it.value()["id"].get<int64_t>()));
  }
}

TEST_P(Protocol, RejoinsItsSessionOnASecondLink) {
  auto first = Connect();
  Json login = first->Login("demo", "plumvixa");
  int64_t session = login["session_id"].get<int64_t>();
  auto second = Connect();
  // The session id is answered as a number but sent back as text. The first link is still open, so
  // both share one session.
  Json again = second->Login("demo", "plumvixa", "1001", {{"session_id", std::to_string(session)}});
  EXPECT_EQ(again["session_id"], session);
  // Another user cannot take the session over.
  auto third = Connect();
  Json other =
      third->Login("jkowalski", "jkowalski", "1001", {{"session_id", std::to_string(session)}});
  EXPECT_NE(other["session_id"], session);
}

TEST_P(Protocol, ServesSeveralConnectionsAtOnce) {
  std::vector<std::unique_ptr<RawClient>> clients;
  // All clients are signed in before the first thread starts, so the threads do nothing but
  // select.
  for (int i = 0; i < 5; ++i) clients.push_back(ConnectAs("demo", "plumvixa"));
  std::vector<std::thread> threads;
  std::atomic<int> rowsSeen{0};
  for (auto& client : clients) {
    // Each thread has a client to itself and shares only the atomic counter. The captured
    // reference points into the vector, which must not change until the threads are joined.
    threads.emplace_back([&client, &rowsSeen] {
      for (int k = 0; k < 10; ++k) rowsSeen += static_cast<int>(client->Select("goods").size());
    });
  }
  for (auto& t : threads) t.join();
  // Five clients make ten selects each, so with 20 goods the sum would be 1000. Counting members
  // works because a level one answer holds nothing but rows; a refused or mixed-up answer would
  // upset the sum.
  EXPECT_EQ(rowsSeen.load(), 5 * 10 * SeedCount("SELECT count(*) FROM goods"));
}

// FramingParamName supplies the part of the test name that tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(Framings, Protocol, ::testing::Values(Framing::Plain, Framing::Extended),
                         FramingParamName);

}  // namespace
}  // namespace demotest
