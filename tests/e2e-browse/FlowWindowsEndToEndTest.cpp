// The planners' windows against the demo server: the day window edits, sums and saves, saves
// before another day loads and keeps its edits when that save is refused; the month and budget
// windows the demo server cannot answer stay empty and read-only; outside the worker-type
// company every window is read-only; an edit sheet takes a pasted TAB table.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "SignedInEndToEnd.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/BudgetSheet.h"
#include "forms/EditSheet.h"
#include "forms/FlowWindows.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/DateEdits.h"
#include "ui/Grids.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

double PlanDay() { return SafeEncodeDate(2024, 3, 5); }

// The grid cell of the worker's line under the column titled so.
struct TCell {
  int col = -1;
  int row = -1;
};

TCell CellOf(TFlowGridDataEditorAbs* panel, const QString& worker, const QString& title) {
  TFlowGridEditorDst* grid = panel->GetGrid();
  TFlowModelAbs* model = panel->GetModel();
  TCell cell;
  for (int line = 0; line < model->GetRowCount(); ++line)
    if (TDataDstAbs* name = model->GetRowValue(line, QStringLiteral("worker")))
      if (name->GetString() == worker) cell.row = line + grid->GetHeaderRowCount();
  for (int col = 0; col < grid->ColCount(); ++col)
    if (TDataDefinition* definition = grid->GetHeaderDefinition(col, 0))
      if (definition->Title == title) cell.col = col;
  return cell;
}

QString Shown(TFlowGridDataEditorAbs* panel, const TCell& cell) {
  TDataDstAbs* value = panel->GetGrid()->GetCellValue(cell.col, cell.row);
  return value ? value->GetDisplayTextPlain() : QStringLiteral("<none>");
}

class FlowWindowsEndToEnd : public SignedInEndToEnd {
protected:
  void SetUp() override {
    SignedInEndToEnd::SetUp();
    standIns.Install<IDomainRegistries>(&domains);
  }
  void SignInTo(const QString& company) {
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser, company);
  }

  TDomainRegistries domains;
};

