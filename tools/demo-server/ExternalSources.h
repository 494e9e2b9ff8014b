#pragma once
// The external data sources that the viewer's SQL explorer and stored queries reach: each is a
// database of its own, made in memory from the SQL the seed keeps for it (srv_external_source)
// and then read-only, so that a query can neither change it nor see the company's data.

#include "Json.h"
#include "Sqlite.h"

#include <map>
#include <memory>
#include <mutex>

namespace demo {

class ExternalSources {
public:
  explicit ExternalSources(Database& company) : company_(company) {}
  // The answers of the commands "get_db_tables", "get_columns_for_table", "run_sql_query" and
  // "run_stored_sql_query"; null for any other command.
  std::optional<Json> Answer(const std::string& name, const Json& data);

private:
  // The source's database, made on first use; null when the seed has no such source.
  Database* Source(int64_t id);
  Json Tables(const Json& data);
  Json Columns(const Json& data);
  Json Run(int64_t sourceId, const std::string& sql, const Json& params);
  Json RunStored(const Json& data);

  Database& company_;
  std::mutex mutex_;
  std::map<int64_t, std::unique_ptr<Database>> sources_;
};

// The answers of "file_import_command" (the files at the paths are read, as the server's import
// would) and "file_export_command" (the rows sent, as a CSV file in the answer's file part, to be
// saved under the definition's file name); null for any other command.
std::optional<Json> FileCommandAnswer(Database& company, const std::string& name, const Json& data,
                                      bool extended, std::string& fileOut);

}  // namespace demo
