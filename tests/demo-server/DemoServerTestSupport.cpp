/*
 * Gives the server tests their shared tools: a database seeded once, a server running on a thread
 * of the test process, a socket client, and checks on the JSON that comes back. ServerTest copies
 * the template into its own folder and starts a RunningServer on the copy, and RawClient connects
 * to that server's port. Login, Order and Select build requests that go through Exchange, which
 * frames and sends them, reads the answer and tests its form before parsing it. Socket failures
 * are recorded in GoogleTest and the helpers then return empty or partial results, so a caller
 * that depends on a result has to check it.
 */
#include "DemoServerTestSupport.h"

#include "Seed.h"
#include "Store.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace demotest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string base = fs::temp_directory_path().string() + "/demo-server-test-XXXXXX";
  // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back('\0');
  // Throwing here means that no object exists, so the destructor never runs with an empty path.
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload does not throw on a file system error, which matters because an
  // exception leaving a destructor ends the program.
  fs::remove_all(path_, ec);
}

// The statics live until the program exits, and the folder goes with them. If seeding throws,
// call_once leaves the flag unset and the next call tries again. The store is local to the lambda,
// so it is destroyed before a caller gets the path.
std::string SeededTemplate() {
  static TempDir dir;
  static std::once_flag once;
  static std::string path = dir.File("template.sqlite");
  std::call_once(once, [] {
    demo::Store store;
    store.Open(path, demo::EmbeddedSeed(), false);
  });
  return path;
}

// Whether a Polish tax number (NIP, 10 digits) or statistical number (REGON, 9 or 14 digits) passes
// its check digit; separators are ignored.
bool PassesTaxChecksum(const std::string& text, bool regon) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  // The table stays empty when the length does not fit the kind of number, and that is the signal
  // to reject the text below.
  std::vector<int> weights;
  if (!regon && digits.size() == 10) weights = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  if (regon && digits.size() == 9) weights = {8, 9, 2, 3, 4, 5, 6, 7};
  if (regon && digits.size() == 14) weights = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
  if (weights.empty()) return false;
  int sum = 0;
  // The weights are one fewer than the digits, which keeps the check digit out of the sum. For the
  // NIP 5260250995 the sum is 225, and 225 % 11 = 5 equals the last digit.
  for (size_t i = 0; i < weights.size(); ++i) sum += (digits[i] - '0') * weights[i];
  int check = sum % 11;
  // A NIP whose remainder is 10 is never issued; a REGON takes 0 for it.
  if (check == 10) {
    if (!regon) return false;
    check = 0;
  }
  return check == digits.back() - '0';
}

// Uses a fresh read-only connection per call, and returns -1 when the query yields no row.
int64_t SeedCount(const std::string& sql) {
  demo::Database db;
  db.OpenReadOnly(SeededTemplate());
  demo::Statement st(db, sql);
  return st.Step() ? st.Int(0) : -1;
}

RunningServer::RunningServer(demo::ServerConfig config)
    : server_(std::make_unique<demo::Server>(std::move(config))) {
  // Start finishes on the caller's thread before Serve begins on the other one. An exception from
  // Start thus reaches the test, while one escaping the thread would end the program.
  server_->Start();
  thread_ = std::thread([this] { server_->Serve(); });
}

RunningServer::~RunningServer() {
  // The order matters: the stop request lets Serve return, the join waits for that, and the server
  // is destroyed only after the thread has stopped using it.
  server_->RequestStop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

RawClient::RawClient(uint16_t port, Framing framing, const char* from) : framing_(framing) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding before connect fixes the source address that the server sees. The port is left at 0,
  // so the system picks one.
  if (from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
      ADD_FAILURE() << "cannot send from " << from;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect is recorded but the object still exists, so later sends and reads on it fail
  // too.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "cannot connect to the demo server on port " << port;
  }
}

RawClient::~RawClient() { Close(); }

void RawClient::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // The -1 makes a second Close harmless. Otherwise the destructor could close a descriptor
    // number that has since been given to something else.
    fd_ = -1;
  }
}

void RawClient::SendBytes(const std::string& bytes) {
  if (!demo::WriteAll(fd_, bytes)) {
    ADD_FAILURE() << "sending failed";
  }
}

void RawClient::SendText(const std::string& json, const std::string& file) {
  SendBytes(demo::EncodeFrame(framing_, Frame{json, file}));
}

