#pragma once
// The data grid panel that option managers, option panels and browse windows hold: the main
// grid, the sum row under it with a coloured strip above it, the grid settings handed to every
// grid data shown, and the adapter through which an option manager drives the panel.

#include <QtCore/QPointer>
#include <functional>
#include <memory>

#include "platformwidgets/PControls.h"
#include "platformwidgets/PStdControls.h"
#include "views/GridMain.h"

class TGridDst;
class TRowConditionAbs;

// An option manager's last filter resolve as its component takes it: the condition the rows are
// narrowed by and the one the caption shows (neither owned), whether the rows are to be read
// again, whether the resolve was cancelled, and whether a match keeps its child nodes.
struct TResolvedFilter {
  TRowConditionAbs* Condition = nullptr;
  TRowConditionAbs* ShownCondition = nullptr;
  bool RefreshData = false;
  bool Cancelled = false;
  bool IncludeChildNodes = false;
};

// What an option manager drives its component through (grids, trees, row lists).
class IOptionComponent {
public:
  virtual ~IOptionComponent() = default;
  virtual void SetOnRowsDblClick(TNotifyEvent handler) = 0;
  virtual TNotifyEvent GetOnRowsDblClick() = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool IsActive() = 0;
  virtual void SetPopupItemState(const QString& name, int flags, TSysActionDst* action) = 0;
  virtual void AddPopupEntry(const QString& name) = 0;
  virtual void AddPopupSeparator(const QString& name) = 0;
  virtual void AddActionMenuItem(TSysActionDst* action) = 0;
  virtual void SetFocus() = 0;
  virtual bool CanUseCurrentRow() = 0;
  virtual bool CanDeleteCurrentRow(QString& message) = 0;
  virtual void ClearRows() = 0;
  virtual void SetGridData(TGridData* gridData) = 0;
  virtual QWidget* GetControl() = 0;
  virtual void LockRedraw() = 0;
  virtual void UnlockRedraw() = 0;
  virtual void Rebuild() = 0;
  virtual TTableRowDstAbs* GetCurrentRow() = 0;
  virtual void SelectRow(TTableRowDstAbs* row, bool& flag) = 0;
  virtual void RevealRow(TTableRowDstAbs* row, bool& flag) = 0;
  virtual void RemoveRow(TTableRowDstAbs* row) = 0;
  // A grid narrows nothing by it (its model does); a tree filters its nodes.
  virtual void ApplyResolvedFilter(const TResolvedFilter& record) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual bool IsDrawingSuspended() = 0;
};

// The grid's adapter. Selecting, revealing and removing a row and sorting are the tree's: the
// grid follows its model's act row and sorts by its header.
class TGridOptionCompononent : public IOptionComponent {
public:
  explicit TGridOptionCompononent(TGridDst* panel) : FPanel(panel) {}
  void SetOnRowsDblClick(TNotifyEvent handler) override;
  TNotifyEvent GetOnRowsDblClick() override;
  void SetActive(bool active) override;
  bool IsActive() override;
  void SetPopupItemState(const QString& name, int flags, TSysActionDst* action) override;
  void AddPopupEntry(const QString& name) override;
  void AddPopupSeparator(const QString& name) override;
  void AddActionMenuItem(TSysActionDst* action) override;
  void SetFocus() override;
  bool CanUseCurrentRow() override { return true; }
  bool CanDeleteCurrentRow(QString& message) override;
  void ClearRows() override;
  void SetGridData(TGridData* gridData) override;
  QWidget* GetControl() override;
  void LockRedraw() override;
  void UnlockRedraw() override;
  void Rebuild() override;
  TTableRowDstAbs* GetCurrentRow() override;
  void SelectRow(TTableRowDstAbs*, bool&) override {}
  void RevealRow(TTableRowDstAbs*, bool&) override {}
  void RemoveRow(TTableRowDstAbs*) override {}
  void ApplyResolvedFilter(const TResolvedFilter&) override {}
  void BeginUpdate() override;
  void EndUpdate() override;
  // True while the main grid paints a cell.
  bool IsDrawingSuspended() override;

private:
  TGridDst* FPanel;
};

class TGridDst : public TPPanel {
public:
  TGridDst(TPComponent* owner, bool withSummary);
  ~TGridDst() override;

  TGridMain* MainGrid() const { return FMainGrid; }
  TGridSummary* Summary() const { return FSummary; }
  TPShape* Strip() const { return FStrip; }

  void SetModel(TGridModelLink* model);
  TGridModelLink* GetModel() const { return FMainGrid->GetModel(); }
  void SetGridData(TGridData* gridData);
  TGridData* GetGridData() const { return FMainGrid->GetGridData(); }
  void SetOptionManager(IGridOptionManager* manager);
  IGridOptionManager* GetOptionManager() const { return FMainGrid->GetOptionManager(); }
  IOptionComponent* GetOptionComponent();
  void ApplyGridOptions() { FMainGrid->ApplyGridOptions(); }
  void SetSelectColumn(bool shown) { FMainGrid->SelectColumnShown = shown; }
  void HideSelectColumn() { SetSelectColumn(false); }
  int GoToActRow() { return FMainGrid->GoToCurrentRow(); }
  void SelectRow(IGridRow* gridRow) { FMainGrid->SetCurrentGridRow(gridRow); }
  TTableRowDstAbs* GetCurrentTableRow() const;
  void FitColumnsToWidth(bool forced);
  void UpdateFromData();
  void Rebuild();
  void RefreshSummary();
  void SetActive(bool active);
  bool IsActive() const { return FActive; }
  void LockRedraw();
  void UnlockRedraw();
  void BeginUpdate();
  void EndUpdate();
  bool IsPainting() const { return FMainGrid && FMainGrid->IsPainting(); }
  void SetupAsPopupList(int width);
  void SetupAsCompactList();
  void SetupAsDictionaryList();
  bool NoFitting = false;

  // Published events of the main grid.
  TNotifyEvent& OnRowsDblClick() { return FMainGrid->OnRowsDblClick; }
  TNotifyEvent& OnHeaderDblClick() { return FMainGrid->OnHeaderDblClick; }

  // Before the sum row shows or hides: the strip and the grid's bottom margin follow.
  void OnSummaryVisibleChanging(bool visible);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // The operation on the main grid and the sum row.
  void BothGrids(void (TPCustomDrawGrid::*operation)());
  void Arrange();
  void HideSummaryForGood();

  TGridMain* FMainGrid = nullptr;
  TGridSummary* FSummary = nullptr;
  TPShape* FStrip = nullptr;
  std::unique_ptr<TGridOptionCompononent> FAdapter;
  bool FActive = true;
  bool FSummaryShown = false;
  int FBottomMargin = 0;
  int FTopMargin = 0;
  int FLastFittedWidth = 0;
};
