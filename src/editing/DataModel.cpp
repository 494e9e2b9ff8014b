/*
 * Builds the grid data shown for one table: GetGrid sees that the rows are read, lets the system
 * filter turn them into lines and passes the result through the other filters, each working on the
 * output of the one before. Dirty marks drive the work: setting changes, refreshes and row notices
 * set them, and the next GetGrid builds again from the first marked filter. Selection, act line,
 * groups and filter results may point into the same lines, so they are let go before the lines are
 * freed. Listeners and the owner are told of the outcome.
 */
#include "editing/DataModel.h"

#include <utility>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "editing/MasterDetail.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelSelection.h"
#include "editing/TextValues.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"

namespace {

// The rows of the table as the view filter shows them, rebuilt only when marked dirty.
class TTableSystemFilter : public TSystemFilterAbs {
public:
  // Clears the dirty mark and reports a change on each call, so a caller that makes grid data on
  // the side has to put the mark back itself.
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override {
    changed = true;
    SetDirty(false);
    return Service<ITableGridData>().CreateGridData(table);
  }
};

}  // namespace

TPrintGridData::TPrintGridData(std::unique_ptr<TGridDataAbs> all,
                               std::unique_ptr<TGridDataAbs> filtered)
    : FAll(std::move(all)), FFiltered(std::move(filtered)) {}

// The filtered lines show the whole grid data's: they go first.
TPrintGridData::~TPrintGridData() {
  FFiltered.reset();
  FAll.reset();
}

TGridGroups::TGridGroups() = default;
TGridGroups::~TGridGroups() = default;

void TGridGroups::Add(const QString& key, std::unique_ptr<TGridDataAbs> gridData) {
  // The first grid data stored under a key stays; a second one given for the same key is freed on
  // return.
  if (Find(key)) return;
  FGroups.emplace_back(key, std::move(gridData));
}

TGridDataAbs* TGridGroups::Find(const QString& key) const {
  for (const auto& [groupKey, gridData] : FGroups)
    if (groupKey == key) return gridData.get();
  return nullptr;
}

int TGridGroups::GetFirstGroupColumnCount() const {
  // Only the first group is asked, so the answer is 0 when there are no groups or the first has no
  // grid data.
  if (FGroups.empty() || !FGroups.front().second) return 0;
  return FGroups.front().second->GetColumnList()->GetCount();
}

// By default there is no separate result, and print grid data then carries no filtered part.
std::unique_ptr<TGridDataAbs> TModelFilterAbs::ApplyApart(TGridDataAbs*) { return nullptr; }

std::unique_ptr<TSystemFilterAbs> IModelFilterFactory::CreateSystemFilter(TPObject*) {
  return PMake<TTableSystemFilter>();
}

std::unique_ptr<TModelFilterAbs> IModelFilterFactory::CreateFilter(TModelFilterKind, TPObject*) {
  return PMake<TModelFilterAbs>();
}

void IDataModelOwner::ReloadTable(TTableDst* table) {
  // The table is read with the user data and where text it already holds, so the narrowing of its
  // rows stays the same.
  table->SelectWhere(table->GetUserData(), table->GetWhereText(), nullptr);
}

// Passes the table's row notices on to the model and counts nested row changes, so that a reset
// inside them leads to one rebuild after the outermost change has ended. For example Begin, Begin,
// reset, End, End takes the depth through 1, 2, 1, 0 and rebuilds at the second End only.
class TDataBaseModelDst::TRowListener : public IRowChanged {
public:
  explicit TRowListener(TDataBaseModelDst* model) : FModel(model) {}
  void RowAdded(TTableRowDstAbs* row) override { FModel->RowAdded(row); }
  void RowUpdated(TTableRowDstAbs* row) override { FModel->RowUpdated(row); }
  void RowRemoving(TTableRowDstAbs* row) override { FModel->RowRemoving(row); }
  void RowRemoved() override {}
  void TableReset() override {
    // Rows cleared by another reader of the table, who reads them again: shown again once its
    // update ends.
    if (FDepth > 0 && !FModel->IsRefreshing() && !FModel->IsDestroying())
      FRebuildAfterUpdate = true;
    FModel->TableReset();
  }
  void BeginRowChange() override { ++FDepth; }
  void EndRowChange() override {
    // An End without a Begin must not take the depth below zero, or the next change would not be
    // counted as open.
    if (FDepth > 0) --FDepth;
    if (FDepth > 0 || !FRebuildAfterUpdate) return;
    // Cleared before the call, so that a notice raised during the rebuild does not find the old
    // request still set.
    FRebuildAfterUpdate = false;
    if (IDataModelOwner* owner = FModel->GetOwner()) owner->Rebuild();
  }

private:
  TDataBaseModelDst* FModel;
  int FDepth = 0;
  bool FRebuildAfterUpdate = false;
};

// The filters are made once and live as long as the model; a new table only clears their results.
// The index in the array is the value of the filter kind, so the order of the enum is the order in
// which GetGrid applies them.
TDataBaseModelDst::TDataBaseModelDst(IDataModelOwner* owner) : FOwner(owner) {
  IModelFilterFactory& factory = Service<IModelFilterFactory>();
  TPObject* optionManager = FOwner ? FOwner->AsOptionManager() : nullptr;
  FSystemFilter = factory.CreateSystemFilter(optionManager);
  for (int i = 0; i < kModelFilterCount; ++i)
    FFilters[i] = factory.CreateFilter(static_cast<TModelFilterKind>(i), optionManager);
}

TDataBaseModelDst::~TDataBaseModelDst() {
  // Set first: from here on GetGrid gives null and a table reset asks for no rebuild, whatever the
  // steps below call back.
  FDestroying = true;
  FMasterRelations.reset();
  // Details following this model let go of it.
  const QList<TChangeActRowAbs*> listeners = FActRowListeners;
  // The list is copied and emptied before the calls, so a listener that unregisters itself while
  // being told does not disturb the loop.
  FActRowListeners.clear();
  for (TChangeActRowAbs* listener : listeners) listener->ModelDestroyed(this);
  FSelection.reset();
  FFilterRow.reset();
  // The row's link is cleared only while it still names this model; another model may have taken
  // the row since.
  if (FActRow && FActRow->GetDataModel() == this) FActRow->SetDataModel(nullptr);
  FActRow = nullptr;
  if (FTable && FRowListener) FTable->UnregisterRowListener(FRowListener.get());
  // The groups and the filters' results may show the system grid data's lines: they go first.
  FGroups.reset();
  for (auto& filter : FFilters) filter.reset();
  FSystemFilter.reset();
  FSystemGridData.reset();
  FOwnedTable.reset();
}

