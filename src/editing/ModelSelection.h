#pragma once
// The rows the user marked in a data model's grid. The marks are kept by the row selection of
// the filtering library, which also runs the option's selection scripts; the model tells its
// selection listeners, and keeps the marks of the rows still there over a reload.

#include <QtCore/QList>
#include <functional>
#include <memory>

#include "editing/ModelParts.h"

class IGridRow;
class TDataBaseModelDst;
class TGridDataAbs;
class TGridRowList;
class TTableRowDstAbs;

class TChangeSelectedRowsAbs {
public:
  virtual ~TChangeSelectedRowsAbs() = default;
  virtual void SelectedRowsChanged(TDataBaseModelDst* model) = 0;
};

class TModelSelection {
public:
  explicit TModelSelection(TDataBaseModelDst* model);
  ~TModelSelection();

  void SelectRow(IGridRow* gridRow);
  void UnselectRow(IGridRow* gridRow);
  void SelectRows(const QList<IGridRow*>& gridRows);
  // Every line from a to b (either way round); nothing when either is not shown. No notice.
  void SelectRange(IGridRow* a, IGridRow* b);
  void InvertSelection(TGridDataAbs* gridData);
  void ClearSelection();
  // Marks again the lines of the rows remembered before a reload, then forgets them.
  void RestoreSelection();
  bool IsRowSelected(IGridRow* gridRow);
  bool HasSelection();
  bool AreAllRowsSelected();
  // The marked lines in grid order; the list stays the selection's and is made anew each call.
  TGridRowList* GetSelectedRows();
  TGridRowList* SelectedRows() { return GetSelectedRows(); }
  // The rows of the marked lines, or of every line when none is marked.
  QList<TTableRowDstAbs*> GetSelectedOrAllRows();
  // The last GetSelectedRows found marked lines.
  bool HasCollectedSelection();
  void NotifySelectionChanged();
  void RegisterSelectionListener(TChangeSelectedRowsAbs* listener);
  void UnregisterSelectionListener(TChangeSelectedRowsAbs* listener);
  TRowSelectionAbs* RowSelection();

  // Before the model's lines go: the marks are dropped, the rows' ids remembered when asked.
  void ReleaseRows(bool rememberIds);
  // A line that is going is dropped without scripts.
  void ForgetRow(IGridRow* gridRow);

  std::function<void()> OnSelectionChanged;

private:
  TDataBaseModelDst* FModel;
  std::unique_ptr<TRowSelectionAbs> FSelection;
  QList<TChangeSelectedRowsAbs*> FListeners;
};
