// An invoice of 120 positions printed against the demo server, signed in as the demo user: a
// header with the invoice's number and the page number on every page, the positions' table with
// its page sum, carried sum and running total under every page and two columns a server script
// adds, a grid whose VAT summary another script makes of the marked positions, and a footer.
// Drawn through the printer contract into QPrinter's PDF output and read back with poppler-utils.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <memory>

#include "PdfWords.h"
#include "SignedInEndToEnd.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "print/GridObjects.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"
#include "printwindows/PrintCanvas.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 Invoices = 1004;
constexpr qint64 Positions = 1005;
constexpr qint64 LongInvoice = Company + 11500;

// The positions' window, as the print sees it: an option manager with its data model.
class TPositionsWindow : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

class TPositionsSource : public IPrintTableSource, public ITextVariableWindows {
public:
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager ? model : nullptr;
  }
  TTableRowDstAbs* ActRowOf(TPObject* optionManager) override {
    return optionManager && model ? model->GetActRow() : nullptr;
  }
  TDataBaseModelDst* model = nullptr;
};

class InvoicePrintEndToEnd : public SignedInEndToEnd {
protected:
  void SetUp() override {
    SignedInEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IDomainRegistries>(&domains);
    standIns.Install<IValueParts>(&valueParts);
    standIns.Install<ITableGridData>(&gridData);
    standIns.Install<ITextVariables>(&textVariables);
    standIns.Install<IModelParts>(&modelParts);
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IPrintTableSource>(&source);
    standIns.Install<ITextVariableWindows>(&source);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }

  TReportComponentData* Row(const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  }

  TDomainRegistries domains;
  TEditingValueParts valueParts;
  TSystemFilterGridData gridData;
  TTextVariables textVariables;
  TFilterModelParts modelParts;
  TFilterModelFilters filters;
  TPositionsSource source;
  std::vector<std::unique_ptr<TTableData>> rows;
};

