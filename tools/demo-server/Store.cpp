/*
 * Keeps the rows of catalog-described options in a SQLite database and carries them to and from
 * JSON. Open has to run first: it reuses, copies or seeds the database file and then loads the
 * catalog in which the write methods look options up. On the way in, CollectValues and
 * ConvertValue check a JSON row against its option before a transaction stores it. On the way out,
 * SelectRows builds a JSON tree, while SelectRowsJson writes its answer straight as text; both
 * leave empty values out. Scripts and commands are SQL texts stored in the database, with named
 * parameters filled from the request's payload.
 */
#include "Store.h"

#include "Md5.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace demo {

namespace {

// Cuts spaces and all control characters, that is bytes up to 32, from both ends. The cast to
// unsigned char matters for UTF-8: as a negative char, a byte above 127 would pass the test and be
// cut.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

// Removes one pair of single quotes at most, after trimming outside them; blanks inside the quotes
// stay. The size check keeps a lone quote from counting as both ends.
std::string StripQuotes(std::string s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

std::string Quoted(const std::string& s) { return "„" + s + "”"; }

// Shows a string value bare and any other value as JSON, shortened beyond 60 bytes so that a large
// value does not flood the message. It never returns, which is why the cases in ConvertValue may
// end with a call to it and no break.
[[noreturn]] void BadValue(const ColumnDef& column, const Json& value) {
  std::string shown = value.is_string() ? value.get<std::string>() : WriteJson(value);
  if (shown.size() > 60) shown = std::string(Utf8Prefix(shown, 60)) + "…";
  throw ValueError("Nieprawidłowa wartość pola " + Quoted(column.title) + ": " + shown);
}

// Reads exactly n digits from pos, with no sign or blank allowed. A text that is too short gives
// false, so callers need no length check of their own, and `out` changes only on success.
bool ParseDigits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// The month must already be within 1 to 12, because it indexes the table. By the leap rule
// February has 29 days in 2024 and 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// Reads "12", "-3", "12.0" or "12.7" (the integer part counts); nothing for other texts.
std::optional<int64_t> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') ++i;
  size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // A sign alone, or a text that starts with anything else than a digit, ends here with no digits
  // read.
  if (i == digits) return std::nullopt;
  std::string whole = text.substr(0, i);
  if (i < text.size()) {
    if (text[i] != '.') return std::nullopt;
    // The fraction is checked but not used: "12.7" gives 12 and "12.7x" gives nothing.
    for (size_t k = i + 1; k < text.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    }
  }
  // strtoll reports a number out of range only through errno and does not clear it on success, so
  // an old error would otherwise reject a good number.
  errno = 0;
  long long v = std::strtoll(whole.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return static_cast<int64_t>(v);
}

// Accepts a decimal comma and spaces between digit groups: "1 234,50" is read as 1234.50. With two
// separators, as in "1.234,50", strtod stops at the second dot, and the check of `end` rejects the
// text instead of taking part of it.
std::optional<double> ParseAmount(std::string text) {
  std::string cleaned;
  for (char c : text) {
    if (c == ' ') continue;
    cleaned += c == ',' ? '.' : c;
  }
  if (cleaned.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(cleaned.c_str(), &end);
  if (errno != 0 || end != cleaned.c_str() + cleaned.size() || !std::isfinite(d))
    return std::nullopt;
  return d;
}

// Only a missing value or an empty text counts as empty. Zero does not, so a required number field
// accepts 0.
bool EmptyValue(const SqlValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (const auto* s = std::get_if<std::string>(&v)) return s->empty();
  return false;
}

// Adds a member that the object does not hold yet, without looking its name up.
void AppendNewMember(Json::object_t& members, std::string name, Json value) {
  // The qualified call goes to the underlying container, past the ordered object's own search for
  // the name. The caller must know that the name is new, since a repeated one would stay in the
  // object twice.
  members.Json::object_t::Container::emplace_back(std::move(name), std::move(value));
}

// One stored value as it travels to the viewer; null for an empty value, which is left out.
Json ReadValue(const Statement& st, int column, const ColumnDef& def) {
  if (st.IsNull(column)) return nullptr;
  switch (def.kind) {
    case ValueKind::Integer: {
      int64_t v = 0;
      // SQLite lets a single row hold text in a numeric column. Such text is parsed by the rules
      // of ParseInteger, and text that is no number is left out like an empty value.
      if (st.ColumnType(column) == SQLITE_TEXT) {
        auto parsed = ParseInteger(st.Text(column));
        if (!parsed) return nullptr;
        v = *parsed;
      } else {
        v = st.Int(column);
      }
      // Zero travels as an absent member, the same as NULL; Boolean and Amount below do likewise.
      if (v == 0) return nullptr;
      return v;
    }
    case ValueKind::Boolean:
      return st.Int(column) != 0 ? Json(1) : Json(nullptr);
    case ValueKind::Amount: {
      double d = st.Real(column);
      if (d == 0) return nullptr;
      // Amounts leave as text in the form FormatAmount gives, not as JSON numbers; AppendMember
      // has to keep to the same form.
      return FormatAmount(d);
    }
    case ValueKind::SubOption:
      return nullptr;
    case ValueKind::Json: {
      std::string text = st.Text(column);
      // Parsing without exceptions marks bad input as discarded. Stored text that is not JSON then
      // travels as a plain string, while null, [] and {} are left out as empty.
      Json parsed = Json::parse(text, nullptr, false);
      if (parsed.is_discarded()) return text.empty() ? Json(nullptr) : Json(text);
      if (parsed.is_null() || ((parsed.is_array() || parsed.is_object()) && parsed.empty()))
        return nullptr;
      return parsed;
    }
    default: {
      std::string text = st.Text(column);
      if (text.empty()) return nullptr;
      return text;
    }
  }
}

// Finds the value for an SQL parameter by its name in the payload. A missing member or a null
// gives an empty SqlValue, booleans become 1 or 0, and arrays and objects are passed as their JSON
// text so that the SQL can take them apart.
SqlValue PayloadValue(const Json& payload, const std::string& name) {
  // The member has to be known to exist before the lookup below, because operator[] on a const
  // JSON object must not be given a missing key.
  if (!payload.is_object() || !payload.contains(name)) return {};
  const Json& v = payload[name];
  switch (v.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return v.get<int64_t>();
    case Json::value_t::number_float:
      return v.get<double>();
    case Json::value_t::boolean:
      return int64_t{v.get<bool>() ? 1 : 0};
    case Json::value_t::string:
      return v.get<std::string>();
    case Json::value_t::null:
      return {};
    default:
      return WriteJson(v);
  }
}

// Takes "_sys_id_row" as one id or as a list, each a number or a text: 7, "7" and [7, "8"] all
// work. Entries that are no integers are skipped, while order and repetitions are kept.
std::vector<int64_t> RowIdsOf(const Json& payload) {
  std::vector<int64_t> out;
  if (!payload.is_object() || !payload.contains("_sys_id_row")) return out;
  const Json& rows = payload["_sys_id_row"];
  auto add = [&out](const Json& v) {
    if (v.is_number_integer())
      out.push_back(v.get<int64_t>());
    else if (v.is_string()) {
      if (auto id = ParseInteger(v.get<std::string>())) out.push_back(*id);
    }
  };
  if (rows.is_array()) {
    for (const auto& v : rows) add(v);
  } else {
    add(rows);
  }
  return out;
}

// The order of the pairs matters: InsertRow and UpdateRow walk them once to write the column names
// and once more to bind the values by position.
struct WriteValues {
  std::vector<std::pair<std::string, SqlValue>> values;  // column, value
};

// Works in two passes: the first converts what the request gave and refuses unknown fields, the
// second walks the option's columns so that missing ones are noticed too. The result follows the
// order of the columns, not that of the request.
WriteValues CollectValues(const OptionDef& def, const Json& row) {
  if (!row.is_object()) throw ValueError("Żądanie nie zawiera danych wiersza.");
  std::map<std::string, SqlValue> given;
  for (auto it = row.begin(); it != row.end(); ++it) {
    const std::string& key = it.key();
    // The id is never taken from the row: InsertRow makes its own, and UpdateRow gets it as an
    // argument.
    if (key == "id") continue;
    const ColumnDef* column = def.Find(key);
    if (!column) {
      // Row information, before-images, field extensions and parent rows are the viewer's own.
      if (!key.empty() && key[0] == '_') continue;
      throw ValueError("Opcja " + Quoted(def.title) + " nie ma pola " + Quoted(key) + ".");
    }
    // Calculated and sub-option fields may be present in the request, but their values are dropped
    // without an error.
    if (column->calculated || column->kind == ValueKind::SubOption) continue;
    given[key] = ConvertValue(*column, it.value());
  }
  WriteValues out;
  for (const auto& column : def.columns) {
    if (column.calculated || column.kind == ValueKind::SubOption) continue;
    auto it = given.find(column.name);
    // A built-in column missing from the request is left alone. Any other missing column goes on
    // as an empty value, so an update replaces the whole row: a field the request omits is
    // emptied, not kept.
    if (it == given.end() && column.builtIn) continue;
    SqlValue value = it == given.end() ? SqlValue{} : it->second;
    // Booleans are exempt, so a required checkbox that was not sent does not stop the write.
    if (column.required && column.kind != ValueKind::Boolean && EmptyValue(value)) {
      throw ValueError("Pole " + Quoted(column.title) + " jest wymagane.");
    }
    out.values.emplace_back(column.name, std::move(value));
  }
  return out;
}

}  // namespace

// Writes at most four decimals and drops trailing zeros: 12.5 becomes "12.5000" and then "12.5",
// while 100 becomes "100.0000", "100." and finally "100".
std::string FormatAmount(double value) {
  char buf[64];
  std::string s;
  // to_chars gives printf's digits several times faster; printf stays for what is not finite or
  // does not fit the buffer, which it cuts.
  auto [end, ec] = std::isfinite(value)
                       ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4)
                       : std::to_chars_result{buf, std::errc::value_too_large};
  // A result that fills all 64 bytes is left to snprintf as well, since that keeps one byte for
  // the terminator and so cuts at 63 characters.
  if (ec == std::errc() && end - buf < static_cast<std::ptrdiff_t>(sizeof buf)) {
    s.assign(buf, end);
  } else {
    std::snprintf(buf, sizeof buf, "%.4f", value);
    s = buf;
  }
  // Zeros may be dropped only behind a decimal point. A long number cut before its point would
  // otherwise lose zeros that belong to its integer part.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value such as -0.00001 rounds to "-0.0000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

// Brings a date to the one form in which it is stored, or gives nothing when any part is invalid.
// With time wanted, "2024-02-29T08:05" becomes "2024-02-29 08:05:00"; without it, "2024-02-29". A
// wrong time is refused even where it would be dropped.
std::optional<std::string> NormalizeDate(std::string_view input, bool withTime) {
  std::string text = StripQuotes(std::string(input));
  int y = 0, m = 0, d = 0;
  // The length is tested first because the fixed positions 4 and 7 are read directly.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !ParseDigits(text, 0, 4, y) ||
      !ParseDigits(text, 5, 2, m) || !ParseDigits(text, 8, 2, d)) {
    return std::nullopt;
  }
  // The month's range is tested before DaysInMonth is called, which would otherwise read outside
  // its table.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  int hh = 0, nn = 0, ss = 0;
  if (text.size() > 10) {
    // Past the date, at least hours and minutes are needed, so texts of 11 to 15 characters are
    // refused. The length test also has to come before position 13 is read.
    if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':' ||
        !ParseDigits(text, 11, 2, hh) || !ParseDigits(text, 14, 2, nn)) {
      return std::nullopt;
    }
    size_t pos = 16;
    if (text.size() > 16) {
      if (text[16] != ':' || !ParseDigits(text, 17, 2, ss)) return std::nullopt;
      pos = 19;
      if (text.size() > 19) {  // milliseconds are accepted and dropped
        if (text[19] != '.' && text[19] != ':') return std::nullopt;
        for (size_t i = 20; i < text.size(); ++i) {
          if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        }
        pos = text.size();
      }
    }
    (void)pos;
    if (hh > 23 || nn > 59 || ss > 59) return std::nullopt;
  }
  char buf[32];
  // Midnight is written as a bare date even when time is wanted, so "2024-05-01 00:00:00" becomes
  // "2024-05-01".
  if (!withTime || (hh == 0 && nn == 0 && ss == 0)) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  }
  return std::string(buf);
}

