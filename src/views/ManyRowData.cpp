/*
 * Spreads the rows of a sub-table over generated columns of the parent grid line.
 * TGridGroupColumn::FillRowValues finds the sub-table in the row and hands it to
 * FillSubTableGroupValues, which gathers the sub-rows into groups, sums them and stores copies of
 * the results among the line's values, under the names of the sub-columns it finds or makes. When
 * a cell needs several lines, the copies go into TManyRowDataDst values, one item per line key.
 * Those made while filling one grid line share a single key list, so the same key falls on the
 * same line in each of them. Aggregate runs last, once the items are complete.
 */
#include "views/ManyRowData.h"

#include <QtCore/QMap>
#include <algorithm>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableGridData.h"
#include "drawing/CanvasAbstract.h"
#include "editing/Domains.h"
#include "foundation/libNumber.h"
#include "views/GridLook.h"

namespace {

QStringList Names(const QString& list) {
  QStringList names;
  // Empty parts are dropped before the trimming: "a; b;" gives "a" and "b".
  for (const QString& name : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    names << name.trimmed();
  return names;
}

// An empty copy of the value's kind, named; then the value's content.
TDataDstAbs* CopyNamed(TDataDstAbs* value, const QString& name) {
  // The caller owns the copy. The value's definition is passed along so that the content is read
  // by it, and the source stays unchanged, which lets a sum start from a sub-row's value.
  TDataDstAbs* copy = value->CloneWithDefinition();
  copy->SetKey(name);
  copy->AssignValue(value, value->GetDefinition());
  return copy;
}

// The values of a table row, in their order.
QList<TDataDstAbs*> ValuesOf(TTableRowDstAbs* row) {
  QList<TDataDstAbs*> values;
  // Items that are not data values are left out, so a position in this list need not be the item's
  // position in the row.
  for (int i = 0; i < row->Count(); ++i)
    if (auto* value = dynamic_cast<TDataDstAbs*>(row->GetItem(i))) values << value;
  return values;
}

}  // namespace

// --- the group column ---------------------------------------------------------------------------

TGridGroupColumn::TGridGroupColumn(const QString& prefixPath) : TGridColumnOf(prefixPath) {}

std::unique_ptr<TGridGroupColumn> TGridGroupColumn::CreateNamed(const QString& path,
                                                                TDataDefinition* definition) {
  auto column = PMake<TGridGroupColumn>();
  column->Definition = definition;
  column->Name = path;
  // Without a definition the path stands in for the field name, and the caption is not set here.
  column->FieldName = definition ? definition->Name : path;
  column->ColumnType = 4;
  if (definition) column->Caption = definition->GetTitle();
  return column;
}

// Copies the column's settings, then clones the sub-columns one by one. The definition is shared
// by pointer, not copied. The clones belong to the copy's own list, so sub-columns added to one
// column later do not appear in the other.
std::unique_ptr<IGridColumn> TGridGroupColumn::CloneColumn() {
  auto copy = PMake<TGridGroupColumn>(GetPrefixPath());
  copy->Name = Name;
  copy->FieldName = FieldName;
  copy->OwnerName = OwnerName;
  copy->ParentFieldName = ParentFieldName;
  copy->ColumnType = ColumnType;
  copy->Definition = Definition;
  copy->Caption = Caption;
  for (int i = 0; i < FSubColumns.GetCount(); ++i)
    copy->FSubColumns.Add(FSubColumns.GetColumn(i)->CloneColumn());
  return copy;
}

// Looks the sub-table up by FieldName, or by Name when that is empty. A null row, a missing field
// or a field that holds no table leaves the line's values untouched.
void TGridGroupColumn::FillRowValues(TTableRowDstAbs* row, IGridRow* gridRow) {
  const QString field = FieldName.isEmpty() ? Name : FieldName;
  auto* subTable = row ? dynamic_cast<TTableDstAbs*>(row->FindValue(field)) : nullptr;
  if (subTable) FillSubTableGroupValues(this, subTable, gridRow);
}

// --- multi-line values --------------------------------------------------------------------------

TManyRowDataDst::TManyRowDataDst() : FItems(PMake<TDataRowMap>(true)) {}

// Replaces the map made by the constructor with one that does not own its values, so whoever owns
// the items must keep them alive as long as this value uses them. The caller gets the new object
// to own.
TManyRowDataDst* TManyRowDataDst::CreateNotOwning() {
  auto* value = PNew<TManyRowDataDst>();
  value->FItemsNotOwned = true;
  value->FItems = PMake<TDataRowMap>(false);
  return value;
}

TManyRowDataDst::~TManyRowDataDst() = default;

bool TManyRowDataDst::IsEmpty() const {
  for (int i = 0; i < FItems->GetCount(); ++i) {
    TDataDstAbs* item = FItems->GetValue(i);
    // An item that counts as empty but still displays some text makes the whole value non-empty.
    if (!item->IsEmpty() || !item->GetDisplayText().isEmpty()) return false;
  }
  return true;
}

// Starts a new empty list, detached from one shared before. From then on the lines follow the
// keys, so items stay out of GetLineValues until their keys are appended.
void TManyRowDataDst::MakeKeyList() { FKeys = std::make_shared<QStringList>(); }

void TManyRowDataDst::AddItem(const QString& key, TDataDstAbs* value) {
  FItems->AddNamed(key, value);
}

TDataDstAbs* TManyRowDataDst::GetFirstValue() const {
  return FItems->GetCount() > 0 ? FItems->GetValue(0) : nullptr;
}

QList<TDataDstAbs*> TManyRowDataDst::GetLineValues() const {
  QList<TDataDstAbs*> lines;
  if (FKeys) {
    // A key without an item gives a null entry, which keeps the later lines in their places; users
    // of the list must check for null.
    for (const QString& key : *FKeys) lines << FItems->GetValueByName(key);
  } else {
    for (int i = 0; i < FItems->GetCount(); ++i) lines << FItems->GetValue(i);
  }
  return lines;
}

void TManyRowDataDst::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  const QList<TDataDstAbs*> lines = GetLineValues();
  auto* surface = dynamic_cast<TValueCanvas*>(canvas);
  for (int i = 0; i < lines.size(); ++i) {
    const QRect line(rect.left(), rect.top() + i * LineHeight, rect.width(), LineHeight);
    // The separator is drawn two pixels above the line's top, and not above the first line. With
    // the cell's top at 100, the third line starts at 148 and its separator lies at 146.
    if (i > 0 && surface && surface->Canvas())
      surface->Canvas()->DrawHorzLine(line.left(), line.top() - 2, line.width());
    if (lines.at(i)) lines.at(i)->PaintCell(line, canvas);
  }
}

