#pragma once
// A demo server started inside the test on 127.0.0.1 and a free port, with its own copy of the
// seeded database, and a client that speaks raw frames to it.

#include "Framing.h"
#include "Json.h"
#include "Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace demotest {

using demo::Frame;
using demo::Framing;
using demo::Json;

// A temporary folder removed with its contents.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A database file seeded once per test program; each server gets a copy.
std::string SeededTemplate();
// The first column of the first row a query answers over the seeded database: how many rows of
// a real company's lists a select should answer.
int64_t SeedCount(const std::string& sql);

class RunningServer {
public:
  explicit RunningServer(demo::ServerConfig config);
  ~RunningServer();
  uint16_t port() const { return server_->Port(); }
  demo::Server& server() { return *server_; }

private:
  std::unique_ptr<demo::Server> server_;
  std::thread thread_;
};

class RawClient {
public:
  // From `from` (an address of the loopback network) when given, so that a test can play
  // several client machines.
  RawClient(uint16_t port, Framing framing, const char* from = nullptr);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void SendText(const std::string& json, const std::string& file = {});
  void SendBytes(const std::string& bytes);
  // The next frame; fails the test after the time-out. Nothing when the server closed.
  std::optional<Frame> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads raw bytes until n arrived or the connection closed.
  std::string ReceiveBytes(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // True when the server closed the connection (checked within the time-out).
  bool ClosedByServer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void Close();

  // Sends a request and returns the answer's envelope, checked to be readable by the viewer.
  Json Exchange(const Json& request, const std::string& file = {}, std::string* fileOut = nullptr);
  Json ExchangeText(const std::string& request);
  // The answer's "data".
  Json Login(const std::string& login, const std::string& password,
             const std::string& company = "1001", const Json& extra = Json::object());
  Json Order(const std::string& kind, const std::string& action, const Json& orderData,
             const Json& data = Json(), const std::string& file = {},
             std::string* fileOut = nullptr);
  Json Select(const std::string& table, const std::string& where = {},
              const Json& extra = Json::object());

  Framing framing() const { return framing_; }

private:
  int fd_ = -1;
  Framing framing_;
  int64_t nextId_ = 1;
};

// Fails the test unless the text is compact JSON that the viewer's parser reads as written:
// no blanks between tokens, lower-case keys without escapes, Booleans as numbers, no nulls.
void ExpectViewerReadable(const std::string& text);

bool Succeeded(const Json& data);

// A fixture with a fresh server of one framing.
class ServerTest : public ::testing::TestWithParam<Framing> {
protected:
  void SetUp() override;
  void TearDown() override;
  virtual demo::ServerConfig Config();
  std::unique_ptr<RawClient> Connect();
  std::unique_ptr<RawClient> ConnectAs(const std::string& login, const std::string& password);
  uint16_t port() const { return server_->port(); }
  demo::Server& server() { return server_->server(); }

  TempDir dir_;
  std::unique_ptr<RunningServer> server_;
};

std::string FramingParamName(const ::testing::TestParamInfo<Framing>& info);

// Whether a Polish tax number (NIP, 10 digits) or statistical number (REGON, 9 or 14 digits) passes
// its check digit; separators are ignored.
bool PassesTaxChecksum(const std::string& text, bool regon);

// Row ids of the seeded company.
constexpr int64_t CompanyRow(int64_t n) { return (int64_t{2000} << 32) + n; }

}  // namespace demotest
