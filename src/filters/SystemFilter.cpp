/*
 * Builds the grid data a view shows from a table: first the columns, then a line for each row that
 * passes the access, inactive and link tests. The columns come from the fields, the relation list,
 * a kept list of names or the view's layout, which the owner supplies when it is an
 * IViewColumnsSource. Layout entries become column rows held by the filter, because the grid's
 * columns go on pointing at them. The setters for link and view only store their values and mark
 * the filter dirty; the next build applies them.
 */
#include "filters/SystemFilter.h"

#include <utility>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Log.h"
#include "foundation/Services.h"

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
    // The field writes its columns into a local list, and those of ColumnType 3 are copied out as
    // clones, so the grid data gets columns of its own.
    TGridColumnList made(true);
    field->AddGridColumn(&made, QString(), field->GetName(), nullptr, 0);
    for (int i = 0; i < made.GetCount(); ++i) {
      IGridColumn* each = made.GetColumn(i);
      if (each->ColumnType == 3) gridData.AddColumn(each->CloneColumn());
    }
  }
}

}  // namespace

// With no table given, AddScriptColumns adds nothing, so script columns need an override of this.
std::unique_ptr<TTableDstAbs> IDefinitionScripts::GetGridColumnTable(qint64, TPObject*) {
  return nullptr;
}

TSystemFilter::TSystemFilter(TPObject* optionManager) : FOwner(optionManager) {}

TSystemFilter::~TSystemFilter() = default;

// An entry that already is a column row is returned as it stands. Another JSON object is written
// out and parsed into a new row kept in FMadeRows; nil or any other kind gives nil, which the
// callers skip.
TGridColumnCompData* TSystemFilter::CompDataOf(TJsonValue* entry) {
  if (auto* row = dynamic_cast<TGridColumnCompData*>(entry)) return row;
  if (!entry || entry->GetKind() != TJsonKind::jkObject) return nullptr;
  FMadeRows.push_back(PMake<TGridColumnCompData>());
  TJsonParser::Parse(entry->GetJson(), FMadeRows.back().get());
  return FMadeRows.back().get();
}

void TSystemFilter::ApplyRowColumnLayout(TGridData& gridData, TJsonValue* entry) {
  TGridColumnCompData* compData = CompDataOf(entry);
  if (!compData) return;
  // An entry with a script id only stands for the script's columns and gets none itself: id 12
  // adds what script 12 returns, id 0 adds the entry's own column.
  if (compData->IdSysScript > 0) {
    AddScriptColumns(gridData, compData->IdSysScript);
    return;
  }
  gridData.AddColumnFromCompData(compData);
}

void TSystemFilter::AddScriptColumns(TGridData& gridData, qint64 scriptId) {
  std::unique_ptr<TTableDstAbs> columns =
      Service<IDefinitionScripts>().GetGridColumnTable(scriptId, FOwner);
  if (!columns) return;
  for (int i = 0; i < columns->GetRowCount(); ++i) {
    TGridColumnCompData* compData = CompDataOf(columns->GetRow(i));
    // A script's entry naming a script again would never end.
    if (compData && compData->IdSysScript <= 0) gridData.AddColumnFromCompData(compData);
  }
  // The grid's columns keep pointing at the script's rows.
  FScriptTables.push_back(std::move(columns));
}

