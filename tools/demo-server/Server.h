#pragma once
// The TCP server: one thread per connection, frames in and out, faults on request.

#include "Dispatcher.h"
#include "Framing.h"
#include "Store.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace demo {

// Faults for testing the viewer's link. A count n means the n-th request of a connection
// (counting from 1). Each fault fires once, on the first connection that reaches it, unless
// repeat is set, when it fires on every connection.
struct FaultPlan {
  int dropAfter = -1;   // close the connection instead of answering request dropAfter + 1
  int cutFrameAt = -1;  // send half of the answer to this request, then close
  int garbageAt = -1;   // answer this request with a frame whose text is not JSON
  int zeroWords = 0;    // zero words before every answer
  int delayMs = 0;      // wait before every answer
  bool repeat = false;
  // Send half of the file part of the first answer that carries one, whatever its request
  // number, then close.
  bool cutFile = false;
  // Stop serving (as on SIGTERM) instead of answering the first request whose text holds this:
  // the server goes away, and a client's reconnection is refused.
  std::string stopOn;
};

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 1617;                 // 0 picks a free port
  std::optional<Framing> framing;  // unset: extended on port 1617, plain elsewhere
  std::string databasePath;
  std::string seedDir;  // empty: the seed built into the program
  // A database filled before from the same seed, copied instead of seeding a new one (much
  // faster); ignored when it was filled from another seed.
  std::string seededCopy;
  bool resetDatabase = false;
  std::string logPath;      // requests and answers, passwords masked
  int maxConnections = 64;  // further connections are closed at once
  // Connections open at once from one client address: one client cannot take every place.
  int maxConnectionsPerClient = 32;
  // A frame begun must be whole within this time, and a new connection's first request must
  // come within it: a client that holds a connection without a request loses it.
  int readTimeoutMs = 10000;
  // Each wrong password for a login waits this much longer than the one before (up to the
  // maximum) before it is answered; a right one starts the count anew.
  int wrongPasswordDelayMs = 200;
  int maxWrongPasswordDelayMs = 5000;
  int benchRows = 0;  // generated rows of the measuring option (bench_row)
  // Generated tasks (with 500 employees in 20 departments) for the calendar benchmark.
  int benchCalendarTasks = 0;
  // The file part of an answer goes out at most this many KiB a second (0: as fast as it can),
  // so that a client's cancel can be tried in the middle of a download.
  int fileRateKiB = 0;
  // The file part of a request is read at most this many KiB a second (0: as fast as it comes),
  // so that a client's cancel can be tried in the middle of an upload.
  int uploadRateKiB = 0;
  FaultPlan faults;
};

// Wrong passwords in a row, per login name. Memory is bounded: beyond `limit` names the one
// whose last failure is the oldest is forgotten, never the others.
class LoginFailures {
public:
  explicit LoginFailures(size_t limit = 10000) : limit_(limit) {}
  // One more failure of the name; its count in a row.
  int Fail(const std::string& name);
  void Succeed(const std::string& name);
  int Count(const std::string& name) const;
  size_t Size() const { return counts_.size(); }

private:
  struct Entry {
    int count = 0;
    std::list<std::string>::iterator place;
  };
  size_t limit_;
  std::map<std::string, Entry> counts_;
  std::list<std::string> order_;  // by last failure, the oldest first
};

class Server {
public:
  explicit Server(ServerConfig config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens (and if needed seeds) the database and listens. Throws on failure.
  void Start();
  uint16_t Port() const { return port_; }
  Framing ActiveFraming() const { return framing_; }
  const OpenReport& DatabaseReport() const { return openReport_; }

  // Accepts connections until RequestStop; then closes every connection and returns.
  void Serve();
  // Safe to call from a signal handler and from any thread.
  void RequestStop();

  Dispatcher& dispatcher() { return *dispatcher_; }

  // The wait before answering the failures-th wrong password in a row of one login.
  static int WrongPasswordDelayMs(const ServerConfig& config, int failures);

private:
  void FillBenchRows(int count);
  void FillBenchCalendar(int tasks);
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void ServeConnection(int fd, uint64_t id);
  // Writes an answer whose file part starts at fileStart, that part in pieces at the configured
  // rate. A client that logs out meanwhile is heard between pieces: the rest is not
  // sent. False when the connection is to close.
  bool SendAnswerWithFile(int fd, Connection& connection, const std::string& bytes,
                          size_t fileStart);
  bool FaultFires(int at, int requestNumber, std::atomic<bool>& fired);
  void Log(uint64_t connection, const char* direction, const std::string& text);
  // Counts a sign-in's outcome for its login; the wait owed for a wrong password.
  int CountLogin(const Reply& reply);

  std::mutex loginsMutex_;
  LoginFailures wrongPasswords_;

  ServerConfig config_;
  Framing framing_ = Framing::Extended;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};

  Store store_;
  OpenReport openReport_;
  std::unique_ptr<Dispatcher> dispatcher_;

  std::mutex connectionsMutex_;
  std::map<uint64_t, int> openConnections_;       // id -> socket
  std::map<std::string, int> clientConnections_;  // client address -> connections open
  std::list<std::unique_ptr<Worker>> workers_;
  uint64_t nextConnection_ = 1;

  std::atomic<bool> dropFired_{false};
  std::atomic<bool> cutFired_{false};
  std::atomic<bool> cutFileFired_{false};
  std::atomic<bool> garbageFired_{false};

  std::mutex logMutex_;
  std::ofstream log_;
};

// The request as it may be logged: the values of "pass" and "password" members replaced.
std::string MaskPasswords(const std::string& requestJson);

}  // namespace demo
