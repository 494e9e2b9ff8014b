/*
 * Turns a where text, or the JSON form of a filter, into SQL whose values are all bound
 * parameters. ParseWhere runs the lexer over the whole text first, then a recursive-descent parser
 * that emits SQL and collects the values as it goes. ConditionJsonToWhere only renders its JSON as
 * where text and hands that to ParseWhere, so both inputs pass the same grammar, column lookup and
 * limits. Refusals leave as WhereError; those of the lexer and parser carry a position, a byte
 * offset counted from 1.
 */
#include "Where.h"

#include "Json.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace demo {

namespace {

constexpr size_t kMaxText = 256 * 1024;
// Bounds the recursion of both the parser and the JSON walk. A leaf at JSON depth d ends up inside
// at least d + 1 parentheses, so for deep JSON the parser's check can trip first: a leaf at depth
// 64 makes 65 levels and is refused.
constexpr int kMaxDepth = 64;

// Keywords have no kind of their own: they arrive as Name, and the parser tells them apart by
// their position and lower-cased text.
enum class Tok { End, Name, Number, String, LParen, RParen, Comma, Op, Minus };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // the name, the number, the unquoted string or the operator
  size_t pos = 0;
};

// The cast matters because the ctype functions are undefined for negative values, which a plain
// char holding a non-ASCII byte may be.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits the text into tokens that own their text. The lexer itself keeps only a view, so the
// source must outlive Run, and the list ends with an End token, which the parser relies on.
class Lexer {
public:
  explicit Lexer(std::string_view text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      while (p_ < s_.size() && static_cast<unsigned char>(s_[p_]) <= 32) ++p_;
      Token t;
      t.pos = p_;
      if (p_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      char c = s_[p_];
      if (NameStart(c)) {
        size_t start = p_++;
        // A dash belongs to a name when a letter follows it ("id_sys_const_list-domain").
        while (p_ < s_.size() &&
               (NameChar(s_[p_]) || (s_[p_] == '-' && p_ + 1 < s_.size() && NameStart(s_[p_ + 1]))))
          ++p_;
        t.kind = Tok::Name;
        t.text = std::string(s_.substr(start, p_ - start));
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t start = p_;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        // A point counts only with a digit on both sides: "1.5" is one number, while "1." and ".5"
        // are refused because a lone point starts no token.
        if (p_ + 1 < s_.size() && s_[p_] == '.' &&
            std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))) {
          ++p_;
          while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        }
        // Without this check "12abc" would split into a number and a name. It also refuses
        // exponents such as "1e5".
        if (p_ < s_.size() && NameChar(s_[p_])) Fail("Nieprawidłowa liczba w warunku", start);
        t.kind = Tok::Number;
        t.text = std::string(s_.substr(start, p_ - start));
      } else if (c == '\'') {
        ++p_;
        std::string value;
        for (;;) {
          if (p_ >= s_.size()) Fail("Niezakończony tekst w warunku", t.pos);
          // A doubled quote stands for one quote and the text goes on; a single one ends it.
          // 'it''s' gives it's.
          if (s_[p_] == '\'') {
            if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
              value += '\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          value += s_[p_++];
        }
        t.kind = Tok::String;
        t.text = std::move(value);
      } else if (c == '(') {
        t.kind = Tok::LParen;
        ++p_;
      } else if (c == ')') {
        t.kind = Tok::RParen;
        ++p_;
      } else if (c == ',') {
        t.kind = Tok::Comma;
        ++p_;
      } else if (c == '-') {
        // Applies only outside quoted texts, as those are consumed whole above. It also refuses a
        // double minus such as "a = --5".
        if (p_ + 1 < s_.size() && s_[p_ + 1] == '-')
          Fail("Komentarze w warunku są niedozwolone", p_);
        t.kind = Tok::Minus;
        ++p_;
      } else if (c == '=') {
        t.kind = Tok::Op;
        t.text = "=";
        ++p_;
      } else if (c == '<' || c == '>' || c == '!') {
        t.kind = Tok::Op;
        // Two-character operators are tried first, otherwise "<=" would come out as "<" and a
        // stray "=".
        if (p_ + 1 < s_.size() && (s_[p_ + 1] == '=' || (c == '<' && s_[p_ + 1] == '>'))) {
          t.text = std::string(s_.substr(p_, 2));
          p_ += 2;
        } else if (c == '!') {
          Fail("Niedozwolony znak w warunku: '!'", p_);
        } else {
          t.text = std::string(1, c);
          ++p_;
        }
        if (t.text == "!=") t.text = "<>";
      } else {
        // The whole character, never a piece of one.
        const size_t length = std::max<size_t>(Utf8SequenceLength(s_, p_), 1);
        std::string shown(s_.substr(p_, length));
        if (Utf8SequenceLength(shown, 0) == 0) shown = "\xEF\xBF\xBD";
        Fail("Niedozwolony znak w warunku: '" + shown + "'", p_);
      }
      out.push_back(std::move(t));
    }
  }

