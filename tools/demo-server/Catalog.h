#pragma once
// The server's view of its own dictionary: every option (a row of sys_option) is a table of the
// same name, and every field of the option (a row of sys_field) a column of it. The field's domain
// decides how values are stored and how they travel.

#include "Sqlite.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

enum class ValueKind {
  Integer,   // ids, references, integers, durations: a JSON number
  Boolean,   // stored 1 or 0, travels as 1 (false is left out)
  Amount,    // stored as a number, travels as a JSON string ("1234.5")
  Date,      // "yyyy-mm-dd"
  DateTime,  // "yyyy-mm-dd hh:nn:ss", or the date alone for a whole day
  Text,
  Json,       // nested tables, parameters, JSON values: stored as JSON text, sent as JSON
  SubOption,  // rows of a sub-table ("id_sys_option-pos"), kept in that option's own table
};

ValueKind KindOfDomain(int64_t domain);
const char* SqlTypeOf(ValueKind kind);

// Domains of references to rows of another option.
bool IsReferenceDomain(int64_t domain);

struct ColumnDef {
  std::string name;
  std::string title;
  int64_t fieldId = 0;
  int64_t domain = 0;
  ValueKind kind = ValueKind::Text;
  bool required = false;
  bool calculated = false;     // computed by the server: never taken from a request
  bool builtIn = false;        // a column that the viewer adds to every tree or register option
  int64_t relatedOption = 0;   // "id_sys_option-rel" of a reference
  int64_t positionOption = 0;  // "id_sys_option-pos": the sub-table of a sub-option field
};

struct OptionDef {
  int64_t id = 0;
  std::string name;
  std::string title;
  std::vector<ColumnDef> columns;
  std::map<std::string, std::string> whereAliases;  // lower-case alias -> column
  bool isTree = false;
  bool isRegister = false;
  bool storesFiles = false;  // the table keeps file contents in its hidden "_content" column

  const ColumnDef* Find(std::string_view name) const;
  // Whether the option declares the other option as its sub-table (a field of domain 100 whose
  // "id_sys_option-pos" names it); the sub-table's rows name their parent in "id_" + this name.
  bool HasSubTable(int64_t optionId) const;
  // A name of a where text: a column (any letter case), "id" or an alias.
  std::optional<std::string> ResolveWhereName(std::string_view name) const;
};

class Catalog {
public:
  static Catalog Load(Database& db);

  const OptionDef* ById(int64_t id) const;
  const OptionDef* ByName(std::string_view name) const;
  const std::map<int64_t, OptionDef>& Options() const { return options_; }

  // Problems between the dictionary and the tables (a missing table or column); empty when sound.
  std::vector<std::string> Check(Database& db) const;

private:
  std::map<int64_t, OptionDef> options_;
  std::map<std::string, int64_t> byName_;
};

// Creates the table of every option that has none and adds the columns its fields lack.
void SyncTables(Database& db);

}  // namespace demo
