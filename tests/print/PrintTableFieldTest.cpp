// A printed table over a table-valued field of the printed row: an invoice's own positions, kept
// in the invoice row, print as the table's body; an invoice without positions prints no body.

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/PCanvas.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/TableObjects.h"

namespace {

// The printed window's current row is the invoice.
class TPrintedRow : public ITextVariableWindows {
public:
  // Whichever option manager asks gets the invoice set for the case; without an option manager
  // there is no printed row.
  TTableRowDstAbs* ActRowOf(TPObject* optionManager) override {
    return optionManager ? row : nullptr;
  }
  // Not owned: it points into the invoices table and is set anew for each case before the layout.
  TTableRowDstAbs* row = nullptr;
};

class PrintTableFieldTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Key 20, the domain of the field that holds positions, is answered by the fixture's own
    // Domain(); the other keys go to the registries.
    domains.field = [this](const QString& key) {
      return key == QLatin1String("20") ? Domain(key) : registries.FieldDomain(key);
    };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    standIns.Install<ITextVariableWindows>(&printed);
    TTestDataBase* db = MakeDataBase();
    // Field 108 of table 5000 holds rows whose fields table 6000 describes. Fields 150 and 152 are
    // therefore the columns a position can print.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"6000":{"id":6000,"name":"pozycje_faktur"}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("numer"), QStringLiteral("1")),
                      FieldRowJson(108, 5000, QStringLiteral("pozycje"), QStringLiteral("20"),
                                   QStringLiteral(R"("id_sys_table_domain-fk":6000)")),
                      FieldRowJson(150, 6000, QStringLiteral("towar"), QStringLiteral("1")),
                      FieldRowJson(152, 6000, QStringLiteral("wartosc"), QStringLiteral("12"))}));
    // Invoice 1 carries its three positions inside its own row, and no rows are added for table
    // 6000. Invoice 2 lacks the member altogether, which is the empty case.
    invoices = db->AddTable(
        5000, QStringLiteral(R"({"1":{"id":1,"numer":"FV/1/2026","pozycje":[)"
                             R"({"towar":"Herbata czarna liściasta 100 g","wartosc":"250.00"},)"
                             R"({"towar":"Mięta pieprzowa 50 g","wartosc":"64.00"},)"
                             R"({"towar":"Kawa mielona 250 g","wartosc":"129.00"}]},)"
                             R"("2":{"id":2,"numer":"FV/2/2026"}})"));
    measuring.SetResolution(1200);
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
    manager.SetOptionManager(&window);
  }
  void TearDown() override {
    // The print objects go before the base class takes down the data they were laid out from.
    manager.ClearObjectLists();
    DataModelTest::TearDown();
  }

  TDomainRegistries registries;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TPrintedRow printed;
  TTableDst* invoices = nullptr;
  TPObject window;
  // Keeps the definitions of earlier cases alive too, since the objects hold plain pointers into
  // them.
  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
};

TEST_F(PrintTableFieldTest, ATableValuedFieldOfThePrintedRowPrintsItsRows) {
  struct Case {
    const char* name;
    qint64 invoice;
    QStringList shown;
  };
  const Case cases[] = {
      {"an invoice's positions, in their order",
       1,
       {"Herbata czarna liściasta 100 g", "Mięta pieprzowa 50 g", "Kawa mielona 250 g"}},
      {"an invoice without positions prints no body", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the table of the previous case, so that the layout below handles one table only.
    manager.ClearObjectLists();
    printed.row = invoices->FindRowById(c.invoice);
    // A missing invoice would look like one without positions, so it stops the test here.
    ASSERT_NE(printed.row, nullptr);
    rows.push_back(ReadReportComponents(
        QStringLiteral(R"([{"name":"pozycje","id_sys_field":108,"table_columns":[)"
                       R"({"field":"towar","caption":"Towar"},)"
                       R"({"field":"wartosc","caption":"Wartość"}]}])")));
    auto object = PMake<TPrintTableObject>();
    object->SetReport(nullptr);
    object->SetDefinition(dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0)));
    // The plain pointer is taken before the move, because the unique pointer is empty afterwards.
    // It stays usable until the manager's lists are cleared.
    TPrintTableObject* table = object.get();
    manager.AddBodyObject(std::move(object));
    // The body's rows and its page piece are read only after this pass.
    manager.LayoutPages();
    QStringList shown;
    TPrintTableBodyObject* body = table->Body();
    // Column 0 is the goods name, so the list shows both which positions were taken and their
    // order.
    for (int r = 0; r < body->Rows().size(); ++r) shown << body->CellOf(r, 0).Text;
    EXPECT_EQ(shown, c.shown);
    // A page piece must exist exactly when rows are expected: for invoice 2 an empty list of rows
    // is not enough, the body must also have placed nothing on a page.
    EXPECT_EQ(body->LastPiece() != nullptr, !c.shown.isEmpty());
  }
}

}  // namespace
