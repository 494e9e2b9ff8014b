// The calendar grid offscreen with today pinned to 15 November 2011: grain arithmetic, the time
// line of every view, what a switch of views keeps, cell colours read from the painted grid,
// the first load on today's column whatever size the grid has then, one resized column resizing
// all, the where text of the period and the drop's parameters, and
// the drag handlers called directly (a cell marked while a row hovers, bands refused).

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "filters/ConditionFilters.h"
#include "foundation/JsonParser.h"
#include "foundation/libNumber.h"
#include "serverlink/Answers.h"
#include "ui/UITheme.h"
#include "views/CalendarGrid.h"
#include "views/CalendarTask.h"
#include "views/GridDrag.h"
#include "views/HierarchicalGrid.h"
#include "views/SchedulerModel.h"

namespace {

double Day(int year, int month, int day, int hour = 0, int minute = 0) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
         (hour * 60 + minute) / 1440.0;
}

TColor Sample(const QImage& picture, int x, int y) {
  const QRgb rgb = picture.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

const char* kDepartments = R"({"11001":{"id":11001,"nazwa":"Księgowość"},)"
                           R"("11003":{"id":11003,"nazwa":"Sprzedaż"}})";
const char* kEmployees = R"({"1":{"id":1,"nazwisko":"Nowak","dzial":"11003"},)"
                         R"("2":{"id":2,"nazwisko":"Kowalski","dzial":"11001"},)"
                         R"("3":{"id":3,"nazwisko":"Wiśniewski"}})";

class TOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

}  // namespace

class CalendarTest : public DataModelTest {
public:
  void SetUp() override {
    DataModelTest::SetUp();
    TSchedulerDst::SetToday(Day(2011, 11, 15, 10));
  }
  void TearDown() override {
    calendar.reset();
    window.reset();
    details.reset();
    masters.reset();
    TSchedulerDst::SetToday(0);
    DataModelTest::TearDown();
  }
  void Show(int width = 800, int height = 400,
            std::unique_ptr<TSchedulerDst> grid = std::make_unique<TSchedulerDst>()) {
    window = std::make_unique<QWidget>();
    window->resize(width, height);
    calendar = std::move(grid);
    calendar->setParent(window.get());
    calendar->setGeometry(0, 0, width, height);
    calendar->SetScrollBars(TScrollStyle::ssNone);
    window->show();
    QCoreApplication::processEvents();
  }
  // The captions of one header row, in order.
  QStringList Captions(int row) const {
    QStringList captions;
    for (TGridCellDecorator* decorator : *calendar->TimeLine())
      if (decorator->Row == row) captions << decorator->Cell->Caption;
    return captions;
  }
  QImage Picture() { return calendar->viewport()->grab().toImage(); }
  // The departments (masters) and their employees grouped by department (details), as the
  // calendar's bands of resources read them; answers the employees' table.
  TTableDst* BindBands(TTestDataBase* db) {
    TTableDst* departments = db->AddTable(5100, QString::fromUtf8(kDepartments));
    TTableDst* employees = db->AddTable(5000, QString::fromUtf8(kEmployees));
    masters = PMake<TDataBaseModelDst>(&masterOwner);
    masters->SetTable(departments, false, false);
    details = PMake<TDataBaseModelDst>(&detailOwner);
    details->SetTable(employees, false, false);
    details->SetGroupingField(employees->FindField(QStringLiteral("dzial")));
    return employees;
  }
  // The same over a dictionary of the employees' and departments' fields.
  TTableDst* MakeDepartmentsAndEmployees() {
    standIns.Install<IModelFilterFactory>(&filters);
    TTestDataBase* db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"5100":{"id":5100}})"),
        JsonObjectOf({FieldRowJson(100, 5000, QStringLiteral("nazwisko"), QStringLiteral("1")),
                      FieldRowJson(102, 5000, QStringLiteral("dzial"), QStringLiteral("1")),
                      FieldRowJson(111, 5100, QStringLiteral("nazwa"), QStringLiteral("1"))}));
    return BindBands(db);
  }

  // Tasks (option 6000) with their name, start, end and duration, and groups of tasks (6100)
  // with their name.
  TTestDataBase* MakeTasksAndGroups() {
    TTestDataBase* db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"6000":{"id":6000},"6100":{"id":6100}})"),
        JsonObjectOf({FieldRowJson(200, 6000, QStringLiteral("name"), QStringLiteral("1")),
                      FieldRowJson(201, 6000, QStringLiteral("date_from"), QStringLiteral("1")),
                      FieldRowJson(202, 6000, QStringLiteral("date_to"), QStringLiteral("1")),
                      FieldRowJson(203, 6000, QStringLiteral("duration"), QStringLiteral("1")),
                      FieldRowJson(210, 6100, QStringLiteral("name"), QStringLiteral("1"))}));
    return db;
  }

  // Tasks 1-3, "A" to "C", an hour each on 14.11.2011 with an hour between them.
  static TTableDst* AddThreeTasks(TTestDataBase* db) {
    return db->AddTable(
        6000, QStringLiteral(R"({"1":{"id":1,"name":"A","date_from":"2011-11-14 09:00:00",)"
                             R"("date_to":"2011-11-14 10:00:00"},)"
                             R"("2":{"id":2,"name":"B","date_from":"2011-11-14 11:00:00",)"
                             R"("date_to":"2011-11-14 12:00:00"},)"
                             R"("3":{"id":3,"name":"C","date_from":"2011-11-14 13:00:00",)"
                             R"("date_to":"2011-11-14 14:00:00"}})"));
  }

  TFilterModelFilters filters;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<TSchedulerDst> calendar;
  TOwner masterOwner, detailOwner;
  std::unique_ptr<TDataBaseModelDst> masters, details;
};

TEST_F(CalendarTest, GrainArithmeticOverMonthAndYearEnds) {
  using namespace SchedulerTime;
  struct TCase {
    const char* what;
    qint64 got;
    qint64 expected;
  } cases[] = {
      {"months from December to January, both counted",
       GrainCount(tgMonth, true, Day(2012, 1, 10), Day(2011, 12, 20)), 2},
      {"days of the period", GrainCount(tgDay, true, Day(2011, 12, 15), Day(2011, 10, 1)), 75},
      {"hours of the period", GrainCount(tgHour, true, Day(2011, 12, 15), Day(2011, 10, 1)), 1800},
      {"weeks, floor", GrainCount(tgWeek, false, Day(2011, 10, 20), Day(2011, 10, 1)), 2},
      {"week of the year over the year end", GrainNumber(tgWeek, Day(2012, 1, 1)), 52},
      {"Monday is 1", GrainNumber(tgDayOfWeek, Day(2011, 10, 3)), 1},
      {"a month added at the year end", qint64(AddGrains(tgMonth, 1, Day(2011, 12, 31))),
       qint64(Day(2012, 1, 31))},
      {"end of February 2012 (leap)", qint64(EndOfGrain(tgMonth, Day(2012, 2, 10))),
       qint64(Day(2012, 2, 29))},
      {"end of the week is Sunday", qint64(EndOfGrain(tgWeek, Day(2011, 12, 29))),
       qint64(Day(2012, 1, 1))},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_DOUBLE_EQ(FractionOfGrain(tgDay, Day(2011, 10, 1, 6)), 0.25);
  EXPECT_DOUBLE_EQ(FractionOfGrain(tgHour, Day(2011, 10, 1, 6, 30)), 0.5);
  EXPECT_TRUE(SamePeriod(tgDay, Day(2011, 10, 1, 1), Day(2011, 10, 1, 23)));
  EXPECT_FALSE(SamePeriod(tgDay, Day(2011, 10, 1, 23), Day(2011, 10, 2, 1)));
  double start = 0, end = 0;
  PeriodAround(Day(2011, 11, 15, 10), start, end);
  EXPECT_EQ(start, Day(2011, 10, 1));
  EXPECT_EQ(end, Day(2011, 12, 15));
  PeriodAround(Day(2012, 1, 3), start, end);
  EXPECT_EQ(start, Day(2011, 12, 1)) << "the month before reaches over the year end";
  EXPECT_EQ(end, Day(2012, 2, 15));
}

TEST_F(CalendarTest, EveryViewLaysOutItsTimeLine) {
  Show();
  struct TCase {
    int view;
    int columns;
    int headerRows;
    int width;
    QStringList firstRow;  // the first captions of the top row
    QStringList lastRow;   // the first captions of the finest row
  } cases[] = {
      {0, 1800, 2, 24, {"1 października (sobota)", "2 października (niedziela)"}, {"0", "1", "2"}},
      {1,
       75,
       2,
       60,
       {"Październik 2011", "Listopad 2011", "Grudzień 2011"},
       {"1 So", "2 Nd", "3 Pn"}},
      {2, 12, 3, 160, {"2011"}, {"39", "40", "41"}},
      {3, 3, 2, 200, {"2011"}, {"Październik", "Listopad", "Grudzień"}},
      {4, 0, 2, 100, {"15 listopada (wtorek)"}, {}},  // one cell at the current date, today
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.view);
    calendar->SetView(c.view);
    EXPECT_EQ(calendar->FixedRows(), c.headerRows);
    EXPECT_EQ(calendar->DefaultColWidth(), c.width);
    EXPECT_EQ(calendar->ColCount(), std::max(c.columns, 1));
    for (int row = 0; row < c.headerRows; ++row) EXPECT_EQ(calendar->GetRowHeights(row), 24);
    EXPECT_EQ(calendar->GetRowHeights(c.headerRows), 44);
    const QStringList top = Captions(0);
    EXPECT_EQ(top.mid(0, c.firstRow.size()), c.firstRow);
    EXPECT_EQ(Captions(c.headerRows - 1).mid(0, c.lastRow.size()), c.lastRow);
    // The cells of every header row cover the time columns exactly.
    for (int row = 0; row < c.headerRows && c.columns > 0; ++row) {
      int covered = 0;
      for (TGridCellDecorator* decorator : *calendar->TimeLine())
        if (decorator->Row == row) covered += decorator->Cell->ColSpan;
      EXPECT_EQ(covered, c.columns) << "row " << row;
    }
  }
  calendar->SetView(1);
  int december = -1;
  for (TGridCellDecorator* decorator : *calendar->TimeLine())
    if (decorator->Cell->Caption == QStringLiteral("Grudzień 2011"))
      december = decorator->Cell->ColSpan;
  EXPECT_EQ(december, 14) << "the period ends before 15 December";
  // Each date's column is the finest cell holding it.
  EXPECT_EQ(calendar->ColumnOfDate(Day(2011, 10, 3, 12)), 2);
  EXPECT_EQ(calendar->ColumnDate(2), Day(2011, 10, 3));
  calendar->SetView(2);
  EXPECT_EQ(calendar->ColumnOfDate(Day(2011, 10, 2, 23)), 0) << "the partial first week";
  EXPECT_EQ(calendar->ColumnOfDate(Day(2011, 10, 3)), 1);
}

TEST_F(CalendarTest, ASwitchOfViewsKeepsTheDataRows) {
  Show();
  calendar->SetView(2);
  calendar->SetRowCount(calendar->FixedRows() + 5);
  calendar->SetCurrentDataRow(2);
  calendar->SetView(1);
  EXPECT_EQ(calendar->RowCount(), 2 + 5);
  EXPECT_EQ(calendar->CurrentDataRow(), 2 + 2) << "the current resource stays the same";
  EXPECT_EQ(calendar->GetRowHeights(2), 44) << "the former header row is a data row";
  calendar->SetView(0);
  EXPECT_EQ(calendar->RowCount(), 2 + 5);
}

TEST_F(CalendarTest, CellColoursMarkWeekendsHolidaysAndTheCurrentRow) {
  Show(1200, 400);
  calendar->SetRowCount(calendar->FixedRows() + 3);
  calendar->SetCurrentDataRow(1);
  calendar->RepaintWholeGrid();
  QCoreApplication::processEvents();
  const QImage picture = Picture();
  auto at = [&](int col, int row) {
    const TRect cell = calendar->GetCellBounds(col, row);
    return Sample(picture, cell.Left + 5, cell.Top + 5);
  };
  const TColor current = TUIThemeFactory::GetTheme()->GetActRowGradientTop();
  struct TCase {
    const char* what;
    int col;
    int row;
    TColor expected;
  } cases[] = {
      {"Saturday on an ordinary row", 0, 4, 0xFBFBFB},
      {"Monday on an ordinary row", 2, 4, 0xFFFFFF},
      {"Monday on the current row", 2, 3, current},
      {"Saturday on the current row", 0, 3, TColor(DarkenColor(current, 10))},
  };
  for (const TCase& c : cases) EXPECT_EQ(at(c.col, c.row), c.expected) << c.what;
  // 1 November 2011 is a Tuesday and a public holiday.
  EXPECT_EQ(calendar->CellColor(31, 3), TColor(LightenColor(current, 7)));
  EXPECT_NE(calendar->CellColor(31, 3), current);
}

