// The fault switches: the viewer's link is tested against a server that drops, cuts, delays
// and garbles its answers on request.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

const char* kEcho = R"({"id":1,"checksum":"","systemmessagetype":"ECHO","data":{"hostname":"h"}})";

class Faults : public ::testing::TestWithParam<Framing> {
protected:
  std::unique_ptr<RunningServer> Start(const demo::FaultPlan& faults) {
    demo::ServerConfig config;
    config.port = 0;
    config.framing = GetParam();
    config.databasePath = dir_.File("demo.sqlite");
    std::filesystem::copy_file(SeededTemplate(), config.databasePath,
                               std::filesystem::copy_options::overwrite_existing);
    config.faults = faults;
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

INSTANTIATE_TEST_SUITE_P(Framings, Faults, ::testing::Values(Framing::Plain, Framing::Extended),
                         FramingParamName);

}  // namespace
}  // namespace demotest
