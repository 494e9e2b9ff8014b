#pragma once
// The demo company's data in SQLite: seeding, rows of options as the viewer reads them, writes
// with the checks a server makes, and the server's own tables (companies, users' passwords,
// script and command answers). Not thread-safe: the dispatcher serialises every call.

#include "Catalog.h"
#include "Json.h"
#include "Seed.h"
#include "Sqlite.h"
#include "Where.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Rows of the company get ids from package 2000 on, so that the viewer never counts them as
// predefined data, whatever the company number.
constexpr int64_t kFirstCompanyRowId = (int64_t{2000} << 32) + 1;

// A request that the data refuses (a bad value, a missing required value, a row still in use);
// the message is for the user.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Company {
  std::string number;
  std::string name;
  bool demo = false;
  bool needRegister = false;
  bool existingBase = false;
  bool unlisted = false;
};

struct UserRecord {
  int64_t id = 0;
  std::string login;
  std::string password;
  int64_t group = 0;
  bool inactive = false;
};

struct CommandDef {
  int64_t id = 0;
  std::string name;
  int64_t option = 0;
  std::string answer;  // the "data" object of the answer, as JSON text
  std::string sql;     // optional statements run for the command
};

struct FileContent {
  std::string fileName;
  std::string bytes;
};

struct OpenReport {
  bool seeded = false;
  // Filled by copying a database seeded before from the same seed.
  bool copied = false;
  std::string backup;  // where a database seeded from an older seed was moved, when it was
};

class Store {
public:
  // Opens the database, seeding it when it is new, when reset is asked, or when it was filled
  // from another seed (the old file is then kept beside it with ".bak" appended). A database to
  // be seeded is copied from `seededCopy` instead when that file was filled from the same seed.
  OpenReport Open(const std::string& path, const std::vector<SeedFile>& seed, bool reset,
                  const std::string& seededCopy = {});

  const Catalog& catalog() const { return catalog_; }
  Database& db() { return db_; }

  // The listed companies; with the unlisted ones too, for signing in by number.
  std::vector<Company> Companies(bool withUnlisted = false);
  // The system parameters in which the company differs from the data every company shares:
  // name -> value as "sys_param" keeps it (JSON text).
  std::map<std::string, std::string> CompanyParams(const std::string& company);
  std::optional<UserRecord> FindUser(std::string_view login);

  // Rows keyed by their decimal id, each with "id" and its non-empty values.
  Json SelectRows(const OptionDef& option, const SqlCondition& where, int64_t limit = -1,
                  int64_t offset = 0);
  // The same rows as compact JSON text, as WriteJson writes SelectRows' answer: a large select
  // makes no JSON tree.
  std::string SelectRowsJson(const OptionDef& option, const SqlCondition& where, int64_t limit = -1,
                             int64_t offset = 0);
  int64_t CountRows(const OptionDef& option, const SqlCondition& where);
  std::vector<int64_t> SelectIds(const OptionDef& option, const SqlCondition& where);
  bool RowExists(const OptionDef& option, int64_t id);
  // Rows locked by the "lock_row" command (table srv_row_lock, made by the seed that defines the
  // command): a select marks them with "_row_info":{"locked":1} (and "_lock_source" when a
  // register's change locked them), and writes refuse them.
  bool RowLocked(int64_t optionId, int64_t id);

  // Writes. A row is an object of values keyed by field name, as the viewer sends it.
  int64_t InsertRow(int64_t optionId, const Json& row, const std::string* file,
                    const std::string& fileName);
  // Replaces the row's values: a field the row does not carry is empty, since the viewer leaves
  // empty values out; calculated fields are kept.
  void UpdateRow(int64_t optionId, int64_t id, const Json& row);
  // Deletes the row with the rows of its sub-tables; refuses a row that other rows refer to.
  void DeleteRow(int64_t optionId, int64_t id);
  void MarkCommitted(int64_t optionId, int64_t id);
  void MarkPrinted(int64_t optionId, int64_t id, const std::string& printWay);
  std::optional<FileContent> ReadFile(int64_t optionId, int64_t id);

  // The "sql_where" of a view; nothing when the view does not exist.
  std::optional<std::string> ViewWhere(int64_t viewId);
  // The column whose values a pivot of the view's filter spreads over periods; empty when the
  // view's filter names none.
  std::string ViewPivotValueColumn(int64_t viewId);
  // The script's fixed answer, or the one its "sql" computes from the request's data (":data"
  // the data object as JSON text, any other parameter the data member of that name).
  std::optional<std::string> ScriptAnswer(int64_t scriptId, const Json& data);
  // Members that the option's successful write of that kind ("insert", "update", "delete",
  // "commit") adds to its answer (srv_write_answer, when the seed has it): an object or null.
  Json WriteAnswerExtras(int64_t optionId, std::string_view action);
  std::optional<CommandDef> FindCommand(int64_t id, std::string_view name);
  // Whether the command's SQL runs once for each row it is given (it names :id_row).
  bool CommandRunsPerRow(const CommandDef& command);
  // A command that runs once for each row, given none.
  bool CommandLacksRows(const CommandDef& command, const Json& payload);
  // Runs the command's statements with its parameters bound by name (":id_row" once for every
  // row of "_sys_id_row", ":id_user" for the user); returns the rows it ran for.
  std::vector<int64_t> RunCommandSql(const CommandDef& command, const Json& payload,
                                     int64_t userId);

private:
  // Locked row -> its "_row_info".
  std::map<int64_t, Json> LockedRows(int64_t optionId);

  void Seed(const std::vector<SeedFile>& seed);
  void RequireServerTables();
  void ReloadCatalog();
  int64_t NextId(const OptionDef& option);
  void DeleteRowInner(const OptionDef& option, int64_t id, int depth);
  void AfterWrite(int64_t optionId);

  Database db_;
  Catalog catalog_;
};

// Converts one value of a request to what its column stores; throws ValueError.
SqlValue ConvertValue(const ColumnDef& column, const Json& value);
// An amount as the viewer writes it: "." as separator, at most 4 decimals, no trailing zeros.
std::string FormatAmount(double value);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn[:ss]" (optionally between single quotes) to the stored form;
// nothing when the text is not such a date.
std::optional<std::string> NormalizeDate(std::string_view text, bool withTime);

}  // namespace demo