private:
  [[noreturn]] static void Fail(const std::string& what, size_t pos) {
    throw WhereError(what + " (pozycja " + std::to_string(pos + 1) + ")");
  }
  std::string_view s_;
  size_t p_ = 0;
};

// One method for each grammar level, each returning SQL text and appending its values to params.
// Tokens are consumed left to right, so the nth "?" matches the nth parameter. The resolver is
// held by reference and must outlive the parser; the token list must not be empty, since Peek does
// not check.
class Parser {
public:
  Parser(std::vector<Token> tokens, const ColumnResolver& resolve)
      : t_(std::move(tokens)), resolve_(resolve) {}

  SqlCondition Run() {
    SqlCondition out;
    out.sql = Condition(0, out.params);
    // Condition stops at the first token it cannot use, so "a = 1 b = 2" or an extra ")" would
    // otherwise be silently cut off.
    if (Peek().kind != Tok::End) Fail("Nadmiarowy tekst w warunku");
    return out;
  }

private:
  const Token& Peek() const { return t_[i_]; }
  // Stays on the End token once there, so Peek remains in range however often this is called.
  const Token& Next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
  // The word must be given in lower case. A quoted 'and' is a String token and never matches.
  bool PeekWord(const char* word) const {
    return Peek().kind == Tok::Name && Lower(Peek().text) == word;
  }
  bool TakeWord(const char* word) {
    if (!PeekWord(word)) return false;
    ++i_;
    return true;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw WhereError(what + " (pozycja " + std::to_string(Peek().pos + 1) + ")");
  }

  static bool IsKeyword(const std::string& lower) {
    return lower == "and" || lower == "or" || lower == "not" || lower == "in" || lower == "is" ||
           lower == "null" || lower == "between" || lower == "like";
  }

  // Loosest level: "or" joins what Disjunct has already bound with "and". SQL has the same
  // precedence, so "a = 1 or b = 2 and c = 3" needs no added parentheses. Long flat chains loop
  // here and do not count towards the depth.
  std::string Condition(int depth, std::vector<SqlValue>& params) {
    if (depth > kMaxDepth) Fail("Zbyt głęboko zagnieżdżony warunek");
    std::string sql = Disjunct(depth, params);
    while (TakeWord("or")) sql += " OR " + Disjunct(depth, params);
    return sql;
  }

  std::string Disjunct(int depth, std::vector<SqlValue>& params) {
    std::string sql = Negation(depth, params);
    while (TakeWord("and")) sql += " AND " + Negation(depth, params);
    return sql;
  }

  std::string Negation(int depth, std::vector<SqlValue>& params) {
    // Needed besides the check in Condition, because a run of "not not not" recurses here without
    // ever reaching Condition.
    if (depth > kMaxDepth) Fail("Zbyt głęboko zagnieżdżony warunek");
    if (TakeWord("not")) return "NOT " + Negation(depth + 1, params);
    if (Peek().kind == Tok::LParen) {
      Next();
      std::string inner = Condition(depth + 1, params);
      if (Peek().kind != Tok::RParen) Fail("Brak nawiasu zamykającego w warunku");
      Next();
      // The source's parentheses are kept in the output; dropping them would regroup "(a = 1 or b
      // = 2) and c = 3".
      return "(" + inner + ")";
    }
    return Predicate(params);
  }

  std::string Column() {
    const Token& t = Peek();
    if (t.kind != Tok::Name || IsKeyword(Lower(t.text))) Fail("Oczekiwano nazwy pola w warunku");
    auto column = resolve_(t.text);
    if (!column) Fail("Nieznane pole w warunku: " + t.text);
    // Advancing only after the name is accepted keeps the failure positions above on the name
    // itself. The SQL gets the resolver's column, not the text that was typed.
    Next();
    return QuoteIdentifier(*column);
  }

