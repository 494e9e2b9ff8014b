/*
 * Joins the groups of a detail model and the rows of a master model into one numbered list of
 * bands and detail rows. Reload collects masters and groups, Rebuild then places the bands and
 * counts the rows, and the lookups and the enumerator read that layout. FStates and FBandRows run
 * parallel to the masters, with one more slot at the end for the empty-key group. Band positions
 * are grid rows, counted with one header row, while GetRowData and IndexOfRow use data rows
 * starting at 0. Changes of state or current row reach the listeners unless suppressed.
 */
#include "views/HierarchicalModel.h"

#include <algorithm>

#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"

std::unique_ptr<THierarchicalModel> THierarchicalModel::CreateModel() {
  return PMake<THierarchicalModel>();
}

THierarchicalModel::THierarchicalModel()
    : FMasterStateListeners(PMake<TListenerList>()), FActRowListeners(PMake<TListenerList>()) {}

THierarchicalModel::~THierarchicalModel() = default;

void THierarchicalModel::AddMasterRowStateChangedListener(
    TMasterRowStateChangedListener* listener) {
  FMasterStateListeners->RegisterListener(listener);
}

void THierarchicalModel::AddActRowChangedListener(TActRowChangedListener* listener) {
  FActRowListeners->RegisterListener(listener);
}

// A master without a value gives an empty key, which Reload treats as having no group. The master
// must not be null.
QString THierarchicalModel::KeyOf(TTableRowDstAbs* master) const {
  TDataDstAbs* value = FKeyField ? master->FindValueOfField(FKeyField) : master->GetIdValue();
  return value ? value->GetString() : QString();
}

// Call Rebuild afterwards: FRowCount, and with an unchanged master count the band rows too, still
// belong to the previous lists.
void THierarchicalModel::Reload() {
  FGroups = FDetailModel ? FDetailModel->GetGroups() : nullptr;
  FMasters.clear();
  FMasterGroups.clear();
  FEmptyGroup = nullptr;
  FPlainGridData = nullptr;
  if (!HasMasters()) {
    FPlainGridData = FDetailModel ? FDetailModel->GetGrid() : nullptr;
    SetMasterGridData(nullptr);
    return;
  }
  TGridDataAbs* masterGrid = FMasterModel->GetGrid();
  if (FGroups) {
    FEmptyGroup = FGroups->Find(QString());
    for (int i = 0; masterGrid && i < masterGrid->GetRowCount(); ++i) {
      TTableRowDstAbs* master = masterGrid->GetRow(i)->GetRow();
      if (!master) continue;
      const QString key = KeyOf(master);
      // An empty key would take the rows "Pozostałe" shows.
      TGridDataAbs* group = key.isEmpty() ? nullptr : FGroups->Find(key);
      // FMasters and FMasterGroups grow together, so one index serves both, and a listed master
      // had at least one detail row when it was added.
      if (!group || group->GetRowCount() == 0) continue;
      FMasters.push_back(master);
      FMasterGroups.push_back(group);
    }
  }
  SetMasterGridData(masterGrid);
}

void THierarchicalModel::SetMasterGridData(TGridDataAbs* gridData) {
  FMasterGridData = gridData;
  // One slot more than there are masters, kept even if the empty-key group has no rows: 3 masters
  // give 4. FMasters must be complete by now, which is why Reload calls this last.
  const size_t length = FMasters.size() + 1;
  if (FStates.size() == length) return;
  FStates.assign(length, rsCollapsed);
  FBandRows.assign(length, -1);
}

// Example: master A is expanded with 3 rows, B is collapsed, and the empty-key group is collapsed
// with 2 rows. The bands get grid rows 1, 5 and 6, and FRowCount is 6.
void THierarchicalModel::Rebuild() {
  qint64 count = 0;
  const int masters = MasterCount();
  // Slots that get no band below stay at -1. Without a master model that is the case for the whole
  // list, so no row counts as a band.
  FBandRows.assign(FStates.size(), -1);
  FHasEmptyGroup = false;
  if (!HasMasters()) {
    FRowCount = FPlainGridData ? FPlainGridData->GetRowCount() : 0;
    return;
  }
  for (int i = 0; i < masters; ++i) {
    // One header row stands above the data.
    FBandRows[i] = count + 1;
    ++count;
    if (FStates[i] == rsExpanded) count += FMasterGroups[i]->GetRowCount();
  }
  if (FEmptyGroup && FEmptyGroup->GetRowCount() > 0) {
    FHasEmptyGroup = true;
    FBandRows[masters] = count + 1;
    ++count;
    if (FStates[masters] == rsExpanded) count += FEmptyGroup->GetRowCount();
  }
  FRowCount = count;
}

TGridDataAbs* THierarchicalModel::GroupOf(int masterIndex) const {
  if (masterIndex >= 0 && masterIndex < MasterCount()) return FMasterGroups[masterIndex];
  // The last slot answers only once Rebuild has found rows in the empty-key group.
  if (masterIndex == MasterCount() && FHasEmptyGroup) return FEmptyGroup;
  return nullptr;
}