TEST_F(FlowWindowsEndToEnd, TheDayWindowSumsWhatIsTypedSavesItAndShowsItAgain) {
  SignInTo(QStringLiteral("1010913"));
  {
    auto window = TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay());
    EXPECT_EQ(window->windowTitle(), "Edycja kadrowa w dniu ");
    EXPECT_EQ(window->GetTitle(), "Edycja kadrowa w dniu ");
    EXPECT_EQ(window->SmallLabel()->text(), "Wybrana kolumna:");
    ASSERT_NE(window->ConfirmButton(), nullptr);
    ASSERT_NE(window->FillRangeButton(), nullptr);
    EXPECT_EQ(window->FillRangeButton()->text(), "Wypełnij Od-do...");
    ASSERT_NE(window->WorkerTypeChoice(), nullptr);
    EXPECT_EQ(window->PointsBox(), nullptr);
    TRemoteFlowTaskDataEditor* panel = window->Panel();
    ASSERT_EQ(panel->GetModel()->GetRowCount(), 5);
    const TCell cell = CellOf(panel, QStringLiteral("Katarzyna Dudek"), QStringLiteral("Montaż"));
    ASSERT_GE(cell.col, 0);
    ASSERT_GE(cell.row, 0);
    TFlowGridEditorDst* grid = panel->GetGrid();
    grid->MoveCurrentCell(cell.col, cell.row, true, true);
    // The grid tells the window its current column as it paints.
    grid->grab();
    EXPECT_EQ(window->SelectedLabel()->text(), "Montaż");
    // The column is captioned by its prototype, not by the duration field all of them share.
    EXPECT_EQ(grid->GetHeaderDefinition(cell.col, 0)->GetTitle(), "Montaż");
    EXPECT_EQ(grid->AccessibleCellText(cell.col, 0), "Montaż");
    // Typed into the cell's editor, taken when the cell is left.
    grid->OpenInplaceEditorWithChar(QLatin1Char('1'));
    grid->InplaceEditor()->setText(QStringLiteral("1,5"));
    grid->EndCellEdit();
    EXPECT_EQ(Shown(panel, cell), "01:30");
    // Her line was whole at 08:00; now it is over its norm.
    EXPECT_EQ(panel->GetRowSums()->SumText(cell.row), "09:30");
    EXPECT_FALSE(panel->GetRowSums()->IsRowSumValid(cell.row));
    // Montaż held Marek's 06:00 alone.
    EXPECT_EQ(panel->GetColSums()->GetCellValue(cell.col, 0)->GetDisplayTextPlain(), "07:30");
    window->ConfirmFlow();
    EXPECT_EQ(window->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(Logged(QStringLiteral(R"("commit_flow_data_command")")), 1);
  }
  auto again = TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay());
  const TCell cell =
      CellOf(again->Panel(), QStringLiteral("Katarzyna Dudek"), QStringLiteral("Montaż"));
  EXPECT_EQ(Shown(again->Panel(), cell), "01:30");
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsEndToEnd, ANewDaySavesFirstAndARefusedSaveKeepsTheEditsAndTheDay) {
  SignInTo(QStringLiteral("1010913"));
  auto window = TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay());
  TRemoteFlowTaskDataEditor* panel = window->Panel();
  TCell cell = CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("Pakowanie"));
  panel->GetGrid()->SetEditText(cell.col, cell.row, QStringLiteral("3"));
  window->DateEdit()->SetDate(SafeEncodeDate(2024, 3, 6));
  EXPECT_EQ(Logged(QStringLiteral(R"("commit_flow_data_command")")), 1);
  EXPECT_EQ(Logged(QStringLiteral("request_flow_edit_definition_command")), 2);
  EXPECT_EQ(panel->GetDate(), SafeEncodeDate(2024, 3, 6));

  // Twenty-five hours: the server refuses, the day and the typed value stay.
  cell = CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("Pakowanie"));
  panel->GetGrid()->SetEditText(cell.col, cell.row, QStringLiteral("25"));
  dialogs.Expect(QStringLiteral("Czas zadania w jednym dniu musi mieścić się w 24 godzinach."),
                 TModalResult::Ok);
  window->DateEdit()->SetDate(SafeEncodeDate(2024, 3, 7));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(window->DateEdit()->Date(), SafeEncodeDate(2024, 3, 6));
  EXPECT_EQ(panel->GetDate(), SafeEncodeDate(2024, 3, 6));
  EXPECT_EQ(Shown(panel, cell), "25:00");
  EXPECT_EQ(panel->GetGrid()->GetChangedValues().Count(), 1);
  EXPECT_EQ(Logged(QStringLiteral("request_flow_edit_definition_command")), 2);
}

TEST_F(FlowWindowsEndToEnd, WindowsTheServerCannotAnswerStayEmptyAndReadOnly) {
  SignInTo(QStringLiteral("1010913"));
  const QString refusal = QStringLiteral("Ten widok planu nie jest dostępny");
  dialogs.Expect(refusal, TModalResult::Ok);
  auto symbols = TMonthSymbolsEdit::CreateForMonth(nullptr, false, PlanDay());
  EXPECT_TRUE(symbols->IsFlowReadOnly());
  EXPECT_TRUE(symbols->ConfirmButton() == nullptr || symbols->ConfirmButton()->isHidden());
  EXPECT_EQ(symbols->Panel()->GetModel()->GetRowCount(), 0);
  EXPECT_EQ(symbols->windowTitle(), "Miesięczna edycja symboli ewidencji- tylko do odczytu");
  EXPECT_EQ(symbols->GetTitle(), "Miesięczna edycja symboli ewidencji w ");

  dialogs.Expect(refusal, TModalResult::Ok);
  auto budget = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14021, false, 7, PlanDay());
  EXPECT_TRUE(budget->IsFlowReadOnly());
  EXPECT_TRUE(budget->ConfirmButton()->isHidden());
  EXPECT_EQ(budget->windowTitle(), "Edycja budżetu - tylko do odczytu");
  EXPECT_TRUE(budget->Panel()->GetModel()->SkipFirstLine);
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsEndToEnd, OutsideTheWorkerTypeCompanyTheDayIsReadOnly) {
  SignInTo(QStringLiteral("1001"));
  auto window = TTaskFlowEdit::CreateForDay(nullptr, false, 2, PlanDay());
  EXPECT_TRUE(window->IsFlowReadOnly());
  EXPECT_EQ(window->ConfirmButton(), nullptr);
  EXPECT_EQ(window->FillRangeButton(), nullptr);
  EXPECT_EQ(window->PointsBox(), nullptr);
  EXPECT_EQ(window->WorkerTypeChoice(), nullptr);
  EXPECT_EQ(window->windowTitle(), "Edycja zleceń w dniu  - tylko do odczytu");
  EXPECT_EQ(window->GetTitle(), "Edycja zleceń w dniu ");
  EXPECT_FALSE(window->Panel()->HasDataToSave());
  const int commits = Logged(QStringLiteral("commit_flow_data_command"));
  window->ConfirmFlow();
  EXPECT_EQ(Logged(QStringLiteral("commit_flow_data_command")), commits);
}

