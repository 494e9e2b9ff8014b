#pragma once
// A thin RAII layer over the SQLite C interface.

#include "Where.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace demo {

// what() names the statement too, for the server's own log; DatabaseMessage() alone may travel
// to a client.
struct SqlError : std::runtime_error {
  explicit SqlError(const std::string& message, const std::string& statement = {})
      : std::runtime_error(statement.empty() ? message : message + " in: " + statement),
        databaseMessage(message) {}
  const std::string& DatabaseMessage() const { return databaseMessage; }

private:
  std::string databaseMessage;
};

class Database {
public:
  Database() = default;
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Open(const std::string& path);
  // Opens an existing file for reading only; throws SqlError when it cannot.
  void OpenReadOnly(const std::string& path);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }

  // Runs one or more statements without results.
  void Exec(const std::string& sql);
  bool TableExists(std::string_view table);
  std::vector<std::string> ColumnsOf(std::string_view table);
  int64_t Changes() const;
  std::string LastError() const;
  // The single statements of a text of several, in order.
  std::vector<std::string> SplitStatements(const std::string& sql);

private:
  sqlite3* db_ = nullptr;
};

class Statement {
public:
  Statement(Database& db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds by position, starting at 1.
  void Bind(int index, const SqlValue& value);
  void BindAll(const std::vector<SqlValue>& values, int first = 1);
  void BindBlob(int index, std::string_view bytes);
  int ParameterCount() const;
  std::string ParameterName(int index) const;  // without its leading ':', '@' or '$'

  // Advances; true while a row is available.
  bool Step();
  void Reset();

  int ColumnCount() const;
  bool IsNull(int column) const;
  int ColumnType(
      int column) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  // The text in the statement's own buffer, valid until the next step.
  std::string_view TextView(int column) const;
  std::string ColumnName(int column) const;
  std::optional<std::string> OptText(int column) const;

private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
};

// BEGIN on construction, ROLLBACK unless Commit was called.
class Transaction {
public:
  explicit Transaction(Database& db);
  ~Transaction();
  void Commit();

private:
  Database& db_;
  bool done_ = false;
};

}  // namespace demo
