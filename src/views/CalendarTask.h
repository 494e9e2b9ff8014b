#pragma once
// The tasks of the calendar as cell regions: one region per task group, one child region per
// task or per piece of a chained task, each over the columns of its dates with fractional
// starts and ends.

#include <memory>
#include <utility>
#include <vector>

#include "foundation/NodePool.h"
#include "foundation/SmallList.h"
#include "ui/Grids.h"

class TScheduleTaskData;
class TScheduleTaskGroup;
class TChildCellRegion;

// Task colours (the grid's BGR notation).
constexpr TColor kAbsenceColor = 0xC4EEC4;
constexpr TColor kChainedPieceColor = 0x3C70F3;
constexpr TColor kTaskColor = 0x4763FF;
constexpr TColor kGroupColor = 0x00FFFF;

// An absence by its name: "urlop", "nieobecno", "chorobo" or "delegacja" in any letter case.
bool IsAbsenceName(const QString& name);

class TCellRegionBase : public TCellRegionAbs {
public:
  void SetCaption(const QString&) override {}
  void SetColor(TColor) override {}
  bool IsSelected() override { return FSelected; }
  void SetSelected(bool value) override { FSelected = value; }
  float GetStartPercent() override { return FStartPercent; }
  float GetEndPercent() override { return FEndPercent; }
  void SetStartPercent(float value) override { FStartPercent = value; }
  void SetEndPercent(float value) override { FEndPercent = value; }
  // Its rows are those of its task's list: only the columns are kept.
  void SetCells(const TCellRange& cells) override {
    FLeft = cells.Left;
    FRight = cells.Right;
  }
  TCellRange StoredCells() const { return {FLeft, 0, FRight, 0}; }
  int GetRowOffset() const { return FRowOffset; }

protected:
  bool FSelected = false;
  float FStartPercent = 0;
  float FEndPercent = 0;
  int FLeft = 0;
  int FRight = 0;
  int FRowOffset = 0;
};

// The region of one task group.
class TCellRegion : public TCellRegionBase {
public:
  explicit TCellRegion(TScheduleTaskGroup* group);
  ~TCellRegion() override;
  // A period makes one a task group: from the node pool, not a search of the heap each.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }

  void GetCaption(QString& text) override;
  TColor GetColor() override { return kGroupColor; }
  void GetCells(TCellRange& cells) override;
  bool IsVisible() override;
  int GetChildCount() override { return static_cast<int>(FChildren.size()); }
  // Hands the child over: the grid's decorator owns it from then on.
  TCellRegionAbs* GetChild(int index) override;
  void ClearChildren() override;
  bool IsChild() override { return false; }
  bool DrawsItself() override;
  bool IsChained() override;

  void SetRowOffset(int offset);
  void AddChild(std::unique_ptr<TChildCellRegion> child);
  TChildCellRegion* Child(int index) const { return FChildren.at(index).Region; }
  TScheduleTaskGroup* Group() const { return FGroup; }

private:
  // A child, held as well while it is still the region's own (not yet handed over): one list,
  // as a period makes tens of thousands of regions, most of them of one child.
  struct TChildSlot {
    TChildCellRegion* Region = nullptr;
    std::unique_ptr<TChildCellRegion> Owned;
  };

  TSmallList<TChildSlot> FChildren;
  TScheduleTaskGroup* FGroup;
};

// The region of one task, or of one piece of a chained task (its own span of time).
class TChildCellRegion : public TCellRegionBase {
public:
  TChildCellRegion(TCellRegion* parent, TScheduleTaskData* task, double from, double to)
      : FParent(parent), FTask(task), FFrom(from), FTo(to) {}
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }

  void GetCaption(QString& text) override;
  TColor GetColor() override;
  void GetCells(TCellRange& cells) override;
  bool IsVisible() override;
  int GetChildCount() override { return 0; }
  TCellRegionAbs* GetChild(int) override { return nullptr; }
  void ClearChildren() override {}
  bool IsChild() override { return true; }
  bool DrawsItself() override { return false; }
  bool IsChained() override;

  void SetRowOffset(int offset) { FRowOffset = offset; }
  TScheduleTaskData* Task() const { return FTask; }
  TCellRegion* Parent() const { return FParent; }
  double From() const { return FFrom; }
  double To() const { return FTo; }

private:
  TCellRegion* FParent;
  TScheduleTaskData* FTask;
  double FFrom;
  double FTo;
};

// The task groups of one resource on one day that a chained task is laid out around (not owned).
class TTaskGroupList {
public:
  void Add(TScheduleTaskGroup* group) { FGroups.push_back(group); }
  int Count() const { return static_cast<int>(FGroups.size()); }
  TScheduleTaskGroup* Group(int index) const { return FGroups.at(index); }
  // What they take of the day, in milliseconds: a chained group's pieces, another group's span.
  std::vector<std::pair<qint64, qint64>> TakenSpans() const;

private:
  std::vector<TScheduleTaskGroup*> FGroups;
};

struct TFreeSlot {
  qint64 Start = 0;
  qint64 End = 0;
};

// The free slot at the cursor: its start moved past every taken span holding it, its end the
// next span's start, at the latest the day's end. A start at the day's end: the day is full.
TFreeSlot FindFreeSlot(const std::vector<std::pair<qint64, qint64>>& taken, qint64 cursor,
                       qint64 dayEnd);