// Turns a JSON value into what the column stores, by the kind of the column. Null gives an empty
// value for every kind; a value that does not fit ends in BadValue, which names the field to the
// user.
SqlValue ConvertValue(const ColumnDef& column, const Json& value) {
  if (value.is_null()) return {};
  switch (column.kind) {
    case ValueKind::Integer: {
      if (value.is_number_integer()) return value.get<int64_t>();
      if (value.is_number_unsigned()) return static_cast<int64_t>(value.get<uint64_t>());
      // Fractions are cut toward zero, as ParseInteger does for texts: 12.7 gives 12 and -12.7
      // gives -12.
      if (value.is_number_float()) return static_cast<int64_t>(std::trunc(value.get<double>()));
      if (value.is_boolean()) return int64_t{value.get<bool>() ? 1 : 0};
      if (value.is_string()) {
        std::string text = StripQuotes(value.get<std::string>());
        if (text.empty()) return {};
        if (auto v = ParseInteger(text)) return *v;
      }
      BadValue(column, value);
    }
    case ValueKind::Boolean: {
      if (value.is_boolean()) return int64_t{value.get<bool>() ? 1 : 0};
      if (value.is_number()) return int64_t{value.get<double>() != 0 ? 1 : 0};
      if (value.is_string()) {
        std::string text = StripQuotes(value.get<std::string>());
        if (text == "1" || text == "true") return int64_t{1};
        // An empty text means "no" here, whereas for the other kinds it gives an empty value.
        if (text.empty() || text == "0" || text == "false") return int64_t{0};
      }
      BadValue(column, value);
    }
    case ValueKind::Amount: {
      if (value.is_number()) return value.get<double>();
      if (value.is_string()) {
        std::string text = StripQuotes(value.get<std::string>());
        if (text.empty()) return {};
        if (auto d = ParseAmount(text)) return *d;
      }
      BadValue(column, value);
    }
    case ValueKind::Date:
    case ValueKind::DateTime: {
      if (value.is_string()) {
        std::string text = Trim(value.get<std::string>());
        if (text.empty()) return {};
        if (auto d = NormalizeDate(text, column.kind == ValueKind::DateTime)) return *d;
      }
      BadValue(column, value);
    }
    case ValueKind::Json:
      // Any JSON value is stored as its serialized text, a string with its quotes included, so
      // that ReadValue can parse it back to the same value.
      return WriteJson(value);
    case ValueKind::SubOption:
      return {};
    case ValueKind::Text:
      if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty()) return {};
        return text;
      }
      if (value.is_boolean()) return std::string(value.get<bool>() ? "1" : "0");
      return WriteJson(value);
  }
  BadValue(column, value);
}

