/*
 * Turns the model's task groups into grid regions, places them over date columns, paints them, and
 * carries edits, deletions and drops back to the model. Refresh and Reload clear the regions, set
 * the period, assign rows and call BuildRegions; from there BuildShownRegions, CreateGroupRegion,
 * LayoutRegion and Place fix the columns. Plain groups are laid out from their dates, while
 * chained ones fill the gaps left on their day and store the result in the group's Pieces, which
 * later layouts read. Regions point to groups and tasks without owning them, so they have to be
 * cleared before the model replaces its lists.
 */
#include "views/CalendarTask.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "datamodel/DataValue.h"
#include "datamodel/TableRow.h"
#include "drawing/Colors.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "views/CalendarGrid.h"
#include "views/GridContracts.h"
#include "views/GridDrag.h"
#include "views/GridLook.h"
#include "views/SchedulerModel.h"

namespace {

constexpr qint64 kMsPerDay = 86400000;

qint64 ToMs(double date) { return DateToMs(date); }
// Dates count days, so the fraction is the time of day: 21600000 ms gives 0.25, six hours. The
// cast comes before the division, which would otherwise drop that fraction.
double FromMs(qint64 ms) { return static_cast<double>(ms) / kMsPerDay; }

}  // namespace

bool IsAbsenceName(const QString& name) {
  // The parts are stems matched anywhere in the name, so "Nieobecność" and "Zwolnienie chorobowe"
  // both count. They end before any Polish letter, which lets Latin-1 literals do.
  const QString lower = name.toLower();
  for (const char* part : {"urlop", "nieobecno", "chorobo", "delegacja"})
    if (lower.contains(QLatin1String(part))) return true;
  return false;
}

// --- regions -------------------------------------------------------------------------------------

TCellRegion::TCellRegion(TScheduleTaskGroup* group) : FGroup(group) {
  // A negative count is raised to 0 first, since the cast would turn it into a huge size.
  FChildren.reserve(static_cast<size_t>(std::max(group->Count(), 0)));
  for (int i = 0; i < group->Count(); ++i) {
    // Each child starts with its task's whole dates; for a chained group LayoutChained replaces
    // these children by pieces.
    TScheduleTaskData* task = group->Task(i);
    AddChild(
        std::make_unique<TChildCellRegion>(this, task, task->GetDateFrom(), task->GetDateTo()));
  }
}

// Defaulted here, where TChildCellRegion is complete, because destroying the slots deletes the
// children still owned.
TCellRegion::~TCellRegion() = default;

void TCellRegion::GetCaption(QString& text) { text = FGroup->GetName(); }

// Only the columns come from the last placing. The row is read from the model at each call, so new
// row numbers need no new placing: row index 3 under 2 fixed rows gives grid row 5.
void TCellRegion::GetCells(TCellRange& cells) {
  cells = StoredCells();
  cells.Top = cells.Bottom = FGroup->GetRowIndex() + FRowOffset;
}

bool TCellRegion::IsVisible() { return FGroup->HasRow(); }

// An index out of range gives null and hands nothing over.
TCellRegionAbs* TCellRegion::GetChild(int index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  TChildSlot& slot = FChildren[static_cast<size_t>(index)];
  // From the first call on, the slot no longer deletes the child. A second call finds Owned empty,
  // releases nothing and returns the same pointer.
  static_cast<void>(slot.Owned.release());
  return slot.Region;
}

// Deletes the children still owned by their slots; those already handed over are merely forgotten
// here.
void TCellRegion::ClearChildren() { FChildren.clear(); }

bool TCellRegion::DrawsItself() { return FGroup->HasGroupRow(); }
bool TCellRegion::IsChained() { return FGroup->IsChained(); }

void TCellRegion::SetRowOffset(int offset) {
  FRowOffset = offset;
  for (const TChildSlot& slot : FChildren) slot.Region->SetRowOffset(offset);
}

void TCellRegion::AddChild(std::unique_ptr<TChildCellRegion> child) {
  // Read before the move empties the pointer; the slot keeps it for use after the ownership has
  // gone.
  TChildCellRegion* region = child.get();
  FChildren.push_back({region, std::move(child)});
}

void TChildCellRegion::GetCaption(QString& text) { text = FTask->GetName(); }

TColor TChildCellRegion::GetColor() {
  // The name is tested first, so a chained task named as an absence gets the absence colour too.
  if (IsAbsenceName(FTask->GetName())) return kAbsenceColor;
  return IsChained() ? kChainedPieceColor : kTaskColor;
}