QString TManyRowDataDst::GetCopyText() {
  QStringList texts;
  // Goes by the items, not by the key list, so a key without an item adds nothing to the copied
  // text.
  for (int i = 0; i < FItems->GetCount(); ++i) {
    TDataDstAbs* item = FItems->GetValue(i);
    TDataDefinition* definition = item->GetDefinition();
    // Amounts by their field's domain, whatever currency they are in.
    if (definition && dynamic_cast<TCurrencyDomain*>(definition->Domain))
      texts << NormalizeNumberText(item->GetRawText());
    else
      texts << item->GetDisplayText().replace(QLatin1String("\r\n"), QLatin1String(" "));
  }
  return texts.join(u';');
}

// For a countable column the sum starts as a copy of the first item and the others are added to
// it: 10, 20 and 5 give 35, with the items left as they were. The sum is kept in FAggregate and
// also assigned to this value itself. Without items the countable case ends after the clearing.
// Other columns get only the joined text, and FAggregate is not set.
void TManyRowDataDst::Aggregate(IGridColumn* column) {
  if (column && column->Definition && column->Definition->IsCountable()) {
    Clear();
    TDataDstAbs* first = GetFirstValue();
    if (!first) return;
    FAggregate.reset(CopyNamed(first, GetKey()));
    for (int i = 1; i < FItems->GetCount(); ++i)
      FAggregate->AddValue(FItems->GetValue(i), false, false);
    AssignValue(FAggregate.get(), GetDefinition());
    return;
  }
  QStringList texts;
  for (int i = 0; i < FItems->GetCount(); ++i) texts << FItems->GetValue(i)->GetDisplayText();
  SetText(texts.join(QLatin1String(", ")));
}

qint64 TManyRowDataDst::GetPrintHeight(TPCanvasAbstract* canvas) {
  // With a key list its size counts, empty lines included, so values sharing the list get equal
  // heights. Three lines take three text heights plus 2 * 15000; the check for zero lines avoids a
  // negative gap.
  const qint64 lines = FKeys ? FKeys->size() : FItems->GetCount();
  if (!canvas || lines == 0) return 0;
  return lines * canvas->GetTextHeightUnits(QStringLiteral("a")) + (lines - 1) * 15000;
}