TEST_F(InvoicePrintEndToEnd, ALongInvoicePrintsOnThreeNumberedPagesWithItsSumsAndScripts) {
  const QString where = QStringLiteral("id = %1").arg(LongInvoice);
  TTableRef invoice = descriptor->GetTable(TTableRequest(Invoices).WithWhere(where));
  ASSERT_TRUE(invoice);
  ASSERT_EQ(invoice->GetRowCount(), 1);
  TTableRowDstAbs* invoiceRow = invoice->GetRow(0);
  const QString number = invoiceRow->GetValueByName(QStringLiteral("number"))->GetString();
  ASSERT_FALSE(number.isEmpty());

  TTableRef positions = descriptor->GetTable(
      TTableRequest(Positions).WithWhere(QStringLiteral("id_invoice = %1").arg(LongInvoice)));
  ASSERT_TRUE(positions);
  ASSERT_EQ(positions->GetRowCount(), 120);
  TPositionsWindow window;
  auto model = PMake<TDataBaseModelDst>(&window);
  model->SetTable(positions.get(), false, false);
  ASSERT_NE(model->GetGrid(), nullptr);
  auto* grid = dynamic_cast<TGridData*>(model->GetGridData());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetRows().Rows().size(), 120);
  // Every position marked, the first one current: the summary's script gets the marked ones.
  model->Selection().SelectRows(grid->GetRows().Rows());
  model->SetActRow(grid->GetRows().Rows().first()->GetRow());
  source.model = model.get();

  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("faktura.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  TPrinterDevice device(&printer);

  TVirtualCanvas measuring;
  TPrintManager manager;
  device.ReadGeometry(manager.Paper());
  manager.MeasuringCanvas = &measuring;
  manager.SetOptionManager(&window);
  auto header = PMake<TPrintTextObject>();
  header->SetReport(nullptr);
  header->SetDefinition(Row(QStringLiteral(R"("text_value":"Faktura %1 – $page_no",)"
                                           R"("print_on_every_page":true)")
                                .arg(number)));
  manager.AddBodyObject(std::move(header));
  auto table = PMake<TPrintTableObject>();
  table->SetReport(nullptr);
  table->SetDefinition(
      Row(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                         R"("table_columns":[{"field":"$order_no","caption":"Lp."},)"
                         R"({"field":"name","caption":"Nazwa towaru"},)"
                         R"({"field":"quantity","caption":"Ilość"},)"
                         R"({"field":"unit","caption":"J.m."},)"
                         R"({"field":"price_net","caption":"Cena netto"},)"
                         R"({"field":"amount_net","caption":"Wartość netto"},)"
                         R"({"field":"kolumny_vat","id_sys_script":11502}])")));
  manager.AddBodyObject(std::move(table));
  // As the report's builder makes it: the manager first, so that its script is asked for the
  // printed row and the marked positions.
  auto summary = PMake<TPrintGridObject>();
  summary->SetManager(&manager);
  summary->SetReport(nullptr);
  summary->SetDefinition(Row(QStringLiteral(
      R"("name":"podsumowanie","grid_columns":[)"
      R"({"id_sys_const_list-column_type":"84","width":40},)"
      R"({"id_sys_const_list-column_type":"216"}],)"
      R"("components":[{"name":"opis","x":1,"y":1,"text_value":"Podsumowanie VAT:"},)"
      R"({"name":"stawki","x":2,"y":1,"id_sys_script":11501,)"
      R"("id_sys_const_list-print_component_type":"315"}])")));
  manager.AddBodyObject(std::move(summary));
  auto footer = PMake<TPrintTextObject>();
  footer->SetReport(nullptr);
  footer->SetDefinition(
      Row(QStringLiteral(R"("text_value":"Fakturę wystawiła: Anna Wiśniewska")")));
  manager.AddFooterObject(std::move(footer));

  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 3);
  TPCanvas* target = device.BeginDocument(QStringLiteral("Faktura %1").arg(number));
  manager.SetCanvases(target, &measuring);
  for (int n = 1; n <= manager.PageCount(); ++n) {
    if (n > 1) device.NewPage();
    manager.DrawPage(n);
  }
  manager.RestoreCanvases();
  device.EndDocument();

  // The sums as the server keeps them, and as the positions add up one by one.
  TDataDstAbs* net = invoiceRow->GetValueByName(QStringLiteral("amount_net"));
  TDataDstAbs* gross = invoiceRow->GetValueByName(QStringLiteral("amount_gross"));
  std::unique_ptr<TDataDstAbs> added(
      positions->FindField(QStringLiteral("amount_net"))->GetFieldDefinition()->CreateValue());
  for (int i = 0; i < positions->GetRowCount(); ++i)
    added->AddValue(positions->GetRow(i)->GetValueByName(QStringLiteral("amount_net")), false,
                    false);
  EXPECT_EQ(added->GetPrintText(), net->GetPrintText());

  QString error;
  const QList<TPdfPage> pages = ReadPdfWords(file, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(pages.size(), 3);
  const QString footerText = QStringLiteral("Fakturę wystawiła: Anna Wiśniewska");
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n + 1);
    const TPdfPage& page = pages[n];
    EXPECT_EQ(page.Count(QStringLiteral("Faktura %1 – %2/3").arg(number).arg(n + 1)), 1)
        << page.Text().toStdString();
    // The column titles, the script's two among them, in the band the layout gave the title
    // (measured from the header), and no other word there.
    TPage* laid = manager.Pages().GetPage(n + 1);
    TPageObjectAbs* head = laid->BodyObjects().Item(0);
    TPageObjectAbs* title = nullptr;
    for (const auto& piece : laid->BodyObjects())
      if (!title && dynamic_cast<TPageGridObject*>(piece.get()) &&
          !dynamic_cast<TPageTableBodyObject*>(piece.get()) &&
          !dynamic_cast<TPageTableSummary*>(piece.get()))
        title = piece.get();
    ASSERT_NE(title, nullptr);
    const double bandTop =
        page.Find(QStringLiteral("Faktura")).top() + double(title->Top - head->Top) / 10000.0;
    const double bandBottom = bandTop + double(title->Height) / 10000.0;
    QStringList titles;
    for (const TPdfWord& word : page.words)
      if (word.box.center().y() > bandTop && word.box.center().y() < bandBottom)
        titles << word.text;
    titles.sort();
    QStringList expected = TPdfPage::Words(
        QStringLiteral("Lp. Nazwa towaru Ilość J.m. Cena netto Wartość netto VAT Brutto"));
    expected.sort();
    EXPECT_EQ(titles, expected) << page.Text().toStdString();
    EXPECT_EQ(page.Count(footerText), n == 2 ? 1 : 0);
  }
  // The last running total is the server's sum, of the net and of the script's gross column.
  const TPdfPage& last = pages[2];
  EXPECT_GE(last.Count(net->GetPrintText()), 1) << net->GetPrintText().toStdString();
  EXPECT_GE(last.Count(gross->GetPrintText()), 1) << gross->GetPrintText().toStdString();
  EXPECT_EQ(last.Count(QStringLiteral("Podsumowanie VAT:")), 1);
  EXPECT_EQ(last.Count(QStringLiteral("Stawka 23%: netto 58217,00 zł, VAT 13389,94 zł, brutto "
                                      "71606,94 zł")),
            1)
      << last.Text().toStdString();
  EXPECT_EQ(last.Count(QStringLiteral("Stawka 5%: netto 1662,00 zł, VAT 83,10 zł, brutto "
                                      "1745,10 zł")),
            1);

  // The footer stands at the bottom of page 3 where the layout put it: measured from the
  // header, across and down, within half a millimetre.
  TPage* third = manager.Pages().GetPage(3);
  ASSERT_NE(third, nullptr);
  TPageObjectAbs* headerPiece = third->BodyObjects().Item(0);
  TPageObjectAbs* footerPiece = nullptr;
  for (const auto& piece : third->BodyObjects())
    if (auto* text = dynamic_cast<TPrintTextObject*>(piece->PrintObject);
        text && text->Definition()->TextValue == footerText)
      footerPiece = piece.get();
  ASSERT_NE(footerPiece, nullptr);
  const QRectF headerBox = last.Find(QStringLiteral("Faktura"));
  const QRectF footerBox = last.Find(footerText);
  ASSERT_FALSE(headerBox.isEmpty());
  ASSERT_FALSE(footerBox.isEmpty());
  EXPECT_NEAR(footerBox.left() - headerBox.left(),
              double(footerPiece->Left - headerPiece->Left) / 10000.0, 0.5);
  EXPECT_NEAR(footerBox.top() - headerBox.top(),
              double(footerPiece->Top - headerPiece->Top) / 10000.0, 0.5);
  // It ends where the body ends, above the footer's reserve.
  EXPECT_EQ(footerPiece->Top + footerPiece->Height - headerPiece->Top,
            third->BodyHeight - manager.FooterReserve());
  const QStringList notEmbedded = FontsNotEmbedded(file, error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(notEmbedded.isEmpty()) << notEmbedded.join(u',').toStdString();

  // The server heard both scripts with the printed row's context, and the summary's with the
  // marked positions.
  EXPECT_GE(Logged(QStringLiteral("\"_sys_id_option\":\"1005\"")), 2);
  EXPECT_GE(Logged(QStringLiteral("\"_sys_row\":{")), 2);
  EXPECT_GE(Logged(QStringLiteral("\"_rows\":[")), 1);
  EXPECT_GE(Logged(QStringLiteral("11501")), 1);
  EXPECT_GE(Logged(QStringLiteral("11502")), 1);

  manager.ClearObjectLists();
  source.model = nullptr;
  model.reset();
}

}  // namespace
