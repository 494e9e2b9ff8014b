/*
 * Answers the viewer's JSON requests against the Store. Handle parses a request, passes it on as a
 * system message or as an order, turns exceptions into failure answers and wraps the result in an
 * envelope carrying the request's id. An order needs a logged-in connection; it is resolved to an
 * option of the catalog, and for selects the where text, master rows, history, window filter and
 * view are joined into one SQL condition. Sessions and row locks live in memory under one mutex,
 * taken at the public entry points, so the private methods rely on it being held.
 */
#include "Dispatcher.h"

#include "Flow.h"

#include "Where.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

namespace demo {

namespace {

// Strips bytes up to 32 at both ends, control characters included. The unsigned cast matters:
// bytes of UTF-8 letters are above 127 and would be negative as signed chars, so they would be
// stripped as well. A blank text ends with b equal to e and gives an empty string.
std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Works byte by byte, so it does not treat a multi-byte UTF-8 letter as one letter. tolower is
// undefined for negative values, hence the unsigned cast.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A missing key, a null and a non-object all give an empty string. Other values come back as their
// JSON text, so a sender may write 1 or "1" for the same field and comparisons with "1" hold for
// both.
std::string StringOf(const Json& obj, const char* key) {
  if (!obj.is_object() || !obj.contains(key)) return {};
  const Json& v = obj[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return WriteJson(v);
}

// Reads an id or number however it was written; a value that is no number, such as a boolean or
// null, gives 0. Callers treat 0 as "not given".
int64_t IntOfValue(const Json& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
  if (v.is_number_float()) return static_cast<int64_t>(v.get<double>());
  if (v.is_string()) {
    std::string text = Trim(v.get<std::string>());
    if (text.empty()) return 0;
    try {
      size_t used = 0;
      long long n = std::stoll(text, &used);
      // The number must fill the text or be followed by a point: "12" and "12.50" give 12, "12abc"
      // gives 0. A text without digits or too big for the type throws and gives 0 as well.
      if (used == text.size() || text[used] == '.') return n;
    } catch (...) {}
  }
  return 0;
}

int64_t IntOf(const Json& obj, const char* key) {
  if (!obj.is_object() || !obj.contains(key)) return 0;
  return IntOfValue(obj[key]);
}

// Returns an empty object when the member is missing or of another kind, so nested lookups can be
// chained without checks, as PivotOf does.
Json ObjectOf(const Json& obj, const char* key) {
  if (obj.is_object() && obj.contains(key) && obj[key].is_object()) return obj[key];
  return Json::object();
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Json Success() { return Json{{"success", 1}}; }

// Takes both spellings of the flag: Failure writes false, Success writes 1. The bare rows of a
// level 1 select have no flag and count as not succeeded, which affects only the file part, and a
// select leaves that empty.
bool Succeeded(const Json& data) {
  if (!data.is_object() || !data.contains("success")) return false;
  const Json& v = data["success"];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return false;
}

// Row ids of an unlock or print request: [{"id":5},...] as the viewer writes key JSON, or [5,...].
std::vector<int64_t> RowIdsOf(const Json& data) {
  std::vector<int64_t> out;
  const Json rows = data.is_object() && data.contains("rows") ? data["rows"] : Json();
  // Takes either form of an entry and drops an id of 0, so [{"id":5},7,"x"] gives 5 and 7.
  auto add = [&out](const Json& v) {
    int64_t id = v.is_object() ? IntOf(v, "id") : IntOfValue(v);
    if (id != 0) out.push_back(id);
  };
  if (rows.is_array()) {
    for (const auto& v : rows) add(v);
  } else if (!rows.is_null()) {
    // A single id or object in place of the array is taken as a list of one.
    add(rows);
  } else if (data.is_object() && data.contains("id")) {
    add(data["id"]);
  }
  return out;
}

// The row id of an update, delete or commit: {"id":5,...}, or the "id" inside "row".
int64_t RowIdOf(const Json& data) {
  int64_t id = IntOf(data, "id");
  if (id == 0) id = IntOf(ObjectOf(data, "row"), "id");
  return id;
}

// The resolver holds a reference to the option, so it must not outlive it. Here it is used up
// within the parsing call it is made for.
ColumnResolver ResolverOf(const OptionDef& def) {
  return [&def](std::string_view name) { return def.ResolveWhereName(name); };
}

}  // namespace

// The common shape of a refusal. The code is left out when empty, and user_error is added for
// refusals meant for the user, as against malformed requests and server trouble.
Json Failure(const std::string& message, const std::string& code, bool userError) {
  Json data = {{"success", false}, {"msg", message}};
  if (!code.empty()) data["msg_code"] = code;
  if (userError) data["user_error"] = 1;
  return data;
}

// The clock picks a block of 10,000 ids: a time ending in 12345 seconds starts at 123450001, and a
// start one second later begins 10,000 higher. The blocks repeat after 100,000 seconds, a little
// over a day.
Dispatcher::Dispatcher(Store& store) : store_(store) {
  // Session ids differ between runs, so that a viewer that kept one from a previous run gets a new
  // one.
  nextSession_ = static_cast<int64_t>(std::time(nullptr) % 100000) * 10000 + 1;
}

// Takes the mutex itself, which is not recursive, so it must not be called from code that runs
// under Handle.
size_t Dispatcher::LockCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return locks_.size();
}

// Produces the whole reply for one frame. Failures inside the handlers arrive here as exceptions
// and become ordinary answers, so handlers can throw at any depth without building one.
Reply Dispatcher::Handle(Connection& c, const Frame& request) {
  // Held for the whole request: requests of different connections run one after another, and a
  // check of a lock and the write that follows it cannot be separated by another request.
  std::lock_guard<std::mutex> guard(mutex_);
  Reply reply;
  Json req;
  // Declared outside the try so that a failure answer can still carry them. When the text cannot
  // be parsed, id stays 0 and the message type stays empty.
  int64_t id = 0;
  std::string systemMessage;
  Json data;
  try {
    req = ParseLenient(request.json);
    id = IntOf(req, "id");
    systemMessage = StringOf(req, "systemmessagetype");
    if (!systemMessage.empty()) {
      data = HandleSystemMessage(c, systemMessage, req, reply.send);
      // A message that wants no answer, such as LOGOUT, leaves before the envelope is built.
      if (!reply.send) return reply;
    } else if (req.contains("order") && req["order"].is_object()) {
      // The payload stands beside "order" in the request, not inside it; the order's own "data"
      // names the option and is read in HandleOrder.
      Json topData = req.contains("data") ? req["data"] : Json::object();
      data = HandleOrder(c, req["order"], topData, request, reply.file);
    } else {
      data = Failure("Żądanie nie zawiera zlecenia ani komunikatu systemowego.", "BAD_REQUEST");
    }
  } catch (const JsonError& e) {
    data = Failure(std::string("Nie można odczytać żądania: ") + e.what(), "BAD_REQUEST");
  } catch (const WhereError& e) {
    data = Failure(std::string("Nieprawidłowy warunek: ") + e.what(), "BAD_WHERE", true);
  } catch (const ValueError& e) {
    data = Failure(e.what(), "REFUSED", true);
  } catch (const SqlError& e) {
    // A trigger refuses a write with RAISE(ABORT, 'REFUSED: reason'): the reason goes to the user.
    static const std::string refused = "REFUSED: ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "REFUSED: brak" reaches the user as "brak".
    if (e.DatabaseMessage().rfind(refused, 0) == 0) {
      data = Failure(e.DatabaseMessage().substr(refused.size()), "REFUSED", true);
    } else {
      data = Failure("Błąd bazy danych serwera.", "DB_ERROR");
      // The generated SQL stays in the server's log.
      data["msg_err_details"] = e.DatabaseMessage();
    }
  } catch (const std::exception& e) {
    // Kept last: a handler for a base class placed earlier would take the exceptions derived from
    // it.
    data = Failure(std::string("Błąd serwera: ") + e.what(), "SERVER_ERROR");
  }
  // A handler may have filled the file part before the answer turned out a failure; a failed
  // answer goes out without it.
  if (!Succeeded(data)) reply.file.clear();
  // BAD_LOGIN stands for an unknown name as well as a wrong password, so both set the flag. An
  // unknown company or an inactive account does not.
  if (systemMessage == "LOGIN") {
    reply.login = StringOf(ObjectOf(req, "data"), "login");
    reply.wrongPassword =
        data.is_object() && data.contains("msg_code") && data["msg_code"] == "BAD_LOGIN";
  }
  Json envelope = Json::object();
  envelope["id"] = id;
  envelope["checksum"] = "";
  if (!systemMessage.empty()) envelope["systemmessagetype"] = systemMessage;
  envelope["isresponse"] = 1;
  // Moved from here on, so the checks of data above have to come first.
  envelope["data"] = std::move(data);
  reply.json = WriteJson(envelope);
  return reply;
}

// Frees the rows the lost link had locked. The session itself stays in sessions_, so the viewer
// can take it up again at its next login.
void Dispatcher::ConnectionClosed(Connection& connection) {
  std::lock_guard<std::mutex> guard(mutex_);
  EndLogin(connection);
}

// None of these messages needs a login, unlike orders. The send flag belongs to the reply and is
// cleared for LOGOUT.
Json Dispatcher::HandleSystemMessage(Connection& c, const std::string& type, const Json& request,
                                     bool& send) {
  // A missing or malformed payload becomes an empty object, so the handlers see blank fields.
  Json data =
      request.contains("data") && request["data"].is_object() ? request["data"] : Json::object();
  if (type == "LOGIN") return Login(c, data);
  if (type == "LOGOUT") {
    EndLogin(c);
    send = false;
    return {};
  }
  if (type == "ECHO") return Json{{"success", 1}, {"msg", "Serwer demonstracyjny Velmora"}};
  if (type == "GET_DB_LIST") return DbList();
  return Failure("Nieznany komunikat systemowy: " + type + ".", "UNKNOWN_MESSAGE");
}

Json Dispatcher::DbList() {
  Json list = Json::array();
  for (const auto& company : store_.Companies()) {
    Json entry = Json::object();
    entry["name"] = company.name;
    try {
      size_t used = 0;
      long long n = std::stoll(company.number, &used);
      // A number that fills the whole text goes out as a JSON number, anything else as text: "12"
      // gives 12, "12a" stays "12a". A text stoll cannot read lands in the catch and stays text
      // too.
      entry["no"] = used == company.number.size() ? Json(n) : Json(company.number);
    } catch (...) {
      entry["no"] = company.number;
    }
    // The three flags are written only when set; their absence means no.
    if (company.demo) entry["demo"] = 1;
    if (company.needRegister) entry["need_register"] = 1;
    if (company.existingBase) entry["existing_base"] = 1;
    list.push_back(std::move(entry));
  }
  return Json{{"success", 1}, {"platform_state", "SERVER"}, {"db_list", std::move(list)}};
}

Json Dispatcher::Login(Connection& c, const Json& data) {
  // Runs before the new credentials are checked, so a failed second login leaves the connection
  // logged out and without its locks.
  if (c.loggedIn) EndLogin(c);
  const std::string login = StringOf(data, "login");
  const std::string password = StringOf(data, "pass");
  const std::string companyNumber = Trim(StringOf(data, "company_id"));

  const Company* company = nullptr;
  // Kept in a local variable because company points into it until the answer is built.
  auto companies = store_.Companies(true);
  for (const auto& candidate : companies) {
    if (candidate.number == companyNumber) company = &candidate;
  }
  if (!company) return Failure("Nieznany numer firmy: " + companyNumber + ".", "BAD_COMPANY", true);
  auto user = store_.FindUser(login);
  if (!user || user->password != password)
    return Failure("Błędna nazwa użytkownika lub hasło.", "BAD_LOGIN", true);
  // Checked after the password, so a wrong password for an inactive account still answers
  // BAD_LOGIN.
  if (user->inactive)
    return Failure("Konto użytkownika " + login + " jest nieaktywne.", "USER_INACTIVE", true);

  // The viewer may name a session it already has. It is kept only if this run knows it and it
  // belongs to the same user and company; otherwise a new id is handed out. Two links that share a
  // session do not block each other's rows.
  int64_t requested = IntOf(data, "session_id");
  int64_t sessionId = 0;
  auto known = sessions_.find(requested);
  if (requested != 0 && known != sessions_.end() && known->second.userId == user->id &&
      known->second.company == company->number) {
    sessionId = requested;  // a second link of the same viewer, or a re-login after a lost link
  } else {
    sessionId = nextSession_++;
    sessions_[sessionId] = Session{user->id, company->number};
  }
  c.loggedIn = true;
  c.sessionId = sessionId;
  c.userId = user->id;
  c.login = user->login;
  c.company = company->number;
  // Just two levels exist here: a missing or lower value gives 1, anything from 2 up gives 2.
  c.protocolLevel = IntOf(data, "protocol") >= 2 ? 2 : 1;

  Json answer = Success();
  answer["company_name"] = company->name;
  answer["session_id"] = sessionId;
  answer["user_id"] = user->id;
  answer["company_id"] = company->number;
  return answer;
}

// Used for logout, a repeated login and a closed connection. Locks go first, found by connection
// id, then the login fields return to their logged-out values. The entry in sessions_ is kept.
void Dispatcher::EndLogin(Connection& c) {
  ReleaseLocksOf(c.id);
  c.loggedIn = false;
  c.sessionId = 0;
  c.userId = 0;
  c.login.clear();
  c.company.clear();
  c.protocolLevel = 1;
}

// Matches the connection, not the session, so another link of the same session keeps the locks it
// took. erase returns the next element, which is why the iterator moves on only in the other
// branch.
void Dispatcher::ReleaseLocksOf(uint64_t connectionId) {
  for (auto it = locks_.begin(); it != locks_.end();) {
    if (it->second.connectionId == connectionId)
      it = locks_.erase(it);
    else
      ++it;
  }
}

// A lock is foreign when another session holds it; null means the row is free or held by this
// session. The pointer leads into locks_, so it must be used before that entry is erased.
const Dispatcher::Lock* Dispatcher::ForeignLock(const Connection& c, int64_t option,
                                                int64_t row) const {
  auto it = locks_.find({option, row});
  if (it == locks_.end() || it->second.sessionId == c.sessionId) return nullptr;
  return &it->second;
}

// For rows the store itself reports as locked, as opposed to the in-memory locks of sessions. The
// code is the same ROW_LOCKED, but without lock_info, as there is no holder to name.
static Json RowLockedAnswer() {
  return Failure("Pozycja jest zablokowana do edycji. Odblokuj ją, aby ją zmienić lub usunąć.",
                 "ROW_LOCKED", true);
}

// Names the holder twice: in the message for the user and in lock_info as separate fields.
Json Dispatcher::LockedAnswer(const Lock& lock) const {
  Json answer = Failure(
      "Pozycja jest zablokowana przez użytkownika " + lock.login + " (od " + lock.since + ").",
      "ROW_LOCKED", true);
  answer["lock_info"] = Json{{"login", lock.login}, {"since", lock.since}};
  return answer;
}

namespace {

// Finds the option an order is about, by id first and by name when the id is missing or 0. It
// throws instead of returning null, so callers can use the reference at once; Handle turns the
// ValueError into a REFUSED answer.
const OptionDef& OptionOf(const Catalog& catalog, const Json& orderData) {
  std::string name = StringOf(orderData, "name");
  int64_t id = IntOf(orderData, "id");
  if (id != 0) {
    const OptionDef* def = catalog.ById(id);
    if (!def) throw ValueError("Nieznana opcja o id " + std::to_string(id) + ".");
    // When both are given they must agree, apart from letter case, so an order with a mismatched
    // pair is not carried out on the wrong table.
    if (!name.empty() && Lower(name) != Lower(def->name)) {
      throw ValueError("Tabela " + name + " nie należy do opcji o id " + std::to_string(id) + ".");
    }
    return *def;
  }
  if (name.empty()) throw ValueError("Zlecenie nie wskazuje tabeli.");
  const OptionDef* def = catalog.ByName(name);
  if (!def) throw ValueError("Nieznana tabela: " + name + ".");
  return *def;
}

// A detail's select names the current rows of its masters in its work context (the "master_rel"
// conditions of the acting option): only the rows that belong to them are answered. Each
// relation is an "or" of "field = value" items.
SqlCondition MasterConditionOf(const OptionDef& def, const Json& orderData) {
  SqlCondition result;
  if (!orderData.is_object() || !orderData.contains("work_context")) return result;
  const Json& context = orderData["work_context"];
  if (!context.is_object() || !context.contains("act_option")) return result;
  const Json& act = context["act_option"];
  if (!act.is_object() || !act.contains("condition") || !act["condition"].is_array()) return result;
  for (const Json& condition : act["condition"]) {
    // Conditions of other types are passed over; those without a type are handled by
    // FilterConditionOf.
    if (StringOf(condition, "type") != "master_rel" || !condition.contains("items") ||
        !condition["items"].is_array())
      continue;
    for (const Json& anyOf : condition["items"]) {
      if (!anyOf.is_object() || !anyOf.contains("items") || !anyOf["items"].is_array()) continue;
      // One group becomes one bracketed text. Items id_a = 5 and id_b = 7 give "(id_a = 5 or id_b
      // = 7)"; several groups are then joined with "and". Values pass through IntOfValue, so only
      // whole numbers enter the text, and a missing value becomes 0.
      std::string where;
      for (const Json& item : anyOf["items"]) {
        const std::string field = StringOf(item, "fieldname");
        // This also skips items that are not objects, since StringOf gives an empty name for them,
        // before contains and the index are used on the item.
        if (field.empty() || StringOf(item, "comparison") != "=") continue;
        if (!where.empty()) where += " or ";
        where += field + " = " +
                 std::to_string(IntOfValue(item.contains("value") ? item["value"] : Json()));
      }
      // A group with no usable item adds no condition; "()" would not be a condition at all.
      if (!where.empty())
        result = AndConditions(std::move(result), ParseWhere("(" + where + ")", ResolverOf(def)));
    }
  }
  return result;
}

// A history window's select names in its user data the option, and for a row's history the row,
// whose changes it shows; the history rows carry them as "_sys_id_option" and "_sys_id_row".
SqlCondition HistoryConditionOf(const OptionDef& def, const Json& orderData) {
  const Json user = ObjectOf(orderData, "user_data");
  // Applies only when the request names an option and the table has that column, so other selects
  // pass through unchanged. Option 12 and row 5 give "_sys_id_option = 12 and _sys_id_row = 5".
  if (!user.contains("_sys_id_option") || !def.Find("_sys_id_option")) return SqlCondition();
  std::string where = "_sys_id_option = " + std::to_string(IntOf(user, "_sys_id_option"));
  if (user.contains("_sys_id_row"))
    where += " and _sys_id_row = " + std::to_string(IntOf(user, "_sys_id_row"));
  return ParseWhere(where, ResolverOf(def));
}

// The window's filter travels in the work context too (the act option's "condition" items
// without a "type"): it narrows the rows as the where text does.
SqlCondition FilterConditionOf(const OptionDef& def, const Json& orderData) {
  // Stays an empty condition when any level of the nested context is missing or of the wrong kind.
  SqlCondition result;
  if (!orderData.is_object() || !orderData.contains("work_context")) return result;
  const Json& context = orderData["work_context"];
  if (!context.is_object() || !context.contains("act_option")) return result;
  const Json& act = context["act_option"];
  if (!act.is_object() || !act.contains("condition") || !act["condition"].is_array()) return result;
  for (const Json& condition : act["condition"])
    if (condition.is_object() && !condition.contains("type"))
      result = AndConditions(std::move(result), ConditionJsonToWhere(condition, ResolverOf(def)));
  return result;
}

// Joins the sources of restriction with "and", so each can only narrow the result. Select and
// SelectAndLock both use it, and so lock the same rows they would show for the same order.
SqlCondition ConditionOf(Store& store, const OptionDef& def, const Json& orderData) {
  SqlCondition condition = ParseWhere(StringOf(orderData, "where"), ResolverOf(def));
  condition = AndConditions(std::move(condition), MasterConditionOf(def, orderData));
  condition = AndConditions(std::move(condition), HistoryConditionOf(def, orderData));
  condition = AndConditions(std::move(condition), FilterConditionOf(def, orderData));
  int64_t view = IntOf(orderData, "view");
  // View 0 means no view. An unknown view is refused rather than ignored, since ignoring it would
  // show more rows than were asked for.
  if (view != 0) {
    auto viewWhere = store.ViewWhere(view);
    if (!viewWhere) throw ValueError("Nieznany widok o id " + std::to_string(view) + ".");
    try {
      condition = AndConditions(std::move(condition), ParseWhere(*viewWhere, ResolverOf(def)));
    } catch (const WhereError& e) {
      // Rethrown with the view's id, so the message tells a faulty view text from a faulty where
      // text in the request.
      throw WhereError(std::string("warunek widoku ") + std::to_string(view) + ": " + e.what());
    }
  }
  return condition;
}

// The period columns' field ids lie apart from the dictionary's.
constexpr int64_t kPivotFieldIds = int64_t(9000) << 32;

// A pivot by a time grain: the act option's "pivot" names the grain and the date column.
struct PivotRequest {
  // The grain's code as text, for example "135"; PeriodOf compares it as a string.
  std::string grain;
  std::string dateColumn;
  // May be empty or a role name at first; Select replaces it when the view names its own column.
  std::string valueColumn;
};

std::optional<PivotRequest> PivotOf(const Json& orderData) {
  const Json context = ObjectOf(orderData, "work_context");
  const Json act = ObjectOf(context, "act_option");
  const Json pivot = ObjectOf(act, "pivot");
  PivotRequest request{StringOf(pivot, "grain_type"), StringOf(pivot, "pivot_date_column_name"),
                       StringOf(pivot, "value_column_name")};
  // The value column is not required here, because Select may still take it from the view.
  if (request.grain.empty() || request.dateColumn.empty()) return std::nullopt;
  return request;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted as the last months of the year before, so a leap day falls at
  // the end of the counted year.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day within a year that starts on 1 March: 1 March gives 0, 1 January gives 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves the zero to 1970. For 1970-01-01
  // the era is 4 and doe is 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

std::string Padded(int64_t value, int width) {
  std::string text = std::to_string(value);
  // Pads but never cuts: a text already wider than the width is kept. Without max the negative
  // count would turn into a huge size_t.
  return std::string(size_t(std::max(0, width - int(text.size()))), '0') + text;
}

// The period of a "yyyy-mm-dd" date in a grain (133 day, 134 week, 135 month, 136 quarter,
// 137 year): a key that sorts by time and its caption. Nothing for a text that is no date or
// a grain that is not known.
std::optional<std::pair<std::string, std::string>> PeriodOf(const std::string& grain,
                                                            const std::string& date) {
  int y = 0, m = 0, d = 0;
  // The length test ensures that substr(0, 10) below has a whole date to take. Longer texts pass,
  // so a date followed by a time works. The month is bounded because it indexes the name tables.
  if (date.size() < 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 ||
      m > 12 || d < 1 || d > 31)
    return std::nullopt;
  static const char* const kMonths[] = {"styczeń",  "luty",        "marzec",   "kwiecień",
                                        "maj",      "czerwiec",    "lipiec",   "sierpień",
                                        "wrzesień", "październik", "listopad", "grudzień"};
  static const char* const kQuarters[] = {"I", "II", "III", "IV"};
  if (grain == "133")
    return std::pair(date.substr(0, 10), Padded(d, 2) + "." + Padded(m, 2) + "." + Padded(y, 4));
  if (grain == "134") {
    // ISO weeks: the week belongs to the year of its Thursday.
    const int64_t days = DaysFromCivil(y, m, d);
    // Day 0 was a Thursday, so adding 3 makes Monday 0. The second remainder keeps the result from
    // 0 to 6 for dates before 1970.
    const int64_t weekday = ((days + 3) % 7 + 7) % 7;  // 0 Monday
    const int64_t thursday = days - weekday + 3;
    // Starts one year ahead and steps back to the last year whose 1 January is not after that
    // Thursday. For 2027-01-01, a Friday, the Thursday is 2026-12-31, so the year becomes 2026 and
    // the week 364 / 7 + 1 = 53, key "2026-w53".
    int64_t weekYear = y + 1;
    while (DaysFromCivil(weekYear, 1, 1) > thursday) --weekYear;
    const int64_t week = (thursday - DaysFromCivil(weekYear, 1, 1)) / 7 + 1;
    // The week is padded in the key, so that "w05" sorts before "w10", but not in the caption.
    return std::pair(Padded(weekYear, 4) + "-w" + Padded(week, 2),
                     "tydz. " + std::to_string(week) + " " + Padded(weekYear, 4));
  }
  if (grain == "135")
    return std::pair(Padded(y, 4) + "-" + Padded(m, 2),
                     std::string(kMonths[m - 1]) + " " + Padded(y, 4));
  // October gives (10 - 1) / 3 + 1 = 4: key "2026-q4", caption "IV kw. 2026".
  if (grain == "136")
    return std::pair(Padded(y, 4) + "-q" + std::to_string((m - 1) / 3 + 1),
                     std::string(kQuarters[(m - 1) / 3]) + " kw. " + Padded(y, 4));
  if (grain == "137") return std::pair(Padded(y, 4), Padded(y, 4));
  return std::nullopt;
}

// The rows with the value column spread over one column per period of the grain that holds a
// row's date ("_pvt:<value column>:<period>"); the definition of those columns comes with the
// data, ordered by time.
Json PivotAnswer(Json rows, const PivotRequest& pivot) {
  // Column name to caption. The names share one prefix and end in a sortable key, so the map's
  // order is the order of time.
  std::map<std::string, std::string> periods;
  for (auto& [key, row] : rows.items()) {
    if (!row.is_object() || !row.contains(pivot.valueColumn)) continue;
    auto period = PeriodOf(pivot.grain, StringOf(row, pivot.dateColumn.c_str()));
    // Rows without a usable date stay in the answer; they just get no period column.
    if (!period) continue;
    // For a column "hours" and a date in October 2026 with the month grain this gives
    // "_pvt:hours:2026-10". The row keeps its original columns beside the new one.
    const std::string name = "_pvt:" + pivot.valueColumn + ":" + period->first;
    periods.emplace(name, period->second);
    row[name] = row[pivot.valueColumn];
  }
  Json fields = Json::array();
  // Numbered afresh for each answer in order of time, so the same id can mean another period in
  // the next answer.
  int64_t id = 0;
  for (const auto& [name, caption] : periods)
    fields.push_back(Json{{"id", kPivotFieldIds + ++id},
                          {"fieldname", name},
                          {"title", caption},
                          {"id_sys_const_item-domain", 12}});
  return Json{{"success", 1},
              {"tables", Json::array({Json{{"sys_field", fields}, {"rows", std::move(rows)}}})}};
}

}  // namespace

// Picks the handler from the order's id and action. Two payloads travel on: orderData, from inside
// the order, says which option or command is meant, and data, from the request's top level,
// carries the rows or parameters.
Json Dispatcher::HandleOrder(Connection& c, const Json& order, const Json& data,
                             const Frame& request, std::string& fileOut) {
  // The one login check for orders; the handlers below rely on the session and user it guarantees.
  if (!c.loggedIn)
    return Failure("Połączenie nie jest zalogowane: najpierw LOGIN.", "NOT_LOGGED_IN");
  const std::string kind = StringOf(order, "id");
  const std::string action = StringOf(order, "action");
  const Json orderData = ObjectOf(order, "data");
  if (kind == "option") {
    if (action == "select") return Select(c, orderData);
    if (action == "select_and_lock") return SelectAndLock(c, orderData);
    if (action == "unlock") return Unlock(c, orderData, data);
    if (action == "insert") return Insert(c, orderData, data, request);
    if (action == "update") return Update(c, orderData, data);
    if (action == "delete") return Delete(c, orderData, data);
    if (action == "commit") return Commit(c, orderData, data);
    if (action == "print") return Print(c, orderData, data);
  } else if (kind == "file" && action == "get") {
    return GetFile(c, orderData, data, fileOut);
  } else if (kind == "command" && action == "execute") {
    return Command(c, orderData, data, request, fileOut);
  } else if (kind == "script" && action == "execute") {
    return Script(c, orderData, data);
  }
  return Failure("Nieznane zlecenie: " + kind + " / " + action + ".", "UNKNOWN_ORDER");
}

Json Dispatcher::Select(Connection& c, const Json& orderData) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  SqlCondition condition = ConditionOf(store_, def, orderData);
  bool deletedOnly = IntOf(orderData, "show_only_deleted") != 0;  // rows are deleted for good here
  const std::string count = StringOf(orderData, "select_count");
  // "1" asks for the count alone, "0" for a page with limit and offset. With anything else the
  // paging fields are ignored and the rows come without a limit.
  if (count == "1") {
    Json answer = Success();
    answer["rows_count"] = deletedOnly ? 0 : store_.CountRows(def, condition);
    return answer;
  }
  int64_t limit = -1, offset = 0;
  if (count == "0") {
    limit = IntOf(orderData, "limit_rows");
    offset = IntOf(orderData, "limit_offset");
    // A missing or non-positive limit becomes -1, the same value used when no page is asked for.
    if (limit <= 0) limit = -1;
    if (offset < 0) offset = 0;
  }
  if (std::optional<PivotRequest> pivot = PivotOf(orderData); pivot && !deletedOnly) {
    // The viewer names the value by its role; the view's filter names the option's column.
    const std::string own = store_.ViewPivotValueColumn(IntOf(orderData, "view"));
    if (!own.empty()) pivot->valueColumn = own;
    // If either column is unknown to the option, the request falls through to the plain rows below
    // instead of failing.
    if (def.Find(pivot->valueColumn) && def.Find(pivot->dateColumn))
      return PivotAnswer(store_.SelectRows(def, condition, limit, offset), *pivot);
  }
  Json rows = RawJson(deletedOnly ? std::string("{}")
                                  : store_.SelectRowsJson(def, condition, limit, offset));
  // Every company shares the demo company's data, but a company's own name is its own.
  if (def.name == "sys_param" && !deletedOnly) {
    const auto params = store_.CompanyParams(c.company);
    if (!params.empty()) {
      // Selected again as objects, because single values have to be replaced in place.
      rows = store_.SelectRows(def, condition, limit, offset);
      for (auto& [key, row] : rows.items()) {
        auto own = params.find(StringOf(row, "name"));
        // Parsed without exceptions, so a stored value that is not valid JSON does not end the
        // request.
        if (own != params.end()) row["value"] = Json::parse(own->second, nullptr, false);
      }
    }
  }
  // Level 1 answers carry the rows alone: any other member would be read as a row.
  if (c.protocolLevel < 2) return rows;
  return Json{{"rows", std::move(rows)}, {"success", 1}};
}

// Locks all the matching rows or none. The first loop only looks for foreign locks; the second one
// writes. If rows 5, 6 and 7 match and another session holds 6, then 5 and 7 stay unlocked too.
Json Dispatcher::SelectAndLock(Connection& c, const Json& orderData) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  SqlCondition condition = ConditionOf(store_, def, orderData);
  Json rows = store_.SelectRows(def, condition);
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (const Lock* lock = ForeignLock(c, def.id, IntOf(it.value(), "id")))
      return LockedAnswer(*lock);
  }
  const std::string since = Now();
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    // Replaces a lock the same session already has on the row. The lock then belongs to this
    // connection and ends with it, even if another link of the session took it first.
    locks_[{def.id, IntOf(it.value(), "id")}] = Lock{c.sessionId, c.id, c.login, since};
  }
  Json answer = Success();
  answer["rows"] = std::move(rows);
  return answer;
}