void TChildCellRegion::GetCells(TCellRange& cells) {
  cells = StoredCells();
  cells.Top = cells.Bottom = FTask->GetRowIndex() + FRowOffset;
}

bool TChildCellRegion::IsVisible() { return FTask->HasRow(); }
bool TChildCellRegion::IsChained() { return FParent && FParent->IsChained(); }

// --- laying out ----------------------------------------------------------------------------------

namespace {

// Sets a region's columns and how far into the first and last of them it starts and ends, in
// percent. The right column is never left of the left one: with the start in column 5 and the end
// in column 4, the region covers column 5 alone.
void Place(TSchedulerDst& grid, TCellRegionBase& region, double from, double to) {
  grid.RegionPlaced();
  // Each date's column is looked for once: a period of hours has thousands of columns.
  int fromCol = 0, toCol = 0;
  float fromPercent = 0, toPercent = 0;
  grid.PlaceInColumn(from, fromCol, fromPercent);
  grid.PlaceInColumn(to, toCol, toPercent);
  TCellRange cells;
  cells.Left = fromCol;
  cells.Right = std::max(toCol, cells.Left);
  region.SetCells(cells);
  region.SetStartPercent(fromPercent);
  // When the right column was raised to the left one, the percent found for the end belongs to
  // another column, so the region runs to the end of its own.
  region.SetEndPercent(cells.Right == toCol ? toPercent : 100.0f);
}

}  // namespace

namespace {

// The order a build of every list gives the regions: each list's groups, then the chained tasks
// (laid out around them), each by its list's rank and its place in the list.
std::tuple<bool, int, int> BuildOrder(TCellRegionAbs* region) {
  // A region of another kind, or one without a group, gets the lowest key used here for missing
  // data instead of failing.
  auto* cells = dynamic_cast<TCellRegion*>(region);
  TScheduleTaskGroup* group = cells ? cells->Group() : nullptr;
  if (!group) return {false, -1, -1};
  // Tuples compare from the left and false comes before true, so a plain group of rank 5 precedes
  // a chained one of rank 0.
  return {group->IsChained(), group->List() ? group->List()->Rank() : -1, group->Order()};
}

}  // namespace

// Starts a new build: it notes which build of the lists the regions belong to and marks every list
// as having none. Old regions are not removed here; Refresh and Reload clear them beforehand.
void TSchedulerDst::BuildRegions() {
  FBuildsRegions = true;
  FRegionLists = FModel->ListsBuilt();
  FListsWithRegions.assign(FModel->TaskLists().size(), false);
  BuildShownRegions();
  RepaintWholeGrid();
}

void TSchedulerDst::BuildShownRegions() {
  // Ranks index FListsWithRegions, so they mean something only for the build of the lists noted by
  // BuildRegions. Once the model has built its lists anew, nothing is added until BuildRegions
  // runs again.
  if (!FBuildsRegions || FRegionLists != FModel->ListsBuilt()) return;
  std::vector<TScheduleTaskList*> lists;
  for (const auto& [resource, list] : FModel->TaskLists()) {
    const auto rank = static_cast<std::size_t>(list->Rank());
    // A negative rank becomes a huge unsigned number and fails the size test. A list without a row
    // (-1) stays unmarked, so a later call makes its regions once it has one.
    if (rank < FListsWithRegions.size() && !FListsWithRegions[rank] && list->GetRowIndex() != -1)
      lists.push_back(list.get());
  }
  if (lists.empty()) return;
  // A chained task finds the groups of its day without walking all of its resource's.
  FGroupsByDay.clear();
  // Switches GroupsOfResourceOnDay to the index by day, which is valid only while the lists stay
  // as they are during this build.
  FGroupsByDayKept = true;
  // Runs on every way out, exceptions included, so that no group pointers stay in the index after
  // the build.
  const auto done = qScopeGuard([this] {
    FGroupsByDayKept = false;
    FGroupsByDay.clear();
  });
  std::vector<std::unique_ptr<TCellRegionDecorator>> made;
  // Chained groups are held back and laid out one after another: each fills its Pieces, which the
  // next chained group of the same day then finds taken.
  std::vector<TScheduleTaskGroup*> chained;
  for (TScheduleTaskList* list : lists) {
    for (int i = 0; i < list->Count(); ++i) {
      TScheduleTaskGroup* group = list->Group(i);
      if (group->IsChained())
        chained.push_back(group);
      else
        made.push_back(PMake<TCellRegionDecorator>(CreateGroupRegion(group)));
    }
  }
  // Chained tasks go around all the others of their resource.
  for (TScheduleTaskGroup* group : chained)
    made.push_back(PMake<TCellRegionDecorator>(CreateGroupRegion(group)));
  // The comparison gives regions of a list that got its row late the same place among the others
  // as a build of all lists at once.
  MergeRegions(std::move(made),
               [](TCellRegionAbs* a, TCellRegionAbs* b) { return BuildOrder(a) < BuildOrder(b); });
  // Lists without groups are marked too, so the next call passes them over.
  for (TScheduleTaskList* list : lists)
    FListsWithRegions[static_cast<std::size_t>(list->Rank())] = true;
  RepaintWholeGrid();
}

