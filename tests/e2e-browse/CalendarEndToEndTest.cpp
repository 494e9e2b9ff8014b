// Against the demo server, signed in as admin, today pinned to 18 November 2026: "Terminarz"
// shows the employees under their departments ("Pozostałe" last) beside the calendar; opened
// bands bring their employees' tasks onto the calendar at their dates, a chained task cut around
// a call, a holiday green; the hourly view changes both headers; a row of "Zadania" dropped onto
// an employee's cell moves the task there; a finished task is refused with the server's reason
// and stays; "Usuń" answered Yes removes the task and its region. The chart browse shows both
// its charts.

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/ConditionFilters.h"
#include "options/Browse.h"
#include "options/CalendarComponents.h"
#include "views/CalendarGrid.h"
#include "views/CalendarTask.h"
#include "views/GridDrag.h"
#include "views/HierarchicalCalendar.h"
#include "views/HierarchicalGrid.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;

double Day(int year, int month, int day, int hour = 0, int minute = 0) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
         (hour * 60 + minute) / 1440.0;
}

template <class T>
T* FindWidget(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

class CalendarEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IModelFilterFactory>(&filters);
    TSchedulerDst::SetToday(Day(2026, 11, 18, 12));
    SignIn(QStringLiteral("admin"), QStringLiteral("admin"), AdminUser);
    InstallCalendarDropSourcesForTest();
  }
  void TearDown() override {
    for (QPointer<TBasicBrowseForm>& form : forms)
      if (form) form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    actions.clear();
    TSchedulerDst::SetToday(0);
    InstallCalendarDropSources(false);
    ProgramServicesEndToEnd::TearDown();
  }
  void InstallCalendarDropSourcesForTest();
  TBasicBrowseForm* Open(qint64 actionId) {
    std::unique_ptr<TBrowseAction> action = BrowseAction(actionId);
    if (!action) return nullptr;
    action->OpenInWindow();
    QPointer<TBasicBrowseForm> form = action->OpenedWindow;
    actions.push_back(std::move(action));
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    forms.push_back(form);
    form->resize(1500, 900);
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  // The data row (calendar row less its header rows) of the employee; -1 when not shown.
  static int DataRowOf(THierarchicalModel* model, qint64 id) {
    std::unique_ptr<TEnumeratorOf<TRowData>> walk = model->GetEnumerator();
    for (int index = 0; walk->MoveNext(); ++index) {
      const TRowData data = walk->Current();
      if (!data.Master && data.Row && data.Row->GetRowId() == id) return index;
    }
    return -1;
  }
  // The child regions of the task, in order.
  static QList<TChildCellRegion*> RegionsOf(TSchedulerDst* calendar, qint64 taskId) {
    QList<TChildCellRegion*> found;
    for (int i = 0; i < calendar->GetRegionCount(); ++i)
      for (TCellRegionDecorator* child : calendar->GetRegionDecorator(i)->Children)
        if (auto* region = dynamic_cast<TChildCellRegion*>(child->Region.get()))
          if (region->Task()->GetRow()->GetRowId() == taskId) found << region;
    return found;
  }
  // The server's log line of the request holding the fragment.
  QString LoggedLine(const QString& fragment) const {
    QFile log(session.LogPath());
    if (!log.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : log.readAll().split('\n'))
      if (line.contains(" Q: ") && QString::fromUtf8(line).contains(fragment))
        return QString::fromUtf8(line);
    return QString();
  }
  static QString Stored(qint64 optionId, qint64 rowId, const QString& field) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(
        QStringLiteral("id=") + QString::number(rowId), false, optionId);
    TTableRowDstAbs* row = table ? table->FindRowById(rowId) : nullptr;
    TDataDstAbs* value = row ? row->FindValue(field) : nullptr;
    return value ? value->GetJson() : QString();
  }
  // Drops the task's row onto the employee's cell of the day.
  void DropOn(TSchedulerDst* calendar, TTableRowDstAbs* row, int dataRow, double day) {
    TOptionDragObject* drag = TOptionDragObject::NewDragObject();
    drag->SourceManager = zadania;
    drag->Rows = {row};
    const int col = calendar->ColumnOfDate(day);
    calendar->SetLeftCol(std::max(col - 3, 0));
    calendar->LayoutRegions();
    const TRect cell = calendar->GetCellBounds(col, dataRow + calendar->FixedRows());
    const int x = cell.Left + 2, y = cell.Bottom - 3;
    bool accept = false;
    calendar->DragOver(drag, x, y, TDragState::Enter, accept);
    calendar->DragOver(drag, x, y, TDragState::Move, accept);
    EXPECT_TRUE(accept);
    calendar->DragDrop(drag, x, y);
  }

  TFilterModelFilters filters;
  std::vector<std::unique_ptr<TBrowseAction>> actions;
  std::vector<QPointer<TBasicBrowseForm>> forms;
  IGridOptionManager* zadania = nullptr;
};

