#include "Where.h"

#include "Json.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace demo {

namespace {

constexpr size_t kMaxText = 256 * 1024;
constexpr int kMaxDepth = 64;

enum class Tok { End, Name, Number, String, LParen, RParen, Comma, Op, Minus };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // the name, the number, the unquoted string or the operator
  size_t pos = 0;
};

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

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
        if (p_ + 1 < s_.size() && s_[p_] == '.' &&
            std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))) {
          ++p_;
          while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        }
        if (p_ < s_.size() && NameChar(s_[p_])) Fail("Nieprawidłowa liczba w warunku", start);
        t.kind = Tok::Number;
        t.text = std::string(s_.substr(start, p_ - start));
      } else if (c == '\'') {
        ++p_;
        std::string value;
        for (;;) {
          if (p_ >= s_.size()) Fail("Niezakończony tekst w warunku", t.pos);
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

class Parser {
public:
  Parser(std::vector<Token> tokens, const ColumnResolver& resolve)
      : t_(std::move(tokens)), resolve_(resolve) {}

  SqlCondition Run() {
    SqlCondition out;
    out.sql = Condition(0, out.params);
    if (Peek().kind != Tok::End) Fail("Nadmiarowy tekst w warunku");
    return out;
  }

private:
  const Token& Peek() const { return t_[i_]; }
  const Token& Next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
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
    if (depth > kMaxDepth) Fail("Zbyt głęboko zagnieżdżony warunek");
    if (TakeWord("not")) return "NOT " + Negation(depth + 1, params);
    if (Peek().kind == Tok::LParen) {
      Next();
      std::string inner = Condition(depth + 1, params);
      if (Peek().kind != Tok::RParen) Fail("Brak nawiasu zamykającego w warunku");
      Next();
      return "(" + inner + ")";
    }
    return Predicate(params);
  }

  std::string Column() {
    const Token& t = Peek();
    if (t.kind != Tok::Name || IsKeyword(Lower(t.text))) Fail("Oczekiwano nazwy pola w warunku");
    auto column = resolve_(t.text);
    if (!column) Fail("Nieznane pole w warunku: " + t.text);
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
    bool negated = TakeWord("not");
    if (TakeWord("in")) {
      std::string list;
      if (Peek().kind == Tok::LParen) {
        Next();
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
  if (blank) return {};
  return Parser(Lexer(text).Run(), resolve).Run();
}

SqlCondition AndConditions(SqlCondition a, SqlCondition b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  SqlCondition out;
  out.sql = "(" + a.sql + ") AND (" + b.sql + ")";
  out.params = std::move(a.params);
  for (auto& p : b.params) out.params.push_back(std::move(p));
  return out;
}

}  // namespace demo