namespace {

// The seed a database file was filled from, or nothing when it holds none.
std::string StoredFingerprint(Database& db) {
  // The table has to be looked for first, because a SELECT that names a missing table cannot be
  // prepared. A database without the table or the row gives an empty text.
  if (!db.TableExists("srv_meta")) return {};
  Statement st(db, "SELECT value FROM srv_meta WHERE key = 'seed'");
  return st.Step() ? st.Text(0) : std::string();
}

// Copies a file under another name first and renames it, so that a copy cut short is never
// taken for a database, and a reader of the old file keeps reading it whole.
bool CopyWhole(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The process id in the name keeps two servers that copy to the same target from writing into
  // one partial file. The partial file lies beside the target, so the rename stays within one
  // directory.
  const std::string partial = to + ".copying-" + std::to_string(::getpid());
  if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(partial, ec);
    return false;
  }
  fs::rename(partial, to, ec);
  // The partial file is removed after a failed rename too, so a failure leaves nothing behind
  // under that name.
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

// Copies a database seeded before into `path` when it was filled from the seed whose
// fingerprint is given, and on this day: the seed dates some rows after the day it runs on.
// False, leaving nothing at `path`, otherwise.
bool CopySeeded(const std::string& from, const std::string& path, const std::string& fingerprint) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty name means that no copy is kept; a missing file is the ordinary case on a first
  // start.
  if (from.empty() || !fs::is_regular_file(from, ec)) return false;
  try {
    // The database and its statement live only within the try block, so they are gone before
    // CopyWhole reads the file. It is opened read-only, as this check has nothing to write to it.
    Database copy;
    copy.OpenReadOnly(from);
    if (StoredFingerprint(copy) != fingerprint) return false;
    Statement today(copy,
                    "SELECT 1 FROM srv_meta WHERE key = 'seeded_on' AND value = date('now', "
                    "'localtime')");
    // The date is compared in local time, as Seed writes it. A copy made before midnight is
    // therefore refused after it.
    if (!today.Step()) return false;
  } catch (const SqlError&) {
    // A file that SQLite cannot read, or one without the expected columns, is no failure of the
    // start: Open then seeds a new database.
    return false;
  }
  return CopyWhole(from, path);
}

}  // namespace

// Leaves db_ open on a database that was filled from the given seed, by the cheapest way that
// works: the file already there, a copy seeded today, or a fresh seeding. The report tells which
// way was taken. It throws when the old file cannot be moved aside or the result fails its checks.
OpenReport Store::Open(const std::string& path, const std::vector<SeedFile>& seed, bool reset,
                       const std::string& seededCopy) {
  namespace fs = std::filesystem;
  OpenReport report;
  const std::string fingerprint = SeedFingerprint(seed);
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);

  // The journal files must go along with the database. SQLite looks for them by name and could
  // otherwise apply leftovers of the old file to a new one at the same path.
  auto removeFiles = [&path] {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path + suffix, ignored);
  };
  bool exists = fs::exists(path);
  if (exists && reset) {
    removeFiles();
    exists = false;
  }
  if (exists) {
    db_.Open(path);
    if (StoredFingerprint(db_) != fingerprint) {
      // The database is closed before its file is moved. One backup is kept: an earlier one is
      // removed first, and if the move fails, the start ends with the old file still in place.
      db_.Close();
      report.backup = path + ".bak";
      fs::remove(report.backup, ec);
      fs::rename(path, report.backup, ec);
      if (ec)
        throw SqlError("cannot move the old database aside to " + report.backup + ": " +
                       ec.message());
      // The file itself has been moved by now; this clears the journal files left under the old
      // name.
      removeFiles();
      exists = false;
    }
  }
  // The error code makes `equivalent` answer false instead of throwing when one of the files does
  // not exist yet.
  std::error_code same;
  const bool copyIsThis = !seededCopy.empty() && fs::equivalent(seededCopy, path, same);
  // When both names lead to the same file, the copy is neither read nor written, since a file must
  // not be copied onto itself.
  if (!exists && !copyIsThis && CopySeeded(seededCopy, path, fingerprint)) {
    db_.Open(path);
    report.copied = true;
  } else if (!exists) {
    db_.Open(path);
    // Seed commits before it returns, so the copy made below holds the finished database. An error
    // in Seed passes through Open and no copy is made.
    Seed(seed);
    report.seeded = true;
    // The next new database of the day is a copy of this one (the copy is only a speed-up:
    // a place that cannot be written leaves every start seeding).
    if (!seededCopy.empty() && !copyIsThis) CopyWhole(path, seededCopy);
  }
  // These checks run for every way of getting the database, a reused file included. The catalog
  // has to be loaded before it can be compared with the tables.
  RequireServerTables();
  ReloadCatalog();
  auto problems = catalog_.Check(db_);
  if (!problems.empty())
    throw SqlError("the dictionary does not match the tables:\n  " + Join(problems, "\n  "));
  return report;
}