// Two invoices under a server-chosen column; the answer comes from a fixture.
class TFixtureSheet : public IEditSheetSource {
public:
  std::unique_ptr<TEditSheetDataModel> LoadSheet() override {
    auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
    TJsonParser::Parse(QString::fromUtf8(R"({"success":1,
     "columns":[
      {"name":"number","title":"Numer","const_column_type":2,"id_domain":"1"},
      {"name":"remarks","title":"Uwagi","const_column_type":1,"id_data_field":14006,
       "id_domain":"1","id_option":14000},
      {"name":"discount","title":"Rabat","const_column_type":1,"id_data_field":14005,
       "id_domain":"8","id_option":14000}],
     "rows":[{"id":14301,"number":"FV/2024/03/0007"},{"id":14302,"number":"FV/2024/03/0008"}]})"),
                       answer.get());
    auto model = std::make_unique<TEditSheetDataModel>();
    model->LoadDefinition(std::move(answer));
    return model;
  }
};

TEST_F(FlowWindowsEndToEnd, CtrlVPastesATabTableIntoTheSheetFromTheCurrentCell) {
  SignInTo(QStringLiteral("1010913"));
  TFixtureSheet source;
  auto sheet = TFormEditSheet::CreateForAction(nullptr, false, &source);
  ASSERT_NE(sheet, nullptr);
  TEditSheetDataEditor* panel = sheet->Panel();
  TFlowGridEditorDst* grid = panel->GetGrid();
  ASSERT_EQ(panel->GetModel()->GetRowCount(), 2);
  const int first = grid->GetHeaderColCount();
  grid->MoveCurrentCell(first, grid->GetHeaderRowCount(), true, true);
  QGuiApplication::clipboard()->setText(QStringLiteral("Pilne\t5\r\nDo końca miesiąca\t7\r\n"));
  Word key = 'V';
  sheet->FormKeyDown(key, ssCtrl);
  EXPECT_EQ(key, 0) << "the sheet took the key";
  TFlowModelAbs* model = panel->GetModel();
  EXPECT_EQ(model->GetRowValue(0, QStringLiteral("remarks"))->GetString(), "Pilne");
  EXPECT_EQ(model->GetRowValue(0, QStringLiteral("discount"))->GetString(), "5");
  EXPECT_EQ(model->GetRowValue(1, QStringLiteral("remarks"))->GetString(), "Do końca miesiąca");
  EXPECT_EQ(model->GetRowValue(1, QStringLiteral("discount"))->GetString(), "7");
  EXPECT_EQ(grid->GetChangedValues().Count(), 4);
  // A read-only sheet has no confirm button and takes no paste.
  auto readOnly = TFormEditSheet::CreateForAction(nullptr, true, &source);
  EXPECT_EQ(readOnly->ConfirmButton(), nullptr);
  EXPECT_TRUE(readOnly->windowTitle().endsWith(" - tylko do odczytu"));
  readOnly->FormKeyDown(key = 'V', ssCtrl);
  EXPECT_EQ(readOnly->Panel()->GetModel()->GetRowValue(0, QStringLiteral("remarks"))->GetString(),
            "");
}

}  // namespace