// The layout has to come before a decorator takes the region: LayoutChained throws the first
// children away, which works only while the region still owns them.
std::unique_ptr<TCellRegion> TSchedulerDst::CreateGroupRegion(TScheduleTaskGroup* group) {
  auto region = std::make_unique<TCellRegion>(group);
  LayoutRegion(region.get());
  return region;
}

void TSchedulerDst::AddGroupRegion(TScheduleTaskGroup* group) {
  AddRegion(CreateGroupRegion(group));
}

void TSchedulerDst::LayoutRegion(TCellRegion* region) {
  TScheduleTaskGroup* group = region->Group();
  if (group->IsChained()) {
    LayoutChained(region);
  } else {
    for (int i = 0; i < region->GetChildCount(); ++i) {
      TChildCellRegion* child = region->Child(i);
      Place(*this, *child, child->From(), child->To());
    }
    // Most groups hold one task and span just it: the group takes its child's place. A group
    // of no group row spans its one task by its definition, read for the child just now.
    TChildCellRegion* only = region->GetChildCount() == 1 ? region->Child(0) : nullptr;
    // Here the group's own dates are not asked for at all, as the child already holds them.
    const bool spansOnly = only && !group->HasGroupRow();
    const double from = spansOnly ? only->From() : group->GetDateFrom();
    const double to = spansOnly ? only->To() : group->GetDateTo();
    if (only && only->From() == from && only->To() == to) {
      // Place is skipped on this path, so the placing is reported by hand. A task from 8:00 to
      // 10:00 in a group of the same span needs no second search for columns.
      RegionPlaced();
      region->SetCells(only->StoredCells());
      region->SetStartPercent(only->GetStartPercent());
      region->SetEndPercent(only->GetEndPercent());
    } else {
      Place(*this, *region, from, to);
    }
  }
  // The model counts rows from the first one below the grid's fixed rows; the offset is added in
  // GetCells.
  region->SetRowOffset(FixedRows());
}

// Returns the other groups of the same resource that start on the given day, in list order. The
// resource is known through a task, so a group without any task gets an empty result. Both ways
// below give the same groups.
TTaskGroupList TSchedulerDst::GroupsOfResourceOnDay(TScheduleTaskGroup* group, double day) {
  TTaskGroupList groups;
  TScheduleTaskData* task = group->ChainedTask() ? group->ChainedTask()
                            : group->Count() > 0 ? group->Task(0)
                                                 : nullptr;
  TScheduleTaskList* list = task ? FModel->FindTaskList(task->GetResourceId()) : nullptr;
  if (!list) return groups;
  if (FGroupsByDayKept) {
    // The list's groups by day, in their order within a day, sorted at its first chained task.
    auto [days, made] = FGroupsByDay.try_emplace(list);
    // True only when the list had no entry yet, so its groups are gathered and sorted once a
    // build.
    if (made) {
      days->second.reserve(size_t(list->Count()));
      for (int i = 0; i < list->Count(); ++i)
        days->second.emplace_back(std::floor(list->Group(i)->GetDateFrom()), list->Group(i));
      // A period's tasks mostly come by their dates already.
      const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
      // The sort must be stable: groups of one day keep their list order, as in the plain walk
      // below.
      if (!std::is_sorted(days->second.begin(), days->second.end(), earlier))
        std::stable_sort(days->second.begin(), days->second.end(), earlier);
    }
    const double first = std::floor(day);
    // The keys are whole days, so the search lands on the day's first group and the loop may
    // compare them with ==.
    auto at = std::lower_bound(days->second.begin(), days->second.end(), first,
                               [](const auto& entry, double d) { return entry.first < d; });
    for (; at != days->second.end() && at->first == first; ++at)
      if (at->second != group) groups.Add(at->second);
    return groups;
  }
  for (int i = 0; i < list->Count(); ++i) {
    TScheduleTaskGroup* other = list->Group(i);
    if (other != group && std::floor(other->GetDateFrom()) == std::floor(day)) groups.Add(other);
  }
  return groups;
}

