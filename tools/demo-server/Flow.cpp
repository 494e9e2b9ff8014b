/*
 * Serves the planning grids and the invoices' edit sheet: it builds their columns and cells from
 * the database, and writes back the cells the user changed. IsFlowCommand tells whether a name
 * belongs here and has to be asked first, since FlowCommand treats a name it does not match as the
 * absence query. FlowCommand then picks a definition by view_type, or one of the commit functions.
 * Nothing is kept in memory between calls. The commit functions write inside one Transaction and
 * reach Commit only when every task or row has passed its checks, so a Failure on the way returns
 * without committing.
 */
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
// The SQL below goes by the names of tables and columns; these field and option ids only travel in
// the column definitions, as id_data_field and id_option.
constexpr int64_t kPointsField = 14005;
constexpr int64_t kSymbolField = 14006;
constexpr int64_t kFlowTaskOption = 14000;
constexpr int64_t kBudgetOption = 18500;
constexpr int64_t kAmountField = 18505;
// The invoices' payment term and remarks, the fields an edit sheet of invoices changes.
constexpr int64_t kInvoiceOption = 1004;
constexpr int64_t kDueDateField = 100404;
constexpr int64_t kNotesField = 100414;
// Durations are kept in milliseconds, so a day is 86400000, the longest duration CommitFlowData
// takes for one cell.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// The sys_command of the invoices' edit sheet (33_flow.sql), called by its name.
const char* const kInvoiceSheetCommand = "Arkusz płatności faktur";

Json Success() { return Json{{"success", 1}}; }

// Reads a number leniently: a fraction is cut (2.9 gives 2), a text is read up to its first
// character that is no digit ("12" gives 12), and a missing, null or unreadable value gives 0. A
// caller that must tell 0 from "not sent" has to check contains first, as CommitFlowData does for
// the points.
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

// A worker or a symbol: the planning tables know it by the low word of the row id the lookups
// (2:33, 2:40) give, whose high word is the company's.
int64_t PlanId(const Json& obj, const char* key) { return Int(obj, key) & 0xFFFFFFFF; }

// The row id a worker's line hands the viewer: the lookups' whole id, so that a window opened from
// the line (the range of symbols) finds the worker in the workers' list by it.
int64_t WorkerRowId(int64_t planId) { return (int64_t{2000} << 32) + planId; }

// Gives nothing for a missing key, a value that is not a text, a text that NormalizeDate refuses,
// or a day that the calendar does not have, such as 2025-02-30. The fixed positions rely on
// NormalizeDate putting the year, month and day first, as YYYY-MM-DD.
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

// The zero padding matters: the result is compared with work_date as text, and callers cut its
// first 4 characters for the year or its first 7 for the month.
std::string Text(const std::chrono::year_month_day& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer;
}

// The id here is the plan's short one, as the planning tables hold it; WorkerRowId turns it into
// the one sent to the viewer. BudgetDefinition uses id 0 for the team's line.
struct Worker {
  int64_t id = 0;
  std::string name;
  int64_t norm = 0;
};

// Type 0 takes all workers, and it is also what a request without worker_type gives. The place of
// a worker in this list becomes the row_num of the grid line, so all cells of one answer must be
// built from the same list.
std::vector<Worker> Workers(Database& db, int64_t workerType) {
  Statement q(db,
              "SELECT id, first_name || ' ' || last_name, daily_norm FROM srv_flow_worker "
              "WHERE ?1 = 0 OR worker_type = ?1 ORDER BY last_name, first_name");
  q.Bind(1, workerType);
  std::vector<Worker> out;
  while (q.Step()) out.push_back(Worker{q.Int(0), q.Text(1), q.Int(2)});
  return out;
}

// A column tied to no data field: type 2, without id_data_field and id_option. The columns that
// hold a field of an option are built with type 1 and both ids.
Json PlainColumn(const std::string& name, const std::string& title, const std::string& domain,
                 bool invisible) {
  Json column = {{"name", name}, {"title", title}, {"const_column_type", 2}, {"id_domain", domain}};
  if (invisible) column["is_invisible"] = 1;
  return column;
}

