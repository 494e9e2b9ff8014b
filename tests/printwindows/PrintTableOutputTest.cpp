// Real output of a table: an invoice's 130 positions printed through the printer contract into
// QPrinter's PDF output and read back: three pages numbered "1/3" to "3/3", the column titles on
// every page, the last running total equal to the rows' sum, Polish letters intact, the first
// positions' names where the layout put them (read by QtPdf and by poppler-utils) and every font
// embedded.
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>
#include <QtPrintSupport/QPrinter>
#include <memory>

#include "PdfWords.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"
#include "printwindows/PrintCanvas.h"

namespace {

// Plays the window that owns the model: it is its own option manager, so the model's owner and the
// object handed to the print manager are the same. Reloading does nothing, as the table's rows are
// all there before the model is made.
class TWindow : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

class TWindowRows : public IPrintTableSource {
public:
  // A non-null option manager gets the one model, whichever manager it is; a null one gets none.
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager ? model : nullptr;
  }
  // Borrowed: the test's own pointer owns the model and frees it before the fixture goes, so
  // nothing may ask for it after that.
  TDataBaseModelDst* model = nullptr;
};

class PrintTableOutputTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // The lookup reads this fixture's registries through the captured pointer, so it is good only
    // while the fixture lives.
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IPrintTableSource>(&source);
  }
  TDomainRegistries registries;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TWindowRows source;
};

