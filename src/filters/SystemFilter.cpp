#include "filters/SystemFilter.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"

namespace {

void AddFieldColumns(TGridData& gridData, TTableDst* table) {
  TRelatedRowList* fields = table->GetFields();
  if (!fields) return;
  for (TFieldDstAbs* field : *fields) {
    // The field's domain makes the column kind it needs; a plain text column otherwise.
    std::unique_ptr<IGridColumn> column = field->GetFieldDefinition()->CreateGridColumn();
    if (!column) column = PMake<TGridColumnString>();
    column->BindComponent(field, field->GetName());
    gridData.AddColumn(std::move(column));
    // A table field's sums over its rows stand beside the field's own column.
    TDomainDstAbs* domain = field->GetDomain();
    if (!domain || !domain->HasKind(dkTable)) continue;
    TGridColumnList made(true);
    field->AddGridColumn(&made, QString(), field->GetName(), nullptr, 0);
    for (int i = 0; i < made.GetCount(); ++i) {
      IGridColumn* each = made.GetColumn(i);
      if (each->ColumnType == 3) gridData.AddColumn(each->CloneColumn());
    }
  }
}

}  // namespace

std::unique_ptr<TGridData> TSystemFilter::CreateGridData(TTableDst* table) {
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  AddFieldColumns(*gridData, table);
  for (int r = 0; r < table->GetRowCount(); ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    if (row && row->HasAccess()) gridData->AddRow(row);
  }
  return gridData;
}

bool TSystemFilter::IsRowShown(TTableRowDstAbs* row) const {
  if (!row || FEmptyView || !row->HasAccess()) return false;
  if (FLinkField.isEmpty()) return true;
  TDataDstAbs* value = row->FindValue(FLinkField);
  return (value ? value->GetInt64() : 0) == FLinkId;
}

std::unique_ptr<TGridDataAbs> TSystemFilter::MakeGridData(TTableDst* table, bool& changed) {
  changed = true;
  SetDirty(false);
  FColumnsInvalid = false;
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  AddFieldColumns(*gridData, table);
  for (int r = 0; r < table->GetRowCount(); ++r)
    if (TTableRowDstAbs* row = table->GetRow(r); IsRowShown(row)) gridData->AddRow(row);
  return gridData;
}

void TSystemFilter::SetLinkTest(const QString& fieldName, qint64 id) {
  FLinkField = fieldName;
  FLinkId = fieldName.isEmpty() ? 0 : id;
  FColumnsInvalid = true;
  SetDirty(true);
}

void TSystemFilter::SetView(TJsonValue*, bool emptyParameter) {
  FEmptyView = emptyParameter;
  FColumnsInvalid = true;
  SetDirty(true);
}

std::unique_ptr<TGridDataAbs> TSystemFilterGridData::CreateGridData(TTableDst* table) {
  return TSystemFilter::CreateGridData(table);
}
