// Real output: a small report laid out on the measuring canvas and printed through the printer
// contract into QPrinter's PDF output, read back page by page: the pages, the page numbers of
// each, Polish letters intact and the first word where the layout put it.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>
#include <QtPrintSupport/QPrinter>

#include "datamodel/LayoutTablesPrint.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/SimpleObjects.h"
#include "printwindows/PrintCanvas.h"

namespace {

// The report is laid out against a measuring canvas first and only then drawn on the printer's
// canvas, so page breaks and page numbers are settled before output starts. The finished PDF is
// then loaded again, and its text is what the test judges.
TEST(PrintCanvasTest, AReportPrintedToPdfHasItsPagesNumbersAndLetters) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("raport.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  TPrinterDevice device(&printer);

  std::vector<std::unique_ptr<TTableData>> rows;
  // Wraps bare JSON members into a list of one row and returns that row. The table stays owned by
  // rows, which is declared before the manager and so outlives it; the raw pointer stays valid to
  // the end of the test.
  auto row = [&](const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  };
  TVirtualCanvas measuring;
  TPrintManager manager;
  device.ReadGeometry(manager.Paper());
  // A4 is 210 mm wide and reads as 2100000, so a millimetre is 10000 units; the 5 mm margin set on
  // the printer gives 50000.
  EXPECT_EQ(manager.Paper().PaperWidth, 2100000);
  EXPECT_EQ(manager.Paper().LeftOffset, 50000);
  manager.MeasuringCanvas = &measuring;
  auto header = PMake<TPrintTextObject>();
  header->SetReport(nullptr);
  header->SetDefinition(row(QStringLiteral(
      R"("text_value":"Faktura FV/7/2026 – strona $page_no","print_on_every_page":true)")));
  manager.AddBodyObject(std::move(header));
  auto body = PMake<TPrintTextObject>();
  body->SetReport(nullptr);
  body->SetDefinition(row(QStringLiteral(R"("text_value":"Zażółć gęślą jaźń")")));
  manager.AddBodyObject(std::move(body));
  // The space is what pushes "Koniec" to a second page; a report of one page would never reach
  // NewPage below.
  auto space = PMake<TPrintSpaceObject>();
  space->SetDefinition(row(QStringLiteral(R"("min_height":300)")));
  manager.AddBodyObject(std::move(space));
  auto last = PMake<TPrintTextObject>();
  last->SetReport(nullptr);
  last->SetDefinition(row(QStringLiteral(R"("text_value":"Koniec")")));
  manager.AddBodyObject(std::move(last));
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 2);

  TPCanvas* target = device.BeginDocument(QStringLiteral("Faktura"));
  manager.SetCanvases(target, &measuring);
  for (int n = 1; n <= manager.PageCount(); ++n) {
    // BeginDocument already opens page 1, so only later pages ask for a new one; asking for every
    // page would add a blank one.
    if (n > 1) device.NewPage();
    manager.DrawPage(n);
  }
  manager.RestoreCanvases();
  // The document has to be ended before it is loaded, since the PDF is complete on disk only then.
  device.EndDocument();

  QPdfDocument document;
  ASSERT_EQ(document.load(file), QPdfDocument::Error::None);
  ASSERT_EQ(document.pageCount(), 2);
  const QString first = document.getAllText(0).text();
  const QString second = document.getAllText(1).text();
  EXPECT_TRUE(first.contains(QStringLiteral("strona 1/2"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("Zażółć gęślą jaźń"))) << first.toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("strona 2/2"))) << second.toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("Koniec"))) << second.toStdString();
  // The header starts at the left margin (10 mm): within 0.5 mm in the PDF's points.
  const QPdfSelection word = document.getAllText(0);
  ASSERT_FALSE(word.bounds().isEmpty());
  // A PDF point is 1/72 inch and an inch is 25.4 mm: a left edge of about 28.35 points gives 10
  // mm.
  const double leftMm = word.bounds().first().boundingRect().left() * 25.4 / 72.0;
  EXPECT_NEAR(leftMm, 10.0, 0.5);
}

}  // namespace
