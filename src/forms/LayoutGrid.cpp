#include "forms/LayoutGrid.h"

#include <algorithm>
#include <cmath>

int RoundToEven(double value) { return static_cast<int>(std::nearbyint(value)); }

TPColumnWidth* TPColumnsWidth::AddColumn(const TPColumnWidth& column) {
  FColumns.push_back(std::make_unique<TPColumnWidth>(column));
  return FColumns.back().get();
}

TPColumnWidth* TPColumnsWidth::AddWeightColumn(int weight, int fixedWidth) {
  TPColumnWidth column;
  column.Kind = TPColumnWidth::ckWeight;
  column.Weight = std::max(weight, 0);
  column.FixedWidth = fixedWidth;
  if (column.Weight == 0 && fixedWidth > 0) column.Kind = TPColumnWidth::ckFixed;
  return AddColumn(column);
}

int TPColumnsWidth::GetTotalWeight() const {
  int total = 0;
  for (const auto& column : FColumns)
    if (column->Kind == TPColumnWidth::ckWeight) total += column->Weight;
  return total == 0 ? 1 : total;
}

void TPColumnsWidth::DistributeWidth(int total) {
  int free = total - (GetColumnCount() - 1) * Gap - 2 * Margin;
  for (const auto& column : FColumns) {
    const int preferred = column->Source ? column->Source->GetPreferredWidth() : 0;
    switch (column->Kind) {
      case TPColumnWidth::ckHalf:
        column->Width = preferred / 2;
        break;
      case TPColumnWidth::ckPreferred:
        column->Width = preferred;
        break;
      case TPColumnWidth::ckFixed:
        column->Width = column->FixedWidth;
        break;
      default:
        continue;
    }
    free -= column->Width;
  }
  // Percentages and weights share the same free width.
  const int weights = GetTotalWeight();
  for (const auto& column : FColumns) {
    if (column->Kind == TPColumnWidth::ckPercent)
      column->Width = RoundToEven(free * (column->Percent / 10000.0) / 100.0);
    else if (column->Kind == TPColumnWidth::ckWeight)
      column->Width = static_cast<int>(static_cast<qint64>(free) * column->Weight / weights);
  }
}

void TStretchList::SetRow(int y, int stretch, int minHeight) {
  if (y < 1) return;
  while (FRows.size() < y) FRows.append(TStretchObj());
  TStretchObj& row = FRows[y - 1];
  row.Stretch = std::max(row.Stretch, stretch);
  row.MinHeight = std::max(row.MinHeight, minHeight);
}

int TStretchList::SumOfMinimums() const {
  int sum = 0;
  for (const TStretchObj& row : FRows) sum += row.MinHeight;
  return sum;
}

void TStretchList::DistributeHeight(int available) {
  int stretches = 0;
  for (const TStretchObj& row : FRows) stretches += row.Stretch;
  const int minimums = SumOfMinimums();
  for (TStretchObj& row : FRows)
    row.Height =
        stretches > 0
            ? RoundToEven(static_cast<double>(available - minimums) * row.Stretch / stretches) +
                  row.MinHeight
            : row.MinHeight;
  // Without stretches the last row takes the rest, or gives up what does not fit.
  if (stretches == 0 && !FRows.isEmpty())
    FRows.last().Height = available - minimums + FRows.last().MinHeight;
}

int TStretchList::GetRowHeight(int y) const {
  return y >= 1 && y <= FRows.size() ? FRows.at(y - 1).Height : 0;
}

void TGridLayout::UpdatePreferredHeight() {
  PreferredHeight = Rows.SumOfMinimums() + std::max(Rows.Count() - 1, 0) * Gap + 2 * Margin;
}

void TGridLayout::SetHeight(int height) {
  Height = std::max(height, PreferredHeight);
  Rows.DistributeHeight(Height - 2 * Margin - (Rows.Count() - 1) * Gap);
}

int TGridLayout::GetColumnLeft(int column) const {
  // A column beyond the last stands one gap right of the grid.
  const int last = std::min(column, GetColumnCount() + 1);
  int left = Margin;
  for (int i = 1; i < last; ++i)
    left += (i <= GetColumnCount() ? GetColumn(i - 1)->Width : 0) + Gap;
  return left;
}

int TGridLayout::GetSpanWidth(int column, int span) const {
  return GetColumnLeft(column + span) - GetColumnLeft(column) - Gap;
}

int TGridLayout::GetRowTop(int row) const {
  int top = Margin;
  for (int i = 1; i < row; ++i) top += Rows.GetRowHeight(i) + Gap;
  return top;
}

int TGridLayout::GetSpanHeight(int row, int span) const {
  int height = 0;
  for (int i = row; i < row + span; ++i) height += Rows.GetRowHeight(i);
  return height + std::max(span - 1, 0) * Gap;
}