std::vector<std::pair<qint64, qint64>> TTaskGroupList::TakenSpans() const {
  std::vector<std::pair<qint64, qint64>> taken;
  for (TScheduleTaskGroup* other : FGroups) {
    if (other->IsChained()) {
      // A chained group not laid out yet has no pieces and so takes nothing.
      for (const TDataPair& piece : other->Pieces())
        taken.emplace_back(ToMs(piece.Start), ToMs(piece.End));
    } else {
      taken.emplace_back(ToMs(other->GetDateFrom()), ToMs(other->GetDateTo()));
    }
  }
  return taken;
}

TFreeSlot FindFreeSlot(const std::vector<std::pair<qint64, qint64>>& taken, qint64 cursor,
                       qint64 dayEnd) {
  TFreeSlot slot{cursor, dayEnd};
  // A span holding the start (not only one starting there) pushes it on, until none does.
  for (bool moved = true; moved;) {
    // The spans are in no set order, so each move needs another pass. With 9-12 and 8-10 taken and
    // the cursor at 8, the first pass moves the start to 10 and the second to 12. Spans are
    // half-open: a start at 12 is free. Empty spans hold nothing, and as the start only grows, the
    // loop ends.
    moved = false;
    for (const auto& [from, to] : taken)
      if (to > from && slot.Start >= from && slot.Start < to) {
        slot.Start = to;
        moved = true;
      }
  }
  if (slot.Start >= dayEnd) return {dayEnd, dayEnd};
  // The start is free and before the day's end by now, so the slot always has some length, which
  // keeps LayoutChained moving. With 14-15 taken as well, the slot from 12 ends at 14.
  for (const auto& [from, to] : taken)
    if (from > slot.Start) slot.End = std::min(slot.End, from);
  return slot;
}

// Cuts a chained task into pieces that fill the free time of its day in order. With a day starting
// at 6, a duration of 5 hours and 8-10 taken, it gets 6-8 and 10-13.
void TSchedulerDst::LayoutChained(TCellRegion* region) {
  TScheduleTaskGroup* group = region->Group();
  TScheduleTaskData* task = group->ChainedTask();
  // Children and pieces go before the test for a task, so a repeated layout adds to nothing old.
  region->ClearChildren();
  group->Pieces().clear();
  if (!task) return;
  // Only the day of the task's date counts, not its time. The day runs 24 hours from the start
  // hour: from 6 it lasts until 6 the next morning.
  const qint64 dayStart = ToMs(std::floor(task->GetDateFrom())) + qint64(FDayStartHour) * 3600000;
  const qint64 dayEnd = dayStart + kMsPerDay;
  qint64 cursor = dayStart;
  qint64 remaining = group->GetDuration();
  // Read once, as the group itself is not among them; the cursor keeps it from overlapping its own
  // pieces.
  const std::vector<std::pair<qint64, qint64>> taken =
      GroupsOfResourceOnDay(group, task->GetDateFrom()).TakenSpans();
  while (remaining > 0 && cursor < dayEnd) {
    const TFreeSlot slot = FindFreeSlot(taken, cursor, dayEnd);
    if (slot.Start >= dayEnd) break;
    const qint64 slotStart = slot.Start, slotEnd = slot.End;
    const qint64 pieceEnd = std::min(slotEnd, slotStart + remaining);
    auto child =
        std::make_unique<TChildCellRegion>(region, task, FromMs(slotStart), FromMs(pieceEnd));
    Place(*this, *child, child->From(), child->To());
    region->AddChild(std::move(child));
    group->Pieces().push_back({FromMs(slotStart), FromMs(pieceEnd)});
    // What remains when the day is full gets no piece.
    remaining -= pieceEnd - slotStart;
    cursor = pieceEnd;
  }
  // With no duration or no free time, the region shrinks to a point at the task's own start.
  if (group->Pieces().empty()) {
    Place(*this, *region, task->GetDateFrom(), task->GetDateFrom());
    return;
  }
  // The region spans its pieces, so that they are drawn while any of them is in view.
  Place(*this, *region, group->Pieces().front().Start, group->Pieces().back().End);
}

