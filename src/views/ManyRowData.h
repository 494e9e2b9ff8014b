#pragma once
// A sub-table shown inside its parent line: spread into generated columns (one per field and
// group of sub-rows, with sums) held by a group column, or as several lines within one cell,
// each line a value of its own.

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/GridData.h"
#include "datamodel/MultiLineValue.h"
#include "datamodel/TableRow.h"

class TPCanvasAbstract;

// A column whose generated sub-columns the grid shows in its place.
class TGridGroupColumn : public TGridColumnOf<TGridGroupColumn> {
public:
  explicit TGridGroupColumn(const QString& prefixPath = QString());
  // A group column of kind 4 under that path, bound to the table field's definition.
  static std::unique_ptr<TGridGroupColumn> CreateNamed(const QString& path,
                                                       TDataDefinition* definition);
  // The copy clones every sub-column too.
  std::unique_ptr<IGridColumn> CloneColumn() override;
  TGridColumnList* GetSubColumns() override { return &FSubColumns; }
  // Spreads the sub-table of the row's value into the line's values.
  void FillRowValues(TTableRowDstAbs* row, IGridRow* gridRow) override;

private:
  TGridColumnList FSubColumns{true};
};

// Several values, one per line key, shown on lines of their own.
class TManyRowDataDst : public TDataDstAbs, public IMultiLineValue {
public:
  TManyRowDataDst();
  // The items are another value's (a sub-array's own values): they are not freed here.
  static TManyRowDataDst* CreateNotOwning();
  ~TManyRowDataDst() override;

  bool IsEmpty() const override;
  // One line per key (or item) 24 pixels high, a line between them; a key without an item
  // leaves its line empty.
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  // One per key of the key list in its order, or per item when there is no key list.
  QList<TDataDstAbs*> GetLineValues() const override;

  void MakeKeyList();
  // Shares the line keys of the other multi-line values of the same line.
  void ShareKeyList(std::shared_ptr<QStringList> keys) { FKeys = std::move(keys); }
  std::shared_ptr<QStringList> GetKeyList() const { return FKeys; }
  void AddItem(const QString& key, TDataDstAbs* value);
  TDataDstAbs* GetItem(const QString& key) const { return FItems->GetValueByName(key); }
  int GetItemCount() const { return FItems->GetCount(); }
  TDataDstAbs* GetFirstValue() const;
  // The items' texts joined with ";", amounts with normalised numbers.
  QString GetCopyText();
  // A countable column gets the items' sum; any other the items' texts joined with ", ".
  void Aggregate(IGridColumn* column);
  TDataDstAbs* GetAggregate() const { return FAggregate.get(); }
  int MeasureTextWidth(IValueCanvas* canvas, TDataTextType kind);
  // The height of its lines in print units: each the text height of "a", 15000 between them.
  qint64 GetPrintHeight(TPCanvasAbstract* canvas);

  static constexpr int LineHeight = 24;

private:
  bool FItemsNotOwned = false;
  std::unique_ptr<TDataRowMap> FItems;
  std::shared_ptr<QStringList> FKeys;
  std::unique_ptr<TDataDstAbs> FAggregate;
};

// The values of the named fields of a grouped row joined with "." ("-NN" when empty and the
// definition groups by columns).
QString GetSubTableColumnKey(TDataDefinition* definition, TTableRowDstAbs* groupedRow,
                             const QString& fieldNames);
// The group's title: the display texts of the "group_to_column" fields ("nieokr." when empty).
QString GetSubTableGroupTitle(TDataDefinition* definition, TTableRowDstAbs* groupedRow);
// Fills the line's values of the group column from the sub-table.
void FillSubTableGroupValues(TGridGroupColumn* column, TTableDstAbs* subTable, IGridRow* gridRow);