Json Dispatcher::Unlock(Connection& c, const Json& orderData, const Json& data) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  // Foreign locks are looked for before anything is erased, so a refusal leaves the locks as they
  // were. Ids without a lock are accepted, and an empty list succeeds.
  auto ids = RowIdsOf(data);
  for (int64_t id : ids) {
    if (const Lock* lock = ForeignLock(c, def.id, id)) return LockedAnswer(*lock);
  }
  for (int64_t id : ids) locks_.erase({def.id, id});
  return Success();
}

Json Dispatcher::WriteSuccess(int64_t optionId, std::string_view action, int64_t id) {
  Json answer = Success();
  Json extras = store_.WriteAnswerExtras(optionId, action);
  // Merged before the id is set, so an extra member named "id" cannot replace the row's real id.
  if (extras.is_object()) answer.update(extras);
  answer["id"] = id;
  return answer;
}

Json Dispatcher::Insert(Connection&, const Json& orderData, const Json& data,
                        const Frame& request) {
  const int64_t optionId = OptionOf(store_.catalog(), orderData).id;
  if (!data.is_object() || !data.contains("row"))
    return Failure("Zlecenie dopisania nie zawiera wiersza.", "BAD_REQUEST");
  // An empty file part counts as no file and is passed as null. No lock is consulted here, since
  // the row does not exist yet.
  const std::string* file = request.file.empty() ? nullptr : &request.file;
  int64_t id = store_.InsertRow(optionId, data["row"], file, StringOf(orderData, "file_name"));
  return WriteSuccess(optionId, "insert", id);
}