// Fills a new database within one transaction: it runs the SQL of the seed files in the order
// given, syncs the tables, checks the result and records the fingerprint. Any problem throws
// before the commit.
void Store::Seed(const std::vector<SeedFile>& seed) {
  Transaction tx(db_);
  for (const auto& file : seed) {
    std::istringstream in(file.sql);
    std::string line, chunk;
    // Runs the SQL gathered so far and empties the buffer. Text with nothing but blanks is
    // skipped, and an error gets the seed file's name added, which SQLite's own message lacks.
    auto flush = [&] {
      if (Trim(chunk).empty()) {
        chunk.clear();
        return;
      }
      try {
        db_.Exec(chunk);
      } catch (const SqlError& e) {
        throw SqlError("seed " + file.name + ": " + e.what());
      }
      chunk.clear();
    };
    while (std::getline(in, line)) {
      // The marker has to stand alone on its line. What was gathered before it runs first, then
      // the tables are synced, so the statements after it can already use the synced tables.
      if (Trim(line) == "-- @sync") {
        flush();
        try {
          SyncTables(db_);
        } catch (const SqlError& e) {
          throw SqlError("seed " + file.name + ", -- @sync: " + e.what());
        }
      } else {
        chunk += line;
        chunk += '\n';
      }
    }
    // Each file ends with a flush, so a statement cannot continue from one file into the next.
    flush();
  }
  // Syncs once more for dictionary rows written after the last marker, or in a seed that has no
  // marker at all.
  SyncTables(db_);

  // Nested JSON written by hand in the seed must be valid, or the viewer would get text.
  std::vector<std::string> problems;
  // Loaded from the database being seeded and kept local; Open sets catalog_ itself after the seed
  // is done.
  Catalog cat = Catalog::Load(db_);
  for (const auto& [id, def] : cat.Options()) {
    for (const auto& c : def.columns) {
      // Bad values are gathered over all tables instead of stopping at the first, so one run lists
      // everything to mend in the seed.
      if (c.kind != ValueKind::Json || !db_.TableExists(def.name)) continue;
      Statement st(db_, "SELECT id, " + QuoteIdentifier(c.name) + " FROM " +
                            QuoteIdentifier(def.name) + " WHERE " + QuoteIdentifier(c.name) +
                            " IS NOT NULL");
      while (st.Step()) {
        // Only the syntax is tested here, without building the value. An empty text is not valid
        // JSON and is listed too, whereas NULL was left out by the query.
        if (!Json::accept(st.Text(1)))
          problems.push_back(def.name + "." + c.name + " of row " + std::to_string(st.Int(0)));
      }
    }
  }
  for (const char* table : {"srv_script", "srv_command", "srv_write_answer"}) {
    if (!db_.TableExists(table)) continue;
    Statement st(db_, std::string("SELECT id, answer FROM ") + table);
    while (st.Step()) {
      Json answer = Json::parse(st.Text(1), nullptr, false);
      // Stricter than the check above: a valid array or number is refused as well, because these
      // answers must be objects.
      if (!answer.is_object())
        problems.push_back(std::string(table) + ".answer of row " + std::to_string(st.Int(0)));
    }
  }
  if (!problems.empty())
    throw SqlError("the seed holds invalid JSON in:\n  " + Join(problems, "\n  "));
  // The list can be used again, since a non-empty one has thrown just above.
  problems = cat.Check(db_);
  if (!problems.empty())
    throw SqlError("the seed's dictionary does not match its tables:\n  " + Join(problems, "\n  "));

  // The fingerprint is written last and in the same transaction as the data, so a database that
  // carries it has passed every check above.
  db_.Exec("CREATE TABLE IF NOT EXISTS srv_meta (key TEXT PRIMARY KEY, value TEXT)");
  Statement st(db_, "INSERT OR REPLACE INTO srv_meta (key, value) VALUES ('seed', ?)");
  st.Bind(1, SeedFingerprint(seed));
  st.Step();
  db_.Exec(
      "INSERT OR REPLACE INTO srv_meta (key, value) VALUES ('seeded_on', date('now', "
      "'localtime'))");
  tx.Commit();
}

// Lets the start fail with a clear message instead of a later request failing on a missing table
// or column. Additional columns do no harm, and the first gap found ends the check.
void Store::RequireServerTables() {
  const std::map<std::string, std::vector<std::string>> needed = {
      {"srv_company", {"no", "name", "demo", "need_register", "existing_base", "order_no"}},
      {"srv_script", {"id", "answer"}},
      {"srv_command", {"id", "name", "id_sys_option", "answer", "sql"}},
      {"sys_user", {"id", "login", "_password", "id_sys_user_group", "inactive"}},
      {"sys_view", {"id", "sql_where"}},
  };
  for (const auto& [table, columns] : needed) {
    if (!db_.TableExists(table)) throw SqlError("the database has no table " + table);
    auto have = db_.ColumnsOf(table);
    for (const auto& c : columns) {
      if (std::find(have.begin(), have.end(), c) == have.end())
        throw SqlError("the table " + table + " has no column " + c);
    }
  }
}

// Replaces the option definitions as a whole. The write methods therefore finish their use of
// `def` before AfterWrite can lead here.
void Store::ReloadCatalog() { catalog_ = Catalog::Load(db_); }

// Called after the commit, so an error raised here does not undo the row just written. Only writes
// to options 1 and 2 lead to a table sync and a fresh catalog; other options leave both as they
// are.
void Store::AfterWrite(int64_t optionId) {
  if (optionId == 1 || optionId == 2) {
    SyncTables(db_);
    ReloadCatalog();
  }
}

// One query serves both cases: with the flag at 1 the condition holds for every row, with 0 only
// for rows whose `unlisted` is 0. Equal order numbers are settled by `no`, so the order is stable.
std::vector<Company> Store::Companies(bool withUnlisted) {
  std::vector<Company> out;
  Statement st(db_,
               "SELECT no, name, demo, need_register, existing_base, unlisted FROM srv_company "
               "WHERE ?1 <> 0 OR unlisted = 0 ORDER BY order_no, no");
  st.Bind(1, int64_t(withUnlisted ? 1 : 0));
  while (st.Step()) {
    Company c;
    c.number = st.Text(0);
    c.name = st.Text(1);
    c.demo = st.Int(2) != 0;
    c.needRegister = st.Int(3) != 0;
    c.existingBase = st.Int(4) != 0;
    c.unlisted = st.Int(5) != 0;
    out.push_back(std::move(c));
  }
  return out;
}