TEST_F(CalendarTest, TheFirstLoadOpensOnTodaysColumnWhateverSizeTheGridHasThen) {
  // Today, 15 November 2011, is the 46th day of the period that starts on 1 October.
  const int todayColumn = 45;
  // A window's calendar loads before its window gives it its size.
  calendar = std::make_unique<TSchedulerDst>();
  EXPECT_EQ(calendar->CurrentDate(), Day(2011, 11, 15)) << "the current date starts at today";
  calendar->resize(130, 200);
  calendar->Refresh();
  window = std::make_unique<QWidget>();
  window->resize(900, 400);
  calendar->setParent(window.get());
  calendar->setGeometry(0, 0, 900, 400);
  window->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(calendar->Col(), todayColumn);
  EXPECT_EQ(calendar->ColumnDate(calendar->Col()), Day(2011, 11, 15));
  EXPECT_EQ(calendar->LeftCol(), todayColumn) << "today's column is the first shown";
  // A reader hears the time line's captions over the column.
  EXPECT_EQ(calendar->AccessibleCellText(todayColumn, 0), QStringLiteral("Listopad 2011"));
  EXPECT_EQ(calendar->AccessibleCellText(todayColumn, 1), QStringLiteral("15 Wt"));
  calendar->resize(400, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(calendar->LeftCol(), todayColumn);
}

TEST_F(CalendarTest, AResourceMadeCurrentKeepsTodaysColumn) {
  TTableDst* employees = MakeDepartmentsAndEmployees();
  {
    Show();
    TDrawHierarchicalGridDst resources;
    resources.Model()->SetMasterModel(masters.get());
    resources.Model()->SetDetailModel(details.get());
    resources.ReloadModel();
    resources.RebuildModel();
    calendar->SetHierarchicalModel(resources.Model());
    // Every department closed: no cell can be current, the columns still open on today.
    calendar->Refresh();
    EXPECT_EQ(calendar->LeftCol(), 45);
    for (int i = 0; i <= resources.Model()->MasterCount(); ++i)
      resources.Model()->SetRowState(i, rsExpanded);
    resources.Model()->Rebuild();
    calendar->UpdateRowCount();
    // An employee made current on the left: his row in today's column, which stays in view.
    resources.Model()->SetDetailActRow(employees->FindRowById(1));
    // Bands at data rows 0, 2 and 4 ("Księgowość", "Sprzedaż", "Pozostałe"): Nowak is row 3.
    EXPECT_EQ(calendar->Row(), calendar->FixedRows() + 3);
    EXPECT_EQ(calendar->Col(), 45);
    EXPECT_EQ(calendar->LeftCol(), 45);
    calendar->SetHierarchicalModel(nullptr);
    calendar.reset();
  }
}

TEST_F(CalendarTest, OneResizedColumnResizesAll) {
  Show();
  calendar->SetColWidths(5, 83);
  for (int col : {0, 4, 5, 6, 74}) EXPECT_EQ(calendar->GetColWidths(col), 83) << col;
  calendar->SetView(0);
  EXPECT_EQ(calendar->GetColWidths(100), 24) << "a new view takes its own width";
}

TEST_F(CalendarTest, ThePeriodsWhereTextAndTheDropsParameters) {
  EXPECT_EQ(TSchedulerModel::PeriodCondition(Day(2011, 10, 1), Day(2011, 12, 15)),
            QStringLiteral("date_from < '2011-12-15'and date_from >= '2011-10-01'"));
  struct TCase {
    const char* what;
    std::function<void(TDropCommandParameters&)> fill;
    QString expected;
  } cases[] = {
      {"every member",
       [](TDropCommandParameters& p) {
         p.RowId = 8589934593;
         p.SourceOptionId = 1008;
         p.SourceResourceDefinitionId = 2;
         p.Date = Day(2011, 11, 3, 9, 30);
         p.TargetResourceRowId = 17;
         p.ResourceDefinitionId = 1;
         p.Phantom = true;
         p.RowJson = QStringLiteral("{\"name\":\"O \\\"A\\\"\"}");
         p.TargetTaskId = 44;
       },
       QStringLiteral("\"row_id\":8589934593,\"option_id\":1008,\"option_id_res_def\":2,"
                      "\"act_date\":'2011-11-03 09:30:00',\"main_resource_id\":17,"
                      "\"main_resource_def_id\":1,\"is_phantom\":1,"
                      "\"row_data\":{\"name\":\"O \\\"A\\\"\"},\"target_task_id\":44")},
      {"zeros and empties left out, a whole day as a date",
       [](TDropCommandParameters& p) {
         p.RowId = 5;
         p.Date = Day(2011, 11, 3);
         p.ResourceDefinitionId = 1;
       },
       QStringLiteral("\"row_id\":5,\"act_date\":'2011-11-03',\"main_resource_def_id\":1")},
  };
  for (const TCase& c : cases) {
    TDropCommandParameters parameters;
    c.fill(parameters);
    TDropCommand command;
    command.SetParameters(parameters);
    EXPECT_EQ(command.GetParams(), c.expected) << c.what;
  }
  TRemoveTaskCommand remove;
  remove.SetParameters(44, 1);
  EXPECT_EQ(remove.GetParams(), QStringLiteral("\"target_task_id\":44,\"main_resource_def_id\":1"));
  EXPECT_EQ(remove.GetCommandName(), QStringLiteral("remove_task_command"));
  EXPECT_EQ(TDropCommand().GetCommandId(), (qint64(2) << 32) + 3);
}

TEST_F(CalendarTest, TheRefusalTextNamesTheOperationCodeAndReason) {
  TAnswer answer;
  answer.success = false;
  answer.msg_code = QStringLiteral("REFUSED");
  answer.msg = QStringLiteral("Zadanie jest już wykonane.");
  EXPECT_EQ(TSchedulerModel::FailureText(&answer, QStringLiteral("na kalendarzu")),
            QStringLiteral("Operacja na kalendarzu zakończona niepowodzeniem<br>Kod: REFUSED<br>"
                           "Powód: Zadanie jest już wykonane.<br>"));
  answer.success = true;
  EXPECT_EQ(TSchedulerModel::FailureText(&answer, QStringLiteral("na kalendarzu")), QString());
}

TEST_F(CalendarTest, AbsencesAreToldByTheirNames) {
  struct TCase {
    const char* name;
    bool absence;
  } cases[] = {{"Urlop wypoczynkowy", true}, {"URLOP", true},
               {"Nieobecność", true},        {"Zwolnienie chorobowe", true},
               {"Delegacja Kraków", true},   {"Spotkanie", false}};
  for (const TCase& c : cases)
    EXPECT_EQ(IsAbsenceName(QString::fromUtf8(c.name)), c.absence) << c.name;
}

// A chained task's pieces go where the day's other tasks leave room: the free slot at a cursor.
TEST(FreeSlotTest, TheSlotStartsPastWhatHoldsTheCursorAndEndsAtTheNextStart) {
  constexpr qint64 h = 3600000;
  struct TCase {
    const char* what;
    std::vector<std::pair<qint64, qint64>> taken;
    qint64 cursor;
    qint64 start, end;
  } cases[] = {
      {"an empty day", {}, 0, 0, 24 * h},
      {"up to the next start", {{8 * h, 9 * h}}, 0, 0, 8 * h},
      {"a task starting at the cursor", {{8 * h, 9 * h}}, 8 * h, 9 * h, 24 * h},
      {"a task holding the cursor", {{8 * h, 9 * h}}, 8 * h + h / 2, 9 * h, 24 * h},
      {"tasks one after the other", {{9 * h, 10 * h}, {8 * h, 9 * h}}, 8 * h, 10 * h, 24 * h},
      {"between two tasks", {{8 * h, 9 * h}, {12 * h, 13 * h}}, 9 * h, 9 * h, 12 * h},
      {"an empty span holds nothing", {{10 * h, 10 * h}}, 10 * h, 10 * h, 24 * h},
      {"the rest of the day taken", {{20 * h, 24 * h}}, 20 * h, 24 * h, 24 * h},
  };
  for (const TCase& c : cases) {
    const TFreeSlot slot = FindFreeSlot(c.taken, c.cursor, 24 * h);
    EXPECT_EQ(slot.Start, c.start) << c.what;
    EXPECT_EQ(slot.End, c.end) << c.what;
  }
}

// A date's milliseconds round as std::llround rounds them: halves away from zero on both sides
// of day 0, near and past the largest exact whole, and at every half millisecond of a day.
TEST(CalendarMsTest, DatesRoundToMillisecondsAsLlroundDoes) {
  const double ms = 86400000.0;
  std::vector<double> dates = {
      0,         0.5 / ms, -0.5 / ms, 1.5 / ms,          -1.5 / ms, 40850.375,
      -1.25,     1e-9,     -1e-9,     46000.999999999,   4e15 / ms, -4e15 / ms,
      5e15 / ms, 1e300,    -1e300,    0.4999999999 / ms, 2.5 / ms,  -2.4999999 / ms};
  for (int i = -4000; i <= 4000; ++i) dates.push_back(40850 + i / (2 * ms));
  for (double date : dates) EXPECT_EQ(DateToMs(date), std::llround(date * ms)) << date;
}

namespace {

// The task lists of a model, one line a group: its resource and row, the group row's id and
// name or its kind, then each task's row id, dates, duration and name.
QString Describe(const TSchedulerModel& model) {
  QStringList lines;
  for (const auto& [resource, list] : model.TaskLists())
    for (int g = 0; g < list->Count(); ++g) {
      TScheduleTaskGroup* group = list->Group(g);
      QString line = QString::number(resource) + u' ';
      line += group->HasGroupRow()
                  ? QStringLiteral("group %1 \"%2\"").arg(group->GetGroupId()).arg(group->GetName())
              : group->IsChained() ? QStringLiteral("chained")
                                   : QStringLiteral("single");
      line += QStringLiteral(" %1..%2")
                  .arg(group->GetDateFrom(), 0, 'f', 6)
                  .arg(group->GetDateTo(), 0, 'f', 6);
      std::vector<TScheduleTaskData*> tasks;
      if (group->ChainedTask()) tasks.push_back(group->ChainedTask());
      for (int t = 0; t < group->Count(); ++t) tasks.push_back(group->Task(t));
      for (TScheduleTaskData* task : tasks)
        line += QStringLiteral(" | %1 k%2 %3..%4 %5 \"%6\"")
                    .arg(task->GetRow()->GetRowId())
                    .arg(task->GetTaskKind())
                    .arg(task->GetDateFrom(), 0, 'f', 6)
                    .arg(task->GetDateTo(), 0, 'f', 6)
                    .arg(task->GetDuration())
                    .arg(task->GetName());
      lines << line;
    }
  return lines.join(u'\n');
}

}  // namespace

namespace {

// Tasks (6000) with their resources, group (6100) and prototype (6200), whose definition (6300)
// tells the task type: prototype 5 makes a chained task, 6 an ordinary one. With bands, the
// options of the employees (5000) and their departments (5100) too, whose tables are left out.
void AddTaskTablesOfKinds(TTestDataBase* db, bool withBands = false) {
  const QString rel = QStringLiteral(R"("id_sys_option-rel":%1)");
  QStringList bandFields;
  if (withBands)
    bandFields << FieldRowJson(100, 5000, QStringLiteral("nazwisko"), QStringLiteral("1"))
               << FieldRowJson(102, 5000, QStringLiteral("dzial"), QStringLiteral("1"))
               << FieldRowJson(111, 5100, QStringLiteral("nazwa"), QStringLiteral("1"));
  db->LoadDictionary(
      QStringLiteral(R"({"6000":{"id":6000},"6100":{"id":6100},"6200":{"id":6200},)"
                     R"("6300":{"id":6300}%1})")
          .arg(withBands ? QStringLiteral(R"(,"5000":{"id":5000},"5100":{"id":5100})") : QString()),
      JsonObjectOf(
          bandFields +
          QStringList{FieldRowJson(200, 6000, QStringLiteral("name"), QStringLiteral("1")),
                      FieldRowJson(201, 6000, QStringLiteral("date_from"), QStringLiteral("1")),
                      FieldRowJson(202, 6000, QStringLiteral("date_to"), QStringLiteral("1")),
                      FieldRowJson(203, 6000, QStringLiteral("duration"), QStringLiteral("1")),
                      FieldRowJson(204, 6000, QStringLiteral("resources"), QStringLiteral("1")),
                      FieldRowJson(205, 6000, QStringLiteral("id_task_group"), QStringLiteral("10"),
                                   rel.arg(6100)),
                      FieldRowJson(206, 6000, QStringLiteral("id_task_prototype"),
                                   QStringLiteral("10"), rel.arg(6200)),
                      FieldRowJson(210, 6100, QStringLiteral("name"), QStringLiteral("1")),
                      FieldRowJson(220, 6200, QStringLiteral("id_task_definition"),
                                   QStringLiteral("10"), rel.arg(6300)),
                      FieldRowJson(230, 6300, QStringLiteral("id_sys_const_list-task_type"),
                                   QStringLiteral("1"))}));
  db->AddTable(6100, QStringLiteral(R"({"1":{"id":1,"name":"Spotkanie \"Zespołu\""},)"
                                    R"("2":{"id":2,"name":"Narada"}})"));
  db->AddTable(6200, QStringLiteral(R"({"5":{"id":5,"id_task_definition":7},)"
                                    R"("6":{"id":6,"id_task_definition":8}})"));
  db->AddTable(6300,
               QStringLiteral(R"({"7":{"id":7,"id_sys_const_list-task_type":"433791696905"},)"
                              R"("8":{"id":8,"id_sys_const_list-task_type":"433791696897"}})"));
}

}  // namespace

