#pragma once
// The non-visual model behind one data component of a window: the option's table, the chain of
// filters that turns it into the grid data the component shows, and the act row the user is on.

#include <QtCore/QList>
#include <QtCore/QString>
#include <array>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "datamodel/ValueListeners.h"
#include "editing/ModelOwner.h"
#include "platform/PObject.h"

class TGridDataAbs;
class TTableDst;
class TTableRowDstAbs;
class IGridRow;
class TDataEditMap;
class TDataBaseModelDst;
class TMasterRelations;
class TModelConditionAbs;
class TModelFilterRow;
class TModelSelection;

// One filter of the model's chain. An inactive filter hands its input on unchanged.
class TModelFilterAbs : public TPObject {
public:
  // The filter's output for the input; it stays the filter's (or is the input itself).
  virtual TGridDataAbs* Apply(TGridDataAbs* input) { return input; }
  // A row added to the table: false refuses it, and the later filters never see it.
  virtual bool AddRow(TTableRowDstAbs*) { return true; }
  virtual void RemoveRow(TTableRowDstAbs*) {}
  // A changed row: the line that shows it is read again.
  virtual void ReloadRow(TTableRowDstAbs*) {}
  virtual bool RowPasses(TTableRowDstAbs*) { return true; }
  // Lets go of the result (before a reload).
  virtual void ClearResult() {}
  bool IsDirty() const { return FDirty; }
  void SetDirty(bool dirty) { FDirty = dirty; }
  // The condition the filter holds (not owned); the master and condition filters take one.
  virtual void SetCondition(TModelConditionAbs*) {}
  // What the filter filters by, for a refusal's reasons.
  virtual QString GetDescription() { return QString(); }
  // Switches the filter on or off (the column search filter follows its editors).
  virtual void SetActive(bool) {}

private:
  bool FDirty = true;
};

// The first filter: makes the grid data of the table's rows.
class TSystemFilterAbs : public TModelFilterAbs {
public:
  // A new grid data of the table; changed tells whether the grid data was rebuilt.
  virtual std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) = 0;
};

// The filters after the system filter, in chain order.
enum class TModelFilterKind { fkCondition, fkMaster, fkLink, fkSearch, fkColumnSearch, fkGrouping };
constexpr int kModelFilterCount = 6;

// Makes the model's filters; the filtering library installs its own. Nothing known: inactive
// filters and a system filter giving the grid data of all the table's rows.
class IModelFilterFactory {
public:
  virtual ~IModelFilterFactory() = default;
  virtual std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject* optionManager);
  virtual std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                        TPObject* optionManager);
};

// What the model asks of the option manager that owns it.
class IDataModelOwner : public IMasterDetailOwner, public IFilterRowOwner {
public:
  virtual ~IDataModelOwner() = default;
  // A detail whose masters have no current value yet.
  virtual bool WaitsForMasters() { return false; }
  // Whether the component's grid is shown (a hidden one is loaded when it is shown).
  virtual bool IsGridShown() { return true; }
  // The act row is open in an edit window: it may not move.
  virtual bool IsActRowEdited() { return false; }
  // Reads the table's rows again.
  virtual void ReloadTable(TTableDst* table);
  // The build's result for the component.
  virtual void GridDataBuilt(TGridDataAbs*) {}
  virtual TPObject* AsOptionManager() { return nullptr; }
};

class TChangeActRowAbs {
public:
  virtual ~TChangeActRowAbs() = default;
  virtual void ActRowChanged(TDataBaseModelDst* model) = 0;
  // The model is going: the listener forgets it.
  virtual void ModelDestroyed(TDataBaseModelDst* model) { (void)model; }
};

class TDataBaseModelDst : public TPObject, public IActRowHolder {
public:
  explicit TDataBaseModelDst(IDataModelOwner* owner);
  ~TDataBaseModelDst() override;

  // The table to show; owned when owns is set. Loaded at the first build when load is set.
  void SetTable(TTableDst* table, bool owns, bool load);
  TTableDst* GetTable() const { return FTable; }