// The table must not be nil. Fields-only mode goes before relation mode, and that before the kept
// list; the user's saved settings are applied only in the last branch, on top of the layout or the
// plain fields.
void TSystemFilter::BuildColumns(TGridData& gridData, TTableDst* table) {
  // The grid data built last still points at its rows until the model lets it go.
  FPreviousRows = std::move(FMadeRows);
  FPreviousScriptTables = std::move(FScriptTables);
  // A moved-from container has no promised content, hence the explicit clearing. Two generations
  // are held at a time: the third build lets go of the first build's rows.
  FMadeRows.clear();
  FScriptTables.clear();
  IViewColumnsSource* source = Source();
  TJsonValue* columns = source ? source->GetViewColumnsJson() : nullptr;
  if (FFieldsOnly) {
    AddFieldColumns(gridData, table);
  } else if (FRelationMode) {
    BuildRelationColumns(gridData, table);
  } else if (!FColumnList.isEmpty() && !FColumnsInvalid && !FPivotMode) {
    // The filter's own list stands until new columns are asked for.
    for (const QString& name : std::as_const(FColumnList)) gridData.AddPivotColumn(name);
  } else {
    if (columns && columns->Count() > 0) {
      for (int i = 0; i < columns->Count(); ++i)
        ApplyRowColumnLayout(gridData, columns->GetItem(i));
    } else {
      AddFieldColumns(gridData, table);
    }
    ApplyViewColumnSettings(gridData);
  }
  // Also reached when the saved settings removed every column. The first of the three names that
  // the table has is used alone; failing that, visible fields other than id among the first four.
  // The limit counts positions, not columns: of id, a hidden field, a, b and c, only a and b are
  // tried.
  if (gridData.GetColumnList()->GetCount() == 0) {
    TRelatedRowList* fields = table->GetFields();
    bool named = false;
    for (const char* name : {"title", "caption", "name"})
      if (!named && table->FindField(QString::fromLatin1(name))) {
        AddNamedColumn(gridData, QString::fromLatin1(name));
        named = true;
      }
    for (int i = 0; !named && fields && i < fields->Count() && i < 4; ++i) {
      TFieldDstAbs* field = fields->GetField(i);
      if (!field || !field->IsVisible() || field->GetName() == QLatin1String("id")) continue;
      AddNamedColumn(gridData, field->GetName());
    }
  }
  // The flag comes from ApplyViewColumnSettings. Ordering again here takes in the removals and the
  // fallback columns above, and clearing the flag keeps it from reordering a later build that goes
  // through another branch.
  if (FApplyColumnOrder) {
    ApplyColumnOrder(gridData);
    FApplyColumnOrder = false;
  }
}

// Makes a layout row with only field and caption, so that a bare name takes the same way as a
// stored entry. The row is kept in FMadeRows because the column points at it.
void TSystemFilter::AddNamedColumn(TGridData& gridData, const QString& name,
                                   const QString& caption) {
  FMadeRows.push_back(PMake<TGridColumnCompData>());
  FMadeRows.back()->Field = name;
  FMadeRows.back()->Caption = caption;
  gridData.AddColumnFromCompData(FMadeRows.back().get());
}

// An owner of another kind, or none, gives nil; the callers then work without layout and settings.
IViewColumnsSource* TSystemFilter::Source() const {
  return dynamic_cast<IViewColumnsSource*>(FOwner);
}

// Tries four sources in turn and stops at the first that yields a column: the relation fields, the
// view's identifying columns, the option's relation fields, then the table's identifying fields.
// The tests count columns really made, so a list whose entries all fail leads on to the next. If
// none yields one, the fallback in BuildColumns takes over.
void TSystemFilter::BuildRelationColumns(TGridData& gridData, TTableDst* table) {
  IViewColumnsSource* source = Source();
  auto count = [&gridData] { return gridData.GetColumnList()->GetCount(); };
  if (TJsonValue* relation = source ? source->GetRelationFieldsJson() : nullptr)
    for (int i = 0; i < relation->Count(); ++i)
      ApplyRowColumnLayout(gridData, relation->GetItem(i));
  if (count() > 0) return;
  // An entry without a field name, or naming a field the table lacks, does not identify and is
  // passed over.
  const auto identifies = [table](const QString& name) {
    TFieldDstAbs* field = name.isEmpty() ? nullptr : table->FindField(name);
    TDataDefinition* definition = field ? field->GetFieldDefinition() : nullptr;
    return definition && definition->Ident;
  };
  if (TJsonValue* columns = source ? source->GetViewColumnsJson() : nullptr)
    for (int i = 0; i < columns->Count(); ++i)
      if (identifies(columns->GetItem(i)->GetChildString(QStringLiteral("field"))))
        ApplyRowColumnLayout(gridData, columns->GetItem(i));
  if (count() > 0) return;
  TSysOptionDst* option = table->GetSysOption();
  if (TJsonValue* shown = option ? option->GetFieldRelationToShow() : nullptr)
    for (int i = 0; i < shown->Count(); ++i) {
      const QString name = shown->GetItem(i)->GetChildString(QStringLiteral("field"));
      if (!name.isEmpty() && table->FindField(name)) AddNamedColumn(gridData, name);
    }
  if (count() > 0) return;
  if (TRelatedRowList* fields = table->GetFields())
    for (TFieldDstAbs* field : *fields)
      if (identifies(field->GetName())) AddNamedColumn(gridData, field->GetName());
}

