#pragma once
// Grid data: the ordered columns and grid lines every grid, tree and printed table shows, each
// line standing for one table row (or an aggregate) with the values derived for it; and the
// fitting of column widths to the screen and to a printed page.
//
// TGridData and TGridRow are the plain concrete kinds: a table's rows with the columns of its
// fields, and copies of such a grid narrowed to the rows whose field has a given text.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "datamodel/GridRow.h"
#include "foundation/Listeners.h"
#include "foundation/NodePool.h"
#include "foundation/libGlobalType.h"
#include "platform/PLists.h"

class IValueCanvas;
class TGridColumnCompData;
class TGridDataAbs;
class TGridData;
class TRelatedRowList;
class TSysViewData;
class TTableDst;
class TTableDstAbs;

// A column of grid data with its width, its width statistic and what it is bound to.
class TGridColumnAbs : public IGridColumn {
public:
  explicit TGridColumnAbs(const QString& prefixPath = QString());
  ~TGridColumnAbs() override;

  // Names the column prefix path + "." + the definition's name (the name alone without a
  // prefix) unless it has a qualified name already.
  void BindDefinition(TDataDefinition* definition) override;
  // The column's title: the layout column's caption, else the definition's title.
  QString GetCaption() override;
  // A column of the kind the definition's domain makes, carrying this one's binding, names,
  // caption, width and (shared) statistic.
  std::unique_ptr<IGridColumn> CloneColumn() override;
  bool IsDistinctive() override;
  void BindComponent(TFieldDstAbs* field, const QString& name) override;
  // Ignored for a fixed-width column.
  void SetWidthFactor(int width) override;
  // The bound field's (else the definition's) "dont_search", then the layout column's no-sort.
  bool IsSortable() override;
  // The definition allows sums or counting.
  bool IsCountable();
  // Takes the layout column's caption when it has one.
  void SetCompData(TGridColumnCompData* compData);

  // A new statistic of the column's values over the rows, measured on the canvas: the widest
  // word of the caption (given, else the column's own), then the values (all of them for a
  // countable column, whose sum is measured too; else at most 300 once a screen statistic
  // exists).
  std::unique_ptr<TColStatistic> ComputeStatistic(IValueCanvas* canvas, TDataTextType textType,
                                                  const QList<IGridRow*>& rows,
                                                  const QString& caption);
  // Replaces the column's statistic by a new display one.
  void RefreshStatistic(IValueCanvas* canvas, const QList<IGridRow*>& rows);
  // The statistic lives as long as the last column (clones included) that holds it.
  void SetStatistic(std::shared_ptr<TColStatistic> statistic) { FStatistic = std::move(statistic); }

  int GetWidth() const { return FWidth; }
  bool IsFixedWidth() const { return FFixedWidth; }
  void SetFixedWidth(bool fixed) { FFixedWidth = fixed; }
  TGridColumnCompData* GetCompData() const { return FCompData; }
  TColStatistic* GetStatistic() const { return FStatistic.get(); }
  const QString& GetPrefixPath() const { return FPrefixPath; }
  const QString& GetQualifiedName() const { return FQualifiedName; }
  TFieldDstAbs* GetBoundField() const { return FBoundField; }

  // Rows measured at most for a statistic of a column that has one already.
  static constexpr int MaxMeasuredRows = 300;

protected:
  // An empty column of the same kind, for clones whose definition's domain makes none.
  virtual std::unique_ptr<TGridColumnAbs> CreateSameKind() const = 0;

private:
  int FWidth = 10;
  bool FFixedWidth = false;
  TGridColumnCompData* FCompData = nullptr;
  std::shared_ptr<TColStatistic> FStatistic;
  QString FPrefixPath;
  QString FQualifiedName;
  TFieldDstAbs* FBoundField = nullptr;
};

// The column kinds the field domains make.
template <class TKind>
class TGridColumnOf : public TGridColumnAbs {
public:
  using TGridColumnAbs::TGridColumnAbs;

protected:
  std::unique_ptr<TGridColumnAbs> CreateSameKind() const override {
    return PMake<TKind>(GetPrefixPath());
  }
};
class TGridColumnString : public TGridColumnOf<TGridColumnString> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnInteger : public TGridColumnOf<TGridColumnInteger> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnCurrency : public TGridColumnOf<TGridColumnCurrency> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnDate : public TGridColumnOf<TGridColumnDate> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnBoolean : public TGridColumnOf<TGridColumnBoolean> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnTable : public TGridColumnOf<TGridColumnTable> {
  using TGridColumnOf::TGridColumnOf;
};
class TGridColumnTimeDuration : public TGridColumnOf<TGridColumnTimeDuration> {
  using TGridColumnOf::TGridColumnOf;
};