// One deadline covers the whole read, so a slow trickle of bytes does not extend it. A result
// shorter than n means either a time-out, which fails the test, or the end of the connection,
// which does not. With n = 0 it returns at once without touching the socket.
std::string RawClient::ReceiveBytes(size_t n, std::chrono::milliseconds timeout) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (out.size() < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      ADD_FAILURE() << "timed out waiting for the server";
      return out;
    }
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    // A poll that ends with nothing goes back to the top, where the deadline check reports the
    // time-out.
    if (r <= 0) continue;
    char buffer[65536];
    // Never asks for more than is still missing, so the bytes of a following frame stay in the
    // socket for the next call.
    size_t want = std::min(sizeof buffer, n - out.size());
    ssize_t got = ::recv(fd_, buffer, want, 0);
    if (got <= 0) return out;  // closed
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

namespace {

// Reads four bytes as a big-endian number: 00 00 01 2C gives 300. The cast to unsigned char keeps
// bytes above 7F from being sign-extended. The caller must make sure that at + 4 bytes exist.
uint32_t WordOf(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

}  // namespace

std::optional<Frame> RawClient::Receive(std::chrono::milliseconds timeout) {
  std::string word;
  // Words of zero are skipped in both framings. Each read gets the full time-out again, so the
  // whole call can last longer than one time-out.
  do {
    word = ReceiveBytes(4, timeout);
    if (word.size() < 4) return std::nullopt;
  } while (WordOf(word, 0) == 0);
  Frame frame;
  if (framing_ == Framing::Plain) {
    uint32_t length = WordOf(word, 0);
    frame.json = ReceiveBytes(length, timeout);
    if (frame.json.size() < length) return std::nullopt;
    return frame;
  }
  // In the other framing three more words follow: a zero, the JSON length and the file length. The
  // first word counts all that comes after it, so 20 bytes of JSON with a file of 5 bytes give 12
  // + 20 + 5 = 37. The sum is done in 64 bits so that it cannot wrap.
  std::string rest = ReceiveBytes(12, timeout);
  if (rest.size() < 12) return std::nullopt;
  uint32_t first = WordOf(word, 0), second = WordOf(rest, 0), json = WordOf(rest, 4),
           file = WordOf(rest, 8);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(uint64_t(first), uint64_t(json) + file + 12);
  frame.json = ReceiveBytes(json, timeout);
  frame.file = ReceiveBytes(file, timeout);
  if (frame.json.size() < json || frame.file.size() < file) return std::nullopt;
  return frame;
}

// Reads and discards pending bytes until the connection ends, so frames that a test still needs
// must be received first. A reset by the server counts as closing; other receive errors do not.
bool RawClient::ClosedByServer(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r <= 0) continue;
    char c;
    ssize_t got = ::recv(fd_, &c, 1, 0);
    if (got == 0) return true;
    if (got < 0) return errno == ECONNRESET;
  }
}

// Sends the text as it stands, so a test can send requests that a Json value could not produce.
// Unlike Exchange, it does not compare the id or the response flag.
Json RawClient::ExchangeText(const std::string& request) {
  SendText(request);
  auto frame = Receive();
  if (!frame) {
    ADD_FAILURE() << "no answer to " << request;
    return Json();
  }
  ExpectViewerReadable(frame->json);
  return Json::parse(frame->json, nullptr, false);
}

Json RawClient::Exchange(const Json& request, const std::string& file, std::string* fileOut) {
  SendText(demo::WriteJson(request), file);
  auto frame = Receive();
  if (!frame) {
    ADD_FAILURE() << "no answer to " << demo::WriteJson(request);
    return Json();
  }
  ExpectViewerReadable(frame->json);
  // A caller that passes no fileOut is taken to expect no file, so an unexpected one fails the
  // test.
  if (fileOut)
    *fileOut = frame->file;
  else {
    EXPECT_TRUE(frame->file.empty());
  }
  Json envelope = Json::parse(frame->json, nullptr, false);
  // Matching the ids shows that the answer belongs to this request. An answer without an id reads
  // as -1.
  if (request.contains("id")) {
    EXPECT_EQ(envelope.value("id", int64_t{-1}), request["id"].get<int64_t>());
  }
  EXPECT_EQ(envelope.value("isresponse", 0), 1);
  return envelope;
}

