// The planners' windows against the demo server: the day window edits, sums and saves, saves
// before another day loads and keeps its edits when that save is refused; the month of symbols,
// the worker's month and the budget load, edit, save and show what was saved; the worker's month
// keeps its width when shown, its lookup fills its place on the title bar and its leave figures
// keep to their strip at the right as the window is resized; a window whose definition is
// refused stays empty and read-only; outside the worker-type company every window is read-only;
// an edit sheet takes a pasted TAB table, and the invoices' sheet saves its cells.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <cmath>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/Commands.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/BudgetSheet.h"
#include "forms/EditComponentAbs.h"
#include "forms/EditSheet.h"
#include "forms/FlowWindows.h"
#include "forms/LayoutEdit.h"
#include "forms/SelectEdits.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "options/LookupWindows.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "support/LayoutCheck.h"
#include "ui/Buttons.h"
#include "ui/DateEdits.h"
#include "ui/Grids.h"
#include "ui/SimpleEdits.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

double PlanDay() { return SafeEncodeDate(2024, 3, 5); }

// An amount as the Polish locale shows it: thousands apart by a no-break space.
QString Amount(const char* text) { return QString::fromUtf8(text).replace(u' ', QChar(0x00A0)); }

// The grid cell of the worker's line under the column titled so.
struct TCell {
  int col = -1;
  int row = -1;
};

// Any flow panel: with or without sums.
template <class TPanel>
TCell CellOf(TPanel* panel, const QString& worker, const QString& title) {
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

// The cell of the line whose heading value is the text, under the column titled so.
template <class TPanel>
TCell LineCell(TPanel* panel, const QString& heading, const QString& text, const QString& title) {
  TFlowGridEditorDst* grid = panel->GetGrid();
  TFlowModelAbs* model = panel->GetModel();
  TCell cell;
  for (int line = 0; line < model->GetRowCount(); ++line)
    if (TDataDstAbs* value = model->GetRowValue(line, heading))
      if (value->GetDisplayTextPlain() == text) cell.row = line + grid->GetHeaderRowCount();
  for (int col = 0; col < grid->ColCount(); ++col)
    if (TDataDefinition* definition = grid->GetHeaderDefinition(col, 0))
      if (definition->Title == title) cell.col = col;
  return cell;
}

template <class TPanel>
QString Shown(TPanel* panel, const TCell& cell) {
  TDataDstAbs* value = panel->GetGrid()->GetCellValue(cell.col, cell.row);
  return value ? value->GetDisplayTextPlain() : QStringLiteral("<none>");
}

// With the program's services: the grids edit through the field components and the worker's
// lookup finds its rows through the lookup action, as in the program.
class FlowWindowsEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<ILookupActions>(&lookups);
    standIns.Install<IChooseWindows>(&chooseWindows);
  }
  void SignInTo(const QString& company) {
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser, company);
  }

  TBrowseLookupActions lookups;
  TBrowseChooseWindows chooseWindows;
};

// The toolkit's font warnings, kept while a window is made.
QStringList& FontWarnings() {
  static QStringList warnings;
  return warnings;
}

void KeepFontWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("QFont"))) FontWarnings().append(text);
}

TEST_F(FlowWindowsEndToEnd, TheDayWindowSumsWhatIsTypedSavesItAndShowsItAgain) {
  SignInTo(QStringLiteral("1010913"));
  {
    FontWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepFontWarning);
    auto window = TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay());
    qInstallMessageHandler(previous);
    EXPECT_EQ(window->windowTitle(), "Edycja kadrowa w dniu ");
    EXPECT_EQ(window->GetTitle(), "Edycja kadrowa w dniu ");
    EXPECT_EQ(window->SmallLabel()->text(), "Wybrana kolumna:");
    ASSERT_NE(window->ConfirmButton(), nullptr);
    ASSERT_NE(window->FillRangeButton(), nullptr);
    EXPECT_EQ(window->FillRangeButton()->text(), "Wypełnij Od-do...");
    // The button's own font is sized in pixels: its larger one keeps the default size, and the
    // toolkit was asked for no size it refuses.
    EXPECT_EQ(window->FillRangeButton()->font().pointSize(), QFont().pointSize());
    EXPECT_FALSE(FontWarnings().join(' ').contains("QFont"))
        << FontWarnings().join('\n').toStdString();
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
    // Typed into the field editor over the cell, taken when the cell is left.
    ASSERT_FALSE(grid->CellEditors().isEmpty());
    QWidget* editor = grid->CellEditors().first()->MainControl()->focusProxy();
    ASSERT_NE(editor, nullptr);
    for (auto [key, text] : {std::pair{Qt::Key_1, "1"}, {Qt::Key_Comma, ","}, {Qt::Key_5, "5"}}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
      QCoreApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
      QCoreApplication::sendEvent(editor, &release);
    }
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

