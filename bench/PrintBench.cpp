// A report of about 1,000 pages laid out on the 1200 ppi measuring canvas: a header with
// "$page_no" on every page, a table of 45,000 generated rows in six columns whose pages end with
// the page sum, the carried sum and the running total, and a default footer; three passes (as
// preview, print and PDF make them) with the minimum, median and maximum; then every page drawn
// into a PDF once. With the argument "grid" the rows are a grid of text cells instead. With the
// argument "layout" it stops after the passes, for a profiler. For scale, QTextDocument paginates
// the same rows as a table on A4 at the same resolution, and prints them to a PDF beside the saved
// PDF's figures. Every figure is taken at the row count and at a factor of it in one process,
// and its growth with the pages printed beside the ideal's and QTextDocument's. Run it from a
// Release build; the load of the machine is printed with the figures.
//
//   bench_print [rows] [grid] [layout] [--factor=F] [--clock=cpu]   (45,000 rows, factor 10;
//                                   QTextDocument takes most of the run: "layout" leaves it out)
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Growth.h"
#include "MeasuringOption.h"
#include "SelectAnswer.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "drawing/Fonts.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "print/GridObjects.h"
#include "print/PdfCanvas.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/ReportMaker.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"

namespace {

constexpr int kRows = 45000;  // about 1,000 pages
constexpr int kRuns = 3;

QString Cell(int row, int column) {
  switch (column) {
    case 0:
      return QString::number(row + 1);
    case 1:
      return QStringLiteral("Towar %1 – śruba M%2").arg(row * 7 % 9973).arg(row % 12 + 3);
    case 2:
      return QStringLiteral("szt.");
    case 3:
      return QString::number(row % 97 + 1);
    case 4:
      return QString::number((row * 7919) % 100000 / 100.0, 'f', 2).replace(u'.', u',');
    default:
      return QString::number((row * 104729) % 1000000 / 100.0, 'f', 2).replace(u'.', u',');
  }
}

QString Load() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The window whose rows the table prints.
class TWindow : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

class TWindowRows : public IPrintTableSource {
public:
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager ? model : nullptr;
  }
  TDataBaseModelDst* model = nullptr;
};

using TFigures = bench::TSpread;

TFigures Figures(const std::vector<double>& runs) { return bench::SpreadOf(runs); }

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Every run's times at one row count.
struct TSize {
  int pages = 0;
  std::vector<double> layout, saved, textPdf, preview, textLayout;
};

// The report saved as a PDF file the way the report maker saves it: the PDF's geometry, Qt's PDF
// writer at 1200 ppi with the PDF canvas drawing and measuring, every page laid out again and
// drawn, the author added; min, median and max of the runs.
void SaveAsPdfFigures(TPrintManager& manager, const QString& file, std::vector<double>& runs) {
  int pages = 0;
  qint64 bytes = 0;
  TPaperDim& paper = manager.Paper();
  paper.PaperWidth = paper.PrintableWidth = 2100000;
  paper.PaperHeight = paper.PrintableHeight = 2970000;
  paper.LeftOffset = paper.RightOffset = paper.TopOffset = paper.BottomOffset = 0;
  for (int run = 0; run < kRuns; ++run) {
    bench::TTimer timer;
    QByteArray pdf;
    {
      QBuffer buffer(&pdf);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter writer(&buffer);
      writer.setResolution(1200);
      writer.setPageLayout(
          QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
      TPdfCanvas canvas(&writer);
      manager.SetCanvases(&canvas, &canvas);
      manager.LayoutPages();
      for (int n = 1; n <= manager.PageCount(); ++n) {
        if (n > 1) canvas.NewPage();
        manager.DrawPage(n);
      }
      manager.RestoreCanvases();
      canvas.Finish();
    }
    pdf = AddPdfAuthor(pdf, QStringLiteral("Velmora"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(pdf);
    out.close();
    runs.push_back(Millis(timer));
    pages = manager.PageCount();
    bytes = pdf.size();
  }
  QFile::remove(file);
  const TFigures figures = Figures(runs);
  std::printf(
      "saved as PDF as the report maker saves it: %d pages, %lld bytes, %.0f / %.0f / %.0f "
      "ms (min / median / max of %d runs)\n",
      pages, static_cast<long long>(bytes), figures.min, figures.median, figures.max, kRuns);
}

// One page of the laid-out report painted as the preview paints it: 96 pixels an inch on a
// widget-sized image; min, median and max of the runs.
void PreviewPageFigures(TPrintManager& manager, TPCanvas& measuring, std::vector<double>& runs) {
  manager.SetCanvases(&measuring, &measuring);
  manager.LayoutPages();
  manager.RestoreCanvases();
  QImage page(794, 1123, QImage::Format_ARGB32_Premultiplied);
  for (int run = 0; run < kRuns; ++run) {
    bench::TTimer timer;
    page.fill(Qt::white);
    QPainter painter(&page);
    TPreviewCanvasGraph canvas;
    canvas.SetCanvas(&painter);
    manager.SetCanvases(&canvas, &measuring);
    manager.DrawPage(2);
    manager.RestoreCanvases();
    painter.end();
    runs.push_back(Millis(timer));
  }
  const TFigures figures = Figures(runs);
  std::printf(
      "one preview page painted at 96 ppi: %.2f / %.2f / %.2f ms (min / median / max of "
      "%d runs)\n",
      figures.min, figures.median, figures.max, kRuns);
}

// For scale beside the saved PDF: QTextDocument printing the same rows as a table to Qt's PDF
// writer at the same resolution; min, median and max of the runs.
void TextDocumentPdfFigures(const QString& file, int rows, std::vector<double>& runs) {
  for (int run = 0; run < kRuns; ++run) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(rows + 1, 6, format);
    for (int r = 0; r < rows; ++r)
      for (int column = 0; column < 6; ++column)
        table->cellAt(r + 1, column).firstCursorPosition().insertText(Cell(r, column));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    document.setDefaultFont(font);
    bench::TTimer timer;
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)));
    document.print(&writer);
    runs.push_back(Millis(timer));
  }
  const qint64 bytes = QFileInfo(file).size();
  QFile::remove(file);
  const TFigures figures = Figures(runs);
  std::printf(
      "QTextDocument printed to QPdfWriter: %lld bytes, %.0f / %.0f / %.0f ms (min / median / "
      "max of %d runs)\n",
      static_cast<long long>(bytes), figures.min, figures.median, figures.max, kRuns);
}