// The tasks of a period placed from rows the select answer keeps as text are those placed from
// the same rows read at once, and what they show, on awkward rows: escapes and Polish letters,
// keys in capitals or twice, null, empty and absent members, huge ids, the resource of the
// calendar's definition among others, groups by day and chained tasks.
TEST_F(CalendarTest, TasksOfRowsKeptAsTextArePlacedAsTheRowsReadAtOnce) {
  TTestDataBase* db = MakeDataBase();
  AddTaskTablesOfKinds(db);
  const QByteArray on = R"("resources":[{"resource":1,"id_resource_definition":1}])";
  const QByteArray answer =
      "{"
      // escapes and Polish letters in the name
      R"("1":{"id":1,"name":"Zażółć \"gęślą\" jaźń\\\n\u0141\u00f3d\u017a","date_from":"2011-11-03 09:00:00","date_to":"2011-11-03 11:30:00","duration":"9000000",)" +
      on +
      "},"
      // the calendar's resource after another definition's, and a member beside it
      R"("2":{"id":2,"name":"Druga","date_from":"2011-11-04 13:15:00","date_to":"2011-11-04 14:00:00","resources":[{"resource":7,"id_resource_definition":2},{"id_resource_definition":1,"hours":"2","resource":2},{"resource":3,"id_resource_definition":1}]},)"
      // keys in capitals
      R"("3":{"ID":3,"NAME":"Wielkie","Date_From":"2011-11-05 08:00:00","DATE_TO":"2011-11-05 09:00:00","RESOURCES":[{"RESOURCE":2,"ID_RESOURCE_DEFINITION":1}]},)"
      // keys twice: the row's last value counts
      R"("4":{"id":4,"name":"Pierwsza","date_from":"2011-11-06 08:00:00","date_to":"2011-11-06 09:00:00",)" +
      on +
      R"(,"name":"Ostatnia","date_from":"2011-11-07 10:00:00"},)"
      // null, empty and absent members
      R"("5":{"id":5,"name":"","date_from":"2011-11-08 08:00:00","date_to":null,"duration":null,)" +
      on +
      "},"
      R"("6":{"id":6,"date_from":"2011-11-08",)" +
      on +
      "},"
      R"("7":{"id":7,"name":"Bez dat",)" +
      on +
      "},"
      // no resource of the calendar's definition, an empty list, a null one, none
      R"("8":{"id":8,"name":"Obcy","date_from":"2011-11-09 08:00:00","resources":[{"resource":1,"id_resource_definition":2}]},)"
      R"("9":{"id":9,"name":"Pusty","date_from":"2011-11-09 08:00:00","resources":[]},)"
      R"("10":{"id":10,"name":"Null","date_from":"2011-11-09 08:00:00","resources":null},)"
      R"("11":{"id":11,"name":"Brak","date_from":"2011-11-09 08:00:00"},)"
      // a huge resource id
      R"("12":{"id":12,"name":"Daleki","date_from":"2011-11-10 08:00:00","date_to":"2011-11-10 09:00:00","resources":[{"resource":8589936592123,"id_resource_definition":1}]},)"
      // groups: two of one group on a day, one of it on another, another group, a missing one
      // (on two days), and the first group on another resource
      R"("13":{"id":13,"name":"A","date_from":"2011-11-14 12:00:00","date_to":"2011-11-14 12:30:00","id_task_group":1,)" +
      on +
      "},"
      R"("14":{"id":14,"name":"B","date_from":"2011-11-14 09:00:00","date_to":"2011-11-14 10:30:00","id_task_group":"1",)" +
      on +
      "},"
      R"("15":{"id":15,"name":"C","date_from":"2011-11-15 09:00:00","date_to":"2011-11-15 10:00:00","id_task_group":1,)" +
      on +
      "},"
      R"("16":{"id":16,"name":"D","date_from":"2011-11-14 09:00:00","date_to":"2011-11-14 10:00:00","id_task_group":2,)" +
      on +
      "},"
      R"("17":{"id":17,"name":"E","date_from":"2011-11-14 15:00:00","date_to":"2011-11-14 16:00:00","id_task_group":99,)" +
      on +
      "},"
      R"("21":{"id":21,"name":"F","date_from":"2011-11-15 15:00:00","date_to":"2011-11-15 16:00:00","id_task_group":99,)" +
      on +
      "},"
      R"("22":{"id":22,"name":"G","date_from":"2011-11-14 11:00:00","date_to":"2011-11-14 12:00:00","id_task_group":1,"resources":[{"resource":2,"id_resource_definition":1}]},)"
      // a chained task, a task of a prototype of another kind, a prototype not found
      R"("18":{"id":18,"name":"Łańcuch","date_from":"2011-11-16 00:00:00","date_to":"2011-11-16 10:00:00","duration":"36000000","id_task_prototype":5,)" +
      on +
      "},"
      R"("19":{"id":19,"name":"Zwykły","date_from":"2011-11-16 08:00:00","date_to":"2011-11-16 09:00:00","id_task_prototype":6,)" +
      on +
      "},"
      R"("20":{"id":20,"name":"Nieznany","date_from":"2011-11-16 11:00:00","date_to":"2011-11-16 12:00:00","id_task_prototype":77,)" +
      on +
      "},"
      // the last member, after rows of the same keys: closers, keys and escapes in a text of
      // the resources
      R"("23":{"id":23,"name":"Ucieczka","date_from":"2011-11-04 15:00:00","date_to":"2011-11-04 16:00:00","resources":[{"resource":7,"id_resource_definition":2,"uwagi":"\"}],\"resources\":[{\"resource\":5\\"},{"resource":2,"id_resource_definition":1}]}})";

  standIns.Install<IModelFilterFactory>(&filters);
  THierarchicalModel resources;
  resources.SetResourceDefinitionId(1);
  TOwner keptOwner, atOnceOwner;
  QString described[2];
  std::unique_ptr<TTableDst> tables[2];
  for (int kept = 0; kept < 2; ++kept) {
    SCOPED_TRACE(kept ? "kept" : "at once");
    tables[kept] = PMake<TTableDst>();
    tables[kept]->SetSysOption(db->GetSysOption(6000));
    if (kept)
      ASSERT_TRUE(TJsonParser::ParseUtf8(answer, tables[kept].get()));
    else
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), tables[kept].get()));
    ASSERT_EQ(tables[kept]->GetRowCount(), 23);
    EXPECT_EQ(tables[kept]->GetRow(0)->HasDeferredMembers(), kept == 1);
    auto tasks = PMake<TDataBaseModelDst>(kept ? &keptOwner : &atOnceOwner);
    tasks->SetTable(tables[kept].get(), false, false);
    TSchedulerModel model;
    model.SetHierarchicalModel(&resources);
    model.SetTaskModel(tasks.get());
    model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
    described[kept] = Describe(model);
    // Read again, the same.
    model.BuildTaskLists();
    EXPECT_EQ(Describe(model), described[kept]);
    tasks.reset();
  }
  EXPECT_EQ(described[1].toStdString(), described[0].toStdString());
  // Resource, group and span; each task's id, kind, dates (days since 1899-12-30), duration and
  // name.
  const char* const expected[] = {
      "1 single 40850.375000..40850.479167 | 1 k0 40850.375000..40850.479167 9000000 "
      "\"Zażółć \"gęślą\" jaźń\\\r\nŁódź\"",
      R"(1 single 40854.416667..40853.375000 | 4 k0 40854.416667..40853.375000 0 "Ostatnia")",
      R"(1 single 40855.333333..0.000000 | 5 k0 40855.333333..0.000000 0 "")",
      R"(1 single 40855.000000..0.000000 | 6 k0 40855.000000..0.000000 0 "")",
      R"(1 single 0.000000..0.000000 | 7 k0 0.000000..0.000000 0 "Bez dat")",
      R"(1 group 1 "Spotkanie "Zespołu"" 40861.375000..40861.520833 | )"
      R"(13 k0 40861.500000..40861.520833 0 "A" | 14 k0 40861.375000..40861.437500 0 "B")",
      R"(1 group 1 "Spotkanie "Zespołu"" 40862.375000..40862.416667 | )"
      R"(15 k0 40862.375000..40862.416667 0 "C")",
      R"(1 group 2 "Narada" 40861.375000..40861.416667 | 16 k0 40861.375000..40861.416667 0 "D")",
      R"(1 single 40861.625000..40861.666667 | 17 k0 40861.625000..40861.666667 0 "E")",
      R"(1 single 40862.625000..40862.666667 | 21 k0 40862.625000..40862.666667 0 "F")",
      R"(1 chained 40863.000000..40863.416667 | )"
      R"(18 k4 40863.000000..40863.416667 36000000 "Łańcuch")",
      R"(1 single 40863.333333..40863.375000 | 19 k0 40863.333333..40863.375000 0 "Zwykły")",
      R"(1 single 40863.458333..40863.500000 | 20 k0 40863.458333..40863.500000 0 "Nieznany")",
      R"(2 single 40851.552083..40851.583333 | 2 k0 40851.552083..40851.583333 0 "Druga")",
      R"(2 single 40852.333333..40852.375000 | 3 k0 40852.333333..40852.375000 0 "Wielkie")",
      R"(2 group 1 "Spotkanie "Zespołu"" 40861.458333..40861.500000 | )"
      R"(22 k0 40861.458333..40861.500000 0 "G")",
      R"(2 single 40851.625000..40851.666667 | 23 k0 40851.625000..40851.666667 0 "Ucieczka")",
      R"(8589936592123 single 40857.333333..40857.375000 | )"
      R"(12 k0 40857.333333..40857.375000 0 "Daleki")",
  };
  QStringList lines;
  for (const char* line : expected) lines << QString::fromUtf8(line);
  EXPECT_EQ(described[1].toStdString(), lines.join(u'\n').toStdString());
}

// A period makes one of each a task (two decorators): each stays within the pool's 64-byte class.
static_assert(sizeof(TScheduleTaskData) <= 64 && sizeof(TScheduleTaskGroup) <= 64 &&
              sizeof(TChildCellRegion) <= 64 && sizeof(TCellRegionDecorator) <= 64);

