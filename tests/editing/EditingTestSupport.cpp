/*
 * Keeps a list of borrowed values with one entry per key, builds a detached row from JSON, and
 * joins a split number back into text.
 */
#include "EditingTestSupport.h"

#include "foundation/JsonParser.h"

void TTestEditMap::Add(TDataDstAbs* value) {
  if (TDataDstAbs* present = FindByName(value->GetKey())) FValues.removeAll(present);
  FValues.append(value);
  value->SetEditMap(this);
}

TDataDstAbs* TTestEditMap::FindByName(const QString& name) {
  for (TDataDstAbs* value : FValues)
    if (value->GetKey() == name) return value;
  return nullptr;
}

std::unique_ptr<TTableRowDst> MakeRow(const QString& membersJson) {
  auto row = PMake<TTableRowDst>();
  if (!membersJson.isEmpty()) TJsonParser::Parse(membersJson, row.get());
  return row;
}

QString FixedNumberTextOf(const TFixedNumberText& number) {
  QString text = number.negative ? QStringLiteral("-") : QString();
  const qsizetype count = number.whole.size();
  for (qsizetype i = 0; i < count; ++i) {
    // Groups count from the right: 1234567 gets separators before i = 1 and i = 4, giving 1, 234,
    // 567.
    if (i > 0 && (count - i) % 3 == 0)
      text += QStringView(number.group, number.groupSize).toString();
    text += QLatin1Char(number.whole.at(i));
  }
  text += QChar(number.point);
  text += QLatin1String(number.fraction.data(), number.fraction.size());
  // A fraction "5" with two decimals ends as "50".
  for (qsizetype i = number.fraction.size(); i < number.decimals; ++i) text += QLatin1Char('0');
  return text;
}
