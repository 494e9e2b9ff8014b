/*
 * Turns the dictionary tables sys_option and sys_field into option and column definitions, and
 * brings the data tables into line with them. Load and SyncTables share the same row readers,
 * which throw SqlError when a dictionary table or a needed column is absent. A loaded catalog is a
 * snapshot: later changes to the dictionary or the tables show only after another Load. Check
 * compares that snapshot with the tables as they are now and returns its findings as texts, while
 * SyncTables works from the database alone.
 */
#include "Catalog.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace demo {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 letters can be. The work is done byte by byte, so in the default C locale only A
// to Z change.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Has(const std::vector<std::string>& columns, std::string_view name) {
  return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// The columns of an optional dictionary attribute, or NULL when the seed does not define it.
std::string ColumnOrNull(const std::vector<std::string>& columns, const char* name) {
  // Quoting matters for names such as id_sys_option-rel, where SQL would otherwise read the hyphen
  // as a minus.
  return Has(columns, name) ? QuoteIdentifier(name) : std::string("NULL");
}

struct FieldRow {
  int64_t option = 0;
  std::string name;
  std::string title;
  int64_t domain = 0;
  bool required = false;
  bool calculated = false;
  int64_t related = 0;
  int64_t position = 0;
};

std::vector<FieldRow> ReadOptionFields(Database& db) {
  if (!db.TableExists("sys_field")) throw SqlError("the dictionary has no table sys_field");
  auto columns = db.ColumnsOf("sys_field");
  for (const char* needed : {"id_sys_option", "fieldname", "id_sys_const_item-domain"}) {
    if (!Has(columns, needed))
      throw SqlError(std::string("the table sys_field has no column ") + needed);
  }
  // Absent optional columns are selected as NULL, so the eight positions read below stay fixed.
  // Ordering by id sets the order of an option's columns, and with it that of a newly created
  // table.
  std::string sql =
      "SELECT \"id_sys_option\", \"fieldname\", " + ColumnOrNull(columns, "title") +
      ", \"id_sys_const_item-domain\", " + ColumnOrNull(columns, "required") + ", " +
      ColumnOrNull(columns, "calculated") + ", " + ColumnOrNull(columns, "id_sys_option-rel") +
      ", " + ColumnOrNull(columns, "id_sys_option-pos") +
      " FROM sys_field WHERE \"id_sys_option\" IS NOT NULL AND \"id_sys_option\" <> 0 ORDER BY id";
  Statement st(db, sql);
  std::vector<FieldRow> out;
  while (st.Step()) {
    FieldRow f;
    f.option = st.Int(0);
    f.name = st.Text(1);
    f.title = st.Text(2);
    f.domain = st.Int(3);
    f.required = st.Int(4) != 0;
    f.calculated = st.Int(5) != 0;
    f.related = st.Int(6);
    f.position = st.Int(7);
    out.push_back(std::move(f));
  }
  return out;
}

struct OptionRow {
  int64_t id = 0;
  std::string name;
  std::string title;
  bool isTree = false;
  bool isRegister = false;
};

std::vector<OptionRow> ReadOptions(Database& db) {
  if (!db.TableExists("sys_option")) throw SqlError("the dictionary has no table sys_option");
  auto columns = db.ColumnsOf("sys_option");
  if (!Has(columns, "name")) throw SqlError("the table sys_option has no column name");
  std::string sql = "SELECT id, name, " + ColumnOrNull(columns, "title") + ", " +
                    ColumnOrNull(columns, "is_tree") + ", " + ColumnOrNull(columns, "is_register") +
                    " FROM sys_option ORDER BY id";
  Statement st(db, sql);
  std::vector<OptionRow> out;
  while (st.Step()) {
    OptionRow o;
    o.id = st.Int(0);
    o.name = st.Text(1);
    o.title = st.Text(2);
    o.isTree = st.Int(3) != 0;
    o.isRegister = st.Int(4) != 0;
    out.push_back(std::move(o));
  }
  return out;
}

// The kind is given directly and the domain stays 0, because KindOfDomain(0) would make every such
// column Text.
ColumnDef BuiltInColumn(const char* name, ValueKind kind) {
  ColumnDef c;
  c.name = name;
  c.title = name;
  c.kind = kind;
  c.builtIn = true;
  return c;
}