  SqlValue Value() {
    bool negative = false;
    if (Peek().kind == Tok::Minus) {
      Next();
      negative = true;
      if (Peek().kind != Tok::Number) Fail("Oczekiwano liczby po znaku minus");
    }
    const Token& t = Peek();
    if (t.kind == Tok::String) {
      Next();
      return t.text;
    }
    if (t.kind != Tok::Number) Fail("Oczekiwano wartości w warunku");
    std::string text = (negative ? "-" : "") + t.text;
    Next();
    // strtoll reports overflow only by setting errno, so it must be cleared first. An integer
    // outside 64 bits falls through to double: 9223372036854775807 stays an integer,
    // 9223372036854775808 does not. The sign is already in the text, so the lowest 64-bit value
    // also stays an integer.
    errno = 0;
    if (text.find('.') == std::string::npos) {
      char* end = nullptr;
      long long v = std::strtoll(text.c_str(), &end, 10);
      if (errno == 0) return static_cast<int64_t>(v);
      errno = 0;
    }
    return std::strtod(text.c_str(), nullptr);
  }

  std::string Placeholder(std::vector<SqlValue>& params, SqlValue v) {
    params.push_back(std::move(v));
    return "?";
  }

  std::string Predicate(std::vector<SqlValue>& params) {
    std::string column = Column();
    if (Peek().kind == Tok::Op) {
      std::string op = Next().text;
      return column + " " + op + " " + Placeholder(params, Value());
    }
    if (TakeWord("is")) {
      bool negated = TakeWord("not");
      if (!TakeWord("null")) Fail("Oczekiwano słowa null w warunku");
      return column + (negated ? " IS NOT NULL" : " IS NULL");
    }
    // A "not" taken here must be followed by in, between or like; "a not = 5" reaches the failure
    // at the end.
    bool negated = TakeWord("not");
    if (TakeWord("in")) {
      std::string list;
      if (Peek().kind == Tok::LParen) {
        Next();
        // Each round demands a value, so "in ()" and a trailing comma as in "in (1,)" are refused.
        for (;;) {
          if (!list.empty()) list += ", ";
          list += Placeholder(params, Value());
          if (Peek().kind == Tok::Comma) {
            Next();
            continue;
          }
          if (Peek().kind == Tok::RParen) {
            Next();
            break;
          }
          Fail("Oczekiwano przecinka lub nawiasu zamykającego w liście wartości");
        }
      } else {
        list = Placeholder(params, Value());
      }
      return column + (negated ? " NOT IN (" : " IN (") + list + ")";
    }
    if (TakeWord("between")) {
      // Low and high are read in separate statements because operands of one "+" chain may be
      // evaluated in either order, which could swap the parameters. The "and" between them is
      // consumed here, so Disjunct sees only a later one, as in "a between 1 and 5 and b = 2".
      std::string low = Placeholder(params, Value());
      if (!TakeWord("and")) Fail("Oczekiwano słowa and w zakresie between");
      std::string high = Placeholder(params, Value());
      return column + (negated ? " NOT BETWEEN " : " BETWEEN ") + low + " AND " + high;
    }
    if (TakeWord("like")) {
      if (Peek().kind != Tok::String) Fail("Oczekiwano tekstu po like");
      return column + (negated ? " NOT LIKE " : " LIKE ") + Placeholder(params, Value());
    }
    Fail("Oczekiwano operatora porównania w warunku");
  }

  std::vector<Token> t_;
  size_t i_ = 0;
  const ColumnResolver& resolve_;
};

}  // namespace

// Inner double quotes are doubled so that they cannot end the identifier: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

SqlCondition ParseWhere(std::string_view text, const ColumnResolver& resolve) {
  if (text.size() > kMaxText) throw WhereError("Warunek jest zbyt długi");
  bool blank = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 32) {
      blank = false;
      break;
    }
  }
  // The parser would refuse an empty text for lack of a column, so blank input returns early as
  // the empty condition, which AndConditions passes over.
  if (blank) return {};
  return Parser(Lexer(text).Run(), resolve).Run();
}

