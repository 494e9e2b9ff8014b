// The grid drawing 100,000 rows × 13 columns of generated text under the offscreen platform:
// the first screen, one page down repainted, the cells drawn per screen and the grid's own
// memory at 1,000 and 100,000 rows; beside the same data in a QTableView over a
// QAbstractTableModel, timed the same way. Run it from a Release build.
#include <malloc.h>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

double Millis(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

size_t HeapInUse() { return mallinfo2().uordblks; }

struct TFigures {
  double firstScreen = 0, pageDown = 0;
  long cellsFirst = 0, cellsPerPage = 0;
};

TFigures MeasureGrid(const TData& data, int rows) {
  TFigures figures;
  QElapsedTimer timer;
  timer.start();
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
  QElapsedTimer timer;
  timer.start();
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MapFontFamilies();
  constexpr int kRows = 100000;
  const TData data = MakeData(kRows);
  const TData small = MakeData(1000);

  // Once each to warm the fonts and caches.
  MeasureGrid(data, kRows);
  MeasureTable(data, kRows);
  TFigures grid, table;
  const int runs = 5;
  std::vector<double> gridFirst, gridPage, tableFirst, tablePage;
  for (int i = 0; i < runs; ++i) {
    grid = MeasureGrid(data, kRows);
    table = MeasureTable(data, kRows);
    gridFirst.push_back(grid.firstScreen);
    gridPage.push_back(grid.pageDown);
    tableFirst.push_back(table.firstScreen);
    tablePage.push_back(table.pageDown);
  }
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const double gf = median(gridFirst), gp = median(gridPage);
  const double tf = median(tableFirst), tp = median(tablePage);
  std::printf("100000 rows x 13 columns, client %dx%d, offscreen, median of %d runs\n", kWidth,
              kHeight, runs);
  std::printf("%-28s %12s %12s %8s\n", "", "grid", "QTableView", "ratio");
  std::printf("%-28s %9.2f ms %9.2f ms %8.2f\n", "first screen", gf, tf, gf / tf);
  std::printf("%-28s %9.2f ms %9.2f ms %8.2f\n", "page down, repainted", gp, tp, gp / tp);
  std::printf("%-28s %12ld %12ld\n", "cells drawn, first screen", grid.cellsFirst,
              table.cellsFirst);
  std::printf("%-28s %12ld %12ld\n", "cells drawn per page", grid.cellsPerPage, table.cellsPerPage);
  GridMemory(small, 1000);
  const size_t memorySmall = GridMemory(small, 1000);
  const size_t memoryLarge = GridMemory(data, kRows);
  std::printf("%-28s %9zu B at 1000 rows, %zu B at 100000 rows\n", "grid's own heap", memorySmall,
              memoryLarge);
  return 0;
}