void CalendarEndToEnd::InstallCalendarDropSourcesForTest() {
  // The program installs them at start-up.
  InstallCalendarDropSources(true);
}

}  // namespace

TEST_F(CalendarEndToEnd, BandsTasksViewsDropsRefusalsAndRemovals) {
  TBasicBrowseForm* form = Open(1007);
  ASSERT_NE(form, nullptr);
  auto* panel = FindWidget<THierarchicalSchedulerDst>(form);
  ASSERT_NE(panel, nullptr);
  TDrawHierarchicalGridDst* resources = panel->ResourceGrid();
  TSchedulerDst* calendar = panel->Calendar();
  THierarchicalModel* model = resources->Model();

  // Departments with employees as bands, "Pozostałe" last, all closed at first.
  QStringList bands;
  for (int i = 0; i < model->MasterCount(); ++i)
    bands << resources->GetMasterCaption(model->GetMaster(i)).trimmed();
  EXPECT_EQ(bands, QStringList({"Dział sprzedaży", "Księgowość"}));
  EXPECT_TRUE(model->HasEmptyGroup());
  EXPECT_EQ(calendar->RowCount() - calendar->FixedRows(), 3);
  // The period's tasks are read; their regions wait for their bands to open.
  EXPECT_FALSE(calendar->Model()->TaskLists().empty());
  EXPECT_EQ(calendar->GetRegionCount(), 0);
  EXPECT_EQ(DataRowOf(model, Company + 1), -1) << "a closed band hides its employees";

  // Every band opened: the calendar follows.
  for (int i = model->MasterCount(); i >= 0; --i)
    resources->ToggleMasterRow(i, model->GetRowData(model->GetBandRow(i) - 1));
  const int jan = DataRowOf(model, Company + 1);
  const int tomasz = DataRowOf(model, Company + 13501);
  const int ewa = DataRowOf(model, Company + 13502);
  ASSERT_GE(jan, 0);
  ASSERT_GE(tomasz, 0);
  ASSERT_GE(ewa, 0);
  EXPECT_EQ(calendar->RowCount() - calendar->FixedRows(), model->GetRowCount());

  // Tasks sit on their employees' rows at their dates.
  QList<TChildCellRegion*> meeting = RegionsOf(calendar, Company + 13531);
  ASSERT_EQ(meeting.size(), 1);
  TCellRange cells;
  meeting[0]->GetCells(cells);
  EXPECT_EQ(cells.Left, calendar->ColumnOfDate(Day(2026, 11, 16)));
  EXPECT_EQ(cells.Top, jan + calendar->FixedRows());
  EXPECT_FLOAT_EQ(meeting[0]->GetStartPercent(), 100.0f * 8 / 24);
  EXPECT_EQ(meeting[0]->Parent(), RegionsOf(calendar, Company + 13532).value(0)->Parent())
      << "two meetings of a group on one day share one region";
  EXPECT_TRUE(meeting[0]->Parent()->DrawsItself());

  const QList<TChildCellRegion*> chained = RegionsOf(calendar, Company + 13533);
  ASSERT_EQ(chained.size(), 2) << "cut around the call at 08:00";
  EXPECT_EQ(chained[0]->From(), Day(2026, 11, 17, 0));
  EXPECT_EQ(chained[0]->To(), Day(2026, 11, 17, 8));
  EXPECT_EQ(chained[1]->From(), Day(2026, 11, 17, 9));
  EXPECT_EQ(chained[1]->To(), Day(2026, 11, 17, 11));
  EXPECT_EQ(chained[0]->GetColor(), kChainedPieceColor);
  const QList<TChildCellRegion*> holiday = RegionsOf(calendar, Company + 13535);
  ASSERT_EQ(holiday.size(), 1);
  EXPECT_EQ(holiday[0]->GetColor(), kAbsenceColor);
  EXPECT_EQ(RegionsOf(calendar, Company + 13534).value(0)->GetColor(), kTaskColor);

  // The hourly view: both headers two rows of 24 px.
  calendar->SetView(0);
  EXPECT_EQ(calendar->ColCount(), 75 * 24);
  EXPECT_EQ(resources->GetRowHeights(0), 2 * (24 + calendar->GridLineWidth()));
  meeting = RegionsOf(calendar, Company + 13531);
  meeting[0]->GetCells(cells);
  EXPECT_EQ(cells.Left, calendar->ColumnOfDate(Day(2026, 11, 16, 8)));
  EXPECT_EQ(cells.Right, calendar->ColumnOfDate(Day(2026, 11, 16, 9)));
  calendar->SetView(1);

  // A row of "Zadania" dropped onto Jan's cell of 19 November.
  TBasicBrowseForm* tasksForm = Open(1008);
  ASSERT_NE(tasksForm, nullptr);
  TOptionManager* tasks =
      LayoutManager(tasksForm->BrowsePanel()->Layout(), QStringLiteral("zadania"));
  ASSERT_NE(tasks, nullptr);
  zadania = tasks;
  TTableRowDstAbs* offer = tasks->GetModel()->GetGrid()->FindRowById(Company + 13537);
  ASSERT_NE(offer, nullptr);
  DropOn(calendar, offer, jan, Day(2026, 11, 19));
  EXPECT_EQ(Logged(QStringLiteral("\"drop_on_calendar\"")), 1);
  EXPECT_EQ(Logged(QStringLiteral("\"row_id\":") + QString::number(Company + 13537) +
                   QStringLiteral(",\"option_id\":1008,\"act_date\":\"2026-11-19\","
                                  "\"main_resource_id\":") +
                   QString::number(Company + 1) + QStringLiteral(",\"main_resource_def_id\":1,")),
            1)
      << LoggedLine(QStringLiteral("drop_on_calendar")).toStdString();
  EXPECT_EQ(Stored(1008, Company + 13537, QStringLiteral("date_from")),
            QStringLiteral("\"2026-11-19 09:00:00\""));
  const QList<TChildCellRegion*> moved = RegionsOf(calendar, Company + 13537);
  ASSERT_EQ(moved.size(), 1);
  moved[0]->GetCells(cells);
  EXPECT_EQ(cells.Top, jan + calendar->FixedRows()) << "the calendar read its tasks again";
  EXPECT_EQ(cells.Left, calendar->ColumnOfDate(Day(2026, 11, 19)));

  // A finished task is refused: the server's code and reason, nothing moves.
  TTableRowDstAbs* done = tasks->GetModel()->GetGrid()->FindRowById(Company + 13536);
  ASSERT_NE(done, nullptr);
  dialogs.Expect(QStringLiteral("Operacja na kalendarzu zakończona niepowodzeniem<br>Kod: "
                                "REFUSED<br>Powód: Zadanie jest już wykonane"),
                 TModalResult::Ok);
  DropOn(calendar, done, jan, Day(2026, 11, 20));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Stored(1008, Company + 13536, QStringLiteral("date_from")),
            QStringLiteral("\"2026-11-19 10:00:00\""));
  RegionsOf(calendar, Company + 13536).value(0)->GetCells(cells);
  EXPECT_EQ(cells.Top, ewa + calendar->FixedRows());

  // "Usuń" on the call asks first, then removes it and its region.
  const QList<TChildCellRegion*> call = RegionsOf(calendar, Company + 13534);
  ASSERT_EQ(call.size(), 1);
  calendar->Model()->GetTaskModel()->SetActRow(call[0]->Task()->GetRow());
  dialogs.Expect(QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?"), TModalResult::Yes);
  calendar->DeleteCurrentTask();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"remove_task_command\"")), 1);
  EXPECT_TRUE(RegionsOf(calendar, Company + 13534).isEmpty());
  EXPECT_EQ(RegionsOf(calendar, Company + 13533).size(), 2) << "the chained task stays";
  EXPECT_EQ(Stored(1008, Company + 13534, QStringLiteral("name")), QString());
}