// Puts another table under the model. With `owns` the model frees the table later; with `load` the
// table counts as unread, and GetGrid shows none of its rows until a read has cleared
// FAwaitingLoad. Act row, selection, filter results and grid data are let go first, since they
// point into the old table's rows, which may be freed further down.
void TDataBaseModelDst::SetTable(TTableDst* table, bool owns, bool load) {
  if (FTable && FRowListener) FTable->UnregisterRowListener(FRowListener.get());
  SetActRow(nullptr);
  if (FSelection) FSelection->ReleaseRows(false);
  ClearFilterResults();
  FGridData = nullptr;
  FConditionGridData = nullptr;
  FSystemGridData.reset();
  // Setting the table the model already owns must not free it, so the owner pointer is left alone
  // then. Otherwise the old owned table is freed here, also when the new one is only shared.
  if (FOwnedTable.get() != table) FOwnedTable.reset(owns ? table : nullptr);
  FTable = table;
  FLoadTable = load;
  FAwaitingLoad = load;
  FFirstRowMadeAct = false;
  // The kept column state belongs to the old table's grid data and must not be laid over the new
  // one's columns.
  FKeptColumns.reset();
  FSystemFilter->SetDirty(true);
  if (!FTable) return;
  if (!FRowListener) FRowListener = PMake<TRowListener>(this);
  FTable->RegisterRowListener(FRowListener.get());
}

void TDataBaseModelDst::SetFixedWhere(const QString& where, bool onlyDeleted) {
  FFixedWhere = where;
  FOnlyDeleted = onlyDeleted;
}

void TDataBaseModelDst::SetAdditionalCondition(const QString& condition) {
  // Kept even without a table, since OpenOption reads it when it chooses one.
  FAdditionalCondition = condition;
  // A fixed where text stays the table's own: the owner's read joins the two.
  if (!FTable || IsFixedWhere()) return;
  if (FTable == FOwnedTable.get()) {
    // Only the text changes here; the rows on show stay until the table is read again.
    FTable->SetWhereText(condition);
    return;
  }
  // Off the shared table, onto one of its own that the next Refresh reads.
  std::unique_ptr<TTableDst> table = MakeBoundTable(FViewId, GetOptionId(), condition);
  // When no table can be made, the model stays on its present one.
  if (!table) return;
  SetTable(table.release(), true, false);
}

// Makes a table of the option tied to the owner's layout row and the view, without reading rows
// here. The result is null when the factory gives none, and an empty `where` leaves the table's
// own where text untouched.
std::unique_ptr<TTableDst> TDataBaseModelDst::MakeBoundTable(qint64 viewId, qint64 optionId,
                                                             const QString& where) {
  std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(optionId);
  if (!table) return nullptr;
  table->SetLayoutComponentRow(FOwner ? FOwner->LayoutComponentRow() : nullptr);
  table->SetViewId(viewId);
  if (!where.isEmpty()) table->SetWhereText(where);
  return table;
}

// Chooses the table by the first case that holds: a fixed where text or deleted rows only, an
// additional condition, an option that is neither whole nor dynamic, and last a table served by
// the descriptor. In the first three the model owns the table; in the last it owns only one that
// was fetched for it. Without a descriptor the present table stays.
void TDataBaseModelDst::OpenOption(qint64 viewId, qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return;
  // A view id of 0 stands for no view. An unknown id is reported and then treated as 0, so the
  // option still opens, only without a view.
  TSysViewData* view = viewId != 0 ? descriptor->GetSysView(viewId) : nullptr;
  if (viewId != 0 && !view) {
    ShowServerError(QStringLiteral("Nie znaleziono widoku o id = ") + QString::number(viewId),
                    QString(), QString());
    viewId = 0;
  }
  bool emptyParameter = false;
  if (TJsonValue* parameters = view ? view->GetParams() : nullptr) {
    for (int i = 0; i < parameters->Count() && !emptyParameter; ++i)
      emptyParameter =
          parameters->GetItem(i)->GetChildString(QStringLiteral("name")) == QLatin1String("empty");
  }
  FSystemFilter->SetView(view ? view->GetColumns() : nullptr, emptyParameter);
  FViewId = viewId;
  // Makes the next GetGrid fill in the related rows' display values even when no filter reports a
  // change.
  FLayoutRefillPending = true;
  if (!FFixedWhere.isEmpty() || FOnlyDeleted) {
    std::unique_ptr<TTableDst> table =
        TTableFactory::CreateTableWhere(FFixedWhere, FOnlyDeleted, optionId);
    // Selected once: the first build does not read it again.
    SetTable(table.release(), true, false);
    return;
  }
  if (!FAdditionalCondition.isEmpty()) {
    // Its rows are read with the condition by the first Refresh.
    SetTable(MakeBoundTable(viewId, optionId, FAdditionalCondition).release(), true, false);
    return;
  }
  TPObject* optionManager = FOwner ? FOwner->AsOptionManager() : nullptr;
  std::unique_ptr<TWorkContextAbs> workContext = FOwner ? FOwner->CreateWorkContext() : nullptr;
  const bool whole = descriptor->IsWholeTableOption(optionId);
  const bool dynamic =
      !whole && descriptor->IsDynamicData(optionManager, workContext.get(), viewId, optionId);
  if (!whole && !dynamic) {
    // Marked for loading: the rows are read by the first GetGrid, not here.
    SetTable(MakeBoundTable(viewId, optionId, QString()).release(), true, true);
    return;
  }
  // The work context is moved into the request and must not be used after this.
  TTableRef table = descriptor->GetTableByCondition(
      TTableRequest(optionId)
          .WithView(viewId)
          .WithUserData(FOwner ? FOwner->SelectUserData() : QString())
          .WithWhere(FOwner ? FOwner->SelectWhereText() : QString())
          .WithParams(FOwner ? FOwner->SelectParams() : nullptr)
          .WithWorkContext(std::move(workContext)));
  if (!table) return;
  // A fetched table is handed over and has to be owned, while the other kind is kept elsewhere and
  // must not be freed by the model. In both cases a dynamic option is still marked for loading and
  // a whole one is not.
  if (table.IsFetched()) {
    std::unique_ptr<TTableDst> fetched = table.TakeFetched();
    SetTable(fetched.release(), true, dynamic);
  } else {
    SetTable(table.get(), false, dynamic);
  }
  // Only a whole table that has rows is marked as loaded; an empty one keeps its flag as it was.
  if (whole && FTable->Count() > 0) FTable->SetLoaded(true);
}

QList<TModelFilterAbs*> TDataBaseModelDst::RowFilters() const {
  // The system filter comes first, then the kinds up to fkColumnSearch in build order. A kind with
  // a higher value would not be asked about single rows.
  QList<TModelFilterAbs*> filters{FSystemFilter.get()};
  for (int i = 0; i <= static_cast<int>(TModelFilterKind::fkColumnSearch); ++i)
    filters.append(FFilters[i].get());
  return filters;
}

