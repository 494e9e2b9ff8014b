// A grouped printed table over a window's invoices: with a grouping view, one row per customer
// with the sum of its invoices' net amounts; without one, or with a view the dictionary does not
// hold, the window's rows as they are. Thousands are grouped with a non-breaking space.

#include <QtCore/QStringList>
#include <memory>

#include "PrintTestSupport.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/MemberCases.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/ModelSelection.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "foundation/Json.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/ReportManager.h"
#include "print/TableObjects.h"

namespace {

// Plays both the window that owns the data model and its option manager, so one pointer serves the
// model, the print manager and the table source. Reloading does nothing, which leaves the loaded
// invoices as they are.
class TInvoicesWindow : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

// Gives the print its rows: a printed table asks for the model of the manager's option manager,
// and only the one window set here has one. Any other object gets null. Both pointers are borrowed
// from the fixture.
class TInvoicesSource : public IPrintTableSource {
public:
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager == window ? model : nullptr;
  }
  TPObject* window = nullptr;
  TDataBaseModelDst* model = nullptr;
};

// Holds a loaded invoice table, a model over it and a print manager that reaches the model through
// the source. Members are destroyed in reverse order, so the manager goes before the canvas, the
// definition rows and the window it points to.
class PrintGroupedTableTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IPrintTableSource>(&source);
    AddOption(1001, QStringLiteral("faktury"));
    AddField(100100, 1001, QStringLiteral("id"), 2);
    AddField(100101, 1001, QStringLiteral("kontrahent"), 1);
    AddField(100102, 1001, QStringLiteral("netto"), 12);
    // The option and its fields must be loaded before the table is created, since the table's
    // columns name the fields by their ids.
    Load();
    // Answers are used up in the order they are queued, so the invoices must be queued before the
    // table is loaded and the views only after it.
    Answer(
        QStringLiteral(R"({"1":{"id":1,"kontrahent":"Hurtownia Spożywcza Zbyt","netto":"1250.40"},)"
                       R"("2":{"id":2,"kontrahent":"Piekarnia Kłos","netto":"310.05"},)"
                       R"("3":{"id":3,"kontrahent":"Hurtownia Spożywcza Zbyt","netto":"89.99"},)"
                       R"("4":{"id":4,"kontrahent":"Piekarnia Kłos","netto":"1000.00"},)"
                       R"("5":{"id":5,"kontrahent":"Sklep Pod Lipą","netto":"45.10"}})"));
    std::unique_ptr<TJsonValue> params = PMake<TJsonValue>();
    TJsonParser::Parse(QStringLiteral(R"({"a":[{"name":"kontrahent","id_sys_field":100101},)"
                                      R"({"name":"netto","id_sys_field":100102}]})"),
                       params.get());
    table =
        TTableFactory::CreateLoadedTable(nullptr, params->FindChild(QStringLiteral("a")), 0, 1001);
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check the
    // table again.
    ASSERT_NE(table, nullptr);
    model = PMake<TDataBaseModelDst>(&window);
    // The model gets a plain pointer; the fixture keeps owning the table.
    model->SetTable(table.get(), false, false);
    ASSERT_NE(model->GetGrid(), nullptr);
    source.window = &window;
    source.model = model.get();
    measuring.SetResolution(1200);
    // One canvas serves for measuring and as the target, since these tests lay pages out but draw
    // none.
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
    manager.SetOptionManager(&window);
    // The views of the dictionary, read when the print first asks for one.
    Answer(QStringLiteral(R"({"7":{"id":7,"name":"Faktury wg kontrahentów",)"
                          R"("group_columns":[{"field":"kontrahent","caption":"Kontrahent"}],)"
                          R"("sum_columns":[{"field":"netto","caption":"Netto"}]}})"));
  }
  void TearDown() override {
    // The printed objects go first, then the model, then the table the model was set on, so that
    // nothing is left pointing at something already freed.
    manager.ClearObjectLists();
    model.reset();
    table.reset();
    DescriptorTest::TearDown();
  }

  TDomainRegistries registries;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TInvoicesSource source;
  TInvoicesWindow window;
  std::unique_ptr<TTableDst> table;
  std::unique_ptr<TDataBaseModelDst> model;
  // Printed objects are given plain pointers to their definition rows, so the tables holding those
  // rows are kept here until the fixture ends.
  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
};

