// The data grid over a browse's rows: the generated select answer of 100,000 rows x 13 fields
// parsed into the typed table of an option whose fields have their domains, the grid data built
// with all 13 columns and the grid panel's first screen painted offscreen (together: opening);
// then a sort by a text and by an amount column, one page scrolled and painted, and the heap in
// use per row. Beside it, read like for like from the same bytes: QJsonDocument parsing the answer
// into a QStandardItemModel under a plain QTableView, into a QAbstractTableModel of its own over
// vectors of strings, and into that model under a QSortFilterProxyModel (parse, fill and first
// paint; sort; page scroll; memory). Texts sort in the program's Polish collation. The whole is
// run again with ten times the rows (--factor) and every figure's growth printed beside the
// ideal and the references'. Run it from a Release build:
//
//   bench_datagrid [rows [grid|sorts|vectors]] [--factor=F] [--clock=cpu]
//   (100,000 rows, factor 10 by default; "grid" measures the data grid alone, "sorts" also takes
//   both sorts 20 times more, for a profiler; "vectors" the data grid beside the vector model
//   alone, the best reference of the sorts, whose memory a million rows leave room for)
#include <QtCore/QAbstractTableModel>
#include <QtCore/QCollator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Growth.h"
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
// For a profiler: the two sorts taken this many times more, one after the other.
int gExtraSorts = 0;
// For a profiler or a quick look: the data grid alone, without the references.
bool gGridOnly = false;
// The data grid beside the vector model alone.
bool gVectorsOnly = false;

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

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
  bench::TTimer timer;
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
  for (int i = 0; i < gExtraSorts; ++i) {
    run.gridData->ToggleSort(run.gridData->GetColumnList()->FindByName(QStringLiteral("nazwa")));
    run.gridData->ToggleSort(run.gridData->GetColumnList()->FindByName(QStringLiteral("netto")));
  }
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

// A member's text as a table shows it: numbers written out, strings as they are.
QString CellText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  return value.isBool() ? QString::number(value.toBool() ? 1 : 0) : QString();
}

// Columns by field name: the id first, then the 12 fields.
int ColumnOf(const QString& name) {
  if (name == QLatin1String("id")) return 0;
  for (int c = 0; c < 12; ++c)
    if (name == QLatin1String(kFields[c].name)) return c + 1;
  return -1;
}

// The plain model a Qt developer writes for a read-only table: a vector of strings per column,
// sorted by an order of rows (amounts by their numbers, texts by the collator); under a
// QSortFilterProxyModel it answers the sort role with an amount's number.
class TVectorModel : public QAbstractTableModel {
public:
  TVectorModel(std::vector<std::vector<QString>> columns, int rows)
      : FColumns(std::move(columns)), FRows(rows) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : FRows;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(FColumns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if ((role != Qt::DisplayRole && role != kSortRole) || !index.isValid()) return {};
    const QString& text = FColumns[size_t(index.column())][size_t(index.row())];
    if (role == kSortRole && index.column() > 0 &&
        kFields[index.column() - 1].kind == bench::kAmount)
      return text.toDouble();
    return text;
  }
  static constexpr int kSortRole = Qt::UserRole;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override {
    const std::vector<QString>& keys = FColumns[size_t(column)];
    std::vector<int> rows(static_cast<size_t>(std::max(0, FRows)));
    for (int r = 0; r < FRows; ++r) rows[size_t(r)] = r;
    const bool amount = column > 0 && kFields[column - 1].kind == bench::kAmount;
    if (amount) {
      std::vector<double> numbers(keys.size());
      for (size_t r = 0; r < keys.size(); ++r) numbers[r] = keys[r].toDouble();
      std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? numbers[size_t(a)] < numbers[size_t(b)]
                                           : numbers[size_t(b)] < numbers[size_t(a)];
      });
    } else {
      QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int result = collator.compare(keys[size_t(a)], keys[size_t(b)]);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
      });
    }
    Q_EMIT layoutAboutToBeChanged();
    for (std::vector<QString>& values : FColumns) {
      std::vector<QString> sorted(values.size());
      for (size_t r = 0; r < values.size(); ++r) sorted[r] = std::move(values[size_t(rows[r])]);
      values = std::move(sorted);
    }
    Q_EMIT layoutChanged();
  }

private:
  std::vector<std::vector<QString>> FColumns;
  int FRows;
};

// The answer's rows by QJsonDocument, each member's text handed to the fill.
template <class TFill>
void ReadAnswer(const QByteArray& answer, TFill fill) {
  const QJsonObject rows = QJsonDocument::fromJson(answer).object();
  int r = 0;
  for (auto row = rows.begin(); row != rows.end(); ++row, ++r) {
    const QJsonObject members = row.value().toObject();
    for (auto member = members.begin(); member != members.end(); ++member) {
      const int c = ColumnOf(member.key());
      if (c >= 0) fill(r, c, CellText(member.value()));
    }
  }
}

