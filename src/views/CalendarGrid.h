#pragma once
// The calendar grid: its columns are the time units of a period, its data rows the rows of the
// resource grid beside it, its fixed rows a time line of one row per grain of the view (months
// over days, days over hours, ...). Tasks lie over the cells as cell regions (CalendarTask.h).

#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "editing/MasterDetail.h"
#include "ui/GridRegionCover.h"
#include "ui/Grids.h"
#include "views/CalendarTask.h"
#include "views/HierarchicalModel.h"
#include "views/SchedulerModel.h"

class QMenu;
class QMimeData;
class TDataBaseModelDst;
class TDrawHierarchicalGridDst;
class TOptionDragObject;
class TScheduleTaskData;
class TSchedulerDst;
class TCellRegion;

// A date's milliseconds since day 0, rounded half away from zero as std::llround rounds them;
// inline, as laying out a period's tasks asks it at both ends of every task.
inline qint64 DateToMs(double date) {
  const double ms = date * 86400000.0;
  // Below 2^52 a whole part and its rest are exact; NaN and larger values take llround's road.
  if (!(std::fabs(ms) < 4.0e15)) return std::llround(ms);
  const qint64 whole = static_cast<qint64>(ms);
  const double rest = ms - static_cast<double>(whole);
  return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

// Time grains; a view is a bit set of them (bit n = grain n).
enum TSchedulerGrain : quint8 {
  tgList = 0,
  tgHour = 1,
  tgDayOfWeek = 2,
  tgDay = 3,
  tgWeek = 4,
  tgMonth = 5,
  tgYear = 6
};

struct TSchedulerView {
  const char* Caption;
  int ColumnWidth;
  quint8 Grains;
};
// "Godzinowy", "Dniowy", "Tygodniowy", "Miesięczny", "Zlecenia".
extern const TSchedulerView SchedulerViews[5];

// Grain arithmetic on date-times (days since 1899-12-30, milliseconds rounded to whole ones).
namespace SchedulerTime {
double EndOfGrain(quint8 grain, double date);
double StartOfGrain(quint8 grain, double date);
int GrainNumber(quint8 grain, double date);
double AddGrains(quint8 grain, int count, double date);
double FractionOfGrain(quint8 grain, double date);
double AddPercentOfGrain(quint8 grain, double percent, double date);
bool SamePeriod(quint8 grain, double a, double b);
// Distance from b to a; list grain: the list's size.
qint64 GrainCount(quint8 grain, bool ceiling, double a, double b, int listCount = 0);
quint8 FindFinestGrain(quint8 grains);
// The first day of the month before today's to the 15th of the month after.
void PeriodAround(double today, double& start, double& end);
}  // namespace SchedulerTime

// One header cell of the time line.
class TTimeLineCell : public TGridCell {
public:
  quint8 Grain = 0;
  double Start = 0;
};

// What the calendar asks of the option manager of its tasks.
class ICalendarTaskManager {
public:
  virtual ~ICalendarTaskManager() = default;
  virtual TDataBaseModelDst* GetTaskModel() = 0;
  // The manager's edit and preview of its act row; the edit tells whether the row was saved.
  virtual bool EditActRow() = 0;
  virtual void PreviewActRow() = 0;
};

// The day's flow of tasks, in a window of its own (installed by the program; while none is,
// "Edycja potokowa" stays disabled).
class ICalendarFlowEdit {
public:
  virtual ~ICalendarFlowEdit() = default;
  // Shows the day's flow window modally; true when it closed with OK.
  virtual bool EditDay(double day) = 0;
};

// What the calendar reads of the manager whose rows are dragged onto it.
class ICalendarDropSource {
public:
  virtual ~ICalendarDropSource() = default;
  virtual qint64 GetOptionId() = 0;
  // The "id_resource_definition" of the manager's component; 0 for none.
  virtual qint64 GetResourceDefinitionId() = 0;
  // The manager's rows are read again.
  virtual void RefreshData() = 0;
};

// Finds the drop source of a drag's manager (the option library answers); nothing known: none.
class ICalendarDropSources {
public:
  virtual ~ICalendarDropSources() = default;
  virtual ICalendarDropSource* Find(TOptionDragObject*) { return nullptr; }
};

class TResourcesMasterRowStateChangedListener : public TMasterRowStateChangedListener {
public:
  explicit TResourcesMasterRowStateChangedListener(TSchedulerDst* grid) : FGrid(grid) {}
  void MasterRowStateChanged(qint64 bandRow, const TRowData& rowData) override;

private:
  TSchedulerDst* FGrid;
};

class TResourcesActRowChangedListener : public TActRowChangedListener {
public:
  explicit TResourcesActRowChangedListener(TSchedulerDst* grid) : FGrid(grid) {}
  void ActRowChanged(qint64 index, TTableRowDstAbs* row) override;

private:
  TSchedulerDst* FGrid;
};

enum class TDropMode : quint8 { None = 0, Cell = 1, Region = 2 };
enum class TDragState { Enter, Leave, Move };

class TSchedulerDst : public TCustomDrawGridDst, public ISchedulerDates, public IGridRegionCover {
public:
  explicit TSchedulerDst(TPComponent* owner = nullptr);
  ~TSchedulerDst() override;

  // Today's date for the period and the marks; tests set it before the grid is made.
  static void SetToday(double today);
  static double Today();

  void InitScheduler();
  void SetView(int view);
  int GetView() const { return FView; }
  void SetGrainMask(quint8 grains);
  quint8 GetGrainMask() const { return FGrains; }
  quint8 GetFinestGrain() const { return FFinestGrain; }
  double PeriodStart() const { return FPeriodStart; }
  double PeriodEnd() const { return FPeriodEnd; }
  double CurrentDate() const { return FCurrentDate; }
  QMenu* ViewMenu() const { return FViewMenu.get(); }
  QMenu* TaskMenu() const { return FTaskMenu.get(); }

  void SetHierarchicalModel(THierarchicalModel* model);
  THierarchicalModel* GetHierarchicalModel() const { return FHierarchicalModel; }
  void SetTaskManager(ICalendarTaskManager* manager);
  void SetResourceGrid(TDrawHierarchicalGridDst* grid) { FResourceGrid = grid; }
  TSchedulerModel* Model() const { return FModel.get(); }

  void AddViewChangedListener(TViewChangedListener* listener);
  void AddDateChangedListener(TActDateChangedListener* listener) override;
  void AddActCellChangedListener(TActCellChangedListener* listener);

  void GoToDate(double date);
  // Makes the current date's cell current (on closed bands alone none can be) and its column
  // the first one shown.
  void ShowCurrentDate();
  // Makes the row current in the current date's column.
  void ShowRow(int row);
  void SetCurrentDataRow(int index);
  int CurrentDataRow() const { return FCurrentDataRow; }
  void UpdateRowCount();
  void AssignRows();
  // The header cell of the finest grain over the column; nil outside the time columns.
  TTimeLineCell* GetColumnCell(int col) const;
  double ColumnDate(int col) const;
  // The time column holding the date (the fixed columns counted); the first or the last column
  // for a date outside the period.
  int ColumnOfDate(double date) const;
  // The date's fraction of its column's cell, in per cent.
  float PercentInColumn(double date) const;
  // ColumnOfDate and PercentInColumn of one date, its column found once.
  void PlaceInColumn(double date, int& col, float& percent) const;
  virtual void GetCellCaption(quint8 grain, QString& text, double date);
  TCellList* TimeLine() const { return FHeaderCellList.get(); }
  // The base colour of a data cell (before the drop-hover mark).
  TColor CellColor(int col, int row) const;

  // tasks (CalendarTask.cpp)
  // The regions of the model's task lists: those of a list with no row (its band closed) are
  // built when it gets one.
  void BuildRegions();
  std::unique_ptr<TCellRegion> CreateGroupRegion(TScheduleTaskGroup* group);
  void AddGroupRegion(TScheduleTaskGroup* group);
  void LayoutRegion(TCellRegion* region);
  void RelayoutRegions();
  void Reload();
  void Refresh();
  void DeleteCurrentTask();
  void EditTask();
  void PreviewTask();
  void OpenFlowEdit();
  TScheduleTaskData* GetTaskAt(int x, int y) const;
  void SetCellDropMode();
  void SetRegionDropMode();
  void EndDragMode();
  void SetDropHoverCell(int col, int row);
  TDropMode DropMode() const { return FDropMode; }
  TCellCoord DropHoverCell() const { return {FDropCol, FDropRow}; }
  // The drag handlers; the window's drag events call them.
  void DragOver(TOptionDragObject* source, int x, int y, TDragState state, bool& accept);
  void DragDrop(TOptionDragObject* source, int x, int y);
  int DayStartHour() const { return FDayStartHour; }

  // grid overrides
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void DrawHeaderCell(const TRect& aRect, TGridCell* aCell, const TCellRange& aRange) override;
  void DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) override;
  bool SelectCell(int aCol, int aRow) override;
  void ColumnWidthsChanged() override;
  void TopLeftChanged() override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void ActiveRegionChanged(TCellRegionDecorator* aNew, TCellRegionDecorator* aOld) override;
  // A header cell reads as its time line's caption (the day, month, hour over it).
  QString AccessibleCellText(int aCol, int aRow) override;
  // Changes whenever a region is placed again or the task lists are given rows.
  quint64 RegionCellsStamp() const override;
  // A task fills and frames its rectangle and writes its name inside it; a handler of the
  // grid's own region drawing may paint anywhere.
  bool RegionsCoverTheirRects() const override { return !OnDrawRegion; }
  // A region's cells were set.
  void RegionPlaced() { ++FRegionsPlaced; }

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void BuildViewMenu();
  void BuildTaskMenu();
  void OnViewMenuClick(int view);
  void BuildTimeLine(TCellList& cells);
  void NotifyDateChanged();
  void RepaintTimeLine();
  // The groups of the resource whose start lies on the day (the group itself left out).
  TTaskGroupList GroupsOfResourceOnDay(TScheduleTaskGroup* group, double day);
  void LayoutChained(TCellRegion* region);
  // Builds the regions of the lists given a row since BuildRegions and not built yet, placed
  // among the others as a build of them all would place them.
  void BuildShownRegions();
  bool IsBandRow(int row) const;
  TTableRowDstAbs* ActTaskRow() const;

  int FView = -1;
  quint8 FGrains = 0;
  quint8 FFinestGrain = 0;
  int FFirstFinestIndex = 0;
  double FPeriodStart = 0;
  double FPeriodEnd = 0;
  double FCurrentDate = 0;
  std::unique_ptr<TCellList> FHeaderCellList;
  std::unique_ptr<TCellList> FFixedHeaderCellList;
  // The starts of the time columns, in order.
  std::vector<double> FColumnStarts;
  // The column PlaceInColumn found last: regions are placed day after day.
  mutable std::size_t FColumnHint = 0;
  std::unique_ptr<QMenu> FViewMenu;
  std::unique_ptr<QMenu> FTaskMenu;
  QAction* FFlowAction = nullptr;
  int FDayStartHour = 0;
  std::unique_ptr<TResourcesMasterRowStateChangedListener> FMasterStateListener;
  std::unique_ptr<TResourcesActRowChangedListener> FActRowListener;
  int FCurrentDataRow = -1;
  QStringList FListCaptions;
  bool FWidthGuard = false;
  TDropMode FDropMode = TDropMode::None;
  int FDropCol = -1, FDropRow = -1;
  std::unique_ptr<TSchedulerModel> FModel;
  // While the regions are built: the groups of a resource with chained tasks by the day they
  // start on, in their order within a day.
  std::map<TScheduleTaskList*, std::vector<std::pair<double, TScheduleTaskGroup*>>> FGroupsByDay;
  bool FGroupsByDayKept = false;
  // The lists (by rank) whose regions are built, while the model's lists are those BuildRegions
  // saw (FRegionLists).
  std::vector<bool> FListsWithRegions;
  bool FBuildsRegions = false;
  quint32 FRegionLists = 0;
  quint32 FRegionsPlaced = 0;
  ICalendarTaskManager* FTaskManager = nullptr;
  THierarchicalModel* FHierarchicalModel = nullptr;
  TDrawHierarchicalGridDst* FResourceGrid = nullptr;
  std::unique_ptr<TListenerList> FViewListeners;
  std::unique_ptr<TListenerList> FDateListeners;
  std::unique_ptr<TListenerList> FCellListeners;
};
