/*
 * Answers the commands on external data sources and the two file commands. Answer picks a handler
 * by the command's name while holding the mutex, and the handlers get their database from Source,
 * which builds it in memory once and keeps it in sources_. A stored query takes its text and
 * source from the company database and then runs through Run, the same path as a query typed by
 * the user. FileCommandAnswer stands apart and keeps no state: it counts the lines of files to
 * import, or builds a CSV text from the rows it was sent. A nullopt from either entry point means
 * that the command is not one of theirs.
 */
#include "ExternalSources.h"

#include <sqlite3.h>
#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace demo {

namespace {

// What the user asked wrongly (an unknown source, two statements) is a user error; what the
// database refused is the server's error, reported with the database's own words.
Json Failed(const std::string& message, const std::string& details = {}, bool userError = true) {
  // The code is DB_ERROR in both cases, so only the presence of user_error tells a user's mistake
  // from a refusal by the database.
  Json data = {{"success", false}, {"msg", message}, {"msg_code", "DB_ERROR"}};
  if (userError) data["user_error"] = 1;
  if (!details.empty()) data["msg_err_details"] = details;
  return data;
}

// Takes an integer or a text that starts with one ("12" gives 12). A missing key, another type, an
// unreadable text or one out of range gives 0, which RunStored reads as "not given".
int64_t IdOf(const Json& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return 0;
  const Json& v = data[key];
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// A value that is not a text is given as its JSON: 5 becomes "5", true becomes "true". A missing
// key gives an empty text.
std::string TextOf(const Json& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return {};
  const Json& v = data[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string Quoted(const std::string& name) {
  std::string text = "\"";
  for (char ch : name) {
    if (ch == '"') text += '"';
    text += ch;
  }
  return text + "\"";
}

}  // namespace

// The lock is held for the whole command, since sources_ and the databases in it are shared. The
// private methods rely on it and take no lock themselves; the mutex is not recursive, so none of
// them may call Answer.
std::optional<Json> ExternalSources::Answer(const std::string& name, const Json& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name == "get_db_tables") return Tables(data);
  if (name == "get_columns_for_table") return Columns(data);
  if (name == "run_sql_query")
    return Run(IdOf(data, "id_external_data_source"), TextOf(data, "sql"), Json::object());
  if (name == "run_stored_sql_query") return RunStored(data);
  return std::nullopt;
}

Database* ExternalSources::Source(int64_t id) {
  // The map owns the database and no entry is erased here, so the pointer outlives the call and
  // later requests for the same id skip the setup.
  if (auto found = sources_.find(id); found != sources_.end()) return found->second.get();
  if (!company_.TableExists("srv_external_source")) return nullptr;
  std::string setup;
  {
    Statement st(company_, "SELECT setup_sql FROM srv_external_source WHERE id = ?");
    st.Bind(1, id);
    if (!st.Step()) return nullptr;
    setup = st.Text(0);
  }
  auto db = std::make_unique<Database>(":memory:");
  db->Exec(setup);
  db->Exec("PRAGMA query_only = ON");
  // Kept only now, so that a setup that throws leaves no half-made source in the map and the next
  // request starts afresh.
  return (sources_[id] = std::move(db)).get();
}

Json ExternalSources::Tables(const Json& data) {
  Database* db = Source(IdOf(data, "id_external_data_source"));
  if (!db) return Failed("Nieznane źródło danych.");
  Json names = Json::array();
  // Ordered by rowid, the tables come in the order in which the schema holds them, not by name.
  Statement st(*db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  while (st.Step()) names.push_back(st.Text(0));
  return Json{{"success", 1}, {"tables", names}};
}

Json ExternalSources::Columns(const Json& data) {
  Database* db = Source(IdOf(data, "id_external_data_source"));
  if (!db) return Failed("Nieznane źródło danych.");
  const std::string table = TextOf(data, "table");
  Json columns = Json::array();
  Statement st(*db, "PRAGMA table_info(" + Quoted(table) + ")");
  // The columns of table_info are 1 the name, 2 the type, 3 the not-null flag, 4 the default's SQL
  // text and 5 the place in the primary key. That place counts from 1, so the second column of a
  // composite key holds 2 and is still sent as 1.
  while (st.Step()) {
    Json column = {{"name", st.Text(1)}, {"data_type", st.Text(2)}};
    if (st.Int(5) != 0) column["primary_key"] = 1;
    if (st.Int(3) != 0) column["not_null"] = 1;
    if (!st.IsNull(4)) column["default_value"] = st.Text(4);
    columns.push_back(std::move(column));
  }
  // SQLite answers table_info for an unknown table with no rows rather than an error, so an empty
  // list is how a wrong name shows.
  if (columns.empty()) return Failed("Brak tabeli " + table + ".");
  return Json{{"success", 1}, {"columns", columns}};
}

// Runs one statement and reads its whole result before building the answer, because whether a
// column is an amount is known only after its last row.
Json ExternalSources::Run(int64_t sourceId, const std::string& sql, const Json& params) {
  Database* db = Source(sourceId);
  if (!db) return Failed("Nieznane źródło danych.");
  try {
    if (db->SplitStatements(sql).size() != 1)
      return Failed("Można wykonać tylko jedno zapytanie naraz.");
    Statement st(*db, sql);
    // Parameters count from 1 and are bound as text, under the name the statement gives them. One
    // that params does not hold stays unbound, which SQLite reads as NULL.
    for (int i = 1; i <= st.ParameterCount(); ++i) {
      const std::string name = st.ParameterName(i);
      if (params.is_object() && params.contains(name))
        st.Bind(i, SqlValue(TextOf(params, name.c_str())));
    }
    // A column named "id" gives the rows their ids, else they are counted. A column of numbers
    // with a fraction among them is an amount, sent as numbers; every other column as text.
    const int count = st.ColumnCount();
    // The name must be exactly "id", in lower case; if several columns bear it, the last one
    // counts.
    int idColumn = -1;
    for (int c = 0; c < count; ++c)
      if (st.ColumnName(c) == "id") idColumn = c;
    // Each column starts as "no fraction seen" and "nothing but numbers seen", and the rows can
    // only overturn that. NULLs change neither, so a column of NULLs alone ends as text.
    std::vector<bool> amounts(size_t(count), false), numbers(size_t(count), true);
    std::vector<std::pair<int64_t, std::vector<std::optional<std::string>>>> read;
    std::vector<std::vector<double>> values;
    int64_t counted = 0;
    while (st.Step()) {
      ++counted;
      // A row whose id is NULL falls back to its place in the result, counted from 1.
      const int64_t rowId = idColumn >= 0 && !st.IsNull(idColumn) ? st.Int(idColumn) : counted;
      std::vector<std::optional<std::string>> texts(static_cast<size_t>(count));
      std::vector<double> row(size_t(count), 0);
      for (int c = 0; c < count; ++c) {
        if (st.IsNull(c)) continue;
        texts[size_t(c)] = st.Text(c);
        const int type = st.ColumnType(c);
        if (type == SQLITE_FLOAT) amounts[size_t(c)] = true;
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
          row[size_t(c)] = st.Real(c);
        else
          numbers[size_t(c)] = false;
      }
      read.emplace_back(rowId, std::move(texts));
      values.push_back(std::move(row));
    }
    Json fields = Json::array();
    for (int c = 0; c < count; ++c) {
      const std::string name = st.ColumnName(c);
      // An amount needs at least one fraction and no text: 1 and 2.5 are sent as numbers, 1 and 2
      // as texts, 2.5 and "x" as texts. The id column is left out of this.
      amounts[size_t(c)] = amounts[size_t(c)] && numbers[size_t(c)] && c != idColumn;
      fields.push_back(Json{{"id", c + 1},
                            {"fieldname", name},
                            {"title", name},
                            {"id_sys_const_item-domain", amounts[size_t(c)] ? 12 : 1}});
    }
    Json rows = Json::object();
    for (size_t r = 0; r < read.size(); ++r) {
      Json row = {{"id", read[r].first}};
      for (int c = 0; c < count; ++c) {
        const std::optional<std::string>& text = read[r].second[size_t(c)];
        // A NULL is sent as a missing member, and the id is already in the row.
        if (c == idColumn || !text) continue;
        if (amounts[size_t(c)])
          row[st.ColumnName(c)] = values[r][size_t(c)];
        else
          row[st.ColumnName(c)] = *text;
      }
      // Rows are keyed by their id, so of two rows with the same id the later one stands.
      rows[std::to_string(read[r].first)] = std::move(row);
    }
    return Json{{"success", 1},
                {"tables", Json::array({Json{{"sys_field", fields}, {"rows", rows}}})}};
  } catch (const SqlError& error) {
    // Errors of the SQL itself and writes that query_only refuses end here, without user_error.
    return Failed("Nieudane wykonanie zapytania.", error.DatabaseMessage(), false);
  }
}

Json ExternalSources::RunStored(const Json& data) {
  const int64_t queryId = IdOf(data, "id_external_source_query");
  std::string sql;
  int64_t sourceId = 0;
  {
    Statement st(company_,
                 "SELECT sql, id_sys_external_data_source FROM sys_external_query WHERE id = ?");
    st.Bind(1, queryId);
    if (!st.Step()) return Failed("Nieznane zapytanie.");
    sql = st.Text(0);
    sourceId = st.Int(1);
  }
  // A source chosen in the request goes before the one stored with the query.
  if (const int64_t chosen = IdOf(data, "id_external_data_source"); chosen != 0) sourceId = chosen;
  return Run(sourceId, sql, data.contains("params") ? data["params"] : Json::object());
}

}  // namespace demo

namespace demo {

namespace {

// A CSV field: quoted when it holds the separator, a quote or a line break.
std::string CsvField(const std::string& text) {
  // Most texts pass unchanged; a;b becomes "a;b", and a quote inside a quoted field is doubled.
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

// A text goes without the quotes that dump would put around it, and a null becomes an empty field.
std::string ValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

}  // namespace

std::optional<Json> FileCommandAnswer(Database& company, const std::string& name, const Json& data,
                                      bool extended, std::string& fileOut) {
  if (name == "file_import_command") {
    const Json paths = data.is_object() && data.contains("file_path") ? data["file_path"] : Json();
    if (!paths.is_array() || paths.empty()) return Failed("Nie wskazano plików do importu.");
    int64_t lines = 0;
    // One total is kept for all the files. A last line without a line break still counts, so
    // "a\nb" and "a\nb\n" both give 2. The first file that cannot be opened ends the command.
    for (const Json& path : paths) {
      std::ifstream in(ValueText(path), std::ios::binary);
      if (!in) return Failed("Nie można odczytać pliku " + ValueText(path) + ".");
      std::string line;
      while (std::getline(in, line)) ++lines;
    }
    return Json{{"success", 1},
                {"msg", "Zaimportowano pliki: " + std::to_string(paths.size()) +
                            " (wierszy: " + std::to_string(lines) + ")."}};
  }
  if (name == "file_export_command") {
    // The CSV travels in the file part of the answer, which needs extended frames, so this is
    // settled before the definition is looked up.
    if (!extended)
      return Json{{"success", false},
                  {"msg", "Pliki są przesyłane tylko w ramkach rozszerzonych (port 1617)."},
                  {"msg_code", "NEEDS_EXTENDED_FRAMING"}};
    const int64_t id = IdOf(data, "id_sys_file_export");
    std::string fileName;
    {
      Statement st(company, "SELECT file_name FROM sys_file_export WHERE id = ?");
      st.Bind(1, id);
      if (!st.Step()) return Failed("Brak definicji eksportu " + std::to_string(id) + ".");
      fileName = st.Text(0);
    }
    if (fileName.empty()) fileName = "eksport.csv";
    // The rows sent, their own members (not the viewer's "_" ones) as columns.
    const Json rows = data.is_object() && data.contains("_sys_row") ? data["_sys_row"] : Json();
    std::vector<std::string> columns;
    std::vector<Json> list;
    // The rows may come as an array or as an object keyed by id; iterating either gives the rows
    // themselves.
    if (rows.is_array() || rows.is_object())
      for (const Json& row : rows) list.push_back(row);
    // The columns are the union of the rows' members in the order first met: rows with a, b and
    // then b, c give a, b, c.
    for (const Json& row : list)
      if (row.is_object())
        for (auto it = row.begin(); it != row.end(); ++it)
          if (!it.key().empty() && it.key()[0] != '_' &&
              std::find(columns.begin(), columns.end(), it.key()) == columns.end())
            columns.push_back(it.key());
    std::string csv;
    for (size_t i = 0; i < columns.size(); ++i) csv += (i ? ";" : "") + CsvField(columns[i]);
    csv += "\r\n";
    for (const Json& row : list) {
      // A row without a column's member still writes an empty field, which keeps the later fields
      // under their headings.
      for (size_t i = 0; i < columns.size(); ++i)
        csv += (i ? ";" : "") + CsvField(row.is_object() && row.contains(columns[i])
                                             ? ValueText(row[columns[i]])
                                             : std::string());
      csv += "\r\n";
    }
    fileOut = csv;
    return Json{{"success", 1},
                {"msg", "Wyeksportowano wierszy: " + std::to_string(list.size()) + "."},
                {"_save_filename", fileName}};
  }
  return std::nullopt;
}

}  // namespace demo