TSize MeasureAt(int rowCount, bool asGrid, bool layoutOnly) {
  TSize size;
  std::printf("\nload before: %s\n", qPrintable(Load()));
  bench::TTimer timer;
  QString cells;
  cells.reserve(rowCount * 6 * 110);
  for (int row = 0; row < rowCount; ++row)
    for (int column = 0; column < 6; ++column) {
      if (!cells.isEmpty()) cells += u',';
      cells +=
          QStringLiteral(
              R"({"id_sys_const_list-print_component_type":"54","x":%1,"y":%2,"text_value":"%3"})")
              .arg(column + 1)
              .arg(row + 1)
              .arg(Cell(row, column));
    }
  const QString columns = QStringLiteral(
      R"({"id_sys_const_list-column_type":"84","width":12},{"id_sys_const_list-column_type":"216"},)"
      R"({"id_sys_const_list-column_type":"84","width":12},{"id_sys_const_list-column_type":"84","width":15},)"
      R"({"id_sys_const_list-column_type":"84","width":25},{"id_sys_const_list-column_type":"84","width":25})");
  std::vector<std::unique_ptr<TTableData>> rows;
  auto row = [&](const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  };
  TVirtualCanvas measuring;
  TPrintManager manager;
  manager.MeasuringCanvas = &measuring;
  manager.TargetCanvas = &measuring;
  auto header = PMake<TPrintTextObject>();
  header->SetReport(nullptr);
  header->SetDefinition(row(QStringLiteral(
      R"("text_value":"Faktura FV/1024/2026 – strona $page_no","print_on_every_page":true,"bold":true)")));
  manager.AddBodyObject(std::move(header));
  // The table's rows: the benchmarks' measuring option read from a generated select answer.
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  TFilterModelFilters filters;
  InstallService<IModelFilterFactory>(&filters);
  TFilterModelParts parts;
  InstallService<IModelParts>(&parts);
  bench::TDomains domains;
  std::unique_ptr<TSysOptionDst> definition(bench::MakeDefinition(domains));
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  table->SetSysOption(definition.get());
  TJsonParser::ParseUtf8(bench::MakeSelectAnswer(false, rowCount), table.get());
  TWindow window;
  auto model = PMake<TDataBaseModelDst>(&window);
  model->SetTable(table.get(), false, false);
  model->GetGrid();
  TWindowRows rowsOfWindow;
  rowsOfWindow.model = model.get();
  InstallService<IPrintTableSource>(&rowsOfWindow);
  manager.SetOptionManager(&window);
  if (asGrid) {
    auto grid = PMake<TPrintFrameObject>();
    grid->SetManager(&manager);
    grid->SetReport(nullptr);
    grid->SetDefinition(
        row(QStringLiteral(R"("name":"pozycje","grid_columns":[%1],"components":[%2])")
                .arg(columns, cells)));
    manager.AddBodyObject(std::move(grid));
  } else {
    auto printed = PMake<TPrintTableObject>();
    printed->SetReport(nullptr);
    printed->SetDefinition(row(QStringLiteral(
        R"("name":"pozycje","id_sys_const_list-summary_type":209,"table_columns":[)"
        R"({"field":"$order_no","caption":"Lp."},{"field":"nazwa","caption":"Nazwa"},)"
        R"({"field":"symbol","caption":"Symbol"},{"field":"data","caption":"Data"},)"
        R"({"field":"netto","caption":"Netto"},{"field":"brutto","caption":"Brutto"}])")));
    manager.AddBodyObject(std::move(printed));
  }
  auto footer = PMake<TPrintTextObject>();
  footer->SetReport(nullptr);
  footer->SetDefinition(row(
      QStringLiteral(R"("text_value":"Strona $page_no","id_sys_const_list-horizontal_align":61)")));
  manager.AddDefaultFooterObject(std::move(footer));
  std::printf("report built from %d rows x 6 %s: %.0f ms\n", rowCount,
              asGrid ? "grid cells" : "table columns", Millis(timer));

  std::vector<double>& runs = size.layout;
  for (int run = 0; run < kRuns; ++run) {
    timer.restart();
    manager.LayoutPages();
    runs.push_back(Millis(timer));
  }
  const double first = runs.front();
  TFigures layout = Figures(runs);
  std::printf(
      "print manager: %d pages laid out in %.0f / %.0f / %.0f ms (min / median / max of %d "
      "passes; the first %.0f ms, %.2f ms a page); goal: under 2000 ms\n",
      manager.PageCount(), layout.min, layout.median, layout.max, kRuns, first,
      first / std::max(manager.PageCount(), 1));
  size.pages = manager.PageCount();
  if (layoutOnly) {
    manager.ClearObjectLists();
    InstallService<IPrintTableSource>(nullptr);
    InstallService<IModelParts>(nullptr);
    InstallService<IModelFilterFactory>(nullptr);
    InstallService<IDomainRegistries>(nullptr);
    return size;
  }

  const QString pdf = QDir::temp().filePath(QStringLiteral("bench-print.pdf"));
  {
    timer.restart();
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    QPainter painter(&writer);
    TPCanvas target(&painter);
    target.SetResolution(writer.resolution());
    manager.SetCanvases(&target, &measuring);
    for (int n = 1; n <= manager.PageCount(); ++n) {
      if (n > 1) writer.newPage();
      manager.DrawPage(n);
    }
    manager.RestoreCanvases();
    painter.end();
    std::printf("drawing the %d pages into QPdfWriter: %.0f ms, %lld bytes\n", manager.PageCount(),
                Millis(timer), static_cast<long long>(QFileInfo(pdf).size()));
  }
  QFile::remove(pdf);
  SaveAsPdfFigures(manager, pdf, size.saved);
  TextDocumentPdfFigures(pdf, rowCount, size.textPdf);
  PreviewPageFigures(manager, measuring, size.preview);

  int referencePages = 0;
  for (int run = 0; run < kRuns; ++run) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(rowCount + 1, 6, format);
    for (int r = 0; r < rowCount; ++r)
      for (int column = 0; column < 6; ++column)
        table->cellAt(r + 1, column).firstCursorPosition().insertText(Cell(r, column));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(FontPixelSize(8, 1200));
    document.setDefaultFont(font);
    timer.restart();
    document.setPageSize(QSizeF(190.0 / 25.4 * 1200, 277.0 / 25.4 * 1200));
    referencePages = document.pageCount();
    size.textLayout.push_back(Millis(timer));
  }
  TFigures reference = Figures(size.textLayout);
  std::printf("QTextDocument: the same rows as a table on %d pages in %.0f / %.0f / %.0f ms\n",
              referencePages, reference.min, reference.median, reference.max);
  std::printf("load after: %s\n", qPrintable(Load()));
  manager.ClearObjectLists();
  InstallService<IPrintTableSource>(nullptr);
  InstallService<IModelParts>(nullptr);
  InstallService<IModelFilterFactory>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int factor = bench::TakeFactor(argc, argv);
  QGuiApplication application(argc, argv);
  MapFontFamilies();
  int rows = kRows;
  bool asGrid = false, layoutOnly = false;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == QLatin1String("grid"))
      asGrid = true;
    else if (argument == QLatin1String("layout"))
      layoutOnly = true;
    else
      rows = std::max(1, argument.toInt());
  }
  const TSize base = MeasureAt(rows, asGrid, layoutOnly);
  if (factor > 1) {
    const TSize large = MeasureAt(rows * factor, asGrid, layoutOnly);
    bench::TGrowthTable table("pages", base.pages, factor);
    using bench::SpreadOf;
    using bench::TIdeal;
    std::printf("\n%d and %d pages\n", base.pages, large.pages);
    table.Add({"pages laid out", TIdeal::Linear, SpreadOf(base.layout), SpreadOf(large.layout),
               "QTextDocument paginating", SpreadOf(base.textLayout), SpreadOf(large.textLayout)});
    if (!layoutOnly) {
      table.Add({"saved as PDF", TIdeal::Linear, SpreadOf(base.saved), SpreadOf(large.saved),
                 "QTextDocument to QPdfWriter", SpreadOf(base.textPdf), SpreadOf(large.textPdf)});
      table.Add({"one preview page painted",
                 TIdeal::Constant,
                 SpreadOf(base.preview),
                 SpreadOf(large.preview),
                 "",
                 {},
                 {}});
    }
    table.Print();
  }
  return 0;
}
