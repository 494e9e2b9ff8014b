/*
 * Works out the pixel geometry of one layout area. Row minimums and stretches are collected first,
 * then UpdatePreferredHeight sums them, SetHeight shares out the real height and DistributeWidth
 * gives each column its width. The position and span functions only add up those stored results,
 * so they mean something only after both distributions have run. Sums run in 64 bits and are
 * clamped on the way out.
 */
#include "forms/LayoutGrid.h"

#include <algorithm>
#include <cmath>

int ClampLayoutSize(qint64 value) {
  return static_cast<int>(std::clamp<qint64>(value, -LayoutSizeLimit, LayoutSizeLimit));
}

int RoundToEven(double value) {
  if (std::isnan(value)) return 0;
  const double limit = LayoutSizeLimit;
  return static_cast<int>(std::nearbyint(std::clamp(value, -limit, limit)));
}

TPColumnWidth* TPColumnsWidth::AddColumn(const TPColumnWidth& column) {
  // Each column has its own allocation, so the returned pointer stays valid when later columns
  // make the vector grow.
  FColumns.push_back(std::make_unique<TPColumnWidth>(column));
  return FColumns.back().get();
}

TPColumnWidth* TPColumnsWidth::AddWeightColumn(int weight, int fixedWidth) {
  TPColumnWidth column;
  column.Kind = TPColumnWidth::ckWeight;
  column.Weight = std::max(weight, 0);
  column.FixedWidth = std::clamp(fixedWidth, 0, LayoutSizeLimit);
  // Weight 0 without a fixed width stays a weighted column and gets width 0.
  if (column.Weight == 0 && fixedWidth > 0) column.Kind = TPColumnWidth::ckFixed;
  return AddColumn(column);
}

int TPColumnsWidth::GetTotalWeight() const {
  qint64 total = 0;
  for (const auto& column : FColumns)
    if (column->Kind == TPColumnWidth::ckWeight) total += column->Weight;
  // Never 0, because DistributeWidth divides by it.
  return total == 0 ? 1 : ClampLayoutSize(total);
}

// The first pass sets the columns whose width is known and takes them off the free width; the
// second shares what is left. With total 208, gap 4, margin 0 and weights 1 and 3, 204 is free and
// the columns get 51 and 153. The division drops fractions, so a few pixels can stay unused.
void TPColumnsWidth::DistributeWidth(int total) {
  qint64 free = qint64(total) - qint64(GetColumnCount() - 1) * Gap - 2 * qint64(Margin);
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
    // A Percent of 250000 means 25 %, so 200 free pixels give 50.
    if (column->Kind == TPColumnWidth::ckPercent)
      column->Width = RoundToEven(double(free) * (double(column->Percent) / 10000.0) / 100.0);
    else if (column->Kind == TPColumnWidth::ckWeight)
      column->Width = ClampLayoutSize(ClampLayoutSize(free) * qint64(column->Weight) / weights);
  }
}

void TStretchList::SetRow(int y, int stretch, int minHeight) {
  if (y < 1) return;
  while (FRows.size() < y) FRows.append(TStretchObj());
  TStretchObj& row = FRows[y - 1];
  // Components sharing a row may report in any order, as the largest stretch and minimum win.
  row.Stretch = std::max(row.Stretch, stretch);
  row.MinHeight = std::max(row.MinHeight, std::clamp(minHeight, 0, LayoutSizeLimit));
}

int TStretchList::SumOfMinimums() const {
  qint64 sum = 0;
  for (const TStretchObj& row : FRows) sum += row.MinHeight;
  return ClampLayoutSize(sum);
}

// Each row keeps its minimum and gets a share of the rest by stretch. Minimums 20 and 30 with
// stretches 1 and 3 in 90 pixels leave 40, giving heights 30 and 60.
void TStretchList::DistributeHeight(int available) {
  qint64 stretches = 0;
  for (const TStretchObj& row : FRows) stretches += row.Stretch;
  const qint64 rest = qint64(available) - SumOfMinimums();
  for (TStretchObj& row : FRows)
    row.Height =
        stretches > 0
            ? ClampLayoutSize(qint64(RoundToEven(double(rest) * row.Stretch / double(stretches))) +
                              row.MinHeight)
            : row.MinHeight;
  // Without stretches the last row takes the rest, or gives up what does not fit.
  if (stretches == 0 && !FRows.isEmpty())
    FRows.last().Height = ClampLayoutSize(rest + FRows.last().MinHeight);
}

int TStretchList::GetRowHeight(int y) const {
  return y >= 1 && y <= FRows.size() ? FRows.at(y - 1).Height : 0;
}

void TGridLayout::UpdatePreferredHeight() {
  PreferredHeight =
      ClampLayoutSize(qint64(Rows.SumOfMinimums()) + qint64(std::max(Rows.Count() - 1, 0)) * Gap +
                      2 * qint64(Margin));
}

void TGridLayout::SetHeight(int height) {
  // PreferredHeight must be up to date here, so UpdatePreferredHeight has to run after the last
  // row change.
  Height = std::max(height, PreferredHeight);
  Rows.DistributeHeight(
      ClampLayoutSize(qint64(Height) - 2 * qint64(Margin) - qint64(Rows.Count() - 1) * Gap));
}

int TGridLayout::GetColumnLeft(int column) const {
  // A column beyond the last stands one gap right of the grid.
  const int last = std::min(column, GetColumnCount() + 1);
  qint64 left = Margin;
  for (int i = 1; i < last; ++i)
    left += qint64(i <= GetColumnCount() ? GetColumn(i - 1)->Width : 0) + Gap;
  return ClampLayoutSize(left);
}

// The left edge of the column after the span, less the gap before it. Widths 50 and 70 with gap 4
// and margin 0 put column 3 at 128, so a span of both is 124. A span running past the last column
// ends at the grid's edge.
int TGridLayout::GetSpanWidth(int column, int span) const {
  return ClampLayoutSize(qint64(GetColumnLeft(column + span)) - GetColumnLeft(column) - Gap);
}

int TGridLayout::GetRowTop(int row) const {
  qint64 top = Margin;
  for (int i = 1; i < row; ++i) top += qint64(Rows.GetRowHeight(i)) + Gap;
  return ClampLayoutSize(top);
}

int TGridLayout::GetSpanHeight(int row, int span) const {
  qint64 height = 0;
  // Rows outside the list add no height, but the gaps of the full span still count.
  for (int i = row; i < row + span; ++i) height += Rows.GetRowHeight(i);
  return ClampLayoutSize(height + qint64(std::max(span - 1, 0)) * Gap);
}