// "Zapisz" takes the focus to end the cell's edit; when the server refuses the save, the keys go
// back to the cell, its text selected, so that what is typed next corrects it instead of a
// second Enter pressing "Zapisz" over the refused value again.
TEST_F(FlowWindowsEndToEnd, ARefusedSaveGivesTheKeysBackToTheCell) {
  SignInTo(QStringLiteral("1010913"));
  const struct {
    const char* window;
    std::function<std::unique_ptr<TTaskFlowEditAbs>()> make;
    const char* line;
    const char* column;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"the day", [] { return TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay()); },
       "Ewa Lis", "Pakowanie", "25", "Czas zadania w jednym dniu musi mieścić się w 24 godzinach."},
      {"the budget",
       [] { return TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14021, false, 7, PlanDay()); },
       "Ewa Lis", "Luty", "-100", "Kwota budżetu nie może być ujemna."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<TTaskFlowEditAbs> window = c.make();
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    TFlowGridDataEditorAbs* panel = window->GetDataEditor();
    TFlowGridEditorDst* grid = panel->GetGrid();
    const TCell cell = CellOf(panel, QString::fromUtf8(c.line), QString::fromUtf8(c.column));
    ASSERT_GE(cell.col, 0);
    ASSERT_GE(cell.row, 0);
    grid->MoveCurrentCell(cell.col, cell.row, true, true);
    grid->SetEditText(cell.col, cell.row, QString::fromUtf8(c.typed));
    dialogs.Expect(QString::fromUtf8(c.refusal), TModalResult::Ok);
    window->ConfirmFlow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_NE(window->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(grid->Col(), cell.col);
    EXPECT_EQ(grid->Row(), cell.row);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(grid->IsCellEditorControl(focused)) << focused->metaObject()->className();
    auto* editor = qobject_cast<QLineEdit*>(focused);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), editor->text());
    EXPECT_FALSE(editor->text().isEmpty());
  }
}

TEST_F(FlowWindowsEndToEnd, AChosenWorkerTypeLoadsItsWorkersUnlessTheSaveBeforeIsRefused) {
  SignInTo(QStringLiteral("1010913"));
  const QString request = QStringLiteral("request_flow_edit_definition_command");
  {
    auto symbols = TMonthSymbolsEdit::CreateForMonth(nullptr, false, PlanDay());
    TWorkerTypeChoice* choice = symbols->WorkerTypeChoice();
    ASSERT_NE(choice, nullptr);
    const int before = Logged(request);
    choice->Box()->setCurrentIndex(2);
    EXPECT_EQ(choice->Value()->GetText(), "2");
    EXPECT_EQ(symbols->Panel()->GetWorkerType(), 2);
    EXPECT_EQ(Logged(request), before + 1);
  }
  auto window = TTaskFlowEdit::CreateForDay(nullptr, false, 1, PlanDay());
  TWorkerTypeChoice* choice = window->WorkerTypeChoice();
  ASSERT_NE(choice, nullptr);
  TRemoteFlowTaskDataEditor* panel = window->Panel();
  const TCell cell = CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("Pakowanie"));
  panel->GetGrid()->SetEditText(cell.col, cell.row, QStringLiteral("25"));
  dialogs.Expect(QStringLiteral("Czas zadania w jednym dniu musi mieścić się w 24 godzinach."),
                 TModalResult::Ok);
  const int before = Logged(request);
  choice->Box()->setCurrentIndex(1);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(choice->Box()->currentIndex(), 0);
  EXPECT_EQ(choice->WorkerType(), 0);
  EXPECT_EQ(panel->GetWorkerType(), 0);
  EXPECT_EQ(Shown(panel, cell), "25:00");
  EXPECT_EQ(Logged(request), before);
}

