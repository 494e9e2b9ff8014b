/*
 * Turns nested-table data into values for grid lines, either by gathering several nested values
 * under one key or by spreading a table over a group column. The class methods only forward to the
 * free functions, so both routes give the same result.
 */
#include "views/ViewValueParts.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/TableRow.h"
#include "views/ManyRowData.h"

std::unique_ptr<TDataDstAbs> CreateManyRowValue(const QString& name,
                                                const QList<TDataDstAbs*>& values) {
  if (values.isEmpty()) return nullptr;
  std::unique_ptr<TManyRowDataDst> many(TManyRowDataDst::CreateNotOwning());
  many->SetKey(name);
  // The nested field's definition, shared: sums and measuring read the items' kind from it.
  many->SetDefinition(values.first()->GetDefinition());
  // Entry keys count from 1, so the value at index 0 gets key "1".
  for (int i = 0; i < values.size(); ++i) many->AddItem(QString::number(i + 1), values.at(i));
  return many;
}

void FillNestedTableValues(IGridColumn* column, TDataDstAbs* table, IGridRow* gridRow) {
  // A cast that fails or starts from null gives null, so such input is passed over quietly.
  auto* group = dynamic_cast<TGridGroupColumn*>(column);
  auto* subTable = dynamic_cast<TTableDstAbs*>(table);
  if (group && subTable) FillSubTableGroupValues(group, subTable, gridRow);
}

std::unique_ptr<TDataDstAbs> TViewValueParts::CreateManyRowValue(
    const QString& name, const QList<TDataDstAbs*>& values) {
  // The leading :: selects the free function; without it the method would call itself without end.
  return ::CreateManyRowValue(name, values);
}

void TViewValueParts::FillNestedTableValues(IGridColumn* column, TDataDstAbs* table,
                                            IGridRow* gridRow) {
  ::FillNestedTableValues(column, table, gridRow);
}
