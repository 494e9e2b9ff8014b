/*
 * Runs a scheduler grid with time along the columns, rows from a hierarchical model, and stacked
 * header rows naming the periods. Dates are doubles counting days; the arithmetic turns them into
 * whole milliseconds and back. Choosing a view sets its grain mask, which rebuilds the header
 * cells and the sorted list of column starts that date lookup, selection and painting rely on. The
 * current date survives such a rebuild but its column does not, so it has to be looked up again.
 * Listeners on the model bring row changes in; the grid's own listeners carry view, date and cell
 * changes out.
 */
#include "views/CalendarGrid.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cmath>

#include "drawing/Colors.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PPopups.h"
#include "ui/UITheme.h"
#include "views/CalendarTask.h"
#include "views/GridDrag.h"
#include "views/GridLook.h"
#include "views/HierarchicalGrid.h"

// Indexed by the view number: caption, column width, grain mask. Each set bit of the mask gives
// one header row, so 0x0A (bits 1 and 3) makes two rows and 0x70 (bits 4, 5 and 6) makes three.
// The view menu and SetView both count on five entries.
const TSchedulerView SchedulerViews[5] = {{"Godzinowy", 24, 0x0A},
                                          {"Dniowy", 60, 0x28},
                                          {"Tygodniowy", 160, 0x70},
                                          {"Miesięczny", 200, 0x60},
                                          {"Zlecenia", 100, 0x09}};

// --- time ----------------------------------------------------------------------------------------

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerHour = 3600000;
// Day 0 of the date doubles; earlier dates are negative, which is why whole days are found with
// FloorDiv.
const QDate kEpoch(1899, 12, 30);

qint64 ToMs(double date) { return DateToMs(date); }
double FromMs(qint64 ms) { return static_cast<double>(ms) / kMsPerDay; }

// Rounds down where C++ division rounds towards zero: -1 ms divided by a day gives -1, the day
// before the epoch, instead of 0. The divisor must not be 0.
qint64 FloorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

QDate DateOfMs(qint64 ms) { return kEpoch.addDays(FloorDiv(ms, kMsPerDay)); }
qint64 DayStartMs(qint64 ms) { return FloorDiv(ms, kMsPerDay) * kMsPerDay; }
qint64 MsOfDate(const QDate& date) { return kEpoch.daysTo(date) * kMsPerDay; }

qint64 WeekStartMs(qint64 ms) {
  const qint64 day = DayStartMs(ms);
  // Qt numbers Monday 1 and Sunday 7, so weeks start on Monday: a Wednesday (3) goes back two
  // days.
  return day - (DateOfMs(ms).dayOfWeek() - 1) * kMsPerDay;
}

qint64 MonthStartMs(qint64 ms) {
  const QDate d = DateOfMs(ms);
  return MsOfDate(QDate(d.year(), d.month(), 1));
}

qint64 YearStartMs(qint64 ms) { return MsOfDate(QDate(DateOfMs(ms).year(), 1, 1)); }

qint64 StartMs(quint8 grain, qint64 ms) {
  switch (grain) {
    case tgHour:
      return FloorDiv(ms, kMsPerHour) * kMsPerHour;
    case tgDayOfWeek:
    case tgDay:
      return DayStartMs(ms);
    case tgWeek:
      return WeekStartMs(ms);
    case tgMonth:
      return MonthStartMs(ms);
    case tgYear:
      return YearStartMs(ms);
    default:
      return ms;
  }
}

// The end is the last millisecond inside the period, not the start of the next one, so callers add
// 1 to step on. A grain without a length, such as tgList, gives the moment itself back, as StartMs
// does.
qint64 EndMs(quint8 grain, qint64 ms) {
  switch (grain) {
    case tgHour:
      return StartMs(grain, ms) + kMsPerHour - 1;
    case tgDayOfWeek:
    case tgDay:
      return DayStartMs(ms) + kMsPerDay - 1;
    case tgWeek:
      return WeekStartMs(ms) + 7 * kMsPerDay - 1;
    case tgMonth:
      // Going to the month's first day before adding a month gives the first of the next month
      // whatever the month's length.
      return MsOfDate(DateOfMs(MonthStartMs(ms)).addMonths(1)) - 1;
    case tgYear:
      return MsOfDate(QDate(DateOfMs(ms).year() + 1, 1, 1)) - 1;
    default:
      return ms;
  }
}

// Counts whole units between two times, ignoring the sign. 25 hours in days is 1, or 2 with
// ceiling; exactly 24 hours is 1 either way, since the added unit - 1 does not reach the next
// multiple.
qint64 Distance(qint64 ms, qint64 unit, bool ceiling) {
  const qint64 a = std::llabs(ms);
  return ceiling ? (a + unit - 1) / unit : a / unit;
}

}  // namespace