TEST_F(FlowWindowsEndToEnd, AWindowWhoseDefinitionIsRefusedStaysEmptyAndReadOnly) {
  SignInTo(QStringLiteral("1010913"));
  // No task prototype of that id: the server has no budget to show.
  dialogs.Expect(QStringLiteral("Wybierz zadanie, którego budżet edytujesz."), TModalResult::Ok);
  auto budget = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14099, false, 7, PlanDay());
  EXPECT_TRUE(budget->IsFlowReadOnly());
  EXPECT_TRUE(budget->ConfirmButton()->isHidden());
  EXPECT_EQ(budget->Panel()->GetModel()->GetRowCount(), 0);
  EXPECT_EQ(budget->windowTitle(), "Edycja budżetu - tylko do odczytu");
  EXPECT_TRUE(budget->Panel()->GetModel()->SkipFirstLine);
  const int commits = Logged(QStringLiteral("commit_flow_data_command"));
  budget->ConfirmFlow();
  EXPECT_EQ(Logged(QStringLiteral("commit_flow_data_command")), commits);
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsEndToEnd, TheMonthOfSymbolsHighlightsAbsencesAndSavesATypedSymbol) {
  SignInTo(QStringLiteral("1010913"));
  {
    auto window = TMonthSymbolsEdit::CreateForMonth(nullptr, false, PlanDay());
    EXPECT_FALSE(window->IsFlowReadOnly());
    EXPECT_EQ(window->windowTitle(), "Miesięczna edycja symboli ewidencji");
    EXPECT_EQ(window->GetTitle(), "Miesięczna edycja symboli ewidencji w ");
    TMonthSymbolDataEditor* panel = window->Panel();
    auto* model = dynamic_cast<TMonthSymbolsDataModel*>(panel->GetModel());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetRowCount(), 5);
    EXPECT_EQ(model->GetDataCount(), 31);
    TMonthGridEditorDst* grid = panel->GetGrid();
    // March 2024: the 2nd is a Saturday, the 4th a Monday.
    struct Case {
      const char* worker;
      const char* day;
      const char* shown;
      bool highlighted;
    };
    const Case cases[] = {{"Tomasz Zając", "4", "U", true},
                          {"Tomasz Zając", "7", "p", false},
                          {"Ewa Lis", "11", "L4", true},
                          {"Marek Wiśniewski", "15", "UŻ", true},
                          {"Anna Kowalczyk", "2", "", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.worker) + " " + c.day);
      const TCell cell = CellOf(panel, QString::fromUtf8(c.worker), QString::fromUtf8(c.day));
      ASSERT_GE(cell.col, 0);
      ASSERT_GE(cell.row, 0);
      EXPECT_EQ(Shown(panel, cell), QString::fromUtf8(c.shown));
      TColor color = clWhite;
      grid->AdjustCellColor(cell.col, cell.row, color, grid->GetCellValue(cell.col, cell.row), 0,
                            TRect{0, 0, 10, 10});
      EXPECT_EQ(color == 0xDEF4FF, c.highlighted);
    }
    EXPECT_TRUE(model->IsWeekendColumn(1));
    EXPECT_FALSE(model->IsWeekendColumn(3));
    const TCell cell = CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("7"));
    grid->SetEditText(cell.col, cell.row, QStringLiteral("U"));
    window->ConfirmSymbols();
    EXPECT_EQ(window->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(Logged(QStringLiteral(R"("commit_month_data")")), 1);
    EXPECT_EQ(Logged(QStringLiteral(R"("year":2024,"month":3)")), 1);
  }
  auto again = TMonthSymbolsEdit::CreateForMonth(nullptr, false, PlanDay());
  EXPECT_EQ(
      Shown(again->Panel(), CellOf(again->Panel(), QStringLiteral("Ewa Lis"), QStringLiteral("7"))),
      "U");
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsEndToEnd, TheWorkersMonthCountsLeaveSumsItsDaysAndSavesThem) {
  SignInTo(QStringLiteral("1010913"));
  const auto open = [] {
    auto window = TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, PlanDay());
    // Tomasz Zając: on leave from the 4th to the 6th of March.
    window->WorkerBuffer()->GetValueByName(QStringLiteral("worker_select"))->SetText("14104");
    return window;
  };
  {
    auto window = open();
    TMonthWorkerDataEditor* panel = window->Panel();
    TFlowModelAbs* model = panel->GetModel();
    ASSERT_EQ(model->GetRowCount(), 31);
    ASSERT_NE(window->InfoPanel(), nullptr);
    TDataEditManager* info = window->InfoPanel()->GetBuffer();
    EXPECT_EQ(info->GetValueByName("leave_to_use")->GetInt64(), 20);
    EXPECT_EQ(info->GetValueByName("leave_used")->GetInt64(), 3);
    EXPECT_EQ(info->GetValueByName("leave_left")->GetInt64(), 17);
    const TCell leave = LineCell(panel, "date", "05.03 wt", "Montaż");
    const TCell friday = LineCell(panel, "date", "08.03 pt", "Montaż");
    const TCell symbol = LineCell(panel, "date", "07.03 cz", "Symbol");
    ASSERT_GE(leave.row, 0);
    ASSERT_GE(friday.row, 0);
    ASSERT_GE(symbol.row, 0);
    TFlowGridEditorDst* grid = panel->GetGrid();
    EXPECT_TRUE(grid->IsCellReadOnly(leave.col, leave.row));
    EXPECT_FALSE(grid->IsCellReadOnly(friday.col, friday.row));
    // A day's durations reach the norm: the sum is valid.
    grid->SetEditText(friday.col, friday.row, QStringLiteral("6"));
    const TCell packing = LineCell(panel, "date", "08.03 pt", "Pakowanie");
    grid->SetEditText(packing.col, packing.row, QStringLiteral("2"));
    EXPECT_EQ(panel->GetRowSums()->SumText(friday.row), "08:00");
    EXPECT_TRUE(panel->GetRowSums()->IsRowSumValid(friday.row));
    // A fourth day of leave typed: the figures follow before anything is saved.
    grid->SetEditText(symbol.col, symbol.row, QStringLiteral("U"));
    EXPECT_EQ(info->GetValueByName("leave_used")->GetInt64(), 4);
    EXPECT_EQ(info->GetValueByName("leave_left")->GetInt64(), 16);
    window->ConfirmFlow();
    EXPECT_EQ(window->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(Logged(QStringLiteral(R"("month_resolution":1)")), 1);
  }
  auto again = open();
  TMonthWorkerDataEditor* panel = again->Panel();
  EXPECT_EQ(Shown(panel, LineCell(panel, "date", "08.03 pt", "Montaż")), "06:00");
  EXPECT_EQ(Shown(panel, LineCell(panel, "date", "07.03 cz", "Symbol")), "U");
  EXPECT_EQ(again->InfoPanel()->GetBuffer()->GetValueByName("leave_used")->GetInt64(), 4);
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The strip shows the year's leave of the worker and month shown: another month of the year
// keeps the days taken in March, a day typed there adds to them, and a worker the server does
// not know leaves no figures of the one before.
TEST_F(FlowWindowsEndToEnd, TheLeaveFiguresAreThoseOfTheWorkerAndYearShown) {
  SignInTo(QStringLiteral("1010913"));
  auto window = TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, PlanDay());
  TDataDstAbs* worker = window->WorkerBuffer()->GetValueByName(QStringLiteral("worker_select"));
  // Tomasz Zając: on leave from the 4th to the 6th of March 2024.
  worker->SetText("14104");
  ASSERT_NE(window->InfoPanel(), nullptr);
  TDataEditManager* info = window->InfoPanel()->GetBuffer();
  const auto figures = [info] {
    QStringList shown;
    for (const char* name : {"leave_to_use", "leave_used", "leave_left"})
      shown << info->GetValueByName(name)->GetText();
    return shown;
  };
  EXPECT_EQ(figures(), (QStringList{"20", "3", "17"}));
  window->MonthEdit()->SetValue(202404);
  window->MonthChanged();
  ASSERT_EQ(window->Panel()->GetModel()->GetRowCount(), 30);
  EXPECT_EQ(figures(), (QStringList{"20", "3", "17"})) << "April keeps the days of March";
  TMonthWorkerDataEditor* panel = window->Panel();
  const TCell symbol = LineCell(panel, "date", "03.04 śr", "Symbol");
  ASSERT_GE(symbol.row, 0);
  panel->GetGrid()->SetEditText(symbol.col, symbol.row, QStringLiteral("U"));
  EXPECT_EQ(figures(), (QStringList{"20", "4", "16"}));
  panel->GetGrid()->SetEditText(symbol.col, symbol.row, QString());
  EXPECT_EQ(figures(), (QStringList{"20", "3", "17"}));
  window->InfoPanel()->SetWorkerId(0);
  window->InfoPanel()->LoadAbsenceData();
  EXPECT_EQ(figures(), (QStringList{"", "", ""}));
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsEndToEnd, TheWorkerLookupFillsItsPlaceOnTheTitleBarWithoutItsCaption) {
  SignInTo(QStringLiteral("1010913"));
  auto window = TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, PlanDay());
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QSize made = window->size();
  EXPECT_EQ(made.width(), screen.width() >= 1130 ? 930 : screen.width() - 200);
  window->move(0, 0);
  window->show();
  QCoreApplication::processEvents();
  // Shown, it keeps its width for the worker's figures beside the month, however narrow the
  // grid of days.
  EXPECT_EQ(window->size(), made);
  TSelectEditDst* lookup = window->WorkerLookup();
  ASSERT_NE(lookup, nullptr);
  ASSERT_NE(lookup->Edit(), nullptr);
  const int month = window->MonthEdit()->height();
  // Right to left on the title bar: the lookup 10 from the edge, 150 wide or as wide as the
  // worker's name needs, "pracownika " ending where it begins, the month 5 before the label.
  const int client = window->GetClientPanel()->width();
  const int width = window->WorkerHost()->width();
  EXPECT_GE(width, 150);
  EXPECT_EQ(window->WorkerHost()->geometry(), QRect(client - width - 10, 4, width, 40));
  EXPECT_EQ(window->WorkerLabel()->geometry().right() + 1, client - width - 10);
  EXPECT_EQ(window->MonthEdit()->parentWidget()->geometry().right() + 1 + 5,
            window->WorkerLabel()->x());
  EXPECT_FALSE(lookup->IsCaptionVisible());
  EXPECT_EQ(lookup->Decorator()->geometry(), QRect(0, 0, width, month + 6));
  EXPECT_EQ(lookup->Edit()->height(), month);
  EXPECT_EQ(lookup->Edit()->font().pointSize(), 12);
  EXPECT_TRUE(lookup->Decorator()->isVisible());
  // The first worker of the list is the one loaded.
  EXPECT_EQ(window->GetWorkerId(), window->Panel()->GetWorkerId());
  EXPECT_NE(window->GetWorkerId(), 0);
  EXPECT_FALSE(lookup->Edit()->text().isEmpty());
}