Json RawClient::Login(const std::string& login, const std::string& password,
                      const std::string& company, const Json& extra) {
  Json data = {{"login", login},
               {"pass", password},
               {"company_id", company},
               {"hostname", "testhost"},
               {"version", "2018-10-15 "}};
  // Copied after the defaults, so extra can replace a default member as well as add a new one.
  for (auto it = extra.begin(); it != extra.end(); ++it) data[it.key()] = it.value();
  Json request = {
      {"id", nextId_++}, {"checksum", ""}, {"systemmessagetype", "LOGIN"}, {"data", data}};
  Json envelope = Exchange(request);
  EXPECT_EQ(envelope.value("systemmessagetype", std::string()), "LOGIN");
  return envelope["data"];
}

Json RawClient::Order(const std::string& kind, const std::string& action, const Json& orderData,
                      const Json& data, const std::string& file, std::string* fileOut) {
  Json request = {{"id", nextId_++},
                  {"order", {{"id", kind}, {"action", action}, {"data", orderData}}},
                  {"checksum", ""}};
  // A null data argument leaves the member out of the request rather than sending a null.
  if (!data.is_null()) request["data"] = data;
  Json envelope = Exchange(request, file, fileOut);
  EXPECT_FALSE(envelope.contains("systemmessagetype"));
  return envelope["data"];
}

Json RawClient::Select(const std::string& table, const std::string& where, const Json& extra) {
  Json orderData = {{"name", table}};
  if (!where.empty()) orderData["where"] = where;
  for (auto it = extra.begin(); it != extra.end(); ++it) orderData[it.key()] = it.value();
  return Order("option", "select", orderData);
}

namespace {

// Walks the value depth first and builds the path on the way, so a failure names its place, such
// as $.data.7.name.
void CheckValue(const Json& value, const std::string& path) {
  if (value.is_boolean()) {
    ADD_FAILURE() << path << " is a JSON Boolean; the viewer reads 1 and 0";
  }
  if (value.is_null()) {
    ADD_FAILURE() << path << " is null";
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      for (char c : it.key()) {
        // A quote or backslash in a key would be written with an escape. The break limits the
        // report to one failure per key.
        if (std::isupper(static_cast<unsigned char>(c)) || c == '"' || c == '\\') {
          ADD_FAILURE() << path << " has the key '" << it.key() << "' that the viewer cannot find";
          break;
        }
      }
      CheckValue(it.value(), path + "." + it.key());
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      CheckValue(value[i], path + "[" + std::to_string(i) + "]");
  }
}

}  // namespace

// A failed ASSERT leaves this function only, so the caller carries on and has to cope with text
// that did not parse. Comparing with dump also exposes repeated keys, because the parsed object
// keeps one of them.
void ExpectViewerReadable(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << "not JSON: " << text.substr(0, 500);
  ASSERT_TRUE(parsed.is_object());
  // The same text as nlohmann's compact form: no blanks between tokens, standard escapes.
  EXPECT_EQ(parsed.dump(), text);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  CheckValue(parsed, "$");
}

// The type is tested before get, so an odd answer gives false instead of an exception. A Boolean
// true is not a number and does not count as success.
bool Succeeded(const Json& data) {
  return data.is_object() && data.contains("success") && data["success"].is_number() &&
         data["success"].get<int>() == 1;
}

demo::ServerConfig ServerTest::Config() {
  demo::ServerConfig config;
  config.host = "127.0.0.1";
  // Port 0 lets the system choose a free port, which the tests then learn through port().
  config.port = 0;
  config.framing = GetParam();
  config.databasePath = dir_.File("demo.sqlite");
  // Each server works on a copy, so what a test writes does not reach the template or another
  // test.
  fs::copy_file(SeededTemplate(), config.databasePath, fs::copy_options::overwrite_existing);
  return config;
}

void ServerTest::SetUp() { server_ = std::make_unique<RunningServer>(Config()); }

void ServerTest::TearDown() { server_.reset(); }

std::unique_ptr<RawClient> ServerTest::Connect() {
  return std::make_unique<RawClient>(port(), GetParam());
}

// A refused login is recorded, but the client is returned all the same, connected and not logged
// in.
std::unique_ptr<RawClient> ServerTest::ConnectAs(const std::string& login,
                                                 const std::string& password) {
  auto client = Connect();
  Json answer = client->Login(login, password);
  EXPECT_TRUE(Succeeded(answer)) << answer.dump();
  return client;
}

std::string FramingParamName(const ::testing::TestParamInfo<Framing>& info) {
  return demo::FramingName(info.param);
}

}  // namespace demotest