// The columns that the viewer adds itself to tree and register options (they have no field rows).
std::vector<ColumnDef> BuiltInColumns(bool isTree, bool isRegister) {
  std::vector<ColumnDef> out;
  if (isTree) out.push_back(BuiltInColumn("_can_choose", ValueKind::Boolean));
  if (isRegister) {
    out.push_back(BuiltInColumn("_sys_id_option", ValueKind::Integer));
    out.push_back(BuiltInColumn("_sys_id_row", ValueKind::Integer));
    out.push_back(BuiltInColumn("_hand_modify", ValueKind::Boolean));
  }
  return out;
}

}  // namespace

// An unlisted domain counts as Text: 3 gives Integer, 1 gives Text. Moving a domain to another
// group affects columns created from then on; SyncTables does not change the SQL type of a column
// that already exists.
ValueKind KindOfDomain(int64_t domain) {
  switch (domain) {
    case 2:
    case 3:
    case 8:
    case 9:
    case 13:
    case 36:
    case 109:
    case 161:
    case 165:
    case 236:
      return ValueKind::Integer;
    case 4:
    case 14:
      return ValueKind::Boolean;
    case 12:
    case 82:
    case 83:
      return ValueKind::Amount;
    case 10:
    case 123:
      return ValueKind::Date;
    case 11:
      return ValueKind::DateTime;
    case 16:
    case 18:
    case 190:
    case 310:
      return ValueKind::Json;
    case 100:
      return ValueKind::SubOption;
    default:
      return ValueKind::Text;
  }
}

// Dates, JSON and sub-options share the TEXT default. Domain 12, for example, is an Amount and so
// gets a REAL column.
const char* SqlTypeOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
      return "INTEGER";
    case ValueKind::Amount:
      return "REAL";
    default:
      return "TEXT";
  }
}

// Both domains are of kind Integer, so the kind alone cannot tell a reference from a plain number.
bool IsReferenceDomain(int64_t domain) { return domain == 3 || domain == 36; }

