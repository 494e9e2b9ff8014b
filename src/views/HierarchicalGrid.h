#pragma once
// The grid over a hierarchical model: each master a full-width band (" V " expanded, " > "
// collapsed, then its caption), its detail rows below it, one column per detail field. A press
// on a band opens or closes it. A grid beside it (the calendar) keeps the same first row, header
// height and current row.

#include <QtCore/QHash>
#include <QtGui/QFont>
#include <memory>

#include "drawing/PCanvas.h"
#include "ui/Grids.h"
#include "views/HierarchicalModel.h"

class TRelatedRowList;
class TValueCanvas;
class TCustomHierarchicalGridDst;

// The grid beside changed its header: ours takes its height.
class TSchedulerViewChangedListener : public TViewChangedListener {
public:
  explicit TSchedulerViewChangedListener(TCustomHierarchicalGridDst* grid) : FGrid(grid) {}
  void ViewChanged(TCustomGridDst* grid) override;

private:
  TCustomHierarchicalGridDst* FGrid;
};

// The grid beside moved its current cell: ours follows without telling it back.
class TSchedulerActCellChangedListener : public TActCellChangedListener {
public:
  explicit TSchedulerActCellChangedListener(TCustomHierarchicalGridDst* grid) : FGrid(grid) {}
  void ActCellChanged(int dataRow, int dataColumn) override;

private:
  TCustomHierarchicalGridDst* FGrid;
};

class TCustomHierarchicalGridDst : public TCustomDrawGridDst {
public:
  explicit TCustomHierarchicalGridDst(TPComponent* owner = nullptr);
  ~TCustomHierarchicalGridDst() override;

  THierarchicalModel* Model() const { return FModel.get(); }
  // The owner fills them; the fields stay their tables'.
  TRelatedRowList* MasterCaptionFields() const { return FMasterCaptionFields.get(); }
  TRelatedRowList* DetailColumnFields() const { return FDetailColumnFields.get(); }

  void ReloadModel();
  // Lays the model out again and sizes the grid to it.
  void RebuildModel();
  // Row count and bands from the model, then a repaint.
  void UpdateRows();
  // Makes the grid row current without the act-row listeners hearing of it.
  void SetRowQuiet(int row);
  // The header row as high as the other grid's fixed rows with their lines.
  void SyncHeaderHeight(TCustomGridDst* grid);
  // The caption fields' texts, each followed by three blanks; "Pozostałe" for nil.
  QString GetMasterCaption(TTableRowDstAbs* row) const;
  TViewChangedListener* GetViewChangedListener();
  TActCellChangedListener* GetActCellChangedListener();

  virtual void ToggleMasterRow(int masterIndex, const TRowData& rowData);
  virtual void ConfigureGrid();

  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void DrawCellOverlay(int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool SelectCell(int aCol, int aRow) override;
  void ColumnMoved(int aFrom, int aTo) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;

private:
  // A band caption's lines as the canvas's DrawText breaks them, kept for its text, room and
  // font: every paint of the calendar writes the same captions again.
  struct TCaptionLayout {
    int width = 0, height = 0;
    QFont font;
    qint64 lineSpacing = 0;
    TPCanvas::TTextLines broken;
  };
  const TPCanvas::TTextLines& CaptionLines(TPCanvas& canvas, const TRect& rect,
                                           const QString& text);
  TFieldDstAbs* ColumnField(int aCol) const;
  void PaintValue(int aCol, const TRowData& data, const TRect& inner);

  std::unique_ptr<TRelatedRowList> FMasterCaptionFields;
  std::unique_ptr<TRelatedRowList> FDetailColumnFields;
  std::unique_ptr<TSchedulerViewChangedListener> FViewChangedListener;
  std::unique_ptr<TSchedulerActCellChangedListener> FActCellChangedListener;
  std::unique_ptr<THierarchicalModel> FModel;
  std::unique_ptr<TValueCanvas> FValueCanvas;
  QHash<QString, TCaptionLayout> FCaptionLayouts;
};

// The hierarchical grid scrolled together with a grid beside it.
class TDrawHierarchicalGridDst : public TCustomHierarchicalGridDst {
public:
  using TCustomHierarchicalGridDst::TCustomHierarchicalGridDst;
  // The grid beside (not owned; nil for none).
  void SetScheduler(TCustomGridDst* grid) { FScheduler = grid; }
  TCustomGridDst* Scheduler() const { return FScheduler; }
  void TopLeftChanged() override;

private:
  TCustomGridDst* FScheduler = nullptr;
};
