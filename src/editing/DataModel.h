#pragma once
// The non-visual model behind one data component of a window: the option's table, the chain of
// filters that turns it into the grid data the component shows, and the act row the user is on.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "datamodel/DataModelServices.h"
#include "datamodel/ValueListeners.h"
#include "editing/ModelOwner.h"
#include "foundation/JsonBuilders.h"
#include "platform/PObject.h"
#include "serverlink/Answers.h"

class TGridDataAbs;
class TTableDst;
class TTableRowDstAbs;
class IGridRow;
class TDataEditMap;
class TDataEditManager;
class TDataBaseModelDst;
class TDataDstAbs;
class TCacheLayoutTable;
class TFieldDstAbs;
class TJsonValue;

// The groups the grouping filter makes: each group key's own grid data, in the order made.
class TGridGroups {
public:
  TGridGroups();
  ~TGridGroups();
  // A key already present keeps its grid data; the new one is freed.
  void Add(const QString& key, std::unique_ptr<TGridDataAbs> gridData);
  TGridDataAbs* Find(const QString& key) const;
  int Count() const { return static_cast<int>(FGroups.size()); }
  const QString& GetKey(int index) const { return FGroups[index].first; }
  TGridDataAbs* GetGridData(int index) const { return FGroups[index].second.get(); }
  // The columns of the first group's grid data; 0 without groups.
  int GetFirstGroupColumnCount() const;

private:
  std::vector<std::pair<QString, std::unique_ptr<TGridDataAbs>>> FGroups;
};
class TMasterRelations;
class TModelConditionAbs;
class TComponentLayoutData;

// The grid data a print is made of: the system filter's grid data of the whole table and, when
// the condition filter narrows it, that filter's output for it (its lines show the first's).
// Its lines show the table's rows: it is used before the table is read again.
class TPrintGridData {
public:
  TPrintGridData(std::unique_ptr<TGridDataAbs> all, std::unique_ptr<TGridDataAbs> filtered);
  ~TPrintGridData();
  TPrintGridData(const TPrintGridData&) = delete;
  TPrintGridData& operator=(const TPrintGridData&) = delete;
  // The rows to print; nil without a table.
  TGridDataAbs* GetGridData() const { return FFiltered ? FFiltered.get() : FAll.get(); }

private:
  std::unique_ptr<TGridDataAbs> FAll;
  std::unique_ptr<TGridDataAbs> FFiltered;
};

// What a print table's settings take of the grid's sort: the print engine fills its own from it.
struct TPrintSortState {
  // Empty when the grid is not sorted.
  QString SortColumn;
  bool Ascending = true;
};
class TModelFilterRow;
class TModelSelection;