namespace SchedulerTime {

double EndOfGrain(quint8 grain, double date) { return FromMs(EndMs(grain, ToMs(date))); }
double StartOfGrain(quint8 grain, double date) { return FromMs(StartMs(grain, ToMs(date))); }

int GrainNumber(quint8 grain, double date) {
  const qint64 ms = ToMs(date);
  const QDate d = DateOfMs(ms);
  switch (grain) {
    case tgHour:
      return static_cast<int>((ms - DayStartMs(ms)) / kMsPerHour);
    case tgDayOfWeek:
      return d.dayOfWeek();
    case tgDay:
      return d.day();
    case tgWeek:
      // This is the ISO week, so the first days of January can belong to week 52 or 53 of the year
      // before.
      return d.weekNumber();
    case tgMonth:
      return d.month();
    case tgYear:
      return d.year();
    default:
      return 0;
  }
}

// A negative count goes back. Hours, days and weeks are fixed lengths, but months and years follow
// the calendar. A grain with no length answers 0, not the date given.
double AddGrains(quint8 grain, int count, double date) {
  switch (grain) {
    case tgHour:
      return FromMs(ToMs(date) + count * kMsPerHour);
    case tgDayOfWeek:
    case tgDay:
      return FromMs(ToMs(date) + count * kMsPerDay);
    case tgWeek:
      return FromMs(ToMs(date) + count * 7 * kMsPerDay);
    case tgMonth:
    case tgYear: {
      const qint64 ms = ToMs(date);
      const qint64 time = ms - DayStartMs(ms);
      // The time of day is set aside and added back, as QDate moves whole days only. addMonths
      // takes the last valid day where the month is too short: 31 January plus one month is 28 or
      // 29 February.
      const QDate moved = DateOfMs(ms).addMonths(grain == tgMonth ? count : 12 * count);
      return FromMs(MsOfDate(moved) + time);
    }
    default:
      return 0;
  }
}

// From 0 up to, but not reaching, 1. Months and years are measured by their real length: noon on
// the 16th of a 31-day month is 15.5 / 31 = 0.5.
double FractionOfGrain(quint8 grain, double date) {
  const qint64 ms = ToMs(date);
  const QDate d = DateOfMs(ms);
  switch (grain) {
    case tgHour:
      return static_cast<double>(ms - StartMs(grain, ms)) / kMsPerHour;
    case tgDayOfWeek:
    case tgDay:
      return static_cast<double>(ms - DayStartMs(ms)) / kMsPerDay;
    case tgWeek:
      return static_cast<double>(ms - WeekStartMs(ms)) / (7 * kMsPerDay);
    case tgMonth:
      return static_cast<double>(ms - MonthStartMs(ms)) / (d.daysInMonth() * kMsPerDay);
    case tgYear:
      return static_cast<double>(ms - YearStartMs(ms)) / (d.daysInYear() * kMsPerDay);
    default:
      return 0;
  }
}

// The unit is the length of the month or year that the date itself lies in: 50 percent from a date
// in April adds 15 days, even where the result falls in May. The shift is rounded to whole
// milliseconds, and a negative percent goes back.
double AddPercentOfGrain(quint8 grain, double percent, double date) {
  const QDate d = DateOfMs(ToMs(date));
  double unit = 0;
  switch (grain) {
    case tgHour:
      unit = kMsPerHour;
      break;
    case tgDayOfWeek:
    case tgDay:
      unit = kMsPerDay;
      break;
    case tgWeek:
      unit = 7.0 * kMsPerDay;
      break;
    case tgMonth:
      unit = d.daysInMonth() * static_cast<double>(kMsPerDay);
      break;
    case tgYear:
      unit = d.daysInYear() * static_cast<double>(kMsPerDay);
      break;
    default:
      return date;
  }
  return FromMs(ToMs(date) + std::llround(percent / 100.0 * unit));
}

// The day grains compare calendar days. The others ask whether the two times lie less than one
// unit apart, wherever the period's borders fall; a month counts as 365.25 / 12 = 30.4375 days and
// a year as 365.25.
bool SamePeriod(quint8 grain, double a, double b) {
  const qint64 apart = std::llabs(ToMs(a) - ToMs(b));
  switch (grain) {
    case tgHour:
      return apart < kMsPerHour;
    case tgDayOfWeek:
    case tgDay:
      return DayStartMs(ToMs(a)) == DayStartMs(ToMs(b));
    case tgWeek:
      return apart < 7 * kMsPerDay;
    case tgMonth:
      return apart < 30.4375 * kMsPerDay;
    case tgYear:
      return apart < 365.25 * kMsPerDay;
    default:
      return false;
  }
}

qint64 GrainCount(quint8 grain, bool ceiling, double a, double b, int listCount) {
  const qint64 apart = ToMs(a) - ToMs(b);
  switch (grain) {
    case tgList:
      return listCount;
    case tgHour:
      return Distance(apart, kMsPerHour, ceiling);
    case tgDayOfWeek:
    case tgDay:
      return Distance(apart, kMsPerDay, ceiling);
    case tgWeek:
      return Distance(apart, 7 * kMsPerDay, ceiling);
    case tgMonth: {
      const QDate from = DateOfMs(ToMs(std::min(a, b))), to = DateOfMs(ToMs(std::max(a, b)));
      // Counts the calendar months touched, both ends included, and does not look at ceiling: 31
      // January to 1 February is 2. The other timed grains measure the distance instead.
      return (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
    }
    case tgYear: {
      const double years = std::fabs(static_cast<double>(apart)) / (365.25 * kMsPerDay);
      return static_cast<qint64>(ceiling ? std::ceil(years) : std::floor(years));
    }
    default:
      return 0;
  }
}

// The lowest set bit is the finest grain: 0x28 gives 3. An empty mask gives 0, the same answer as
// a mask with bit 0 set.
quint8 FindFinestGrain(quint8 grains) {
  for (quint8 g = 0; g <= tgYear; ++g)
    if (grains & (1 << g)) return g;
  return 0;
}

// From the first of the previous month to the start of the 15th of the next one: any day in March
// gives 1 February up to 15 April, which is itself outside the period.
void PeriodAround(double today, double& start, double& end) {
  const QDate d = DateOfMs(ToMs(today));
  const QDate first(d.year(), d.month(), 1);
  start = FromMs(MsOfDate(first.addMonths(-1)));
  end = FromMs(MsOfDate(first.addMonths(1).addDays(14)));
}

}  // namespace SchedulerTime

using namespace SchedulerTime;

// --- listeners -----------------------------------------------------------------------------------

void TResourcesMasterRowStateChangedListener::MasterRowStateChanged(qint64, const TRowData&) {
  // The row count is taken over before the rows and their regions are assigned, and the repaint
  // comes last so that it shows both.
  FGrid->UpdateRowCount();
  FGrid->AssignRows();
  FGrid->RepaintWholeGrid();
}

void TResourcesActRowChangedListener::ActRowChanged(qint64 index, TTableRowDstAbs*) {
  FGrid->SetCurrentDataRow(static_cast<int>(index));
  // The index counts data rows from 0, the grid's rows include the header. With -1 the mark is
  // taken away and the grid stays where it is.
  if (index != -1) FGrid->ShowRow(static_cast<int>(index) + FGrid->FixedRows());
}

// --- the grid ------------------------------------------------------------------------------------

namespace {

// 0 means no date was set and the clock is asked instead.
double gToday = 0;

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

constexpr TGridOptions kSchedulerOptions =
    goFixedVertLines | goFixedHorzLines | goVertLines | goHorzLines | goColSizing | goThumbTracking;
// Stops the build when the option set or the bits behind it change.
static_assert(kSchedulerOptions == 0x408F);

}  // namespace

void TSchedulerDst::SetToday(double today) { gToday = today; }

double TSchedulerDst::Today() {
  if (gToday != 0) return gToday;
  const QDateTime now = QDateTime::currentDateTime();
  return FromMs(MsOfDate(now.date()) + now.time().msecsSinceStartOfDay());
}

TSchedulerDst::TSchedulerDst(TPComponent* owner)
    : TCustomDrawGridDst(owner),
      FHeaderCellList(std::make_unique<TCellList>()),
      FFixedHeaderCellList(std::make_unique<TCellList>()),
      FModel(std::make_unique<TSchedulerModel>()),
      FViewListeners(PMake<TListenerList>()),
      FDateListeners(PMake<TListenerList>()),
      FCellListeners(PMake<TListenerList>()) {
  HeaderCellsEnabled = true;
  PaintDefaults = false;
  SetOptions(kSchedulerOptions);
  ColSizingRowCount = 1;
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  BuildViewMenu();
  BuildTaskMenu();
  // Last, because it chooses the first view, which fills the header list and walks the view
  // listeners.
  InitScheduler();
}

TSchedulerDst::~TSchedulerDst() {
  // The regions point into the model's groups: they go first.
  FBuildsRegions = false;
  ClearRegions(false);
}

void TSchedulerDst::InitScheduler() {
  SetFixedCols(0);
  // The period and the current date must stand before SetView below, which builds the columns from
  // them.
  PeriodAround(Today(), FPeriodStart, FPeriodEnd);
  FDayStartHour = 0;
  // The calendar opens on today, which its period holds.
  const double today = std::floor(Today());
  FCurrentDate = today >= FPeriodStart && today < FPeriodEnd ? today : FPeriodStart;
  SetDefaultRowHeight(44);
  SetView(1);
}

void TSchedulerDst::BuildViewMenu() {
  FViewMenu = std::make_unique<QMenu>();
  FViewMenu->setTitle(QStringLiteral("Widok"));
  for (int view = 0; view < 5; ++view) {
    QAction* item = FViewMenu->addAction(QString::fromUtf8(SchedulerViews[view].Caption));
    item->setData(view);
    // The view number is captured by value, so each item keeps its own. With the menu as context
    // object the connections end when the menu does.
    QObject::connect(item, &QAction::triggered, FViewMenu.get(),
                     [this, view] { GuardEventHandler([&] { OnViewMenuClick(view); }); });
  }
}

void TSchedulerDst::BuildTaskMenu() {
  FTaskMenu = std::make_unique<QMenu>();
  FTaskMenu->setTitle(QStringLiteral("Zadanie"));
  auto add = [this](const char* caption, std::function<void()> run) {
    QAction* item = FTaskMenu->addAction(QString::fromUtf8(caption));
    // The handler is copied into the connection, since it runs long after this lambda's parameters
    // are gone.
    QObject::connect(item, &QAction::triggered, FTaskMenu.get(), [run] { GuardEventHandler(run); });
    return item;
  };
  // Kept so that MouseUp can enable or disable the item each time the menu opens.
  FFlowAction = add("Edycja potokowa", [this] { OpenFlowEdit(); });
  FTaskMenu->addSeparator();
  add("Popraw", [this] { EditTask(); });
  add("Usuń", [this] { DeleteCurrentTask(); });
  add("Pokaż", [this] { PreviewTask(); });
}

void TSchedulerDst::OnViewMenuClick(int view) {
  if (view == FView) return;
  SetView(view);
  // The columns now stand for other times: the current date is found again in them.
  ShowCurrentDate();
}

// A number outside 0 to 4 changes nothing. FView is set before the mask because building the time
// line and its captions reads it, and listeners hear of the view only once the new columns stand.
void TSchedulerDst::SetView(int view) {
  if (view < 0 || view > 4) return;
  FView = view;
  SetDefaultColWidth(SchedulerViews[view].ColumnWidth);
  SetGrainMask(SchedulerViews[view].Grains);
  for (TListenerObjectAbstract* listener : FViewListeners->Items())
    if (auto* heard = dynamic_cast<TViewChangedListener*>(listener)) heard->ViewChanged(this);
}

// Rebuilds the header for a mask while keeping the number of data rows. As the header may grow or
// shrink, everything held as a grid row has to move with it.
void TSchedulerDst::SetGrainMask(quint8 grains) {
  FGrains = grains;
  int fixed = 0;
  for (int g = 0; g <= tgYear; ++g)
    if (grains & (1 << g)) ++fixed;
  const int oldFixed = FixedRows();
  const int dataRows = RowCount() - oldFixed;
  // At least one data row stays below the header, even when the grid had none.
  SetRowCount(std::max(dataRows, 1) + fixed);
  SetFixedRows(fixed);
  // Going from a two-row header to a three-row one moves current row 5 to 6, so the same data row
  // stays marked.
  if (FCurrentDataRow != -1) FCurrentDataRow += fixed - oldFixed;
  SetDefaultRowHeight(44);
  for (int r = 0; r < fixed; ++r) SetRowHeights(r, 24);
  FHeaderCellList->Clear();
  // The grid has no header cells while the list is refilled; it gets the list back after the time
  // line is built and the regions are laid out again.
  SetHeaderCells(nullptr);
  BuildTimeLine(*FHeaderCellList);
  RelayoutRegions();
  SetHeaderCells(FHeaderCellList.get());
  RepaintWholeGrid();
}

// Works in two passes: first the starts of the finest columns, then the header cells row by row.
// The second needs the first, because a coarser cell's width is the number of column starts inside
// it.
void TSchedulerDst::BuildTimeLine(TCellList& cells) {
  FFinestGrain = FindFinestGrain(FGrains);
  FColumnStarts.clear();
  const qint64 periodStart = ToMs(FPeriodStart), periodEnd = ToMs(FPeriodEnd);
  int columns = 0;
  if (FFinestGrain == tgList) {
    columns = FListCaptions.size();
  } else {
    // Steps by real period ends, so only the first and last columns can be cut short: with weeks
    // and a period starting on a Thursday, the first column holds Thursday to Sunday and the next
    // starts on Monday.
    for (qint64 s = periodStart; s < periodEnd; s = std::min(EndMs(FFinestGrain, s), periodEnd) + 1)
      FColumnStarts.push_back(s);
    columns = static_cast<int>(FColumnStarts.size());
  }
  // Never below one column, so an empty list of captions still leaves a grid.
  SetColCount(std::max(FixedCols() + columns, 1));
  // The cells of a coarser grain span the time columns that start inside them.
  auto spanOf = [this](qint64 start, qint64 end) {
    // Counts the starts from start to end, both included. A column lying across two coarser cells
    // belongs to the one it starts in, so the spans of a row add up to the number of columns.
    auto from = std::lower_bound(FColumnStarts.begin(), FColumnStarts.end(), start);
    auto to = std::upper_bound(FColumnStarts.begin(), FColumnStarts.end(), end);
    return static_cast<int>(to - from);
  };
  auto addCell = [&](quint8 grain, qint64 start, int span) {
    auto cell = std::make_unique<TTimeLineCell>();
    QString caption;
    GetCellCaption(grain, caption, FromMs(start));
    cell->CreateCell(1, span, caption);
    cell->Grain = grain;
    cell->Start = FromMs(start);
    cells.AddCell(std::move(cell));
  };
  // Coarsest grain first, which leaves the finest row's cells together at the end of the list.
  for (int g = tgYear; g >= 0; --g) {
    if (!(FGrains & (1 << g))) continue;
    const quint8 grain = static_cast<quint8>(g);
    // GetColumnCell counts from here. With three coarser cells ahead the index is 3, and the third
    // time column is cell 5.
    if (grain == FFinestGrain) FFirstFinestIndex = cells.Count();
    if (grain == tgList) {
      for (const QString& caption : FListCaptions) {
        auto cell = std::make_unique<TTimeLineCell>();
        cell->CreateCell(1, 1, caption);
        cells.AddCell(std::move(cell));
      }
      continue;
    }
    // This view's columns are captions rather than times, so a timed grain gets one cell, for the
    // current date.
    if (FView == 4) {
      const qint64 start = ToMs(FCurrentDate);
      addCell(grain, start, spanOf(start, EndMs(grain, start)));
      continue;
    }
    for (qint64 s = periodStart; s < periodEnd;) {
      const qint64 e = std::min(EndMs(grain, s), periodEnd);
      addCell(grain, s, grain == FFinestGrain ? 1 : spanOf(s, e));
      // The end is the last millisecond of the cell, so one more starts the next.
      s = e + 1;
    }
  }
}

void TSchedulerDst::GetCellCaption(quint8 grain, QString& text, double date) {
  const QDate d = DateOfMs(ToMs(date));
  switch (grain) {
    case tgHour:
    case tgWeek:
    case tgYear:
      text = QString::number(GrainNumber(grain, date));
      return;
    case tgDayOfWeek:
      // Entries 0 to 6 are used here, Monday first; the long caption below reads seven places
      // further on. Saturday (6) is entry 5 here and 12 there.
      text = DayNames[d.dayOfWeek() - 1].toString();
      return;
    case tgDay:
      if (FView == 0 || FView == 4)
        // "1 października (sobota)": the month in the genitive after the day's number.
        text = QString::number(d.day()) + u' ' + MonthOfDayNames[d.month() - 1].toString() +
               QStringLiteral(" (") + DayNames[d.dayOfWeek() + 6].toString().toLower() + u')';
      else
        text = QString::number(d.day()) + u' ' + DayNames[d.dayOfWeek() - 1].toString();
      return;
    case tgMonth:
      text = MonthNames[d.month() - 1].toString();
      if (FView == 1) text += u' ' + QString::number(d.year());
      return;
    default:
      text.clear();
  }
}

// Turns a grid column into its cell of the finest header row. Fixed columns and columns past the
// list give nullptr, so callers must test the answer.
TTimeLineCell* TSchedulerDst::GetColumnCell(int col) const {
  const int index = FFirstFinestIndex + col - FixedCols();
  if (col < FixedCols() || index < 0 || index >= FHeaderCellList->Count()) return nullptr;
  return dynamic_cast<TTimeLineCell*>(FHeaderCellList->GetCell(index));
}

double TSchedulerDst::ColumnDate(int col) const {
  TTimeLineCell* cell = GetColumnCell(col);
  // A column without a cell answers the current date, so callers always get a date to work with.
  return cell ? cell->Start : FCurrentDate;
}

int TSchedulerDst::ColumnOfDate(double date) const {
  if (FColumnStarts.empty()) return FixedCols();
  // Finds the last column starting at or before the date. Dates before the period land on the
  // first column and dates after it on the last; a caller that cares must check the period itself.
  auto at = std::upper_bound(FColumnStarts.begin(), FColumnStarts.end(), ToMs(date));
  const int index = std::max(static_cast<int>(at - FColumnStarts.begin()) - 1, 0);
  return FixedCols() + index;
}

float TSchedulerDst::PercentInColumn(double date) const {
  int col = 0;
  float percent = 0;
  PlaceInColumn(date, col, percent);
  return percent;
}

// Finds the column of a date and how far into it the date lies, from 0 to 100. It tries the column
// found last time, then the one after it, then an estimate, and searches the list only when these
// fail; dates asked in rising order are thus found quickly.
void TSchedulerDst::PlaceInColumn(double date, int& col, float& percent) const {
  col = FixedCols();
  percent = 0;
  if (FColumnStarts.empty()) return;
  const qint64 at = ToMs(date);
  const std::size_t count = FColumnStarts.size();
  std::size_t hint = FColumnHint;
  // The hint may come from a longer time line, so it is compared with count before each use as an
  // index.
  if (hint + 1 < count && FColumnStarts[hint + 1] <= at) ++hint;
  int index = 0;
  if (hint < count && FColumnStarts[hint] <= at &&
      (hint + 1 == count || at < FColumnStarts[hint + 1])) {
    index = static_cast<int>(hint);
  } else {
    // Columns mostly span equal times: the column the date's share of the period points to
    // holds it or lies next to it; a search where it does not.
    const qint64 first = FColumnStarts.front(), last = FColumnStarts.back();
    std::size_t guess = 0;
    if (at >= last)
      guess = count - 1;
    else if (at > first)
      guess = static_cast<std::size_t>((at - first) /
                                       std::max<qint64>((last - first) / qint64(count - 1), 1));
    if (guess >= count - 1) guess = count - 1;
    // Uneven columns can put the estimate one off. With starts on days 0, 31 and 59 the mean step
    // is 29.5 days, so day 30 points to column 1; that starts later, and the step back gives
    // column 0.
    if (guess > 0 && FColumnStarts[guess] > at) --guess;
    if (guess + 1 < count && FColumnStarts[guess + 1] <= at) ++guess;
    // Column 0 is accepted for a date before it as well; the clamp below then makes its percent 0.
    if ((FColumnStarts[guess] <= at || guess == 0) &&
        (guess + 1 == count || at < FColumnStarts[guess + 1])) {
      index = static_cast<int>(guess);
    } else {
      const auto after = std::upper_bound(FColumnStarts.begin(), FColumnStarts.end(), at);
      index = std::max(static_cast<int>(after - FColumnStarts.begin()) - 1, 0);
    }
  }
  FColumnHint = static_cast<std::size_t>(index);
  col += index;
  const qint64 start = FColumnStarts[index];
  // The end is exclusive here: the next column's start, or for the last column one millisecond
  // past its own or the period's end, whichever is earlier.
  const qint64 end = index + 1 < static_cast<int>(FColumnStarts.size())
                         ? FColumnStarts[index + 1]
                         : std::min(EndMs(FFinestGrain, start), ToMs(FPeriodEnd)) + 1;
  // Keeps dates outside the time line at 0 or 100 percent. In a day column 18:00 gives 75.
  const qint64 ms = std::clamp(at, start, end);
  percent = static_cast<float>(100.0 * (ms - start) / std::max<qint64>(end - start, 1));
}

// --- listeners and rows --------------------------------------------------------------------------

void TSchedulerDst::SetHierarchicalModel(THierarchicalModel* model) {
  FHierarchicalModel = model;
  FModel->SetHierarchicalModel(model);
  if (!model) return;
  if (!FMasterStateListener)
    FMasterStateListener = std::make_unique<TResourcesMasterRowStateChangedListener>(this);
  if (!FActRowListener) FActRowListener = std::make_unique<TResourcesActRowChangedListener>(this);
  model->AddMasterRowStateChangedListener(FMasterStateListener.get());
  model->AddActRowChangedListener(FActRowListener.get());
}

void TSchedulerDst::SetTaskManager(ICalendarTaskManager* manager) {
  FTaskManager = manager;
  FModel->SetTaskModel(manager ? manager->GetTaskModel() : nullptr);
}

void TSchedulerDst::AddViewChangedListener(TViewChangedListener* listener) {
  FViewListeners->RegisterListener(listener);
  // A new listener is called at once so that it starts in step with the grid. Date listeners get
  // the same, cell listeners do not.
  listener->ViewChanged(this);
}

void TSchedulerDst::AddDateChangedListener(TActDateChangedListener* listener) {
  FDateListeners->RegisterListener(listener);
  listener->OnDateChanged(FCurrentDate, FCurrentDate);
}

void TSchedulerDst::AddActCellChangedListener(TActCellChangedListener* listener) {
  FCellListeners->RegisterListener(listener);
}

void TSchedulerDst::NotifyDateChanged() {
  for (TListenerObjectAbstract* listener : FDateListeners->Items())
    if (auto* heard = dynamic_cast<TActDateChangedListener*>(listener))
      heard->OnDateChanged(FCurrentDate, FCurrentDate);
}

void TSchedulerDst::UpdateRowCount() {
  const qint64 rows = FHierarchicalModel ? FHierarchicalModel->GetRowCount() : 0;
  // One data row remains even without a model or with an empty one.
  SetRowCount(static_cast<int>(std::max<qint64>(FixedRows() + rows, FixedRows() + 1)));
}

void TSchedulerDst::AssignRows() {
  // The model's rows come first, as the regions are built for them.
  FModel->AssignRows();
  BuildShownRegions();
}

bool TSchedulerDst::IsBandRow(int row) const {
  // The model is asked with rows counted from 1: under a two-row header, grid row 2 is its row 1.
  return FHierarchicalModel && FHierarchicalModel->IsMasterRow(row - FixedRows() + 1);
}

// Takes a data row counted from 0, or -1 for none, and stores it as a grid row.
void TSchedulerDst::SetCurrentDataRow(int index) {
  const int row = index == -1 ? -1 : index + FixedRows();
  if (row == FCurrentDataRow) return;
  // The old row may lie past the end once the row count has shrunk, hence the test before it is
  // repainted.
  if (FCurrentDataRow >= 0 && FCurrentDataRow < RowCount()) RepaintRow(FCurrentDataRow);
  FCurrentDataRow = row;
  if (FCurrentDataRow >= 0 && FCurrentDataRow < RowCount()) RepaintRow(FCurrentDataRow);
}

void TSchedulerDst::RepaintTimeLine() {
  // Only the lowest header row shows the current date, so only that row is repainted.
  if (FixedRows() > 0) RepaintRow(FixedRows() - 1);
}

// Decides whether a cell may become current and carries the consequences: the current date, the
// listeners and the marked row. Band rows are refused. While a drop is under way the date is left
// alone.
bool TSchedulerDst::SelectCell(int aCol, int aRow) {
  bool allowed = TCustomDrawGridDst::SelectCell(aCol, aRow);
  if (allowed && IsBandRow(aRow)) allowed = false;
  if (allowed && FDropMode == TDropMode::None) {
    const double old = FCurrentDate;
    try {
      if (GetColumnCell(aCol)) FCurrentDate = ColumnDate(aCol);
    } catch (...) {
      FCurrentDate = old;
    }
    // Listeners hear of a change of day only: moving from the 9 o'clock column to the 10 o'clock
    // one of the same day updates the date silently.
    if (std::floor(old) != std::floor(FCurrentDate)) NotifyDateChanged();
  }
  // Selecting the cell that is already current tells nobody. Listeners get the row and column
  // counted from the first data cell, without the fixed ones.
  if (allowed && (aCol != Col() || aRow != Row())) {
    for (TListenerObjectAbstract* listener : FCellListeners->Items())
      if (auto* heard = dynamic_cast<TActCellChangedListener*>(listener))
        heard->ActCellChanged(aRow - FixedRows(), aCol - FixedCols());
    SetCurrentDataRow(aRow - FixedRows());
  }
  RepaintTimeLine();
  return allowed;
}

void TSchedulerDst::ShowCurrentDate() {
  const int col = ColumnOfDate(FCurrentDate);
  if (col >= ColCount()) return;
  int row = std::max(Row(), FixedRows());
  while (row < RowCount() - 1 && IsBandRow(row)) ++row;
  // Not scrolled into view: the grid may not have its size yet, and a cell brought in at the
  // edge of a small first size would stand anywhere in the final one. The column leads instead.
  MoveCurrentCell(col, row, true, false);
  SetLeftCol(col);
}

void TSchedulerDst::ShowRow(int row) {
  // Header rows and rows past the end are ignored.
  if (row < FixedRows() || row >= RowCount()) return;
  // The current date's column: on closed bands alone no cell was current to hold it.
  int col = ColumnOfDate(FCurrentDate);
  if (col < FixedCols() || col >= ColCount()) col = Col();
  // Nothing is done when the cell is already current.
  if (row != Row() || col != Col()) MakeCellCurrent(col, row, true);
}

QString TSchedulerDst::AccessibleCellText(int aCol, int aRow) {
  if (aRow >= FixedRows()) return TCustomDrawGridDst::AccessibleCellText(aCol, aRow);
  // A header cell may span several columns, from Col up to but not including EndCol, so every
  // column under a month answers that month's caption.
  for (TGridCellDecorator* decorator : *FHeaderCellList)
    if (decorator->Row == aRow && aCol >= decorator->Col && aCol < decorator->EndCol)
      return decorator->Cell->Caption;
  return QString();
}

// Starts from the current row and goes down past bands, which SelectCell refuses, stopping at the
// last row at the latest. A date outside the period leads to its nearest end.
void TSchedulerDst::GoToDate(double date) {
  int row = std::max(Row(), FixedRows());
  while (row < RowCount() - 1 && IsBandRow(row)) ++row;
  const int col = ColumnOfDate(date);
  if (col < ColCount()) MakeCellCurrent(col, row, true);
}

void TSchedulerDst::TopLeftChanged() {
  TCustomDrawGridDst::TopLeftChanged();
  if (!FResourceGrid) return;
  const int first = TopRow() - FixedRows();
  // The two grids may have headers of different heights, so data rows are compared: top row 7
  // under three header rows is data row 4, which is row 5 under a single one. Setting it only when
  // it differs keeps two linked grids from answering each other without end.
  if (FResourceGrid->TopRow() - FResourceGrid->FixedRows() != first)
    FResourceGrid->SetTopRow(first + FResourceGrid->FixedRows());
}

// Makes one resized column set the width of them all: with a default of 60 and one column dragged
// to 75, 75 becomes the default.
void TSchedulerDst::ColumnWidthsChanged() {
  TCustomDrawGridDst::ColumnWidthsChanged();
  if (FWidthGuard || !HasColWidths()) return;
  // Every column had the default width: the one that differs now was resized.
  const int before = DefaultColWidth();
  int width = -1;
  for (int col = 0; col < ColCount() && width < 0; ++col)
    if (GetColWidths(col) != before) width = GetColWidths(col);
  if (width < 0) return;
  // Setting the default width can bring the control back into this method; the guard ends that
  // second call at once. It must be lowered on an exception too, or later resizing would be
  // ignored.
  FWidthGuard = true;
  try {
    SetDefaultColWidth(width);
  } catch (...) {
    FWidthGuard = false;
    throw;
  }
  FWidthGuard = false;
}

void TSchedulerDst::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TCustomDrawGridDst::MouseUp(aButton, aShift, aX, aY);
  if (aButton != TMouseButton::mbRight) return;
  TCellCoord cell;
  MouseToCell(aX, aY, cell.Col, cell.Row);
  const QPoint at = viewport()->mapToGlobal(QPoint(aX, aY));
  // Over the header or the fixed columns the view menu opens; over a data cell it is the task
  // menu, and past the last row or column none.
  if (cell.Row < FixedRows() || cell.Col < FixedCols()) {
    ExecPopupMenu(FViewMenu.get(), at);
    return;
  }
  if (cell.Row >= RowCount() || cell.Col >= ColCount()) return;
  // The cell is made current before the menu opens, so the menu's commands meet the cell under the
  // mouse. Where SelectCell refuses, as on a band, the current cell stays.
  if (SelectCell(cell.Col, cell.Row)) MakeCellCurrent(cell.Col, cell.Row, true);
  // Asked at each opening, since the item works only with an installed flow editing service.
  FFlowAction->setEnabled(InstalledService<ICalendarFlowEdit>() != nullptr);
  ExecPopupMenu(FTaskMenu.get(), at);
}

