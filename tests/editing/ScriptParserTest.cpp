/*
 * Checks how TRubyParser turns script text into statements, and how it reports text it cannot
 * read. Parse fills Statements or throws TScriptParseException with a position; Run parses as well
 * and then hands the statements to the callback. A text has to be given with SetText before either
 * call, and the same parser can take a new text afterwards.
 */
#include <gtest/gtest.h>

#include "editing/ScriptParser.h"

namespace {

// The statements as one text: "root.seg.seg" per operand, " = " between an assignment's two,
// "|" between statements.
QString Describe(const QList<TStatementData>& statements) {
  QStringList parts;
  for (const TStatementData& statement : statements) {
    QStringList operands;
    // An operand without segments keeps the joining dot, so "$actrow" is described as "actrow.".
    for (const TParameterData& operand : statement.Parameters)
      operands.append(QStringList{operand.Root, operand.Segments.join(QLatin1Char('.'))}.join(
          QLatin1Char('.')));
    parts.append(operands.join(" = "));
  }
  return parts.join(QLatin1Char('|'));
}

struct ParseCase {
  const char* script;
  // The statements read, or empty when the text fails.
  const char* statements;
  // The position the error names.
  int errorPosition;
};

TEST(ScriptParserTest, ReadsStatementsOrNamesTheErrorPosition) {
  const ParseCase cases[] = {
      {"$ActRow.Name", "actrow.name", 0},
      {"$actrow", "actrow.", 0},
      {"$actrow.", "actrow.", 0},
      {"$a.b.c", "a.b.c", 0},
      {"$a..b", "a.b", 0},
      {"$a b", "a.b", 0},
      {"$a.b x", "a.b", 0},
      {"$a.b;", "a.b", 0},
      {"$a.b(x,y)", "a.b(x,y)", 0},
      {"\t $a.b", "a.b", 0},
      {"$a.b = $c.d", "a.b = c.d", 0},
      {"$a.b\r\n$c.d\r\n", "a.b|c.d", 0},
      {"$a.b \r\n \r\n$c.d", "a.b|c.d", 0},
      {"$Zażółć.GĘŚ", "", 4},
      {"", "", 1},
      {"   ", "", 1},
      {"$", "", 1},
      {"$.a", "", 1},
      {"a.b", "", 1},
      {"$a.b xy", "", 6},
      {"$a.b;;", "", 5},
      {"$a.ż", "", 3},
      {"$a.b\n$c.d", "", 5},
      {"$a.b = ", "", 7},
      {"$a.b = c", "", 7},
  };
  for (const ParseCase& c : cases) {
    const QString script = QString::fromUtf8(c.script);
    SCOPED_TRACE(script.toStdString());
    TRubyParser parser;
    parser.SetText(script);
    // Zero marks a text that must parse, as error positions count from 1: "$a.b xy" names 6, the
    // place of the x, and even an empty text names 1.
    if (c.errorPosition == 0) {
      ASSERT_NO_THROW(parser.Parse());
      EXPECT_EQ(Describe(parser.Statements()), QString::fromUtf8(c.statements));
      continue;
    }
    try {
      parser.Parse();
      ADD_FAILURE() << "parsed: " << Describe(parser.Statements()).toStdString();
    } catch (const TScriptParseException& e) {
      EXPECT_EQ(e.Message(),
                "Parsowanie: Bład na pozycji " + QString::number(c.errorPosition) + " skryptu");
    }
  }
}

TEST(ScriptParserTest, RunEvaluatesEveryStatementInOrderAndNothingWhenTheTextFails) {
  QStringList seen;
  TRubyParser parser;
  // An assignment passes two operands in one call, but just the first one's root is recorded.
  parser.SetCallback([&](TStatementData::TKind kind, const QList<TParameterData>& parameters) {
    seen.append(QString::number(kind) + QLatin1Char(':') + parameters.first().Root);
  });
  parser.SetText(QStringLiteral("$a.x = $b.y\r\n$c.z"));
  parser.Run();
  // Kind 0 is the assignment and 1 the single path.
  EXPECT_EQ(seen, (QStringList{"0:a", "1:c"}));

  // Statements read before the error stay, but a failed text evaluates none of them.
  seen.clear();
  parser.SetText(QStringLiteral("$a.x\r\n=y"));
  EXPECT_THROW(parser.Run(), TScriptParseException);
  // One, not three: the two statements of the previous text are gone, and "$a.x" was read before
  // "=y" failed.
  EXPECT_EQ(parser.Statements().size(), 1);
  EXPECT_TRUE(seen.isEmpty());
}

}  // namespace