// One filter of the model's chain. An inactive filter hands its input on unchanged.
class TFilterAbs : public TPObject {
public:
  // The filter's output for the input; it stays the filter's (or is the input itself).
  virtual TGridDataAbs* Apply(TGridDataAbs* input) {
    SetDirty(false);
    return input;
  }
  // A row added to the table: false refuses it, and the later filters never see it.
  virtual bool AddRow(TTableRowDstAbs*) { return true; }
  virtual void RemoveRow(TTableRowDstAbs*) {}
  // A changed row: the line that shows it is read again.
  virtual void ReloadRow(TTableRowDstAbs*) {}
  virtual bool RowPasses(TTableRowDstAbs*) { return true; }
  // The same test of a row whose refusal is to be explained: every condition is tested, so
  // that each failing one marks its value.
  virtual bool RowPassesExplaining(TTableRowDstAbs* row) { return RowPasses(row); }
  // Lets go of the result (before a reload).
  virtual void ClearResult() {}
  virtual bool IsActive() { return false; }
  // The grouping filter's groups of the grid data; nil from any other filter.
  virtual std::unique_ptr<TGridGroups> MakeGroupsFromGrid(TGridDataAbs*) { return nullptr; }
  bool IsInactive() { return !IsActive(); }
  // The line of the filter's grid data passes (or would pass) the filter; every line passes a
  // filter without a result yet.
  virtual bool Passes(IGridRow*) { return true; }
  bool IsDirty() const { return FDirty; }
  void SetDirty(bool dirty) { FDirty = dirty; }
  // The next apply builds the result again.
  virtual void MarkDirty() { FDirty = true; }
  // The option manager's pivot mode, given before each apply: a pivot grid copies its columns
  // another way.
  virtual void SetPivotMode(bool) {}
  // The condition the filter holds (not owned); the master and condition filters take one.
  virtual void SetCondition(TModelConditionAbs*) {}
  // What the filter filters by, for a refusal's reasons.
  virtual QString GetDescription() { return QString(); }
  // Switches the filter on or off (the column search filter follows its editors).
  virtual void SetActive(bool) {}
  // The search filter's text: rows containing it pass; an empty text lets every row pass.
  virtual void SetSearchText(const QString&) {}
  virtual QString GetSearchText() { return QString(); }
  // The grouping filter's field (nil: no grouping).
  virtual void SetGroupField(TFieldDstAbs*) {}
  // The filter's output for a grid data outside the chain (printing): a new grid data the
  // caller owns, whose lines may show the input's; nil when every row passes unchanged. The
  // filter's own result, which the component may show, stays as it is.
  virtual std::unique_ptr<TGridDataAbs> ApplyApart(TGridDataAbs* input);

private:
  bool FDirty = true;
};
// The name the model's callers know a filter by.
using TModelFilterAbs = TFilterAbs;

// The first filter: makes the grid data of the table's rows.
class TSystemFilterAbs : public TFilterAbs {
public:
  // A new grid data of the table; changed tells whether the grid data was rebuilt.
  virtual std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) = 0;
  // The next grid data gets new columns (a link test was set): the user's column order is not
  // carried over.
  virtual bool AreColumnsInvalid() { return false; }
  // The next grid data is made anew in the order the column settings give (they were changed).
  virtual void InvalidateColumns() { SetDirty(true); }
  // Only rows whose field holds the id pass (an empty field name: every row); the columns of
  // the next grid data are made anew.
  virtual void SetLinkTest(const QString& fieldName, qint64 id) {
    (void)fieldName;
    (void)id;
  }
  // The view's columns (nil without a view) and whether one of its parameters is named "empty".
  virtual void SetView(TJsonValue* columns, bool emptyParameter) {
    (void)columns;
    (void)emptyParameter;
  }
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

// The option manager of a sub-option or a sub-table shown inside a record: its rows are saved
// with the record's.
class ISubOptionManager {
public:
  virtual ~ISubOptionManager() = default;
  // Only a single-row panel is saved with the record.
  virtual bool IsRowPanel() = 0;
  // The panel's link field ("id_" + the parent option's name) takes the parent row's id.
  virtual void SetParentId(const QString& linkField, qint64 id) = 0;
  // False when a write failed.
  virtual bool SaveRows() = 0;
  // Its last save found nothing to write.
  virtual bool ReportedEmptySave() { return false; }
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
  // The window component the manager shows (its "relations" make the model a detail); nil for
  // none.
  virtual TComponentLayoutData* LayoutComponentRow() { return nullptr; }
  virtual TPObject* AsOptionManager() { return nullptr; }

