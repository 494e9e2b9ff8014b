#pragma once
// The geometry of a layout area: column widths by rule (half or whole of a preferred width, a
// percentage or a weighted share of the free width, a fixed width), rows sized by their
// minimum heights and stretch factors, and the grid that combines both with one gap and one
// margin. Sizes are pixels; nothing here raises.

#include <QtCore/QList>
#include <memory>
#include <vector>

#include "platform/PObject.h"

// The largest size, position or sum of sizes a layout works with: Qt's largest widget size. Sizes
// and their sums are worked out in 64 bits and kept within it, so that no definition's size, nor
// many of them added, overflows.
constexpr int LayoutSizeLimit = 16777215;
// The value within -LayoutSizeLimit..LayoutSizeLimit.
int ClampLayoutSize(qint64 value);

// Asked for the width a kind 0 or 1 column would like.
class IPreferredWidthSource {
public:
  virtual ~IPreferredWidthSource() = default;
  virtual int GetPreferredWidth() = 0;
};

class TPColumnWidth {
public:
  enum TKind : quint8 { ckHalf = 0, ckPreferred = 1, ckPercent = 2, ckWeight = 3, ckFixed = 4 };
  TKind Kind = ckWeight;
  IPreferredWidthSource* Source = nullptr;
  // Percent × 10000.
  qint64 Percent = 0;
  int Weight = 0;
  int FixedWidth = 0;
  int Width = 0;
};

class TPColumnsWidth : public TPObject {
public:
  // A weighted column; with weight 0 and a fixed width it is a fixed column.
  TPColumnWidth* AddWeightColumn(int weight, int fixedWidth);
  TPColumnWidth* AddColumn(const TPColumnWidth& column);
  virtual void DistributeWidth(int total);
  int GetColumnCount() const { return static_cast<int>(FColumns.size()); }
  TPColumnWidth* GetColumn(int index) const { return FColumns.at(index).get(); }
  // The weights of the weighted columns, 1 when they add up to 0.
  int GetTotalWeight() const;

  int Gap = 4;
  int Margin = 0;

protected:
  std::vector<std::unique_ptr<TPColumnWidth>> FColumns;
};

struct TStretchObj {
  int Stretch = 0;
  int MinHeight = 0;
  int Height = 0;
};

class TStretchList {
public:
  // Grows the list up to row y (1-based) and raises the row's stretch and minimum (a negative
  // minimum counts as none, one beyond LayoutSizeLimit as that limit).
  void SetRow(int y, int stretch, int minHeight);
  void DistributeHeight(int available);
  // 0 outside the list (1-based).
  int GetRowHeight(int y) const;
  int Count() const { return static_cast<int>(FRows.size()); }
  // At most LayoutSizeLimit.
  int SumOfMinimums() const;
  void Clear() { FRows.clear(); }

private:
  QList<TStretchObj> FRows;
};

// Columns and rows of one area; column and row numbers are 1-based.
class TGridLayout : public TPColumnsWidth {
public:
  void SetHeight(int height);
  int GetColumnLeft(int column) const;
  int GetSpanWidth(int column, int span) const;
  int GetRowTop(int row) const;
  int GetSpanHeight(int row, int span) const;
  // Sum of row minimums, gaps and margins.
  void UpdatePreferredHeight();

  TStretchList Rows;
  int PreferredHeight = 0;
  int Height = 0;
};

// The value rounded to the nearest integer, halves to the even neighbour; beyond
// LayoutSizeLimit either way (or not a number) it is that limit (or 0).
int RoundToEven(double value);
