/*
 * Gets a table's grid data through the ITableGridData service.
 */
#include "datamodel/TableGridData.h"

#include "datamodel/GridData.h"
#include "foundation/Services.h"

std::unique_ptr<TGridDataAbs> MakeTableGridData(TTableDst* table) {
  // Without a table the service is not even looked up.
  if (!table) return nullptr;
  return Service<ITableGridData>().CreateGridData(table);
}