// The grid lines of a grid data, owned by the grid data that made them (a derived grid data
// only refers to the lines of its source), with the sort settings used to compare them.
class TGridRowList : public TPObjectListOf<IGridRow> {
public:
  explicit TGridRowList(bool ownsRows) : TPObjectListOf<IGridRow>(ownsRows) {}

  // Nil outside the list.
  IGridRow* GetRow(int index) const;
  IGridRow* FindByRow(TTableRowDstAbs* row) const;
  IGridRow* FindById(qint64 rowId) const;
  // The lines' row ids joined by "," (no blanks).
  QString GetIdsText() const;
  QList<IGridRow*> Rows() const;
  // Stable: equal lines keep their order. Lines equal in the column go by the second column
  // (when given), then by the further sort names, then by their ids.
  void Sort(IGridColumn* column, IGridColumn* second = nullptr);
  // Sorts only when there are sort keys.
  void SortIfKeyed(IGridColumn* column);
  int CompareRows(int indexA, int indexB, IGridColumn* column) const;

  QStringList SortKeys;
  bool Ascending = true;
};

// Told when the grid data changed (a sort, rows added or removed).
class TGridDataListener : public TListenerObjectAbstract {
public:
  virtual void GridDataChanged(TGridDataAbs* gridData) = 0;
  // Auto width or fit to width was switched on: the grid showing the data fits its columns
  // to its width again.
  virtual void ColumnsToRefit(TGridDataAbs*) {}
  // The grid data is being freed: whoever shows it lets go.
  virtual void GridDataDestroyed(TGridDataAbs*) {}
};

// A grid data that is either a new one, owned here, or one owned elsewhere.
class TGridDataHandle {
public:
  TGridDataHandle() = default;
  explicit TGridDataHandle(TGridDataAbs* other) : FData(other) {}
  TGridDataHandle(std::unique_ptr<TGridDataAbs> made)
      : FMade(std::move(made)), FData(FMade.get()) {}
  TGridDataAbs* get() const { return FData; }
  TGridDataAbs* operator->() const { return FData; }
  explicit operator bool() const { return FData != nullptr; }
  bool IsNew() const { return FMade != nullptr; }
  // The new grid data; nullptr when the handle holds one owned elsewhere.
  std::unique_ptr<TGridDataAbs> TakeNew() {
    FData = nullptr;
    return std::move(FMade);
  }

private:
  std::unique_ptr<TGridDataAbs> FMade;
  TGridDataAbs* FData = nullptr;
};

// What is derived from a grid data's lines once and kept for later passes over them (a
// filter's keys of a column, line by line). Its maker checks that each line it uses is still
// the one it derived for; the grid data lets go of it when it frees lines, whose places in
// memory new lines may take.
class TLineDerivedDataAbs {
public:
  virtual ~TLineDerivedDataAbs() = default;
};

class TGridDataAbs : public TGridColumnHolderAbs {
public:
  TGridDataAbs();
  ~TGridDataAbs() override;

  // --- what the concrete kinds give -------------------------------------------------------------
  // A new line of the concrete kind, not bound yet.
  virtual std::unique_ptr<IGridRow> NewGridRow() = 0;
  // A new grid data (the caller's) with the lines whose value of the field has exactly that
  // text; the grid data itself is not changed. With no field: the grid data itself.
  virtual TGridDataHandle FilterByFieldValue(const QString& fieldName, const QString& text) = 0;

  TGridColumnList* GetColumnList() override { return &FAllColumns; }
  QString GetRowLookFieldName() override { return FRowLookFieldName; }

  // --- listeners --------------------------------------------------------------------------------
  void RegisterListener(TGridDataListener* listener);
  void UnregisterListener(TGridDataListener* listener);
  void NotifyListeners();

  // --- lines ------------------------------------------------------------------------------------
  void AddGridRow(std::unique_ptr<IGridRow> gridRow);
  // A new line bound to this grid data and the row, with its derived values; the row stays its
  // table's. A derived grid data refuses (after telling the user, raising): its lines would
  // belong to nobody.
  IGridRow* AddRow(TTableRowDstAbs* row);
  // The same for a row made for the line alone: the line frees it, and a refused one is freed.
  IGridRow* AddRow(std::unique_ptr<TTableRowDstAbs> row);
  IGridRow* AddEmptyRow();
  // The values the columns derive from the row: lists and sums over table-typed fields and
  // values reached by paths, put into the line under the column's name.
  void BindRowValues(TTableRowDstAbs* row, IGridRow* gridRow);
  // While it lives, the rows added bind their values through the columns resolved at its start
  // instead of every column looked over for every row: the columns must not change meanwhile.
  class TRowBindingScope {
  public:
    explicit TRowBindingScope(TGridDataAbs& data);
    ~TRowBindingScope();
    TRowBindingScope(const TRowBindingScope&) = delete;
    TRowBindingScope& operator=(const TRowBindingScope&) = delete;