int TManyRowDataDst::MeasureTextWidth(IValueCanvas* canvas, TDataTextType kind) {
  // Once there is a sum, only its text is measured, not the single lines. Otherwise the widest
  // item decides, and no items give 0.
  if (FAggregate) return canvas->GetTextWidth(FAggregate->GetTextByType(kind));
  int widest = 0;
  for (int i = 0; i < FItems->GetCount(); ++i)
    widest = std::max(widest, canvas->GetTextWidth(FItems->GetValue(i)->GetTextByType(kind)));
  return widest;
}

// --- keys and filling ---------------------------------------------------------------------------

QString GetSubTableColumnKey(TDataDefinition* definition, TTableRowDstAbs* groupedRow,
                             const QString& fieldNames) {
  QStringList parts;
  for (const QString& name : Names(fieldNames)) {
    TDataDstAbs* value = groupedRow->FindValue(name);
    // A missing field still adds an empty part, so each part keeps its position: "1" and nothing
    // give "1.", nothing and "1" give ".1".
    parts << (value ? value->GetString() : QString());
  }
  QString key = parts.join(u'.');
  // A key made of dots alone means that no field had a value: two empty fields give ".", which is
  // cleared here and so can become "-NN" below.
  if (key.isEmpty() || key.count(u'.') == key.size()) key.clear();
  if (key.isEmpty() && definition && !definition->GroupToColumn.isEmpty())
    key = QStringLiteral("-NN");
  return key;
}

QString GetSubTableGroupTitle(TDataDefinition* definition, TTableRowDstAbs* groupedRow) {
  if (!definition) return QString();
  QStringList parts;
  for (const QString& name : Names(definition->GroupToColumn)) {
    TDataDstAbs* value = groupedRow->FindValue(name);
    const QString text = value ? value->GetDisplayText() : QString();
    // Unlike in the key, empty texts are skipped here, so the title has no doubled spaces.
    if (!text.isEmpty()) parts << text;
  }
  QString title = parts.join(u' ');
  if (title.isEmpty() && !definition->GroupToColumn.isEmpty()) title = QStringLiteral("nieokr.");
  return title;
}

namespace {

// The definition of the sub-table's field a value (or a sum copied from one) belongs to: it
// lives as long as the sub-table, which a copy's own definition does not.
TDataDefinition* FieldDefinition(TDataDstAbs* value) {
  if (TFieldDstAbs* field = value->GetField()) return field->GetFieldDefinition();
  return value->GetDefinition();
}

// The group column's sub-column for a value under a column key, made when missing.
IGridColumn* SubColumn(TGridGroupColumn* column, TDataDstAbs* value, const QString& optionName,
                       const QString& columnKey, const QString& title) {
  const QString field = value->GetKey();
  // The name ties a line's value to its column. For option "opt", field "amount" and column key
  // "A" it is "opt.amount.A", so further groups and grid lines with that key find the same column.
  // The caption and definition stay those of the value that first needed it.
  const QString name = optionName + QLatin1Char('.') + field + QLatin1Char('.') + columnKey;
  TGridColumnList* subColumns = column->GetSubColumns();
  if (IGridColumn* found = subColumns->FindByName(name)) return found;
  auto owned = PMake<TGridColumnString>();
  TGridColumnString* made = owned.get();
  made->Definition = FieldDefinition(value);
  made->Name = name;
  made->FieldName = field;
  made->OwnerName = columnKey;
  made->ColumnType = 6;
  const QString fieldTitle = made->Definition ? made->Definition->GetTitle() : field;
  made->Caption = title.isEmpty() ? fieldTitle : fieldTitle + QLatin1Char(' ') + title;
  subColumns->Add(std::move(owned));
  return made;
}

// The line's multi-line value of the sub-column, made when missing.
TManyRowDataDst* ManyValue(IGridRow* gridRow, IGridColumn* subColumn,
                           std::shared_ptr<QStringList>& keys) {
  TDataRowMap* values = gridRow->GetColumnValues();
  if (auto* found = dynamic_cast<TManyRowDataDst*>(values->GetValueByName(subColumn->Name)))
    return found;
  auto* many = PNew<TManyRowDataDst>();
  if (subColumn->Definition) {
    // The value gets its own copy of the definition, renamed to the sub-column, because renaming
    // the shared one would change the field's definition for its other users.
    TDataDefinition* definition = subColumn->Definition->CopyTo(nullptr);
    definition->Name = subColumn->Name;
    many->SetDefinition(definition);
    many->SetOwnsDefinition(true);
  }
  many->SetKey(subColumn->Name);
  // The list is made with the first multi-line value and shared by pointer, so keys appended later
  // reach the values that already hold it.
  if (!keys) keys = std::make_shared<QStringList>();
  many->ShareKeyList(keys);
  values->AddNamed(subColumn->Name, many);
  return many;
}

// One grouped row: the first sub-row of the group (for keys and titles) and the sums.
struct TGroup {
  TTableRowDstAbs* First = nullptr;
  QList<TTableRowDstAbs*> Rows;
  // Runs parallel to Origins: the sum at an index started from the origin at the same index, and
  // both must be extended together.
  std::vector<std::unique_ptr<TDataDstAbs>> Sums;
  // The sub-row value each sum started from.
  QList<TDataDstAbs*> Origins;
};

}  // namespace