// The rows the tasks refer to come with the period, each option in one select: the group's name
// on its region, the kinds through prototypes and definitions; the tasks' own texts as stored.
TEST_F(CalendarEndToEnd, TheTasksFindTheRowsTheyReferToEachOptionReadOnce) {
  TBasicBrowseForm* form = Open(1007);
  ASSERT_NE(form, nullptr);
  auto* panel = FindWidget<THierarchicalSchedulerDst>(form);
  ASSERT_NE(panel, nullptr);
  TSchedulerDst* calendar = panel->Calendar();
  THierarchicalModel* model = panel->ResourceGrid()->Model();
  for (int i = model->MasterCount(); i >= 0; --i)
    panel->ResourceGrid()->ToggleMasterRow(i, model->GetRowData(model->GetBandRow(i) - 1));

  const struct {
    qint64 task;
    const char* caption;
    const char* group;  // the parent region's caption: the group row's name, else none
    TColor color;
  } cases[] = {
      {Company + 13531, "Spotkanie zespołu sprzedaży", "Spotkania", kTaskColor},
      {Company + 13532, "Spotkanie z klientem w Radomiu", "Spotkania", kTaskColor},
      {Company + 13533, "Obsługa zamówień internetowych", "", kChainedPieceColor},
      {Company + 13534, "Telefon do hurtowni", "", kTaskColor},
      {Company + 13535, "Urlop wypoczynkowy", "", kAbsenceColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task - Company);
    const QList<TChildCellRegion*> regions = RegionsOf(calendar, c.task);
    ASSERT_FALSE(regions.isEmpty());
    QString caption;
    regions[0]->GetCaption(caption);
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    regions[0]->Parent()->GetCaption(caption);
    EXPECT_EQ(caption, QString::fromUtf8(c.group));
    EXPECT_EQ(regions[0]->GetColor(), c.color);
  }
  for (const char* option : {"task_group", "task_prototype", "task_definition"}) {
    EXPECT_EQ(Logged(QStringLiteral("\"action\":\"select\",\"data\":{\"name\":\"") +
                     QLatin1String(option) + u'"'),
              1)
        << option;
  }
}