// The leave figures keep to their strip at the right of the month however the window is sized:
// the layout fills the panel, each caption stands above its figure and each figure's field
// spans the area between the insets, room for its text whole.
TEST_F(FlowWindowsEndToEnd, TheLeaveFiguresFollowTheirPanelAsTheWindowIsResized) {
  SignInTo(QStringLiteral("1010913"));
  auto window = TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, PlanDay());
  window->WorkerBuffer()->GetValueByName(QStringLiteral("worker_select"))->SetText("14104");
  // As on the screen of 1600 x 1000 the program is made for.
  window->SetContentSize(930, 1000 - 250);
  window->move(0, 0);
  window->show();
  QCoreApplication::processEvents();
  TWorkerInfoPanel* info = window->InfoPanel();
  ASSERT_NE(info, nullptr);
  QList<TEditComponentAbs*> fields;
  for (TPObject* made : info->GetBuffer()->GetComponents())
    if (auto* field = dynamic_cast<TEditComponentAbs*>(made)) fields.append(field);
  ASSERT_EQ(fields.size(), 3);
  const QSize made = window->size();
  const struct {
    const char* name;
    QSize grow;
  } sizes[] = {{"as made", {0, 0}}, {"larger", {120, 80}}, {"smaller", {-60, -50}}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    window->resize(made + size.grow);
    QCoreApplication::processEvents();
    const QWidget* client = window->GetClientPanel();
    EXPECT_EQ(info->geometry(), QRect(client->width() - 180, 0, 180, client->height()));
    const QList<QWidget*> layout = info->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(layout.size(), 1);
    EXPECT_EQ(layout.front()->geometry(), info->rect());
    int top = 0;
    for (TEditComponentAbs* field : fields) {
      SCOPED_TRACE(field->CaptionText().toStdString());
      const QRect caption(field->CaptionLabel()->mapTo(info, QPoint(0, 0)),
                          field->CaptionLabel()->size());
      const QRect value(field->MainControl()->mapTo(info, QPoint(0, 0)),
                        field->MainControl()->size());
      EXPECT_EQ(caption.left(), 10 + 2);
      EXPECT_LE(caption.right() + 1, 180 - 10);
      EXPECT_EQ(value.left(), 10);
      EXPECT_EQ(value.width(), 180 - 2 * 10);
      EXPECT_EQ(value.top(), caption.bottom() + 1 + 3);
      EXPECT_GT(caption.top(), top);
      top = value.bottom();
      const auto* edit = qobject_cast<const QLineEdit*>(field->MainControl());
      if (!edit) edit = field->MainControl()->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr) << field->MainControl()->metaObject()->className();
      EXPECT_FALSE(edit->text().isEmpty());
      QRect box = edit->rect().marginsRemoved(edit->contentsMargins());
      box = box.marginsRemoved(edit->textMargins());
      const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
      // The frame each side and the two pixels the edit keeps beside its text.
      EXPECT_GE(box.width() - 2 * frame - 4, edit->fontMetrics().horizontalAdvance(edit->text()))
          << edit->text().toStdString();
    }
    // Inside the strip every figure shows whole; the window's own edits are left out, the
    // worker's name being the title bar's business.
    const QStringList strip = CheckLayout(info);
    EXPECT_TRUE(strip.isEmpty()) << strip.join(QLatin1Char('\n')).toStdString();
    TLayoutCheckOptions options;
    options.EditTexts = false;
    const QStringList faults = CheckLayout(window.get(), options);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

