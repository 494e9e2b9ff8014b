#include "filters/SystemFilter.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TableDst.h"

std::unique_ptr<TGridData> TSystemFilter::CreateGridData(TTableDst* table) {
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  if (TRelatedRowList* fields = table->GetFields()) {
    for (TFieldDstAbs* field : *fields) {
      // The field's domain makes the column kind it needs; a plain text column otherwise.
      std::unique_ptr<IGridColumn> column = field->GetFieldDefinition()->CreateGridColumn();
      if (!column) column = PMake<TGridColumnString>();
      column->BindComponent(field, field->GetName());
      gridData->AddColumn(std::move(column));
    }
  }
  for (int r = 0; r < table->GetRowCount(); ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    if (row && row->HasAccess()) gridData->AddRow(row);
  }
  return gridData;
}

std::unique_ptr<TGridDataAbs> TSystemFilterGridData::CreateGridData(TTableDst* table) {
  return TSystemFilter::CreateGridData(table);
}
