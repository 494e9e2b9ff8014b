#pragma once
// The view filter: the grid data a table's rows are shown in.

#include <memory>

#include "datamodel/GridData.h"

class TTableDst;

class TSystemFilter {
public:
  // A new grid data (the caller's) bound to the table, with one column per field of the table
  // and one line per row the user may see.
  static std::unique_ptr<TGridData> CreateGridData(TTableDst* table);
};

// The view filter as the data model asks for grids of its tables.
class TSystemFilterGridData : public ITableGridData {
public:
  std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table) override;
};