namespace {

// The name of the sub-table's option, which starts the names of the generated columns; the
// field's name while the option is not known.
QString SubTableOptionName(TGridGroupColumn* column, TTableDstAbs* subTable) {
  if (auto* table = dynamic_cast<TTableDst*>(subTable))
    if (TSysOptionDst* option = table->GetSysOption())
      if (!option->GetOptionName().isEmpty()) return option->GetOptionName();
  return column->FieldName.isEmpty() ? column->Name : column->FieldName;
}

// The sub-rows the user may see, taken as every grid of a table's values takes them.
QList<TTableRowDstAbs*> ShownSubRows(TTableDstAbs* subTable) {
  QList<TTableRowDstAbs*> rows;
  if (auto* table = dynamic_cast<TTableDst*>(subTable)) {
    std::unique_ptr<TGridDataAbs> gridData = MakeTableGridData(table);
    // The grid data is freed on return, so the rows behind its lines are collected, not the lines
    // themselves.
    for (int i = 0; gridData && i < gridData->GetRowCount(); ++i)
      if (IGridRow* line = gridData->GetRow(i); line && line->GetRow()) rows << line->GetRow();
    return rows;
  }
  for (int r = 0; r < subTable->GetRowCount(); ++r)
    if (TTableRowDstAbs* row = subTable->GetRow(r)) rows << row;
  return rows;
}

}  // namespace