// The checks run before the write in a fixed order: a row is named, it exists, no other session
// holds it, the store does not report it locked. A deleted row is thus reported as missing rather
// than locked.
Json Dispatcher::Update(Connection& c, const Json& orderData, const Json& data) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  const int64_t optionId = def.id;
  int64_t id = RowIdOf(data);
  if (id == 0) return Failure("Zlecenie zapisu nie wskazuje pozycji.", "BAD_REQUEST");
  if (!store_.RowExists(def, id)) {
    return Failure("Pozycja o id " + std::to_string(id) +
                       " nie istnieje; mogła zostać usunięta przez innego użytkownika.",
                   "NO_ROW", true);
  }
  if (const Lock* lock = ForeignLock(c, optionId, id)) return LockedAnswer(*lock);
  if (store_.RowLocked(optionId, id)) return RowLockedAnswer();
  if (!data.contains("row")) return Failure("Zlecenie zapisu nie zawiera wiersza.", "BAD_REQUEST");
  // If the store refuses, the exception leaves from here and the session's lock stays, so the user
  // can correct the row and save again.
  store_.UpdateRow(optionId, id, data["row"]);
  // The edit is over: the session's own lock of the row goes with a successful update.
  locks_.erase({optionId, id});
  return WriteSuccess(optionId, "update", id);
}