// A task deleted from the calendar takes its task alone: the others keep their groups, spans,
// chains and texts, a group goes with its last task, and the regions over what is left are
// coloured as chained pieces or tasks by their groups.
TEST_F(CalendarTest, ARemovedTaskRowTakesItsTaskAlone) {
  TTestDataBase* db = MakeDataBase();
  AddTaskTablesOfKinds(db);
  const QByteArray on = R"("resources":[{"resource":1,"id_resource_definition":1}])";
  const QByteArray answer =
      "{"
      R"("13":{"id":13,"name":"A","date_from":"2011-11-14 12:00:00","date_to":"2011-11-14 12:30:00","id_task_group":1,)" +
      on +
      "},"
      R"("14":{"id":14,"name":"B","date_from":"2011-11-14 09:00:00","date_to":"2011-11-14 10:30:00","id_task_group":1,)" +
      on +
      "},"
      R"("18":{"id":18,"name":"Łańcuch","date_from":"2011-11-16 00:00:00","date_to":"2011-11-16 10:00:00","duration":"36000000","id_task_prototype":5,)" +
      on +
      "},"
      R"("19":{"id":19,"name":"Zwykły","date_from":"2011-11-16 08:00:00","date_to":"2011-11-16 09:00:00","id_task_prototype":6,)" +
      on +
      "},"
      R"("22":{"id":22,"name":"G","date_from":"2011-11-14 11:00:00","date_to":"2011-11-14 12:00:00","id_task_group":1,"resources":[{"resource":2,"id_resource_definition":1}]}})";
  const char* const group13and14 =
      R"(1 group 1 "Spotkanie "Zespołu"" 40861.375000..40861.520833 | )"
      R"(13 k0 40861.500000..40861.520833 0 "A" | 14 k0 40861.375000..40861.437500 0 "B")";
  const char* const group14 = R"(1 group 1 "Spotkanie "Zespołu"" 40861.375000..40861.437500 | )"
                              R"(14 k0 40861.375000..40861.437500 0 "B")";
  const char* const chained18 =
      R"(1 chained 40863.000000..40863.416667 | 18 k4 40863.000000..40863.416667 36000000 "Łańcuch")";
  const char* const single19 =
      R"(1 single 40863.333333..40863.375000 | 19 k0 40863.333333..40863.375000 0 "Zwykły")";
  const char* const group22 = R"(2 group 1 "Spotkanie "Zespołu"" 40861.458333..40861.500000 | )"
                              R"(22 k0 40861.458333..40861.500000 0 "G")";
  struct TCase {
    const char* name;
    // The task row removed; 0: a row of the group table, which no task is.
    qint64 removed;
    std::vector<const char*> expected;
  } const cases[] = {
      {"a single task", 19, {group13and14, chained18, group22}},
      {"one of a group's two tasks", 13, {group14, chained18, single19, group22}},
      {"the chained task", 18, {group13and14, single19, group22}},
      {"the only task of a group on another resource", 22, {group13and14, chained18, single19}},
      {"a row no task is", 0, {group13and14, chained18, single19, group22}},
  };
  standIns.Install<IModelFilterFactory>(&filters);
  THierarchicalModel resources;
  resources.SetResourceDefinitionId(1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOwner owner;
    std::unique_ptr<TTableDst> table = PMake<TTableDst>();
    table->SetSysOption(db->GetSysOption(6000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, table.get()));
    auto tasks = PMake<TDataBaseModelDst>(&owner);
    tasks->SetTable(table.get(), false, false);
    TSchedulerModel model;
    model.SetHierarchicalModel(&resources);
    model.SetTaskModel(tasks.get());
    model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
    TTableRowDstAbs* row =
        c.removed ? table->FindRowById(c.removed) : db->Table(6100)->FindRowById(1);
    ASSERT_NE(row, nullptr);
    model.RemoveTaskRow(row);
    QStringList lines;
    for (const char* line : c.expected) lines << QString::fromUtf8(line);
    EXPECT_EQ(Describe(model).toStdString(), lines.join(u'\n').toStdString());
    for (const auto& [resource, list] : model.TaskLists())
      for (int g = 0; g < list->Count(); ++g) {
        TScheduleTaskGroup* group = list->Group(g);
        TCellRegion region(group);
        TChildCellRegion piece(&region,
                               group->ChainedTask() ? group->ChainedTask() : group->Task(0), 0, 1);
        EXPECT_EQ(piece.IsChained(), group->IsChained());
        EXPECT_EQ(piece.GetColor(), group->IsChained() ? kChainedPieceColor : kTaskColor);
        for (int i = 0; i < region.GetChildCount(); ++i)
          EXPECT_EQ(region.Child(i)->GetColor(), kTaskColor) << i;
      }
    tasks.reset();
  }
}

// Rows kept as text whose members' texts differ in one byte anywhere, or in their size alone,
// read each text as its own (as many as the rows hold, and again once known): the tasks are
// placed, grouped, chained and last as the same rows read at once place them, and so again
// when the next build is of another resource definition. A chained task's duration read with
// its row follows the row once the row's values are made and changed.
TEST_F(CalendarTest, KeptTextsThatDifferInOneByteReadAsTheirOwn) {
  TTestDataBase* db = MakeDataBase();
  AddTaskTablesOfKinds(db);
  const auto cycle = [](int row, std::initializer_list<const char*> texts) {
    return QByteArray(texts.begin()[size_t(row) % texts.size()]);
  };
  // A row's start and end differ in the tens of their seconds alone; neighbours differ in one
  // digit of the day, the hour, the minute or the second. Some rows write the day alone or no
  // seconds (texts of other sizes).
  const auto date = [](int row, int second) -> QByteArray {
    if (row % 7 == 3) return R"("2011-11-14")";
    if (row % 7 == 5) return R"("2011-11-14 10:)" + QByteArray::number(second) + '"';
    return QStringLiteral(R"("2011-11-%1 %2:%3:%4")")
        .arg(11 + row % 3)
        .arg(10 + row / 3 % 3)
        .arg(10 + row / 9 % 3)
        .arg(second + row / 27 % 3)
        .toUtf8();
  };
  QByteArray answer = "{";
  constexpr int kRows = 120;
  for (int row = 1; row <= kRows; ++row) {
    const QByteArray id = QByteArray::number(row);
    if (row > 1) answer += ',';
    answer += '"' + id + R"(":{"id":)" + id + R"(,"name":"T)" + id + R"(","date_from":)" +
              date(row, 10) + R"(,"date_to":)" + date(row, 40) + R"(,"duration":)" +
              cycle(row, {"3600000", "3600001", R"("3600000")", "36000000", "7", "null", "0"}) +
              R"(,"id_task_group":)" + cycle(row, {"null", "1", "2", R"("1")", "99"}) +
              R"(,"id_task_prototype":)" + cycle(row, {"5", "6", R"("5")", "77"}) +
              R"(,"resources":)" +
              cycle(row, {R"([{"resource":1,"id_resource_definition":1}])",
                          R"([{"resource":2,"id_resource_definition":1}])",
                          R"([{"resource":1,"id_resource_definition":2}])",
                          R"([{"resource":11,"id_resource_definition":1}])",
                          R"([{"resource":1,"id_resource_definition":1,"x":1}])",
                          R"([{"resource":3,"id_resource_definition":1}])"}) +
              "}";
  }
  answer += "}";

  standIns.Install<IModelFilterFactory>(&filters);
  THierarchicalModel resources;
  resources.SetResourceDefinitionId(1);
  TOwner owners[2];
  // By the calendar's resource definition 1, then 2 (a build after another reads anew).
  QString described[2][2];
  for (int kept = 0; kept < 2; ++kept) {
    SCOPED_TRACE(kept ? "kept" : "at once");
    resources.SetResourceDefinitionId(1);
    auto table = PMake<TTableDst>();
    table->SetSysOption(db->GetSysOption(6000));
    if (kept)
      ASSERT_TRUE(TJsonParser::ParseUtf8(answer, table.get()));
    else
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), table.get()));
    ASSERT_EQ(table->GetRowCount(), kRows);
    EXPECT_EQ(table->GetRow(0)->HasDeferredMembers(), kept == 1);
    auto tasks = PMake<TDataBaseModelDst>(&owners[kept]);
    tasks->SetTable(table.get(), false, false);
    TSchedulerModel model;
    model.SetHierarchicalModel(&resources);
    model.SetTaskModel(tasks.get());
    model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
    // Each group's own duration beside its tasks': a chained one lays its pieces out by it.
    const auto describe = [&](int placedRows) {
      QString text = Describe(model);
      int placed = 0;
      for (const auto& [resource, list] : model.TaskLists())
        for (int g = 0; g < list->Count(); ++g) {
          TScheduleTaskGroup* group = list->Group(g);
          text += QStringLiteral("\n%1 lasts %2").arg(g).arg(group->GetDuration());
          placed += group->Count() + (group->ChainedTask() ? 1 : 0);
        }
      EXPECT_EQ(placed, placedRows);
      return text;
    };
    // Rows 2, 8, 14, ... name definition 2's resource, the rest definition 1's.
    described[kept][0] = describe(kRows - kRows / 6);
    resources.SetResourceDefinitionId(2);
    model.BuildTaskLists();
    described[kept][1] = describe(kRows / 6);
    if (kept) {
      for (int definition = 0; definition < 2; ++definition)
        EXPECT_EQ(described[1][definition].toStdString(), described[0][definition].toStdString());
      resources.SetResourceDefinitionId(1);
      model.BuildTaskLists();
      // A chained task whose row's values are made, then changed: its duration is the row's.
      TScheduleTaskGroup* chained = nullptr;
      for (const auto& [resource, list] : model.TaskLists())
        for (int g = 0; g < list->Count() && !chained; ++g)
          if (list->Group(g)->ChainedTask() && list->Group(g)->GetDuration() == 3600000)
            chained = list->Group(g);
      ASSERT_NE(chained, nullptr);
      TTableRowDstAbs* row = chained->ChainedTask()->GetRow();
      TDataDstAbs* duration = row->FindValue(QStringLiteral("duration"));
      ASSERT_NE(duration, nullptr);
      EXPECT_FALSE(row->HasDeferredMembers());
      EXPECT_EQ(chained->GetDuration(), 3600000);
      duration->SetInt64(5400000);
      EXPECT_EQ(chained->GetDuration(), 5400000);
    }
    tasks.reset();
  }
}