// Changes whenever cells may have: the upper half follows the placings, which set columns, the
// lower half the model's row assignments, which set rows.
quint64 TSchedulerDst::RegionCellsStamp() const {
  // Never 0, which would visit every region at every layout.
  return (quint64(FRegionsPlaced) << 32 | (FModel ? FModel->RowsAssigned() : 0)) + 1;
}

// Finds columns and percents anew for spans that stay as they are. Chained tasks are not cut
// again, so a change of durations or neighbours needs Reload.
void TSchedulerDst::RelayoutRegions() {
  // The children belong to the grid's decorators now: each is placed again from its own span.
  RegionPlaced();
  for (int i = 0; i < GetRegionCount(); ++i) {
    TCellRegionDecorator* decorator = GetRegionDecorator(i);
    auto* region = dynamic_cast<TCellRegion*>(decorator->Region.get());
    if (!region) continue;
    TScheduleTaskGroup* group = region->Group();
    for (TCellRegionDecorator* childDecorator : decorator->Children)
      if (auto* child = dynamic_cast<TChildCellRegion*>(childDecorator->Region.get())) {
        Place(*this, *child, child->From(), child->To());
        child->SetRowOffset(FixedRows());
      }
    if (group->IsChained() && !group->Pieces().empty())
      Place(*this, *region, group->Pieces().front().Start, group->Pieces().back().End);
    else if (!group->IsChained())
      Place(*this, *region, group->GetDateFrom(), group->GetDateTo());
    region->SetRowOffset(FixedRows());
  }
}

// --- loading -------------------------------------------------------------------------------------

void TSchedulerDst::Refresh() {
  // The regions point into the groups that a new period replaces.
  ClearRegions(false);
  FModel->SetPeriod(FPeriodStart, FPeriodEnd);
  // Must come before BuildRegions, which passes over lists without a row.
  FModel->AssignRows();
  BuildRegions();
  UpdateRowCount();
  ShowCurrentDate();
  RepaintWholeGrid();
}

// Reads the same period again, but unlike Refresh neither updates the row count nor goes to the
// current date.
void TSchedulerDst::Reload() {
  ClearRegions(false);
  FModel->SetPeriod(FPeriodStart, FPeriodEnd);
  FModel->AssignRows();
  BuildRegions();
  RepaintWholeGrid();
}

// --- painting and the act row --------------------------------------------------------------------

void TSchedulerDst::DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) {
  TCustomDrawGridDst::DrawRegion(aRect, aRegion);
  QPainter* painter = Canvas().Painter();
  if (!painter || !aRegion) return;
  // Paired with restore, so the pen and brush set here do not reach whatever is painted next.
  painter->save();
  QString caption;
  aRegion->GetCaption(caption);
  const QRect r = ToQRect(aRect);
  if (!aRegion->IsChild()) {
    const TColor color = aRegion->GetColor();
    painter->fillRect(r, ColorToQColor(color));
    painter->setPen(ColorToQColor(DarkenColor(color, 40)));
    painter->setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers a pixel more than the width and height, so the frame is
    // drawn in by one to stay inside the region.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::black);
    painter->drawText(QRect(r.left(), r.top(), r.width(), r.height() / 2), Qt::AlignCenter,
                      caption);
  } else {
    const bool hot = HotRegion() && HotRegion()->Region.get() == aRegion;
    const bool active = ActiveRegion() && ActiveRegion()->Region.get() == aRegion;
    const TColor base = aRegion->GetColor();
    // Hot wins over active, so the active region still shows the mouse over it.
    const TColor fill = hot ? DarkenColor(base, 40) : active ? LightenColor(base, 40) : base;
    painter->fillRect(r, ColorToQColor(fill));
    painter->setPen(ColorToQColor(DarkenColor(fill, hot ? 80 : 40)));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::black);
    painter->drawText(r, Qt::AlignCenter, caption);
  }
  painter->restore();
}