void TDataBaseModelDst::ClearFilterResults() {
  // The results may show lines of the system grid data, so this has to run before that grid data
  // is freed.
  FGroups.reset();
  for (int i = 0; i <= static_cast<int>(TModelFilterKind::fkColumnSearch); ++i)
    FFilters[i]->ClearResult();
}

// Gives the filtered grid data, making again only what is out of date. The result is null during
// destruction, without a table, while rows are still to be read, while the grid is held empty, and
// for a call made from inside a running build. The model keeps ownership, and the pointer is good
// only until the next rebuild or release.
TGridDataAbs* TDataBaseModelDst::GetGrid() {
  if (FDestroying || FBuilding || !FTable) return nullptr;
  // Listeners and the owner are called during the build and may ask for the grid again; the flag
  // stops a second build inside the first. The guard clears it on early returns and exceptions as
  // well.
  FBuilding = true;
  struct TBuildGuard {
    bool& flag;
    ~TBuildGuard() { flag = false; }
  } guard{FBuilding};

  TSysOptionDst* option = FTable->GetSysOption();
  if (FOwner && FOwner->IsGridDrawing()) {
    ShowServerError(QStringLiteral("Wystąpił konflikt pomiędzy Draw i GetGrid. Prosimy o "
                                   "wysłanie wiadomości. Można pracować dalej."),
                    QStringLiteral("Obiekt: ") + (option ? option->GetTitle() : QString()) +
                        QStringLiteral(", ") + (option ? option->GetOptionName() : QString()),
                    QString());
    // Asked again after the message: if the drawing has ended by then, the build goes on.
    if (FOwner->IsGridDrawing()) return nullptr;
  }
  TPortSender* link = GetMainPortSender();
  if (link && option)
    link->LogCommunication(QStringLiteral("DBModel start GetGrid - ") + option->GetTitle(), true);
  // Writing the end entry from a destructor pairs it with the start entry on each way out, early
  // returns included.
  struct TEndLog {
    TPortSender* link;
    TSysOptionDst* option;
    ~TEndLog() {
      if (link && option)
        link->LogCommunication(QStringLiteral("DBModel end GetGrid - ") + option->GetTitle(), true);
    }
  } endLog{link, option};

  // Only tested for null at the end, because the grid data it points to may be freed on the way.
  const TGridDataAbs* previous = FGridData;
  bool dirty = FSystemFilter->IsDirty();
  for (int i = 0; i <= static_cast<int>(TModelFilterKind::fkColumnSearch); ++i)
    dirty = dirty || FFilters[i]->IsDirty();
  if (dirty) {
    // Listeners hear null first, so that they can let go of lines about to be freed, and hear the
    // new grid data after the build.
    NotifyGridDataRebuilt(nullptr);
    NotifyRowCount();
  }

  const bool reloaded = EnsureTableLoaded();
  // Rows read again or a replaced table make the lines stale even when no filter setting has
  // changed.
  if (reloaded) FSystemFilter->SetDirty(true);
  // EnsureTableLoaded may have replaced the table. A detail whose master has no row yet holds no
  // rows, but shows its columns, so that a new record's lines can be seen for what they are.
  const bool emptyForMaster = FMasterRelations && FMasterRelations->IsMasterWithoutActRow() &&
                              FTable && FTable->GetRowCount() == 0;
  // The dirty marks stay set on this way out, so the build is made in full once the rows are
  // there.
  if (!FTable || (FAwaitingLoad && !emptyForMaster) || FRefreshDeferred || FHeldEmpty)
    return nullptr;

  // The manager's pivot mode decides how the filters copy their columns.
  const bool pivot = Service<IDataModelFilters>().HasPivotSettings(this);
  FSystemFilter->SetPivotMode(pivot);
  for (auto& filter : FFilters) filter->SetPivotMode(pivot);
  bool changed = false;
  if (!FSystemGridData || FSystemFilter->IsDirty()) {
    // The column state is read from the old grid data, so it has to be kept before the lines and
    // columns are replaced below.
    KeepColumnState();
    FGroups.reset();
    // The marked lines are about to go; their rows are marked again once the build is shown.
    if (FSelection) FSelection->ReleaseRows(true);
    FSystemGridData = FSystemFilter->MakeGridData(FTable, changed);
    FActGridRow = nullptr;
  }
  if ((changed || FLayoutRefillPending) && FSystemGridData) {
    // The related rows the lines show are fetched together, one select per option.
    auto* cache = dynamic_cast<TCacheLayoutTable*>(FTable->GetTableLayoutCache());
    // The table's own layout cache goes first; the model's serves when the table has none or has
    // one of another type.
    if (FReferencesRead)
      TCacheLayoutTable::FetchReferencedRows(FSystemGridData.get(), *FReferencesRead,
                                             cache ? cache : LayoutCache());
    else
      TCacheLayoutTable::FillOutsideDataAsDisplayString(FSystemGridData.get(),
                                                        cache ? cache : LayoutCache());
    FLayoutRefillPending = false;
    // Done on the system grid data, before the later filters take their columns from it.
    if (FOwner && FOwner->IsGroupingModel()) FSystemGridData->RemoveEmptyColumns();
  }
  TGridDataAbs* data = FSystemGridData.get();
  // Once `changed` is true it stays true, because each later filter then has new input. If only
  // the filter at index 2 is dirty, those at 0 and 1 are applied with their marks as they were,
  // while 2 and each one after it run marked dirty.
  for (int i = 0; i < kModelFilterCount; ++i) {
    // A filter whose setting changed makes the grid data anew from there on; the grouping
    // filter stays dirty until its groups are made, and changes nothing here.
    if (i != static_cast<int>(TModelFilterKind::fkGrouping) && FFilters[i]->IsDirty())
      changed = true;
    if (changed) FFilters[i]->SetDirty(true);
    // The filter row is prepared just before the column search and is given the system grid data,
    // not the lines the filters so far have left.
    if (i == static_cast<int>(TModelFilterKind::fkColumnSearch) && FOwner &&
        FOwner->IsMainManager())
      FilterRow().PrepareBuild(FSystemGridData.get());
    data = FFilters[i]->Apply(data);
    if (i == static_cast<int>(TModelFilterKind::fkCondition)) FConditionGridData = data;
  }
  FGridData = data;
  if (reloaded) {
    // The list is copied and membership is tested again before each call, because a listener may
    // unregister itself or another one, which may then already be gone.
    const QList<TReloadListener*> listeners = FReloadListeners;
    for (TReloadListener* listener : listeners)
      if (FReloadListeners.contains(listener)) listener->TableReloaded(FGridData);
  }
  // The test on `previous` announces a first build even when no filter was marked dirty.
  if (changed || dirty || !previous) {
    NotifyGridDataRebuilt(FGridData);
    NotifyRowCount();
  }
  // Listeners that want changes are called only here; the others were told above.
  if (changed) {
    const QList<TGridDataChangeListener*> listeners = FGridDataListeners;
    for (TGridDataChangeListener* listener : listeners)
      if (FGridDataListeners.contains(listener) && listener->WantsChanges())
        listener->GridDataChanged(FGridData);
    // Groups are made on demand, so the build only marks them stale and GetGroups makes them.
    GetFilter(TModelFilterKind::fkGrouping)->SetDirty(true);
  }
  if (changed || FKeptColumns) {
    if (FOwner && FOwner->IsGroupingModel()) {
      // A grouping model takes its column order and sorting from the owner, so the kept state is
      // dropped unread.
      FKeptColumns.reset();
      ApplyGroupingOrder(FGridData);
    } else {
      RestoreColumnState(FGridData);
    }
    RebuildPivotActions(FGridData);
  }
  // The first line becomes the act row once per table or reload. Later filter changes leave a
  // model without an act row as it is, because the flag stays set.
  if (changed && !FFirstRowMadeAct && FGridData && FGridData->GetRowCount() > 0) {
    FFirstRowMadeAct = true;
    if (!FActRow) SetActGridRow(FGridData->GetRow(0));
  }
  // The old line went with the old grid data, so the act row's line is looked up anew by its row.
  if (changed && FActRow && FSystemGridData) FActGridRow = FSystemGridData->FindGridRow(FActRow);
  if (FOwner) FOwner->GridDataBuilt(FGridData);
  return FGridData;
}

