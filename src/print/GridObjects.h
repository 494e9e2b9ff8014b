#pragma once
// Grids arrange nested report components in rows and columns ("x" the column, "y" the row,
// both from 1, "width_x" and "height_y" their spans); column widths come from the grid's
// column definitions. A frame is a grid that draws lines along the gaps between and around its
// cells. A grid continues on the next page row by row.

#include <memory>
#include <vector>

#include "print/PrintObjects.h"

class TPrintGridColumnData;
class TTableData;

// One length, and a list of them.
using TSizeMM = qint64;
class TSizeMMList {
public:
  void Add(TSizeMM size) { FSizes.push_back(size); }
  void Clear() { FSizes.clear(); }
  int Count() const { return int(FSizes.size()); }
  qint64 At(int index) const { return index >= 0 && index < Count() ? FSizes[size_t(index)] : 0; }
  // Count entries from the first, stopping at the end of the list.
  qint64 Sum(int first, int count) const;

private:
  std::vector<TSizeMM> FSizes;
};

// One row of a grid; its children are the cells.
class TPrintGridRow : public TPrintObjectAbs {
public:
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage*) override { return nullptr; }
  // The highest cell and the extra height.
  qint64 GetHeight() override;
  qint64 ExtraHeight = 0;
};

// A grid's rows are its children; its column definitions are not owned.
using TPrintGridRowList = TPrintObjectList;
using TPrintGridColumnRowList = std::vector<TPrintGridColumnData*>;
// The rows of a grid's piece are the piece's children.
using TPageGridRowList = TPageObjectList;

class TPrintGridObject : public TPrintObjectAbs {
public:
  TPrintGridObject();
  ~TPrintGridObject() override;

  void SetDefinition(TReportComponentData* row) override;
  void SetWidth(qint64 availableWidth) override;
  void Reset() override { FIndivisibleTested = false; }
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override;
  virtual qint64 GetOuterHeight() const { return 2 * OuterHorizontalGap; }
  virtual qint64 GetRowExtraHeight() const { return 0; }

  // Creates the rows up to r (0-based) when missing.
  TPrintGridRow* GetRow(int r);
  int RowCount() const;
  // Adds a cell made through the print-object registry to grid row r (0-based).
  TPrintObjectAbs* AddCell(int r, TReportComponentData* component);
  const TSizeMMList& ColumnWidths() const { return FColumnWidths; }
  const TPrintGridColumnRowList& Columns() const { return FColumns; }

  qint64 OuterVerticalGap = 0;
  qint64 RowGap = 0;
  qint64 OuterHorizontalGap = 0;
  qint64 ColumnGap = 15000;
  // Lines summaries up with table columns.
  qint64 HorizontalOffset = 0;

protected:
  void ComputeColumnWidths();

  TPrintGridColumnRowList FColumns;
  bool FIndivisibleTested = false;
  int FNextRow = 0;
  TSizeMMList FColumnWidths;
  std::vector<std::unique_ptr<TTableData>> FDefinitionRows;
};

class TPrintFrameObject : public TPrintGridObject {
public:
  TPrintFrameObject();
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
};

class TPageGridObject;

// Lays out and draws the cells of one piece of a grid.
class TGridView {
public:
  explicit TGridView(TPageGridObject* piece);
  virtual ~TGridView();
  virtual void Layout(qint64 left, qint64 top);

  TPrintManagerAbs* Manager = nullptr;
  qint64 OuterVerticalGap = 0;
  qint64 RowGap = 0;
  qint64 OuterHorizontalGap = 0;
  qint64 ColumnGap = 0;
  TPageGridObject* Piece;
  TSizeMMList ColumnWidths;
  TSizeMMList RowHeights;
  qint64 OriginX = 0;
  qint64 OriginY = 0;
};

class TPrintFrame : public TGridView {
public:
  using TGridView::TGridView;
  void Layout(qint64 left, qint64 top) override;
  void DrawFrameLines();

  qint64 InnerPenWidth = 2000;
  qint64 OuterPenWidth = 5000;

private:
  // The four lines of a box along the centres of its gaps.
  void DrawBox(qint64 x, qint64 y, qint64 left, qint64 top, qint64 width, qint64 height,
               qint64 right, qint64 bottom);
};

class TPageGridRow : public TPageObjectAbs {
public:
  TPageGridRow(TPrintObjectAbs* printObject, TPage* page);
  virtual void BuildCells();
  TPrintGridRow* PrintRow = nullptr;
};

class TPageGridObject : public TPageObjectAbs {
public:
  TPageGridObject(TPrintGridObject* grid, TPage* page, std::unique_ptr<TGridView> view = nullptr);
  ~TPageGridObject() override;

  void BuildRows();
  void BuildAllRows();
  void SetManager(TPrintManagerAbs* manager) override;
  void DrawBackground(qint64 left, qint64 top, qint64 width, qint64 height) override;
  void Draw(qint64 left, qint64 top) override;
  // The cell of grid row and column (1-based, rows counted from the piece's row base).
  TPageObjectAbs* FindCell(int gridRow, int gridColumn) const;

  std::unique_ptr<TGridView> View;
  TPrintGridObject* Grid;
  int FirstRow = 0;
  int LastRow = -1;
  int RowBase = 0;

private:
  void BuildRow(int r);
};

class TPageFrameObject : public TPageGridObject {
public:
  TPageFrameObject(TPrintGridObject* grid, TPage* page);
};