// The match is exact, including letter case. The pointer leads into the columns vector, so adding
// a column can invalidate it.
const ColumnDef* OptionDef::Find(std::string_view name) const {
  for (const auto& c : columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

bool OptionDef::HasSubTable(int64_t optionId) const {
  for (const auto& c : columns) {
    if (c.kind == ValueKind::SubOption && c.positionOption == optionId) return true;
  }
  return false;
}

// Columns are tried before aliases, so an alias cannot hide a real column. The result has the
// stored spelling, whatever the case of the input: "ID" gives "id". An unknown name gives nullopt.
std::optional<std::string> OptionDef::ResolveWhereName(std::string_view name) const {
  std::string lower = Lower(name);
  if (lower == "id") return std::string("id");
  for (const auto& c : columns) {
    if (Lower(c.name) == lower) return c.name;
  }
  auto alias = whereAliases.find(lower);
  if (alias != whereAliases.end()) return alias->second;
  return std::nullopt;
}

Catalog Catalog::Load(Database& db) {
  Catalog cat;
  for (auto& o : ReadOptions(db)) {
    OptionDef def;
    def.id = o.id;
    def.name = o.name;
    def.title = o.title;
    def.isTree = o.isTree;
    def.isRegister = o.isRegister;
    // Options come in id order, so when two names differ only in case the higher id wins here;
    // Check reports such pairs.
    cat.byName_[Lower(def.name)] = def.id;
    cat.options_[def.id] = std::move(def);
  }
  for (auto& f : ReadOptionFields(db)) {
    auto it = cat.options_.find(f.option);
    if (it == cat.options_.end()) continue;  // reported by Check
    ColumnDef c;
    c.name = f.name;
    c.title = f.title.empty() ? f.name : f.title;
    c.domain = f.domain;
    c.kind = KindOfDomain(f.domain);
    c.required = f.required;
    c.calculated = f.calculated;
    c.relatedOption = f.related;
    c.positionOption = f.position;
    it->second.columns.push_back(std::move(c));
  }
  for (auto& [id, def] : cat.options_) {
    for (auto& c : BuiltInColumns(def.isTree, def.isRegister)) {
      // A field row of the same name takes precedence and keeps its own title and domain.
      if (!def.Find(c.name)) def.columns.push_back(std::move(c));
    }
    // The column is looked for in the real table and is not added to the definition. An option
    // whose table does not exist yet keeps storesFiles false.
    if (db.TableExists(def.name)) def.storesFiles = Has(db.ColumnsOf(def.name), "_content");
  }
  // The alias table is optional. Keys are lowered here because ResolveWhereName looks them up in
  // lower case.
  if (db.TableExists("srv_column_alias")) {
    Statement st(db, "SELECT id_sys_option, alias, fieldname FROM srv_column_alias");
    while (st.Step()) {
      auto it = cat.options_.find(st.Int(0));
      if (it != cat.options_.end()) it->second.whereAliases[Lower(st.Text(1))] = st.Text(2);
    }
  }
  return cat;
}

// The pointer belongs to the catalog and must not be used after it is gone.
const OptionDef* Catalog::ById(int64_t id) const {
  auto it = options_.find(id);
  return it == options_.end() ? nullptr : &it->second;
}

const OptionDef* Catalog::ByName(std::string_view name) const {
  auto it = byName_.find(Lower(name));
  return it == byName_.end() ? nullptr : ById(it->second);
}

// Collects problems instead of stopping at the first. An option without a name or table is left
// after one entry on that, since its columns could not be compared.
std::vector<std::string> Catalog::Check(Database& db) const {
  std::vector<std::string> problems;
  std::set<std::string> names;
  for (const auto& [id, def] : options_) {
    if (def.name.empty()) {
      problems.push_back("option " + std::to_string(id) + " has no name");
      continue;
    }
    // insert reports false for a name already seen, so the message comes at the second option of a
    // pair, in id order.
    if (!names.insert(Lower(def.name)).second)
      problems.push_back("two options are named " + def.name);
    if (!db.TableExists(def.name)) {
      problems.push_back("option " + std::to_string(id) + " has no table " + def.name);
      continue;
    }
    auto columns = db.ColumnsOf(def.name);
    if (!Has(columns, "id")) problems.push_back("table " + def.name + " has no column id");
    for (const auto& c : def.columns) {
      if (c.name.empty())
        problems.push_back("option " + std::to_string(id) + " has a field without a name");
      else if (!Has(columns, c.name))
        problems.push_back("table " + def.name + " has no column " + c.name);
    }
    for (const auto& [alias, column] : def.whereAliases) {
      if (!def.Find(column))
        problems.push_back("alias " + alias + " of " + def.name + " names no field");
    }
  }
  // Load drops fields whose option does not exist, so they can only be found by reading sys_field
  // again.
  Statement st(db,
               "SELECT id, \"id_sys_option\" FROM sys_field WHERE \"id_sys_option\" IS NOT NULL "
               "AND \"id_sys_option\" <> 0");
  while (st.Step()) {
    if (!ById(st.Int(1))) {
      problems.push_back("field " + std::to_string(st.Int(0)) + " belongs to the unknown option " +
                         std::to_string(st.Int(1)));
    }
  }
  return problems;
}

// Only adds tables and columns; nothing is dropped, renamed or retyped. Running it again with an
// unchanged dictionary finds everything in place.
void SyncTables(Database& db) {
  auto fields = ReadOptionFields(db);
  for (const auto& o : ReadOptions(db)) {
    if (o.name.empty()) continue;
    std::vector<std::pair<std::string, ValueKind>> wanted;
    for (const auto& f : fields) {
      if (f.option == o.id) wanted.emplace_back(f.name, KindOfDomain(f.domain));
    }
    // Built-in columns come last, so a field row with the same name decides the type.
    for (const auto& c : BuiltInColumns(o.isTree, o.isRegister))
      wanted.emplace_back(c.name, c.kind);
    if (!db.TableExists(o.name)) {
      std::string sql = "CREATE TABLE " + QuoteIdentifier(o.name) + " (id INTEGER PRIMARY KEY";
      // The id is in the CREATE text already, so a field named id must be skipped, as must a
      // repeated name; SQLite refuses a table with duplicate columns.
      std::set<std::string> seen{"id"};
      for (const auto& [name, kind] : wanted) {
        if (!seen.insert(name).second) continue;
        sql += ", " + QuoteIdentifier(name) + " " + SqlTypeOf(kind);
      }
      sql += ")";
      db.Exec(sql);
      continue;
    }
    auto existing = db.ColumnsOf(o.name);
    for (const auto& [name, kind] : wanted) {
      if (Has(existing, name)) continue;
      // Rows already in the table hold NULL in the new column, as no default is given. Required
      // fields get no NOT NULL constraint either.
      db.Exec("ALTER TABLE " + QuoteIdentifier(o.name) + " ADD COLUMN " + QuoteIdentifier(name) +
              " " + SqlTypeOf(kind));
      // Keeps the list current, so that a second field of the same name does not lead to another
      // ALTER TABLE, which would fail.
      existing.push_back(name);
    }
  }
}

}  // namespace demo