std::map<std::string, std::string> Store::CompanyParams(const std::string& company) {
  std::map<std::string, std::string> params;
  // The table is optional; without it a company simply has no parameters.
  if (!db_.TableExists("srv_company_param")) return params;
  Statement st(db_, "SELECT name, value FROM srv_company_param WHERE no = ?");
  st.Bind(1, company);
  while (st.Step()) params[st.Text(0)] = st.Text(1);
  return params;
}

// An inactive user is found as well and comes back with the flag set, so it is for the caller to
// act on it. No row gives nothing rather than an empty record.
std::optional<UserRecord> Store::FindUser(std::string_view login) {
  Statement st(
      db_,
      "SELECT id, login, \"_password\", id_sys_user_group, inactive FROM sys_user WHERE login = ?");
  st.Bind(1, std::string(login));
  if (!st.Step()) return std::nullopt;
  UserRecord u;
  u.id = st.Int(0);
  u.login = st.Text(1);
  u.password = st.Text(2);
  u.group = st.Int(3);
  u.inactive = st.Int(4) != 0;
  return u;
}

namespace {

// Tells whether RowOf may append members without looking names up. The set starts with "id"
// because each row gets that member first, so a column of the same name counts as a repetition.
bool DistinctColumnNames(const OptionDef& option) {
  std::set<std::string_view> names{"id"};
  for (const auto& c : option.columns) {
    if (!names.insert(c.name).second) return false;
  }
  return true;
}

// One row as an object: "id" and its non-empty values. The ordered object looks a name up before
// adding it; names known to differ are appended instead.
Json RowOf(const Statement& st, const OptionDef& option, bool distinctColumns) {
  Json row = Json::object();
  auto& members = row.get_ref<Json::object_t&>();
  members.reserve(option.columns.size() + 1);
  AppendNewMember(members, "id", Json(st.Int(0)));
  for (size_t i = 0; i < option.columns.size(); ++i) {
    // SelectSql puts the id at result column 0, so the option's column i is found at i + 1.
    // Changing the order there breaks the reading here.
    Json v = ReadValue(st, static_cast<int>(i) + 1, option.columns[i]);
    if (v.is_null()) continue;
    if (distinctColumns)
      AppendNewMember(members, option.columns[i].name, std::move(v));
    else
      row[option.columns[i].name] = std::move(v);
  }
  return row;
}

// Appends one stored value as WriteJson writes ReadValue's answer, with the member's name before
// it; nothing for an empty value. Texts, numbers and amounts skip the JSON value.
void AppendMember(std::string& out, const std::string& name, const Statement& st, int column,
                  const ColumnDef& def) {
  // `name` arrives complete with its leading comma, quotes and colon. It may be written only once
  // the value is known not to be empty, or a name without a value would stay in the text.
  if (st.IsNull(column)) return;
  switch (def.kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::SubOption:
    case ValueKind::Json: {
      Json v = ReadValue(st, column, def);
      if (v.is_null()) return;
      out += name;
      AppendJson(out, v);
      return;
    }
    case ValueKind::Amount: {
      double d = st.Real(column);
      // Zero and empty text are left out just as in ReadValue. The two have to change together, or
      // SelectRows and SelectRowsJson would answer differently.
      if (d == 0) return;
      out += name;
      AppendJsonString(out, FormatAmount(d));
      return;
    }
    default: {
      const std::string_view text = st.TextView(column);
      if (text.empty()) return;
      out += name;
      AppendJsonString(out, text);
      return;
    }
  }
}

}  // namespace

namespace {

// Builds the query shared by both selects. The sort by id is needed, not cosmetic: both find
// repeated ids by comparing a row with the one before it. A negative limit means no limit, and the
// offset is then left out as well.
std::string SelectSql(const OptionDef& option, const SqlCondition& where, int64_t limit) {
  std::string sql = "SELECT id";
  for (const auto& c : option.columns) sql += ", " + QuoteIdentifier(c.name);
  sql += " FROM " + QuoteIdentifier(option.name);
  if (!where.empty()) sql += " WHERE " + where.sql;
  sql += " ORDER BY id";
  if (limit >= 0) sql += " LIMIT ? OFFSET ?";
  return sql;
}

// Binds in the order of the marks in SelectSql: with two parameters in the condition, the limit is
// number 3 and the offset number 4. The test of the limit must stay the same in both functions.
void BindSelect(Statement& st, const SqlCondition& where, int64_t limit, int64_t offset) {
  st.BindAll(where.params);
  if (limit >= 0) {
    int next = static_cast<int>(where.params.size()) + 1;
    st.Bind(next, limit);
    st.Bind(next + 1, offset);
  }
}

}  // namespace

Json Store::SelectRows(const OptionDef& option, const SqlCondition& where, int64_t limit,
                       int64_t offset) {
  Statement st(db_, SelectSql(option, where, limit));
  BindSelect(st, where, limit, offset);
  const bool distinctColumns = DistinctColumnNames(option);
  // The locks of the whole option are read once before the loop, which saves a query for each row.
  const std::map<int64_t, Json> locked = LockedRows(option.id);
  // Ids are the table's key: appended without a look-up. Collected first, because the object's
  // members copy on growth (their names are const).
  std::vector<std::pair<std::string, Json>> collected;
  while (st.Step()) {
    const int64_t rowId = st.Int(0);
    std::string key = std::to_string(rowId);
    Json row = RowOf(st, option, distinctColumns);
    if (auto lock = locked.find(rowId); lock != locked.end()) row["_row_info"] = lock->second;
    // A table without a key on id: the later row of an id replaces the earlier one.
    if (!collected.empty() && collected.back().first == key)
      collected.back().second = std::move(row);
    else
      collected.emplace_back(std::move(key), std::move(row));
  }
  Json rows = Json::object();
  auto& members = rows.get_ref<Json::object_t&>();
  members.reserve(collected.size());
  // Each key is known to be new, because the loop above has merged equal neighbours and the sort
  // leaves no others.
  for (auto& [key, row] : collected) AppendNewMember(members, std::move(key), std::move(row));
  return rows;
}

namespace {

// Rows a select writes before it reserves room for the rest.
constexpr int64_t kRowsForetelling = 256;

}  // namespace

