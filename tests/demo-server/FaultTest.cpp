// The fault switches: the viewer's link is tested against a server that drops, cuts, delays
// and garbles its answers on request.

#include "DemoServerTestSupport.h"
#include "Sqlite.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace demotest {
namespace {

const char* kEcho = R"({"id":1,"checksum":"","systemmessagetype":"ECHO","data":{"hostname":"h"}})";

// Resident memory of this process, in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0;
  int64_t resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

class Faults : public ::testing::TestWithParam<Framing> {
protected:
  std::unique_ptr<RunningServer> Start(
      const demo::FaultPlan& faults, int maxConnections = 64,
      const std::function<void(demo::ServerConfig&)>& adjust = nullptr) {
    demo::ServerConfig config;
    config.port = 0;
    config.framing = GetParam();
    config.databasePath = dir_.File("demo.sqlite");
    std::filesystem::copy_file(SeededTemplate(), config.databasePath,
                               std::filesystem::copy_options::overwrite_existing);
    config.faults = faults;
    config.maxConnections = maxConnections;
    if (adjust) adjust(config);
    return std::make_unique<RunningServer>(config);
  }
  std::unique_ptr<RawClient> Connect(RunningServer& s) {
    return std::make_unique<RawClient>(s.port(), GetParam());
  }
  TempDir dir_;
};

TEST_P(Faults, DropsTheConnectionAfterNRequestsOnce) {
  demo::FaultPlan faults;
  faults.dropAfter = 2;
  auto server = Start(faults);
  auto first = Connect(*server);
  EXPECT_TRUE(Succeeded(first->ExchangeText(kEcho)["data"]));
  EXPECT_TRUE(Succeeded(first->ExchangeText(kEcho)["data"]));
  first->SendText(kEcho);
  EXPECT_TRUE(first->ClosedByServer());
  // Once: a reconnected link is served in full.
  auto second = Connect(*server);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Succeeded(second->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, RepeatsFaultsOnEveryConnectionWhenAsked) {
  demo::FaultPlan faults;
  faults.dropAfter = 0;
  faults.repeat = true;
  auto server = Start(faults);
  for (int i = 0; i < 2; ++i) {
    auto client = Connect(*server);
    client->SendText(kEcho);
    EXPECT_TRUE(client->ClosedByServer());
  }
}

// The server going away: the request that holds the text is not answered, and a client that
// connects again is refused, so that its reconnection fails as it does against a stopped server.
TEST_P(Faults, StopsServingAtARequestThatHoldsTheText) {
  demo::FaultPlan faults;
  faults.stopOn = R"("hostname":"stop")";
  auto server = Start(faults);
  const uint16_t port = server->port();
  auto client = Connect(*server);
  EXPECT_TRUE(Succeeded(client->ExchangeText(kEcho)["data"]));
  client->SendText(
      R"({"id":2,"checksum":"","systemmessagetype":"ECHO","data":{"hostname":"stop"}})");
  EXPECT_TRUE(client->ClosedByServer());
  bool refused = false;
  for (int attempt = 0; attempt < 100 && !refused; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    refused = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(refused) << "the server still accepts connections";
}

TEST_P(Faults, CutsAnAnswerInTheMiddleOfItsFrame) {
  demo::FaultPlan faults;
  faults.cutFrameAt = 2;
  auto server = Start(faults);
  auto client = Connect(*server);
  EXPECT_TRUE(Succeeded(client->ExchangeText(kEcho)["data"]));
  client->SendText(kEcho);
  std::string whole = demo::EncodeFrame(
      GetParam(),
      Frame{
          R"({"id":1,"checksum":"","systemmessagetype":"ECHO","isresponse":1,"data":{"success":1,"msg":"Serwer demonstracyjny Velmora"}})",
          ""});
  std::string got = client->ReceiveBytes(whole.size(), std::chrono::seconds(5));
  EXPECT_EQ(got.size(), whole.size() / 2);
  EXPECT_EQ(got, whole.substr(0, whole.size() / 2));
}

TEST_P(Faults, SendsFilesPacedAndHearsALogoutBetweenPieces) {
  if (GetParam() == Framing::Plain) GTEST_SKIP() << "only the extended framing carries files";
  const std::string log = dir_.File("requests.log");
  auto server = Start({}, 64, [&](demo::ServerConfig& config) {
    config.fileRateKiB = 512;
    config.logPath = log;
  });
  auto client = Connect(*server);
  ASSERT_TRUE(Succeeded(client->Login("demo", "plumvixa")));
  const std::string bytes = std::string("%PDF-1.4\n") + std::string(2u << 20, 'x');
  Json row = {{"name", "plik"},
              {"filename", "skan.pdf"},
              {"id_sys_file_resource_type", "3"},
              {"description", "Skan"}};
  Json inserted = client->Order("option", "insert", {{"name", "sys_file"}}, {{"row", row}}, bytes);
  ASSERT_TRUE(Succeeded(inserted)) << inserted.dump();
  const Json get = {
      {"id", 50},
      {"order", {{"id", "file"}, {"action", "get"}, {"data", {{"name", "sys_file"}, {"id", 54}}}}},
      {"checksum", ""},
      {"data", {{"id", inserted["id"]}}}};
  client->SendText(demo::WriteJson(get));
  // The header, the JSON and the first piece come at once; the rest is paced.
  const std::string begun = client->ReceiveBytes(16, std::chrono::seconds(5));
  ASSERT_EQ(begun.size(), 16u);
  client->SendText(R"({"id":51,"checksum":"","systemmessagetype":"LOGOUT"})");
  EXPECT_TRUE(client->ClosedByServer(std::chrono::seconds(5)));
  std::ifstream in(log);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("LOGOUT"), std::string::npos) << written;
  const std::string cut = "odpowiedź przerwana przez klienta po ";
  const size_t at = written.find(cut);
  ASSERT_NE(at, std::string::npos) << written;
  // Paced at 512 KiB a second, the 2 MB file was far from sent when the logout came.
  EXPECT_LT(std::stoull(written.substr(at + cut.size())), bytes.size() / 2);
}

TEST_P(Faults, ReadsUploadsPacedKeepsNothingOfOneCutShortAndCutsTheFirstFileSent) {
  if (GetParam() == Framing::Plain) GTEST_SKIP() << "only the extended framing carries files";
  auto server = Start({}, 64, [](demo::ServerConfig& config) {
    config.uploadRateKiB = 1024;
    // Shorter than the paced upload takes: the pace's waits do not count against it.
    config.readTimeoutMs = 400;
    config.faults.cutFile = true;
  });
  auto client = Connect(*server);
  ASSERT_TRUE(Succeeded(client->Login("demo", "plumvixa")));
  const std::string bytes = std::string("%PDF-1.4\n") + std::string(1u << 20, 'x');
  Json row = {{"name", "plik"},
              {"filename", "WZ-paced.pdf"},
              {"id_sys_file_resource_type", "1"},
              {"description", "Skan"}};
  const auto begun = std::chrono::steady_clock::now();
  Json inserted = client->Order("option", "insert", {{"name", "sys_file"}}, {{"row", row}}, bytes);
  ASSERT_TRUE(Succeeded(inserted)) << inserted.dump();
  // A mebibyte read at 1024 KiB a second.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(900));

  // An upload that stops in the middle of its file leaves no row behind.
  row["filename"] = "WZ-przerwany.pdf";
  const Json request = {
      {"id", 90},
      {"order", {{"id", "option"}, {"action", "insert"}, {"data", {{"name", "sys_file"}}}}},
      {"checksum", ""},
      {"data", {{"row", row}}}};
  const std::string frame =
      demo::EncodeFrame(Framing::Extended, Frame{demo::WriteJson(request), bytes});
  auto quitter = Connect(*server);
  quitter->SendBytes(frame.substr(0, frame.size() / 2));
  quitter->Close();
  const Json rows = client->Select("sys_file", "filename = 'WZ-przerwany.pdf'");
  EXPECT_EQ(rows.dump().find("WZ-przerwany.pdf"), std::string::npos) << rows.dump();

  // The first file sent stops in its middle and the connection closes; the next comes whole.
  const Json get = {
      {"id", 91},
      {"order", {{"id", "file"}, {"action", "get"}, {"data", {{"name", "sys_file"}, {"id", 54}}}}},
      {"checksum", ""},
      {"data", {{"id", inserted["id"]}}}};
  client->SendText(demo::WriteJson(get));
  const std::string cut = client->ReceiveBytes(bytes.size() + 4096);
  EXPECT_GT(cut.size(), bytes.size() / 2);
  EXPECT_LT(cut.size(), bytes.size());
  EXPECT_TRUE(client->ClosedByServer());
  auto again = Connect(*server);
  ASSERT_TRUE(Succeeded(again->Login("demo", "plumvixa")));
  std::string file;
  Json whole = again->Order("file", "get", {{"name", "sys_file"}, {"id", 54}},
                            {{"id", inserted["id"]}}, {}, &file);
  ASSERT_TRUE(Succeeded(whole)) << whole.dump();
  EXPECT_TRUE(file == bytes);
}

TEST_P(Faults, SendsZeroWordsBeforeTheLength) {
  demo::FaultPlan faults;
  faults.zeroWords = 3;
  auto server = Start(faults);
  auto client = Connect(*server);
  client->SendText(kEcho);
  EXPECT_EQ(client->ReceiveBytes(12), std::string(12, '\0'));
  std::string length = client->ReceiveBytes(4);
  ASSERT_EQ(length.size(), 4u);
  EXPECT_NE(length, std::string(4, '\0'));
  // The client's reader skips zero words: the next exchange reads whole.
  client->Close();
  auto reader = Connect(*server);
  EXPECT_TRUE(Succeeded(reader->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, DelaysAnswers) {
  demo::FaultPlan faults;
  faults.delayMs = 300;
  auto server = Start(faults);
  auto client = Connect(*server);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Succeeded(client->ExchangeText(kEcho)["data"]));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_P(Faults, AnswersGarbageOnceAndStaysInStep) {
  demo::FaultPlan faults;
  faults.garbageAt = 1;
  auto server = Start(faults);
  auto client = Connect(*server);
  client->SendText(kEcho);
  auto frame = client->Receive();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Json::parse(frame->json, nullptr, false).is_discarded()) << frame->json;
  EXPECT_TRUE(Succeeded(client->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, SkipsZeroWordsBeforeARequest) {
  auto server = Start({});
  auto client = Connect(*server);
  client->SendBytes(std::string(8, '\0') + demo::EncodeFrame(GetParam(), Frame{kEcho, ""}));
  auto frame = client->Receive();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Succeeded(Json::parse(frame->json)["data"]));
}

TEST_P(Faults, ClosesALinkThatBreaksTheFraming) {
  auto server = Start({});
  auto client = Connect(*server);
  if (GetParam() == Framing::Extended) {
    // A first word that is not J + F + 12.
    std::string frame = demo::EncodeFrame(Framing::Extended, Frame{kEcho, ""});
    frame[3] = static_cast<char>(frame[3] + 1);
    client->SendBytes(frame);
  } else {
    // A length beyond what the server takes.
    client->SendBytes(std::string("\x7f\xff\xff\xff", 4));
  }
  EXPECT_TRUE(client->ClosedByServer());
  auto next = Connect(*server);
  EXPECT_TRUE(Succeeded(next->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, SurvivesAClientThatLeavesInTheMiddleOfAFrame) {
  auto server = Start({});
  {
    auto client = Connect(*server);
    std::string frame = demo::EncodeFrame(GetParam(), Frame{kEcho, ""});
    client->SendBytes(frame.substr(0, frame.size() - 5));
  }
  auto next = Connect(*server);
  EXPECT_TRUE(Succeeded(next->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, MemoryFollowsTheBytesReceivedNotTheLengthPromised) {
  auto server = Start({});
  // Frames that promise the most the server takes, and then stop after a few bytes.
  std::string header =
      GetParam() == Framing::Plain
          ? std::string("\x04\x00\x00\x00", 4)
          : std::string("\x04\x00\x00\x0c\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00", 16);
  const int64_t before = ResidentBytes();
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 16; ++i) {
    clients.push_back(Connect(*server));
    clients.back()->SendBytes(header + "{\"id\":1");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // 16 connections times 64 MiB, were the promise taken at its word.
  EXPECT_LT(ResidentBytes() - before, int64_t{128} << 20);
  clients.clear();
  auto next = Connect(*server);
  EXPECT_TRUE(Succeeded(next->ExchangeText(kEcho)["data"]));
}

TEST_P(Faults, CapsTheConnectionsOpenAtOnce) {
  auto server = Start({}, 2);
  auto first = Connect(*server);
  auto second = Connect(*server);
  EXPECT_TRUE(Succeeded(first->ExchangeText(kEcho)["data"]));
  EXPECT_TRUE(Succeeded(second->ExchangeText(kEcho)["data"]));
  auto third = Connect(*server);
  EXPECT_TRUE(third->ClosedByServer());
  // A place that frees takes a new connection again.
  first->Close();
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto again = Connect(*server);
    again->SendText(kEcho);
    auto frame = again->Receive(std::chrono::milliseconds(500));
    served = frame.has_value();
  }
  EXPECT_TRUE(served);
  EXPECT_TRUE(Succeeded(second->ExchangeText(kEcho)["data"]));
}

// Clients that hold a connection with one byte of a request, or with none, lose it after the
// read time-out, and every place is free again; a signed-in client may stay idle.
TEST_P(Faults, ConnectionsThatHoldWithoutARequestAreClosedAfterTheReadTimeOut) {
  auto server = Start({}, 3, [](demo::ServerConfig& config) { config.readTimeoutMs = 200; });
  auto idle = Connect(*server);
  EXPECT_TRUE(Succeeded(idle->ExchangeText(kEcho)["data"]));
  auto oneByte = Connect(*server);
  oneByte->SendBytes(std::string(1, '\0') + "x");
  auto silent = Connect(*server);
  EXPECT_TRUE(oneByte->ClosedByServer());
  EXPECT_TRUE(silent->ClosedByServer());
  // The places the holders took serve others again.
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    auto next = Connect(*server);
    next->SendText(kEcho);
    served = next->Receive(std::chrono::milliseconds(2000)).has_value();
  }
  EXPECT_TRUE(served);
  // Longer idle than the time-out, between requests: still served.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(Succeeded(idle->ExchangeText(kEcho)["data"]));
}

// One client holding connections with a byte of a request each takes no more than its share:
// a client at another address is served at once, and the holder's refused ones go at once.
TEST_P(Faults, OneClientCannotTakeEveryPlace) {
  auto server =
      Start({}, 8, [](demo::ServerConfig& config) { config.maxConnectionsPerClient = 4; });
  std::vector<std::unique_ptr<RawClient>> holders;
  for (int i = 0; i < 8; ++i) {
    holders.push_back(std::make_unique<RawClient>(server->port(), GetParam(), "127.0.0.3"));
    holders.back()->SendBytes(std::string(1, '\0'));
  }
  RawClient other(server->port(), GetParam(), "127.0.0.1");
  EXPECT_TRUE(Succeeded(other.ExchangeText(kEcho)["data"]));
  // Accepted in turn: the holders were all taken or refused before the other was served.
  int refused = 0;
  for (auto& holder : holders)
    if (holder->ClosedByServer(std::chrono::milliseconds(100))) ++refused;
  EXPECT_EQ(refused, 4);
}

// Wrong passwords are counted per name; many names forget the one failed longest ago, never the
// counts of the others.
TEST(LoginDelay, FailuresAreKeptPerNameAndTheOldestNameGoesFirst) {
  demo::LoginFailures failures(3);
  const struct {
    const char* name;
    bool wrong;
    int count;  // the name's count after the step
  } steps[] = {
      {"anna", true, 1}, {"anna", true, 2}, {"jan", true, 1},  {"ewa", true, 1},
      {"jan", true, 2},  {"ola", true, 1},  {"anna", true, 1}, {"jan", true, 3},
      {"jan", false, 0}, {"ewa", true, 1},  {"ola", true, 2},
  };
  for (const auto& step : steps) {
    if (step.wrong)
      failures.Fail(step.name);
    else
      failures.Succeed(step.name);
    EXPECT_EQ(failures.Count(step.name), step.count) << step.name;
    EXPECT_LE(failures.Size(), 3u);
  }
  // The default bound: the 10,001st name forgets only the first one.
  demo::LoginFailures many;
  for (int i = 0; i <= 10000; ++i) many.Fail("user" + std::to_string(i));
  EXPECT_EQ(many.Fail("user10000"), 2);
  EXPECT_EQ(many.Fail("user9999"), 2);
  EXPECT_EQ(many.Count("user0"), 0);
  EXPECT_EQ(many.Size(), 10000u);
}

TEST(LoginDelay, GrowsWithEachWrongPasswordUpToItsMaximum) {
  demo::ServerConfig config;
  config.wrongPasswordDelayMs = 200;
  config.maxWrongPasswordDelayMs = 5000;
  const struct {
    int failures, delayMs;
  } cases[] = {{0, 0}, {1, 200}, {2, 400}, {10, 2000}, {25, 5000}, {1000000, 5000}};
  for (const auto& c : cases)
    EXPECT_EQ(demo::Server::WrongPasswordDelayMs(config, c.failures), c.delayMs) << c.failures;
  config.wrongPasswordDelayMs = 0;
  EXPECT_EQ(demo::Server::WrongPasswordDelayMs(config, 5), 0);
}

// Wrong passwords in a row wait longer each time (the waits are lower bounds: a slow machine only
// adds to them); the right one is answered and starts the count anew.
TEST_P(Faults, WrongPasswordsAreAnsweredEverLater) {
  auto server =
      Start({}, 64, [](demo::ServerConfig& config) { config.wrongPasswordDelayMs = 150; });
  auto client = Connect(*server);
  for (int failures = 1; failures <= 3; ++failures) {
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Login("demo", "zle", "1001")["msg_code"], "BAD_LOGIN");
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(150 * failures))
        << failures;
  }
  EXPECT_TRUE(Succeeded(client->Login("demo", "plumvixa", "1001")));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(client->Login("demo", "zle", "1001")["msg_code"], "BAD_LOGIN");
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(150));
}

TEST_P(Faults, AnswersAreValidUtf8WhenTheyQuoteARefusedWhereText) {
  auto server = Start({});
  auto client = Connect(*server);
  client->Login("admin", "admin");
  client->SendText(
      R"({"id":7,"order":{"id":"option","action":"select","data":{"name":"contractor","where":"name ą 1"}},"checksum":""})");
  auto frame = client->Receive();
  ASSERT_TRUE(frame);
  Json answer = Json::parse(frame->json, nullptr, false);
  ASSERT_FALSE(answer.is_discarded()) << "not UTF-8: " << frame->json;
  EXPECT_EQ(answer["data"]["msg_code"], "BAD_WHERE");
  EXPECT_NE(answer["data"]["msg"].get<std::string>().find("'ą'"), std::string::npos);
  // Text that is not UTF-8 at all is answered in UTF-8 too.
  client->SendText(
      "{\"id\":8,\"order\":{\"id\":\"option\",\"action\":\"select\",\"data\":{\"name\":"
      "\"contractor\",\"where\":\"name \xC4 1\"}},\"checksum\":\"\"}");
  frame = client->Receive();
  ASSERT_TRUE(frame);
  EXPECT_FALSE(Json::parse(frame->json, nullptr, false).is_discarded()) << frame->json;
}

TEST_P(Faults, ADatabaseErrorTellsNoSqlToTheClient) {
  auto server = Start({});
  auto client = Connect(*server);
  client->Login("admin", "admin");
  {
    // The table goes away under the running server.
    demo::Database db(dir_.File("demo.sqlite"));
    db.Exec("ALTER TABLE contractor RENAME TO contractor_gone");
  }
  Json answer = client->Order("option", "select", {{"name", "contractor"}});
  EXPECT_EQ(answer["msg_code"], "DB_ERROR");
  const std::string details = answer.value("msg_err_details", std::string());
  EXPECT_NE(details.find("contractor"), std::string::npos) << details;
  EXPECT_EQ(details.find("SELECT"), std::string::npos) << details;
  EXPECT_EQ(details.find(" in: "), std::string::npos) << details;
}

TEST(Utf8, PrefixesEndBetweenCharacters) {
  EXPECT_EQ(demo::Utf8Prefix("abcą", 4), "abc");
  EXPECT_EQ(demo::Utf8Prefix("abcą", 5), "abcą");
  EXPECT_EQ(demo::Utf8Prefix("żółw", 3), "ż");
  std::string out;
  demo::AppendJsonString(out, std::string("a\xC4"
                                          "b\xED\xA0\x80",
                                          6));
  EXPECT_EQ(out,
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

INSTANTIATE_TEST_SUITE_P(Framings, Faults, ::testing::Values(Framing::Plain, Framing::Extended),
                         FramingParamName);

}  // namespace
}  // namespace demotest