namespace {

// A value of a condition as a where-text literal: numbers as they stand, texts between single
// quotes with each quote doubled.
std::optional<std::string> Literal(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  if (value.is_number_float()) return value.dump();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Null, objects and arrays have no literal; callers treat that as a missing value.
  if (!value.is_string()) return std::nullopt;
  std::string out = "'";
  for (char c : value.get<std::string>()) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string Text(const Json& node, const char* key) {
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const Json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return it->is_string() && (*it == "1" || *it == "true");
}

// The where text of one node; empty when it narrows nothing.
std::string NodeText(const Json& node, const ColumnResolver& resolve, int depth) {
  if (!node.is_object()) return {};
  if (depth > kMaxDepth) throw WhereError("Warunek jest zbyt głęboko zagnieżdżony");
  const std::string kind = Text(node, "kind");
  if (kind == "and" || kind == "or") {
    auto items = node.find("items");
    if (items == node.end() || !items->is_array()) return {};
    std::string out;
    for (const Json& item : *items) {
      const std::string text = NodeText(item, resolve, depth + 1);
      if (text.empty()) {
        // An "or" with a part that narrows nothing lets every row through.
        if (kind == "or") return {};
        continue;
      }
      if (!out.empty()) out += " " + kind + " ";
      // Each part is wrapped because its text may hold a bare "or", as the is_null suffix below
      // produces, which a surrounding "and" would otherwise split.
      out += "(" + text + ")";
    }
    return out;
  }
  const std::string field = Text(node, "fieldname");
  if (field.empty() || !resolve(field)) return {};
  const std::string comparison = Text(node, "comparison");
  std::string text;
  if (node.contains("start_value") || node.contains("end_value")) {
    // An absent bound becomes JSON null and so no literal. A comparison lacking a bound it needs
    // leaves the text empty and narrows nothing.
    auto start = Literal(node.value("start_value", Json()));
    auto end = Literal(node.value("end_value", Json()));
    if (comparison == "<") {
      if (start) text = field + " < " + *start;
    } else if (comparison == ">") {
      if (end) text = field + " >= " + *end;
    } else if (comparison == "<>") {
      if (start && end) text = "(" + field + " < " + *start + " or " + field + " >= " + *end + ")";
    } else if (comparison == "period") {
      // Matches rows whose own range, from field to second, overlaps the period; a null second
      // means open-ended. With start 10 and end 20, a row 5 to 12 matches and a row 5 to 9 does
      // not.
      const std::string second = Text(node, "fieldname-second");
      if (start && end && !second.empty() && resolve(second))
        text = "(" + field + " < " + *end + " and (" + second + " is null or " + second +
               " >= " + *start + "))";
    } else {
      // The end is exclusive: with start 10 and end 20 this takes 10 up to but not including 20.
      // The branches above agree, "<" meaning below 10 and ">" meaning 20 or more.
      if (start && end) text = "(" + field + " >= " + *start + " and " + field + " < " + *end + ")";
    }
  } else if (comparison == "isnull") {
    text = field + " is null";
  } else if (comparison == "isnotnull") {
    text = field + " is not null";
  } else {
    auto value = node.find("value");
    if (value == node.end()) return {};
    if (value->is_array()) {
      std::string list;
      for (const Json& member : *value) {
        auto literal = Literal(member);
        // Members without a literal are dropped, so [1, null, 2] gives "in (1, 2)" and [null]
        // narrows nothing.
        if (!literal) continue;
        if (!list.empty()) list += ", ";
        list += *literal;
      }
      if (list.empty()) return {};
      text = field + " in (" + list + ")";
    } else {
      auto literal = Literal(*value);
      if (!literal) return {};
      // The comparison is spliced into the text as it stands, so only these operators pass; an
      // empty one means "in".
      static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">=", "like"};
      std::string op = comparison.empty() ? "in" : comparison;
      if (op == "in")
        text = field + " in (" + *literal + ")";
      else if (std::find(std::begin(ops), std::end(ops), op) != std::end(ops))
        text = field + " " + op + " " + *literal;
      else
        throw WhereError("Nieznane porównanie warunku: " + comparison);
    }
  }
  if (text.empty()) return {};
  // Leaves an "or" at the top level, for example "(a in (5)) or a is null"; whoever embeds the
  // result must add parentheses, as the items loop and ConditionJsonToWhere do.
  if (Flag(node, "is_null")) text = "(" + text + ") or " + field + " is null";
  return text;
}

}  // namespace

SqlCondition ConditionJsonToWhere(const Json& condition, const ColumnResolver& resolve) {
  const std::string text = NodeText(condition, resolve, 0);
  if (text.empty()) return {};
  // Parsing the rendered text again resolves the columns and binds the values. Error positions
  // therefore refer to this generated text, not to the JSON.
  return ParseWhere("(" + text + ")", resolve);
}

SqlCondition AndConditions(SqlCondition a, SqlCondition b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  SqlCondition out;
  // The parentheses keep an "or" inside either side from regrouping. The parameters of a must come
  // before those of b, in the order of their placeholders.
  out.sql = "(" + a.sql + ") AND (" + b.sql + ")";
  out.params = std::move(a.params);
  for (auto& p : b.params) out.params.push_back(std::move(p));
  return out;
}

}  // namespace demo
