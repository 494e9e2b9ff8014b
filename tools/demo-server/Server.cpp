/*
 * Accepts TCP connections and answers framed requests, one thread for each connection. Start must
 * come first: it opens the store, creates the dispatcher and binds the listener; Serve then loops
 * over poll and accept, keeps the connection limits and starts workers. A worker in
 * ServeConnection reads a frame, passes it to the dispatcher, applies delays and the planned
 * faults, and sends the reply. RequestStop sets a flag and wakes the loop through a pipe, after
 * which Serve shuts the sockets down and joins the workers. Separate mutexes guard the connection
 * tables, the login failures and the log.
 */
#include "Server.h"

#include "Json.h"
#include "Seed.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace demo {

namespace {

constexpr size_t kLoggedAnswer = 4000;

// Walks nested objects and arrays and replaces the whole value of a matching member, whatever its
// type. Names must match exactly, case included; a null stays null, which shows in the log that no
// password came.
void MaskIn(Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if ((it.key() == "pass" || it.key() == "password") && !it.value().is_null())
        it.value() = "***";
      else
        MaskIn(it.value());
    }
  } else if (value.is_array()) {
    for (auto& item : value) MaskIn(item);
  }
}

std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // strftime knows no fractions of a second, so the milliseconds are taken from the same instant
  // and added behind.
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03d", buf, static_cast<int>(ms));
  return out;
}

}  // namespace

std::string MaskPasswords(const std::string& requestJson) {
  try {
    // The logged text is the parsed request written anew, so it can differ from the received
    // bytes: members with null are missing and Booleans show as 1 and 0.
    Json request = ParseLenient(requestJson);
    MaskIn(request);
    return WriteJson(request);
  } catch (const std::exception&) {
    // An unreadable request may still hold a password: it is not written out.
    return "<nieczytelne żądanie, " + std::to_string(requestJson.size()) + " B>";
  }
}

Server::Server(ServerConfig config) : config_(std::move(config)) {}

