#pragma once
// The view filter: the first filter of a data model, which makes the grid data its table's rows
// are shown in.

#include <memory>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"

class TTableDst;
class TTableRowDstAbs;

class TSystemFilter : public TSystemFilterAbs {
public:
  // A new grid data (the caller's) bound to the table, with one column per field of the table
  // and one line per row the user may see.
  static std::unique_ptr<TGridData> CreateGridData(TTableDst* table);

  // The grid data of the rows the view shows: none for an empty view, else those the user may
  // see that hold the link id in the link field, when one is set.
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override;
  bool AreColumnsInvalid() override { return FColumnsInvalid; }
  void SetLinkTest(const QString& fieldName, qint64 id) override;
  void SetView(TJsonValue* columns, bool emptyParameter) override;
  // A row added to the table joins the view only when the view shows it.
  bool AddRow(TTableRowDstAbs* row) override { return IsRowShown(row); }
  bool RowPasses(TTableRowDstAbs* row) override { return IsRowShown(row); }
  bool IsRowShown(TTableRowDstAbs* row) const;
  void InvalidateColumns() { FColumnsInvalid = true; }
  bool GetColumnsInvalid() const { return FColumnsInvalid; }

private:
  QString FLinkField;
  qint64 FLinkId = 0;
  bool FEmptyView = false;
  bool FColumnsInvalid = true;
};

// The view filter as the data model asks for grids of its tables.
class TSystemFilterGridData : public ITableGridData {
public:
  std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table) override;
};