// Dates of rows kept as text read as the rows' own values read them, to the last bit, whether
// the fields are dates or plain texts: across a month, a year, leap days and the changes of
// daylight-saving time, a task ending before it starts, the day alone, day 0 and before it,
// other forms the values read, and texts that are no dates. The first row holds no dates.
TEST_F(CalendarTest, KeptDatesReadAsTheRowsValuesReadThem) {
  const auto at = [](int year, int month, int day, int hour, int minute, int second) {
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
           double(hour * 3600 + minute * 60 + second) / 86400.0;
  };
  const struct {
    const char* from;
    const char* to;
    double fromDay, toDay;
  } rows[] = {
      {nullptr, nullptr, 0, 0},
      {"2026-01-31 23:59:59", "2026-02-01 00:00:00", at(2026, 1, 31, 23, 59, 59),
       at(2026, 2, 1, 0, 0, 0)},
      {"2025-12-31 22:00:00", "2026-01-01 02:00:00", at(2025, 12, 31, 22, 0, 0),
       at(2026, 1, 1, 2, 0, 0)},
      {"2024-02-29 08:00:00", "2024-03-01 08:00:01", at(2024, 2, 29, 8, 0, 0),
       at(2024, 3, 1, 8, 0, 1)},
      {"2026-03-29 01:30:00", "2026-03-29 03:30:00", at(2026, 3, 29, 1, 30, 0),
       at(2026, 3, 29, 3, 30, 0)},
      {"2026-10-25 02:30:00", "2026-10-25 02:15:00", at(2026, 10, 25, 2, 30, 0),
       at(2026, 10, 25, 2, 15, 0)},
      {"1900-02-28 12:00:00", "1900-03-01 00:00:00", at(1900, 2, 28, 12, 0, 0),
       at(1900, 3, 1, 0, 0, 0)},
      {"2000-02-29", "2000-03-01", at(2000, 2, 29, 0, 0, 0), at(2000, 3, 1, 0, 0, 0)},
      {"1899-12-30 06:00:00", "1899-12-29 12:00:00", 0.25, -0.5},
      {"1899-12-30 00:00:00", "9999-12-31 23:59:59", 0, at(9999, 12, 31, 23, 59, 59)},
      {"2026-11-19T10:00:00", "2026-11-19 10:00", at(2026, 11, 19, 10, 0, 0),
       at(2026, 11, 19, 10, 0, 0)},
      // Days differing in their last byte, a middle one, their first one alone.
      {"2026-11-19 09:00:00", "2026-11-19 11:00:00", at(2026, 11, 19, 9, 0, 0),
       at(2026, 11, 19, 11, 0, 0)},
      {"2026-11-18 13:00:00", "2026-11-28 15:30:00", at(2026, 11, 18, 13, 0, 0),
       at(2026, 11, 28, 15, 30, 0)},
      {"3026-11-28 08:00:00", "2026-11-28 23:59:59", at(3026, 11, 28, 8, 0, 0),
       at(2026, 11, 28, 23, 59, 59)},
      {"2023-02-29 10:00:00", "1900-02-29 10:00:00", 0, 0},
      {"2026-1a-01 10:00:00", "2026-11-19 1:00:00", 0, at(2026, 11, 19, 1, 0, 0)},
      {"2026-11-20 08:00:00", "2026-11-20 8:00:00", at(2026, 11, 20, 8, 0, 0),
       at(2026, 11, 20, 8, 0, 0)},
      {"2026-11-19 10:0a:00", "2026-11-19 10:00:5Ä", 0, 0},
      {"2026-11-19 24:00:00", "2026-11-19 10:60:00", 0, 0},
      {"2026-13-01 10:00:00", "2026-00-01 10:00:00", 0, 0},
      {"2026-11-00 10:00:00", "0000-01-01 10:00:00", 0, 0},
  };
  QByteArray answer = "{";
  for (size_t i = 0; i < std::size(rows); ++i) {
    const QByteArray id = QByteArray::number(qsizetype(i) + 1);
    answer += (i ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"name":"T)" + id + '"';
    if (rows[i].from)
      answer += R"(,"date_from":")" + QByteArray(rows[i].from) + R"(","date_to":")" +
                QByteArray(rows[i].to) + '"';
    answer += R"(,"resources":[{"resource":1,"id_resource_definition":1}]})";
  }
  answer += '}';

  std::unique_ptr<TDomainDstAbs> dates = PMake<TDateDomain>();
  const auto plainDomains = domains.field;
  domains.field = [&](const QString& key) -> TDomainDstAbs* {
    return key == QLatin1String("77") ? dates.get() : plainDomains(key);
  };
  standIns.Install<IModelFilterFactory>(&filters);
  THierarchicalModel resources;
  resources.SetResourceDefinitionId(1);
  // Option 6000's dates are date values, 6001's plain ones.
  TTestDataBase* db = MakeDataBase();
  QStringList fields;
  for (const qint64 option : {6000, 6001}) {
    const QString domain = option == 6000 ? QStringLiteral("77") : QStringLiteral("1");
    fields << FieldRowJson(option * 10, option, QStringLiteral("name"), QStringLiteral("1"))
           << FieldRowJson(option * 10 + 1, option, QStringLiteral("date_from"), domain)
           << FieldRowJson(option * 10 + 2, option, QStringLiteral("date_to"), domain)
           << FieldRowJson(option * 10 + 3, option, QStringLiteral("resources"),
                           QStringLiteral("1"));
  }
  db->LoadDictionary(QStringLiteral(R"({"6000":{"id":6000},"6001":{"id":6001}})"),
                     JsonObjectOf(fields));
  for (const qint64 option : {6000, 6001}) {
    SCOPED_TRACE(option);
    for (int kept = 0; kept < 2; ++kept) {
      SCOPED_TRACE(kept ? "kept" : "at once");
      TOwner owner;
      auto table = PMake<TTableDst>();
      table->SetSysOption(db->GetSysOption(option));
      if (kept)
        ASSERT_TRUE(TJsonParser::ParseUtf8(answer, table.get()));
      else
        ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), table.get()));
      auto tasks = PMake<TDataBaseModelDst>(&owner);
      tasks->SetTable(table.get(), false, false);
      TSchedulerModel model;
      model.SetHierarchicalModel(&resources);
      model.SetTaskModel(tasks.get());
      model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
      const TScheduleTaskList* list = model.FindTaskList(1);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->Count(), int(std::size(rows)));
      for (int g = 0; g < list->Count(); ++g) {
        const TScheduleTaskData* task = list->Group(g)->Task(0);
        const size_t row = size_t(task->GetRow()->GetRowId() - 1);
        ASSERT_LT(row, std::size(rows));
        SCOPED_TRACE(rows[row].from ? rows[row].from : "no dates");
        // The first row's values are made as the model takes its table.
        if (row > 0) {
          EXPECT_EQ(task->AnswersFromText(), kept == 1);
        }
        EXPECT_EQ(task->GetDateFrom(), rows[row].fromDay);
        EXPECT_EQ(task->GetDateTo(), rows[row].toDay);
      }
      tasks.reset();
    }
  }
  domains.field = plainDomains;
}

namespace {

// References found through the layout-row cache of their row's table, as the program's are.
class TCachedReferenceDomain : public TTestDomain {
public:
  TCachedReferenceDomain() : TTestDomain(vkPlain, dkForeignKey) {}
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    auto* value = PNew<TIDFKData>();
    value->SetDefinition(definition);
    return value;
  }
};

// The owner of the task model, which reads the answer into the table the model makes for the
// period, kept as text or at once, under the window's layout-row cache.
class TAnsweringOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst* table) override {
    table->SetTableLayoutCache(Cache);
    if (Kept)
      EXPECT_TRUE(TJsonParser::ParseUtf8(Answer, table));
    else
      EXPECT_TRUE(TJsonParser::Parse(QString::fromUtf8(Answer), table));
    Read = table;
    Deferred = table->GetRowCount() > 0 && table->GetRow(0)->HasDeferredMembers();
  }
  QByteArray Answer;
  bool Kept = false;
  TCacheLayoutTable* Cache = nullptr;
  TTableDst* Read = nullptr;
  bool Deferred = false;
};

}  // namespace

// Tasks (option 10,000,000, not held whole) whose group (+1) and prototype (+2) rows, and the
// prototypes' definitions (+3), come from the server through the window's layout-row cache.
class CalendarReferencesTest : public DescriptorTest {
protected:
  static constexpr qint64 Tasks = 10000000;
  void SetUp() override {
    DescriptorTest::SetUp();
    auto previous = domains.field;
    domains.field = [this, previous](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("77")) return &references;
      return previous(key);
    };
    const auto rel = [](qint64 option) {
      return QStringLiteral("\"id_sys_option-rel\":%1").arg(option);
    };
    AddOption(Tasks, QStringLiteral("zadanie"));
    AddOption(Tasks + 1, QStringLiteral("grupa"));
    AddOption(Tasks + 2, QStringLiteral("wzorzec"));
    AddOption(Tasks + 3, QStringLiteral("definicja"));
    qint64 field = 500;
    for (const char* name : {"name", "date_from", "date_to", "duration", "resources"})
      AddField(++field, Tasks, QLatin1String(name));
    AddField(++field, Tasks, QStringLiteral("id_task_group"), 77, rel(Tasks + 1));
    AddField(++field, Tasks, QStringLiteral("id_task_prototype"), 77, rel(Tasks + 2));
    AddField(++field, Tasks + 1, QStringLiteral("name"));
    AddField(++field, Tasks + 2, QStringLiteral("id_task_definition"), 77, rel(Tasks + 3));
    AddField(++field, Tasks + 3, QStringLiteral("id_sys_const_list-task_type"));
    Load();
  }

  TCachedReferenceDomain references;
  TFilterModelFilters filters;
};

// The group and prototype rows of a period's tasks are read with one select per option whether
// the rows are kept as text or read at once, and sort the tasks as those rows say: groups by
// day, a chained task by its prototype's definition.
TEST_F(CalendarReferencesTest, TheTasksGroupAndPrototypeRowsComeInOneSelectPerOption) {
  const QByteArray on = R"("resources":[{"resource":1,"id_resource_definition":1}])";
  const QByteArray answer =
      "{"
      R"("1":{"id":1,"name":"A","date_from":"2011-11-14 12:00:00","date_to":"2011-11-14 12:30:00","id_task_group":1,)" +
      on +
      "},"
      R"("2":{"id":2,"name":"B","date_from":"2011-11-14 09:00:00","date_to":"2011-11-14 10:00:00","id_task_group":"1",)" +
      on +
      "},"
      R"("3":{"id":3,"name":"C","date_from":"2011-11-15 09:00:00","date_to":"2011-11-15 10:00:00","id_task_group":2,"id_task_prototype":6,)" +
      on +
      "},"
      R"("4":{"id":4,"name":"Łańcuch","date_from":"2011-11-16 00:00:00","date_to":"2011-11-16 10:00:00","duration":"36000000","id_task_prototype":5,)" +
      on +
      "},"
      R"("5":{"id":5,"name":"Zwykły","date_from":"2011-11-16 08:00:00","date_to":"2011-11-16 09:00:00","id_task_prototype":6,)" +
      on +
      "},"
      R"("6":{"id":6,"name":"Brak","date_from":"2011-11-17 08:00:00","date_to":"2011-11-17 09:00:00","id_task_prototype":"6",)" +
      on +
      "},"
      R"("7":{"id":7,"name":"Obcy","date_from":"2011-11-17 08:00:00","id_task_group":1,"resources":[{"resource":1,"id_resource_definition":2}]}})";
  // Every option's select is answered with the rows of all three: each finds its own by id.
  const QString related =
      QStringLiteral(R"({"1":{"id":1,"name":"Narada"},"2":{"id":2,"name":"Zespół"},)"
                     R"("5":{"id":5,"id_task_definition":7},"6":{"id":6,"id_task_definition":8},)"
                     R"("7":{"id":7,"id_sys_const_list-task_type":"433791696905"},)"
                     R"("8":{"id":8,"id_sys_const_list-task_type":"433791696897"}})");
  standIns.Install<IModelFilterFactory>(&filters);
  THierarchicalModel resources;
  resources.SetResourceDefinitionId(1);
  QString described[2];
  int selects[2] = {0, 0};
  for (int kept = 0; kept < 2; ++kept) {
    SCOPED_TRACE(kept ? "kept" : "at once");
    TCacheLayoutTable* cache = CreateCacheLayoutTable();
    TAnsweringOwner owner;
    owner.Answer = answer;
    owner.Kept = kept == 1;
    owner.Cache = cache;
    TTableDst table;
    table.SetSysOption(descriptor->GetSysOption(Tasks));
    for (int i = 0; i < 4; ++i) Answer(related);
    auto tasks = PMake<TDataBaseModelDst>(&owner);
    tasks->SetTable(&table, false, false);
    TSchedulerModel model;
    model.SetHierarchicalModel(&resources);
    model.SetTaskModel(tasks.get());
    const int before = Requests();
    model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
    selects[kept] = Requests() - before;
    ASSERT_NE(owner.Read, nullptr);
    ASSERT_EQ(owner.Read->GetRowCount(), 7);
    EXPECT_EQ(owner.Deferred, kept == 1);
    described[kept] = Describe(model);
    // Read again from the rows fetched, without a request.
    model.BuildTaskLists();
    EXPECT_EQ(Requests(), before + selects[kept]);
    EXPECT_EQ(Describe(model), described[kept]);
    EXPECT_FALSE(IsCollectingRowIds());
    tasks.reset();
    RemoveCacheLayoutTable(cache);
  }
  EXPECT_EQ(selects[0], 3);
  EXPECT_EQ(selects[1], selects[0]);
  const char* const expected[] = {
      R"(1 group 1 "Narada" 40861.375000..40861.520833 | )"
      R"(1 k0 40861.500000..40861.520833 0 "A" | 2 k0 40861.375000..40861.416667 0 "B")",
      R"(1 group 2 "Zespół" 40862.375000..40862.416667 | 3 k0 40862.375000..40862.416667 0 "C")",
      R"(1 chained 40863.000000..40863.416667 | 4 k4 40863.000000..40863.416667 36000000 "Łańcuch")",
      R"(1 single 40863.333333..40863.375000 | 5 k0 40863.333333..40863.375000 0 "Zwykły")",
      R"(1 single 40864.333333..40864.375000 | 6 k0 40864.333333..40864.375000 0 "Brak")",
  };
  QStringList lines;
  for (const char* line : expected) lines << QString::fromUtf8(line);
  EXPECT_EQ(described[0].toStdString(), lines.join(u'\n').toStdString());
  EXPECT_EQ(described[1].toStdString(), described[0].toStdString());
}

