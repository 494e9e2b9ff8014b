#include "Flow.h"

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "Dispatcher.h"
#include "Sqlite.h"

namespace demo {

namespace {

// The duration field and the points field of "flow_task", the data columns' fields.
constexpr int64_t kDurationField = 14004;
constexpr int64_t kPointsField = 14005;
constexpr int64_t kSymbolField = 14006;
constexpr int64_t kFlowTaskOption = 14000;
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

Json Success() { return Json{{"success", 1}}; }

int64_t Int(const Json& obj, const char* key) {
  if (!obj.is_object() || !obj.contains(key)) return 0;
  const Json& v = obj[key];
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
  if (v.is_number_float()) return static_cast<int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::optional<std::chrono::year_month_day> DateOf(const Json& data, const char* key) {
  if (!data.is_object() || !data.contains(key) || !data[key].is_string()) return std::nullopt;
  auto text = NormalizeDate(data[key].get<std::string>(), false);
  if (!text) return std::nullopt;
  const int y = std::stoi(text->substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(text->substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(text->substr(8, 2)));
  std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                   std::chrono::day{d}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string Text(const std::chrono::year_month_day& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer;
}

struct Worker {
  int64_t id = 0;
  std::string name;
  int64_t norm = 0;
};

std::vector<Worker> Workers(Database& db, int64_t workerType) {
  Statement q(db,
              "SELECT id, first_name || ' ' || last_name, daily_norm FROM srv_flow_worker "
              "WHERE ?1 = 0 OR worker_type = ?1 ORDER BY last_name, first_name");
  q.Bind(1, workerType);
  std::vector<Worker> out;
  while (q.Step()) out.push_back(Worker{q.Int(0), q.Text(1), q.Int(2)});
  return out;
}

Json PlainColumn(const std::string& name, const std::string& title, const std::string& domain,
                 bool invisible) {
  Json column = {{"name", name}, {"title", title}, {"const_column_type", 2}, {"id_domain", domain}};
  if (invisible) column["is_invisible"] = 1;
  return column;
}

Json PlainRow(const std::string& column, Json values) {
  return Json{{"row_data_type", 1}, {"col_name", column}, {"row_values", std::move(values)}};
}

// A day of the workers of a type: one column per task prototype, a duration per cell; orders
// (view type 2) also carry the points of each duration.
Json DayDefinition(Database& db, const Json& data) {
  const auto date = DateOf(data, "current_date");
  if (!date) return Failure("Nie podano dnia planu.", "BAD_REQUEST", true);
  const bool orders = Int(data, "view_type") == 2;
  const std::vector<Worker> workers = Workers(db, Int(data, "worker_type"));
  std::map<int64_t, int64_t> lineOf;
  Json names = Json::array(), ids = Json::array(), sums = Json::array();
  std::map<int64_t, std::string> absent;
  {
    Statement q(db,
                "SELECT a.id_worker, s.code FROM srv_flow_attendance a JOIN srv_flow_symbol s "
                "ON s.id = a.id_symbol WHERE a.work_date = ?1 AND s.code <> 'p'");
    q.Bind(1, Text(*date));
    while (q.Step()) absent[q.Int(0)] = q.Text(1);
  }
  Json symbols = Json::array();
  for (size_t i = 0; i < workers.size(); ++i) {
    const Worker& w = workers[i];
    lineOf[w.id] = static_cast<int64_t>(i);
    names.push_back(Json{{"row_num", i}, {"row_value", w.name}});
    ids.push_back(Json{{"row_num", i}, {"row_value", w.id}});
    // A worker away that day has no sum to reach, and the day's cells are closed.
    auto away = absent.find(w.id);
    if (away == absent.end())
      sums.push_back(Json{{"row_num", i}, {"row_value", w.norm}});
    else
      symbols.push_back(Json{{"row_num", i}, {"row_value", away->second}});
  }
  Json columns = Json::array();
  columns.push_back(PlainColumn("worker", "Pracownik", "1", false));
  columns.push_back(PlainColumn("id", "Id", "8", true));
  columns.push_back(Json{{"name", "symbol"},
                         {"title", "Symbol"},
                         {"const_column_type", 1},
                         {"id_data_field", kSymbolField},
                         {"id_domain", "1"},
                         {"id_option", kFlowTaskOption},
                         {"readonly", 1},
                         {"default_value", "p"}});
  Json rows = Json::array();
  rows.push_back(PlainRow("worker", names));
  rows.push_back(PlainRow("id", ids));
  rows.push_back(PlainRow("symbol", std::move(symbols)));
  Json hidden = Json::array();
  Statement prototypes(db, "SELECT id, name FROM srv_flow_prototype ORDER BY order_no");
  while (prototypes.Step()) {
    const int64_t prototype = prototypes.Int(0);
    const std::string name = std::to_string(prototype);
    const std::string points = "_ext_point_" + name;
    Json column = {{"name", name},           {"title", prototypes.Text(1)},
                   {"const_column_type", 1}, {"id_data_field", kDurationField},
                   {"id_domain", "161"},     {"id_option", kFlowTaskOption}};
    if (orders) column["extension_cols"] = Json::array({points});
    columns.push_back(std::move(column));
    if (orders)
      hidden.push_back(Json{{"name", points},
                            {"title", "Punkty"},
                            {"const_column_type", 1},
                            {"id_data_field", kPointsField},
                            {"id_domain", "8"},
                            {"id_option", kFlowTaskOption},
                            {"is_invisible", 1}});
    Json durations = Json::array(), pointValues = Json::array();
    Statement q(db,
                "SELECT id_worker, duration, points FROM flow_task WHERE work_date = ?1 AND "
                "id_task_prototype = ?2 ORDER BY id_worker");
    q.Bind(1, Text(*date));
    q.Bind(2, prototype);
    while (q.Step()) {
      auto line = lineOf.find(q.Int(0));
      if (line == lineOf.end()) continue;
      if (!q.IsNull(1) && q.Int(1) != 0)
        durations.push_back(Json{{"row_num", line->second}, {"row_value", q.Int(1)}});
      if (!q.IsNull(2))
        pointValues.push_back(Json{{"row_num", line->second}, {"row_value", q.Int(2)}});
    }
    rows.push_back(PlainRow(name, std::move(durations)));
    if (orders) rows.push_back(PlainRow(points, std::move(pointValues)));
  }
  for (auto& column : hidden) columns.push_back(std::move(column));
  Json answer = {{"success", 1},
                 {"row_count", workers.size()},
                 {"columns", std::move(columns)},
                 {"rows", std::move(rows)},
                 {"valid_rowsums", std::move(sums)}};
  return answer;
}

bool WorkerExists(Database& db, int64_t worker) {
  Statement q(db, "SELECT 1 FROM srv_flow_worker WHERE id = ?1");
  q.Bind(1, worker);
  return q.Step();
}

// Writes one worker's duration (and points) of a prototype on a day; 0 without points removes it.
void StoreDuration(Database& db, int64_t worker, int64_t prototype, const std::string& date,
                   int64_t duration, std::optional<int64_t> points) {
  Statement find(db,
                 "SELECT id FROM flow_task WHERE id_worker = ?1 AND id_task_prototype = ?2 AND "
                 "work_date = ?3");
  find.Bind(1, worker);
  find.Bind(2, prototype);
  find.Bind(3, date);
  const std::optional<int64_t> id =
      find.Step() ? std::optional<int64_t>(find.Int(0)) : std::nullopt;
  if (duration == 0 && !points) {
    if (id) {
      Statement remove(db, "DELETE FROM flow_task WHERE id = ?1");
      remove.Bind(1, *id);
      remove.Step();
    }
    return;
  }
  SqlValue pointValue = points ? SqlValue(*points) : SqlValue(std::monostate{});
  if (id) {
    Statement update(
        db, "UPDATE flow_task SET duration = ?1, points = coalesce(?2, points) WHERE id = ?3");
    update.Bind(1, duration);
    update.Bind(2, pointValue);
    update.Bind(3, *id);
    update.Step();
    return;
  }
  Statement next(db, "SELECT coalesce(max(id), (2000 << 32) + 14200) + 1 FROM flow_task");
  next.Step();
  const int64_t newId = next.Int(0);
  Statement insert(db,
                   "INSERT INTO flow_task (id, id_worker, id_task_prototype, work_date, duration, "
                   "points) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.BindAll({newId, worker, prototype, date, duration, pointValue});
  insert.Step();
}

Json CommitFlowData(Database& db, const Json& data) {
  const auto date = DateOf(data, "date");
  if (!date) return Failure("Nie podano dnia planu.", "BAD_REQUEST", true);
  const bool month = Int(data, "month_resolution") != 0;
  const Json tasks =
      data.contains("tasks") && data["tasks"].is_array() ? data["tasks"] : Json::array();
  Transaction transaction(db);
  int stored = 0;
  for (const Json& task : tasks) {
    const int64_t prototype = Int(task, "prototype_id");
    const int64_t duration = Int(task, "value");
    if (duration < 0 || duration > kDayMs)
      return Failure("Czas zadania w jednym dniu musi mieścić się w 24 godzinach.", "REFUSED",
                     true);
    const int64_t worker = Int(task, "resource_id");
    if (!WorkerExists(db, worker))
      return Failure("Nieznany pracownik o id " + std::to_string(worker) + ".", "REFUSED", true);
    std::chrono::year_month_day day = *date;
    if (month) {
      const std::chrono::year_month_day first{date->year(), date->month(), std::chrono::day{1}};
      day = std::chrono::sys_days{first} + std::chrono::days{Int(task, "day") - 1};
    }
    std::optional<int64_t> points;
    const std::string pointsName = "_ext_point_" + std::to_string(prototype);
    if (task.contains(pointsName)) points = Int(task, pointsName.c_str());
    StoreDuration(db, worker, prototype, Text(day), duration, points);
    ++stored;
  }
  transaction.Commit();
  Json answer = Success();
  answer["stored"] = stored;
  return answer;
}

Json CommitRange(Database& db, const Json& data) {
  const auto start = DateOf(data, "start_date");
  const auto end = DateOf(data, "end_date");
  const int64_t worker = Int(data, "worker_id");
  const int64_t symbol = Int(data, "symbol_id");
  if (!start || !end) return Failure("Podaj zakres dat.", "BAD_REQUEST", true);
  if (std::chrono::sys_days{*end} < std::chrono::sys_days{*start})
    return Failure("Data końca poprzedza datę początku.", "REFUSED", true);
  if (!WorkerExists(db, worker)) return Failure("Wybierz pracownika.", "REFUSED", true);
  Statement code(db, "SELECT code FROM srv_flow_symbol WHERE id = ?1");
  code.Bind(1, symbol);
  if (!code.Step()) return Failure("Wybierz symbol.", "REFUSED", true);
  const bool atWork = code.Text(0) == "p";
  Transaction transaction(db);
  for (auto day = std::chrono::sys_days{*start}; day <= std::chrono::sys_days{*end};
       day += std::chrono::days{1}) {
    const std::string text = Text(std::chrono::year_month_day{day});
    Statement write(db, atWork ? "DELETE FROM srv_flow_attendance WHERE id_worker = ?1 AND "
                                 "work_date = ?2 AND ?3 IS NOT NULL"
                               : "INSERT OR REPLACE INTO srv_flow_attendance (id_worker, "
                                 "work_date, id_symbol) VALUES (?1, ?2, ?3)");
    write.BindAll({worker, text, symbol});
    write.Step();
  }
  transaction.Commit();
  return Success();
}

Json AbsenceData(Database& db, const Json& data) {
  const auto date = DateOf(data, "date");
  const int64_t worker = Int(data, "worker_id");
  Statement w(db, "SELECT leave_to_use FROM srv_flow_worker WHERE id = ?1");
  w.Bind(1, worker);
  if (!w.Step() || !date) return Failure("Nieznany pracownik.", "REFUSED", true);
  Statement used(db,
                 "SELECT count(*) FROM srv_flow_attendance a JOIN srv_flow_symbol s ON s.id = "
                 "a.id_symbol WHERE a.id_worker = ?1 AND s.code = 'U' AND "
                 "substr(a.work_date, 1, 4) = ?2");
  used.Bind(1, worker);
  used.Bind(2, Text(*date).substr(0, 4));
  used.Step();
  Json answer = Success();
  answer["leave_to_use"] = w.Int(0);
  answer["leave_used"] = used.Int(0);
  return answer;
}

}  // namespace

bool IsFlowCommand(const std::string& name) {
  return name == "request_flow_edit_definition_command" || name == "commit_flow_data_command" ||
         name == "commit_range_values_command" || name == "get_worker_absence_data_command";
}

Json FlowCommand(Store& store, const std::string& name, const Json& data) {
  Database& db = store.db();
  if (name == "request_flow_edit_definition_command") {
    const int64_t view = Int(data, "view_type");
    if (view == 1 || view == 2) return DayDefinition(db, data);
    return Failure("Ten widok planu nie jest dostępny na serwerze demonstracyjnym.", "NO_VIEW",
                   true);
  }
  if (name == "commit_flow_data_command") return CommitFlowData(db, data);
  if (name == "commit_range_values_command") return CommitRange(db, data);
  return AbsenceData(db, data);
}

}  // namespace demo
