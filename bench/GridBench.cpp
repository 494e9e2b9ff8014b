// The grid drawing 100,000 rows × 13 columns of generated text under the offscreen platform:
// the first screen, one page down repainted, the cells drawn per screen and the grid's own
// memory at 1,000 rows and at the row count; beside the same data in a QTableView over a
// QAbstractTableModel, timed the same way. Each figure is taken at the row count and at a factor
// of it in one process, and its growth printed beside the ideal's (one screen drawn costs the
// same at any row count) and QTableView's. Run it from a Release build.
//
//   bench_grid [rows [runs]] [--factor=F] [--clock=cpu]   (100,000 rows, 5 runs, factor 10)
#include <malloc.h>

#include <QtCore/QAbstractTableModel>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Growth.h"
#include "drawing/Fonts.h"
#include "drawing/PCanvas.h"
#include "ui/Grids.h"

namespace {

constexpr int kColumns = 13;
constexpr int kWidth = 1000, kHeight = 700;
constexpr int kPages = 40;

using TData = std::vector<QString>;

TData MakeData(int rows) {
  TData data;
  data.reserve(static_cast<size_t>(rows) * kColumns);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < kColumns; ++col)
      data.push_back(col == 0
                         ? QStringLiteral("Kontrahent %1").arg(row)
                         : QString::number((row * 7919 + col * 104729) % 1000000 / 100.0, 'f', 2));
  return data;
}

class TBenchGrid : public TPCustomDrawGrid {
public:
  TBenchGrid(const TData& data, int rows) : TPCustomDrawGrid(nullptr), FData(data) {
    SetColCount(kColumns + 1);
    SetRowCount(rows + 1);
    SetDefaultRowHeight(20);
    SetDefaultColWidth(90);
  }
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState) override {
    ++Cells;
    if (aRow == 0 || aCol == 0) return;
    Canvas().GetFont().Color = clWindowText;
    Canvas().TextRect(aRect, aRect.Left + 2, aRect.Top + 2,
                      FData[static_cast<size_t>(aRow - 1) * kColumns + (aCol - 1)]);
  }
  long Cells = 0;

private:
  const TData& FData;
};

class TBenchModel : public QAbstractTableModel {
public:
  TBenchModel(const TData& data, int rows) : FData(data), FRows(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    ++Calls;
    return FData[static_cast<size_t>(index.row()) * kColumns + index.column()];
  }
  mutable long Calls = 0;

private:
  const TData& FData;
  int FRows;
};

double Millis(const bench::TTimer& timer) { return timer.nsecsElapsed() / 1e6; }

size_t HeapInUse() { return mallinfo2().uordblks; }

struct TFigures {
  double firstScreen = 0, pageDown = 0;
  long cellsFirst = 0, cellsPerPage = 0;
};

TFigures MeasureGrid(const TData& data, int rows) {
  TFigures figures;
  bench::TTimer timer;
  auto window = std::make_unique<QWidget>();
  window->resize(kWidth, kHeight);
  auto* grid = new TBenchGrid(data, rows);
  grid->setParent(window.get());
  grid->setGeometry(0, 0, kWidth, kHeight);
  window->show();
  // The window is exposed and painted by the event loop.
  QApplication::processEvents();
  figures.firstScreen = Millis(timer);
  figures.cellsFirst = grid->Cells;
  grid->Cells = 0;
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    Word key = VK_NEXT;
    grid->KeyDown(key, 0);
    grid->viewport()->repaint();
  }
  figures.pageDown = Millis(timer) / kPages;
  figures.cellsPerPage = grid->Cells / kPages;
  return figures;
}