  private:
    TGridDataAbs& FData;
    // False inside another scope over the same data, which resolved the columns already.
    bool FResolves = false;
  };
  // Drops the values derived for the row's line.
  void RefreshRow(TTableRowDstAbs* row);
  // Derives the row's values again.
  void ReloadRow(TTableRowDstAbs* row);
  void RemoveRow(TTableRowDstAbs* row);
  void ClearRows();
  IGridRow* FindGridRowById(qint64 rowId) const;
  IGridRow* FindGridRow(TTableRowDstAbs* row) const;
  int IndexOfGridRow(IGridRow* gridRow) const;
  int IndexOfRow(TTableRowDstAbs* row) const;
  TTableRowDstAbs* FindRowById(qint64 rowId) const;
  int CountMarkedRows() const;
  int GetRowCount() const { return FRows.Count(); }
  IGridRow* GetRow(int index) const { return FRows.GetRow(index); }
  TGridRowList& GetRows() { return FRows; }
  // Appends a sum line gathering the lines of the range (a negative first index: all of them)
  // that are not summaries themselves.
  void ExpandRows(int first, int last);

  // --- data derived from the lines ---------------------------------------------------------------
  // Under its maker's name; nullptr for none.
  TLineDerivedDataAbs* FindLineData(const QString& name) const;
  // Keeps the data under the name instead of what was there, and answers it.
  TLineDerivedDataAbs* KeepLineData(const QString& name, std::unique_ptr<TLineDerivedDataAbs> data);
  void DropLineData() { FLineData.clear(); }

  // --- columns ----------------------------------------------------------------------------------
  TGridColumnList* GetAllColumns() { return &FAllColumns; }
  TGridColumnList* GetVisibleColumns() { return &FVisibleColumns; }
  TGridColumnList* GetSecondColumns() { return &FSecondColumns; }
  // The second column list when it has columns, else all columns.
  TGridColumnList* GetWorkColumns();
  bool HasCountableColumn();
  // Deletes, from the last, the columns empty in every line, and the report-state column.
  void RemoveEmptyColumns();
  bool IsColumnEmpty(IGridColumn* column);
  // True without columns, or when a column's name starts with the value's definition name.
  bool HasColumnOfField(TDataDstAbs* value);

  // --- settings ---------------------------------------------------------------------------------
  // Binds the table; the row look comes from the last field marked "look_control".
  void SetTable(TTableDst* table);
  TTableDst* GetTable() const { return FTable; }
  void SetKeyFieldName(const QString& name) { FRowLookFieldName = name; }
  // The grid data's own report flag, else the "report" flag of its table's view.
  bool IsReportView();
  void SetReportView(bool report) { FReport = report; }
  // The statistics of the showing component's layout (not owned); nil for none.
  TStatisticColumnList* GetStatistics() const { return FStatistics; }
  void SetStatistics(TStatisticColumnList* statistics) { FStatistics = statistics; }
  void SetAutoWidth(bool autoWidth);
  void SetFitToWidth(bool fitToWidth);
  bool IsAutoWidth() const { return FAutoWidth; }
  bool IsFitToWidth() const { return FFitToWidth; }
  bool IsDerived() const { return FDerived; }
  void SetCanvas(IValueCanvas* canvas) { FCanvas = canvas; }
  IValueCanvas* GetCanvas() const { return FCanvas; }
  // Keeps the grid data whose lines this derived one shows, so that they live as long as it.
  void KeepSource(std::unique_ptr<TGridDataAbs> source) { FSource = std::move(source); }

  // --- widths -----------------------------------------------------------------------------------
  // Sizes the columns for the screen from their statistics; margin is the theme's cell text
  // margin + 15. Nothing for a total below 1, the total fitted last, neither auto width nor fit
  // to width, or no statistic at all.
  void FitColumnWidths(int totalWidth);
  // Widths of a printed table's columns in print units (ctWidthObject, ctPagePercent and ctMM
  // first, then the automatic ones share what is left).
  static void DistributeColumnWidths(const QList<TColStatistic*>& statistics, qint64 spacing,
                                     qint64 margin, qint64 totalWidth);
  // Distributes, drops the trailing columns that do not fit (the first always stays) and
  // distributes again.
  static bool TrimColumnsToWidth(QList<TColStatistic*>& statistics, qint64 spacing, qint64 margin,
                                 qint64 totalWidth);

protected:
  // The columns only the concrete kind knows (group columns) that fill a line's values from its
  // row, in their order.
  virtual std::vector<IGridColumn*> GroupColumnsToBind() { return {}; }