TEST_F(FlowWindowsEndToEnd, TheBudgetLeavesTheTeamOutOfItsSumsAndRefusesANegativeAmount) {
  SignInTo(QStringLiteral("1010913"));
  const QString team = QStringLiteral("Zespół: Montaż");
  {
    auto budget = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14021, false, 7, PlanDay());
    EXPECT_FALSE(budget->IsFlowReadOnly());
    EXPECT_EQ(budget->windowTitle(), "Edycja budżetu");
    TRemoteFlowTaskDataEditor* panel = budget->Panel();
    ASSERT_EQ(panel->GetModel()->GetRowCount(), 6);
    const TCell teamJanuary = CellOf(panel, team, QStringLiteral("Styczeń"));
    const TCell anna = CellOf(panel, QStringLiteral("Anna Kowalczyk"), QStringLiteral("Styczeń"));
    ASSERT_EQ(teamJanuary.row, panel->GetGrid()->GetHeaderRowCount());
    EXPECT_EQ(Shown(panel, teamJanuary), Amount("42 000,00"));
    // 9 500 + 4 800 + 8 700 of the workers; the team's 42 000 is the plan they share.
    TColSumflowGrid* sums = panel->GetColSums();
    EXPECT_EQ(sums->GetCellValue(anna.col, 0)->GetDisplayTextPlain(), Amount("23 000,00"));
    panel->GetGrid()->SetEditText(anna.col, anna.row, QStringLiteral("5000"));
    EXPECT_EQ(sums->GetCellValue(anna.col, 0)->GetDisplayTextPlain(), Amount("28 000,00"));
    EXPECT_EQ(panel->GetRowSums()->SumText(anna.row), Amount("5 000,00"));

    const TCell ewa = CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("Luty"));
    panel->GetGrid()->SetEditText(ewa.col, ewa.row, QStringLiteral("-100"));
    dialogs.Expect(QStringLiteral("Kwota budżetu nie może być ujemna."), TModalResult::Ok);
    budget->ConfirmFlow();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_NE(budget->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(panel->GetGrid()->GetChangedValues().Count(), 2);
    panel->GetGrid()->SetEditText(ewa.col, ewa.row, QStringLiteral("4500"));
    budget->ConfirmFlow();
    EXPECT_EQ(budget->ModalResult(), ModalCode(TModalResult::Ok));
    EXPECT_EQ(Logged(QStringLiteral(R"("param_name":"budget","main_resource_def_id":14021)")), 2);
  }
  auto again = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14021, false, 7, PlanDay());
  TRemoteFlowTaskDataEditor* panel = again->Panel();
  EXPECT_EQ(
      Shown(panel, CellOf(panel, QStringLiteral("Anna Kowalczyk"), QStringLiteral("Styczeń"))),
      Amount("5 000,00"));
  EXPECT_EQ(Shown(panel, CellOf(panel, QStringLiteral("Ewa Lis"), QStringLiteral("Luty"))),
            Amount("4 500,00"));
  // View 8 has no team line and sums every line.
  auto all = TFormEditBudgetSheet::CreateBudgetSheet(nullptr, 14021, false, 8, PlanDay());
  EXPECT_EQ(all->Panel()->GetModel()->GetRowCount(), 5);
  EXPECT_FALSE(all->Panel()->GetModel()->SkipFirstLine);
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