TFigures MeasureTable(const TData& data, int rows) {
  TFigures figures;
  bench::TTimer timer;
  TBenchModel model(data, rows);
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(20);
  view->horizontalHeader()->setDefaultSectionSize(90);
  view->setModel(&model);
  view->resize(kWidth, kHeight);
  view->show();
  QApplication::processEvents();
  figures.firstScreen = Millis(timer);
  figures.cellsFirst = model.Calls;
  model.Calls = 0;
  view->setFocus();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    view->viewport()->repaint();
  }
  figures.pageDown = Millis(timer) / kPages;
  figures.cellsPerPage = model.Calls / kPages;
  return figures;
}

// The heap the grid itself takes (made, shown and painted) beyond the data.
size_t GridMemory(const TData& data, int rows) {
  const size_t before = HeapInUse();
  auto window = std::make_unique<QWidget>();
  window->resize(kWidth, kHeight);
  auto* grid = new TBenchGrid(data, rows);
  grid->setParent(window.get());
  grid->setGeometry(0, 0, kWidth, kHeight);
  window->show();
  QApplication::processEvents();
  const size_t after = HeapInUse();
  return after > before ? after - before : 0;
}

// The medians of one row count, printed, with every run's times for the growth.
struct TSize {
  std::vector<double> gridFirst, gridPage, tableFirst, tablePage;
};

TSize MeasureAt(int rows, int runs) {
  const TData data = MakeData(rows);
  // Once each to warm the fonts and caches.
  MeasureGrid(data, rows);
  MeasureTable(data, rows);
  TFigures grid, table;
  TSize size;
  for (int i = 0; i < runs; ++i) {
    grid = MeasureGrid(data, rows);
    table = MeasureTable(data, rows);
    size.gridFirst.push_back(grid.firstScreen);
    size.gridPage.push_back(grid.pageDown);
    size.tableFirst.push_back(table.firstScreen);
    size.tablePage.push_back(table.pageDown);
  }
  const double gf = bench::SpreadOf(size.gridFirst).median;
  const double gp = bench::SpreadOf(size.gridPage).median;
  const double tf = bench::SpreadOf(size.tableFirst).median;
  const double tp = bench::SpreadOf(size.tablePage).median;
  std::printf("\n%d rows x 13 columns, client %dx%d, offscreen, median of %d runs\n", rows, kWidth,
              kHeight, runs);
  std::printf("%-28s %12s %12s %8s\n", "", "grid", "QTableView", "ratio");
  std::printf("%-28s %9.2f ms %9.2f ms %8.2f\n", "first screen", gf, tf, gf / tf);
  std::printf("%-28s %9.2f ms %9.2f ms %8.2f\n", "page down, repainted", gp, tp, gp / tp);
  std::printf("%-28s %12ld %12ld\n", "cells drawn, first screen", grid.cellsFirst,
              table.cellsFirst);
  std::printf("%-28s %12ld %12ld\n", "cells drawn per page", grid.cellsPerPage, table.cellsPerPage);
  const TData small = MakeData(1000);
  GridMemory(small, 1000);
  const size_t memorySmall = GridMemory(small, 1000);
  const size_t memoryLarge = GridMemory(data, rows);
  std::printf("%-28s %9zu B at 1000 rows, %zu B at %d rows\n", "grid's own heap", memorySmall,
              memoryLarge, rows);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int factor = bench::TakeFactor(argc, argv);
  QApplication application(argc, argv);
  MapFontFamilies();
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const TSize base = MeasureAt(rows, runs);
  if (factor > 1) {
    const TSize large = MeasureAt(rows * factor, runs);
    bench::TGrowthTable table("rows", rows, factor);
    table.Add({"first screen", bench::TIdeal::Constant, bench::SpreadOf(base.gridFirst),
               bench::SpreadOf(large.gridFirst), "QTableView", bench::SpreadOf(base.tableFirst),
               bench::SpreadOf(large.tableFirst)});
    table.Add({"page down, repainted", bench::TIdeal::Constant, bench::SpreadOf(base.gridPage),
               bench::SpreadOf(large.gridPage), "QTableView", bench::SpreadOf(base.tablePage),
               bench::SpreadOf(large.tablePage)});
    table.Print();
  }
  return 0;
}