  // Owns the lines that a derived grid data's list only refers to.
  std::unique_ptr<TGridDataAbs> FSource;
  // The lines; a derived grid data only refers to its source's.
  TGridRowList FRows;
  TGridColumnList FAllColumns;
  TGridColumnList FVisibleColumns;
  TGridColumnList FSecondColumns;
  bool FDerived = false;
  bool FAutoWidth = false;
  bool FFitToWidth = false;
  bool FReport = false;

private:
  TColStatistic* StatisticOf(IGridColumn* column) const;
  // A new line of this grid data; a derived one raises after its message.
  std::unique_ptr<IGridRow> NewBoundLine();
  void RefitColumns();
  IGridRow* AddBoundLine(std::unique_ptr<IGridRow> gridRow);

  struct TResolvedBinding;
  TResolvedBinding ResolveBinding();
  // Set while a TRowBindingScope lives.
  std::unique_ptr<TResolvedBinding> FResolvedBinding;
  TListenerList FListeners;
  std::vector<std::pair<QString, std::unique_ptr<TLineDerivedDataAbs>>> FLineData;
  TTableDst* FTable = nullptr;
  TStatisticColumnList* FStatistics = nullptr;
  IValueCanvas* FCanvas = nullptr;
  QString FRowLookFieldName;
  int FLastFittedWidth = 0;
};

// One grid line over one table row: column values derived for the grid first, then the values
// reached from the row.
class TGridRow : public IGridRow {
public:
  // A browse makes a line for every row of its answer at once: they come from the node pool
  // beside the rows, without a search of the general heap's bins and its page faults.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }

  TDataDstAbs* GetValueForColumn(IGridColumn* column) override;
  // A copy of the table row's "id" value; nullptr without a table row or an "id".
  std::unique_ptr<TJsonValue> GetIdJson() const;
};

// The plain grid data: owns its lines and the columns it defines; a copy narrowed by a field's
// text is derived and only refers to the lines of its source, which must outlive it.
class TGridData : public TGridDataAbs {
public:
  TGridData();
  ~TGridData() override;
  std::unique_ptr<IGridRow> NewGridRow() override;
  TGridDataHandle FilterByFieldValue(const QString& fieldName, const QString& text) override;
  // Adds a column the grid data owns (to all and the visible columns): the column added, else
  // nullptr for a duplicate name, which is freed.
  IGridColumn* AddColumn(std::unique_ptr<IGridColumn> column);
  TGridColumnList* GetDefinedColumns() { return &FDefinedColumns; }

protected:
  std::vector<IGridColumn*> GroupColumnsToBind() override;

public:
  // --- columns of a layout ---------------------------------------------------------------------
  // One configured column. Nothing when its "visible" condition fails; otherwise a field the
  // user may see adds its column (which takes the layout row), a name no field has is taken as
  // a column path, and a row marked as the row look names the row-look column either way.
  void AddColumnFromCompData(TGridColumnCompData* compData);
  // A named column ("_list_" dropped) through its layout row, made when the layout has none.
  // Pivot names ("_pvt...") add nothing here: their layout rows bring them.
  void AddPivotColumn(const QString& name);
  // The fields that came with the data: those the view lists when it lists columns, else all.
  void AddFieldColumns(TSysViewData* view);
  // Ordered views: "order_no" and the report row state, which then carries the row look.
  void AddOrderColumns();
  // The layout rows of the configured columns (not owned), searched by their "field".
  void SetColumnCompTable(TTableDstAbs* table) { FColumnCompTable = table; }
  TTableDstAbs* GetColumnCompTable() const { return FColumnCompTable; }
  bool HasFieldColumns() const { return FHasFieldColumns; }

  // --- copies -----------------------------------------------------------------------------------
  // No lines of its own: it takes the source's table, sort settings, row look, report flag,
  // auto width and statistics, and only refers to the lines the caller gives it.
  static std::unique_ptr<TGridData> CreateDerived(TGridData& source);
  // Derived, with clones of the source's defined columns.
  static std::unique_ptr<TGridData> CreateCopy(TGridData& source);
  // Derived, with clones of the source's display columns as its defined ones (a spread group
  // column's sub-columns become columns of their own).
  static std::unique_ptr<TGridData> CreateFromDisplayColumns(TGridData& source);
  // Owns the lines the caller adds; clones of the source's display columns.
  static std::unique_ptr<TGridData> CreateOwningCopy(TGridData& source);
  // The display columns again from the defined ones, a group column giving its sub-columns.
  void RebuildDisplayColumns();
  // The display columns' widths together.
  int GetColumnsWidth();