// Follows the same checks as Update.
Json Dispatcher::Delete(Connection& c, const Json& orderData, const Json& data) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  const int64_t optionId = def.id;
  int64_t id = RowIdOf(data);
  if (id == 0) return Failure("Zlecenie usunięcia nie wskazuje pozycji.", "BAD_REQUEST");
  if (!store_.RowExists(def, id)) {
    return Failure("Pozycja o id " + std::to_string(id) +
                       " nie istnieje; mogła zostać usunięta przez innego użytkownika.",
                   "NO_ROW", true);
  }
  if (const Lock* lock = ForeignLock(c, optionId, id)) return LockedAnswer(*lock);
  if (store_.RowLocked(optionId, id)) return RowLockedAnswer();
  store_.DeleteRow(optionId, id);
  // Reached only after a successful delete; otherwise the lock would outlive its row.
  locks_.erase({optionId, id});
  return WriteSuccess(optionId, "delete", id);
}

// Respects foreign locks, but unlike Update it does not ask RowLocked and leaves the session's own
// lock in place.
Json Dispatcher::Commit(Connection& c, const Json& orderData, const Json& data) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  int64_t id = RowIdOf(data);
  if (id == 0) return Failure("Zlecenie zatwierdzenia nie wskazuje pozycji.", "BAD_REQUEST");
  if (!store_.RowExists(def, id))
    return Failure("Pozycja o id " + std::to_string(id) + " nie istnieje.", "NO_ROW", true);
  if (const Lock* lock = ForeignLock(c, def.id, id)) return LockedAnswer(*lock);
  store_.MarkCommitted(def.id, id);
  return WriteSuccess(def.id, "commit", id);
}