TEST_F(CalendarEndToEnd, TheChartBrowseShowsItsTwoCharts) {
  TBasicBrowseForm* form = Open(13500);
  ASSERT_NE(form, nullptr);
  int charts = 0;
  for (QWidget* child : form->findChildren<QWidget*>())
    if (QLatin1String(child->metaObject()->className()).endsWith(QLatin1String("QChartView")) &&
        child->isVisible() && child->width() > 100 && child->height() > 100)
      ++charts;
  EXPECT_EQ(charts, 2);
}

// The calendar reads the tasks of its period alone; a list of the same option beside it, or in
// another window, keeps showing every task, before a drop and after it. Today is far from the
// demo company's tasks, so that the period holds none of them until one is dropped there.
TEST_F(CalendarEndToEnd, TheCalendarReadsItsPeriodOnceAndTheListsKeepEveryTask) {
  TSchedulerDst::SetToday(Day(2040, 6, 15, 12));
  const QString select = QStringLiteral("\"action\":\"select\",\"data\":{\"name\":\"task\"");
  const QString period = QStringLiteral(
      "\"action\":\"select\",\"data\":{\"name\":\"task\","
      "\"where\":\"date_from < '2040-07-15'and date_from >= "
      "'2040-05-01'\"");
  std::unique_ptr<TTableDst> all = TTableFactory::CreateTableWhere(QString(), false, 1008);
  ASSERT_NE(all, nullptr);
  const int everyTask = all->GetRowCount();
  ASSERT_GT(everyTask, 5);
  const int before = Logged(select);

  // "Terminarz" alone: one select of the tasks, the period's.
  TBasicBrowseForm* calendarForm = Open(1007);
  ASSERT_NE(calendarForm, nullptr);
  EXPECT_EQ(Logged(select) - before, 1);
  EXPECT_EQ(Logged(period), 1);

  // "Planowanie zadań": the calendar reads its period, the list every task.
  TBasicBrowseForm* form = Open(13501);
  ASSERT_NE(form, nullptr);
  auto* panel = FindWidget<THierarchicalSchedulerDst>(form);
  ASSERT_NE(panel, nullptr);
  TSchedulerDst* calendar = panel->Calendar();
  THierarchicalModel* model = panel->ResourceGrid()->Model();
  TOptionManager* list = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("zadania"));
  ASSERT_NE(list, nullptr);
  zadania = list;
  EXPECT_EQ(Logged(select) - before, 3);
  EXPECT_EQ(Logged(period), 2);
  EXPECT_EQ(list->GetModel()->GetGrid()->GetRowCount(), everyTask);
  EXPECT_EQ(calendar->Model()->GetTaskGridData()->GetRowCount(), 0);

  // The other window's list too.
  TBasicBrowseForm* listForm = Open(1008);
  ASSERT_NE(listForm, nullptr);
  TOptionManager* other =
      LayoutManager(listForm->BrowsePanel()->Layout(), QStringLiteral("zadania"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetModel()->GetGrid()->GetRowCount(), everyTask);

  // A row of the list dropped onto Jan's row, which moves it to the calendar's current day: the
  // calendar reads its period again, the list every task again.
  for (int i = model->MasterCount(); i >= 0; --i)
    panel->ResourceGrid()->ToggleMasterRow(i, model->GetRowData(model->GetBandRow(i) - 1));
  const int jan = DataRowOf(model, Company + 1);
  ASSERT_GE(jan, 0);
  TTableRowDstAbs* offer = list->GetModel()->GetGrid()->FindRowById(Company + 13537);
  ASSERT_NE(offer, nullptr);
  const int selectsBeforeDrop = Logged(select);
  DropOn(calendar, offer, jan, Day(2040, 6, 12));
  EXPECT_EQ(Logged(QStringLiteral("\"drop_on_calendar\"")), 1);
  EXPECT_EQ(Logged(select) - selectsBeforeDrop, 2);
  EXPECT_EQ(Logged(period), 3);
  EXPECT_EQ(list->GetModel()->GetGrid()->GetRowCount(), everyTask)
      << "the list shows every task after the drop";
  EXPECT_EQ(calendar->Model()->GetTaskGridData()->GetRowCount(), 1);
  const QList<TChildCellRegion*> moved = RegionsOf(calendar, Company + 13537);
  ASSERT_EQ(moved.size(), 1);
  TCellRange cells;
  moved[0]->GetCells(cells);
  EXPECT_EQ(cells.Top, jan + calendar->FixedRows());

  // Read again, the other window's list still shows every task.
  other->Refresh();
  EXPECT_EQ(other->GetModel()->GetGrid()->GetRowCount(), everyTask);
}