// Writes the rows as text without a JSON tree for each, in the form {"5":{"id":5,...}}. Two cases
// fall back on the tree: repeated column names, handled row by row, and a repeated id, which
// starts the whole answer again.
std::string Store::SelectRowsJson(const OptionDef& option, const SqlCondition& where, int64_t limit,
                                  int64_t offset) {
  Statement st(db_, SelectSql(option, where, limit));
  BindSelect(st, where, limit, offset);
  const bool distinctColumns = DistinctColumnNames(option);
  const std::map<int64_t, Json> locked = LockedRows(option.id);
  // Each column's ",\"name\":" written once.
  std::vector<std::string> names;
  for (const auto& c : option.columns) {
    std::string name = ",";
    AppendJsonString(name, c.name);
    name += ':';
    names.push_back(std::move(name));
  }
  std::string out = "{";
  // Needed beside `last`, whose starting value 0 could also be the id of a real first row. On a
  // repeated id the text is dropped and SelectRows answers instead, since a row already written
  // cannot be replaced here.
  bool first = true;
  int64_t last = 0;
  int64_t written = 0;
  while (st.Step()) {
    // A large answer gets its room once, as its first rows foretell it: growing step by step
    // would copy it again and again into fresh memory, which costs more than making it.
    if (++written == kRowsForetelling) {
      // The additional count runs only for answers that reach 256 rows; small ones do not pay for
      // it. It ignores limit and offset, so both are applied by hand.
      int64_t total = CountRows(option, where) - offset;
      if (limit >= 0) total = std::min(total, limit);
      // Extrapolates from the size so far: with 25,600 bytes at row 256 of 1,256, a row takes 100
      // bytes, the remaining 1,000 get 105,000 with the twentieth added, plus 4,096. The test
      // keeps the difference from going negative, which would turn huge in the unsigned
      // arithmetic.
      if (total > written)
        out.reserve(out.size() + (out.size() / written) * (total - written) * 21 / 20 + 4096);
    }
    const int64_t rowId = st.Int(0);
    // Rows come by id: a repeated id (a table without a key on it) takes the tree's way.
    if (!first && rowId == last) return WriteJson(SelectRows(option, where, limit, offset));
    first = false;
    last = rowId;
    const std::string id = std::to_string(rowId);
    // Anything longer than the opening brace means that a row has been written before.
    if (out.size() > 1) out += ',';
    AppendJsonString(out, id);
    out += ':';
    // With repeated names a later value has to replace an earlier one, which text already written
    // cannot do, so the row goes through RowOf.
    if (!distinctColumns) {
      Json row = RowOf(st, option, false);
      if (auto lock = locked.find(rowId); lock != locked.end()) row["_row_info"] = lock->second;
      AppendJson(out, row);
      continue;
    }
    out += "{\"id\":";
    out += id;
    for (size_t i = 0; i < option.columns.size(); ++i)
      AppendMember(out, names[i], st, static_cast<int>(i) + 1, option.columns[i]);
    if (auto lock = locked.find(rowId); lock != locked.end()) {
      out += ",\"_row_info\":";
      AppendJson(out, lock->second);
    }
    out += '}';
  }
  out += '}';
  return out;
}

int64_t Store::CountRows(const OptionDef& option, const SqlCondition& where) {
  std::string sql = "SELECT count(*) FROM " + QuoteIdentifier(option.name);
  if (!where.empty()) sql += " WHERE " + where.sql;
  Statement st(db_, sql);
  st.BindAll(where.params);
  // An aggregate without GROUP BY yields one row even for an empty table, so the result of Step
  // needs no test.
  st.Step();
  return st.Int(0);
}

std::vector<int64_t> Store::SelectIds(const OptionDef& option, const SqlCondition& where) {
  std::string sql = "SELECT id FROM " + QuoteIdentifier(option.name);
  if (!where.empty()) sql += " WHERE " + where.sql;
  sql += " ORDER BY id";
  Statement st(db_, sql);
  st.BindAll(where.params);
  std::vector<int64_t> out;
  while (st.Step()) out.push_back(st.Int(0));
  return out;
}

// Maps each locked row of the option to the "_row_info" object that the selects attach to it. If a
// row has several locks, the one read last stays.
std::map<int64_t, Json> Store::LockedRows(int64_t optionId) {
  std::map<int64_t, Json> rows;
  if (!db_.TableExists("srv_row_lock")) return rows;
  const auto columns = db_.ColumnsOf("srv_row_lock");
  const bool sources =
      std::find(columns.begin(), columns.end(), "id_source_option") != columns.end();
  // Where the source column is missing, NULL takes its place, so the loop below reads the same two
  // positions in either case.
  Statement st(db_, sources ? "SELECT id_row, id_source_option FROM srv_row_lock "
                              "WHERE id_sys_option = ?"
                            : "SELECT id_row, NULL FROM srv_row_lock WHERE id_sys_option = ?");
  st.Bind(1, optionId);
  while (st.Step()) {
    Json info = Json{{"locked", 1}};
    // A lock that a register's change made names the register.
    if (!st.IsNull(1)) info["_lock_source"] = Json::array({st.Int(1)});
    rows[st.Int(0)] = std::move(info);
  }
  return rows;
}

bool Store::RowLocked(int64_t optionId, int64_t id) { return LockedRows(optionId).count(id) > 0; }

bool Store::RowExists(const OptionDef& option, int64_t id) {
  Statement st(db_, "SELECT 1 FROM " + QuoteIdentifier(option.name) + " WHERE id = ?");
  st.Bind(1, id);
  return st.Step();
}

// Gives the highest id plus one, but never less than kFirstCompanyRowId, so rows with lower ids do
// not affect the numbering. InsertRow calls it inside its transaction. The id of a deleted last
// row can be given out again.
int64_t Store::NextId(const OptionDef& option) {
  Statement st(db_, "SELECT max(id) FROM " + QuoteIdentifier(option.name));
  st.Step();
  // max() over an empty table is NULL, which counts as 0 and so leads to the lower bound.
  int64_t last = st.IsNull(0) ? 0 : st.Int(0);
  return last + 1 > kFirstCompanyRowId ? last + 1 : kFirstCompanyRowId;
}

