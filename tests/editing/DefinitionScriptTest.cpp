// Definition scripts against a scripted peer: what the request carries and in which order, the
// answer's rows in a table of the layout kind that the caller owns, the first component placed
// where the script component stood, and a failure shown once with nothing returned.
#include <memory>

#include "EditingTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesPrint.h"
#include "editing/DefinitionScript.h"
#include "editing/EditBuffer.h"
#include "foundation/JsonParser.h"

namespace {

// Each test queues the peer's reply with Answer before it calls the script, and reads afterwards
// what was sent through LastFrame.
class DefinitionScriptTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    Load();
  }
  // Gives a null string when nothing has been sent, because last() must not be called on an empty
  // list.
  QString LastFrame() const {
    return peer.Frames().isEmpty() ? QString() : peer.Frames().last().json;
  }
};

TEST_F(DefinitionScriptTest, AScriptComponentIsReplacedByTheComponentsItsScriptReturns) {
  Answer(QStringLiteral(R"({"success":1,"result":[)"
                        R"({"name":"a","x":1,"y":1,"text_value":"Pierwszy"},)"
                        R"({"name":"b","x":5,"y":4,"text_value":"Drugi"}]})"));
  TDataEditMap params(true);
  TGridRowList rows(false);
  std::unique_ptr<TTableData> script = CreateLayoutTable(8);
  // The holder is given a plain pointer: the table stays owned by the unique_ptr, which is
  // declared first and so outlives the holder.
  TTableHolder holder(script.get());
  TJsonParser::Parse(QStringLiteral(R"({"rows":[{"name":"s","x":3,"y":2,"id_sys_script":77,)"
                                    R"("id_sys_const_list-print_component_type":"315"}]})"),
                     &holder);
  auto* component = dynamic_cast<TReportComponentData*>(script->GetRow(0));
  ASSERT_NE(component, nullptr);
  std::unique_ptr<TTableData> placed = TDefinitionScript::GetPlacedReportComponentTable(
      component, QStringLiteral(R"("_sys_id_option":14,"_sys_id_row":7,"_sys_row":{"id":7})"),
      &params, &rows);
  ASSERT_NE(placed, nullptr);
  ASSERT_EQ(placed->GetRowCount(), 2);
  auto* first = dynamic_cast<TReportComponentData*>(placed->GetRow(0));
  auto* second = dynamic_cast<TReportComponentData*>(placed->GetRow(1));
  ASSERT_TRUE(first && second);
  // The first component keeps its own text but takes the script component's place, 3,2 instead of
  // the answered 1,1. The second stays at the answered 5,4; it is not shifted by the same
  // distance, which would give 7,5.
  EXPECT_EQ(first->TextValue, QStringLiteral("Pierwszy"));
  EXPECT_EQ(first->X, 3);
  EXPECT_EQ(first->Y, 2);
  EXPECT_EQ(second->X, 5);
  EXPECT_EQ(second->Y, 4);
  // The row context first, then the parameters, then the chosen rows.
  const QString frame = LastFrame();
  const qsizetype option = frame.indexOf(QLatin1String("\"_sys_id_option\":14"));
  const qsizetype sysRow = frame.indexOf(QLatin1String("\"_sys_row\""));
  const qsizetype paramsAt = frame.indexOf(QLatin1String("\"_params\":{}"));
  const qsizetype rowsAt = frame.indexOf(QLatin1String("\"_rows\":[]"));
  // indexOf gives -1 for a missing part. With the first position checked to be at least 0 and each
  // next one greater than the one before, the four parts are proved present as well as in order.
  EXPECT_GE(option, 0) << frame.toStdString();
  EXPECT_LT(option, sysRow);
  EXPECT_LT(sysRow, paramsAt);
  EXPECT_LT(paramsAt, rowsAt);
  // 77 is the id_sys_script of the parsed component, so the request names the script to run.
  EXPECT_TRUE(frame.contains(QLatin1String("77"))) << frame.toStdString();
}

TEST_F(DefinitionScriptTest, WithoutParametersAndRowsOnlyTheContextIsSent) {
  Answer(QStringLiteral(R"({"success":1,"result":[{"field":"netto","caption":"Netto"}]})"));
  std::unique_ptr<TTableData> columns =
      TDefinitionScript::GetPrintTableColumnTable(QStringLiteral(R"("_sys_id_option":14)"), 78);
  ASSERT_NE(columns, nullptr);
  auto* column = dynamic_cast<TPrintTableColumnData*>(columns->GetRow(0));
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->Caption, QStringLiteral("Netto"));
  EXPECT_FALSE(LastFrame().contains(QLatin1String("_params")));
  EXPECT_FALSE(LastFrame().contains(QLatin1String("_rows")));
}

TEST_F(DefinitionScriptTest, AFailedScriptIsShownOnceAndGivesNothing) {
  Answer(QStringLiteral(R"({"success":0,"msg":"Skrypt nie zwrócił kolumn","user_error":1})"));
  // The expected dialog is set up before the call, with the answer's msg as its text; AllAnswered
  // then fails if that dialog never came up.
  dialogs.Expect(QStringLiteral("Skrypt nie zwrócił kolumn"), TModalResult::Ok);
  EXPECT_EQ(TDefinitionScript::GetGridColumnTable(QString(), 79), nullptr);
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
