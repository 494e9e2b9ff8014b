#pragma once
// The rows the user ticked in a data model's grid. The mark is the grid line's own selected
// flag; the selection keeps the marked lines in the order they were marked, remembers their
// rows' ids over a reload, and lets the server react through the option's selection scripts.

#include <QtCore/QList>
#include <memory>

#include "datamodel/GridData.h"
#include "editing/ModelParts.h"

class TSysOptionDst;

// The option's row-selection scripts, which the edit scripts run. Nothing known: no script runs.
class ISelectionScripts {
public:
  virtual ~ISelectionScripts() = default;
  // mode: 0 a row selected, 1 unselected, 2 the whole grid selected, 3 all unselected.
  virtual void RunSelectionScripts(TSysOptionDst* option, TTableRowDstAbs* row, TPObject* owner,
                                   int mode);
};

// A copy of the JSON the line's table row keeps; nil without a table row.
std::unique_ptr<TJsonValue> GetStoredRowJson(IGridRow* gridRow);

class TRowSelection : public TRowSelectionAbs {
public:
  TRowSelection();
  ~TRowSelection() override;

  void SetScriptOwner(TPObject* owner) override { FScriptOwner = owner; }
  // Callers select only lines not yet selected.
  void Select(IGridRow* gridRow) override;
  void Unselect(IGridRow* gridRow) override;
  // The scripts run once, for the first selected row.
  void Clear() override;
  void Forget(IGridRow* gridRow) override;
  bool IsSelected(IGridRow* gridRow) override { return gridRow && gridRow->IsSelected(); }
  bool IsEmpty() override { return FSelected.isEmpty(); }
  bool IsCollectedEmpty() override { return FCollected.Count() == 0; }
  TGridRowList* GetSelectedRows(TGridDataAbs* gridData) override;
  void SaveSelectedIds() override;
  void RestoreSelection(TGridDataAbs* gridData) override;
  int GetCount() override { return static_cast<int>(FSelected.size()); }
  void WriteSelectedRowsJson(TJsonValue* array) override;
  void WriteSelectedValuesJson(TJsonValue* array) override;

  void CollectMarkedRows(TGridDataAbs* gridData);
  void RunSelectionScript(TTableRowDstAbs* row, int mode);
  const QList<qint64>& RememberedIds() const { return FRememberedIds; }

private:
  QList<qint64> FRememberedIds;
  QList<IGridRow*> FSelected;
  TPObject* FScriptOwner = nullptr;
  TGridRowList FCollected{false};
};

// What the filtering library makes for the data model so far: the conditions of master-detail
// links and its row selection.
class TFilterModelParts : public IModelParts {
public:
  std::unique_ptr<TValueSetConditionAbs> CreateValueInSetCondition(TFieldDstAbs* field) override;
  std::unique_ptr<TCompoundConditionAbs> CreateCompoundCondition(bool isAnd) override;
  std::unique_ptr<TRowSelectionAbs> CreateRowSelection() override;
};
