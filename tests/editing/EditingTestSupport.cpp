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