// The grids send their cells by column, not by line: each entry names a column and lists its
// {row_num, row_value} pairs. A line without a pair is an empty cell, so builders simply leave out
// what is not there.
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
  // Leads from a worker's id to the row_num of the line, for the task rows that are read further
  // down.
  std::map<int64_t, int64_t> lineOf;
  Json names = Json::array(), ids = Json::array(), sums = Json::array();
  // Holds only the workers with a symbol other than "p" that day; a worker missing here counts as
  // at work.
  std::map<int64_t, std::string> absent;
  {
    Statement q(db,
                "SELECT a.id_worker, s.code FROM srv_flow_attendance a JOIN srv_flow_symbol s "
                "ON s.id = a.id_symbol WHERE a.work_date = ?1 AND s.code <> 'p'");
    q.Bind(1, Text(*date));
    while (q.Step()) absent[q.Int(0)] = q.Text(1);
  }
  // Gets an entry only for the absent workers; for the others the symbol column's default_value
  // "p" stands in.
  Json symbols = Json::array();
  for (size_t i = 0; i < workers.size(); ++i) {
    const Worker& w = workers[i];
    lineOf[w.id] = static_cast<int64_t>(i);
    names.push_back(Json{{"row_num", i}, {"row_value", w.name}});
    ids.push_back(Json{{"row_num", i}, {"row_value", WorkerRowId(w.id)}});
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
  // The points columns are collected apart and appended after the last visible column, so that
  // they do not come between the prototypes.
  Json hidden = Json::array();
  Statement prototypes(db, "SELECT id, name FROM srv_flow_prototype ORDER BY order_no");
  while (prototypes.Step()) {
    // The prototype's id is the column's name, and the points column is named after it: prototype
    // 7 gives "7" and "_ext_point_7". CommitFlowData builds the same name to find the points in a
    // task, so the two must change together.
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
      // The query reads the tasks of all workers, while the grid may show one type only; a worker
      // without a line is passed over.
      if (line == lineOf.end()) continue;
      // A duration of 0 is left as an empty cell. The points are tested apart from it, so a row
      // with points and no duration still hands them over.
      if (!q.IsNull(1) && q.Int(1) != 0)
        durations.push_back(Json{{"row_num", line->second}, {"row_value", q.Int(1)}});
      if (!q.IsNull(2))
        pointValues.push_back(Json{{"row_num", line->second}, {"row_value", q.Int(2)}});
    }
    rows.push_back(PlainRow(name, std::move(durations)));
    if (orders) rows.push_back(PlainRow(points, std::move(pointValues)));
  }
  // The columns are moved out of hidden, which is not used after this.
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
  // Looks for the worker's row of that prototype and day first, so that saving a cell again
  // changes the row instead of adding a second one.
  Statement find(db,
                 "SELECT id FROM flow_task WHERE id_worker = ?1 AND id_task_prototype = ?2 AND "
                 "work_date = ?3");
  find.Bind(1, worker);
  find.Bind(2, prototype);
  find.Bind(3, date);
  const std::optional<int64_t> id =
      find.Step() ? std::optional<int64_t>(find.Int(0)) : std::nullopt;
  // Points that were sent, even as 0, keep the row; it goes only when there is neither a duration
  // nor a points value.
  if (duration == 0 && !points) {
    if (id) {
      Statement remove(db, "DELETE FROM flow_task WHERE id = ?1");
      remove.Bind(1, *id);
      remove.Step();
    }
    return;
  }
  // Points that were not sent are bound as NULL, and coalesce in the UPDATE then keeps the stored
  // ones: a row of 3600000 with 5 points, saved as 7200000 without points, becomes 7200000 with 5
  // points.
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
  // New ids go on from the highest one. With an empty table the first is (2000 << 32) + 14201 =
  // 8589934606201, so the high word is 2000, the same as in WorkerRowId.
  Statement next(db, "SELECT coalesce(max(id), (2000 << 32) + 14200) + 1 FROM flow_task");
  next.Step();
  const int64_t newId = next.Int(0);
  Statement insert(db,
                   "INSERT INTO flow_task (id, id_worker, id_task_prototype, work_date, duration, "
                   "points) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.BindAll({newId, worker, prototype, date, duration, pointValue});
  insert.Step();
}

// Declared ahead because CommitFlowData uses them, while their definitions stand with the budget
// and the attendance symbols below.
Json CommitBudget(Database& db, const Json& data, const std::chrono::year_month_day& date);
std::optional<std::pair<int64_t, std::string>> FindSymbol(Database& db, const Json& value);
void StoreSymbol(Database& db, int64_t worker, const std::string& date, int64_t symbol,
                 const std::string& code);

// Saves the changed cells of a plan, each task being one cell: a symbol of attendance, or a
// duration with or without points. The first task that fails its check ends the whole save before
// Commit.
Json CommitFlowData(Database& db, const Json& data) {
  const auto date = DateOf(data, "date");
  if (!date) return Failure("Nie podano dnia planu.", "BAD_REQUEST", true);
  // Budgets come through the same command and are told apart by param_name. CommitBudget opens a
  // Transaction of its own, so the request is handed over before one is opened here.
  if (data.contains("param_name") && data["param_name"] == "budget")
    return CommitBudget(db, data, *date);
  const bool month = Int(data, "month_resolution") != 0;
  const Json tasks =
      data.contains("tasks") && data["tasks"].is_array() ? data["tasks"] : Json::array();
  Transaction transaction(db);
  int stored = 0;
  for (const Json& task : tasks) {
    const int64_t worker = PlanId(task, "resource_id");
    std::chrono::year_month_day day = *date;
    // In a month's grid the task names its day, counted from the first of the month: date
    // 2025-03-17 with day 5 means 2025-03-05. Otherwise all tasks belong to the date of the
    // request.
    if (month) {
      const std::chrono::year_month_day first{date->year(), date->month(), std::chrono::day{1}};
      day = std::chrono::sys_days{first} + std::chrono::days{Int(task, "day") - 1};
    }
    // The mere presence of "symbol" marks a cell of attendance; the symbol itself is in "value",
    // like the durations of the other cells.
    if (task.contains("symbol")) {
      if (!WorkerExists(db, worker))
        return Failure("Nieznany pracownik o id " + std::to_string(worker) + ".", "REFUSED", true);
      const Json value = task.contains("value") ? task["value"] : Json();
      auto symbol = FindSymbol(db, value);
      if (!symbol)
        return Failure("Nieznany symbol ewidencji: " +
                           (value.is_string() ? value.get<std::string>() : value.dump()) + ".",
                       "REFUSED", true);
      StoreSymbol(db, worker, Text(day), symbol->first, symbol->second);
      ++stored;
      continue;
    }
    const int64_t prototype = Int(task, "prototype_id");
    // A cleared cell without a value reads as 0, and StoreDuration then removes the row unless
    // points came with it.
    const int64_t duration = Int(task, "value");
    // Both ends are allowed: 0 and 86400000 pass, 86400001 is refused.
    if (duration < 0 || duration > kDayMs)
      return Failure("Czas zadania w jednym dniu musi mieścić się w 24 godzinach.", "REFUSED",
                     true);
    if (!WorkerExists(db, worker))
      return Failure("Nieznany pracownik o id " + std::to_string(worker) + ".", "REFUSED", true);
    // Stays empty when the task has no points member, which StoreDuration treats differently from
    // points of 0.
    std::optional<int64_t> points;
    const std::string pointsName = "_ext_point_" + std::to_string(prototype);
    if (task.contains(pointsName)) points = Int(task, pointsName.c_str());
    StoreDuration(db, worker, prototype, Text(day), duration, points);
    ++stored;
  }
  // Reached only when all tasks have passed; "stored" then equals the number of tasks sent.
  transaction.Commit();
  Json answer = Success();
  answer["stored"] = stored;
  return answer;
}