Json Dispatcher::Print(Connection&, const Json& orderData, const Json& data) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  auto ids = RowIdsOf(data);
  if (ids.empty()) return Failure("Zlecenie wydruku nie wskazuje pozycji.", "BAD_REQUEST");
  // Checked in full before the first row is marked, so one missing row means none is marked as
  // printed. Locks play no part.
  for (int64_t id : ids) {
    if (!store_.RowExists(def, id))
      return Failure("Pozycja o id " + std::to_string(id) + " nie istnieje.", "NO_ROW", true);
  }
  const std::string way = StringOf(data, "print_way");
  for (int64_t id : ids) store_.MarkPrinted(def.id, id, way);
  return Success();
}

Json Dispatcher::GetFile(Connection& c, const Json& orderData, const Json& data,
                         std::string& fileOut) {
  const OptionDef& def = OptionOf(store_.catalog(), orderData);
  // The file travels in its own part of the frame, which plain framing does not offer.
  if (c.framing != Framing::Extended) {
    return Failure("Pliki są przesyłane tylko w ramkach rozszerzonych (port 1617).",
                   "NEEDS_EXTENDED_FRAMING");
  }
  int64_t id = IntOf(data, "id");
  auto content = store_.ReadFile(def.id, id);
  if (!content) return Failure("Brak pliku o id " + std::to_string(id) + ".", "NO_FILE", true);
  // The bytes go into the reply's file part; the JSON answer carries just the id and, if there is
  // one, the file name.
  fileOut = std::move(content->bytes);
  Json answer = Success();
  answer["id"] = id;
  if (!content->fileName.empty()) answer["filename"] = content->fileName;
  return answer;
}

