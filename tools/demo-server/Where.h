#pragma once
// The where texts that the viewer sends with its selects, turned into parameterised SQL.
//
// Grammar (keywords in any letter case):
//   condition  := disjunct { "or" disjunct }
//   disjunct   := negation { "and" negation }
//   negation   := "not" negation | "(" condition ")" | predicate
//   predicate  := column op value
//               | column "is" [ "not" ] "null"
//               | column [ "not" ] "in" ( "(" value { "," value } ")" | value )
//               | column [ "not" ] "between" value "and" value
//               | column [ "not" ] "like" string
//   op         := "=" | "<>" | "!=" | "<" | ">" | "<=" | ">="
//   value      := [ "-" ] number | string          (strings between single quotes, '' for a quote)
// A column is a name the option knows; values become bound parameters. Anything else is refused.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace demo {

using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

struct SqlCondition {
  std::string sql;  // empty for an empty where text
  std::vector<SqlValue> params;
  bool empty() const { return sql.empty(); }
};

struct WhereError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives the column that a name in a where text stands for, or nothing for an unknown name.
using ColumnResolver = std::function<std::optional<std::string>(std::string_view name)>;

SqlCondition ParseWhere(std::string_view text, const ColumnResolver& resolve);

// The condition JSON of a select's work context (the window's filter: nested
// {"kind":"and"|"or","items":[...]} of simple conditions with "fieldname", "comparison" and
// "value", or "start_value" and "end_value" for a period), as a server applies it: a condition on
// a name the option does not know is a parameter of the server's query and narrows nothing here;
// a condition without a value (a grouping) narrows nothing either.
SqlCondition ConditionJsonToWhere(const nlohmann::ordered_json& condition,
                                  const ColumnResolver& resolve);

// Joins two conditions with "and"; either may be empty.
SqlCondition AndConditions(SqlCondition a, SqlCondition b);

// A name as a quoted SQL identifier.
std::string QuoteIdentifier(std::string_view name);

}  // namespace demo
