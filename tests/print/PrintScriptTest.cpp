// Print objects whose parts a server script answers, against a scripted peer: a grid's script
// component becomes the components the script returns, placed where it stood; a table column
// with a script becomes the script's columns; a failed script is shown once and adds nothing;
// every request reads as JSON.

#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/LayoutTablesPrint.h"
#include "drawing/PCanvas.h"
#include "print/GridObjects.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"

namespace {

// The manager measures and draws on one virtual canvas. A test queues the peer's reply with
// Answer() first, then gives a print object its definition and manager, and last reads the
// object's children or columns and the frame that was sent.
class PrintScriptTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    Load();
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
  }
  void TearDown() override {
    manager.ClearObjectLists();
    DescriptorTest::TearDown();
  }
  // Wraps the members, given without braces, in a one-element array. The parsed table stays in
  // rows, so the returned pointer lives as long as the fixture. A row of another type comes back
  // as null from the cast.
  TReportComponentData* Row(const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  }
  // Without a sent frame this is an empty string, so a check for a script id fails cleanly instead
  // of reading past an empty list.
  QString LastFrame() const {
    return peer.Frames().isEmpty() ? QString() : peer.Frames().last().json;
  }

  // Owns the definitions that print objects point to. It is declared before the manager and so
  // destroyed after it.
  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
};

TEST_F(PrintScriptTest, AGridsScriptComponentBecomesTheComponentsItsScriptReturns) {
  // The first component comes without a position and the second brings its own 3,1. That is how
  // the test tells an inherited place from a given one.
  Answer(QStringLiteral(R"({"success":1,"result":[)"
                        R"({"name":"netto","text_value":"Razem netto"},)"
                        R"({"name":"brutto","x":3,"y":1,"text_value":"Razem brutto"}]})"));
  auto grid = PMake<TPrintGridObject>();
  grid->SetManager(&manager);
  grid->SetReport(nullptr);
  grid->SetDefinition(Row(QStringLiteral(
      R"("name":"sumy","components":[{"name":"opis","x":1,"y":1,"text_value":"Sumy:"},)"
      R"({"name":"skrypt","x":2,"y":1,"id_sys_script":11501,)"
      R"("id_sys_const_list-print_component_type":"315"}])")));
  ASSERT_EQ(grid->RowCount(), 1);
  QStringList cells;
  for (const auto& cell : grid->GetRow(0)->GetChildren()) {
    // The following lines read the text definition, so a child of another kind ends the test here.
    auto* text = dynamic_cast<TPrintTextObject*>(cell.get());
    ASSERT_NE(text, nullptr);
    cells << QStringLiteral("%1@%2,%3")
                 .arg(text->Definition()->TextValue)
                 .arg(text->Definition()->X)
                 .arg(text->Definition()->Y);
  }
  // The first answered component stands where the script component stood.
  EXPECT_EQ(cells, QStringList({"Sumy:@1,1", "Razem netto@2,1", "Razem brutto@3,1"}));
  // The request must name the script of the replaced component, 11501.
  EXPECT_TRUE(LastFrame().contains(QLatin1String("11501"))) << LastFrame().toStdString();
}

TEST_F(PrintScriptTest, ATableColumnsScriptGivesItsColumnsAndAFailureGivesNone) {
  // An empty shown text means that no dialog is expected; fields lists the columns that must
  // remain, in order.
  struct Case {
    const char* name;
    QString answer;
    QString shown;
    QStringList fields;
  };
  const Case cases[] = {
      {"the script's columns in its order",
       R"({"success":1,"result":[{"field":"ilosc","caption":"Ilość"},)"
       R"({"field":"netto","caption":"Wartość netto"}]})",
       QString(),
       {"nazwa", "ilosc", "netto"}},
      {"a failed script is shown and adds nothing",
       R"({"success":0,"msg":"Brak kolumn stawek VAT","user_error":1})",
       QStringLiteral("Brak kolumn stawek VAT"),
       {"nazwa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.answer);
    // The expected dialog is registered before the table exists, because building it runs the
    // script.
    if (!c.shown.isEmpty()) dialogs.Expect(c.shown, TModalResult::Ok);
    auto table = PMake<TPrintTableObject>();
    table->SetReport(nullptr);
    // The table has no rows here, so it asks for empty columns too; the resulting list then
    // depends on the script's answer alone.
    table->SetDefinition(Row(QStringLiteral(
        R"("name":"pozycje","print_empty_column":true,"table_columns":[{"field":"nazwa"},)"
        R"({"field":"kolumny","id_sys_script":11502}])")));
    table->SetManager(&manager);
    QStringList fields;
    for (TPrintTableColumnData* column : table->Columns()) fields << column->Field;
    EXPECT_EQ(fields, c.fields);
    EXPECT_TRUE(LastFrame().contains(QLatin1String("11502"))) << LastFrame().toStdString();
    // Without a printed row the request still reads as JSON.
    QJsonParseError error;
    QJsonDocument::fromJson(LastFrame().toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << LastFrame().toStdString();
  }
}

}  // namespace