// Works in two passes: sub-rows are first gathered into groups, then each group's values are
// written to the line. Does nothing without a definition, a sub-table or a grid line. Sub-columns
// are added to the column as groups need them, so the column's list can grow with each line
// filled.
void FillSubTableGroupValues(TGridGroupColumn* column, TTableDstAbs* subTable, IGridRow* gridRow) {
  TDataDefinition* definition = column->Definition;
  if (!definition || !subTable || !gridRow) return;
  const QString optionName = SubTableOptionName(column, subTable);
  const bool showTable = definition->ShowTable;
  // Without "show_table" and "group_to_table" there is one group per column key, so a plain value
  // per sub-column is enough.
  const bool multiLine = showTable || !definition->GroupToTable.isEmpty();
  std::shared_ptr<QStringList> keys;

  // The grouped rows: every sub-row its own with "show_table", else one per distinct key with
  // the sums of its summable values.
  std::vector<TGroup> groups;
  // Holds positions in the vector rather than pointers, as adding a group may move the others in
  // memory.
  QMap<QString, size_t> byKey;
  const QList<TTableRowDstAbs*> subRows = ShownSubRows(subTable);
  for (int r = 0; r < subRows.size(); ++r) {
    TTableRowDstAbs* subRow = subRows.at(r);
    QString key = QString::number(r);
    // The keys are built without the definition, so "-NN" does not come in here. The bar separates
    // the two parts: "A|" (a column key alone) differs from "|A" (a line key alone).
    if (!showTable)
      key = GetSubTableColumnKey(nullptr, subRow, definition->GroupToColumn) + QLatin1Char('|') +
            GetSubTableColumnKey(nullptr, subRow, definition->GroupToTable);
    auto found = byKey.find(key);
    if (found == byKey.end()) {
      found = byKey.insert(key, groups.size());
      groups.emplace_back();
      groups.back().First = subRow;
    }
    TGroup& group = groups[found.value()];
    group.Rows << subRow;
    if (showTable) continue;
    for (TDataDstAbs* value : ValuesOf(subRow)) {
      TFieldDstAbs* field = value->GetField();
      // The field decides when the value has one; the value's own definition is asked only
      // otherwise.
      const bool summable = field ? field->IsSummable()
                                  : value->GetDefinition() && value->GetDefinition()->IsCountable();
      if (!summable) continue;
      auto sum = std::find_if(group.Sums.begin(), group.Sums.end(),
                              [&](const auto& s) { return s->GetKey() == value->GetKey(); });
      if (sum == group.Sums.end()) {
        group.Sums.emplace_back(CopyNamed(value, value->GetKey()));
        group.Origins << value;
      } else {
        (*sum)->AddValue(value, false, false);
      }
    }
  }

  // Example with "group_to_table": sub-rows (A, X, 10), (A, X, 5), (B, X, 7) and (A, Y, 1), given
  // as column key, line key and amount, make the groups A|X = 15, B|X = 7 and A|Y = 1. Column A
  // gets 15 on line X and 1 on line Y, column B gets 7 on line X and an empty line Y. The line
  // grows to two, and the aggregates are 16 and 7.
  for (size_t i = 0; i < groups.size(); ++i) {
    TGroup& group = groups[i];
    const QString columnKey =
        GetSubTableColumnKey(definition, group.First, definition->GroupToColumn);
    const QString title = GetSubTableGroupTitle(definition, group.First);
    QList<TDataDstAbs*> values;
    QList<TDataDstAbs*> origins;
    if (showTable) {
      values = origins = ValuesOf(group.First);
    } else {
      for (const auto& sum : group.Sums) values << sum.get();
      origins = group.Origins;
    }
    if (!multiLine) {
      for (int v = 0; v < values.size(); ++v) {
        TDataDstAbs* value = values.at(v);
        if (!value->GetDefinition() || !value->GetDefinition()->IsCountable()) continue;
        // The origin is passed, not the sum, so that the column takes the definition of the
        // sub-table's field; the sum is destroyed when this function ends.
        IGridColumn* subColumn = SubColumn(column, origins.at(v), optionName, columnKey, title);
        gridRow->GetColumnValues()->AddNamed(subColumn->Name, CopyNamed(value, subColumn->Name));
      }
      continue;
    }
    const QString lineKey =
        showTable ? QString::number(i)
                  : GetSubTableColumnKey(definition, group.First, definition->GroupToTable);
    for (int v = 0; v < values.size(); ++v) {
      TDataDstAbs* value = values.at(v);
      const bool countable = value->GetDefinition() && value->GetDefinition()->IsCountable();
      if (countable || showTable) {
        IGridColumn* subColumn = SubColumn(column, origins.at(v), optionName, columnKey, title);
        ManyValue(gridRow, subColumn, keys)->AddItem(lineKey, CopyNamed(value, lineKey));
      } else {
        // Reached only without "show_table", for a summed value whose own definition is missing or
        // not countable. It is shown only if a sub-column named by option and field already
        // exists; none is made for it.
        const QString field =
            value->GetDefinition() ? value->GetDefinition()->Name : value->GetKey();
        IGridColumn* premade =
            column->GetSubColumns()->FindByName(optionName + QLatin1Char('.') + field);
        if (!premade) continue;
        TManyRowDataDst* many = ManyValue(gridRow, premade, keys);
        // The premade column's name has no column key, so groups that differ only in that key meet
        // on the same line; the first one's value stays.
        if (!many->GetItem(lineKey)) many->AddItem(lineKey, CopyNamed(value, lineKey));
      }
    }
    // Keys keep the order in which the groups first appeared, and a line key shared by several
    // groups is added once.
    if (keys && !keys->contains(lineKey)) keys->append(lineKey);
  }
  if (!multiLine || !keys) return;
  gridRow->GrowLineCount(static_cast<int>(keys->size()));
  TGridColumnList* subColumns = column->GetSubColumns();
  for (int i = 0; i < subColumns->GetCount(); ++i) {
    IGridColumn* subColumn = subColumns->GetColumn(i);
    // The list may hold sub-columns made for other grid lines; those without a multi-line value
    // here are passed over.
    if (auto* many = dynamic_cast<TManyRowDataDst*>(
            gridRow->GetColumnValues()->GetValueByName(subColumn->Name)))
      many->Aggregate(subColumn);
  }
}
