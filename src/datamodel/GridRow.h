#pragma once
// Grid lines over table rows, the columns they are read by, the multi-field row comparison that
// sorts them, and per-column width statistics.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <map>
#include <memory>

#include "datamodel/TableRow.h"
#include "foundation/libGlobalType.h"

class TSysActionDst;
class TGridColumnCompData;
class IGridColumn;
class TGridColumnList;

// One action of a grid column (or of an option's action map): the system action row, its
// order and the layout entry it came from.
class TOptionAction : public TPObject {
public:
  TOptionAction(TSysActionDst* action, qint64 orderNo, TJsonValue* layout)
      : FAction(action), FOrderNo(orderNo), FLayout(layout) {}
  TSysActionDst* GetAction() const { return FAction; }
  qint64 GetOrderNo() const { return FOrderNo; }
  TJsonValue* GetLayout() const { return FLayout; }

private:
  TSysActionDst* FAction;
  qint64 FOrderNo;
  TJsonValue* FLayout;
};

// A column of grid data. The grid-data bases and the data views give the concrete kinds.
class IGridColumn : public TPObject {
public:
  ~IGridColumn() override;

  virtual void BindDefinition(TDataDefinition* definition) = 0;
  // The header text, taken from the definition's title on first request.
  virtual QString GetCaption() = 0;
  virtual std::unique_ptr<IGridColumn> CloneColumn() = 0;
  virtual bool IsDistinctive() = 0;
  // Binds the column to a field under a name (the prefix path and the field name).
  virtual void BindComponent(TFieldDstAbs* field, const QString& name) = 0;
  virtual void SetWidthFactor(int width) = 0;
  // Whether the quick search and sorting look at the column: not "dont_search".
  virtual bool IsSortable();
  // The columns a group column shows in its place; nullptr for a plain column.
  virtual TGridColumnList* GetSubColumns() { return nullptr; }
  // A group column puts the values of its sub-columns into the row's line.
  virtual void FillRowValues(TTableRowDstAbs*, IGridRow*) {}

  // 0 plain field; 1, 7, 8 dotted paths; 2 list and 3 sum of a sub-field over a table field;
  // 4 nested table; 9 one value per nested row.
  quint8 ColumnType = 0;
  QString Name;
  QString FieldName;
  QString OwnerName;
  QString ParentFieldName;
  TDataDefinition* Definition = nullptr;
  QString Caption;
  int CaptionWordCount = 0;

  // Row actions shown in the column's cells (the list is made on the first AddAction).
  void AddAction(std::unique_ptr<TOptionAction> action);
  void ClearActions();
  bool HasActions() const;
  // Removes, the last first, every entry whose action row has that id.
  void RemoveActionsById(qint64 actionId);
  TPObjectListOf<TOptionAction>* GetActions() const { return FActions.get(); }

private:
  std::unique_ptr<TPObjectListOf<TOptionAction>> FActions;
};

// An ordered list of columns with an exact name index. An owning list takes its columns over;
// a borrowing one only points to columns another list owns.
class TGridColumnList : public TPObject {
public:
  explicit TGridColumnList(bool ownsColumns = true);
  ~TGridColumnList() override;

  // Owning list: the column added, else nullptr when a column of that name exists; the refused
  // one is freed. Raises on a borrowing list.
  IGridColumn* Add(std::unique_ptr<IGridColumn> column);
  // Borrowing list: false when a column of that name exists. Raises on an owning list.
  bool AddBorrowed(IGridColumn* column);
  bool OwnsColumns() const { return FColumns.OwnsObjects(); }
  void Clear();
  int GetCount() const { return FColumns.Count(); }
  IGridColumn* GetColumn(int index) const;
  IGridColumn* FindByName(const QString& name) const;
  // The first column whose definition name (else column name) equals the name, case ignored.
  IGridColumn* FindByFieldName(const QString& name) const;
  int IndexOfName(const QString& name) const;
  IGridColumn* FindByFieldAndOwner(const QString& fieldName, const QString& ownerName) const;
  void Move(int from, int to);
  void Delete(int index);
  // Lets every column cache its caption.
  void ResetColumns();

private:
  bool CanAdd(IGridColumn* column, bool owning) const;
  IGridColumn* Insert(IGridColumn* column);

  TPObjectListOf<IGridColumn> FColumns;
  QHash<QString, IGridColumn*> FByName;
};

// The grid data as its lines and the quick search see it; the grid-data bases implement it.
class TGridColumnHolderAbs : public TPObject {
public:
  virtual TGridColumnList* GetColumnList() = 0;
  // The field whose value selects the look (colours) of a row; empty for none.
  virtual QString GetRowLookFieldName() = 0;
};

// One grid line over one table row (or none, for group and sum lines).
class IGridRow : public TPObject {
public:
  IGridRow();
  ~IGridRow() override;

  // The column list of the line's grid data.
  virtual TGridColumnList* GetColumns();
  // The value a column shows in this line, by the column's kind; nullptr when none.
  virtual TDataDstAbs* GetValueForColumn(IGridColumn* column) = 0;
  // The column's value, else the column value of that name, else the row's value at the path.
  virtual TDataDstAbs* FindValueByName(const QString& name);
  // A value per column from a private copy of its definition, named by the column.
  virtual void CreateColumnValues(TGridColumnList* columns);
  // Another row than the one the line owns frees the owned one.
  virtual void SetRow(TTableRowDstAbs* row);
  // A row made for this line alone (group and sum lines): the line frees it.
  void SetOwnedRow(std::unique_ptr<TTableRowDstAbs> row);
  virtual void SetGridData(TGridColumnHolderAbs* gridData);
  virtual bool MatchesSearchText(const QString& text, TGridColumnHolderAbs* columnHolder);
  // Sums another line into this one, column by countable column.
  virtual void AddRowValues(IGridRow* other);
  // The row's values with the id, then the column values, as one object; '' for nothing.
  virtual QString GetJson();