// A read-only day is read, not written: its cell editors take no typing and nothing is put into
// its cells, so there is nothing to lose when it closes.
TEST_F(FlowWindowsEndToEnd, AReadOnlyDayTakesNoTyping) {
  SignInTo(QStringLiteral("1010913"));
  auto window = TTaskFlowEdit::CreateForDay(nullptr, true, 1, PlanDay());
  ASSERT_TRUE(window->IsFlowReadOnly());
  EXPECT_EQ(window->windowTitle(), "Edycja kadrowa w dniu  - tylko do odczytu");
  TRemoteFlowTaskDataEditor* panel = window->Panel();
  const TCell cell = CellOf(panel, QStringLiteral("Katarzyna Dudek"), QStringLiteral("Montaż"));
  ASSERT_GE(cell.col, 0);
  ASSERT_GE(cell.row, 0);
  TFlowGridEditorDst* grid = panel->GetGrid();
  grid->MoveCurrentCell(cell.col, cell.row, true, true);
  const QString before = Shown(panel, cell);
  // The keys go to the cell's editor where one stands over the cell, else to the grid.
  QWidget* editor = grid->CellEditors().isEmpty()
                        ? static_cast<QWidget*>(grid)
                        : grid->CellEditors().first()->MainControl()->focusProxy();
  ASSERT_NE(editor, nullptr);
  for (auto [key, text] : {std::pair{Qt::Key_4, "4"}, {Qt::Key_2, "2"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(editor, &release);
  }
  grid->EndCellEdit();
  EXPECT_EQ(Shown(panel, cell), before);
  grid->SetEditText(cell.col, cell.row, QStringLiteral("7"));
  EXPECT_EQ(Shown(panel, cell), before);
  EXPECT_EQ(grid->PasteText(QStringLiteral("3\t4")), 0);
  EXPECT_EQ(Shown(panel, cell), before);
  EXPECT_EQ(grid->GetChangedValues().Count(), 0);
  EXPECT_FALSE(panel->HasDataToSave());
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

// The invoices' window as the sheet's command sees it: the chosen rows, nothing else.
class TInvoiceWindow : public ICommandWindow {
public:
  qint64 OptionId() override { return 1004; }
  IContextWindow* ContextWindow() override { return nullptr; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override {}
  bool HasSelection() override { return true; }
  QList<TTableRowDstAbs*> AllGridRows() override { return Rows; }
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override {}
  void EndComponentUpdate() override {}
  void FullRefresh() override {}
  bool RefreshHostForm() override { return false; }
  void NotifyActRowChanged() override {}
  QList<TTableRowDstAbs*> Rows;
};

// The invoices' payment sheet loaded through its command, as the edit-sheet action loads it.
class TInvoiceSheet : public IEditSheetSource {
public:
  std::unique_ptr<TEditSheetDataModel> LoadSheet() override {
    TDataBaseDst* descriptor = TDataBaseDst::Instance();
    action.SetChildString(QStringLiteral("id_sys_command"), QStringLiteral("18510"));
    TGetEditSheetDefinitionCommand command(&action);
    if (!command.GetDefinition()) return nullptr;
    // The rows stay while any sheet made from them lives: its values are bound to them.
    tables.push_back(descriptor->GetTable(1004));
    TTableDst* table = tables.back().get();
    window.Rows.clear();
    for (qint64 id : {Company + 1, Company + 2})
      if (TTableRowDstAbs* row = table ? table->FindRowById(id) : nullptr) window.Rows.append(row);
    return TEditSheetDataModel::LoadForWindow(command, &window, window.Rows, table,
                                              QStringLiteral("invoice"));
  }
  std::vector<TTableRef> tables;
  TInvoiceWindow window;
  TSysActionDst action;
};

TEST_F(FlowWindowsEndToEnd, TheInvoicesSheetSendsEditedRowsAndTheServerKeepsThem) {
  SignInTo(QStringLiteral("1010913"));
  TInvoiceSheet source;
  auto sheet = TFormEditSheet::CreateForAction(nullptr, false, &source);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(source.window.Rows.size(), 2);
  TEditSheetDataEditor* panel = sheet->Panel();
  TFlowGridEditorDst* grid = panel->GetGrid();
  ASSERT_EQ(panel->GetModel()->GetRowCount(), 2);
  EXPECT_EQ(panel->GetModel()->GetDataCount(), 2);
  const int header = grid->GetHeaderRowCount();
  int notes = -1, due = -1;
  for (int col = 0; col < grid->ColCount(); ++col)
    if (TDataDefinition* definition = grid->GetHeaderDefinition(col, 0)) {
      if (definition->Title == "Uwagi") notes = col;
      if (definition->Title == "Termin płatności") due = col;
    }
  ASSERT_GE(notes, 0);
  ASSERT_GE(due, 0);
  // A due date typed into the second invoice's cell: a month after it was issued.
  TDataDstAbs* issued = source.window.Rows[1]->FindValue(QStringLiteral("doc_date"));
  ASSERT_NE(issued, nullptr);
  const QString dueText = DateToJsonText(std::floor(issued->GetDateTime()) + 30).left(10);
  grid->MoveCurrentCell(due, header + 1, true, true);
  grid->SetEditText(due, header + 1, dueText);
  EXPECT_EQ(grid->GetCellValue(due, header + 1)->GetString().left(10), dueText);
  grid->MoveCurrentCell(notes, header, true, true);
  const QString tooLong = QStringLiteral("Zapłata w dwóch ratach. ") + QString(480, u'x');
  QGuiApplication::clipboard()->setText(tooLong + QStringLiteral("\r\nKlient 'Nowak'\r\n"));
  Word key = 'V';
  sheet->FormKeyDown(key, ssCtrl);
  EXPECT_EQ(grid->GetChangedValues().Count(), 3);
  // Remarks over 500 characters are refused; the sheet stays with its edits.
  dialogs.Expect(QStringLiteral("mogą mieć najwyżej 500 znaków"), TModalResult::Ok);
  sheet->ConfirmSheet();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_NE(sheet->ModalResult(), ModalCode(TModalResult::Ok));
  EXPECT_EQ(grid->GetChangedValues().Count(), 3);
  grid->SetEditText(notes, header, QStringLiteral("Zapłata w dwóch ratach"));
  sheet->ConfirmSheet();
  EXPECT_EQ(sheet->ModalResult(), ModalCode(TModalResult::Ok));
  EXPECT_EQ(Logged(QStringLiteral(R"("edited_option":"invoice","edited_rows":[{"id":)")), 2);
  // Each value is the literal a where text holds, its quotes doubled once; the date is the one
  // typed, not the one the invoice had.
  EXPECT_EQ(Logged(QStringLiteral(R"("notes":"'Klient ''Nowak'''")")), 2);
  EXPECT_EQ(Logged(QStringLiteral(R"("notes":"'Zapłata w dwóch ratach'")")), 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("due_date":"'%1'")").arg(dueText)), 2);

  // The server keeps what the sheet sent: the next sheet's command reads it back.
  auto again = TFormEditSheet::CreateForAction(nullptr, false, &source);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Logged(QStringLiteral("Arkusz płatności faktur")), 2);
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
