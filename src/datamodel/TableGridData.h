#pragma once
// The grid data of a table value's own rows (a sub-table held in a field), for a grid that
// shows them without an option manager. The view filter lives above the data model, so the
// rows are made through the filters' grid-data service.

#include <memory>

class TGridDataAbs;
class TTableDst;

// Every row of the table the user may see, a column per field; the caller's. Nothing for no
// table.
std::unique_ptr<TGridDataAbs> MakeTableGridData(TTableDst* table);