namespace {

// The display column a stored name stands for: by its name, else by its full name.
IGridColumn* FindStoredColumn(TGridData& gridData, const QString& name) {
  TGridColumnList* columns = gridData.GetColumnList();
  // A column's own name wins over another column's full name.
  if (IGridColumn* column = columns->FindByName(name)) return column;
  for (int i = 0; i < columns->GetCount(); ++i) {
    auto* own = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i));
    if (own && own->GetQualifiedName() == name) return own;
  }
  return nullptr;
}

// Items that are not strings are skipped and a nil array gives an empty list, so callers need not
// test for a missing setting.
QStringList StringItems(TJsonValue* array) {
  QStringList items;
  for (int i = 0; array && i < array->Count(); ++i)
    if (array->GetItem(i)->GetKind() == TJsonKind::jkString)
      items << array->GetItem(i)->GetString();
  return items;
}

}  // namespace

// The steps depend on their order: added columns must exist before ordering, widths and sorting
// can find them, and removal comes after adding, so a name in both lists ends up removed.
void TSystemFilter::ApplyViewColumnSettings(TGridData& gridData) {
  IViewColumnsSource* source = Source();
  TJsonValue* settings = source ? source->GetViewGridSettings() : nullptr;
  if (!settings) return;
  TJsonValue* grow = settings->FindChild(QStringLiteral("sort_direction_grow"));
  // The settings keep their members without a false one: a sort column alone sorts descending.
  FSortAscending = grow && grow->GetBoolean();
  // A column that cannot be made now is skipped: the user's list stays as saved, so that a
  // column of an option not read yet is not lost for good.
  TJsonValue* added = settings->FindChild(QStringLiteral("column_list_to_add"));
  for (int i = 0; added && i < added->Count(); ++i) {
    const QString name = added->GetItem(i)->GetChildString(QStringLiteral("column_name"));
    // Through the layout's own row of the column when it has one, as the column manager added it.
    if (!name.isEmpty() && !FindStoredColumn(gridData, name)) gridData.AddPivotColumn(name);
  }
  ApplyColumnOrder(gridData);
  FApplyColumnOrder = true;
  for (const QString& name :
       StringItems(settings->FindChild(QStringLiteral("column_list_to_remove")))) {
    IGridColumn* column = FindStoredColumn(gridData, name);
    if (!column) continue;
    for (TGridColumnList* list : {gridData.GetColumnList(), gridData.GetVisibleColumns()})
      if (const int at = list->IndexOfName(column->Name); at >= 0 && list->GetColumn(at) == column)
        list->Delete(at);
  }
  TJsonValue* widths = settings->FindChild(QStringLiteral("column_list_width"));
  for (int i = 0; widths && i < widths->Count(); ++i) {
    TJsonValue* item = widths->GetItem(i);
    const qint64 width = item->GetChildInteger(QStringLiteral("column_width"));
    IGridColumn* column =
        FindStoredColumn(gridData, item->GetChildString(QStringLiteral("column_name")));
    // A width of 1 or less, or a name that finds no column, leaves things as they are.
    if (!column || width <= 1) continue;
    // A stored width beyond any screen is refused: the column keeps the view's width.
    if (width > LayoutRead::PixelLimit) {
      TGlobalLogger::LogLine(TLogLevel::llWarning,
                             QStringLiteral("Odrzucona zapisana szerokość kolumny ") +
                                 column->Name + QStringLiteral(": ") + QString::number(width));
      continue;
    }
    column->SetWidthFactor(int(width));
  }
  IGridColumn* sort = nullptr;
  bool ascending = FSortAscending;
  // A report view sorts by order_no, ascending, whatever the settings say. The stored sort column
  // is looked up by its plain name only, not by its full name.
  if (gridData.IsReportView()) {
    sort = gridData.GetColumnList()->FindByName(QStringLiteral("order_no"));
    ascending = true;
  } else if (const QString name = settings->GetChildString(QStringLiteral("column_to_sort"));
             !name.isEmpty()) {
    sort = gridData.GetColumnList()->FindByName(name);
  }
  if (!sort) return;
  // Moves the column to the front without listing it twice: a, b, c sorted by b becomes b, a, c,
  // so the former names still follow as further sort names.
  gridData.SortNames().removeAll(sort->Name);
  gridData.SortNames().prepend(sort->Name);
  gridData.SetDefaultAscending(ascending);
  gridData.RestoreSortState(sort, nullptr, ascending);
}