// Saves column order, sorting and key field by name, because the column objects are freed with
// their grid data. The first state kept stays until it is restored or dropped, so the repeated
// calls in one refresh cannot overwrite it.
void TDataBaseModelDst::KeepColumnState() {
  auto* grid = dynamic_cast<TGridData*>(FGridData);
  // A refresh kept the state of the grid data it let go.
  if (FKeptColumns || !grid) return;
  TColumnState state;
  const bool grouped = FOwner && FOwner->IsGroupingModel();
  // When the columns are grouped or no longer valid, no names are kept, and the new grid data's
  // own column order stands. The sorting is kept all the same.
  if (!grouped && !FSystemFilter->AreColumnsInvalid()) {
    TGridColumnList* columns = grid->GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) state.names.append(columns->GetColumn(i)->Name);
  }
  if (IGridColumn* sort = grid->GetSortColumn()) state.sortColumn = sort->Name;
  if (IGridColumn* second = grid->GetPreviousSortColumn()) state.secondSortColumn = second->Name;
  state.ascending = grid->IsAscending();
  state.keyField = grid->GetRowLookFieldName();
  FKeptColumns = std::move(state);
}

void TDataBaseModelDst::RestoreColumnState(TGridDataAbs* gridData) {
  // Taken out at once, so that one kept state is applied at most once.
  std::optional<TColumnState> state = std::exchange(FKeptColumns, std::nullopt);
  auto* grid = dynamic_cast<TGridData*>(gridData);
  if (!grid) return;
  if (state) {
    // The columns go back to the order the user left them in; names no longer there are skipped.
    for (TGridColumnList* columns : {grid->GetColumnList(), grid->GetVisibleColumns()}) {
      // Counts only the names that were found. With kept names C, X, A and columns A, B, C, C
      // moves from 2 to 0, X is skipped and A already stands at 1, which gives C, A, B. Columns
      // that were not there before thus end up behind the kept ones.
      int position = 0;
      for (const QString& name : std::as_const(state->names)) {
        const int at = columns->IndexOfName(name);
        if (at < 0) continue;
        if (at != position) columns->Move(at, position);
        ++position;
      }
    }
    TGridColumnList* all = grid->GetColumnList();
    IGridColumn* sort = state->sortColumn.isEmpty() ? nullptr : all->FindByName(state->sortColumn);
    IGridColumn* second =
        state->secondSortColumn.isEmpty() ? nullptr : all->FindByName(state->secondSortColumn);
    // A sort column that is gone leaves the new grid data's own sorting; a missing second column
    // is simply passed as null.
    if (sort) grid->RestoreSortState(sort, second, state->ascending);
    // The kept key field only fills a gap and never replaces one the new grid data already has.
    if (grid->GetRowLookFieldName().isEmpty()) grid->SetKeyFieldName(state->keyField);
  }
  if (grid->GetSortColumn())
    grid->SortAndNotify();
  else
    grid->SortRows();
}

// Each member of the owner's order names a column by its key and the column's place by its number.
// With columns A, B, C and the order B = 0, C = 1, B moves to the front, then C moves to 1, giving
// B, C, A. The first member whose column exists also becomes the ascending sort column.
void TDataBaseModelDst::ApplyGroupingOrder(TGridDataAbs* gridData) {
  auto* grid = dynamic_cast<TGridData*>(gridData);
  TJsonValue* order = FOwner ? FOwner->GroupingOrder() : nullptr;
  if (!grid || !order) return;
  IGridColumn* sort = nullptr;
  for (int i = 0; i < order->Count(); ++i) {
    TJsonValue* member = order->GetItem(i);
    const QString name = member->GetKey();
    IGridColumn* column = grid->GetColumnList()->FindByName(name);
    if (!column) continue;
    if (!sort) sort = column;
    if (!grid->SortNames().contains(name)) grid->SortNames().append(name);
    const int position = static_cast<int>(member->GetInteger());
    for (TGridColumnList* columns : {grid->GetColumnList(), grid->GetVisibleColumns()}) {
      const int at = columns->IndexOfName(name);
      // Each list is tested against its own length, so a place that fits the full column list may
      // be skipped in a shorter list of visible columns.
      if (columns->GetCount() > 1 && at >= 0 && position >= 0 && position < columns->GetCount() &&
          at != position)
        columns->Move(at, position);
    }
  }
  if (!sort) return;
  grid->RestoreSortState(sort, nullptr, true);
  grid->SortAndNotify();
}

