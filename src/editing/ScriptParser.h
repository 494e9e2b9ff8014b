#pragma once
// The statement language of change scripts and text variables: "$"-rooted dotted paths, one
// statement a line, either an evaluation ("$actrow.customer.name") or an assignment
// ("$target = $actrow.source"). The parser knows nothing of rows or values; what a statement
// means is its callback's.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

#include "platform/PException.h"

class TScriptException : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("TScriptException"); }
};

class TScriptParseException : public TScriptException {
public:
  using TScriptException::TScriptException;
  QString ClassName() const override { return QStringLiteral("TScriptParseException"); }
};

// A statement an evaluator cannot handle.
class TScriptRuntimeException : public TScriptException {
public:
  using TScriptException::TScriptException;
  QString ClassName() const override { return QStringLiteral("TScriptRuntimeException"); }
};

// One operand: the identifier after "$" and the path segments after it (possibly none).
struct TParameterData {
  QString Root;
  QStringList Segments;
};

// Target and source of an assignment; the one operand of an evaluation.
using TStatementParameters = QList<TParameterData>;

struct TStatementData {
  enum TKind : quint8 { skAssignment = 0, skEvaluation = 1 };
  TKind Kind = skEvaluation;
  TStatementParameters Parameters;
};

// The statements of a script in the order parsed.
using TStatementDataList = QList<TStatementData>;

class TRubyParser {
public:
  using TCallback =
      std::function<void(TStatementData::TKind kind, const QList<TParameterData>& parameters)>;

  // Kept in lower case (letters beyond ASCII included).
  void SetText(const QString& script);
  void SetCallback(TCallback callback) { FCallback = std::move(callback); }
  // Parse, then Evaluate; nothing is evaluated when the text does not parse.
  void Run();
  // Raises TScriptParseException at the first error; statements read before it stay.
  void Parse();
  // The callback once per statement, in order; its failures pass to the caller.
  void Evaluate();

  const TStatementDataList& Statements() const { return FStatements; }
  // 1-based index of the first character not yet accepted.
  int Position() const { return FPosition; }

private:
  bool IsLast(int position) const { return position >= FText.size(); }
  QChar At(int position) const;
  int SkipBlanks(int position) const;
  // The position after the literal, or 0 when it does not follow (blanks skipped first).
  int MatchLiteral(int position, const QString& literal) const;
  // The position after the identifier read into the text (possibly empty).
  int ReadIdentifier(int position, QString& identifier) const;
  void Advance(int position);
  bool ReadOperand(TParameterData& operand);
  bool ReadLineBreaks();
  bool AtEnd() const;
  [[noreturn]] void Fail() const;

  QString FText;
  int FPosition = 1;
  TStatementDataList FStatements;
  TCallback FCallback;
};