// Stores a new row, with a file if one is given, and returns its id. The values are checked before
// the transaction starts, so bad input touches nothing.
int64_t Store::InsertRow(int64_t optionId, const Json& row, const std::string* file,
                         const std::string& fileName) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def) throw ValueError("Nieznana opcja o id " + std::to_string(optionId) + ".");
  if (file && !def->storesFiles)
    throw ValueError("Opcja " + Quoted(def->title) + " nie przyjmuje plików.");
  WriteValues w = CollectValues(*def, row);
  Transaction tx(db_);
  int64_t id = NextId(*def);
  if (file) {
    // What the server knows of the file fills the columns made for it (they are calculated).
    auto set = [&w, def](const char* column, SqlValue value, bool keepGiven) {
      // Does nothing for an option without that column. Otherwise it overwrites the value
      // collected from the request, or keeps it when keepGiven is set and the value is not empty,
      // and adds the column if it was not collected.
      if (!def->Find(column)) return;
      for (auto& [name, v] : w.values) {
        if (name == column) {
          if (!keepGiven || EmptyValue(v)) v = std::move(value);
          return;
        }
      }
      w.values.emplace_back(column, std::move(value));
    };
    // The name is chosen in this order: a "filename" in the row, the name passed along with the
    // file, and the word "plik". It has to be settled before the path is built from it: id 12 and
    // "a.pdf" give "demo/12/a.pdf".
    std::string name = fileName;
    for (const auto& [column, v] : w.values) {
      if (column == "filename" && !EmptyValue(v)) name = std::get<std::string>(v);
    }
    if (name.empty()) name = "plik";
    set("filename", name, true);
    set("file_checksum", Md5Hex(*file), false);
    set("file_size", static_cast<int64_t>(file->size()), false);
    set("relative_path", "demo/" + std::to_string(id) + "/" + name, false);
  }
  // Names and marks grow together, one mark for each name, so that the positions bound below
  // match.
  std::string columns = "id", marks = "?";
  for (const auto& [name, v] : w.values) {
    columns += ", " + QuoteIdentifier(name);
    marks += ", ?";
  }
  if (file) {
    columns += ", \"_content\"";
    marks += ", ?";
  }
  Statement st(db_, "INSERT INTO " + QuoteIdentifier(def->name) + " (" + columns + ") VALUES (" +
                        marks + ")");
  st.Bind(1, id);
  // The id is parameter 1, the values follow from 2, and the file content comes last: with two
  // values it is number 4.
  int index = 2;
  for (const auto& [name, v] : w.values) st.Bind(index++, v);
  if (file) st.BindBlob(index, *file);
  st.Step();
  tx.Commit();
  AfterWrite(optionId);
  return id;
}

// Writes all values that CollectValues returns, so the request must carry the whole row and not
// just the changed fields.
void Store::UpdateRow(int64_t optionId, int64_t id, const Json& row) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def) throw ValueError("Nieznana opcja o id " + std::to_string(optionId) + ".");
  WriteValues w = CollectValues(*def, row);
  // Without any value the SET list would be empty and the SQL invalid. This returns before looking
  // whether the row exists.
  if (w.values.empty()) return;
  std::string assignments;
  for (const auto& [name, v] : w.values) {
    if (!assignments.empty()) assignments += ", ";
    assignments += QuoteIdentifier(name) + " = ?";
  }
  Transaction tx(db_);
  Statement st(db_,
               "UPDATE " + QuoteIdentifier(def->name) + " SET " + assignments + " WHERE id = ?");
  int index = 1;
  for (const auto& [name, v] : w.values) st.Bind(index++, v);
  st.Bind(index, id);
  st.Step();
  // SQLite counts the rows that matched, even if their values stay the same, so zero means that
  // there is no such id. The error leaves before the commit.
  if (db_.Changes() == 0) throw ValueError("Pozycja o id " + std::to_string(id) + " nie istnieje.");
  tx.Commit();
  AfterWrite(optionId);
}

// The row and the sub-table rows below it go in one transaction, so a refusal deep in the tree
// removes nothing. An id that does not exist is no error.
void Store::DeleteRow(int64_t optionId, int64_t id) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def) throw ValueError("Nieznana opcja o id " + std::to_string(optionId) + ".");
  Transaction tx(db_);
  DeleteRowInner(*def, id, 0);
  tx.Commit();
  AfterWrite(optionId);
}

// Looks through the columns of all options for references to this row. Rows of declared sub-tables
// are deleted first, each by the same rules; references from elsewhere block the deletion and are
// listed for the user. The row itself goes last.
void Store::DeleteRowInner(const OptionDef& option, int64_t id, int depth) {
  // Sub-tables that lead back to each other would recurse without end; the depth limit turns that
  // into an error.
  if (depth > 16) throw ValueError("Zbyt wiele poziomów podtabel przy usuwaniu pozycji.");
  std::vector<std::string> blockers;
  for (const auto& [otherId, other] : catalog_.Options()) {
    for (const auto& c : other.columns) {
      if (!IsReferenceDomain(c.domain) || c.relatedOption != option.id) continue;
      // Rows of a declared sub-table name their parent in "id_" + the parent option's name.
      bool subTable =
          other.id != option.id && option.HasSubTable(other.id) && c.name == "id_" + option.name;
      Statement st(db_, "SELECT id FROM " + QuoteIdentifier(other.name) + " WHERE " +
                            QuoteIdentifier(c.name) + " = ?");
      st.Bind(1, id);
      std::vector<int64_t> refs;
      while (st.Step()) refs.push_back(st.Int(0));
      if (refs.empty()) continue;
      // Children may be deleted before a blocker turns up in a later option. That is sound only
      // because the error below leaves DeleteRow before its commit, so this method must run inside
      // a transaction.
      if (subTable) {
        for (int64_t child : refs) DeleteRowInner(other, child, depth + 1);
      } else {
        // The number is counted for each column, so an option that refers to the row through two
        // columns is listed twice.
        blockers.push_back(other.title + " (" + std::to_string(refs.size()) + ")");
      }
    }
  }
  if (!blockers.empty()) {
    throw ValueError("Nie można usunąć pozycji, ponieważ jest używana: " + Join(blockers, ", ") +
                     ".");
  }
  Statement st(db_, "DELETE FROM " + QuoteIdentifier(option.name) + " WHERE id = ?");
  st.Bind(1, id);
  st.Step();
}

// Does nothing for an unknown option or one without a "committed" column, so callers can use it
// for any option.
void Store::MarkCommitted(int64_t optionId, int64_t id) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def || !def->Find("committed")) return;
  Statement st(db_, "UPDATE " + QuoteIdentifier(def->name) + " SET committed = 1 WHERE id = ?");
  st.Bind(1, id);
  st.Step();
}

// The two columns are independent: an option may have either, both or neither, and only those
// present are updated. An empty print way leaves the last one stored.
void Store::MarkPrinted(int64_t optionId, int64_t id, const std::string& printWay) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def) return;
  // coalesce is needed because NULL + 1 stays NULL in SQL, and a row never printed may hold NULL.
  if (def->Find("print_count")) {
    Statement st(db_, "UPDATE " + QuoteIdentifier(def->name) +
                          " SET print_count = coalesce(print_count, 0) + 1 WHERE id = ?");
    st.Bind(1, id);
    st.Step();
  }
  if (def->Find("last_print_way") && !printWay.empty()) {
    Statement st(db_,
                 "UPDATE " + QuoteIdentifier(def->name) + " SET last_print_way = ? WHERE id = ?");
    st.Bind(1, printWay);
    st.Bind(2, id);
    st.Step();
  }
}