// Clears the actions of all columns before adding, so that repeated builds do not pile them up.
// The entries are then applied in their own order, which means a removing entry takes away only
// what earlier entries have added.
void TDataBaseModelDst::RebuildPivotActions(TGridDataAbs* grid) {
  TSysOptionDst* option = FTable ? FTable->GetSysOption() : nullptr;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!grid || !option || !FOwner || !descriptor) return;
  TGridColumnList* columns = grid->GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i) columns->GetColumn(i)->ClearActions();
  TJsonValue* entries = option->GetActions();
  for (int i = 0; entries && i < entries->Count(); ++i) {
    TJsonValue* entry = entries->GetItem(i);
    if (entry->GetChildInteger(QStringLiteral("id_sys_const_list-action_use_type")) != 497)
      continue;
    const qint64 browse = entry->GetChildInteger(QStringLiteral("id_sys_browse"));
    const qint64 form = entry->GetChildInteger(QStringLiteral("id_sys_edit_form"));
    // An id of 0 sets no limit. An entry with browse 7 and form 0 applies in browse 7 whatever the
    // form; with both ids set, both must match.
    if ((browse != 0 && browse != FOwner->BrowseId()) ||
        (form != 0 && form != FOwner->EditFormId()))
      continue;
    TSysActionDst* action =
        descriptor->GetSysAction(entry->GetChildInteger(QStringLiteral("id_sys_action")));
    TJsonValue* targets = action ? action->FindChild(QStringLiteral("columns")) : nullptr;
    if (!targets) continue;
    const bool removes =
        entry->GetChildInteger(QStringLiteral("id_sys_const_list-element_action")) == 49;
    qint64 orderNo = entry->GetChildInteger(QStringLiteral("order_no"));
    // The entry's own order number wins, and 0 falls back to the action's.
    if (orderNo == 0) orderNo = action->GetOrderNo();
    for (int t = 0; t < targets->Count(); ++t) {
      const QString field = targets->GetItem(t)->GetChildString(QStringLiteral("field"));
      QList<IGridColumn*> chosen;
      for (int c = 0; c < columns->GetCount(); ++c) {
        IGridColumn* column = columns->GetColumn(c);
        // The field `_pvt` stands for each column whose name begins with it, so `_pvt1` and
        // `_pvt2` are both chosen; another field has to match the name exactly.
        if (field == QLatin1String("_pvt") ? column->Name.startsWith(QLatin1String("_pvt"))
                                           : column->Name == field)
          chosen.append(column);
      }
      for (IGridColumn* column : chosen) {
        if (removes)
          column->RemoveActionsById(action->GetRowId());
        else
          column->AddAction(PMake<TOptionAction>(action, orderNo, entry));
      }
    }
  }
}

// Reaches only listeners that do not ask for changes. Null tells them that the present grid data
// is about to go.
void TDataBaseModelDst::NotifyGridDataRebuilt(TGridDataAbs* gridData) {
  const QList<TGridDataChangeListener*> listeners = FGridDataListeners;
  for (TGridDataChangeListener* listener : listeners)
    if (FGridDataListeners.contains(listener) && !listener->WantsChanges())
      listener->GridDataRebuilt(gridData);
}

void TDataBaseModelDst::RegisterGridDataChangeListener(TGridDataChangeListener* listener) {
  // Registering twice has no effect, so a listener is called once per event.
  if (!FGridDataListeners.contains(listener)) FGridDataListeners.append(listener);
}

void TDataBaseModelDst::UnregisterGridDataChangeListener(TGridDataChangeListener* listener) {
  FGridDataListeners.removeAll(listener);
}

void TDataBaseModelDst::RegisterReloadListener(TReloadListener* listener) {
  if (!FReloadListeners.contains(listener)) FReloadListeners.append(listener);
}

void TDataBaseModelDst::UnregisterReloadListener(TReloadListener* listener) {
  FReloadListeners.removeAll(listener);
}

void TDataBaseModelDst::NotifyRowCount() {
  // Without grid data no count is sent at all, not even zero.
  if (FNoNotices || !FOwner || !FGridData) return;
  FOwner->RowCountChanged(FGridData->GetRowCount(), FGridData->CountMarkedRows());
}

void TDataBaseModelDst::SetOptionTable(TTableDst* table) {
  // MustFetch decides the ownership: a table that still has to be fetched is taken over and later
  // freed by the model, any other is only pointed at. Null is allowed and leaves the model without
  // a table.
  SetTable(table, table && table->MustFetch(), false);
}

// The model reads its option from its table, so both come to the same.
void TDataBaseModelDst::AssignTable(TTableDst* table) { SetOptionTable(table); }

IGridRow* TDataBaseModelDst::FindGridRow(qint64 rowId) const {
  // Looks only in the filtered grid data as last built and starts no build, so a row the filters
  // hide is not found.
  return FGridData ? FGridData->FindGridRowById(rowId) : nullptr;
}

TGridDataAbs* TDataBaseModelDst::ApplySystemFilter(const QString& fieldName, qint64 id) {
  FSystemFilter->SetLinkTest(fieldName, id);
  FSystemFilter->SetDirty(true);
  return GetGrid();
}

void TDataBaseModelDst::SetCondition(TModelConditionAbs* condition, bool refreshNow,
                                     bool noRefresh) {
  GetFilter(TModelFilterKind::fkCondition)->SetCondition(condition);
  // `noRefresh` goes before `refreshNow`: the condition is then only stored. Otherwise the rows
  // are either read again or just filtered anew through the owner.
  if (noRefresh) return;
  if (refreshNow)
    Refresh(false);
  else if (FOwner)
    FOwner->Rebuild();
}

// Moves the line in the grid data and the row in the table to the same index, each tested against
// its own length. With 3 lines shown out of 10 rows, index 5 moves only the table's row.
void TDataBaseModelDst::MoveRow(TTableRowDstAbs* row, int newIndex) {
  if (!row || !FTable || newIndex < 0) return;
  if (IGridRow* gridRow = FGridData ? FGridData->FindGridRow(row) : nullptr) {
    TGridRowList& rows = FGridData->GetRows();
    const int from = rows.IndexOf(gridRow);
    if (from >= 0 && newIndex < rows.Count()) rows.Move(from, newIndex);
  }
  const int at = FTable->IndexOf(row);
  if (at >= 0 && newIndex < FTable->Count()) FTable->MoveItem(at, newIndex);
}

bool TDataBaseModelDst::IsFieldVisible(TFieldDstAbs* field) const {
  // The hidden fields are the model's own list on top of the field's flag, so hiding a field here
  // does not change it for other models.
  return field && !FHiddenFields.contains(field) && field->IsVisible();
}

void TDataBaseModelDst::AddHiddenField(TFieldDstAbs* field) {
  if (field && !FHiddenFields.contains(field)) FHiddenFields.append(field);
}

bool TDataBaseModelDst::IsReportView() const {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysViewData* view = descriptor && FViewId != 0 ? descriptor->GetSysView(FViewId) : nullptr;
  return view && view->IsReport();
}

namespace {

// The owner's component updates stay suspended for the scope's length, also when a step fails.
class TUpdatesSuspended {
public:
  // A model without an owner gets a stand-by object instead, so code inside the scope needs no
  // test for null.
  explicit TUpdatesSuspended(IMasterDetailOwner* owner) : FOwner(owner ? *owner : NothingKnown()) {
    FOwner.SuspendComponentUpdates(true);
  }
  ~TUpdatesSuspended() { FOwner.SuspendComponentUpdates(false); }
  // The owner, or the one that knows nothing.
  IMasterDetailOwner& Owner() { return FOwner; }
  // A copy would lift the suspension a second time when it ends, so copying is ruled out.
  TUpdatesSuspended(const TUpdatesSuspended&) = delete;
  TUpdatesSuspended& operator=(const TUpdatesSuspended&) = delete;

private:
  static IMasterDetailOwner& NothingKnown() {
    // Static, because the scope keeps a reference to it; one object serves the models that have no
    // owner.
    static IDataModelOwner nothingKnown;
    return nothingKnown;
  }
  IMasterDetailOwner& FOwner;
};

}  // namespace