// --- painting ------------------------------------------------------------------------------------

TColor TSchedulerDst::CellColor(int col, int row) const {
  const bool current = row == FCurrentDataRow;
  const bool band = IsBandRow(row);
  // The current row's colour wins over the band's, and the band's over plain white.
  TColor color = current ? Theme()->GetActRowGradientTop()
                 : band  ? Theme()->GetMarkedActRowGradientTop()
                         : TColor(0xFFFFFF);
  const double date = ColumnDate(col);
  const bool timeGrain =
      FFinestGrain == tgHour || FFinestGrain == tgDayOfWeek || FFinestGrain == tgDay;
  // Weekend shading is for hour and day columns; a longer column that merely starts on a Saturday
  // or Sunday is not shaded.
  if (timeGrain && GetColumnCell(col) && IsWeekend(date)) {
    color = current ? DarkenColor(Theme()->GetActRowGradientTop(), 10)
            : band  ? DarkenColor(Theme()->GetMarkedActRowGradientTop(), 10)
                    : TColor(0xFBFBFB);
  } else if (GetColumnCell(col) && !IsWeekend(date) && IsHolidayDate(date)) {
    // A holiday lightens whatever colour the row has. One falling on a weekend is left out here,
    // so the two shades do not mix.
    color = LightenColor(color, 7);
  }
  return color;
}

void TSchedulerDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  QPainter* painter = Canvas().Painter();
  if (painter && aCol >= FixedCols() && aRow >= FixedRows()) {
    const QRect r = ToQRect(aRect);
    // Both must match: the frame marks the one cell a drop would land on.
    if (aCol == FDropCol && aRow == FDropRow) {
      painter->fillRect(r, ColorToQColor(0xCAEEFF));
      painter->setPen(ColorToQColor(0x38BEFF));
      painter->setBrush(Qt::NoBrush);
      // With a one-pixel pen drawRect reaches one pixel past the rectangle's right and bottom, so
      // the frame is drawn one smaller to stay inside the cell.
      painter->drawRect(r.adjusted(0, 0, -1, -1));
    } else {
      painter->fillRect(r, ColorToQColor(CellColor(aCol, aRow)));
    }
    // The highlight is painted here for a selected cell without the focus.
    if ((aState & gdSelected) && !(aState & gdFocused))
      PaintCellHighlight(aRect, aState, aCol, aRow);
  }
  // The base class draws after the background, otherwise the fill would cover what it paints.
  TCustomDrawGridDst::DrawCell(aCol, aRow, aRect, aState);
}

// Lets the base class draw first, then paints its own gradient and caption over the whole cell.
// The painter's state is saved and restored so that the font and pen do not leak into the next
// cell.
void TSchedulerDst::DrawHeaderCell(const TRect& aRect, TGridCell* aCell, const TCellRange& aRange) {
  TCustomDrawGridDst::DrawHeaderCell(aRect, aCell, aRange);
  QPainter* painter = Canvas().Painter();
  auto* cell = dynamic_cast<TTimeLineCell*>(aCell);
  if (!painter || !aCell) return;
  painter->save();
  const bool lastRow = aRange.Top == FixedRows() - 1;
  TColor bottom = 0xD6D6D6;
  QFont font = painter->font();
  font.setBold(false);
  TColor fontColor = 0x000000;
  if (lastRow && cell && FFinestGrain != tgList) {
    const double today = Today();
    // Compared in whole milliseconds rather than as doubles. The bold mark needs a column that
    // starts exactly at the current date, as SelectCell sets it, and it takes precedence over
    // today's mark.
    if (ToMs(cell->Start) == ToMs(FCurrentDate)) {
      bottom = 0xF0F0F0;
      font.setBold(true);
    } else if (today >= FPeriodStart && today < FPeriodEnd && ColumnOfDate(today) == aRange.Left) {
      // Today's mark goes on the one cell holding today.
      fontColor = 0x6F3075;
    }
  }
  DrawVerticalGradientRect(*painter, ToQRect(aRect), 0xFFFFFF, bottom);
  painter->setFont(font);
  painter->setPen(ColorToQColor(fontColor));
  painter->setBrush(Qt::NoBrush);
  painter->drawText(ToQRect(aRect), Qt::AlignCenter, aCell->Caption);
  painter->restore();
}