// Gives a worker one symbol for each day from the start to the end, both included. All the checks
// come before the Transaction, so the loop only writes.
Json CommitRange(Database& db, const Json& data) {
  const auto start = DateOf(data, "start_date");
  const auto end = DateOf(data, "end_date");
  const int64_t worker = PlanId(data, "worker_id");
  const int64_t symbol = PlanId(data, "symbol_id");
  if (!start || !end) return Failure("Podaj zakres dat.", "BAD_REQUEST", true);
  // The same day at both ends is a valid range of one day.
  if (std::chrono::sys_days{*end} < std::chrono::sys_days{*start})
    return Failure("Data końca poprzedza datę początku.", "REFUSED", true);
  if (!WorkerExists(db, worker)) return Failure("Wybierz pracownika.", "REFUSED", true);
  Statement code(db, "SELECT code FROM srv_flow_symbol WHERE id = ?1");
  code.Bind(1, symbol);
  if (!code.Step()) return Failure("Wybierz symbol.", "REFUSED", true);
  // Being at work is kept as the lack of a row, so for "p" the range is cleared instead of
  // written.
  const bool atWork = code.Text(0) == "p";
  Transaction transaction(db);
  // Counting in sys_days carries the loop over ends of months and years: 2025-02-27 to 2025-03-02
  // makes four writes. Weekends and holidays in the range get the symbol too.
  for (auto day = std::chrono::sys_days{*start}; day <= std::chrono::sys_days{*end};
       day += std::chrono::days{1}) {
    const std::string text = Text(std::chrono::year_month_day{day});
    // Both statements take the same three values; the test of ?3 in the DELETE only gives the
    // third one a place and holds for any symbol found above. OR REPLACE takes the place of an
    // earlier symbol only where a unique key covers the worker and the day.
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

// Gives the worker's leave allowance next to the days of leave already entered.
Json AbsenceData(Database& db, const Json& data) {
  const auto date = DateOf(data, "date");
  const int64_t worker = PlanId(data, "worker_id");
  Statement w(db, "SELECT leave_to_use FROM srv_flow_worker WHERE id = ?1");
  w.Bind(1, worker);
  // An unknown worker and an unreadable date get the same refusal.
  if (!w.Step() || !date) return Failure("Nieznany pracownik.", "REFUSED", true);
  // Counts the days marked "U" in the calendar year of the date: for 2025-03-17 every such row of
  // 2025, also those later than that day.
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

// ===== the calendar =============================================================================

std::chrono::year_month_day EasterSunday(int year) {
  // The Gregorian computus (Meeus, Jones, Butcher).
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  // The order of these lines matters, as h needs g and l needs h, and all divisions are meant to
  // drop the remainder. For 2025: a = 11, b = 20, c = 25, d = 5, e = 0, then f = 1, g = 6, h = 23.
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // Going on with 2025: i = 6, k = 1, l = 6, m = 0, so the sum is 23 + 6 + 114 = 143. 143 / 31
  // gives month 4 and the remainder 19, plus 1, gives day 20: 20 April 2025.
  const unsigned month = static_cast<unsigned>((h + l - 7 * m + 114) / 31);
  const unsigned day = static_cast<unsigned>((h + l - 7 * m + 114) % 31 + 1);
  return {std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

// The statutory days off work in Poland.
bool IsHoliday(const std::chrono::year_month_day& date) {
  // The fixed days are tried first, and only then are the movable ones counted from Easter.
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  static const std::pair<unsigned, unsigned> fixed[] = {
      {1, 1}, {1, 6}, {5, 1}, {5, 3}, {8, 15}, {11, 1}, {11, 11}, {12, 25}, {12, 26}};
  for (const auto& [fm, fd] : fixed)
    if (m == fm && d == fd) return true;
  // Christmas Eve is free from 2025 on.
  if (m == 12 && d == 24 && static_cast<int>(date.year()) >= 2025) return true;
  // As a count of days, the offsets cross the ends of months correctly. Easter on 2025-04-20 gives
  // the Monday 04-21, then 06-08 (49 days on) and 06-19 (60 days on).
  const std::chrono::sys_days easter{EasterSunday(static_cast<int>(date.year()))};
  const std::chrono::sys_days day{date};
  // Easter Sunday and Monday, Pentecost Sunday, Corpus Christi.
  return day == easter || day == easter + std::chrono::days{1} ||
         day == easter + std::chrono::days{49} || day == easter + std::chrono::days{60};
}

// The weekday can only be had from the count of days, hence the conversion to sys_days.
bool IsWeekend(const std::chrono::year_month_day& date) {
  const std::chrono::weekday w{std::chrono::sys_days{date}};
  return w == std::chrono::Saturday || w == std::chrono::Sunday;
}

std::chrono::year_month_day FirstOfMonth(const std::chrono::year_month_day& date) {
  return {date.year(), date.month(), std::chrono::day{1}};
}

// The calendar's "last day" takes care of leap years: 29 for February 2024, 28 for February 2025.
unsigned DaysIn(const std::chrono::year_month_day& date) {
  return static_cast<unsigned>(std::chrono::year_month_day_last{
      date.year(),
      std::chrono::month_day_last{
          date.month()}}.day());
}

// "01.03 pt": the day of a worker's month as the planners read it.
std::string DayCaption(const std::chrono::year_month_day& date) {
  // c_encoding counts from Sunday as 0, so the list has to begin with "nd" and not with Monday.
  static const char* const names[] = {"nd", "pn", "wt", "śr", "cz", "pt", "sb"};
  const std::chrono::weekday w{std::chrono::sys_days{date}};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u.%02u %s", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), names[w.c_encoding()]);
  return buffer;
}

// The symbol codes of a worker's days in the month, by day number.
std::map<unsigned, std::string> AttendanceOf(Database& db, int64_t worker,
                                             const std::chrono::year_month_day& first) {
  // Serves both month grids. A day without a row is missing from the map, and the callers decide
  // what such a day shows.
  Statement q(db,
              "SELECT a.work_date, s.code FROM srv_flow_attendance a JOIN srv_flow_symbol s ON "
              "s.id = a.id_symbol WHERE a.id_worker = ?1 AND substr(a.work_date, 1, 7) = ?2");
  q.Bind(1, worker);
  // Compares the first seven characters, such as "2025-03", so any day of the month would do for
  // first.
  q.Bind(2, Text(first).substr(0, 7));
  // The key is cut from the date's text: "2025-03-07" gives 7.
  std::map<unsigned, std::string> out;
  while (q.Step()) out[static_cast<unsigned>(std::stoi(q.Text(0).substr(8, 2)))] = q.Text(1);
  return out;
}

// A symbol given by its code (or id); nothing for an unknown one.
std::optional<std::pair<int64_t, std::string>> FindSymbol(Database& db, const Json& value) {
  // One query covers both ways of naming a symbol; the binds below leave just one of its two
  // conditions able to match.
  Statement q(db, "SELECT id, code FROM srv_flow_symbol WHERE code = ?1 OR id = ?2");
  // With a value that is no text the code is bound as NULL, and a comparison with NULL matches no
  // row, so only the id counts.
  if (value.is_string())
    q.Bind(1, value.get<std::string>());
  else
    q.Bind(1, SqlValue(std::monostate{}));
  // For a text the id is -1, which leaves the match to the code. A null value, as from a task
  // without "value", fails both ways and is refused by the callers. The wrapping object is there
  // because Int reads a member.
  q.Bind(2, value.is_number() ? Int(Json{{"v", value}}, "v") : int64_t{-1});
  if (!q.Step()) return std::nullopt;
  return std::make_pair(q.Int(0), q.Text(1));
}

// Writes a worker's symbol on a day; "p" (at work) removes the absence.
void StoreSymbol(Database& db, int64_t worker, const std::string& date, int64_t symbol,
                 const std::string& code) {
  // The lack of a row is what the definitions read as being at work, and they fill in the "p"
  // themselves.
  if (code == "p") {
    Statement remove(db, "DELETE FROM srv_flow_attendance WHERE id_worker = ?1 AND work_date = ?2");
    remove.BindAll({worker, date});
    remove.Step();
    return;
  }
  // As in CommitRange, a second symbol for the same day replaces the first by way of a unique key
  // on the worker and the day.
  Statement write(db,
                  "INSERT OR REPLACE INTO srv_flow_attendance (id_worker, work_date, id_symbol) "
                  "VALUES (?1, ?2, ?3)");
  write.BindAll({worker, date, symbol});
  write.Step();
}

// Used by the two month views. Unlike the symbol column of DayDefinition it sets neither readonly
// nor a default_value.
Json SymbolColumn(const std::string& name, const std::string& title) {
  return Json{{"name", name},           {"title", title},
              {"const_column_type", 1}, {"id_data_field", kSymbolField},
              {"id_domain", "1"},       {"id_option", kFlowTaskOption}};
}

// ===== a month of attendance symbols ============================================================

// Workers as lines, the days of the month as columns; a working day without an absence shows "p",
// weekends and holidays stay empty.
Json MonthSymbolsDefinition(Database& db, const Json& data) {
  // Any day of the wanted month will do, as the date is taken back to the first.
  const auto date = DateOf(data, "current_date");
  if (!date) return Failure("Nie podano miesiąca planu.", "BAD_REQUEST", true);
  const auto first = FirstOfMonth(*date);
  const unsigned days = DaysIn(first);
  const std::vector<Worker> workers = Workers(db, Int(data, "worker_type"));
  Json columns = Json::array();
  columns.push_back(PlainColumn("worker", "Pracownik", "1", false));
  columns.push_back(PlainColumn("id", "Id", "8", true));
  Json names = Json::array(), ids = Json::array();
  // Runs parallel to workers: attendance[i] belongs to workers[i]. It is read once per worker
  // here, so that the loop over the days needs no queries.
  std::vector<std::map<unsigned, std::string>> attendance;
  for (size_t i = 0; i < workers.size(); ++i) {
    names.push_back(Json{{"row_num", i}, {"row_value", workers[i].name}});
    ids.push_back(Json{{"row_num", i}, {"row_value", WorkerRowId(workers[i].id)}});
    attendance.push_back(AttendanceOf(db, workers[i].id, first));
  }
  Json rows = Json::array();
  rows.push_back(PlainRow("worker", std::move(names)));
  rows.push_back(PlainRow("id", std::move(ids)));
  for (unsigned d = 1; d <= days; ++d) {
    const auto day = std::chrono::year_month_day{first.year(), first.month(), std::chrono::day{d}};
    // A weekend and a holiday are flagged separately on the column, but either one makes the day
    // free.
    const bool free = IsWeekend(day) || IsHoliday(day);
    Json column = SymbolColumn(std::to_string(d), std::to_string(d));
    if (IsWeekend(day)) column["is_weekend"] = 1;
    if (IsHoliday(day)) column["is_holiday"] = 1;
    columns.push_back(std::move(column));
    Json values = Json::array();
    // A stored symbol shows on any day, also a free one; "p" is filled in only for a working day
    // without one. So 2025-05-01, a holiday, stays empty, and Friday 2025-05-02 shows "p".
    for (size_t i = 0; i < workers.size(); ++i) {
      auto found = attendance[i].find(d);
      if (found != attendance[i].end())
        values.push_back(Json{{"row_num", i}, {"row_value", found->second}});
      else if (!free)
        values.push_back(Json{{"row_num", i}, {"row_value", "p"}});
    }
    rows.push_back(PlainRow(std::to_string(d), std::move(values)));
  }
  return Json{{"success", 1},
              {"row_count", workers.size()},
              {"columns", std::move(columns)},
              {"rows", std::move(rows)}};
}

// Saves the changed cells of the month's symbols. Here the month comes as two numbers, not as a
// date, and each task names its day.
Json CommitMonthData(Database& db, const Json& data) {
  const int64_t year = Int(data, "year");
  const int64_t month = Int(data, "month");
  // A year or month that was not sent reads as 0 and is refused here, before a date is made of
  // them.
  if (year < 1900 || month < 1 || month > 12)
    return Failure("Nie podano miesiąca planu.", "BAD_REQUEST", true);
  const std::chrono::year_month_day first{std::chrono::year{static_cast<int>(year)},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{1}};
  const Json tasks =
      data.contains("tasks") && data["tasks"].is_array() ? data["tasks"] : Json::array();
  Transaction transaction(db);
  int stored = 0;
  for (const Json& task : tasks) {
    const int64_t worker = PlanId(task, "resource_id");
    const int64_t day = Int(task, "day");
    if (!WorkerExists(db, worker))
      return Failure("Nieznany pracownik o id " + std::to_string(worker) + ".", "REFUSED", true);
    // The limit depends on the month: February 2025 takes days 1 to 28. Without it the sum below
    // would run into the next month.
    if (day < 1 || day > static_cast<int64_t>(DaysIn(first)))
      return Failure("Miesiąc nie ma dnia " + std::to_string(day) + ".", "REFUSED", true);
    const Json value = task.contains("value") ? task["value"] : Json();
    auto symbol = FindSymbol(db, value);
    if (!symbol)
      return Failure("Nieznany symbol ewidencji: " +
                         (value.is_string() ? value.get<std::string>() : value.dump()) + ".",
                     "REFUSED", true);
    // The first day is day 1, so one less than the day number is added.
    const auto date = std::chrono::sys_days{first} + std::chrono::days{day - 1};
    StoreSymbol(db, worker, Text(std::chrono::year_month_day{date}), symbol->first, symbol->second);
    ++stored;
  }
  transaction.Commit();
  Json answer = Success();
  answer["stored"] = stored;
  return answer;
}

// ===== one worker's month =======================================================================

// The days of the month as lines: the symbol (its own default "p" on a working day), the
// durations by task prototype, and the daily norm to reach on a day at work.
Json MonthWorkerDefinition(Database& db, const Json& data) {
  // Builds the grid of one worker, where the days are the lines and the prototypes the columns. It
  // differs from DayDefinition in what a line means, but names its prototype and points columns in
  // the same way.
  const auto date = DateOf(data, "current_date");
  if (!date) return Failure("Nie podano miesiąca planu.", "BAD_REQUEST", true);
  const int64_t workerId = PlanId(data, "worker_id");
  Statement w(db, "SELECT daily_norm FROM srv_flow_worker WHERE id = ?1");
  w.Bind(1, workerId);
  if (!w.Step()) return Failure("Wybierz pracownika.", "REFUSED", true);
  const int64_t norm = w.Int(0);
  // View 5 is to view 4 what view 2 is to view 1 in DayDefinition: the same grid with points.
  const bool orders = Int(data, "view_type") == 5;
  const auto first = FirstOfMonth(*date);
  const unsigned days = DaysIn(first);
  const std::map<unsigned, std::string> attendance = AttendanceOf(db, workerId, first);
  Json columns = Json::array();
  columns.push_back(PlainColumn("date", "Dzień", "1", false));
  columns.push_back(SymbolColumn("symbol", "Symbol"));
  Json dates = Json::array(), defaults = Json::array(), symbols = Json::array(),
       weekends = Json::array(), holidays = Json::array(), sums = Json::array();
  // Lines count from 0 and days from 1, so day d stands on line d - 1.
  for (unsigned d = 1; d <= days; ++d) {
    const auto day = std::chrono::year_month_day{first.year(), first.month(), std::chrono::day{d}};
    const size_t line = d - 1;
    dates.push_back(Json{{"row_num", line}, {"row_value", DayCaption(day)}});
    const bool free = IsWeekend(day) || IsHoliday(day);
    if (IsWeekend(day)) weekends.push_back(Json{{"row_num", line}, {"row_value", 1}});
    if (IsHoliday(day)) holidays.push_back(Json{{"row_num", line}, {"row_value", 1}});
    // The "p" of a working day goes into a column of defaults and not among the symbols, which
    // keeps the symbols that are really stored apart from the assumed ones.
    if (!free) defaults.push_back(Json{{"row_num", line}, {"row_value", "p"}});
    auto found = attendance.find(d);
    // The norm is given only for a working day without a stored symbol; a free day or one with a
    // symbol has no sum to reach.
    if (found != attendance.end())
      symbols.push_back(Json{{"row_num", line}, {"row_value", found->second}});
    else if (!free)
      sums.push_back(Json{{"row_num", line}, {"row_value", norm}});
  }
  Json rows = Json::array();
  rows.push_back(PlainRow("date", std::move(dates)));
  rows.push_back(PlainRow("_default_value_symbol", std::move(defaults)));
  rows.push_back(PlainRow("symbol", std::move(symbols)));
  rows.push_back(PlainRow("_is_weekend_date", std::move(weekends)));
  rows.push_back(PlainRow("_is_holiday_date", std::move(holidays)));
  // Starts with the helper columns for the defaults and the free days. Their names must match the
  // rows above, as a row finds its column by col_name.
  Json hidden = Json::array();
  hidden.push_back(PlainColumn("_default_value_symbol", "Symbol domyślny", "1", true));
  hidden.push_back(PlainColumn("_is_weekend_date", "Weekend", "4", true));
  hidden.push_back(PlainColumn("_is_holiday_date", "Święto", "4", true));
  Statement prototypes(db, "SELECT id, name FROM srv_flow_prototype ORDER BY order_no");
  while (prototypes.Step()) {
    const std::string name = std::to_string(prototypes.Int(0));
    const std::string points = "_ext_point_" + name;
    Json column = {{"name", name},           {"title", prototypes.Text(1)},
                   {"const_column_type", 1}, {"id_data_field", kDurationField},
                   {"id_domain", "161"},     {"id_option", kFlowTaskOption}};
    // Adds the points column only in the view with points, and links it to its duration column
    // through extension_cols.
    if (orders) {
      column["extension_cols"] = Json::array({points});
      hidden.push_back(Json{{"name", points},
                            {"title", "Punkty"},
                            {"const_column_type", 1},
                            {"id_data_field", kPointsField},
                            {"id_domain", "8"},
                            {"id_option", kFlowTaskOption},
                            {"is_invisible", 1}});
    }
    columns.push_back(std::move(column));
    Json durations = Json::array(), pointValues = Json::array();
    // Runs once per prototype and takes only the shown month, by the first seven characters of the
    // date.
    Statement q(db,
                "SELECT work_date, duration, points FROM flow_task WHERE id_worker = ?1 AND "
                "id_task_prototype = ?2 AND substr(work_date, 1, 7) = ?3 ORDER BY work_date");
    q.Bind(1, workerId);
    q.Bind(2, prototypes.Int(0));
    q.Bind(3, Text(first).substr(0, 7));
    while (q.Step()) {
      const int line = std::stoi(q.Text(0).substr(8, 2)) - 1;
      if (!q.IsNull(1) && q.Int(1) != 0)
        durations.push_back(Json{{"row_num", line}, {"row_value", q.Int(1)}});
      if (!q.IsNull(2)) pointValues.push_back(Json{{"row_num", line}, {"row_value", q.Int(2)}});
    }
    rows.push_back(PlainRow(name, std::move(durations)));
    if (orders) rows.push_back(PlainRow(points, std::move(pointValues)));
  }
  // Appended last, so the hidden columns follow all the prototypes.
  for (auto& column : hidden) columns.push_back(std::move(column));
  return Json{{"success", 1},
              {"row_count", days},
              {"columns", std::move(columns)},
              {"rows", std::move(rows)},
              {"valid_rowsums", std::move(sums)}};
}

// ===== budgets ==================================================================================

const char* const kMonthNames[] = {"Styczeń",  "Luty",        "Marzec",   "Kwiecień",
                                   "Maj",      "Czerwiec",    "Lipiec",   "Sierpień",
                                   "Wrzesień", "Październik", "Listopad", "Grudzień"};

// Sends a whole amount as an integer: 1500.0 goes as 1500, 12.5 stays 12.5. The amount has to fit
// in an int64_t for the cast to hold.
Json Amount(double amount) {
  const double whole = static_cast<double>(static_cast<int64_t>(amount));
  if (whole == amount) return Json(static_cast<int64_t>(amount));
  return Json(amount);
}

// The year's amounts of a task prototype by month: with view 7 the team's line comes first (it is
// the plan the workers' lines share out), with view 8 only the workers.
Json BudgetDefinition(Database& db, const Json& data) {
  // Only the year of the date counts.
  const auto date = DateOf(data, "current_date");
  if (!date) return Failure("Nie podano roku budżetu.", "BAD_REQUEST", true);
  // The list of the planning's task prototypes hands the row id, whose low word is the plan's id.
  const int64_t prototype = PlanId(data, "id_task_prototype");
  Statement p(db, "SELECT name FROM srv_flow_prototype WHERE id = ?1");
  p.Bind(1, prototype);
  if (!p.Step()) return Failure("Wybierz zadanie, którego budżet edytujesz.", "REFUSED", true);
  const bool withTeam = Int(data, "view_type") == 7;
  const int year = static_cast<int>(date->year());
  std::vector<Worker> lines;
  // The team is put in as a worker with id 0, the id under which flow_budget keeps the team's
  // amounts, so it gets its line and its cells in the same way as the others.
  if (withTeam) lines.push_back(Worker{0, "Zespół: " + p.Text(0), 0});
  // Type 0 asks for the workers of all types.
  for (Worker& w : Workers(db, 0)) lines.push_back(std::move(w));
  Json columns = Json::array();
  columns.push_back(PlainColumn("worker", "Pracownik", "1", false));
  columns.push_back(PlainColumn("id", "Id", "8", true));
  Json names = Json::array(), ids = Json::array();
  std::map<int64_t, size_t> lineOf;
  for (size_t i = 0; i < lines.size(); ++i) {
    names.push_back(Json{{"row_num", i}, {"row_value", lines[i].name}});
    // The team's line keeps 0, which names no worker.
    ids.push_back(
        Json{{"row_num", i}, {"row_value", lines[i].id == 0 ? 0 : WorkerRowId(lines[i].id)}});
    lineOf[lines[i].id] = i;
  }
  Json rows = Json::array();
  rows.push_back(PlainRow("worker", std::move(names)));
  rows.push_back(PlainRow("id", std::move(ids)));
  // The months are the columns, named "1" to "12". CommitBudget expects that number back in a
  // task's prototype_id.
  for (int m = 1; m <= 12; ++m) {
    columns.push_back(Json{{"name", std::to_string(m)},
                           {"title", kMonthNames[m - 1]},
                           {"const_column_type", 1},
                           {"id_data_field", kAmountField},
                           {"id_domain", "12"},
                           {"id_option", kBudgetOption}});
    Json values = Json::array();
    Statement q(db,
                "SELECT id_worker, amount FROM flow_budget WHERE id_task_prototype = ?1 AND "
                "budget_year = ?2 AND budget_month = ?3 ORDER BY id_worker");
    q.BindAll({prototype, int64_t{year}, int64_t{m}});
    while (q.Step()) {
      auto line = lineOf.find(q.Int(0));
      // With view 8 there is no line for id 0, so the team's amounts are dropped here, as are
      // those of a worker who is not in the list.
      if (line == lineOf.end() || q.IsNull(1)) continue;
      values.push_back(Json{{"row_num", line->second}, {"row_value", Amount(q.Real(1))}});
    }
    rows.push_back(PlainRow(std::to_string(m), std::move(values)));
  }
  return Json{{"success", 1},
              {"row_count", lines.size()},
              {"columns", std::move(columns)},
              {"rows", std::move(rows)}};
}

// Takes a number or a text with a decimal comma or point: "1500,50" gives 1500.5. A text that
// cannot be read, or a value of another type, gives 0.
double Number(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (char& c : text)
      if (c == ',') c = '.';
    try {
      return std::stod(text);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// Saves the amounts of one prototype for the year of the date. The names shift their meaning here:
// main_resource_def_id is the task prototype, while a task's prototype_id is the month.
Json CommitBudget(Database& db, const Json& data, const std::chrono::year_month_day& date) {
  const int64_t prototype = PlanId(data, "main_resource_def_id");
  const Json tasks =
      data.contains("tasks") && data["tasks"].is_array() ? data["tasks"] : Json::array();
  Transaction transaction(db);
  int stored = 0;
  for (const Json& task : tasks) {
    const int64_t worker = PlanId(task, "resource_id");
    const int64_t month = Int(task, "prototype_id");
    // Worker 0 is the team's line, which has no row among the workers, so the check is left out
    // for it.
    if (worker != 0 && !WorkerExists(db, worker))
      return Failure("Nieznany pracownik o id " + std::to_string(worker) + ".", "REFUSED", true);
    if (month < 1 || month > 12)
      return Failure("Budżet dzieli się na miesiące 1-12.", "REFUSED", true);
    const double amount = task.contains("value") ? Number(task["value"]) : 0;
    if (amount < 0) return Failure("Kwota budżetu nie może być ujemna.", "REFUSED", true);
    // The old amount is deleted in any case and a new one written only if it is not 0, so clearing
    // a cell and entering 0 both leave no row.
    Statement remove(db,
                     "DELETE FROM flow_budget WHERE id_worker = ?1 AND id_task_prototype = ?2 AND "
                     "budget_year = ?3 AND budget_month = ?4");
    remove.BindAll({worker, prototype, int64_t{static_cast<int>(date.year())}, month});
    remove.Step();
    if (amount != 0) {
      // The id is taken after the delete, within the same transaction. With an empty table it
      // starts at (2000 << 32) + 18601 = 8589934610601.
      Statement next(db, "SELECT coalesce(max(id), (2000 << 32) + 18600) + 1 FROM flow_budget");
      next.Step();
      Statement insert(db,
                       "INSERT INTO flow_budget (id, id_worker, id_task_prototype, budget_year, "
                       "budget_month, amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      insert.BindAll(
          {next.Int(0), worker, prototype, int64_t{static_cast<int>(date.year())}, month, amount});
      insert.Step();
    }
    ++stored;
  }
  transaction.Commit();
  Json answer = Success();
  answer["stored"] = stored;
  return answer;
}

// ===== the invoices' payment sheet ==============================================================

// The chosen invoices under their payment term and remarks.
Json InvoiceSheet(Database& db, const Json& data) {
  // The request gives one id or a list of them. The ids are used whole, not cut to the low word as
  // those of workers are.
  std::vector<int64_t> ids;
  if (data.contains("_sys_id_row")) {
    const Json& given = data["_sys_id_row"];
    // Each id is wrapped in an object so that Int can read it, which lets 12 and "12" both pass.
    if (given.is_array())
      for (const Json& id : given) ids.push_back(Int(Json{{"v", id}}, "v"));
    else
      ids.push_back(Int(data, "_sys_id_row"));
  }
  // A missing member and an empty list both end here.
  if (ids.empty()) return Failure("Zaznacz faktury do edycji.", "REFUSED", true);
  Json columns = Json::array();
  columns.push_back(PlainColumn("number", "Numer", "1", false));
  columns.push_back(PlainColumn("contractor", "Kontrahent", "1", false));
  // The two columns that can be edited; CommitSheet takes back exactly these names, so a column
  // added here needs a branch there.
  columns.push_back(Json{{"name", "due_date"},
                         {"title", "Termin płatności"},
                         {"const_column_type", 1},
                         {"id_data_field", kDueDateField},
                         {"id_domain", "10"},
                         {"id_option", kInvoiceOption}});
  columns.push_back(Json{{"name", "notes"},
                         {"title", "Uwagi"},
                         {"const_column_type", 1},
                         {"id_data_field", kNotesField},
                         {"id_domain", "1"},
                         {"id_option", kInvoiceOption}});
  Json rows = Json::array();
  // Unlike the planning grids, this answer sends whole lines with their id and not cells by
  // column. The lines hold the number and the contractor only, without the present due date and
  // remarks.
  for (int64_t id : ids) {
    Statement q(db,
                "SELECT i.number, c.name FROM invoice i LEFT JOIN contractor c ON c.id = "
                "i.id_contractor WHERE i.id = ?1");
    q.Bind(1, id);
    // An id without an invoice gets no line, and the others are still shown. The LEFT JOIN keeps
    // an invoice that has no contractor.
    if (!q.Step()) continue;
    rows.push_back(Json{{"id", id}, {"number", q.Text(0)}, {"contractor", q.Text(1)}});
  }
  return Json{{"success", 1}, {"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

// Characters, not bytes, of a UTF-8 text.
size_t Utf8Length(const std::string& text) {
  // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a character:
  // "żółw" takes 7 bytes and counts as 4.
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// A sheet value is the SQL literal of a where text: a text between single quotes with its
// quotes doubled, or a bare number.
std::string Unquoted(std::string text) {
  // A bare number, or a text without quotes at both ends, is returned as it came.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
  text = text.substr(1, text.size() - 2);
  // The search goes on behind the quote that was kept, so each pair gives one quote: It''s becomes
  // It's, and four quotes in a row become two, not one.
  for (size_t at = text.find("''"); at != std::string::npos; at = text.find("''", at + 1))
    text.erase(at, 1);
  return text;
}

// Saves the changed fields of the invoices' sheet. Each row holds the invoice's id and the new
// values by field name, and a single refused value ends the save before Commit.
Json CommitSheet(Database& db, const Json& data) {
  if (!data.contains("edited_option") || data["edited_option"] != "invoice")
    return Failure("Arkusz tej opcji nie jest obsługiwany.", "REFUSED", true);
  const Json rows = data.contains("edited_rows") && data["edited_rows"].is_array()
                        ? data["edited_rows"]
                        : Json::array();
  Transaction transaction(db);
  int stored = 0;
  for (const Json& row : rows) {
    const int64_t id = Int(row, "id");
    // The issue date is needed for the check of the payment term, the number for the messages.
    // Reading them also shows whether the invoice exists.
    Statement find(db, "SELECT doc_date, number FROM invoice WHERE id = ?1");
    find.Bind(1, id);
    if (!find.Step())
      return Failure("Nie ma faktury o id " + std::to_string(id) + ".", "REFUSED", true);
    const std::string issued = find.Text(0), number = find.Text(1);
    for (const auto& [name, value] : row.items()) {
      if (name == "id") continue;
      // A value that is no text counts as empty, which for the remarks means clearing them.
      const std::string text = value.is_string() ? Unquoted(value.get<std::string>()) : "";
      if (name == "notes") {
        // The remarks print under the invoice: 500 characters at most.
        if (Utf8Length(text) > 500)
          return Failure("Uwagi faktury " + number + " mogą mieć najwyżej 500 znaków.", "REFUSED",
                         true);
        // Empty remarks are stored as NULL and not as an empty text.
        Statement update(db, "UPDATE invoice SET notes = nullif(?1, '') WHERE id = ?2");
        update.BindAll({text, id});
        update.Step();
      } else if (name == "due_date") {
        auto due = NormalizeDate(text, false);
        if (!due) return Failure("Podaj termin płatności faktury " + number + ".", "REFUSED", true);
        // Both sides are YYYY-MM-DD, so comparing them as text compares the dates; the cut to 10
        // characters drops a time that may follow the issue date. For an invoice of 2025-03-10 the
        // same day passes and 2025-03-09 is refused.
        if (*due < issued.substr(0, 10))
          return Failure(
              "Termin płatności faktury " + number + " nie może poprzedzać daty jej wystawienia.",
              "REFUSED", true);
        Statement update(db, "UPDATE invoice SET due_date = ?1 WHERE id = ?2");
        update.BindAll({*due, id});
        update.Step();
      } else {
        // A field without a branch above refuses the whole sheet, so that no change is passed over
        // in silence.
        return Failure("Pola " + name + " nie zmienia się w arkuszu.", "REFUSED", true);
      }
    }
    // Counts invoices, not fields: a row that changes both the term and the remarks adds 1.
    ++stored;
  }
  transaction.Commit();
  Json answer = Success();
  answer["stored"] = stored;
  return answer;
}

}  // namespace

// This list and the branches of FlowCommand have to agree: a name added only here would be
// answered by AbsenceData.
bool IsFlowCommand(const std::string& name) {
  return name == "request_flow_edit_definition_command" || name == "commit_flow_data_command" ||
         name == "commit_range_values_command" || name == "get_worker_absence_data_command" ||
         name == "commit_month_data" || name == "commit_sheet" || name == kInvoiceSheetCommand;
}

// Runs a command that IsFlowCommand has accepted, on the store's database.
Json FlowCommand(Store& store, const std::string& name, const Json& data) {
  Database& db = store.db();
  if (name == "request_flow_edit_definition_command") {
    // A request without view_type reads as 0 and gets the NO_VIEW refusal, like 6 or any other
    // number not handled here.
    const int64_t view = Int(data, "view_type");
    if (view == 1 || view == 2) return DayDefinition(db, data);
    if (view == 3) return MonthSymbolsDefinition(db, data);
    if (view == 4 || view == 5) return MonthWorkerDefinition(db, data);
    if (view == 7 || view == 8) return BudgetDefinition(db, data);
    return Failure("Ten widok planu nie jest dostępny na serwerze demonstracyjnym.", "NO_VIEW",
                   true);
  }
  if (name == "commit_flow_data_command") return CommitFlowData(db, data);
  if (name == "commit_range_values_command") return CommitRange(db, data);
  if (name == "commit_month_data") return CommitMonthData(db, data);
  if (name == "commit_sheet") return CommitSheet(db, data);
  if (name == kInvoiceSheetCommand) return InvoiceSheet(db, data);
  // Of the accepted names only get_worker_absence_data_command is left at this point.
  return AbsenceData(db, data);
}

}  // namespace demo