// As bands open and close, in any order, each resource's tasks lie on its row, and the tasks of
// a resource out of view on none.
TEST_F(CalendarTest, TasksFollowTheirResourcesRowsAsBandsOpenAndClose) {
  standIns.Install<IModelFilterFactory>(&filters);
  TTestDataBase* db = MakeDataBase();
  db->LoadDictionary(
      QStringLiteral(R"({"5000":{"id":5000},"5100":{"id":5100},"6000":{"id":6000}})"),
      JsonObjectOf({FieldRowJson(100, 5000, QStringLiteral("nazwisko"), QStringLiteral("1")),
                    FieldRowJson(102, 5000, QStringLiteral("dzial"), QStringLiteral("1")),
                    FieldRowJson(111, 5100, QStringLiteral("nazwa"), QStringLiteral("1")),
                    FieldRowJson(200, 6000, QStringLiteral("name"), QStringLiteral("1")),
                    FieldRowJson(201, 6000, QStringLiteral("date_from"), QStringLiteral("1")),
                    FieldRowJson(202, 6000, QStringLiteral("date_to"), QStringLiteral("1")),
                    FieldRowJson(204, 6000, QStringLiteral("resources"), QStringLiteral("1"))}));
  BindBands(db);
  // Two tasks of each employee on two days, and one of a resource no band holds; the rows of
  // one resource do not come together.
  QStringList rows;
  int id = 0;
  for (int day : {3, 4})
    for (int resource : {1, 2, 3, 9}) {
      ++id;
      rows << QStringLiteral(R"("%1":{"id":%1,"name":"Z%1","date_from":"2011-11-0%2 09:00:00",)"
                             R"("date_to":"2011-11-0%2 10:00:00","resources":[{"resource":%3,)"
                             R"("id_resource_definition":1}]})")
                  .arg(id)
                  .arg(day)
                  .arg(resource);
    }
  TTableDst* tasks = db->AddTable(6000, u'{' + rows.join(u',') + u'}');
  TOwner taskOwner;
  auto taskModel = PMake<TDataBaseModelDst>(&taskOwner);
  taskModel->SetTable(tasks, false, false);
  TDrawHierarchicalGridDst resources;
  resources.Model()->SetMasterModel(masters.get());
  resources.Model()->SetDetailModel(details.get());
  resources.Model()->SetResourceDefinitionId(1);
  resources.ReloadModel();
  resources.RebuildModel();
  TSchedulerModel model;
  model.SetHierarchicalModel(resources.Model());
  model.SetTaskModel(taskModel.get());
  model.SetPeriod(Day(2011, 10, 1), Day(2011, 12, 15));
  // The same tasks on a calendar, both days in view: its regions in view are found by an index
  // of their cells, which a band opened or closed must not leave behind.
  Show(900, 400);
  calendar->SetHierarchicalModel(resources.Model());
  calendar->Model()->SetTaskModel(taskModel.get());
  calendar->Refresh();
  // Each task's row as it lies, and the row of its resource in the bands as they stand.
  int placed = 0;
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    std::map<qint64, int> rowOf;
    for (int i = 0; i < resources.Model()->GetRowCount(); ++i) {
      const TRowData data = resources.Model()->GetRowData(i);
      if (!data.Master && data.Row) rowOf[data.Row->GetRowId()] = i;
    }
    int seen = 0;
    // The task of each row expected in view, at its grid row.
    std::map<qint64, int> expectedShown;
    for (const auto& [resource, list] : model.TaskLists())
      for (int g = 0; g < list->Count(); ++g)
        for (int t = 0; t < list->Group(g)->Count(); ++t) {
          ++seen;
          const auto row = rowOf.find(resource);
          EXPECT_EQ(list->Group(g)->Task(t)->GetResourceId(), resource);
          EXPECT_EQ(list->Group(g)->Task(t)->GetRowIndex(), row == rowOf.end() ? -1 : row->second)
              << resource;
          placed += row != rowOf.end();
          if (row != rowOf.end())
            expectedShown[list->Group(g)->Task(t)->GetRow()->GetRowId()] =
                row->second + calendar->FixedRows();
        }
    EXPECT_EQ(seen, 8);
    calendar->UpdateRowCount();
    calendar->AssignRows();
    calendar->SetTopLeft(calendar->ColumnOfDate(Day(2011, 11, 3)), calendar->FixedRows());
    calendar->LayoutRegions();
    std::map<qint64, int> shown;
    for (int i = 0; i < calendar->GetRegionCount(); ++i) {
      TCellRegionDecorator* decorator = calendar->GetRegionDecorator(i);
      if (!decorator->Visible) continue;
      for (TCellRegionDecorator* child : decorator->Children) {
        auto* piece = static_cast<TChildCellRegion*>(child->Region.get());
        TCellRange cells;
        piece->GetCells(cells);
        shown[piece->Task()->GetRow()->GetRowId()] = cells.Top;
      }
    }
    EXPECT_EQ(shown, expectedShown);
  };
  model.AssignRows();
  check("all closed");
  const struct {
    int master;
    TRowState state;
  } steps[] = {{2, rsExpanded},  {0, rsExpanded}, {1, rsExpanded}, {0, rsCollapsed},
               {2, rsCollapsed}, {0, rsExpanded}, {2, rsExpanded}, {1, rsCollapsed}};
  for (const auto& step : steps) {
    resources.Model()->SetRowState(step.master, step.state);
    resources.Model()->Rebuild();
    model.AssignRows();
    check(
        (std::to_string(step.master) + (step.state == rsExpanded ? " opened" : " closed")).c_str());
  }
  EXPECT_GT(placed, 20);
  calendar->SetHierarchicalModel(nullptr);
  calendar.reset();
}

// A band's tasks show, once it opens, what they show when the period is read with the band
// open: whatever the order bands open and close in and the views chosen between, every task lies
// on its employee's row over the same columns and shares of them, chained tasks go around the
// others of their day in their order, and the points over piled tasks find the same task.
TEST_F(CalendarTest, ABandOpenedLaterShowsWhatAReadWithItOpenShows) {
  standIns.Install<IModelFilterFactory>(&filters);
  TTestDataBase* db = MakeDataBase();
  AddTaskTablesOfKinds(db, true);
  BindBands(db);
  // Of each employee, and of a resource no band holds, on two days: a pile of three tasks (two
  // of them in one place), a group of two and two chained tasks, the second laid out around the
  // first; the rows of one resource do not come together.
  QStringList rows;
  std::map<qint64, qint64> resourceOf;
  const auto add = [&](int resource, const QString& day, const char* from, const char* to,
                       const char* more = "") {
    const qint64 id = qint64(rows.size()) + 1;
    resourceOf[id] = resource;
    rows << QStringLiteral(R"("%1":{"id":%1,"name":"Z%1","date_from":"%2 %3","date_to":"%2 %4",)"
                           R"(%5"resources":[{"resource":%6,"id_resource_definition":1}]})")
                .arg(id)
                .arg(day, QLatin1String(from), QLatin1String(to), QLatin1String(more))
                .arg(resource);
  };
  const char* const group = R"("id_task_group":1,)";
  for (const QString& day : {QStringLiteral("2011-11-03"), QStringLiteral("2011-11-04")})
    for (int kind = 0; kind < 4; ++kind)
      for (int resource : {3, 1, 9, 2}) {
        if (kind == 0) {
          add(resource, day, "09:00:00", "11:00:00");
          add(resource, day, "09:00:00", "11:00:00");
          add(resource, day, "10:00:00", "12:00:00");
        } else if (kind == 1) {
          add(resource, day, "12:00:00", "12:30:00", group);
          add(resource, day, "13:00:00", "13:30:00", group);
        } else {
          add(resource, day, "00:00:00", kind == 2 ? "10:00:00" : "04:00:00",
              kind == 2 ? R"("duration":"36000000","id_task_prototype":5,)"
                        : R"("duration":"14400000","id_task_prototype":5,)");
        }
      }
  TOwner taskOwner;
  auto taskModel = PMake<TDataBaseModelDst>(&taskOwner);
  taskModel->SetTable(db->AddTable(6000, u'{' + rows.join(u',') + u'}'), false, false);
  TDrawHierarchicalGridDst resources;
  THierarchicalModel* bands = resources.Model();
  bands->SetMasterModel(masters.get());
  bands->SetDetailModel(details.get());
  bands->SetResourceDefinitionId(1);
  resources.ReloadModel();
  resources.RebuildModel();
  Show(900, 400);
  calendar->SetHierarchicalModel(bands);
  calendar->Model()->SetTaskModel(taskModel.get());

  // The grid row of each task whose employee's band is open, and of each task a region shows.
  const auto expectRows = [&](const std::string& step) {
    SCOPED_TRACE(step);
    std::map<qint64, int> rowOf;
    for (int i = 0; i < bands->GetRowCount(); ++i) {
      const TRowData data = bands->GetRowData(i);
      if (!data.Master && data.Row) rowOf[data.Row->GetRowId()] = i + calendar->FixedRows();
    }
    std::map<qint64, int> expected, shown;
    for (const auto& [id, resource] : resourceOf)
      if (rowOf.count(resource)) expected[id] = rowOf[resource];
    for (int i = 0; i < calendar->GetRegionCount(); ++i) {
      TCellRegionDecorator* decorator = calendar->GetRegionDecorator(i);
      if (!decorator->Region->IsVisible()) continue;
      for (TCellRegionDecorator* child : decorator->Children) {
        TCellRange cells;
        child->Region->GetCells(cells);
        shown[static_cast<TChildCellRegion*>(child->Region.get())->Task()->GetRow()->GetRowId()] =
            cells.Top;
      }
    }
    EXPECT_EQ(shown, expected);
  };
  // Every region in order with its row, columns and shares, its pieces after bars; then the
  // task under each of the points along two lines of every cell in view.
  const auto shown = [&] {
    calendar->SetTopLeft(calendar->ColumnOfDate(Day(2011, 11, 3)), calendar->FixedRows());
    calendar->LayoutRegions();
    const auto place = [](TCellRegionAbs* region) {
      TCellRange cells;
      region->GetCells(cells);
      return QStringLiteral("%1:%2..%3 %4..%5")
          .arg(cells.Top)
          .arg(cells.Left)
          .arg(cells.Right)
          .arg(double(region->GetStartPercent()), 0, 'f', 4)
          .arg(double(region->GetEndPercent()), 0, 'f', 4);
    };
    QStringList lines;
    for (int i = 0; i < calendar->GetRegionCount(); ++i) {
      TCellRegionDecorator* decorator = calendar->GetRegionDecorator(i);
      QString line = place(decorator->Region.get());
      for (TCellRegionDecorator* child : decorator->Children)
        line +=
            QStringLiteral(" | %1 ").arg(
                static_cast<TChildCellRegion*>(child->Region.get())->Task()->GetRow()->GetRowId()) +
            place(child->Region.get());
      lines << line;
    }
    QStringList hits;
    for (int row = calendar->FixedRows(); row < calendar->RowCount(); ++row)
      for (int col = calendar->LeftCol();
           col < calendar->ColCount() &&
           calendar->GetCellBounds(col, row).Left < calendar->viewport()->width();
           ++col) {
        const TRect cell = calendar->GetCellBounds(col, row);
        for (int x = cell.Left; x < cell.Right; x += 2)
          for (const int y : {cell.Top + 8, cell.Bottom - 8}) {
            auto* piece = dynamic_cast<TChildCellRegion*>(calendar->FindRegionAt(x, y));
            hits << (piece ? QString::number(piece->Task()->GetRow()->GetRowId())
                           : QStringLiteral("-"));
          }
      }
    return (lines.join(u'\n') + u'\n' + hits.join(u' ')).toStdString();
  };
  struct TCase {
    const char* name;
    // Bands toggled (0-2) and views chosen (10 + the view) in turn; the bands still closed then
    // open last.
    std::vector<int> steps;
  } const cases[] = {
      {"every band in order", {0, 1, 2}},
      {"the last band first", {2, 1, 0}},
      {"a band opened, closed and opened again", {1, 1, 2, 1}},
      {"the hourly view before any band opens", {10, 0, 2}},
      {"views switched between the bands", {1, 10, 2, 12, 0, 13}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int master = 0; master <= bands->MasterCount(); ++master)
      bands->SetRowState(master, rsCollapsed);
    calendar->SetView(1);
    calendar->Refresh();
    expectRows("all closed");
    for (const int step : c.steps) {
      if (step >= 10)
        calendar->SetView(step - 10);
      else
        bands->SetRowState(step, bands->GetRowState(step) == rsExpanded ? rsCollapsed : rsExpanded);
      expectRows("step " + std::to_string(step));
    }
    for (int master = 0; master <= bands->MasterCount(); ++master)
      bands->SetRowState(master, rsExpanded);
    expectRows("all open");
    const std::string opened = shown();
    calendar->Refresh();
    expectRows("read with all open");
    EXPECT_EQ(opened, shown());
  }
  EXPECT_EQ(bands->MasterCount(), 2);
  calendar->SetHierarchicalModel(nullptr);
  calendar.reset();
}