  // --- what the writes ask ----------------------------------------------------------------------
  virtual TDataEditManager* GetEditBuffer() { return nullptr; }
  // The manager whose current row this one follows (a record's sub-tables), and its model.
  virtual IDataModelOwner* GetParentOwner() { return nullptr; }
  virtual TDataBaseModelDst* GetModel() { return nullptr; }
  virtual bool IsSavingSubTables() { return false; }
  // A new record entered in the manager's edit buffer and not inserted yet.
  virtual bool HasPendingNewRow() { return false; }
  virtual void ResetNewRowState() {}
  virtual void SetEmptySave(bool) {}
  // The id the server gave the record being inserted.
  virtual void SetNewRowId(qint64) {}
  // Set around a write; the owner data is told after each change.
  virtual void SetWriting(bool) {}
  virtual void NotifyOwnerData() {}
  virtual TCacheLayoutTable* GetLayoutCache() { return nullptr; }
  // Row locking applies to the act row: the grid is re-sorted at once after a write.
  virtual bool NeedsRowLock() { return false; }
  virtual void SuspendDrawing(bool) {}
  // The manager of a sub-option or table value of the record; nil for any other value.
  virtual ISubOptionManager* FindSubManager(TDataDstAbs*) { return nullptr; }
  // The work context of the manager's window; nil without one.
  virtual std::unique_ptr<TWorkContextAbs> CreateWorkContext();
  // The browse and edit form the manager shows; 0 for none. Row actions of pivot columns
  // defined for another browse or form are not this manager's.
  virtual qint64 BrowseId() { return 0; }
  virtual qint64 EditFormId() { return 0; }
  // What the option's select carries: the manager's user data (its component's data, the
  // condition's filter data and the relations' data), the condition's where text and the JSON
  // parameters (nil for none, stays the manager's).
  virtual QString SelectUserData() { return QString(); }
  virtual QString SelectWhereText() { return QString(); }
  virtual TJsonValue* SelectParams() { return nullptr; }
  // While grouping: the grouping columns by name, in order, each with the position it takes
  // ("order_of_grouping" of the manager's filter); nil for none.
  virtual TJsonValue* GroupingOrder() { return nullptr; }
  // The grid panel is painting: a build now would pull its lines away under it.
  virtual bool IsGridDrawing() { return false; }
  // The number of lines the grid shows and of those marked (the search box shows it).
  virtual void RowCountChanged(int rows, int marked) {
    (void)rows;
    (void)marked;
  }
};

class TChangeActRowAbs {
public:
  virtual ~TChangeActRowAbs() = default;
  virtual void ActRowChanged(TDataBaseModelDst* model) = 0;
  // The model is going: the listener forgets it.
  virtual void ModelDestroyed(TDataBaseModelDst* model) { (void)model; }
};

// Hears of the model's grid data: a rebuilt one (nil while a rebuild is due), or, for a
// listener that asks for changes, a grid data whose lines changed in place.
class TGridDataChangeListener {
public:
  virtual ~TGridDataChangeListener() = default;
  virtual bool WantsChanges() { return false; }
  virtual void GridDataRebuilt(TGridDataAbs* gridData) { (void)gridData; }
  virtual void GridDataChanged(TGridDataAbs* gridData) { (void)gridData; }
};

// Hears that the model read its table again; receives the new grid data.
class TReloadListener {
public:
  virtual ~TReloadListener() = default;
  virtual void TableReloaded(TGridDataAbs* gridData) = 0;
};

class TDataBaseModelDst : public TPObject, public IActRowHolder {
public:
  explicit TDataBaseModelDst(IDataModelOwner* owner);
  ~TDataBaseModelDst() override;

  // The table to show; owned when owns is set. Loaded at the first build when load is set.
  void SetTable(TTableDst* table, bool owns, bool load);
  // The table and its option: owned when the descriptor does not keep it.
  void SetOptionTable(TTableDst* table);
  // The same, keeping the option id the model was opened with.
  void AssignTable(TTableDst* table);
  // Opens the option with the view (0 for none; one that is missing is told and left out). A
  // fixed where text selects the table at once; an option the descriptor neither keeps whole
  // nor delivers with its data gets an empty table read at the first build; any other takes
  // the descriptor's table.
  void OpenOption(qint64 viewId, qint64 optionId);
  // Set before OpenOption: the rows of the where text only (deleted ones when asked).
  void SetFixedWhere(const QString& where, bool onlyDeleted);
  // A condition of the model's own, read with its rows from the next Refresh on (a calendar's
  // period). The model then reads into a table of its own: a kept table serves every reader of
  // the option and stays whole. Set before OpenOption, the open reads nothing.
  void SetAdditionalCondition(const QString& condition);
  const QString& GetAdditionalCondition() const { return FAdditionalCondition; }
  // Lines that no grid shows (a calendar's tasks): a build reads the rows that these reference
  // fields point to, as the texts of every reference would read them, and makes no texts.
  void SetReferencesRead(const QStringList& fieldNames) { FReferencesRead = fieldNames; }
  qint64 GetViewId() const { return FViewId; }
  TTableDst* GetTable() const { return FTable; }