Server::~Server() {
  // The order counts here: shutting the sockets down frees workers blocked in a read, and only
  // then can they be joined. The pipe is closed last, as a worker may still call RequestStop until
  // it ends.
  RequestStop();
  if (listenFd_ >= 0) ::close(listenFd_);
  {
    std::lock_guard<std::mutex> guard(connectionsMutex_);
    for (auto& [id, fd] : openConnections_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
  for (int fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
  }
}

// The measuring option's rows, made anew: every kind of value, texts of various lengths. A NIP
// is eight digits, a ninth chosen so that the weighted sum leaves a check digit (a remainder of
// 10 would leave none; of two neighbouring ninth digits at most one does that), and the check.
void Server::FillBenchRows(int count) {
  // Old rows go first, because the new ones use the same ids from 1 upwards. As an example of the
  // check digit, row 1 has the digits 10007919 with the weighted sum 122; its ninth digit 1 adds
  // 7, and 129 % 11 leaves 8.
  store_.db().Exec("DELETE FROM bench_row");
  store_.db().Exec(
      "INSERT INTO bench_row (id, nazwa, symbol, netto, brutto, data, zmiana, aktywny, "
      "numer_opcji, numer_uzytkownika, nip, ilosc, uwagi) "
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
      std::to_string(count) +
      "), p(x, p) AS (SELECT x, 10000000 + x * 7919 % 90000000 FROM n), "
      "s(x, p, s) AS (SELECT x, p, 6 * (p / 10000000) + 5 * (p / 1000000 % 10) + "
      "7 * (p / 100000 % 10) + 2 * (p / 10000 % 10) + 3 * (p / 1000 % 10) + "
      "4 * (p / 100 % 10) + 5 * (p / 10 % 10) + 6 * (p % 10) FROM p), "
      "d(x, p, s, d) AS (SELECT x, p, s, CASE WHEN (s + 7 * (x % 10)) % 11 = 10 "
      "THEN (x + 1) % 10 ELSE x % 10 END FROM s) "
      "SELECT (2000 << 32) + x, 'Pozycja ' || x || ' ' || substr('abcdefghijklmnop', 1 + x % "
      "16), "
      "'S' || (x * 7919 % 100000), round((x * 37 % 100000) / 100.0, 2), "
      "round((x * 37 % 100000) * 1.23 / 100.0, 2), "
      "date('2020-01-01', '+' || (x % 2000) || ' days'), 'zmiana ' || (x % 97), x % 2, "
      "1000 + x % 50, x % 300, printf('%08d%d%d', p, d, (s + 7 * d) % 11), "
      "round((x % 1000) / 10.0, 1), CASE WHEN x % 5 = 0 THEN 'Uwagi do pozycji ' || x END "
      "FROM d");
}

// A larger company for the calendar: 20 departments of 25 employees (beyond 20,000 tasks one
// more for every 40, so that a larger company's days hold as many tasks as a smaller one's), and
// the tasks spread over them, 40 an employee at most, two a working day from 1 October to 14
// December 2026. Every tenth day holds a chained order handling cut by a call at 08:00 and a
// morning's business trip (an absence), every fifth the group's two meetings. Row ids lie far
// above the seed's.
void Server::FillBenchCalendar(int tasks) {
  // SQL text rather than a number: it is pasted into the statements as the base of the new ids,
  // and its parentheses keep the shift ahead of the additions. Task days count working days w from
  // Monday 28 September 2026 as w / 5 weeks plus w % 5 days. An even employee's first task has w =
  // 3, which is 1 October; an odd employee's last has w = 55, so 77 days, which is 14 December.
  const std::string company = "(2000 << 32) + 2100000";
  // The division is rounded up so that nobody gets more than 40 tasks: 20,000 tasks need 500
  // employees and 20,001 need 501.
  const std::string employees = std::to_string(std::max(500, tasks / 40 + (tasks % 40 != 0)));
  // Names are picked by position from JSON arrays; the arrays must hold 20 entries, as x runs from
  // 0 to 19 and a missing one would give NULL.
  store_.db().Exec(
      "INSERT INTO department (id, code, name, location) "
      "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 19) "
      "SELECT " +
      company +
      " + x, "
      "json_extract('[\"ZAK\",\"LOG\",\"MAG\",\"KAD\",\"IT\",\"MKT\",\"BOK\",\"KJA\","
      "\"PRA\",\"PRB\",\"UR\",\"PRW\",\"CTR\",\"SER\",\"EKS\",\"BHP\",\"ADM\",\"LAB\","
      "\"TRA\",\"PRJ\"]', '$[' || x || ']'), "
      "json_extract('[\"Dział zakupów\",\"Logistyka\",\"Magazyn centralny\",\"Kadry i płace\","
      "\"Dział IT\",\"Marketing\",\"Obsługa klienta\",\"Kontrola jakości\","
      "\"Produkcja – zmiana A\",\"Produkcja – zmiana B\",\"Utrzymanie ruchu\","
      "\"Dział prawny\",\"Controlling\",\"Serwis terenowy\",\"Dział eksportu\","
      "\"Dział BHP\",\"Administracja\",\"Laboratorium\",\"Transport\","
      "\"Dział projektowy\"]', '$[' || x || ']'), "
      "CASE WHEN x < 10 THEN 'Warszawa, ul. Lipowa 12' ELSE 'Radom, ul. Fabryczna 7' END FROM n");
  // First names repeat every 20 and last names every 25 rows, so full names repeat after 100. A
  // first name in -a turns a last name's final -i into -a. Integer division spreads the people
  // evenly: of 500, employees 0 to 24 get department 0 and employee 25 gets department 1.
  store_.db().Exec(
      "INSERT INTO employee (id, name, position, email, phone, id_department) "
      "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < " +
      employees +
      " - 1), "
      "p(x, first, last) AS (SELECT x, "
      "json_extract('[\"Anna\",\"Piotr\",\"Katarzyna\",\"Tomasz\",\"Magdalena\","
      "\"Paweł\",\"Agnieszka\",\"Michał\",\"Joanna\",\"Krzysztof\",\"Monika\","
      "\"Marcin\",\"Aleksandra\",\"Łukasz\",\"Ewa\",\"Grzegorz\",\"Barbara\","
      "\"Jakub\",\"Zofia\",\"Andrzej\"]', '$[' || (x % 20) || ']'), "
      "json_extract('[\"Nowak\",\"Kowalczyk\",\"Mazur\",\"Krawczyk\",\"Zając\","
      "\"Król\",\"Wieczorek\",\"Jabłoński\",\"Wróbel\",\"Dudek\",\"Adamczyk\","
      "\"Pawlak\",\"Sikora\",\"Walczak\",\"Baran\",\"Michalak\",\"Szewczyk\","
      "\"Ostrowski\",\"Tomaszewski\",\"Pietrzak\",\"Marciniak\",\"Jasiński\","
      "\"Zawadzki\",\"Bąk\",\"Jakubowski\"]', '$[' || (x * 7 % 25) || ']') FROM n) "
      "SELECT " +
      company +
      " + x, "
      "CASE WHEN substr(first, -1) = 'a' AND substr(last, -1) = 'i' "
      "THEN first || ' ' || substr(last, 1, length(last) - 1) || 'a' ELSE first || ' ' || last "
      "END, "
      "CASE WHEN x % 25 = 0 THEN 'Kierownik działu' WHEN x % 5 = 0 THEN 'Starszy specjalista' "
      "ELSE 'Specjalista' END, "
      "'p' || x || '@demo.velmora.invalid', printf('600 2%02d %03d', x / 25, x % 1000), " +
      company + " + x * 20 / " + employees + " FROM p");
  // Employee e takes the tasks e*40 .. e*40+39 (k of them its own): the pair k/2 shares a day.
  store_.db().Exec(
      "INSERT INTO task (id, name, date_from, date_to, id_task_group, id_contractor, done, "
      "id_task_prototype, resources) "
      "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < " +
      std::to_string(tasks - 1) + "), t(x, e, k, w) AS (SELECT x, x / 40 % " + employees +
      ", x % 40, 3 + (x % 40 / 2) * 51 / 19 + x / 40 % "
      "2 "
      "FROM n), "
      "d(x, e, k, day) AS (SELECT x, e, k, date('2026-09-28', '+' || ((w / 5) * 7 + w % 5) || "
      "' days') FROM t), "
      "s(x, e, k, day, kind) AS (SELECT x, e, k, day, CASE WHEN k % 20 IN (0, 1) THEN 'chain' "
      "WHEN k % 10 IN (4, 5) THEN 'group' WHEN k % 20 = 12 THEN 'leave' ELSE 'task' END FROM d) "
      "SELECT " +
      company +
      " + x, "
      "CASE kind WHEN 'chain' THEN CASE WHEN k % 2 = 0 THEN 'Obsługa zamówień internetowych' "
      "ELSE 'Telefon do hurtowni' END "
      "WHEN 'group' THEN CASE WHEN k % 2 = 0 THEN 'Spotkanie zespołu' "
      "ELSE 'Spotkanie z klientem' END "
      "WHEN 'leave' THEN 'Delegacja – Radom' "
      "ELSE json_extract('[\"Przygotowanie oferty\",\"Dostawa do klienta\","
      "\"Przegląd dokumentacji\",\"Inwentaryzacja regału\",\"Szkolenie stanowiskowe\","
      "\"Rozmowa z dostawcą\",\"Kontrola zamówień\"]', '$[' || (x % 7) || ']') END, "
      "day || CASE WHEN kind = 'chain' AND k % 2 = 0 THEN ' 00:00:00' "
      "WHEN kind = 'chain' THEN ' 08:00:00' "
      "WHEN k % 2 = 0 THEN ' 09:00:00' ELSE ' 13:00:00' END, "
      "day || CASE WHEN kind = 'chain' AND k % 2 = 0 THEN ' 10:00:00' "
      "WHEN kind = 'chain' THEN ' 09:00:00' "
      "WHEN k % 2 = 0 THEN ' 11:00:00' ELSE ' 15:30:00' END, "
      "CASE WHEN kind = 'group' THEN (2000 << 32) + 2 END, "
      "CASE WHEN x % 3 = 0 THEN (2000 << 32) + 1 + x % 2 END, "
      "CASE WHEN day < '2026-11-02' AND x % 4 = 0 THEN 1 END, "
      "CASE WHEN kind = 'chain' AND k % 2 = 0 THEN (2000 << 32) + 13513 "
      "WHEN kind = 'leave' THEN (2000 << 32) + 13512 WHEN kind = 'group' THEN (2000 << 32) + 13511 "
      "END, "
      "json_array(json_object('resource', " +
      company +
      " + e, 'id_resource_definition', 1)) "
      "FROM s");
}

void Server::Start() {
  // An explicit setting wins; without one, port 1617 means extended framing and every other port
  // plain.
  framing_ = config_.framing ? *config_.framing
                             : (config_.port == 1617 ? Framing::Extended : Framing::Plain);
  if (config_.databasePath.empty()) throw std::runtime_error("no database file given");
  auto seed = config_.seedDir.empty() ? EmbeddedSeed() : ReadSeedDirectory(config_.seedDir);
  // The store must be open before the measuring rows are written into it, and both happen before
  // the listener exists, so no client sees half-filled tables.
  openReport_ = store_.Open(config_.databasePath, seed, config_.resetDatabase, config_.seededCopy);
  if (config_.benchRows > 0) FillBenchRows(config_.benchRows);
  if (config_.benchCalendarTasks > 0) FillBenchCalendar(config_.benchCalendarTasks);
  dispatcher_ = std::make_unique<Dispatcher>(store_);

  if (!config_.logPath.empty()) {
    log_.open(config_.logPath, std::ios::app);
    if (!log_) throw std::runtime_error("cannot open the request log " + config_.logPath);
  }
  // Non-blocking, so that RequestStop never hangs on a full pipe.
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string port = std::to_string(config_.port);
  int rc = ::getaddrinfo(config_.host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0)
    throw std::runtime_error("cannot resolve " + config_.host + ": " + ::gai_strerror(rc));
  std::string lastError = "no address";
  // A host name may resolve to several addresses; the first that can be bound and listened on is
  // used. Failures only leave their reason in lastError, which is reported when none works.
  for (addrinfo* a = found; a; a = a->ai_next) {
    // Non-blocking, so that a client gone between poll and accept cannot stall the accept loop.
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    // Lets a restarted server bind the port while connections of the previous run still linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) {
      listenFd_ = fd;
      break;
    }
    lastError = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0)
    throw std::runtime_error("cannot listen on " + config_.host + ":" + port + ": " + lastError);

  // The port is asked back from the system, because a configured port 0 lets the kernel choose
  // one.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
  if (bound.ss_family == AF_INET6)
    port_ = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  else
    port_ = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

namespace {

// The client's address without its port: the connections of one client share it.
std::string ClientAddress(const sockaddr_storage& peer) {
  // The buffer has the IPv6 length, which also fits IPv4. Peers of another family all share "?"
  // and so one connection count.
  char text[INET6_ADDRSTRLEN] = "?";
  if (peer.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
  else if (peer.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text,
                sizeof text);
  return text;
}

}  // namespace

void Server::RequestStop() {
  // The flag is set before the wake-up, so that whoever wakes finds it set. Delay and pacing loops
  // in the workers watch the flag as well.
  stopping_.store(true);
  if (wakePipe_[1] >= 0) {
    char c = 'x';
    // The result does not matter: if the pipe is full, it is readable already and the loop wakes
    // anyway. Nothing reads the byte, so the pipe stays readable.
    ssize_t ignored = ::write(wakePipe_[1], &c, 1);
    (void)ignored;
  }
}

void Server::Serve() {
  while (!stopping_.load()) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Looked at before the listener, so a stop wins over clients still waiting to be accepted.
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // The accepted socket does not inherit the listener's non-blocking mode on Linux, and
    // ReadFrame relies on a blocking one.
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    // A client that left between poll and accept ends here, without harm to the loop.
    if (fd < 0) continue;
    const std::string client = ClientAddress(peer);
    // Answers go out at once instead of waiting to be joined with later data.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // Finished threads are collected on each accepted connection, so the list does not grow with
    // every client ever served.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->done.load()) {
        (*it)->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    uint64_t id = 0;
    {
      std::lock_guard<std::mutex> guard(connectionsMutex_);
      if (openConnections_.size() >= static_cast<size_t>(config_.maxConnections)) {
        // Each connection holds a thread and up to a frame of memory: the count is capped.
        ::close(fd);
        std::fprintf(stderr, "a connection refused: %d are open\n", config_.maxConnections);
        continue;
      }
      // A client seen for the first time gets an entry with the count 0.
      int& fromClient = clientConnections_[client];
      if (fromClient >= config_.maxConnectionsPerClient) {
        // One client reopening connections must not take the places of all the others.
        ::close(fd);
        std::fprintf(stderr, "a connection from %s refused: %d are open from there\n",
                     client.c_str(), fromClient);
        continue;
      }
      ++fromClient;
      // Connections are keyed by a running number, since the system reuses descriptors as soon as
      // they are closed.
      id = nextConnection_++;
      openConnections_[id] = fd;
    }
    auto worker = std::make_unique<Worker>();
    // The worker lives on the heap, so this pointer holds even when the vector moves its elements.
    Worker* w = worker.get();
    w->thread = std::thread([this, fd, id, w, client] {
      ServeConnection(fd, id);
      {
        std::lock_guard<std::mutex> guard(connectionsMutex_);
        // Clients without open connections are removed, so the map holds no entry for each address
        // that ever came.
        if (--clientConnections_[client] <= 0) clientConnections_.erase(client);
      }
      // Set as the very last step: the accept loop joins on seeing it and should not have to wait.
      w->done.store(true);
    });
    workers_.push_back(std::move(worker));
  }

  {
    // A worker may shut the listener down under the same lock when a stop fault fires, so the
    // descriptor is closed and set to -1 under it.
    std::lock_guard<std::mutex> guard(connectionsMutex_);
    if (listenFd_ >= 0) {
      ::close(listenFd_);
      listenFd_ = -1;
    }
    // Shut down, not closed: each descriptor belongs to its worker, whose read now ends and which
    // closes it itself.
    for (auto& [id, fd] : openConnections_) ::shutdown(fd, SHUT_RDWR);
  }
  // The lock is released by now, because each worker needs it to take itself off the tables before
  // it ends.
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
  workers_.clear();
}

bool Server::FaultFires(int at, int requestNumber, std::atomic<bool>& fired) {
  if (at <= 0 || requestNumber != at) return false;
  if (config_.faults.repeat) return true;
  bool expected = false;
  // The flags are shared by all connections while request numbers count within one. The atomic
  // exchange lets just one connection win, so a one-time fault does not hit the client again after
  // it reconnects.
  return fired.compare_exchange_strong(expected, true);
}

void Server::Log(uint64_t connection, const char* direction, const std::string& text) {
  if (!log_.is_open()) return;
  // Workers log at the same time; the lock keeps each entry whole, and the flush leaves it on disk
  // even if the process dies soon after.
  std::lock_guard<std::mutex> guard(logMutex_);
  log_ << Timestamp() << " #" << connection << ' ' << direction << ": " << text << '\n';
  log_.flush();
}

int Server::WrongPasswordDelayMs(const ServerConfig& config, int failures) {
  if (failures <= 0 || config.wrongPasswordDelayMs <= 0) return 0;
  // The delay grows with each failure up to the maximum: 500 ms and 3 failures give 1500 ms. The
  // product is made in 64 bits, as a count may reach a million.
  const long long delay = static_cast<long long>(config.wrongPasswordDelayMs) * failures;
  return static_cast<int>(std::min<long long>(delay, config.maxWrongPasswordDelayMs));
}

int LoginFailures::Fail(const std::string& name) {
  auto found = counts_.find(name);
  if (found == counts_.end()) {
    // With no room at all nothing is remembered, and each failure counts as the first.
    if (limit_ == 0) return 1;
    // When full, the name whose last failure is oldest makes room, which bounds the memory used by
    // made-up names.
    if (counts_.size() >= limit_) {
      counts_.erase(order_.front());
      order_.pop_front();
    }
    order_.push_back(name);
    found = counts_.emplace(name, Entry{0, std::prev(order_.end())}).first;
  } else {
    // Moves the name to the recent end of the list. splice relinks the node, so the stored
    // iterator stays valid.
    order_.splice(order_.end(), order_, found->second.place);
  }
  // Beyond the longest wait a count adds nothing.
  found->second.count = std::min(found->second.count + 1, 1000000);
  return found->second.count;
}

void LoginFailures::Succeed(const std::string& name) {
  auto found = counts_.find(name);
  if (found == counts_.end()) return;
  // The list node goes first, while the map entry that knows its place still exists.
  order_.erase(found->second.place);
  counts_.erase(found);
}

int LoginFailures::Count(const std::string& name) const {
  auto found = counts_.find(name);
  return found == counts_.end() ? 0 : found->second.count;
}

// A reply without a login costs no delay, and a successful one clears the name's failures. The
// delay is only returned, so that the caller sleeps without holding the lock.
int Server::CountLogin(const Reply& reply) {
  if (!reply.login) return 0;
  std::lock_guard<std::mutex> guard(loginsMutex_);
  if (!reply.wrongPassword) {
    wrongPasswords_.Succeed(*reply.login);
    return 0;
  }
  return WrongPasswordDelayMs(config_, wrongPasswords_.Fail(*reply.login));
}

bool Server::SendAnswerWithFile(int fd, Connection& connection, const std::string& bytes,
                                size_t fileStart) {
  // 64 KiB pieces, smaller under a low rate, so that the pace is even and a logout is heard soon.
  const size_t kPiece =
      config_.fileRateKiB > 0
          ? std::clamp<size_t>(static_cast<size_t>(config_.fileRateKiB) * 1024 / 10, 1024,
                               64 * 1024)
          : 64 * 1024;
  const std::string_view all(bytes);
  // The header words and the JSON go out unpaced; the rate applies to the file part alone.
  if (!WriteAll(fd, all.substr(0, fileStart))) return false;
  const auto begun = std::chrono::steady_clock::now();
  for (size_t at = fileStart; at < all.size(); at += kPiece) {
    if (config_.fileRateKiB > 0) {
      // Paced by the bytes sent so far, so that the rate holds whatever each write costs.
      const auto due = begun + std::chrono::microseconds(static_cast<long long>(
                                   (at - fileStart) * 1000000.0 / (config_.fileRateKiB * 1024.0)));
      // Short naps instead of one long sleep, so that a stop request ends the wait within a few
      // milliseconds.
      while (std::chrono::steady_clock::now() < due && !stopping_.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pollfd ready{fd, POLLIN, 0};
    // A timeout of 0 only looks and does not wait. A closed connection also shows up here, and
    // ReadFrame then returns false.
    if (::poll(&ready, 1, 0) > 0) {
      // A client sends nothing while it is answered, unless it gives up: it logs out and goes.
      Frame request;
      FrameLimits limits;
      limits.frameTimeoutMs = config_.readTimeoutMs;
      if (!ReadFrame(fd, framing_, request, limits)) return false;
      Log(connection.id, "Q", MaskPasswords(request.json));
      // Run for its effects only; the reply is dropped, as the client is in the middle of another
      // frame.
      dispatcher_->Handle(connection, request);
      Log(connection.id, "!",
          "odpowiedź przerwana przez klienta po " + std::to_string(at - fileStart) + " B pliku");
      // With the frame unfinished, the connection cannot carry another answer, so false makes the
      // caller end it.
      return false;
    }
    if (!WriteAll(fd, all.substr(at, kPiece))) return false;
  }
  return true;
}

void Server::ServeConnection(int fd, uint64_t id) {
  Connection connection;
  connection.id = id;
  connection.framing = framing_;
  const FaultPlan& faults = config_.faults;
  int requestNumber = 0;
  try {
    FrameLimits limits;
    limits.frameTimeoutMs = config_.readTimeoutMs;
    limits.fileRateKiB = config_.uploadRateKiB;
    // Only a new connection must speak at once; a signed-in viewer may stay idle for long.
    limits.waitTimeoutMs = config_.readTimeoutMs;
    for (;;) {
      Frame request;
      if (!ReadFrame(fd, framing_, request, limits)) break;
      // From the second frame on, waiting for the first byte has no limit; a frame once begun
      // still has its own.
      limits.waitTimeoutMs = -1;
      ++requestNumber;
      Log(id, "Q",
          MaskPasswords(request.json) +
              (request.file.empty() ? ""
                                    : " [plik " + std::to_string(request.file.size()) + " B]"));
      // FaultFires takes 0 as switched off, hence the shift by one: dropAfter 0 drops the first
      // request, 2 the third.
      if (faults.dropAfter >= 0 && FaultFires(faults.dropAfter + 1, requestNumber, dropFired_)) {
        Log(id, "!", "połączenie zerwane (próba)");
        break;
      }
      if (!faults.stopOn.empty() && request.json.find(faults.stopOn) != std::string::npos) {
        Log(id, "!", "serwer zatrzymany (próba)");
        {
          // At once, not when the accept loop wakes: a client reconnecting right away must be
          // refused, not queued on a listener about to close.
          std::lock_guard<std::mutex> guard(connectionsMutex_);
          if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
        }
        RequestStop();
        break;
      }
      Reply reply = dispatcher_->Handle(connection, request);
      // Some requests get no answer; the connection goes on with the next frame.
      if (!reply.send) continue;
      // Outside the dispatcher's lock: a guesser waits, every other client is served.
      const int delayMs = faults.delayMs + CountLogin(reply);
      // Slept in steps of 10 ms so that a stop is noticed, the last one shortened: 25 ms become
      // 10, 10 and 5.
      for (int waited = 0; waited < delayMs && !stopping_.load(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, delayMs - waited)));
      }
      // Plain framing has no place for a file, so it is left out here and the file branches below
      // do not apply.
      Frame answer{std::move(reply.json),
                   framing_ == Framing::Extended ? std::move(reply.file) : std::string()};
      // Replaced before encoding, so the frame itself is well formed and only its JSON is broken.
      if (FaultFires(faults.garbageAt, requestNumber, garbageFired_))
        answer = Frame{"<to nie jest JSON> {\"id\":", ""};
      std::string bytes = EncodeFrame(framing_, answer, faults.zeroWords);
      if (log_.is_open()) {
        std::string shown = answer.json.size() > kLoggedAnswer
                                ? answer.json.substr(0, kLoggedAnswer) + "… (" +
                                      std::to_string(answer.json.size()) + " B)"
                                : answer.json;
        if (!answer.file.empty()) shown += " [plik " + std::to_string(answer.file.size()) + " B]";
        Log(id, "A", shown);
      }
      if (FaultFires(faults.cutFrameAt, requestNumber, cutFired_)) {
        // The lengths in the header still promise the whole frame, so the client waits for bytes
        // that never come until the close.
        WriteAll(fd, std::string_view(bytes).substr(0, bytes.size() / 2));
        Log(id, "!", "odpowiedź urwana w połowie ramki (próba)");
        break;
      }
      // Whatever its request number: the first answer carrying a file is cut inside the file.
      if (!answer.file.empty() && faults.cutFile && FaultFires(1, 1, cutFileFired_)) {
        // The file stands at the end of the frame, so leaving off half its size cuts inside it: of
        // 1000 bytes, 500 are missing.
        WriteAll(fd, std::string_view(bytes).substr(0, bytes.size() - answer.file.size() / 2));
        Log(id, "!", "odpowiedź urwana w połowie pliku (próba)");
        break;
      }
      if (!answer.file.empty()) {
        if (!SendAnswerWithFile(fd, connection, bytes, bytes.size() - answer.file.size())) break;
      } else if (!WriteAll(fd, bytes)) {
        break;
      }
    }
  } catch (const FrameError& e) {
    Log(id, "!", e.what());
    std::fprintf(stderr, "connection #%llu: %s\n", static_cast<unsigned long long>(id), e.what());
  } catch (const std::exception& e) {
    Log(id, "!", e.what());
    std::fprintf(stderr, "connection #%llu: %s\n", static_cast<unsigned long long>(id), e.what());
  }
  // Reached after a normal end and after both kinds of exception, so the dispatcher hears of every
  // closed connection.
  dispatcher_->ConnectionClosed(connection);
  {
    std::lock_guard<std::mutex> guard(connectionsMutex_);
    // Taken off the table before the descriptor is closed; otherwise a new connection could get
    // the same number and a stopping server would shut down the wrong one.
    openConnections_.erase(id);
  }
  ::close(fd);
}

}  // namespace demo
