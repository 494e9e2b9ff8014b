#pragma once
// Answers one request of a connection: the system messages LOGIN, LOGOUT, ECHO and GET_DB_LIST,
// and the orders on options, files, commands and scripts. Keeps the sessions and the row locks.
// Every request runs under one lock, so that the store sees one request at a time.

#include "ExternalSources.h"
#include "Framing.h"
#include "Json.h"
#include "Store.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace demo {

// What one connection knows of its login.
struct Connection {
  uint64_t id = 0;
  Framing framing = Framing::Extended;
  bool loggedIn = false;
  int64_t sessionId = 0;
  int64_t userId = 0;
  std::string login;
  std::string company;
  int protocolLevel = 1;
};

struct Reply {
  bool send = true;  // LOGOUT is not answered: the viewer does not read its answer
  std::string json;
  std::string file;
  // A LOGIN: its login name, and whether the user or password was wrong.
  std::optional<std::string> login;
  bool wrongPassword = false;
};

class Dispatcher {
public:
  explicit Dispatcher(Store& store);

  Reply Handle(Connection& connection, const Frame& request);
  // The connection is gone: its locks are released.
  void ConnectionClosed(Connection& connection);

  // For tests: the number of rows locked now.
  size_t LockCount();

private:
  struct Lock {
    int64_t sessionId = 0;
    uint64_t connectionId = 0;
    std::string login;
    std::string since;
  };
  struct Session {
    int64_t userId = 0;
    std::string company;
  };
  using RowKey = std::pair<int64_t, int64_t>;  // option id, row id

  Json HandleSystemMessage(Connection& c, const std::string& type, const Json& request, bool& send);
  Json HandleOrder(Connection& c, const Json& order, const Json& data, const Frame& request,
                   std::string& fileOut);

  Json Login(Connection& c, const Json& data);
  void EndLogin(Connection& c);
  Json DbList();

  Json Select(Connection& c, const Json& orderData);
  Json SelectAndLock(Connection& c, const Json& orderData);
  Json Unlock(Connection& c, const Json& orderData, const Json& data);
  // {"success":1,"id":id} with what the seed adds to the option's answers of that write.
  Json WriteSuccess(int64_t optionId, std::string_view action, int64_t id);
  Json Insert(Connection& c, const Json& orderData, const Json& data, const Frame& request);
  Json Update(Connection& c, const Json& orderData, const Json& data);
  Json Delete(Connection& c, const Json& orderData, const Json& data);
  Json Commit(Connection& c, const Json& orderData, const Json& data);
  Json Print(Connection& c, const Json& orderData, const Json& data);
  Json GetFile(Connection& c, const Json& orderData, const Json& data, std::string& fileOut);
  Json Command(Connection& c, const Json& orderData, const Json& data, const Frame& request,
               std::string& fileOut);
  Json Script(Connection& c, const Json& orderData, const Json& data);

  // A lock of another session on the row, or null.
  const Lock* ForeignLock(const Connection& c, int64_t option, int64_t row) const;
  Json LockedAnswer(const Lock& lock) const;
  void ReleaseLocksOf(uint64_t connectionId);

  std::mutex mutex_;
  Store& store_;
  ExternalSources external_{store_.db()};
  std::map<RowKey, Lock> locks_;
  std::map<int64_t, Session> sessions_;
  int64_t nextSession_;
};

// The "data" of a failed answer.
Json Failure(const std::string& message, const std::string& code = "", bool userError = false);

}  // namespace demo