// Writes values already received into the row. The filters are told last, so that they judge the
// row by its new values.
void TDataBaseModelDst::ApplyRowJson(TTableRowDstAbs* row, TJsonValue* rowJson, int changeKind) {
  if (!row || !rowJson) return;
  TUpdatesSuspended suspended(FOwner);
  if (FSystemGridData) FSystemGridData->RefreshRow(row);
  TDataBaseDst::RowRefreshFromSelect(row, rowJson, false, false, 0, changeKind);
  for (TModelFilterAbs* filter : RowFilters()) filter->ReloadRow(row);
}

// Reads one row again without rebuilding the table's grid data. Only the locking read can report
// failure; a plain reload gives true, and a null row gives false.
bool TDataBaseModelDst::RefreshRowFromServer(TTableRowDstAbs* row, bool lock) {
  if (!row) return false;
  TUpdatesSuspended suspended(FOwner);
  if (FSystemGridData) FSystemGridData->RefreshRow(row);
  bool read = true;
  if (lock) {
    std::unique_ptr<TWorkContextAbs> context = FOwner ? FOwner->CreateWorkContext() : nullptr;
    read = TDataBaseDst::RefreshRowBeforeShow(row, true, context.get(), GetOptionId());
  } else {
    ReloadRow(row, 3);
  }
  for (TModelFilterAbs* filter : RowFilters()) filter->ReloadRow(row);
  return read;
}

bool TDataBaseModelDst::IsNeverRefreshed() const {
  TSysOptionDst* option = FTable ? FTable->GetSysOption() : nullptr;
  if (!option) return false;
  // All the tests below must hold: id 12 with option type 31 and a cache type other than the two
  // named qualifies, while 19, 48 and 50 do not.
  const qint64 id = option->GetRowId();
  const TCacheType cache = option->GetCacheType();
  // The descriptor holds the built-in tables itself; re-reading one here would split them.
  return id < 50 && id != 19 && id != 48 && cache != TCacheType::ctById &&
         cache != TCacheType::ctNever && option->GetOptionType() == 31;
}

TGridGroups* TDataBaseModelDst::GetGroups() {
  // Comes first, because a build that changed something marks the grouping filter dirty, and that
  // mark decides below whether the groups are made again.
  TGridDataAbs* data = GetGrid();
  TModelFilterAbs* grouping = GetFilter(TModelFilterKind::fkGrouping);
  if (data && grouping->IsActive() && grouping->IsDirty()) {
    // The old groups are freed before the new ones are made. If grouping is not active, whatever
    // groups were made last are returned, or null.
    FGroups.reset();
    FGroups = grouping->MakeGroupsFromGrid(data);
  }
  return FGroups.get();
}

// Reads the rows again and afterwards finds the act row by its id, since the row objects do not
// survive the read. `fromBuild` comes from EnsureTableLoaded: the method then stops after the
// read, and the build that is already running goes on with the new rows.
void TDataBaseModelDst::Refresh(bool fromBuild) {
  if (!FTable) return;
  if (IsNeverRefreshed()) {
    // Nothing to wait for: the descriptor's rows are shown as they are.
    FAwaitingLoad = false;
    return;
  }
  if (FOwner && !FOwner->IsGridShown()) {
    // A grid that is not shown only notes the need; EnsureTableLoaded finds the mark at a later
    // build and calls Refresh again.
    FRefreshDeferred = true;
    return;
  }
  FRefreshDeferred = false;
  KeepColumnState();
  const qint64 actId = FActRow ? FActRow->GetRowId() : 0;
  // While this is set, notices of added and updated rows are ignored and a reset asks for no
  // rebuild, so the read does not redraw row by row.
  FRefreshing = true;
  SetActRow(nullptr);
  ReleaseGridData();
  try {
    if (FOwner)
      FOwner->ReloadTable(FTable);
    else
      IDataModelOwner().ReloadTable(FTable);
  } catch (...) {
    // Must be cleared on failure too, or later row notices would go on being ignored. The grid
    // data is already gone by now, so the next GetGrid has to make it anew.
    FRefreshing = false;
    FSystemFilter->SetDirty(true);
    throw;
  }
  FRefreshing = false;
  ++FReloadCount;
  FAwaitingLoad = false;
  FSystemFilter->SetDirty(true);
  if (fromBuild) return;
  TGridDataAbs* data = GetGrid();
  if (!data) return;
  if (actId > 0) {
    if (IGridRow* gridRow = data->FindGridRowById(actId)) SetActGridRow(gridRow);
  }
  // Reached without an act row when the old one was deleted or is now filtered out, or when there
  // was none before.
  if (!FActRow && data->GetRowCount() > 0) SetActGridRow(data->GetRow(0));
}

void TDataBaseModelDst::SetActRow(TTableRowDstAbs* row) {
  // While notices are off the act row itself stays too, not just the calls to listeners.
  if (FNoNotices) return;
  if (row != FActRow && FOwner && FOwner->IsActRowEdited()) {
    // Another row would take the edited record's values: the program ends rather than save them.
    ShowServerError(
        QStringLiteral("Wystąpił błąd, związany z próbą zmiany edytowanego wiersza (DUBEL)."),
        QString(), QString());
    Service<ILinkUserInterface>().TerminateApplication();
    throw std::runtime_error("Próba nadpisania innego wiersza - DUBEL zmiana ActRow.");
  }
  // The link from row to model moves with the act row, and the old row's link is cleared only if
  // no other model has taken it.
  if (FActRow && FActRow->GetDataModel() == this) FActRow->SetDataModel(nullptr);
  FActRow = row;
  if (FActRow) FActRow->SetDataModel(this);
  // During a refresh the line is not looked up, because the system grid data is about to be freed;
  // ReleaseGridData clears the line.
  if (!FRefreshing)
    FActGridRow = row && FSystemGridData ? FSystemGridData->FindGridRow(row) : nullptr;
  // Listeners are told even when the same row is set again.
  NotifyActRowChanged();
}

void TDataBaseModelDst::SetActGridRow(IGridRow* gridRow) {
  TTableRowDstAbs* row = gridRow ? gridRow->GetRow() : nullptr;
  // SetActRow picks the line of the system grid data, so the given line is stored after it and
  // wins, even when it comes from another grid data.
  if (row != FActRow) SetActRow(row);
  FActGridRow = gridRow;
}

void TDataBaseModelDst::NotifyActRowChanged() {
  const QList<TChangeActRowAbs*> listeners = FActRowListeners;
  for (TChangeActRowAbs* listener : listeners)
    if (FActRowListeners.contains(listener)) listener->ActRowChanged(this);
}