  // The grid data after the whole chain; nil while a build runs (re-entry) or without a table.
  TGridDataAbs* GetGrid();
  TGridDataAbs* GetSystemGridData() const { return FSystemGridData.get(); }
  // The grid data split by the grouping filter, made anew when that filter changed; nil while
  // it is inactive and has made none.
  TGridGroups* GetGroups();
  // The table's rows as the condition filter passes them, built apart from the grid the
  // component shows, with the display texts of related rows filled; nil without a table.
  std::unique_ptr<TPrintGridData> GetPrintGridData();
  // The grid's sort column and direction, for a print table's settings.
  void CopySortState(TPrintSortState& target) const;
  // Reads or replaces the table when the build needs it: true when it was reloaded, emptied or
  // replaced.
  bool EnsureTableLoaded();
  // A detail whose component has relations waits while a master has no current value yet.
  bool WaitsForMasters();
  // The last build's grid data, without building.
  TGridDataAbs* GetGridData() const { return FGridData; }
  // The line of the row of that id in the grid data; nil when it shows none.
  IGridRow* FindGridRow(qint64 rowId) const;
  // Only the rows whose field holds the id; the grid data is built again.
  TGridDataAbs* ApplySystemFilter(const QString& fieldName, qint64 id);
  // The condition filter takes the condition (not owned); then, unless told not to, the rows
  // are read again at once or the component rebuilt.
  void SetCondition(TModelConditionAbs* condition, bool refreshNow, bool noRefresh);
  // The search filter's text (an empty text clears it), the column search filter switched on or
  // off, the grouping filter's field; each has the component rebuilt.
  void SetSearchText(const QString& text);
  QString GetSearchText() const;
  void SetSearchColumn(bool active);
  void SetGroupingField(TFieldDstAbs* field);
  // Moves the row's line and the row itself to the index.
  void MoveRow(TTableRowDstAbs* row, int newIndex);
  // Not a hidden field and visible itself.
  bool IsFieldVisible(TFieldDstAbs* field) const;
  // The field is never shown as a column.
  void AddHiddenField(TFieldDstAbs* field);
  // The view's "report" flag.
  bool IsReportView() const;
  // The owner hears the number of lines and of marked lines; nothing while notices are off.
  void NotifyRowCount();
  // A row's JSON applied to the row, and the row read again (and locked when asked) from the
  // server, while every filter keeps its line in step. False when the row could not be read.
  void ApplyRowJson(TTableRowDstAbs* row, TJsonValue* rowJson, int changeKind);
  bool RefreshRowFromServer(TTableRowDstAbs* row, bool lock);
  void RegisterGridDataChangeListener(TGridDataChangeListener* listener);
  void UnregisterGridDataChangeListener(TGridDataChangeListener* listener);
  void RegisterReloadListener(TReloadListener* listener);
  void UnregisterReloadListener(TReloadListener* listener);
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

  // A map of copies of the row's values (the id gives its row id). The map owns the copies
  // until an edit buffer takes them over (LoadEditMap); dropped, it frees them.
  static std::unique_ptr<TDataEditMap> CreateEditMap(TTableRowDstAbs* row);

