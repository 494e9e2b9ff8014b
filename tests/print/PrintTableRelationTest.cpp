// A printed table over the rows related to the printed row: an invoice's positions, found by
// the relation's detail field equal to the invoice's id, narrowed by further pairs to the
// positions among the invoice's values; a pair without a detail field is left out with a
// message, and a relation without an option to take rows from prints nothing.

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/TableObjects.h"
#include "support/ScriptedDialogs.h"

namespace {

// The positions' window: its model is the table's.
class TPositionsWindow : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  // The rows stay as the fixture loaded them, so there is nothing to reload.
  void ReloadTable(TTableDst*) override {}
};

// The printed window's current row is the invoice.
class TPrintedInvoice : public ITextVariableWindows {
public:
  // A null option manager gets no row, which the case without an option relies on.
  TTableRowDstAbs* ActRowOf(TPObject* optionManager) override {
    return optionManager ? row : nullptr;
  }
  TTableRowDstAbs* row = nullptr;
};

// Hands the positions' model to the table when it asks with the fixture's window. With another
// option manager, or with null once the window is set, it gives no model and so no rows.
class TPositionsSource : public IPrintTableSource {
public:
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager == window ? model : nullptr;
  }
  TPObject* window = nullptr;
  TDataBaseModelDst* model = nullptr;
};

class PrintTableRelationTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    standIns.Install<ITextVariableWindows>(&printed);
    standIns.Install<IPrintTableSource>(&source);
    TTestDataBase* db = MakeDataBase();
    // Fields 99 to 101 belong to the invoices and 199 to 202 to the positions. A relation names a
    // master field from the first group and a detail field from the second: 200 holds the
    // invoice's id, and 101 pairs with 202 by warehouse.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"6000":{"id":6000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("numer"), QStringLiteral("1")),
                      FieldRowJson(101, 5000, QStringLiteral("magazyn"), QStringLiteral("1")),
                      FieldRowJson(199, 6000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(200, 6000, QStringLiteral("id_faktura"), QStringLiteral("2")),
                      FieldRowJson(201, 6000, QStringLiteral("towar"), QStringLiteral("1")),
                      FieldRowJson(202, 6000, QStringLiteral("magazyn"), QStringLiteral("1"))}));
    invoices =
        db->AddTable(5000, QStringLiteral(R"({"1":{"id":1,"numer":"FV/1/2026","magazyn":"MG1"},)"
                                          R"("2":{"id":2,"numer":"FV/2/2026","magazyn":"MG2"}})"));
    // Invoice 1 has positions 1, 3 and 4, of which 1 and 4 share its warehouse MG1. Invoice 2 has
    // position 2 alone. The link to the invoice thus gives three rows or one, and the added
    // warehouse pair cuts the three to two.
    TTableDst* positions = db->AddTable(
        6000,
        QStringLiteral(
            R"({"1":{"id":1,"id_faktura":1,"towar":"Herbata czarna liściasta 100 g","magazyn":"MG1"},)"
            R"("2":{"id":2,"id_faktura":2,"towar":"Kawa mielona 250 g","magazyn":"MG2"},)"
            R"("3":{"id":3,"id_faktura":1,"towar":"Mięta pieprzowa 50 g","magazyn":"MG2"},)"
            R"("4":{"id":4,"id_faktura":1,"towar":"Cukier trzcinowy 1 kg","magazyn":"MG1"}})"));
    model = PMake<TDataBaseModelDst>(&window);
    model->SetTable(positions, false, false);
    // A fatal check in SetUp leaves the rest of the setup undone, and the test body is then not
    // run.
    ASSERT_NE(model->GetGrid(), nullptr);
    source.window = &window;
    source.model = model.get();
    measuring.SetResolution(1200);
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
  }
  void TearDown() override {
    // Order matters: the printed bodies hold rows of the model's grid and the model reads a table
    // of the database. Objects go first, then the model, then the base class. Left to member
    // destruction, the model would outlive TearDown.
    manager.ClearObjectLists();
    model.reset();
    DataModelTest::TearDown();
  }

  TDomainRegistries registries;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TPrintedInvoice printed;
  TPositionsSource source;
  TTableDst* invoices = nullptr;
  TPositionsWindow window;
  std::unique_ptr<TDataBaseModelDst> model;
  // Definitions of the cases run so far; the table objects point into them without owning them.
  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
  ScriptedDialogs dialogs;
};