void TDataBaseModelDst::RegisterActRowListener(TChangeActRowAbs* listener) {
  if (!FActRowListeners.contains(listener)) FActRowListeners.append(listener);
  // A new listener hears of the present act row at once and need not wait for the next change.
  listener->ActRowChanged(this);
}

void TDataBaseModelDst::UnregisterActRowListener(TChangeActRowAbs* listener) {
  FActRowListeners.removeAll(listener);
}

namespace {

// The component shows a row added, changed or removed in its grid data: its row count, its
// lines and its sums.
void ShowRowChange(TDataBaseModelDst& model) {
  // Nothing is redrawn before a first build, nor during a refresh, whose own build shows the rows.
  if (model.GetOwner() && !model.IsRefreshing() && model.GetGridData())
    model.GetOwner()->RebuildGridPanel();
}

}  // namespace

void TDataBaseModelDst::RowAdded(TTableRowDstAbs* row) {
  if (FRefreshing || !FSystemFilter->AddRow(row)) return;
  // The system grid data gets the row's line at once; the later filters take it from there.
  if (FSystemGridData && row->HasAccess() && !FSystemGridData->FindGridRow(row))
    FSystemGridData->AddRow(row);
  // The first filter that refuses the row ends the loop: the later filters never get it, and the
  // panel is not rebuilt for a line it would not show.
  for (auto& filter : FFilters)
    if (!filter->AddRow(row)) return;
  ShowRowChange(*this);
}

void TDataBaseModelDst::RowUpdated(TTableRowDstAbs* row) {
  if (FRefreshing) return;
  // The line's derived values are read from the row's values as they are now.
  if (FSystemGridData) FSystemGridData->ReloadRow(row);
  const QList<TModelFilterAbs*> filters = RowFilters();
  for (TModelFilterAbs* filter : filters) filter->ReloadRow(row);
  for (TModelFilterAbs* filter : filters) {
    if (!filter->RowPasses(row)) {
      // The row has left the filtered lines, so the condition filter and those after it are made
      // again by the next GetGrid.
      GetFilter(TModelFilterKind::fkCondition)->SetDirty(true);
      return;
    }
  }
  ShowRowChange(*this);
}

void TDataBaseModelDst::RowRemoving(TTableRowDstAbs* row) {
  // Found before anything is removed, because the selection and the act line are compared with it
  // below. The filters let go of the row before the system grid data frees its line.
  IGridRow* line = FSystemGridData ? FSystemGridData->FindGridRow(row) : nullptr;
  if (FSelection && line) FSelection->ForgetRow(line);
  using K = TModelFilterKind;
  for (K kind :
       {K::fkGrouping, K::fkSearch, K::fkColumnSearch, K::fkLink, K::fkMaster, K::fkCondition})
    GetFilter(kind)->RemoveRow(row);
  FSystemFilter->RemoveRow(row);
  // A removed row must not stay the act row: it is about to be freed.
  if (row == FActRow) SetActRow(nullptr);
  // SetActRow leaves the line pointer alone during a refresh, so it is cleared here as well.
  if (line && line == FActGridRow) FActGridRow = nullptr;
  // Its line goes with it: no grid may show a line over a freed row.
  if (line) FSystemGridData->RemoveRow(row);
  ShowRowChange(*this);
}

void TDataBaseModelDst::TableReset() {
  // The rows are about to go: no grid data made of them may outlive them.
  ReleaseGridData();
  FSystemFilter->SetDirty(true);
  // An edited act row stays: the edit ends by itself and never takes another row's values.
  if (!(FOwner && FOwner->IsActRowEdited())) SetActRow(nullptr);
}

// Shows an empty grid without touching the table: the rows stay in memory, and FHeldEmpty makes
// GetGrid return null. Does nothing during a refresh or before a first build.
void TDataBaseModelDst::EmptyAtOnce() {
  if (FRefreshing || !FGridData) return;
  KeepColumnState();
  TUpdatesSuspended suspended(FOwner);
  if (FSelection && FSelection->HasSelection()) FSelection->ClearSelection();
  ClearFilterResults();
  FGridData = nullptr;
  FConditionGridData = nullptr;
  FActGridRow = nullptr;
  // Freed only after the selection, the filter results and the act line have let go of its lines.
  FSystemGridData.reset();
  FSystemFilter->SetDirty(true);
  FHeldEmpty = true;
  suspended.Owner().RebuildGridPanel();
}

void TDataBaseModelDst::ReleaseGridData() {
  // The next grid data shows the columns as the user left them, and until it is built the
  // browse settings read them from here.
  KeepColumnState();
  // True keeps the marked rows for the next build, unlike in SetTable, where the rows belong to a
  // table that is being left.
  if (FSelection) FSelection->ReleaseRows(true);
  ClearFilterResults();
  FConditionGridData = nullptr;
  FGridData = nullptr;
  FActGridRow = nullptr;
  FSystemGridData.reset();
}

bool TDataBaseModelDst::WaitsForMasters() {
  if (!FOwner) return false;
  // Only a table of the model's own: a kept table outlives the window the row belongs to.
  if (FTable && FTable == FOwnedTable.get())
    FTable->SetLayoutComponentRow(FOwner->LayoutComponentRow());
  // The model's own master relations are asked, and made if need be, only when the owner is not
  // waiting already.
  return FOwner->WaitsForMasters() || MasterRelations().WaitsForMasters();
}