// Tries the built-in handlers first and the store's commands last, so a stored command with a name
// that an earlier handler answers is never reached.
Json Dispatcher::Command(Connection& c, const Json& orderData, const Json& data, const Frame&,
                         std::string& fileOut) {
  const std::string name = StringOf(orderData, "name");
  const int64_t id = IntOf(orderData, "id");
  if (IsFlowCommand(name)) return FlowCommand(store_, name, data);
  if (auto answer = external_.Answer(name, data)) return *answer;
  if (auto answer =
          FileCommandAnswer(store_.db(), name, data, c.framing == Framing::Extended, fileOut))
    return *answer;
  auto command = store_.FindCommand(id, name);
  if (!command)
    return Failure("Nieznane polecenie " + name + " (id " + std::to_string(id) + ").",
                   "UNKNOWN_COMMAND");
  // The stored answer is parsed without exceptions and checked before any SQL runs, so a malformed
  // one cannot hide a change already made.
  Json answer = Json::parse(command->answer, nullptr, false);
  if (!answer.is_object())
    return Failure("Polecenie " + command->name + " ma nieprawidłową odpowiedź.", "SERVER_ERROR");
  // A command on the chosen rows, given none, changes nothing: saying it succeeded would lie.
  if (store_.CommandLacksRows(*command, data))
    return Failure("Polecenie „" + command->name +
                       "” nie zostało wykonane: nie wskazano pozycji, których dotyczy.",
                   "REFUSED", true);
  std::vector<int64_t> rows;
  try {
    rows = store_.RunCommandSql(*command, data, c.userId);
  } catch (const SqlError& e) {
    // A command's SQL refuses with RAISE(ABORT, 'REFUSED: reason'): the reason goes to the user.
    static const std::string refused = "REFUSED: ";
    // Other database errors go on to Handle, which answers them as DB_ERROR.
    if (e.DatabaseMessage().rfind(refused, 0) != 0) throw;
    return Failure(e.DatabaseMessage().substr(refused.size()), "REFUSED", true);
  }
  if (!rows.empty() && command->option != 0) {
    std::string sql = Lower(Trim(command->sql));
    // The kind of change is judged by the first word of the SQL, after trimming and lowering: "
    // DELETE FROM t" gives 277, anything else 276.
    int changeType = sql.rfind("delete", 0) == 0 ? 277 : 276;
    Json changes = Json::array();
    for (int64_t row : rows) changes.push_back(Json{{"id_row", row}, {"change_type", changeType}});
    // Keyed by the option's id as text. Rows 5 and 7 of option 12 give "12" with two entries,
    // added to what the stored answer already holds.
    answer["change_info"][std::to_string(command->option)] = std::move(changes);
  }
  return answer;
}

Json Dispatcher::Script(Connection&, const Json& orderData, const Json& data) {
  const int64_t id = IntOf(orderData, "id");
  auto text = store_.ScriptAnswer(id, data);
  if (!text) return Failure("Nieznany skrypt o id " + std::to_string(id) + ".", "UNKNOWN_SCRIPT");
  // A text that is not valid JSON gives a value that is no object instead of throwing, so both
  // cases end in the same answer below.
  Json answer = Json::parse(*text, nullptr, false);
  if (!answer.is_object())
    return Failure("Skrypt o id " + std::to_string(id) + " ma nieprawidłową odpowiedź.",
                   "SERVER_ERROR");
  return answer;
}

}  // namespace demo
