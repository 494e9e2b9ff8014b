#pragma once
// Printed tables: the rows of an option (its manager's grid, a related option's rows, or a
// table-valued field of the printed row) as a ruled table of a limitation caption, a title row
// repeated on every page, body rows that flow over pages, and per page a summary: the page sum,
// the sum carried from earlier pages and the running total, or one total after the last row.
// Title, body and summary are frames sharing one column list and the table's final widths.

#include <QtCore/QString>
#include <memory>
#include <vector>

#include "print/GridObjects.h"

class IGridColumn;
class IGridRow;
class IMultiLineValue;
class TDataDefinition;
class TDataDstAbs;
class TGridData;
class TGridDataAbs;
class TGroupSumFilter;
class TJsonValue;
class TPrintGridData;
class TPrintTableColumnData;
class TPrintTextObject;
class TSystemFilter;

using TPrintTableColumnList = std::vector<TPrintTableColumnData*>;

// A frame that is a part of a table: the table gives its columns, widths and alignment.
class TPrintTablePart : public TPrintFrameObject {
public:
  void SetTableColumns(const TPrintTableColumnList& columns);
  void SetColumnWidths(const TSizeMMList& widths) { FColumnWidths = widths; }
  // The table's final width and alignment, which every part's pieces align on.
  void SetShape(THorizontalAlign align, qint64 width, qint64 availableWidth);
  void SetFont(const TPFont& font);
  void SetOnEveryPage(bool onEveryPage) { FOnEveryPage = onEveryPage; }
  // A piece of rows first..last (0-based) of the given height.
  void PreparePiece(TPageGridObject* piece, int first, int last, qint64 height) const;
};

class TPrintTitleFrameObject : public TPrintTablePart {
public:
  qint64 GetRowExtraHeight() const override { return GetOuterHeight() < 30000 ? 30000 : 0; }
};

class TPageTableBodyObject;

class TPrintTableBodyObject : public TPrintTablePart {
public:
  void SetRows(TGridDataAbs* gridData, const QList<IGridRow*>& rows);
  void SetColumns(const TPrintTableColumnList* columns) {
    BuildPendingPieces();
    FTableColumns = columns;
    KeepCells({}, 0);
  }
  void SetCurrencyDisplayType(quint8 type) {
    BuildPendingPieces();
    FCurrencyDisplayType = type;
  }
  // Measures every row for the widths set; the pass starts at the first row.
  void MeasureRows();
  qint64 GetRowHeight(int index) const;
  qint64 GetHeight() override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;

  // The text a cell shows, and its value (none for a computed text).
  struct TCell {
    QString Text;
    TDataDstAbs* Value = nullptr;
    bool Made = true;
    bool SharedZero = false;
    // A value of several lines: its text is theirs, one a line.
    IMultiLineValue* Lines = nullptr;
    // The width of the text on one line in the measuring canvas's pixels, as the wrap adds its
    // words and blanks; -1 when only the wrap can tell its height (line breaks, tags, runs of
    // blanks).
    qint64 OneLineWidth = -1;
  };
  // Kept from the pass's width measure when there is one.
  TCell CellOf(int rowIndex, int column);
  // Keeps the pass's cells, row by row, so that they are made and measured once a pass;
  // forgotten when the rows or the columns change.
  void KeepCells(std::vector<TCell> cells, int columns);
  // The kept cells handed back (none kept from now on), so that a pass can fill their list anew.
  std::vector<TCell> TakeKeptCells();