TEST_F(CalendarTest, DragHandlersMarkTheCellAndRefuseBands) {
  TTableDst* employees = MakeDepartmentsAndEmployees();
  {
    Show();
    TDrawHierarchicalGridDst resources;
    resources.Model()->SetMasterModel(masters.get());
    resources.Model()->SetDetailModel(details.get());
    resources.ReloadModel();
    resources.RebuildModel();
    for (int i = 0; i <= resources.Model()->MasterCount(); ++i)
      resources.Model()->SetRowState(i, rsExpanded);
    resources.Model()->Rebuild();
    calendar->SetHierarchicalModel(resources.Model());
    calendar->UpdateRowCount();
    // Bands at data rows 0, 2 and 4 ("Księgowość", "Sprzedaż", "Pozostałe").
    ASSERT_EQ(calendar->RowCount(), 2 + 6);

    TOptionDragObject* drag = TOptionDragObject::NewDragObject();
    drag->Rows.append(employees->FindRowById(3));
    bool accept = false;
    calendar->DragOver(drag, 0, 0, TDragState::Enter, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(calendar->DropMode(), TDropMode::Cell) << "a row of no resource marks cells";
    const double dateBefore = calendar->CurrentDate();
    struct TCase {
      int col;
      int row;
      bool accepted;
    } moves[] = {{3, 3, true}, {4, 2, false}, {5, 5, true}, {6, 6, false}};
    for (const TCase& m : moves) {
      const TRect cell = calendar->GetCellBounds(m.col, m.row);
      calendar->DragOver(drag, cell.Left + 3, cell.Top + 3, TDragState::Move, accept);
      EXPECT_EQ(accept, m.accepted) << m.col << "," << m.row;
      if (m.accepted) {
        EXPECT_EQ(calendar->DropHoverCell(), (TCellCoord{m.col, m.row}));
      }
    }
    EXPECT_EQ(calendar->CurrentDate(), dateBefore) << "the date stays while a row is dragged";
    calendar->RepaintWholeGrid();
    QCoreApplication::processEvents();
    const QImage picture = Picture();
    const TRect hovered = calendar->GetCellBounds(5, 5);
    EXPECT_EQ(Sample(picture, hovered.Left + 5, hovered.Top + 5), TColor(0xCAEEFF));
    EXPECT_EQ(Sample(picture, hovered.Left, hovered.Top + 5), TColor(0x38BEFF));
    calendar->DragOver(drag, -1, -1, TDragState::Leave, accept);
    EXPECT_EQ(calendar->DropMode(), TDropMode::None);
    EXPECT_EQ(calendar->DropHoverCell(), (TCellCoord{-1, -1}));
    calendar->SetHierarchicalModel(nullptr);
    calendar.reset();
  }
}

namespace {

// A calendar that counts the task regions it paints.
class TCountingCalendar : public TSchedulerDst {
public:
  void DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) override {
    ++Painted;
    TSchedulerDst::DrawRegion(aRect, aRegion);
  }
  int Painted = 0;
};

}  // namespace

// Tasks piled on one another in a cell are drawn over each other in their order, so that only
// what lies on top shows: however many lie in a cell, a page shows the pixels of every task
// painted in order, in every view, scrolled, with a hovered and a clicked task; and a pile of
// the same task paints little more than its top one.
TEST_F(CalendarTest, APageOfPiledTasksShowsWhatPaintingEveryTaskInOrderWould) {
  TTestDataBase* db = MakeTasksAndGroups();
  TTableDst* groupRows =
      db->AddTable(6100, QStringLiteral(R"({"1":{"id":1,"name":"Spotkanie zespołu"}})"));
  // Resource r holds (r + 1)² tasks a working day of the first three weeks of October: a pile
  // of the same task, tasks shifted by 20 minutes, one over two days, an absence, a chained
  // task of 10 hours and, every other day, a group of three.
  QStringList rows;
  struct TPlaced {
    qint64 id;
    int resource;
    int kind;  // 0 a task, 1 chained, 2 in the group
  };
  std::vector<TPlaced> placed;
  qint64 id = 0;
  auto add = [&](int resource, int kind, const QString& name, const QString& from,
                 const QString& to) {
    ++id;
    rows << QStringLiteral(R"("%1":{"id":%1,"name":"%2","date_from":"%3","date_to":"%4",)"
                           R"("duration":"36000000"})")
                .arg(id)
                .arg(name, from, to);
    placed.push_back({id, resource, kind});
  };
  const char* names[] = {"Przygotowanie oferty", "Dostawa do klienta", "Urlop wypoczynkowy"};
  for (int resource = 0; resource < 5; ++resource)
    for (int day = 3; day <= 21; ++day) {
      const QDate date(2011, 10, day);
      if (date.dayOfWeek() > 5) continue;
      const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
      const int count = (resource + 1) * (resource + 1);
      for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(names[i % 3 == 2 ? 2 : (i + day) % 2]);
        if (i % 2 == 0)
          add(resource, 0, name, d + QStringLiteral(" 09:00:00"), d + QStringLiteral(" 11:00:00"));
        else
          add(resource, 0, name,
              d + QStringLiteral(" %1:%2:00").arg(8 + i / 3, 2, 10, QChar(u'0')).arg(i % 3 * 20),
              d + QStringLiteral(" %1:%2:00").arg(10 + i / 3, 2, 10, QChar(u'0')).arg(i % 3 * 20));
      }
      if (resource % 2 == 1)
        add(resource, 0, QStringLiteral("Inwentaryzacja"), d + QStringLiteral(" 20:00:00"),
            date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 06:00:00"));
      add(resource, 1, QStringLiteral("Obsługa zamówień"), d + QStringLiteral(" 00:00:00"),
          d + QStringLiteral(" 10:00:00"));
      if (day % 2 == 0)
        for (int i = 0; i < 3; ++i)
          add(resource, 2, QStringLiteral("Spotkanie"), d + QStringLiteral(" 1%1:00:00").arg(2 + i),
              d + QStringLiteral(" 1%1:30:00").arg(2 + i));
    }
  TTableDst* tasks = db->AddTable(6000, u'{' + rows.join(u',') + u'}');
  std::vector<std::unique_ptr<TScheduleTaskGroup>> groups;
  std::vector<TScheduleTaskGroup*> chained;
  TScheduleTaskGroup* group = nullptr;
  for (const TPlaced& p : placed) {
    auto task = std::make_unique<TScheduleTaskData>(tasks->FindRowById(p.id), p.resource,
                                                    p.kind == 1 ? ChainedTaskKind : 0);
    task->SetRowIndex(p.resource);
    if (p.kind == 2) {
      if (!group || !group->HoldsRow(tasks->FindRowById(p.id - 1))) {
        groups.push_back(TScheduleTaskGroup::CreateForGroupRow(groupRows->FindRowById(1)));
        group = groups.back().get();
      }
      group->Add(std::move(task));
      continue;
    }
    groups.push_back(p.kind == 1 ? TScheduleTaskGroup::CreateChained(std::move(task))
                                 : TScheduleTaskGroup::CreateSingle(std::move(task)));
    if (p.kind == 1) chained.push_back(groups.back().get());
  }
  Show(900, 400, std::make_unique<TCountingCalendar>());
  auto* counting = static_cast<TCountingCalendar*>(calendar.get());
  calendar->SetRowCount(calendar->FixedRows() + 6);
  for (const auto& g : groups)
    if (!g->IsChained()) calendar->AddGroupRegion(g.get());
  for (TScheduleTaskGroup* g : chained) calendar->AddGroupRegion(g);

  // The pixels of the page and the regions painted: as the calendar paints them, and with every
  // region painted in order (a handler of its own drawing makes the grid paint them all).
  auto page = [&](bool everyRegion, int& painted) {
    if (everyRegion) calendar->OnDrawRegion = [](TPObject*, const TRect&, TCellRegionAbs*) {};
    calendar->RepaintWholeGrid();
    counting->Painted = 0;
    const QImage picture = Picture();
    painted = counting->Painted;
    calendar->OnDrawRegion = nullptr;
    return picture;
  };
  struct TCase {
    int view;
    double leftDate;
  } cases[] = {{1, Day(2011, 10, 3)},
               {1, Day(2011, 10, 6)},
               {0, Day(2011, 10, 4, 7)},
               {2, Day(2011, 10, 1)},
               {3, Day(2011, 10, 1)}};
  int pilePainted = 0, pileAll = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.view);
    calendar->SetView(c.view);
    calendar->SetTopLeft(calendar->ColumnOfDate(c.leftDate), calendar->FixedRows());
    calendar->LayoutRegions();
    // A task of the deepest pile hovered, one of a shallower pile clicked.
    TRect cell = calendar->GetCellBounds(calendar->LeftCol(), calendar->FixedRows() + 4);
    calendar->SetHotRegion(calendar->FindRegionDecoratorAt(cell.Left + 20, cell.Top + 10));
    cell = calendar->GetCellBounds(calendar->LeftCol() + 1, calendar->FixedRows() + 1);
    calendar->SetActiveRegion(calendar->FindRegionDecoratorAt(cell.Left + 20, cell.Top + 10));
    int painted = 0, all = 0;
    const QImage shown = page(false, painted);
    const QImage expected = page(true, all);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == expected);
    EXPECT_GT(all, 0);
    if (c.view == 2) {
      pilePainted = painted;
      pileAll = all;
    }
    calendar->SetHotRegion(nullptr);
    calendar->SetActiveRegion(nullptr);
  }
  EXPECT_LT(pilePainted * 2, pileAll) << "the tasks under a pile are not painted";
  calendar->ClearRegions(false);
}

