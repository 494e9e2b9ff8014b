#include "datamodel/EditValues.h"

#include "datamodel/DataValue.h"
#include "datamodel/TableRow.h"

TDataEditValuesAbs::~TDataEditValuesAbs() { FreeAndNil(FRowInfo); }

qint64 TDataEditValuesAbs::GetInt64ByName(const QString& name) {
  TDataDstAbs* value = FindByName(name);
  return value ? value->GetInt64() : 0;
}

QString TDataEditValuesAbs::GetTextByName(const QString& name) {
  TDataDstAbs* value = FindByName(name);
  return value ? value->GetString() : QString();
}

void TDataEditValuesAbs::SetRowInfo(TRowInfo* rowInfo) {
  if (rowInfo == FRowInfo) return;
  delete FRowInfo;
  FRowInfo = rowInfo;
}