// Sees to it that the table holds the rows the window needs, and gives true when rows were read,
// emptied or the table was exchanged. The caller then has to treat all earlier lines as stale.
bool TDataBaseModelDst::EnsureTableLoaded() {
  if (!FTable) return false;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  const qint64 optionId = GetOptionId();
  TCacheLayoutTable* cache = LayoutCache();
  if (FLoadTable && cache && !(descriptor && descriptor->IsWholeTableOption(optionId)))
    FTable->SetTableLayoutCache(cache);
  // A table with a fixed where text was read when it was made, so a build does not read it again.
  if (IsFixedWhere()) return false;

  bool result = false;
  if (FMasterRelations && FMasterRelations->IsMasterWithoutActRow()) {
    // No master row, no detail rows; a kept table is never emptied for one window.
    if (FTable->MustFetchFor(nullptr)) {
      {
        TUpdatesSuspended suspended(FOwner);
        // Goes before ClearRows, because the lines point at the rows being cleared.
        ReleaseGridData();
        FTable->ClearRows();
      }
      // The key of the last read is dropped, so the rows of an earlier master are not taken for
      // current ones later.
      FTable->SetContextKeyFrom(nullptr);
      FTable->SetLoaded(false);
      // Read again, and shown, once the masters have rows.
      FAwaitingLoad = true;
      result = true;
    }
  } else if ((FLoadTable || FRefreshDeferred || FAwaitingLoad) && !WaitsForMasters()) {
    std::unique_ptr<TWorkContextAbs> context = FOwner ? FOwner->CreateWorkContext() : nullptr;
    // Without the descriptor no kept table can serve it: the table reads itself.
    if (!FLoadTable || !descriptor || FTable->MustFetchFor(context.get())) {
      if (cache) FTable->SetTableLayoutCache(cache);
      // Read again when the window narrows the rows otherwise than at the last read. A read
      // that found no rows leaves the table's loaded flag clear: that alone is no reason to
      // read it again.
      if (FRefreshDeferred || FAwaitingLoad ||
          WorkContextKey(context.get()) != FTable->GetContextKey()) {
        // Called with true because GetGrid may be running already and goes on with the rows
        // itself.
        Refresh(true);
        // Refresh may have put itself off for a hidden grid; no rows have changed then, so no
        // change is reported.
        result = !FRefreshDeferred;
      }
    } else {
      // The descriptor's table serves the option: it replaces the one made for reading.
      TTableRef table = descriptor->GetTableByCondition(
          TTableRequest(optionId)
              .WithView(FViewId)
              .WithUserData(FOwner ? FOwner->SelectUserData() : QString())
              .WithWhere(FOwner ? FOwner->SelectWhereText() : QString()));
      // Without a table from the descriptor the present one stays, and no change is reported. One
      // that is found is set as already loaded, so later builds do not ask for it again.
      if (table) {
        result = true;
        if (table.IsFetched()) {
          std::unique_ptr<TTableDst> fetched = table.TakeFetched();
          SetTable(fetched.release(), true, false);
        } else {
          SetTable(table.get(), false, false);
        }
      }
    }
  }
  if (result) {
    // Lets the build make the first of the new lines the act row again.
    FFirstRowMadeAct = false;
    FSystemFilter->SetDirty(true);
  }
  return result;
}

// Makes grid data for printing that belongs to the caller: all lines, and apart from them what the
// condition filter leaves. The search filters have no part in it, so a print may hold lines the
// screen hides.
std::unique_ptr<TPrintGridData> TDataBaseModelDst::GetPrintGridData() {
  if (EnsureTableLoaded() && FOwner) {
    // The component's grid data went with the rows read again: it is built anew.
    FOwner->Rebuild();
  }
  if (!FTable) return nullptr;
  auto* cache = dynamic_cast<TCacheLayoutTable*>(FTable->GetTableLayoutCache());
  // Made apart: the component's next build still makes its own grid data when it was due.
  const bool systemDirty = FSystemFilter->IsDirty();
  bool changed = false;
  std::unique_ptr<TGridDataAbs> all = FSystemFilter->MakeGridData(FTable, changed);
  FSystemFilter->SetDirty(systemDirty);
  if (!all) return nullptr;
  // The related rows the lines show are fetched together, one select per option.
  TCacheLayoutTable::FillOutsideDataAsDisplayString(all.get(), cache ? cache : LayoutCache());
  std::unique_ptr<TGridDataAbs> filtered =
      GetFilter(TModelFilterKind::fkCondition)->ApplyApart(all.get());
  return std::make_unique<TPrintGridData>(std::move(all), std::move(filtered));
}

void TDataBaseModelDst::CopySortState(TPrintSortState& target) const {
  // Reset first, so that missing grid data leaves default values and not those of an earlier call.
  target = TPrintSortState();
  auto* grid = dynamic_cast<TGridData*>(FGridData);
  if (!grid) return;
  if (IGridColumn* sort = grid->GetSortColumn()) target.SortColumn = sort->Name;
  target.Ascending = grid->IsAscending();
}

void TDataBaseModelDst::FilterChanged(TModelFilterAbs* filter) {
  // Without an owner only the mark is set, and the next GetGrid acts on it.
  filter->SetDirty(true);
  if (FOwner) FOwner->Rebuild();
}

void TDataBaseModelDst::SetSearchText(const QString& text) {
  TModelFilterAbs* search = GetFilter(TModelFilterKind::fkSearch);
  search->SetSearchText(text);
  FilterChanged(search);
}

QString TDataBaseModelDst::GetSearchText() const {
  return GetFilter(TModelFilterKind::fkSearch)->GetSearchText();
}

void TDataBaseModelDst::SetSearchColumn(bool active) {
  TModelFilterAbs* columnSearch = GetFilter(TModelFilterKind::fkColumnSearch);
  columnSearch->SetActive(active);
  FilterChanged(columnSearch);
}

void TDataBaseModelDst::SetGroupingField(TFieldDstAbs* field) {
  TModelFilterAbs* grouping = GetFilter(TModelFilterKind::fkGrouping);
  // GetGrid passes over this filter's mark; it takes effect in GetGroups.
  grouping->SetGroupField(field);
  FilterChanged(grouping);
}

TMasterRelations& TDataBaseModelDst::MasterRelations() {
  // Made on first use. Code that only wants to know whether relations exist tests the member
  // itself, since calling this would make them.
  if (!FMasterRelations) FMasterRelations = std::make_unique<TMasterRelations>(this);
  return *FMasterRelations;
}

TModelFilterRow& TDataBaseModelDst::FilterRow() {
  if (!FFilterRow) FFilterRow = std::make_unique<TModelFilterRow>(this);
  return *FFilterRow;
}

TModelSelection& TDataBaseModelDst::Selection() {
  if (!FSelection) FSelection = std::make_unique<TModelSelection>(this);
  return *FSelection;
}

// Copies the row's field values into a new map, so that editing works on copies. The row must not
// be null. Values without a copy are left out, and so are those that are not field values.
std::unique_ptr<TDataEditMap> TDataBaseModelDst::CreateEditMap(TTableRowDstAbs* row) {
  auto map = PMake<TDataEditMap>(true);
  for (int i = 0; i < row->GetValueCount(); ++i) {
    TDataDstAbs* value = row->GetValue(i);
    if (!value || !value->IsFieldValue()) continue;
    TDataDefinition* definition = value->GetDefinition();
    if (definition && definition->Domain && definition->Domain->HasKind(dkId)) {
      // The id becomes the map's row id and is not added as an editable value.
      map->SetRowId(value->GetInt64());
      continue;
    }
    TDataDstAbs* copy = value->CreateCopy();
    if (!copy) continue;
    copy->SetLayoutCache(value->GetLayoutCache());
    copy->SetDefinition(definition);
    // A password field is in the map but starts empty, so the stored value does not reach the edit
    // form.
    if (dynamic_cast<TPasswordData*>(copy)) copy->Clear();
    map->Add(copy);
  }
  if (row->HasRowInfo()) {
    std::unique_ptr<TRowInfo> rowInfo = PMake<TRowInfo>();
    row->GetRowInfo()->CopyTo(rowInfo.get());
    map->SetRowInfo(std::move(rowInfo));
  }
  return map;
}