  // --- writes (a nil answer counts as success) --------------------------------------------------
  qint64 GetOptionId() const;
  // The option's writes are followed by a commit, and the buffer is copied into the row here.
  bool IsCommitNeeded() const;
  // One request each on the main link. Insert and update save the record's sub-option panels
  // after a successful write (a failure there fails the answer) and read the row again.
  virtual std::unique_ptr<TDBAnswer> SendInsertRow(TTableRowDstAbs* row, bool reread);
  virtual std::unique_ptr<TDBAnswer> SendUpdateRow(TTableRowDstAbs* row, bool reread);
  virtual std::unique_ptr<TDBAnswer> SendDeleteRow(TTableRowDstAbs* row);
  virtual std::unique_ptr<TDBAnswer> SendCommitRow(TTableRowDstAbs* row, int changeKind);
  // A new row of the buffer's values: nil and nothing sent for an empty map. The row written
  // joins the table, the caches and becomes the act row; a refused one is freed. A row the
  // server wrote before a later step failed stays, with its id, so that the next save updates it.
  std::unique_ptr<TDBAnswer> InsertEditedRow(TDataEditMap* map, bool commit);
  std::unique_ptr<TDBAnswer> UpdateEditedRow(TDataEditMap* map, TTableRowDstAbs* row);
  void UpdateEditedRowAndFree(TDataEditMap* map, TTableRowDstAbs* row);
  std::unique_ptr<TDBAnswer> UpdateEditedRowNoCommit(TDataEditMap* map, TTableRowDstAbs* row);
  // Without buffer and re-read; true on success. The inserted row goes to the table, which owns
  // it from then on (a row whose key the table already holds is freed); a refused one is freed.
  bool InsertRow(std::unique_ptr<TTableRowDstAbs> row);
  bool UpdateRow(TTableRowDstAbs* row);
  std::unique_ptr<TDBAnswer> DeleteRow(TTableRowDstAbs* row);
  void CopyEditMapToRow(TTableRowDstAbs* row, TDataEditMap* map);
  // Before a sub-table row is written: the parent's record entered but not inserted yet is
  // inserted first (false, after telling the user, when it lacks required values or the server
  // refuses it); else the parent's sub-option panels are saved for its act row.
  bool CheckPendingNewRow();
  bool SaveSubOptionPanels(qint64 id);
  // Reads the row again ("id=" select with the manager's work context) into the row itself.
  void ReloadRow(TTableRowDstAbs* row, int changeKind);
  // The row to make the act row once the next insert is done.
  void SetPendingActRowId(qint64 id) { FPendingActRowId = id; }
  qint64 GetPendingActRowId() const { return FPendingActRowId; }
  bool IsWriteResortPending() const { return FWriteResortPending; }
  IDataModelOwner* GetOwner() const { return FOwner; }
  bool IsRefreshing() const { return FRefreshing; }
  // How many times the table was read again; a master change reads it at most once.
  quint64 ReloadCount() const { return FReloadCount; }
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

  // The column order, sort and key field of a grid data, carried over to the next one.
  struct TColumnState {
    QStringList names;
    QString sortColumn;
    QString secondSortColumn;
    bool ascending = true;
    QString keyField;
  };
  // What the grid data let go of showed, until the next one is built; nil when nothing waits.
  const TColumnState* KeptColumns() const { return FKeptColumns ? &*FKeptColumns : nullptr; }

protected:
  // A model whose lines are made elsewhere (grouped from another window's) names the grid data
  // it shows, so that whoever asks the model for its lines (a print) gets those; not owned.
  void SetGridDataMadeElsewhere(TGridDataAbs* data) { FGridData = data; }

private:
  // A table of the option's own, bound to it and to the view, with the where text when one is
  // given; nullptr when the option makes none.
  std::unique_ptr<TTableDst> MakeBoundTable(qint64 viewId, qint64 optionId, const QString& where);
  // Nothing is kept without a grid data or while grouping.
  void KeepColumnState();
  // The kept order and sort go to the new grid data, which is sorted; without a kept sort the
  // rows keep table order.
  void RestoreColumnState(TGridDataAbs* grid);
  // While grouping the grouping columns sort the rows and take their places.
  void ApplyGroupingOrder(TGridDataAbs* grid);
  // Row actions of the option that act on pivot columns ("_pvt…") or named columns.
  void RebuildPivotActions(TGridDataAbs* grid);
  // The listeners that take whole grid data hear of the new one (nil: a rebuild is due).
  void NotifyGridDataRebuilt(TGridDataAbs* gridData);
  // Rows of a table value kept with its record: the sub-table's single-row panel is saved,
  // or the value cleared when that sub-table had nothing to save.
  void SaveTableValue(TDataDstAbs* value, bool clearWhenEmpty);
  void SortGridAndNotify();
  bool IsTableDomainModel() const;
  TCacheLayoutTable* LayoutCache() const;

