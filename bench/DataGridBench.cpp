// The data grid over a browse's rows: the generated select answer of 100,000 rows x 13 fields
// parsed into the typed table of an option whose fields have their domains, the grid data built
// with all 13 columns and the grid panel's first screen painted offscreen (together: opening);
// then a sort by a text and by an amount column, one page scrolled and painted, and the heap in
// use per row. Beside it the same texts in a QStandardItemModel under a plain QTableView (fill
// and first paint, sort, page scroll, memory). Run it from a Release build.
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "MeasuringOption.h"
#include "SelectAnswer.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "drawing/Fonts.h"
#include "editing/Domains.h"
#include "foundation/JsonParser.h"
#include "platformwidgets/PKeys.h"
#include "views/GridPanel.h"

namespace {

using bench::HeapInUse;
using bench::kFields;
using bench::kOption;
using bench::MakeDefinition;
using bench::TDomains;
using bench::TFieldSpec;
constexpr int kWidth = 1000, kHeight = 700, kPages = 40;

double Millis(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct TGridFigures {
  double parse = 0, build = 0, firstScreen = 0, sortText = 0, sortAmount = 0, page = 0;
  double bytesPerRow = 0;
};

struct TTableFigures {
  double fill = 0, firstScreen = 0, sortText = 0, sortAmount = 0, page = 0;
  double bytesPerRow = 0;
};

// Everything the grid's run made, freed together after the memory was read.
struct TGridRun {
  std::unique_ptr<TTableDst> table;
  std::unique_ptr<TGridData> gridData;
  std::unique_ptr<TGridModelLink> link;
  std::unique_ptr<QWidget> window;
  IGridOptionManager manager;
  ~TGridRun() {
    window.reset();
    link.reset();
    gridData.reset();
    table.reset();
  }
};

TGridFigures MeasureGrid(const QByteArray& answer, TSysOptionDst* definition, int rows) {
  TGridFigures figures;
  const size_t before = HeapInUse();
  TGridRun run;
  QElapsedTimer timer;
  timer.start();
  run.table.reset(PNew<TTableDst>());
  run.table->SetSysOption(definition);
  TJsonParser::ParseUtf8(answer, run.table.get());
  figures.parse = Millis(timer);
  timer.restart();
  run.gridData = std::make_unique<TGridData>();
  run.gridData->SetTable(run.table.get());
  auto id = PMake<TGridColumnInteger>();
  id->Name = QStringLiteral("id");
  run.gridData->AddColumn(std::move(id));
  for (const TFieldSpec& spec : kFields) {
    auto column = PMake<TGridColumnString>();
    column->BindComponent(run.table->FindField(QLatin1String(spec.name)), QLatin1String(spec.name));
    run.gridData->AddColumn(std::move(column));
  }
  for (int r = 0; r < run.table->GetRowCount(); ++r) run.gridData->AddRow(run.table->GetRow(r));
  figures.build = Millis(timer);
  timer.restart();
  run.window = std::make_unique<QWidget>();
  run.window->resize(kWidth, kHeight);
  auto* panel = new TGridDst(nullptr, true);
  panel->setParent(run.window.get());
  panel->setGeometry(0, 0, kWidth, kHeight);
  panel->SetOptionManager(&run.manager);
  panel->ApplyGridOptions();
  run.link = std::make_unique<TGridModelLink>();
  panel->SetModel(run.link.get());
  run.window->show();
  run.link->SetGridData(run.gridData.get());
  panel->Rebuild();
  QApplication::processEvents();
  figures.firstScreen = Millis(timer);

  TGridMain* grid = panel->MainGrid();
  timer.restart();
  run.gridData->ToggleSort(run.gridData->GetColumnList()->FindByName(QStringLiteral("nazwa")));
  figures.sortText = Millis(timer);
  timer.restart();
  run.gridData->ToggleSort(run.gridData->GetColumnList()->FindByName(QStringLiteral("netto")));
  figures.sortAmount = Millis(timer);
  grid->viewport()->repaint();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    Word key = VK_NEXT;
    grid->KeyDown(key, 0);
    grid->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  figures.bytesPerRow = double(HeapInUse() - before) / rows;
  return figures;
}

TTableFigures MeasureTable(TTableDst* table, int rows) {
  TTableFigures figures;
  const size_t before = HeapInUse();
  QElapsedTimer timer;
  timer.start();
  auto model = std::make_unique<QStandardItemModel>(rows, 13);
  for (int r = 0; r < rows; ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    model->setItem(r, 0, new QStandardItem(QString::number(row->GetRowId())));
    for (int c = 0; c < 12; ++c) {
      TDataDstAbs* value = row->FindValue(QLatin1String(kFields[c].name));
      model->setItem(r, c + 1, new QStandardItem(value ? value->GetDisplayText() : QString()));
    }
  }
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(24);
  view->setModel(model.get());
  view->resize(kWidth, kHeight);
  view->show();
  QApplication::processEvents();
  figures.fill = Millis(timer);
  figures.firstScreen = figures.fill;
  timer.restart();
  model->sort(1);
  figures.sortText = Millis(timer);
  timer.restart();
  model->sort(3);
  figures.sortAmount = Millis(timer);
  view->viewport()->repaint();
  view->setFocus();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    view->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  figures.bytesPerRow = double(HeapInUse() - before) / rows;
  // Freeing a million items takes this Qt minutes (each is looked up in its parent's list);
  // the reference's teardown is no part of its figures, so its model is left to the process.
  view.reset();
  (void)model.release();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MapFontFamilies();
  // bench_datagrid [rows]  (100,000 by default)
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  TDomains domains;
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition(domains));
  const QByteArray answer = bench::MakeSelectAnswer(false, rows);

  MeasureGrid(answer, definition.get(), rows);
  const TGridFigures grid = MeasureGrid(answer, definition.get(), rows);
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  table->SetSysOption(definition.get());
  TJsonParser::ParseUtf8(answer, table.get());
  MeasureTable(table.get(), rows);
  const TTableFigures view = MeasureTable(table.get(), rows);

  const double open = grid.parse + grid.build + grid.firstScreen;
  std::printf("%d rows x 13 columns, client %dx%d, offscreen\n", rows, kWidth, kHeight);
  std::printf("%-34s %11s %14s %8s\n", "", "data grid", "QTableView", "ratio");
  std::printf("%-34s %8.1f ms %11.1f ms %8.2f\n", "open (parse+build+first screen)", open,
              view.fill, open / view.fill);
  std::printf("%-34s %8.1f ms\n", "  parse into the typed table", grid.parse);
  std::printf("%-34s %8.1f ms\n", "  grid data, 13 columns", grid.build);
  std::printf("%-34s %8.1f ms\n", "  first screen (measure, paint)", grid.firstScreen);
  std::printf("%-34s %8.1f ms %11.1f ms %8.2f\n", "sort by a text column", grid.sortText,
              view.sortText, grid.sortText / view.sortText);
  std::printf("%-34s %8.1f ms %11.1f ms %8.2f\n", "sort by an amount column", grid.sortAmount,
              view.sortAmount, grid.sortAmount / view.sortAmount);
  std::printf("%-34s %8.2f ms %11.2f ms %8.2f\n", "page scrolled and painted", grid.page, view.page,
              grid.page / view.page);
  std::printf("%-34s %8.0f B  %11.0f B  %8.2f\n", "heap in use per row", grid.bytesPerRow,
              view.bytesPerRow, grid.bytesPerRow / view.bytesPerRow);
  std::printf("goals: open < 1000 ms, sort < 300 ms, page < 16 ms, <= 2048 B a row\n");
  return 0;
}