// Every region's columns and its share of its first and last column, in each view: tasks within
// a day, over midnight, ending at midnight, of no length, ending before they start, reaching
// out of the period on either side or lying wholly past it, at odd seconds, a group and a
// chained task.
TEST_F(CalendarTest, RegionsLieOverTheirColumnsAndTheirShareOfTheFirstAndLastInEveryView) {
  TTestDataBase* db = MakeTasksAndGroups();
  TTableDst* groupRows = db->AddTable(6100, QStringLiteral(R"({"1":{"id":1,"name":"Narada"}})"));
  struct TTask {
    const char* from;
    const char* to;
    int kind;  // 0 on its own, 1 chained, 2 in the group
  } const given[] = {
      {"2011-11-03 09:00:00", "2011-11-03 11:30:00", 0},
      {"2011-11-04 20:00:00", "2011-11-05 06:00:00", 0},
      {"2011-11-07 22:00:00", "2011-11-08 00:00:00", 0},
      {"2011-11-09 12:00:00", "2011-11-09 12:00:00", 0},
      {"2011-11-10 10:00:00", "2011-11-10 08:00:00", 0},
      {"2011-09-20 08:00:00", "2011-10-02 12:00:00", 0},
      {"2011-12-14 18:00:00", "2011-12-20 00:00:00", 0},
      {"2011-12-20 08:00:00", "2011-12-21 08:00:00", 0},
      {"2011-11-11 07:13:27", "2011-11-11 16:59:59", 0},
      {"2011-11-16 08:00:00", "2011-11-16 09:00:00", 0},
      {"2011-11-16 00:00:00", "2011-11-16 10:00:00", 1},
      {"2011-11-14 09:00:00", "2011-11-14 10:30:00", 2},
      {"2011-11-14 12:00:00", "2011-11-14 12:30:00", 2},
  };
  QStringList rows;
  for (size_t i = 0; i < std::size(given); ++i)
    rows << QStringLiteral(R"("%1":{"id":%1,"name":"T%1","date_from":"%2","date_to":"%3",)"
                           R"("duration":"36000000"})")
                .arg(i + 1)
                .arg(QLatin1String(given[i].from), QLatin1String(given[i].to));
  TTableDst* tasks = db->AddTable(6000, u'{' + rows.join(u',') + u'}');
  std::vector<std::unique_ptr<TScheduleTaskGroup>> groups;
  TScheduleTaskGroup* group = nullptr;
  for (size_t i = 0; i < std::size(given); ++i) {
    auto task = std::make_unique<TScheduleTaskData>(tasks->FindRowById(qint64(i) + 1), 1,
                                                    given[i].kind == 1 ? ChainedTaskKind : 0);
    task->SetRowIndex(0);
    if (given[i].kind == 2) {
      if (!group) {
        groups.push_back(TScheduleTaskGroup::CreateForGroupRow(groupRows->FindRowById(1)));
        group = groups.back().get();
      }
      group->Add(std::move(task));
    } else {
      groups.push_back(given[i].kind == 1 ? TScheduleTaskGroup::CreateChained(std::move(task))
                                          : TScheduleTaskGroup::CreateSingle(std::move(task)));
    }
  }
  Show(900, 300);
  calendar->SetRowCount(calendar->FixedRows() + 2);
  for (const auto& g : groups)
    if (!g->IsChained()) calendar->AddGroupRegion(g.get());
  for (const auto& g : groups)
    if (g->IsChained()) calendar->AddGroupRegion(g.get());
  // Left..right columns and start..end per cent of a region, its children after a bar.
  const auto describe = [&] {
    QStringList lines;
    const auto place = [](TCellRegionAbs* region) {
      TCellRange cells;
      region->GetCells(cells);
      return QStringLiteral("%1..%2 %3..%4")
          .arg(cells.Left)
          .arg(cells.Right)
          .arg(double(region->GetStartPercent()), 0, 'f', 4)
          .arg(double(region->GetEndPercent()), 0, 'f', 4);
    };
    for (int i = 0; i < calendar->GetRegionCount(); ++i) {
      TCellRegionDecorator* decorator = calendar->GetRegionDecorator(i);
      QString line = place(decorator->Region.get());
      for (TCellRegionDecorator* child : decorator->Children)
        line += QStringLiteral(" | ") + place(child->Region.get());
      lines << line;
    }
    return lines.join(u'\n').toStdString();
  };
  const struct {
    int view;
    const char* expected;
  } views[] = {
      {0,
       "801..803 0.0000..50.0000 | 801..803 0.0000..50.0000\n"
       "836..846 0.0000..0.0000 | 836..846 0.0000..0.0000\n"
       "910..912 0.0000..0.0000 | 910..912 0.0000..0.0000\n"
       "948..948 0.0000..0.0000 | 948..948 0.0000..0.0000\n"
       "970..970 0.0000..100.0000 | 970..970 0.0000..100.0000\n"
       "0..36 0.0000..0.0000 | 0..36 0.0000..0.0000\n"
       "1794..1799 0.0000..100.0000 | 1794..1799 0.0000..100.0000\n"
       "1799..1799 100.0000..100.0000 | 1799..1799 100.0000..100.0000\n"
       "991..1000 22.4167..99.9722 | 991..1000 22.4167..99.9722\n"
       "1112..1113 0.0000..0.0000 | 1112..1113 0.0000..0.0000\n"
       "1065..1068 0.0000..50.0000 | 1065..1066 0.0000..50.0000 | 1068..1068 0.0000..50.0000\n"
       "1104..1114 0.0000..0.0000 | 1104..1114 0.0000..0.0000"},
      {1,
       "33..33 37.5000..47.9167 | 33..33 37.5000..47.9167\n"
       "34..35 83.3333..25.0000 | 34..35 83.3333..25.0000\n"
       "37..38 91.6667..0.0000 | 37..38 91.6667..0.0000\n"
       "39..39 50.0000..50.0000 | 39..39 50.0000..50.0000\n"
       "40..40 41.6667..33.3333 | 40..40 41.6667..33.3333\n"
       "0..1 0.0000..50.0000 | 0..1 0.0000..50.0000\n"
       "74..74 75.0000..100.0000 | 74..74 75.0000..100.0000\n"
       "74..74 100.0000..100.0000 | 74..74 100.0000..100.0000\n"
       "41..41 30.1007..70.8322 | 41..41 30.1007..70.8322\n"
       "46..46 33.3333..37.5000 | 46..46 33.3333..37.5000\n"
       "44..44 37.5000..52.0833 | 44..44 37.5000..43.7500 | 44..44 50.0000..52.0833\n"
       "46..46 0.0000..41.6667 | 46..46 0.0000..41.6667"},
      {2,
       "5..5 48.2143..49.7024 | 5..5 48.2143..49.7024\n"
       "5..5 69.0476..75.0000 | 5..5 69.0476..75.0000\n"
       "6..6 13.0952..14.2857 | 6..6 13.0952..14.2857\n"
       "6..6 35.7143..35.7143 | 6..6 35.7143..35.7143\n"
       "6..6 48.8095..47.6190 | 6..6 48.8095..47.6190\n"
       "0..0 0.0000..75.0000 | 0..0 0.0000..75.0000\n"
       "11..11 91.6667..100.0000 | 11..11 91.6667..100.0000\n"
       "11..11 100.0000..100.0000 | 11..11 100.0000..100.0000\n"
       "6..6 61.4430..67.2617 | 6..6 61.4430..67.2617\n"
       "7..7 33.3333..33.9286 | 7..7 33.3333..33.9286\n"
       "7..7 5.3571..7.4405 | 7..7 5.3571..6.2500 | 7..7 7.1429..7.4405\n"
       "7..7 28.5714..34.5238 | 7..7 28.5714..34.5238"},
      {3,
       "1..1 7.9167..8.2639 | 1..1 7.9167..8.2639\n"
       "1..1 12.7778..14.1667 | 1..1 12.7778..14.1667\n"
       "1..1 23.0556..23.3333 | 1..1 23.0556..23.3333\n"
       "1..1 28.3333..28.3333 | 1..1 28.3333..28.3333\n"
       "1..1 31.3889..31.1111 | 1..1 31.3889..31.1111\n"
       "0..0 0.0000..4.8387 | 0..0 0.0000..4.8387\n"
       "2..2 98.2143..100.0000 | 2..2 98.2143..100.0000\n"
       "2..2 100.0000..100.0000 | 2..2 100.0000..100.0000\n"
       "1..1 34.3367..35.6944 | 1..1 34.3367..35.6944\n"
       "1..1 51.1111..51.2500 | 1..1 51.1111..51.2500\n"
       "1..1 44.5833..45.0694 | 1..1 44.5833..44.7917 | 1..1 45.0000..45.0694\n"
       "1..1 50.0000..51.3889 | 1..1 50.0000..51.3889"},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    calendar->SetView(v.view);
    EXPECT_EQ(describe(), v.expected);
  }
  calendar->ClearRegions(false);
}

// A region makes one child per task of its group and owns those it has not handed over: the
// children a grid's decorators took stay alive with the region gone or cleared, the rest go
// with it (the sanitizers tell a child freed twice or never).
TEST_F(CalendarTest, RegionFreesOnlyTheChildrenItStillHolds) {
  TTestDataBase* db = MakeTasksAndGroups();
  TTableDst* groupRows = db->AddTable(6100, QStringLiteral(R"({"1":{"id":1,"name":"Narada"}})"));
  TTableDst* tasks = AddThreeTasks(db);
  std::unique_ptr<TScheduleTaskGroup> group =
      TScheduleTaskGroup::CreateForGroupRow(groupRows->FindRowById(1));
  for (qint64 id = 1; id <= 3; ++id)
    group->Add(std::make_unique<TScheduleTaskData>(tasks->FindRowById(id), 1, 0));
  struct TCase {
    const char* name;
    std::vector<int> handed;
    bool clearFirst;
  } const cases[] = {
      {"none handed over, freed with the region", {}, false},
      {"the middle one handed over", {1}, false},
      {"every one handed over", {0, 1, 2}, false},
      {"one handed over, then cleared", {2}, true},
      {"none handed over, cleared", {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto region = std::make_unique<TCellRegion>(group.get());
    ASSERT_EQ(region->GetChildCount(), 3);
    EXPECT_EQ(region->GetChild(3), nullptr);
    EXPECT_EQ(region->GetChild(-1), nullptr);
    std::vector<std::unique_ptr<TCellRegionAbs>> taken;
    std::vector<TScheduleTaskData*> takenTasks;
    for (int i : c.handed) {
      TChildCellRegion* child = region->Child(i);
      EXPECT_EQ(child->Task(), group->Task(i));
      EXPECT_EQ(child->Parent(), region.get());
      taken.emplace_back(region->GetChild(i));
      EXPECT_EQ(taken.back().get(), child);
      takenTasks.push_back(child->Task());
      // Handed over twice, it is still one child, owned once.
      EXPECT_EQ(region->GetChild(i), child);
    }
    if (c.clearFirst) {
      region->ClearChildren();
      EXPECT_EQ(region->GetChildCount(), 0);
    }
    region.reset();
    for (size_t i = 0; i < taken.size(); ++i)
      EXPECT_EQ(static_cast<TChildCellRegion*>(taken[i].get())->Task(), takenTasks[i]);
  }
}

// A task lies on the row of its resource's list however it joined it (in its group before the
// group joined the list, or after), follows the list's row as it moves, and a region over its
// group reads that row; a task of no list keeps its own.
TEST_F(CalendarTest, TasksLieOnTheirListsRowWhereverTheyJoinedIt) {
  TTestDataBase* db = MakeTasksAndGroups();
  TTableDst* groupRows = db->AddTable(6100, QStringLiteral(R"({"1":{"id":1,"name":"Narada"}})"));
  TTableDst* tasks = AddThreeTasks(db);
  const auto task = [&](qint64 id, quint8 kind = 0) {
    auto made = std::make_unique<TScheduleTaskData>(tasks->FindRowById(id), 1, kind);
    // A row of its own, which the list's overrides once it joins one.
    made->SetRowIndex(40);
    return made;
  };
  enum TKind { kSingle, kChained, kGroupRow };
  struct TCase {
    const char* name;
    TKind kind;
    // Of the group of the group row: tasks added before it joins the list, the rest after.
    int before;
    // A task removed from the group of the group row after the list's first move (0: none).
    qint64 removed;
  } const cases[] = {
      {"a single task", kSingle, 1, 0},
      {"a chained task", kChained, 1, 0},
      {"a group row's tasks, all added after the group joined", kGroupRow, 0, 0},
      {"a group row's tasks, one before and two after", kGroupRow, 1, 0},
      {"a group row's tasks, all before, the first removed", kGroupRow, 3, 1},
      {"a group row's tasks, one before, the second removed", kGroupRow, 1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScheduleTaskList list;
    std::unique_ptr<TScheduleTaskGroup> made;
    if (c.kind == kSingle) made = TScheduleTaskGroup::CreateSingle(task(1));
    if (c.kind == kChained) made = TScheduleTaskGroup::CreateChained(task(1, ChainedTaskKind));
    if (c.kind == kGroupRow) {
      made = TScheduleTaskGroup::CreateForGroupRow(groupRows->FindRowById(1));
      for (qint64 id = 1; id <= c.before; ++id) made->Add(task(id));
    }
    TScheduleTaskGroup* group = list.Add(std::move(made));
    if (c.kind == kGroupRow)
      for (qint64 id = c.before + 1; id <= 3; ++id) group->Add(task(id));
    std::vector<TScheduleTaskData*> all;
    if (group->ChainedTask()) all.push_back(group->ChainedTask());
    for (int i = 0; i < group->Count(); ++i) all.push_back(group->Task(i));
    ASSERT_EQ(all.size(), c.kind == kGroupRow ? 3u : 1u);
    const auto expectRow = [&](int row, const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(group->GetRowIndex(), row);
      EXPECT_EQ(group->HasRow(), row != -1);
      for (TScheduleTaskData* each : all) {
        EXPECT_EQ(each->GetRowIndex(), row) << each->GetRow()->GetRowId();
        EXPECT_EQ(each->HasRow(), row != -1);
      }
      TCellRegion region(group);
      TCellRange cells;
      region.GetCells(cells);
      EXPECT_EQ(cells.Top, row);
      for (int i = 0; i < region.GetChildCount(); ++i) {
        region.Child(i)->GetCells(cells);
        EXPECT_EQ(cells.Top, row) << i;
      }
    };
    expectRow(-1, "no row yet");
    list.SetRowIndex(3);
    expectRow(3, "moved to 3");
    if (c.removed != 0) {
      TTableRowDstAbs* row = tasks->FindRowById(c.removed);
      const auto gone =
          std::find_if(all.begin(), all.end(), [row](auto* each) { return each->GetRow() == row; });
      ASSERT_NE(gone, all.end());
      all.erase(gone);
      ASSERT_TRUE(group->RemoveTaskOfRow(row));
      EXPECT_FALSE(group->HoldsRow(row));
      ASSERT_EQ(group->Count(), 2);
      for (int i = 0; i < group->Count(); ++i) EXPECT_EQ(group->Task(i), all[size_t(i)]);
    }
    list.SetRowIndex(7);
    expectRow(7, "moved to 7");
    list.SetRowIndex(-1);
    expectRow(-1, "out of view");
  }
  const std::unique_ptr<TScheduleTaskData> alone = task(3);
  EXPECT_EQ(alone->GetRowIndex(), 40);
  EXPECT_TRUE(alone->HasRow());
}