  TGridDataAbs* GridData() const { return FGridData; }
  const QList<IGridRow*>& Rows() const { return FRows; }
  const TPrintTableColumnList& TableColumns() const;
  quint8 CurrencyDisplayType() const { return FCurrencyDisplayType; }
  TPageTableBodyObject* LastPiece() const { return FLastPiece; }
  // Whether the latest PlaceOnPage placed rows.
  bool PlacedRows() const { return FPlacedRows; }
  // A piece makes its rows from what the body holds when they are first asked for: it waits
  // here, and makes them before the body's rows, columns or cells change.
  void AddPendingPiece(TPageTableBodyObject* piece) { FPendingPieces.push_back(piece); }
  void RemovePendingPiece(TPageTableBodyObject* piece);
  void BuildPendingPieces();

private:
  std::vector<TPageTableBodyObject*> FPendingPieces;
  TGridDataAbs* FGridData = nullptr;
  QList<IGridRow*> FRows;
  const TPrintTableColumnList* FTableColumns = nullptr;
  std::vector<qint64> FRowHeights;
  std::vector<TCell> FKeptCells;
  int FKeptColumns = 0;
  TPageTableBodyObject* FLastPiece = nullptr;
  bool FPlacedRows = false;
  bool FOrderColumnInData = false;
  quint8 FCurrencyDisplayType = 0;
};

class TPrintTableSummary : public TPrintTablePart {
public:
  TPrintTableSummary();
  ~TPrintTableSummary() override;
  void SetRows(TGridDataAbs* gridData, const QList<IGridRow*>& rows);
  void SetColumns(const TPrintTableColumnList* columns) { FTableColumns = columns; }
  void SetManager(TPrintManagerAbs* manager) override;
  // Label column and sum columns from the table's column widths.
  void ComputeLabel(const TSizeMMList& widths, qint64 columnGap);
  qint64 LineHeight() const;
  qint64 GetHeight() override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  // The label of summary row n (1-based), expanded.
  QString Label(int rowNumber) const;

  quint8 SummaryType = 0;
  int FirstBodyRow = 0;
  int LastBodyRow = -1;
  bool LabelMissing = false;
  int FirstSummable = -1;

private:
  bool IsSummable(int column) const;
  TGridDataAbs* FGridData = nullptr;
  QList<IGridRow*> FRows;
  const TPrintTableColumnList* FTableColumns = nullptr;
  // The running total so far: the third row of the previous page's summary.
  IGridRow* FCarried = nullptr;
};

class TPrintTableObject : public TPrintObjectAbs {
public:
  TPrintTableObject();
  ~TPrintTableObject() override;

  int GetDefaultFontSize() const override { return 8; }
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  void SetWidth(qint64 availableWidth) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override;
  bool IsEmpty() override;

  virtual TGridDataAbs* GetGridData(TPrintManagerAbs* manager);
  // Appends the column (a group, a script's columns, or the column itself).
  virtual void AddColumn(TPrintTableColumnData* column);
  virtual void BuildColumns();

  // The lines that say how the printed rows were limited, CR between them.
  QString LimitationDescription() const;
  const TPrintTableColumnList& Columns() const { return FColumns; }
  TGridDataAbs* PrintedGridData() const { return FGridData; }
  TPObject* TableOptionManager() const { return FOptionManager; }
  TPrintTitleFrameObject* Title() const { return FTitle.get(); }
  TPrintTableBodyObject* Body() const { return FBody.get(); }
  TPrintTableSummary* Summary() const { return FSummary.get(); }
  TPrintTextObject* Caption() const { return FCaption.get(); }

protected:
  void AddComputedColumns();
  TGridDataAbs* GetGridDataFromRelation();
  // The own grid data (made by the table), kept until the next pass.
  void KeepGridData(std::unique_ptr<TGridDataAbs> made);
  void ReleaseGridData();
  // A column row the table owns: a copy of the row, with the field and caption given.
  TPrintTableColumnData* MadeColumn(TPrintTableColumnData* like, const QString& field,
                                    const QString& caption);