template <class TModel>
TTableFigures MeasureView(TModel* model, const bench::TTimer& started, size_t before, int rows) {
  TTableFigures figures;
  bench::TTimer timer = started;
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(24);
  view->setModel(model);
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
  return figures;
}

TTableFigures MeasureVectors(const QByteArray& answer, int rows) {
  const size_t before = HeapInUse();
  bench::TTimer timer;
  timer.start();
  std::vector<std::vector<QString>> columns(13, std::vector<QString>(size_t(rows)));
  ReadAnswer(answer, [&columns](int r, int c, QString text) {
    columns[size_t(c)][size_t(r)] = std::move(text);
  });
  TVectorModel model(std::move(columns), rows);
  return MeasureView(&model, timer, before, rows);
}

TTableFigures MeasureTable(const QByteArray& answer, int rows) {
  const size_t before = HeapInUse();
  bench::TTimer timer;
  timer.start();
  auto model = std::make_unique<QStandardItemModel>(rows, 13);
  ReadAnswer(answer, [&model](int r, int c, const QString& text) {
    model->setItem(r, c, new QStandardItem(text));
  });
  const TTableFigures figures = MeasureView(model.get(), timer, before, rows);
  // Freeing a million items takes this Qt minutes (each is looked up in its parent's list);
  // the reference's teardown is no part of its figures, so its model is left to the process.
  (void)model.release();
  return figures;
}

// The same model as a Qt developer most often sorts it: under a QSortFilterProxyModel, texts
// by the locale's collation, letter case ignored, amounts by their numbers.
TTableFigures MeasureProxy(const QByteArray& answer, int rows) {
  const size_t before = HeapInUse();
  bench::TTimer timer;
  timer.start();
  std::vector<std::vector<QString>> columns(13, std::vector<QString>(size_t(rows)));
  ReadAnswer(answer, [&columns](int r, int c, QString text) {
    columns[size_t(c)][size_t(r)] = std::move(text);
  });
  TVectorModel model(std::move(columns), rows);
  QSortFilterProxyModel proxy;
  proxy.setSortRole(TVectorModel::kSortRole);
  proxy.setSortLocaleAware(true);
  proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy.setSourceModel(&model);
  return MeasureView(&proxy, timer, before, rows);
}

struct TSizeFigures {
  TGridFigures grid;
  TTableFigures items, vectors, proxy;
};

