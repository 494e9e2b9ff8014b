/*
 * Splits a lower-cased script into statements and hands them one by one to a callback. Positions
 * are 1-based: the look-ahead helpers take one and return a new one, while FPosition records what
 * has been accepted and moves through Advance. Parse fills FStatements and Evaluate walks it, so
 * Evaluate needs an earlier Parse. A syntax error leaves Parse as an exception, which is how Run
 * stops before the first callback.
 */
#include "editing/ScriptParser.h"

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char(' '); }
bool IsLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A dot, an equals sign, a blank or a letter beyond ASCII ends an identifier, while "$" may stand
// inside one: "$$a" has the root "$a".
bool IsIdentifierChar(QChar c) {
  const char16_t u = c.unicode();
  if (u > 127) return false;
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  return QStringLiteral("\"$'(),-[]_{}").contains(c);
}

}  // namespace

// The statement list and the position still describe the previous text until Parse runs again.
void TRubyParser::SetText(const QString& script) { FText = script.toLower(); }

void TRubyParser::Run() {
  Parse();
  Evaluate();
}

QChar TRubyParser::At(int position) const {
  return position >= 1 && position <= FText.size() ? FText.at(position - 1) : QChar();
}

// A blank in the last position is not skipped: the end test never looks at the last character.
int TRubyParser::SkipBlanks(int position) const {
  while (!IsLast(position) && IsBlank(At(position))) ++position;
  return position;
}

int TRubyParser::MatchLiteral(int position, const QString& literal) const {
  int working = SkipBlanks(position);
  for (QChar c : literal) {
    if (At(working) != c) return 0;
    ++working;
  }
  return working;
}

int TRubyParser::ReadIdentifier(int position, QString& identifier) const {
  int working = SkipBlanks(position);
  const int start = working;
  while (working <= FText.size() && IsIdentifierChar(At(working))) ++working;
  // In "$ab.c" reading from 2 stops at 4, and mid(1, 2) gives "ab".
  identifier = FText.mid(start - 1, working - start);
  return working;
}

void TRubyParser::Advance(int position) {
  if (position > FPosition) FPosition = position;
}

bool TRubyParser::ReadOperand(TParameterData& operand) {
  const int afterDollar = MatchLiteral(FPosition, QStringLiteral("$"));
  if (afterDollar == 0) return false;
  QString root;
  int working = ReadIdentifier(afterDollar, root);
  if (root.isEmpty()) return false;
  Advance(working);
  operand.Root = root;
  // The path's outcome does not decide the operand; it moves the position only when it read a
  // segment, blanks skipped by its last failed "." included.
  QStringList segments;
  // For "$a.b" the first pass stands on the dot and reads an empty segment, which is dropped; the
  // second reads "b" and, finding no further dot, ends the loop.
  for (;;) {
    QString segment;
    working = ReadIdentifier(working, segment);
    if (!segment.isEmpty()) segments.append(segment);
    const int afterDot = MatchLiteral(working, QStringLiteral("."));
    if (afterDot == 0) {
      working = SkipBlanks(working);
      break;
    }
    working = afterDot;
  }
  if (!segments.isEmpty()) Advance(working);
  operand.Segments = segments;
  return true;
}

bool TRubyParser::ReadLineBreaks() {
  // A lone line feed does not separate statements. Lines holding just blanks are swallowed, since
  // each match skips blanks first.
  const QString crLf = QStringLiteral("\r\n");
  int working = MatchLiteral(FPosition, crLf);
  if (working == 0) return false;
  while (const int next = MatchLiteral(working, crLf)) working = next;
  Advance(working);
  return true;
}

bool TRubyParser::AtEnd() const {
  int working = FPosition;
  while (!IsLast(working) && (IsBlank(At(working)) || IsLineBreak(At(working)))) ++working;
  return working >= FText.size();
}

void TRubyParser::Fail() const {
  throw TScriptParseException(QStringLiteral("Parsowanie: Bład na pozycji ") +
                              QString::number(FPosition) + QStringLiteral(" skryptu"));
}

void TRubyParser::Parse() {
  FPosition = 1;
  FStatements.clear();
  for (;;) {
    TStatementData statement;
    TParameterData first;
    // An empty script fails here, at position 1.
    if (!ReadOperand(first)) Fail();
    statement.Parameters.append(first);
    if (const int afterEquals = MatchLiteral(FPosition, QStringLiteral("="))) {
      Advance(afterEquals);
      TParameterData second;
      if (!ReadOperand(second)) Fail();
      statement.Kind = TStatementData::skAssignment;
      statement.Parameters.append(second);
    }
    FStatements.append(statement);
    if (ReadLineBreaks()) {
      if (AtEnd()) return;
      continue;
    }
    if (!AtEnd()) Fail();
    return;
  }
}

void TRubyParser::Evaluate() {
  if (!FCallback) return;
  // The callback must not parse with this same parser, because Parse clears the list being walked
  // here.
  for (const TStatementData& statement : FStatements)
    FCallback(statement.Kind, statement.Parameters);
}