  class TRowListener;
  friend class TRowListener;
  void RowAdded(TTableRowDstAbs* row);
  void RowUpdated(TTableRowDstAbs* row);
  void RowRemoving(TTableRowDstAbs* row);
  void TableReset();
  void NotifyActRowChanged();
  void ClearFilterResults();
  // Lets go of every grid data built from the table (before its rows are read again or
  // cleared).
  void ReleaseGridData();
  // The filter changed: it is built again at the next build, which the owner asks for.
  void FilterChanged(TModelFilterAbs* filter);
  bool IsFixedWhere() const { return !FFixedWhere.isEmpty() || FOnlyDeleted; }
  // A built-in table option that the descriptor holds whole.
  bool IsNeverRefreshed() const;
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
  std::unique_ptr<TGridGroups> FGroups;
  TTableRowDstAbs* FActRow = nullptr;
  IGridRow* FActGridRow = nullptr;
  QList<TChangeActRowAbs*> FActRowListeners;
  TGridDataAbs* FConditionGridData = nullptr;
  std::unique_ptr<TModelSelection> FSelection;
  std::unique_ptr<TModelFilterRow> FFilterRow;
  std::unique_ptr<TMasterRelations> FMasterRelations;
  // The table is loaded or replaced at the build while needed: a table read for the window
  // keeps it, and is read again when the window's work context changes.
  bool FLoadTable = false;
  // No build has loaded the table yet: the grid shows nothing meanwhile.
  bool FAwaitingLoad = false;
  bool FRefreshDeferred = false;
  bool FRefreshing = false;
  quint64 FReloadCount = 0;
  bool FBuilding = false;
  bool FNoNotices = false;
  bool FFirstRowMadeAct = false;
  bool FWriteResortPending = false;
  qint64 FPendingActRowId = 0;
  qint64 FViewId = 0;
  QString FFixedWhere;
  QString FAdditionalCondition;
  bool FOnlyDeleted = false;
  bool FDestroying = false;
  bool FEditInProgress = false;
  bool FSavingEdit = false;
  bool FHeldEmpty = false;
  // The display texts of related rows are filled at the next build.
  bool FLayoutRefillPending = false;
  // Set for lines no grid shows: only these references are read at a build.
  std::optional<QStringList> FReferencesRead;
  std::optional<TColumnState> FKeptColumns;
  QList<TFieldDstAbs*> FHiddenFields;
  QList<TGridDataChangeListener*> FGridDataListeners;
  QList<TReloadListener*> FReloadListeners;
};

// The model of a table value inside a record: its rows are saved with the record, so its
// writes send nothing.
class TTableDataBaseModelDst : public TDataBaseModelDst {
public:
  using TDataBaseModelDst::TDataBaseModelDst;
  std::unique_ptr<TDBAnswer> SendInsertRow(TTableRowDstAbs*, bool) override { return nullptr; }
  std::unique_ptr<TDBAnswer> SendUpdateRow(TTableRowDstAbs*, bool) override { return nullptr; }
  std::unique_ptr<TDBAnswer> SendDeleteRow(TTableRowDstAbs*) override { return nullptr; }
};
