#pragma once
// What grid lines derive from nested tables, made here because the values and columns that hold
// them are the data views': one value per nested row shown on lines of its own, and a nested
// table spread into the generated columns of its group column.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "editing/Domains.h"

class IGridColumn;
class IGridRow;
class TDataDstAbs;

// The nested rows' values as entries "1", "2", ... of one multi-line value named after the
// column; the values stay their rows'. Nullptr for no values.
std::unique_ptr<TDataDstAbs> CreateManyRowValue(const QString& name,
                                                const QList<TDataDstAbs*>& values);
// A group column's values of the line from the nested table; nothing for another column or a
// value that is no table.
void FillNestedTableValues(IGridColumn* column, TDataDstAbs* table, IGridRow* gridRow);

// The value parts of the running viewer: the editing library's, with the nested-table parts
// above.
class TViewValueParts : public TEditingValueParts {
public:
  std::unique_ptr<TDataDstAbs> CreateManyRowValue(const QString& name,
                                                  const QList<TDataDstAbs*>& values) override;
  void FillNestedTableValues(IGridColumn* column, TDataDstAbs* table, IGridRow* gridRow) override;
};
