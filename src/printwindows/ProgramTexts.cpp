/*
 * Expands a program text token, giving the fallback when the result is blank or still contains
 * "<?" markup.
 */
#include "printwindows/ProgramTexts.h"

#include "editing/ParserTextVariable.h"

QString ProgramText(const QString& token, const QString& fallback) {
  const QString expanded =
      TParserTextVariable::ExpandText(token, TDataTextType::dttString, 0).trimmed();
  if (expanded.isEmpty() || expanded.contains(QLatin1String("<?"))) return fallback;
  return expanded;
}