  // The grid data after the whole chain; nil while a build runs (re-entry) or without a table.
  TGridDataAbs* GetGrid();
  TGridDataAbs* GetSystemGridData() const { return FSystemGridData.get(); }
  // The last build's grid data, without building.
  TGridDataAbs* GetGridData() const { return FGridData; }
  // Reads the table again, keeping the act row when it is still there.
  void Refresh(bool fromBuild = false);
  bool IsRefreshDeferred() const { return FRefreshDeferred; }
  TSystemFilterAbs* GetSystemFilter() const { return FSystemFilter.get(); }
  TModelFilterAbs* GetFilter(TModelFilterKind kind) const {
    return FFilters[static_cast<int>(kind)].get();
  }

  TTableRowDstAbs* GetActRow() override { return FActRow; }
  void SetActRow(TTableRowDstAbs* row) override;
  IGridRow* GetActGridRow() const { return FActGridRow; }
  void SetActGridRow(IGridRow* gridRow);
  void RegisterActRowListener(TChangeActRowAbs* listener);
  void UnregisterActRowListener(TChangeActRowAbs* listener);
  void SetNoNotices(bool noNotices) { FNoNotices = noNotices; }

  // A map of copies of the row's values (the id gives its row id); the caller's.
  static TDataEditMap* CreateEditMap(TTableRowDstAbs* row);

  IDataModelOwner* GetOwner() const { return FOwner; }
  bool IsRefreshing() const { return FRefreshing; }
  bool IsDestroying() const { return FDestroying; }
  // Set while the act row is being edited or saved: its details follow it at once.
  bool IsEditInProgress() const { return FEditInProgress; }
  void SetEditInProgress(bool inProgress) { FEditInProgress = inProgress; }
  bool IsSavingEdit() const { return FSavingEdit; }
  void SetSavingEdit(bool saving) { FSavingEdit = saving; }
  // The grid data the condition filter gave at the last build (marks are restored into it).
  TGridDataAbs* GetConditionGridData() const { return FConditionGridData; }
  // Empties the model at once, so that its grid shows no stale rows, until its masters set
  // their conditions (ReleaseEmpty).
  void EmptyAtOnce();
  void ReleaseEmpty() { FHeldEmpty = false; }

  // The masters this model follows as a detail.
  TMasterRelations& MasterRelations();
  // One filter editor per column.
  TModelFilterRow& FilterRow();
  // The rows the user marked.
  TModelSelection& Selection();

private:
  class TRowListener;
  friend class TRowListener;
  void RowAdded(TTableRowDstAbs* row);
  void RowUpdated(TTableRowDstAbs* row);
  void RowRemoving(TTableRowDstAbs* row);
  void TableReset();
  void NotifyActRowChanged();
  void ClearFilterResults();
  // The system filter and the filters that test single rows, in chain order.
  QList<TModelFilterAbs*> RowFilters() const;

  IDataModelOwner* FOwner;
  std::unique_ptr<TSystemFilterAbs> FSystemFilter;
  std::array<std::unique_ptr<TModelFilterAbs>, kModelFilterCount> FFilters;
  std::unique_ptr<TRowListener> FRowListener;
  std::unique_ptr<TTableDst> FOwnedTable;
  TTableDst* FTable = nullptr;
  std::unique_ptr<TGridDataAbs> FSystemGridData;
  TGridDataAbs* FGridData = nullptr;
  TTableRowDstAbs* FActRow = nullptr;
  IGridRow* FActGridRow = nullptr;
  QList<TChangeActRowAbs*> FActRowListeners;
  TGridDataAbs* FConditionGridData = nullptr;
  std::unique_ptr<TModelSelection> FSelection;
  std::unique_ptr<TModelFilterRow> FFilterRow;
  std::unique_ptr<TMasterRelations> FMasterRelations;
  bool FLoadTable = false;
  bool FRefreshDeferred = false;
  bool FRefreshing = false;
  bool FBuilding = false;
  bool FNoNotices = false;
  bool FFirstRowMadeAct = false;
  bool FDestroying = false;
  bool FEditInProgress = false;
  bool FSavingEdit = false;
  bool FHeldEmpty = false;
};