void TSchedulerDst::ActiveRegionChanged(TCellRegionDecorator* aNew, TCellRegionDecorator* aOld) {
  TCustomDrawGridDst::ActiveRegionChanged(aNew, aOld);
  TDataBaseModelDst* tasks = FModel->GetTaskModel();
  if (!tasks) return;
  auto* child = aNew ? dynamic_cast<TChildCellRegion*>(aNew->Region.get()) : nullptr;
  // The menu actions work on this row. A group's region, or none, clears it, and they then do
  // nothing.
  tasks->SetActRow(child ? child->Task()->GetRow() : nullptr);
}

TScheduleTaskData* TSchedulerDst::GetTaskAt(int x, int y) const {
  // A point on a group's own region or on no region gives null, as the cast passes null through.
  auto* child = dynamic_cast<TChildCellRegion*>(FindRegionAt(x, y));
  return child ? child->Task() : nullptr;
}

// --- the task menu -------------------------------------------------------------------------------

TTableRowDstAbs* TSchedulerDst::ActTaskRow() const {
  TDataBaseModelDst* tasks = FModel->GetTaskModel();
  return tasks ? tasks->GetActRow() : nullptr;
}

void TSchedulerDst::OpenFlowEdit() {
  ICalendarFlowEdit* flow = InstalledService<ICalendarFlowEdit>();
  if (!flow) return;
  // The flow is edited for a whole day, so the hour is cut off; true from the editor calls for new
  // regions.
  if (flow->EditDay(std::floor(FCurrentDate))) Reload();
}

void TSchedulerDst::EditTask() {
  // A saved task may have moved, grown or been renamed: its regions are laid out again.
  if (ActTaskRow() && FTaskManager && FTaskManager->EditActRow()) Reload();
}

void TSchedulerDst::PreviewTask() {
  if (ActTaskRow() && FTaskManager) FTaskManager->PreviewActRow();
}