// A report's script component is told of the chosen rows ("_rows"): the window's marked rows,
// else for a report of the window every row it shows; a report of one row without marks tells
// of none.
TEST_F(PrintGroupedTableTest, AReportsScriptComponentIsToldOfTheChosenRows) {
  // The fixture's views answer goes first.
  ASSERT_NE(descriptor->GetSysView(7), nullptr);
  struct Case {
    const char* name;
    const char* reportType;
    // These are invoice ids, not positions in the window.
    QList<qint64> marked;
    const char* rows;  // nullptr: no "_rows"
  };
  const Case cases[] = {
      {"marked rows of a report of one row", "44", {2, 4}, R"("_rows":[2,4])"},
      {"every row of a report of the window", "43", {}, R"("_rows":[1,2,3,4,5])"},
      {"a report of one row without marks", "44", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReadRow<TSysReportDstTable, TSysReportDst> report(
        QStringLiteral(R"("id_sys_const_list-report_type":%1)").arg(QLatin1String(c.reportType)));
    manager.SetReport(report.row);
    // The model is shared by the cases, so marks of the case before would otherwise leak into this
    // one.
    model->Selection().ClearSelection();
    for (qint64 id : c.marked) {
      IGridRow* line = model->FindGridRow(id);
      ASSERT_NE(line, nullptr) << id;
      model->Selection().SelectRow(line);
    }
    // The script's answer has to be queued before PrepareComponents sends the request for it.
    Answer(QStringLiteral(R"({"success":1,"result":[{"name":"vat","text_value":"Stawka 23%"}]})"));
    std::unique_ptr<TTableData> components = ReadReportComponents(QStringLiteral(
        R"([{"name":"skrypt","id_sys_script":11501,"id_sys_const_list-print_component_type":"315"}])"));
    auto* component = dynamic_cast<TReportComponentData*>(components->GetRow(0));
    ASSERT_NE(component, nullptr);
    // The count is compared afterwards to prove that one request went out, so that the last frame
    // read below is the script's and not an older one.
    const int before = Requests();
    TReportManager::PrepareComponents(component, &manager, QString());
    ASSERT_EQ(Requests(), before + 1);
    const QString frame = peer.Frames().last().json;
    EXPECT_TRUE(frame.contains(QLatin1String("11501"))) << frame.toStdString();
    // The match is on the exact text, so it also fixes the order of the ids and that no other row
    // is listed.
    if (c.rows)
      EXPECT_TRUE(frame.contains(QLatin1String(c.rows))) << frame.toStdString();
    else
      EXPECT_FALSE(frame.contains(QLatin1String("_rows"))) << frame.toStdString();
    manager.ClearObjectLists();
  }
  // The last report row was local to the loop, so the manager must not go on pointing at it.
  manager.SetReport(nullptr);
}

// Each case prints the same two columns and differs only in the view it names. The customers' sums
// are 1250.40 + 89.99 = 1340.39 and 310.05 + 1000.00 = 1310.05; the third customer has a single
// invoice, so its sum is that invoice's amount.
TEST_F(PrintGroupedTableTest, AGroupingViewPrintsOneSummedRowPerGroup) {
  struct Case {
    const char* name;
    const char* view;
    QStringList shown;
  };
  const QStringList invoices = {"Hurtownia Spożywcza Zbyt|1\u00a0250,40", "Piekarnia Kłos|310,05",
                                "Hurtownia Spożywcza Zbyt|89,99", "Piekarnia Kłos|1\u00a0000,00",
                                "Sklep Pod Lipą|45,10"};
  const Case cases[] = {
      {"one row per customer with its sum",
       R"(,"id_sys_view-group":7)",
       {"Hurtownia Spożywcza Zbyt|1\u00a0340,39", "Piekarnia Kłos|1\u00a0310,05",
        "Sklep Pod Lipą|45,10"}},
      {"no grouping view: the window's rows", "", invoices},
      {"a view the dictionary lacks: the window's rows", R"(,"id_sys_view-group":8)", invoices},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    // With an empty view text the component has no grouping member at all, which is a different
    // case from naming view 8, although both print the plain rows.
    rows.push_back(ReadReportComponents(
        QStringLiteral(R"([{"name":"","dont_print_filter_description":true%1,"table_columns":[)"
                       R"({"field":"kontrahent"},{"field":"netto"}]}])")
            .arg(QLatin1String(c.view))));
    auto object = PMake<TPrintGroupGridObject>();
    object->SetReport(nullptr);
    object->SetDefinition(dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0)));
    // The manager takes the object over in the next line, so its address is kept for reading the
    // body after the layout. It is valid until the next ClearObjectLists.
    TPrintTableObject* printed = object.get();
    manager.AddBodyObject(std::move(object));
    manager.LayoutPages();
    QStringList shown;
    TPrintTableBodyObject* body = printed->Body();
    // Comparing the joined rows as a list checks their number and order as well as their texts.
    for (int r = 0; r < body->Rows().size(); ++r)
      shown << body->CellOf(r, 0).Text + u'|' + body->CellOf(r, 1).Text;
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