TEST_F(PrintTableOutputTest, AnInvoicesPositionsPrintOnThreeNumberedPagesWithTheirSums) {
  TTestDataBase* db = MakeDataBase();
  // Table 5000 gets its three fields before any row is added; the member names in the rows below
  // have to match these field names.
  db->LoadDictionary(
      QStringLiteral(R"({"5000":{"id":5000}})"),
      JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                    FieldRowJson(100, 5000, QStringLiteral("nazwa"), QStringLiteral("1")),
                    FieldRowJson(101, 5000, QStringLiteral("netto"), QStringLiteral("12"))}));
  QStringList positions;
  // One arg(i) fills all three %1 markers: the key, the id and the name. Position 1 costs 11.01,
  // position 90 costs 10.90 and position 130 costs 50.30. The hundredths are padded to two digits,
  // since without that position 1 would read 11.1.
  for (int i = 1; i <= 130; ++i)
    positions << QStringLiteral(R"("%1":{"id":%1,"nazwa":"Łożysko kulkowe %1","netto":"%2.%3"})")
                     .arg(i)
                     .arg(10 + i % 90)
                     .arg(i % 100, 2, 10, QChar(u'0'));
  TTableDst* table = db->AddTable(5000, u'{' + positions.join(u',') + u'}');
  TWindow window;
  auto model = PMake<TDataBaseModelDst>(&window);
  model->SetTable(table, false, false);
  ASSERT_NE(model->GetGrid(), nullptr);
  source.model = model.get();

  // Declared ahead of the printer and the PDF reader, so the folder is removed only after both are
  // gone.
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("faktura.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  // The paper is settled before ReadGeometry takes it over, because the count of three pages rests
  // on it: A4 is 210 by 297 mm, so these margins leave 200 by 287 mm.
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  TPrinterDevice device(&printer);

  // Owns the parsed definitions, of which the print objects get bare row pointers. It stands
  // before the manager so that it is destroyed after it.
  std::vector<std::unique_ptr<TTableData>> rows;
  // Wraps the members into an array of one object and returns its row 0, or null if that row is of
  // another type.
  auto row = [&](const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  };
  // The pages are laid out before the printer's document is begun, so texts are measured on this
  // canvas and not on the printer's.
  TVirtualCanvas measuring;
  TPrintManager manager;
  device.ReadGeometry(manager.Paper());
  manager.MeasuringCanvas = &measuring;
  manager.SetOptionManager(&window);
  auto header = PMake<TPrintTextObject>();
  header->SetReport(nullptr);
  // The page marker prints as number and count, "1/3" on the first page, so its text depends on
  // how many pages the whole layout takes.
  header->SetDefinition(row(
      QStringLiteral(R"("text_value":"Faktura FV/7/2026 – $page_no","print_on_every_page":true)")));
  manager.AddBodyObject(std::move(header));
  auto printed = PMake<TPrintTableObject>();
  printed->SetReport(nullptr);
  // The first column is no field of table 5000 but the position's number. The name is the second
  // column, which the search for GridColumn 2 below relies on.
  printed->SetDefinition(
      row(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                         R"("table_columns":[{"field":"$order_no","caption":"Lp."},)"
                         R"({"field":"nazwa","caption":"Nazwa towaru"},)"
                         R"({"field":"netto","caption":"Wartość netto"}])")));
  manager.AddBodyObject(std::move(printed));
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 3);

  // Layout is finished by now; from here until RestoreCanvases the manager draws on the printer's
  // canvas but still measures on the virtual one.
  TPCanvas* target = device.BeginDocument(QStringLiteral("Faktura"));
  manager.SetCanvases(target, &measuring);
  for (int n = 1; n <= manager.PageCount(); ++n) {
    // The first page is open once the document has begun, so three pages need two calls; one more
    // would leave a blank page in the file.
    if (n > 1) device.NewPage();
    manager.DrawPage(n);
  }
  // The manager gives up the printer's canvas before the document that canvas belongs to is ended.
  manager.RestoreCanvases();
  device.EndDocument();

  // The sum of every position, as an amount of the field adds them one by one.
  std::unique_ptr<TDataDstAbs> total(
      table->FindField(QStringLiteral("netto"))->GetFieldDefinition()->CreateValue());
  // The ids run from 1 to 130 without a gap. The whole parts add up to 6125 and the hundredths to
  // 54.15, so the total is 6179.15.
  for (int i = 1; i <= 130; ++i)
    total->AddValue(table->FindRowById(i)->FindValue(QStringLiteral("netto")), false, false);

  QPdfDocument document;
  ASSERT_EQ(document.load(file), QPdfDocument::Error::None);
  ASSERT_EQ(document.pageCount(), 3);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n + 1);
    const QString text = document.getAllText(n).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktura FV/7/2026 – %1/3").arg(n + 1)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nazwa towaru"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Wartość netto"))) << text.toStdString();
  }
  const QString last = document.getAllText(2).text();
  // The total is as wide as the column gets: it prints whole (the PDF's text gives its
  // no-break space as a space).
  QString totalText = total->GetPrintText();
  totalText.replace(QChar(0xA0), u' ');
  EXPECT_TRUE(last.contains(totalText)) << totalText.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("Łożysko kulkowe 130"))) << last.toStdString();

  // The first positions' names stand where the layout drew them: across from the header, down
  // from each other (one font, so one distance from box to glyphs).
  TPage* first = manager.Pages().GetPage(1);
  // The header was added before the table, so it is the first piece on the page.
  TPageObjectAbs* headerPiece = first->BodyObjects().Item(0);
  // Collected from table body to line to cell in the order of the layout, so the first two entries
  // are positions 1 and 2.
  QList<TPageObjectAbs*> names;
  for (const auto& piece : first->BodyObjects())
    if (auto* body = dynamic_cast<TPageTableBodyObject*>(piece.get()))
      for (const auto& line : body->GetChildren())
        for (const auto& candidate : line->GetChildren())
          if (candidate->GridColumn == 2) names << candidate.get();
  ASSERT_GE(names.size(), 2);
  const QString page1 = document.getAllText(0).text();
  // Takes the first match, which matters because "Łożysko kulkowe 1" also begins the names of
  // positions 10 to 19 and 100 to 130; position 1 stands before them. A word that isn't found
  // fails here, and a selection without bounds gives an empty box.
  const auto box = [&](const QString& word) {
    const int index = int(page1.indexOf(word));
    EXPECT_GE(index, 0) << word.toStdString();
    const QPdfSelection selection = document.getSelectionAtIndex(0, index, int(word.size()));
    return selection.bounds().isEmpty() ? QRectF() : selection.bounds().first().boundingRect();
  };
  const QRectF headerBox = box(QStringLiteral("Faktura"));
  const QRectF firstName = box(QStringLiteral("Łożysko kulkowe 1"));
  const QRectF secondName = box(QStringLiteral("Łożysko kulkowe 2"));
  // QtPdf measures in points, 72 to the inch, while the layout counts 10000 units to the
  // millimetre: 72 points and 254000 units are both 25.4 mm.
  const double mm = 25.4 / 72.0;
  // Distances between two pieces are compared, not places on the page, so an offset common to both
  // drops out. The tolerance is half a millimetre.
  EXPECT_NEAR((firstName.left() - headerBox.left()) * mm,
              double(names[0]->Left - headerPiece->Left) / 10000.0, 0.5);
  EXPECT_NEAR((secondName.left() - headerBox.left()) * mm,
              double(names[1]->Left - headerPiece->Left) / 10000.0, 0.5);
  EXPECT_NEAR((secondName.top() - firstName.top()) * mm,
              double(names[1]->Top - names[0]->Top) / 10000.0, 0.5);

  // Read by poppler-utils as well: the same words where the layout put them (boxes in mm), the
  // Polish letters intact, and every font embedded, so that the file prints alike anywhere.
  QString error;
  const QList<TPdfPage> pages = ReadPdfWords(file, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(pages.size(), 3);
  // Counting is stricter than the search above: a header drawn twice on a page would fail here.
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(pages[n].Count(QStringLiteral("Faktura FV/7/2026 – %1/3").arg(n + 1)), 1)
        << pages[n].Text().toStdString();
  EXPECT_EQ(pages[2].Count(QStringLiteral("Łożysko kulkowe 130")), 1);
  const QRectF popplerHeader = pages[0].Find(QStringLiteral("Faktura"));
  const QRectF popplerFirst = pages[0].Find(QStringLiteral("Łożysko kulkowe 1"));
  const QRectF popplerSecond = pages[0].Find(QStringLiteral("Łożysko kulkowe 2"));
  // Without this, words that were not found would be compared as boxes at zero.
  ASSERT_FALSE(popplerHeader.isEmpty());
  ASSERT_FALSE(popplerFirst.isEmpty());
  ASSERT_FALSE(popplerSecond.isEmpty());
  EXPECT_NEAR(popplerFirst.left() - popplerHeader.left(),
              double(names[0]->Left - headerPiece->Left) / 10000.0, 0.5);
  EXPECT_NEAR(popplerSecond.left() - popplerHeader.left(),
              double(names[1]->Left - headerPiece->Left) / 10000.0, 0.5);
  EXPECT_NEAR(popplerSecond.top() - popplerFirst.top(),
              double(names[1]->Top - names[0]->Top) / 10000.0, 0.5);
  // An empty list proves embedding only together with an empty error, so both are checked.
  const QStringList notEmbedded = FontsNotEmbedded(file, error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(notEmbedded.isEmpty()) << notEmbedded.join(u',').toStdString();
  // The laid-out pieces go first, then the model they were printed from, while the window that
  // owns the model is still alive.
  manager.ClearObjectLists();
  model.reset();
}

}  // namespace