void TSchedulerDst::DeleteCurrentTask() {
  TTableRowDstAbs* row = ActTaskRow();
  if (!row) return;
  if (!AskQuestion(QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?"))) return;
  // The model decides first: on refusal, regions and rows stay untouched.
  if (!FModel->RemoveTask(row->GetRowId())) return;
  // The deleted task's regions go (a group left empty with them), whichever one is hovered.
  for (int i = GetRegionCount() - 1; i >= 0; --i) {
    TCellRegionDecorator* decorator = GetRegionDecorator(i);
    for (int c = decorator->Children.Count() - 1; c >= 0; --c) {
      TCellRegionDecorator* childDecorator = decorator->Children.Items(c);
      auto* child = dynamic_cast<TChildCellRegion*>(childDecorator->Region.get());
      if (child && child->Task()->GetRow() == row) {
        // Read before the removal: the last child takes its group's decorator along, which must
        // not be touched afterwards.
        const bool last = decorator->Children.Count() == 1;
        RemoveRegion(childDecorator);
        if (last) break;
      }
    }
  }
  // The row goes last: the loop above still compares with it, and the act row must not point to it
  // once it is removed.
  if (TDataBaseModelDst* tasks = FModel->GetTaskModel()) tasks->SetActRow(nullptr);
  FModel->RemoveTaskRow(row);
  RepaintWholeGrid();
}

// --- dragging rows onto the calendar -------------------------------------------------------------

void TSchedulerDst::SetCellDropMode() { FDropMode = TDropMode::Cell; }
void TSchedulerDst::SetRegionDropMode() { FDropMode = TDropMode::Region; }

void TSchedulerDst::EndDragMode() {
  // Returning at once outside a drag makes repeated calls harmless.
  if (FDropMode == TDropMode::None) return;
  FDropMode = TDropMode::None;
  FDropCol = FDropRow = -1;
  SetHotRegion(nullptr);
  RepaintWholeGrid();
}

void TSchedulerDst::SetDropHoverCell(int col, int row) {
  // The mouse sends many moves within one cell; only a change of cell repaints, the old one to
  // remove its mark and the new one to show it. A column or row of -1 means no old cell.
  if (col == FDropCol && row == FDropRow) return;
  if (FDropCol >= 0 && FDropRow >= 0) RepaintCell(FDropCol, FDropRow);
  FDropCol = col;
  FDropRow = row;
  RepaintCell(col, row);
}

namespace {

TTableRowDstAbs* FirstRow(TOptionDragObject* source) {
  return source && !source->Rows.isEmpty() ? source->Rows.first() : nullptr;
}

}  // namespace

void TSchedulerDst::DragOver(TOptionDragObject* source, int x, int y, TDragState state,
                             bool& accept) {
  accept = false;
  if (!source) return;
  accept = true;
  switch (state) {
    case TDragState::Enter: {
      TTableRowDstAbs* row = FirstRow(source);
      TDataDstAbs* from = row ? row->FindValue(QStringLiteral("date_from")) : nullptr;
      TDataDstAbs* to = row ? row->FindValue(QStringLiteral("date_to")) : nullptr;
      // The calendar goes to the start date only if both dates are filled in.
      if (from && to && !from->IsNullOrEmpty() && !to->IsNullOrEmpty())
        GoToDate(from->GetDateTime());
      ICalendarDropSource* drop = Service<ICalendarDropSources>().Find(source);
      if (drop && drop->GetResourceDefinitionId() != 0)
        SetRegionDropMode();
      else
        SetCellDropMode();
      return;
    }
    case TDragState::Leave:
      EndDragMode();
      return;
    case TDragState::Move: {
      int col = -1, row = -1;
      MouseToCell(x, y, col, row);
      if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return;
      // The grid's answer for the cell decides whether the drop is accepted there.
      accept = SelectCell(col, row);
      if (FDropMode == TDropMode::Region) {
        LayoutRegions();
        SetHotRegion(accept ? FindRegionDecoratorAt(x, y) : nullptr);
      } else if (accept) {
        SetDropHoverCell(col, row);
      }
      return;
    }
  }
}

void TSchedulerDst::DragDrop(TOptionDragObject* source, int x, int y) {
  TTableRowDstAbs* dragged = FirstRow(source);
  int col = -1, row = -1;
  MouseToCell(x, y, col, row);
  const bool overCell =
      col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount();
  // Past this point source is not null either, as FirstRow gives null for a null source.
  if (!dragged || !overCell || IsBandRow(row)) {
    EndDragMode();
    return;
  }
  // Kept for the end of the method, because the member is reset before the model is asked.
  const TDropMode mode = FDropMode;
  TDropCommandParameters parameters;
  parameters.RowId = dragged->GetRowId();
  ICalendarDropSource* drop = Service<ICalendarDropSources>().Find(source);
  if (drop) {
    parameters.SourceOptionId = drop->GetOptionId();
    parameters.SourceResourceDefinitionId = drop->GetResourceDefinitionId();
  } else if (source->SourceManager) {
    parameters.SourceOptionId = source->SourceManager->GetOptionId();
  }
  parameters.ResourceDefinitionId =
      FHierarchicalModel ? FHierarchicalModel->GetResourceDefinitionId() : 0;
  if (FHierarchicalModel) {
    // Model rows count from 0 below the fixed rows. A master row names no target resource, so the
    // id is left unset.
    const TRowData target = FHierarchicalModel->GetRowData(row - FixedRows());
    if (target.Row && !target.Master) parameters.TargetResourceRowId = target.Row->GetRowId();
  }
  // The task lands on the day (or hour) of the cell it was dropped on.
  if (GetColumnCell(col)) {
    // Listeners hear only of another day: a drop moving the date from 8:00 to 14:00 of the same
    // day notifies nobody.
    const double old = FCurrentDate;
    FCurrentDate = ColumnDate(col);
    if (std::floor(old) != std::floor(FCurrentDate)) NotifyDateChanged();
  }
  // If the column has no cell, this is still the date that was current before the drop.
  parameters.Date = FCurrentDate;
  TDataDstAbs* phantom = dragged->FindValue(QStringLiteral("is_fantom"));
  parameters.Phantom = phantom && !phantom->IsNullOrEmpty() && ::GetBoolean(phantom);
  parameters.RowJson = dragged->GetJsonWithBefore(false, false);
  if (TScheduleTaskData* task = GetTaskAt(x, y))
    parameters.TargetTaskId = task->GetRow()->GetRowId();
  // The drag state is cleared before Reload can replace the regions, so no hot region is left
  // pointing to a removed one.
  FDropMode = TDropMode::None;
  FDropCol = FDropRow = -1;
  SetHotRegion(nullptr);
  if (FModel->Drop(parameters)) {
    // The source first: its rows may be the calendar's own, which the reload then reads anew.
    if (drop) drop->RefreshData();
    Reload();
  }
  // Only a drop on a cell moves the view to the date; a drop on a region leaves it in place.
  if (mode == TDropMode::Cell) GoToDate(FCurrentDate);
  RepaintWholeGrid();
}
