/*
 * Reads edited values by name through the subclass's FindByName, turning an absent name into 0 or
 * an empty string, and takes over the row information handed to it.
 */
#include "datamodel/EditValues.h"

#include "datamodel/DataValue.h"
#include "datamodel/TableRow.h"

TDataEditValuesAbs::~TDataEditValuesAbs() = default;

qint64 TDataEditValuesAbs::GetInt64ByName(const QString& name) {
  TDataDstAbs* value = FindByName(name);
  return value ? value->GetInt64() : 0;
}

QString TDataEditValuesAbs::GetTextByName(const QString& name) {
  TDataDstAbs* value = FindByName(name);
  return value ? value->GetString() : QString();
}

void TDataEditValuesAbs::SetRowInfo(std::unique_ptr<TRowInfo> rowInfo) {
  FRowInfo = std::move(rowInfo);
}