std::optional<FileContent> Store::ReadFile(int64_t optionId, int64_t id) {
  const OptionDef* def = catalog_.ById(optionId);
  if (!def || !def->storesFiles) return std::nullopt;
  // The name comes from "filename" or else from "name". With neither, NULL is selected so that the
  // result still has two columns.
  std::string nameColumn = def->Find("filename") ? "filename" : (def->Find("name") ? "name" : "");
  std::string sql = "SELECT \"_content\", " +
                    (nameColumn.empty() ? std::string("NULL") : QuoteIdentifier(nameColumn)) +
                    " FROM " + QuoteIdentifier(def->name) + " WHERE id = ?";
  Statement st(db_, sql);
  st.Bind(1, id);
  // A row without content gives the same answer as a missing row.
  if (!st.Step() || st.IsNull(0)) return std::nullopt;
  return FileContent{st.Text(1), st.Text(0)};
}

// Nothing means that there is no such view, which the caller can tell from a view whose condition
// is empty.
std::optional<std::string> Store::ViewWhere(int64_t viewId) {
  Statement st(db_, "SELECT sql_where FROM sys_view WHERE id = ?");
  st.Bind(1, viewId);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

std::string Store::ViewPivotValueColumn(int64_t viewId) {
  Statement st(db_,
               "SELECT f.pivot_value_column_name FROM sys_view v "
               "JOIN sys_filter_cond f ON f.id = v.id_sys_filter_cond WHERE v.id = ?");
  st.Bind(1, viewId);
  if (!st.Step() || st.IsNull(0)) return std::string();
  return st.Text(0);
}

// A script has a fixed answer and may have SQL that computes one. The first column of the first
// row replaces the fixed answer; without SQL, without a row or with NULL the fixed one is given.
// Nothing at all means an unknown script.
std::optional<std::string> Store::ScriptAnswer(int64_t scriptId, const Json& data) {
  Statement st(db_, "SELECT answer, sql FROM srv_script WHERE id = ?");
  st.Bind(1, scriptId);
  if (!st.Step()) return std::nullopt;
  const std::string answer = st.Text(0);
  const std::string sql = st.IsNull(1) ? std::string() : st.Text(1);
  if (Trim(sql).empty()) return answer;
  Statement computed(db_, sql);
  for (int i = 1; i <= computed.ParameterCount(); ++i) {
    const std::string name = computed.ParameterName(i);
    // A parameter named "data" gets the whole payload as JSON text, and any other gets the
    // payload's member of its name. A payload member called "data" therefore cannot be reached on
    // its own.
    computed.Bind(i, name == "data" ? SqlValue(WriteJson(data)) : PayloadValue(data, name));
  }
  if (computed.Step() && !computed.IsNull(0)) return computed.Text(0);
  return answer;
}

// Gives a null JSON value when the table, the row or a valid object is missing, so the caller has
// a single case for "nothing to add".
Json Store::WriteAnswerExtras(int64_t optionId, std::string_view action) {
  if (!db_.TableExists("srv_write_answer")) return Json();
  Statement st(db_, "SELECT answer FROM srv_write_answer WHERE id_sys_option = ? AND action = ?");
  st.Bind(1, optionId);
  st.Bind(2, std::string(action));
  if (!st.Step()) return Json();
  Json extras = Json::parse(st.Text(0), nullptr, false);
  return extras.is_object() ? extras : Json();
}

// Looks by id first and falls back on the name when the id is 0 or unknown. Of several commands
// with one name, the lowest id wins.
std::optional<CommandDef> Store::FindCommand(int64_t id, std::string_view name) {
  // Both queries below must select their columns in this order, because the fields are read by
  // position.
  auto read = [](Statement& st) {
    CommandDef c;
    c.id = st.Int(0);
    c.name = st.Text(1);
    c.option = st.Int(2);
    c.answer = st.Text(3);
    c.sql = st.Text(4);
    return c;
  };
  if (id != 0) {
    Statement st(db_, "SELECT id, name, id_sys_option, answer, sql FROM srv_command WHERE id = ?");
    st.Bind(1, id);
    if (st.Step()) return read(st);
  }
  if (!name.empty()) {
    Statement st(
        db_,
        "SELECT id, name, id_sys_option, answer, sql FROM srv_command WHERE name = ? ORDER BY id");
    st.Bind(1, std::string(name));
    if (st.Step()) return read(st);
  }
  return std::nullopt;
}

// Lets a caller tell "no rows were chosen" from a command that needs none. RunCommandSql itself
// raises no error in that case; it just runs nothing.
bool Store::CommandLacksRows(const CommandDef& command, const Json& payload) {
  return CommandRunsPerRow(command) && RowIdsOf(payload).empty();
}

// A command works row by row as soon as one of its statements has a parameter named id_row. The
// statements are prepared to read their parameter names but never stepped, so nothing is carried
// out here.
bool Store::CommandRunsPerRow(const CommandDef& command) {
  if (Trim(command.sql).empty()) return false;
  for (const auto& text : db_.SplitStatements(command.sql)) {
    Statement probe(db_, text);
    for (int i = 1; i <= probe.ParameterCount(); ++i) {
      if (probe.ParameterName(i) == "id_row") return true;
    }
  }
  return false;
}

// Runs the command's statements in one transaction, so an error in any row leaves the earlier ones
// uncommitted too. It returns the ids worked on; a command that is not run per row returns an
// empty list even though it did run.
std::vector<int64_t> Store::RunCommandSql(const CommandDef& command, const Json& payload,
                                          int64_t userId) {
  std::vector<int64_t> done;
  if (Trim(command.sql).empty()) return done;
  auto statements = db_.SplitStatements(command.sql);
  const bool perRow = CommandRunsPerRow(command);
  Transaction tx(db_);
  // Runs all statements in order for one row before the next row begins, so a later statement sees
  // what an earlier one did for the same row.
  auto runOnce = [&](std::optional<int64_t> rowId) {
    for (const auto& text : statements) {
      Statement st(db_, text);
      for (int i = 1; i <= st.ParameterCount(); ++i) {
        std::string name = st.ParameterName(i);
        // The names id_row and id_user are reserved: their values come from the caller, and
        // payload members with these names are not used for them.
        if (name == "id_row")
          st.Bind(i, rowId ? SqlValue(*rowId) : SqlValue{});
        else if (name == "id_user")
          st.Bind(i, userId);
        else
          st.Bind(i, PayloadValue(payload, name));
      }
      // Steps to the end because a statement that returns rows may not have done all its work
      // after the first step. The rows themselves are dropped.
      while (st.Step()) {}
    }
  };
  if (perRow) {
    // An id given twice in the payload is run twice and returned twice.
    for (int64_t id : RowIdsOf(payload)) {
      runOnce(id);
      done.push_back(id);
    }
  } else {
    runOnce(std::nullopt);
  }
  tx.Commit();
  return done;
}

}  // namespace demo