TSizeFigures MeasureAt(const TDomains& domains, int rows) {
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition(domains));
  // Each amount ten rows', at every size: the amount sort breaks as many ties a row at both.
  const QByteArray answer = bench::MakeSelectAnswer(false, rows, 10);
  TSizeFigures figures;
  MeasureGrid(answer, definition.get(), rows);
  figures.grid = MeasureGrid(answer, definition.get(), rows);
  if (gGridOnly) {
    const TGridFigures& g = figures.grid;
    std::printf(
        "%d rows, load %.2f: open %.1f ms, sort by a text column %.1f ms, by an amount "
        "column %.1f ms, page %.1f ms, %.0f B a row\n",
        rows, bench::LoadNow(), g.parse + g.build + g.firstScreen, g.sortText, g.sortAmount, g.page,
        g.bytesPerRow);
    return figures;
  }
  if (gVectorsOnly) {
    MeasureVectors(answer, rows);
    figures.vectors = MeasureVectors(answer, rows);
    const TGridFigures& g = figures.grid;
    const TTableFigures& v = figures.vectors;
    std::printf(
        "%d rows, load %.2f: sort by a text column %.1f ms (vector model %.1f ms, ratio %.2f), "
        "by an amount column %.1f ms (%.1f ms, %.2f)\n",
        rows, bench::LoadNow(), g.sortText, v.sortText, g.sortText / v.sortText, g.sortAmount,
        v.sortAmount, g.sortAmount / v.sortAmount);
    return figures;
  }
  MeasureTable(answer, rows);
  figures.items = MeasureTable(answer, rows);
  MeasureVectors(answer, rows);
  figures.vectors = MeasureVectors(answer, rows);
  MeasureProxy(answer, rows);
  figures.proxy = MeasureProxy(answer, rows);

  const TGridFigures& grid = figures.grid;
  const TTableFigures& view = figures.items;
  const TTableFigures& plain = figures.vectors;
  const TTableFigures& proxy = figures.proxy;
  const double open = grid.parse + grid.build + grid.firstScreen;
  std::printf("%d rows x 13 columns, client %dx%d, offscreen, load %.2f\n", rows, kWidth, kHeight,
              bench::LoadNow());
  std::printf("%-34s %11s %14s %14s %14s %8s %8s\n", "", "data grid", "items model", "vector model",
              "proxy model", "ratio", "to all");
  // The ratio to the better of the models a Qt developer picks (items, or a model of one's own
  // under the proxy), and to the best of all three (the vector model sorting itself).
  auto line = [](const char* what, double own, double a, double b, double c) {
    std::printf("%-34s %8.1f ms %11.1f ms %11.1f ms %11.1f ms %8.2f %8.2f\n", what, own, a, b, c,
                own / std::min(a, c), own / std::min({a, b, c}));
  };
  line("open (parse+build+first screen)", open, view.fill, plain.fill, proxy.fill);
  std::printf("%-34s %8.1f ms\n", "  parse into the typed table", grid.parse);
  std::printf("%-34s %8.1f ms\n", "  grid data, 13 columns", grid.build);
  std::printf("%-34s %8.1f ms\n", "  first screen (measure, paint)", grid.firstScreen);
  line("sort by a text column", grid.sortText, view.sortText, plain.sortText, proxy.sortText);
  line("sort by an amount column", grid.sortAmount, view.sortAmount, plain.sortAmount,
       proxy.sortAmount);
  line("page scrolled and painted", grid.page, view.page, plain.page, proxy.page);
  std::printf(
      "%-34s %8.0f B  %11.0f B  %11.0f B  %11.0f B  %8.2f %8.2f\n", "heap in use per row",
      grid.bytesPerRow, view.bytesPerRow, plain.bytesPerRow, proxy.bytesPerRow,
      grid.bytesPerRow / std::min(view.bytesPerRow, proxy.bytesPerRow),
      grid.bytesPerRow / std::min({view.bytesPerRow, plain.bytesPerRow, proxy.bytesPerRow}));
  std::printf(
      "ratio: to the better of the items model and the proxy model; to all: to the best of the "
      "three;\ngoals: open, sorts and page at most 0.5 of it, the text sort 0.3\n");
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The program's formats and collation (Polish), which its sorts and the references' use.
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  MapFontFamilies();
  const int factor = bench::TakeFactor(argc, argv);
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  if (argc > 2 && QByteArray(argv[2]) == "sorts") gExtraSorts = 20;
  gGridOnly = argc > 2 && (QByteArray(argv[2]) == "sorts" || QByteArray(argv[2]) == "grid");
  gVectorsOnly = argc > 2 && QByteArray(argv[2]) == "vectors";
  TDomains domains;
  const TSizeFigures base = MeasureAt(domains, rows);
  if (factor > 1) {
    const TSizeFigures large = MeasureAt(domains, rows * factor);
    if (gVectorsOnly) {
      std::printf(
          "growth x%d rows (n log n x%.1f): text sort %.1f, vector model %.1f; amount sort "
          "%.1f, vector model %.1f\n",
          factor, factor * std::log2(double(rows) * factor) / std::log2(double(rows)),
          large.grid.sortText / base.grid.sortText, large.vectors.sortText / base.vectors.sortText,
          large.grid.sortAmount / base.grid.sortAmount,
          large.vectors.sortAmount / base.vectors.sortAmount);
      return 0;
    }
    bench::TGrowthTable growth("rows", rows, factor);
    auto add = [&growth](const char* figure, bench::TIdeal ideal, double a, double b,
                         const char* reference, double ra, double rb) {
      growth.Add({figure, ideal, {a, a, a}, {b, b, b}, reference, {ra, ra, ra}, {rb, rb, rb}});
    };
    const TGridFigures &g = base.grid, &G = large.grid;
    add("open", bench::TIdeal::Linear, g.parse + g.build + g.firstScreen,
        G.parse + G.build + G.firstScreen, "QJsonDocument+QStandardItemModel", base.items.fill,
        large.items.fill);
    add("", bench::TIdeal::Linear, 0, 0, "QJsonDocument+vector model", base.vectors.fill,
        large.vectors.fill);
    add("", bench::TIdeal::Linear, 0, 0, "QJsonDocument+vector+proxy", base.proxy.fill,
        large.proxy.fill);
    add("sort by a text column", bench::TIdeal::NLogN, g.sortText, G.sortText,
        "QStandardItemModel::sort", base.items.sortText, large.items.sortText);
    add("", bench::TIdeal::NLogN, 0, 0, "vector model, QCollator", base.vectors.sortText,
        large.vectors.sortText);
    add("", bench::TIdeal::NLogN, 0, 0, "QSortFilterProxyModel", base.proxy.sortText,
        large.proxy.sortText);
    add("sort by an amount column", bench::TIdeal::NLogN, g.sortAmount, G.sortAmount,
        "QStandardItemModel::sort", base.items.sortAmount, large.items.sortAmount);
    add("", bench::TIdeal::NLogN, 0, 0, "vector model, numbers", base.vectors.sortAmount,
        large.vectors.sortAmount);
    add("", bench::TIdeal::NLogN, 0, 0, "QSortFilterProxyModel", base.proxy.sortAmount,
        large.proxy.sortAmount);
    add("page scrolled and painted", bench::TIdeal::Constant, g.page, G.page, "QStandardItemModel",
        base.items.page, large.items.page);
    growth.Print();
  }
  return 0;
}