  // --- sorting ----------------------------------------------------------------------------------
  // Ordered views by "order_no" ascending; otherwise the column of the first sort name in the
  // default direction. Sorts only when there are sort names.
  void SortRows();
  void ChooseSortColumn();
  void SortByCurrentColumn();
  // A header click: another column sorts ascending; the sorted one turns descending, and from
  // descending goes back to the column sorted before (ascending) when there was one.
  void ToggleSort(IGridColumn* column);
  void SetSortColumn(IGridColumn* column);
  // Sorts by the column: the same column again turns the direction round; another column sorts
  // ascending, and the column sorted before is kept as the previous one, which orders the lines
  // equal in the column.
  void SortByColumn(IGridColumn* column);
  // The sort of an earlier grid data, without sorting; the columns must be this grid data's.
  void RestoreSortState(IGridColumn* sortColumn, IGridColumn* previousColumn, bool ascending);
  void SortAndNotify();
  IGridColumn* GetSortColumn() const { return FSortColumn; }
  IGridColumn* GetPreviousSortColumn() const { return FPreviousSortColumn; }
  bool IsAscending() const { return FAscending; }
  void SetDefaultAscending(bool ascending) { FDefaultAscending = ascending; }
  // Further sort keys; the first names the initial sort column.
  QStringList& SortNames() { return FRows.SortKeys; }

  // --- measuring --------------------------------------------------------------------------------
  // Takes the canvas and its line height, then measures the columns once: fewer than 6 lines
  // fit the columns to the width, more size them automatically (which ends the measuring).
  void MeasureColumns(IValueCanvas* canvas, int lineHeight);
  void ComputeColumnStatistics();
  // The sum of a countable column's values over every line as the last measure of the columns
  // added them up, for the summary line: while the lines are those measured, in that order,
  // each still kept as the same text (none made since, so none changed), else nullptr. The
  // column is the one the lines' column list names.
  TDataDstAbs* MeasuredSumOf(IGridColumn* column);
  // The same for several columns, in their order, the lines checked once: empty unless every
  // column has its sum.
  std::vector<TDataDstAbs*> MeasuredSumsOf(const std::vector<IGridColumn*>& columns);
  int GetLineHeight() const { return FLineHeight; }
  int GetHeaderLineCount() const { return FHeaderLineCount; }
  void SetHeaderLineCount(int count) { FHeaderLineCount = count; }

private:
  static std::unique_ptr<TGridData> DeriveFrom(TGridData& source, bool derived);
  // Shows the columns defined from that index on (a group column by its sub-columns).
  void ShowDefinedFrom(int first);

  TGridColumnList FDefinedColumns;
  TTableDstAbs* FColumnCompTable = nullptr;
  // Layout rows made for named columns the layout has no row of; the columns refer to them.
  std::vector<std::unique_ptr<TGridColumnCompData>> FMadeCompRows;
  bool FHasFieldColumns = false;
  IGridColumn* FSortColumn = nullptr;
  IGridColumn* FPreviousSortColumn = nullptr;
  bool FAscending = true;
  bool FDefaultAscending = true;
  int FLineHeight = 0;
  int FHeaderLineCount = 1;
  struct TMeasuredSums;
  std::unique_ptr<TMeasuredSums> FMeasuredSums;
};

// Adds the column or columns of a column path ("a", or "a.b..." through references, sub-tables
// and free rows; "_sum_" asks for sums) to an owning list. The field is the given one, else the
// path's first name in the fields; a path reached through a reference is named under the
// prefix and has kind 7, a free row's kind 8. Nothing for a name no field has.
void AddGridColumnByPath(TGridColumnList* list, TGridColumnCompData* compData, const QString& name,
                         const QString& path, const QString& prefix, TRelatedRowList* fields,
                         TFieldDstAbs* field = nullptr);

// Grid data without lines whose columns are the countable display columns of the source, each
// made by its definition, of kind 6 and named as in the source: the sum lines of a print.
std::unique_ptr<TGridData> CreateSummaryGridData(TGridData& source);

// What the data model asks of the filters for grids of its tables: a new grid data with a
// table's rows (those the user may see) and the columns of its fields. Nothing known: raises.
class ITableGridData {
public:
  virtual ~ITableGridData() = default;
  virtual std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table);
};
