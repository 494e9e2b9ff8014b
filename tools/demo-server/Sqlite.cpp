/*
 * Turns SQLite C calls into objects that release their handles and throw SqlError when opening,
 * preparing, binding, stepping or executing fails. A Database owns the connection; a Statement
 * compiles one SQL text against it, takes its values, steps through rows and hands out columns; a
 * Transaction brackets several such calls. Statements and transactions hold a reference to their
 * Database, so it must outlive them. Connections are opened without SQLite's own mutex, so callers
 * must keep two threads from using one at the same time.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace demo {

Database::Database(const std::string& path) { Open(path); }

Database::~Database() { Close(); }

void Database::Open(const std::string& path) {
  Close();
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle that carries the error text, so the message is
    // copied before Close frees it; a null handle means that not even that could be allocated.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Close();
    throw SqlError("cannot open the database " + path + ": " + message);
  }
  // A locked database is retried for up to 5000 ms before a call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 1);
}

void Database::OpenReadOnly(const std::string& path) {
  Close();
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Close();
    throw SqlError("cannot open the database " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 1);
}

void Database::Close() {
  if (db_) {
    // With statements still unfinalized, this form defers the real close until the last of them is
    // finalized.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// Statements before a failing one keep their effect unless a transaction surrounds the call.
void Database::Exec(const std::string& sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw SqlError(message);
  }
}

bool Database::TableExists(std::string_view table) {
  Statement st(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  st.Bind(1, std::string(table));
  return st.Step();
}

std::vector<std::string> Database::ColumnsOf(std::string_view table) {
  std::vector<std::string> out;
  Statement st(*this, "SELECT name FROM pragma_table_info(?)");
  st.Bind(1, std::string(table));
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

int64_t Database::Changes() const { return sqlite3_changes(db_); }

// Prepares each statement without running it, so SQLite finds the boundaries, even around
// semicolons inside literals. The schema must already fit: in "CREATE TABLE t(a); INSERT INTO t
// VALUES(1)" the second statement throws, as t does not exist yet.
std::vector<std::string> Database::SplitStatements(const std::string& sql) {
  std::vector<std::string> out;
  const char* rest = sql.c_str();
  while (*rest) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, rest, -1, &stmt, &tail) != SQLITE_OK)
      throw SqlError(LastError(), rest);
    // A stretch of only blanks or comments yields no statement and is skipped.
    if (stmt) out.emplace_back(rest, static_cast<size_t>(tail - rest));
    sqlite3_finalize(stmt);
    if (tail == rest) break;
    rest = tail;
  }
  return out;
}

std::string Database::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

Statement::Statement(Database& db, const std::string& sql) : db_(db), sql_(sql) {
  int rc =
      sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw SqlError(db.LastError(), sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (const auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    // SQLite takes its own copy, so the value may go away before Step. The explicit length keeps
    // embedded zero bytes.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw SqlError(db_.LastError() + " while binding", sql_);
}

void Statement::BindAll(const std::vector<SqlValue>& values, int first) {
  for (size_t i = 0; i < values.size(); ++i) Bind(first + static_cast<int>(i), values[i]);
}

void Statement::BindBlob(int index, std::string_view bytes) {
  int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw SqlError(db_.LastError() + " while binding", sql_);
}

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

std::string Statement::ParameterName(int index) const {
  const char* name = sqlite3_bind_parameter_name(stmt_, index);
  // A plain "?" has no name and gives an empty string; ":id" gives "id".
  if (!name || !*name) return {};
  return std::string(name + 1);
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqlError(db_.LastError(), sql_);
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // Resetting alone keeps the old values; after clearing, a parameter not bound again reads as
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }
bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
int Statement::ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::Text(int column) const {
  // The pointer is fetched before the length, since fetching may convert the value. NULL and empty
  // text both come out empty; OptText tells them apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::string_view Statement::TextView(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

std::string Statement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? std::string(name) : std::string();
}

std::optional<std::string> Statement::OptText(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Text(column);
}

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not at
// the first write. It cannot be nested: a second BEGIN on the connection throws.
Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {}
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
  done_ = true;
}

}  // namespace demo