TRowData THierarchicalModel::GetRowData(qint64 index) const {
  if (index < 0 || index >= FRowCount) return {};
  if (!HasMasters()) {
    TGridDataAbs* plain = FPlainGridData;
    // Rebuild sets FRowCount to 0 when there is no plain data, so the range check above has
    // already returned in that case.
    return {plain, plain->GetRow(static_cast<int>(index))->GetRow(), false, rsExpanded};
  }
  // Looks for the band or expanded group that covers the index. With bands at grid rows 1 and 5
  // and 3 rows under the first, index 0 is the first band, 1 to 3 are its rows and 4 is the second
  // band.
  for (int i = 0; i <= MasterCount(); ++i) {
    const qint64 band = GetBandRow(i) - 1;
    if (band < 0) continue;
    const bool other = i == MasterCount();
    if (index == band)
      return {other ? nullptr : FMasterGridData, other ? nullptr : FMasters[i], true, FStates[i]};
    TGridDataAbs* group = GroupOf(i);
    if (FStates[i] == rsExpanded && group && index > band && index <= band + group->GetRowCount())
      return {group, group->GetRow(static_cast<int>(index - band - 1))->GetRow(), false,
              rsExpanded};
  }
  return {};
}

bool THierarchicalModel::IsMasterRow(qint64 gridRow) const {
  // The test for a positive row keeps -1 from matching the slots that have no band.
  return gridRow > 0 && std::find(FBandRows.begin(), FBandRows.end(), gridRow) != FBandRows.end();
}

qint64 THierarchicalModel::IndexOfRow(TTableRowDstAbs* row) const {
  if (!row) return -1;
  if (!HasMasters()) return FPlainGridData ? FPlainGridData->IndexOfRow(row) : -1;
  for (int i = 0; i <= MasterCount(); ++i) {
    TGridDataAbs* group = GroupOf(i);
    if (!group || GetBandRow(i) < 0 || FStates[i] != rsExpanded) continue;
    const int at = group->IndexOfRow(row);
    // Less 1 turns the band's grid row into a data row, plus 1 steps to its first detail row: band
    // 5 and position 2 give 7.
    if (at >= 0) return GetBandRow(i) - 1 + 1 + at;
  }
  return -1;
}

int THierarchicalModel::IndexOfMaster(TTableRowDstAbs* row) const {
  if (!row) return MasterCount();
  const auto at = std::find(FMasters.begin(), FMasters.end(), row);
  return at == FMasters.end() ? -1 : static_cast<int>(at - FMasters.begin());
}

TRowState THierarchicalModel::GetRowState(int masterIndex) const {
  if (masterIndex < 0 || masterIndex >= static_cast<int>(FStates.size())) return rsCollapsed;
  return FStates[masterIndex];
}

qint64 THierarchicalModel::GetBandRow(int masterIndex) const {
  if (masterIndex < 0 || masterIndex >= static_cast<int>(FBandRows.size())) return -1;
  return FBandRows[masterIndex];
}

void THierarchicalModel::SetRowState(int masterIndex, TRowState state) {
  if (masterIndex < 0 || masterIndex >= static_cast<int>(FStates.size())) return;
  FStates[masterIndex] = state;
  // The layout is renewed even while suppressed, and before the listeners are called, so they see
  // the new state and row count.
  Rebuild();
  if (FSuppress) return;
  const qint64 band = GetBandRow(masterIndex);
  const TRowData data = GetRowData(band - 1);
  for (TListenerObjectAbstract* listener : FMasterStateListeners->Items())
    static_cast<TMasterRowStateChangedListener*>(listener)->MasterRowStateChanged(band, data);
}

TTableRowDstAbs* THierarchicalModel::GetDetailActRow() const {
  return FDetailModel ? FDetailModel->GetActRow() : nullptr;
}

void THierarchicalModel::SetDetailActRow(TTableRowDstAbs* row) {
  if (FDetailModel) FDetailModel->SetActRow(row);
  if (FSuppress) return;
  // The index is also -1 for a row whose band is collapsed, so listeners can get -1 together with
  // a row.
  const qint64 index = row ? IndexOfRow(row) : -1;
  for (TListenerObjectAbstract* listener : FActRowListeners->Items())
    static_cast<TActRowChangedListener*>(listener)->ActRowChanged(index, row);
}

std::unique_ptr<TEnumeratorOf<TRowData>> THierarchicalModel::DoGetEnumerator() const {
  return std::make_unique<THierarchicalModelEnumerator>(this);
}

TGridDataAbs* THierarchicalModelEnumerator::GetGroup() const { return FModel->GroupOf(FMaster); }

// FDetail is -2 before the first step, -1 on a band and 0 or more on a detail row. The walk reads
// the model directly, so the model must not be reloaded or toggled meanwhile.
bool THierarchicalModelEnumerator::DoMoveNext() {
  const THierarchicalModel* model = FModel;
  if (!model->HasMasters()) {
    TGridDataAbs* plain = model->FPlainGridData;
    FDetail = FDetail < 0 ? 0 : FDetail + 1;
    if (!plain || FDetail >= plain->GetRowCount()) return false;
    FCurrent = {plain, plain->GetRow(static_cast<int>(FDetail))->GetRow(), false, rsExpanded};
    return true;
  }
  if (FDetail == -2) {
    FMaster = 0;
    FDetail = -1;
  } else {
    TGridDataAbs* group = GetGroup();
    if (group && model->GetRowState(FMaster) == rsExpanded && FDetail + 1 < group->GetRowCount()) {
      ++FDetail;
      FCurrent = {group, group->GetRow(static_cast<int>(FDetail))->GetRow(), false, rsExpanded};
      return true;
    }
    // Once past the last slot, further calls keep returning false without moving FMaster on.
    if (FMaster > model->MasterCount()) return false;
    ++FMaster;
    FDetail = -1;
  }
  const int masters = model->MasterCount();
  if (FMaster < masters) {
    FCurrent = {model->FMasterGridData, model->FMasters[FMaster], true,
                model->GetRowState(FMaster)};
    return true;
  }
  if (FMaster == masters && model->FHasEmptyGroup) {
    FCurrent = {nullptr, nullptr, true, model->GetRowState(FMaster)};
    return true;
  }
  return false;
}