TEST_F(PrintTableRelationTest, ARelationPrintsThePrintedRowsRelatedRows) {
  // A null message means that no dialog may be needed. A relation is the JSON array put into the
  // definition, one entry for each pair of fields.
  struct Case {
    const char* name;
    qint64 invoice;
    const char* relation;
    bool withManager;
    const char* message;
    QStringList shown;
  };
  // In the first pair no master field is named, so field 200 is compared with the invoice's id.
  // With 101 and 202 added, invoice 1 also asks for warehouse MG1, which drops the mint of MG2.
  // The pair with only a master field brings that mint back, because the pair no longer narrows
  // anything.
  const Case cases[] = {
      {"an invoice's positions",
       1,
       R"([{"id_sys_field-detail":200}])",
       true,
       nullptr,
       {"Herbata czarna liściasta 100 g", "Mięta pieprzowa 50 g", "Cukier trzcinowy 1 kg"}},
      {"another invoice's",
       2,
       R"([{"id_sys_field-detail":200}])",
       true,
       nullptr,
       {"Kawa mielona 250 g"}},
      {"the positions of the invoice's warehouse",
       1,
       R"([{"id_sys_field-detail":200},{"id_sys_field-master":101,"id_sys_field-detail":202}])",
       true,
       nullptr,
       {"Herbata czarna liściasta 100 g", "Cukier trzcinowy 1 kg"}},
      {"a pair without a detail field is left out",
       1,
       R"([{"id_sys_field-detail":200},{"id_sys_field-master":101}])",
       true,
       "Nie podano pola Detail w relacji. (TPrintTableObject.GetGridDataFromRelation)",
       {"Herbata czarna liściasta 100 g", "Mięta pieprzowa 50 g", "Cukier trzcinowy 1 kg"}},
      {"no option to take the rows from",
       1,
       R"([{"id_sys_field-detail":200}])",
       false,
       "Nie ustalono opcji dla relacji w wydruku.",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    // Without an option manager neither the current row nor the model can be found, as both
    // helpers answer null.
    manager.SetOptionManager(c.withManager ? &window : nullptr);
    printed.row = invoices->FindRowById(c.invoice);
    ASSERT_NE(printed.row, nullptr);
    // Registered before the layout, during which the table reports the problem.
    if (c.message) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    rows.push_back(ReadReportComponents(
        QStringLiteral(R"([{"name":"pozycje","relation":%1,"table_columns":[)"
                       R"({"field":"towar","caption":"Towar"},{"field":"magazyn"}]}])")
            .arg(QLatin1String(c.relation))));
    auto object = PMake<TPrintTableObject>();
    object->SetReport(nullptr);
    object->SetDefinition(dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0)));
    TPrintTableObject* table = object.get();
    manager.AddBodyObject(std::move(object));
    manager.LayoutPages();
    // Fails when an expected message did not appear, which the printed rows alone would not
    // reveal.
    EXPECT_TRUE(dialogs.AllAnswered());
    QStringList shown;
    TPrintTableBodyObject* body = table->Body();
    // The first column is the goods name; the rows must also keep the order of the positions
    // table.
    for (int r = 0; r < body->Rows().size(); ++r) shown << body->CellOf(r, 0).Text;
    EXPECT_EQ(shown, c.shown);
    // Without rows the body must leave no piece on a page, as in the case without an option.
    EXPECT_EQ(body->LastPiece() != nullptr, !c.shown.isEmpty());
  }
}

}  // namespace