  void ClearValues();
  TDataDstAbs* FindNamedValue(const QString& name) const;
  void AddNamedValue(const QString& name, TDataDstAbs* value);
  void SetHeightMark(bool mark, int extra);
  // The first "row_look" item of the row that the look field's reference points to.
  TJsonValue* GetRowLook();
  bool IsGridRowAdjusted();
  bool IsRowWrapped() const;

  TTableRowDstAbs* GetRow() const { return FRow; }
  TGridColumnHolderAbs* GetGridData() const { return FGridData; }
  // The column values, the map made on first request.
  TDataRowMap* GetColumnValues();
  // A column value by name without making the map; nullptr when none.
  TDataDstAbs* FindColumnValue(const QString& name) const;
  bool OwnsRow() const { return FRare && FRare->ownedRow; }
  bool IsSelected() const { return FSelected; }
  void SetSelected(bool selected) {
    if (selected != FSelected) FMarkedLines.fetch_add(selected ? 1 : -1, std::memory_order_relaxed);
    FSelected = selected;
  }
  // The lines marked now in the whole process, kept up to date by SetSelected and the
  // destructor: none marked anywhere answers every grid's "any marked?" without a scan.
  static int MarkedLineCount() { return FMarkedLines.load(std::memory_order_relaxed); }
  // Set while the model collects why the line fails its filters: every condition is tested,
  // so that each failing one can mark its value.
  bool IsExplaining() const { return FExplain; }
  void SetExplaining(bool explain) { FExplain = explain; }
  bool GetMark() const { return FMark; }
  qint64 GetRowId() const { return FRowId; }
  // Sum lines tell apart by it the sum of every line (0) and of the marked ones (1).
  void SetRowId(qint64 rowId) { FRowId = rowId; }

  // Raises the line count (never lowers it); the height follows.
  void GrowLineCount(int count);

  int Height = 24;
  int LineCount = 1;
  int BaseHeight = 24;
  int LineHeight = 24;

protected:
  bool FMark = false;

private:
  // Written only through SetSelected, which keeps the count; beside the mark, for the size.
  bool FSelected = false;
  bool FExplain = false;

protected:
  TTableRowDstAbs* FRow = nullptr;
  TGridColumnHolderAbs* FGridData = nullptr;
  qint64 FRowId = 0;

private:
  static inline std::atomic<int> FMarkedLines{0};

  // What most lines never have: values of their own and a row made for them alone. Made on
  // first need; the values go before the row they were read from.
  struct TRare {
    std::unique_ptr<TTableRowDstAbs> ownedRow;
    std::unique_ptr<TDataRowMap> columnValues;
    std::unique_ptr<TDataRowMap> namedValues;
    ~TRare() {
      namedValues.reset();
      columnValues.reset();
    }
  };
  TRare& Rare();

  std::unique_ptr<TRare> FRare;
};

// Comparisons by which grid lines are sorted: the display (or typed) comparison of values,
// the fields' "field_to_sort" chains, the key list and finally the row ids.
class TSortUtils {
public:
  // Both present: a.CompareWith(b, 1); both absent 0; only a 1; only b -1.
  static int CompareValues(TDataDstAbs* a, TDataDstAbs* b);
  static int CompareValue(TDataDstAbs* a, TDataDstAbs* b, int depth);
  static int CompareByPaths(TDataDstAbs* a, TDataDstAbs* b, int depth, const QString& paths);
  static int CompareByKeys(IGridRow* rowA, IGridRow* rowB, const QStringList& keys);
  static int CompareRows(TDataDstAbs* valueA, TDataDstAbs* valueB, IGridRow* rowA, IGridRow* rowB,
                         const QStringList& keys, bool ascending);

  // Sort paths that lead back to themselves stop descending at this depth.
  static constexpr int MaxSortDepth = 30;

  // One sort: a cycle among the sort paths is reported (to administrators) once, when the
  // session ends. Comparisons outside a session report it at most once until the next session.
  class TSortSession {
  public:
    TSortSession();
    ~TSortSession();
    TSortSession(const TSortSession&) = delete;
    TSortSession& operator=(const TSortSession&) = delete;
  };

private:
  static void ReportCycle(const QString& paths);
};

// Column width statistics by column name (owned).
class TStatisticColumnList : public TPObject {
public:
  ~TStatisticColumnList() override;
  TColStatistic* GetStatistic(const QString& columnName) const;
  // Replaces (and frees) a statistic of the same name.
  void SetStatistic(const QString& columnName, std::unique_ptr<TColStatistic> statistic);
  int Count() const { return static_cast<int>(FStatistics.size()); }

private:
  std::map<QString, std::unique_ptr<TColStatistic>> FStatistics;
};

// Plain object lists.
void AddRowToList(TPObjectList* list, TPObject* row);
TPObject* GetListItem(TPObjectList* list, int index);