// Brings the stored columns to the front in their stored order, with the others after them. From
// A, B, C, D and the stored list D, B, first D moves to 0, then B to 1, giving D, B, A, C. A name
// that finds no column, or one already taken, is skipped.
void TSystemFilter::ApplyColumnOrder(TGridData& gridData) {
  IViewColumnsSource* source = Source();
  TJsonValue* settings = source ? source->GetViewGridSettings() : nullptr;
  if (FPivotMode || !settings) return;
  QList<IGridColumn*> order;
  for (const QString& name : StringItems(settings->FindChild(QStringLiteral("column_list"))))
    if (IGridColumn* column = FindStoredColumn(gridData, name); column && !order.contains(column))
      order << column;
  for (TGridColumnList* list : {gridData.GetColumnList(), gridData.GetVisibleColumns()}) {
    int position = 0;
    for (IGridColumn* column : std::as_const(order)) {
      const int at = list->IndexOfName(column->Name);
      // The position advances only for columns present in this list, so one missing from the
      // visible columns leaves no gap there.
      if (at < 0 || list->GetColumn(at) != column) continue;
      if (at != position) list->Move(at, position);
      ++position;
    }
  }
}

// Keeps the names in display order for BuildColumns, which uses them only while the columns are
// not marked invalid. Nil grid data empties the list, and the layout decides again.
void TSystemFilter::SetColumnList(TGridDataAbs* gridData) {
  FColumnList.clear();
  TGridColumnList* columns = gridData ? gridData->GetColumnList() : nullptr;
  for (int i = 0; columns && i < columns->GetCount(); ++i)
    FColumnList << columns->GetColumn(i)->Name;
}

void TSystemFilter::SetLinkFilter(TFieldDstAbs* field, qint64 id) {
  // A nil field becomes an empty name, which switches the link test off whatever the id.
  SetLinkTest(field ? field->GetName() : QString(), id);
}

// Gives grid data without columns or rows yet, bound to the table and carrying the option's sort
// names; for a nil table it stays unbound.
std::unique_ptr<TGridData> TSystemFilter::NewGridData(TTableDst* table) {
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  TSysOptionDst* option = table->GetSysOption();
  TJsonValue* sortFields = option ? option->GetFieldsToSort() : nullptr;
  // Entries a with the descending flag and b without it give the sort names a, b and ascending
  // order. An entry without a field is skipped and has no say in the direction.
  bool ascending = true;
  for (int i = 0; sortFields && i < sortFields->Count(); ++i) {
    TJsonValue* entry = sortFields->GetItem(i);
    const QString field = entry->GetChildString(QStringLiteral("field"));
    if (field.isEmpty()) continue;
    gridData->SortNames().append(field);
    // The last entry decides the direction.
    ascending = !entry->GetChildBoolean(QStringLiteral("sort_direction_desc"));
  }
  gridData->SetDefaultAscending(ascending);
  return gridData;
}

// Takes every accessible row with the plain field columns: the view's layout, the option's sort
// fields and the inactive and link tests play no part here.
std::unique_ptr<TGridData> TSystemFilter::CreateGridData(TTableDst* table) {
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  // The columns must be complete before the binding scope resolves them for the rows.
  AddFieldColumns(*gridData, table);
  // The columns are resolved once for all rows, not again for each.
  const TGridDataAbs::TRowBindingScope binding(*gridData);
  const int rows = table->GetRowCount();
  for (int r = 0; r < rows; ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    if (row && row->HasAccess()) gridData->AddRow(row);
  }
  return gridData;
}