// --- drag events ---------------------------------------------------------------------------------

void TSchedulerDst::dragEnterEvent(QDragEnterEvent* event) {
  TOptionDragObject* source = TOptionDragObject::FromMimeData(event->mimeData());
  // DragOver answers through this flag; it starts as false, so a drag nobody claims is refused.
  bool accept = false;
  const QPoint at = event->position().toPoint();
  DragOver(source, at.x(), at.y(), TDragState::Enter, accept);
  if (accept) event->acceptProposedAction();
}

void TSchedulerDst::dragMoveEvent(QDragMoveEvent* event) {
  TOptionDragObject* source = TOptionDragObject::FromMimeData(event->mimeData());
  bool accept = false;
  const QPoint at = event->position().toPoint();
  DragOver(source, at.x(), at.y(), TDragState::Move, accept);
  if (accept)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TSchedulerDst::dragLeaveEvent(QDragLeaveEvent*) {
  bool accept = false;
  // A leave event carries neither data nor a position, so the running drag is taken from Current()
  // and -1, -1 stands for a place outside the cells.
  DragOver(TOptionDragObject::Current(), -1, -1, TDragState::Leave, accept);
}

void TSchedulerDst::dropEvent(QDropEvent* event) {
  TOptionDragObject* source = TOptionDragObject::FromMimeData(event->mimeData());
  const QPoint at = event->position().toPoint();
  // The drop is carried out before it is accepted, so an exception thrown from it leaves the
  // action unaccepted.
  DragDrop(source, at.x(), at.y());
  event->acceptProposedAction();
}