  std::unique_ptr<TGridDataAbs> FOwnGridData;
  // Before the kept grid data, which may refer to its lines.
  std::vector<std::unique_ptr<TPrintGridData>> FPrintGridData;
  std::vector<std::unique_ptr<TGridDataAbs>> FKeptGridData;
  TGridDataAbs* FGridData = nullptr;
  TPObject* FOptionManager = nullptr;
  bool FShowTitle = true;
  bool FGrouped = false;
  bool FShowCaption = true;
  std::unique_ptr<TPrintTextObject> FCaption;
  std::unique_ptr<TPrintTitleFrameObject> FTitle;
  std::unique_ptr<TPrintTableBodyObject> FBody;
  std::unique_ptr<TPrintTableSummary> FSummary;
  std::unique_ptr<TSystemFilter> FFieldFilter;
  TPrintTableColumnList FColumns;
  QList<IGridRow*> FRows;
  // Definition rows the table made (caption, title cells, columns of scripts and groups).
  std::vector<std::unique_ptr<TTableData>> FMadeRows;
  // Takes back from the printed lines the values computed for them.
  void ReleaseComputedValues();
  // The definitions of computed amount columns, and the values lent to the printed lines, which
  // belong to the window and outlive a pass.
  std::vector<std::unique_ptr<TDataDefinition>> FComputedDefinitions;
  std::vector<std::pair<IGridRow*, TDataDstAbs*>> FComputedValues;
  // Column rows read from the definition, once.
  std::unique_ptr<TTableData> FColumnRows;
};

// A table whose rows are grouped and summed as a view's grouping defines.
class TPrintGroupGridObject : public TPrintTableObject {
public:
  TPrintGroupGridObject();
  ~TPrintGroupGridObject() override;
  TGridDataAbs* GetGridData(TPrintManagerAbs* manager) override;

private:
  std::unique_ptr<TGroupSumFilter> FGroupFilter;
};

// --- pieces ---------------------------------------------------------------------------------

// The whole table as one piece, for a table standing in a grid cell.
class TPageTableObject : public TPageObjectAbs {
public:
  TPageTableObject(TPrintTableObject* table, TPage* page);
  void Draw(qint64 left, qint64 top) override;
  TPageObjectAbs* Caption = nullptr;
  TPageObjectAbs* Title = nullptr;
  TPageObjectAbs* Body = nullptr;
};

class TPageTableBodyObject : public TPageFrameObject {
public:
  TPageTableBodyObject(TPrintTableBodyObject* body, TPage* page);
  ~TPageTableBodyObject() override;
  // The view's widths and heights now; the rows and their cells when first asked for.
  void BuildTableRows();
  TPrintTableBodyObject* Body;

protected:
  void BuildDeferredChildren() override;

private:
  bool FPending = false;
};

class TPageTableRow : public TPageGridRow {
public:
  TPageTableRow(TPrintTableBodyObject* body, TPage* page);
  void BuildCells() override;
  IGridRow* Row = nullptr;
  TPrintTableBodyObject* Body;
  int RowNumber = 0;
  int FirstRow = 0;
};

class TPageTableSummary;

class TPageTableRowSummary : public TPageTableRow {
public:
  TPageTableRowSummary(TPrintTableSummary* summary, TPage* page);
  void BuildCells() override;
  TPrintTableSummary* Summary;
  int FirstSummable = -1;
  quint8 SummaryType = 0;
};

class TPageTableSummary : public TPageFrameObject {
public:
  TPageTableSummary(TPrintTableSummary* summary, TPage* page, std::unique_ptr<TGridData> sums);
  ~TPageTableSummary() override;
  void BuildSummaryRows();
  TGridData* Sums() const { return FSums.get(); }
  TPrintTableSummary* Summary;

private:
  std::unique_ptr<TGridData> FSums;
};

// One cell of a table row.
class TPageDataDst : public TPageObjectAbs {
public:
  TPageDataDst(TPrintObjectAbs* printObject, TPage* page);
  ~TPageDataDst() override;
  void Draw(qint64 left, qint64 top) override;
  THorizontalAlign CellAlignment() const;

  // haNone: not set.
  THorizontalAlign Alignment = THorizontalAlign::haNone;
  // The value shown; none for a number or text the table made.
  TDataDstAbs* Value = nullptr;
  // The value as lines of its own, each drawn under the other.
  IMultiLineValue* Lines = nullptr;
  QString Text;
  bool SharedZero = false;
  quint8 CurrencyDisplayType = 0;
  TJsonValue* RowLook = nullptr;
  bool Bold = false;
  bool Italic = false;
};