namespace {

// Whether a row passes the filter; `hidesInactive` tells whether the owner hides inactive rows.
template <class HidesInactive>
bool RowShown(TTableRowDstAbs* row, bool emptyView, HidesInactive hidesInactive,
              const QString& linkField, qint64 linkId) {
  // The inactive setting comes as a callable so that a single-row test asks the owner only for
  // rows that get past this line, while the table loop hands in an answer it already has.
  if (!row || emptyView || !row->HasAccess()) return false;
  // A row without an inactive value counts as active.
  if (hidesInactive())
    if (TDataDstAbs* inactive = row->FindValue(QStringLiteral("inactive"));
        inactive && inactive->TJsonValue::GetBoolean())
      return false;
  if (linkField.isEmpty()) return true;
  // A missing value counts as 0: such a row passes for link id 0 and fails for any other.
  TDataDstAbs* value = row->FindValue(linkField);
  return (value ? value->GetInt64() : 0) == linkId;
}

}  // namespace

// Judges one row by the same rules as the full build, but asks the owner anew on each call.
bool TSystemFilter::IsRowShown(TTableRowDstAbs* row) const {
  return RowShown(
      row, FEmptyView,
      [this] {
        IViewColumnsSource* source = Source();
        return source && source->HidesInactiveRows();
      },
      FLinkField, FLinkId);
}

std::unique_ptr<TGridDataAbs> TSystemFilter::MakeGridData(TTableDst* table, bool& changed) {
  // Each call builds new grid data, so the result is reported as changed every time.
  changed = true;
  IViewColumnsSource* source = Source();
  return MakeGridDataFromTable(table, false, source && source->ShowsRelationList());
}

std::unique_ptr<TGridData> TSystemFilter::MakeGridDataFromTable(TTableDst* table, bool fieldsOnly,
                                                                bool relationMode) {
  // The modes are stored first because BuildColumns reads them from the members.
  FRelationMode = relationMode;
  FFieldsOnly = fieldsOnly;
  // Cleared before the build, so that a change marked while it runs is not wiped out at the end.
  SetDirty(false);
  std::unique_ptr<TGridData> gridData = NewGridData(table);
  if (!table) return gridData;
  BuildColumns(*gridData, table);
  // From the next build on the kept column list may stand again, until a new link or view marks
  // the columns invalid. A nil table returns earlier and leaves the mark set.
  FColumnsInvalid = false;
  // The owner is asked once for the whole table, not row by row.
  IViewColumnsSource* source = Source();
  const bool hidesInactive = source && source->HidesInactiveRows();
  const TGridDataAbs::TRowBindingScope binding(*gridData);
  const int rows = table->GetRowCount();
  for (int r = 0; r < rows; ++r)
    if (TTableRowDstAbs* row = table->GetRow(r); RowShown(
            row, FEmptyView, [hidesInactive] { return hidesInactive; }, FLinkField, FLinkId))
      gridData->AddRow(row);
  return gridData;
}

// An empty field name means no link test, and the id is then reset to 0. IsRowShown follows the
// new link at once, grid data already made only with the next build.
void TSystemFilter::SetLinkTest(const QString& fieldName, qint64 id) {
  FLinkField = fieldName;
  FLinkId = fieldName.isEmpty() ? 0 : id;
  FColumnsInvalid = true;
  SetDirty(true);
}

// Only the flag is kept, since BuildColumns gets the layout from the owner. With it set no row
// passes, though the columns are still made.
void TSystemFilter::SetView(TJsonValue*, bool emptyParameter) {
  FEmptyView = emptyParameter;
  FColumnsInvalid = true;
  SetDirty(true);
}

// Gives the plain field columns and accessible rows, without a view's settings.
std::unique_ptr<TGridDataAbs> TSystemFilterGridData::CreateGridData(TTableDst* table) {
  return TSystemFilter::CreateGridData(table);
}
