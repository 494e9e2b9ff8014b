/*
 * Makes the managers that stand behind table and option values in a record and connects them to
 * the record's own manager. TOptionValueManagers picks the manager by the value's run-time type,
 * and each factory first asks the value for the manager it already keeps, so repeated requests
 * share one. A table value's manager shows the value's rows directly, and its row form saves back
 * into the value. An option value's manager has a model of its own, which LinkToMaster ties to the
 * model of the edited record.
 */
#include "options/TableValueManagers.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/MasterDetail.h"
#include "editing/ModelParts.h"
#include "editing/OptionValues.h"
#include "foundation/Services.h"
#include "options/ManagerAdapters.h"
#include "options/OptionPanels.h"
#include "options/RowLists.h"

// The value owns the manager from SetManager on, so the raw pointer returned lives no longer than
// the value keeps it. FValue and FDefinition are filled before CreateManager, because OpenModel
// and CreateComponent read them. A manager found on the value is returned as it is, and the cache
// and definition passed in are then ignored.
TTableDomainOptionManager* TTableDomainOptionManager::CreateForTableValue(
    TTableData* value, TCacheLayoutTable* cache, TDataDefinition* definition) {
  if (!value) return nullptr;
  if (auto* kept = dynamic_cast<TTableDomainOptionManager*>(value->GetManager())) return kept;
  auto manager = PMake<TTableDomainOptionManager>();
  manager->FDefinition = definition;
  manager->FValue = value;
  TTableDomainOptionManager* made = manager.get();
  value->SetManager(std::move(manager));
  // Complex-domain ids are not option ids: the option is the table's complex domain.
  made->CreateManager(cache, nullptr, QString(), nullptr, nullptr, QString(), 0, 0, 0);
  // Set after CreateManager, which was given option id 0. A field whose table-domain id is 26 thus
  // reports 26 from GetSubOptionId, though 26 names a complex domain.
  made->FOptionId = definition ? definition->TableDomainId : 0;
  made->FOption = value->GetSysOption();
  if (definition) made->SetCaption(definition->GetTitle());
  return made;
}

void TTableDomainOptionManager::SetLayoutRow(TComponentLayoutData* row) {
  TOptionManager::SetLayoutRow(row);
  // Set after the base call, so nothing the base takes from the layout row can undo them.
  FNoColumnManager = true;
  FNoSort = true;
}

void TTableDomainOptionManager::OpenModel() {
  // The model object is made once and kept; a later call only gives it the value's table again.
  if (!FModel) FModel = std::make_unique<TTableDataBaseModelDst>(this);
  FModel->SetTable(FValue, false, false);
}

QWidget* TTableDomainOptionManager::CreateComponent(QWidget* parent, quint8 choiceKind,
                                                    TJsonValue* settings) {
  // Without a value the kind counts as 1, which leads to the general component.
  const quint8 kind = FValue ? FValue->GetRowCountKind() : 1;
  if (kind != 4 && kind != 5) return TOptionManager::CreateComponent(parent, choiceKind, settings);
  FChoiceMode = choiceKind == 1 || choiceKind == 2;
  FChoiceKind = choiceKind;
  if (settings) FSettings = settings;
  FreeComponent();
  if (!FModel) OpenModel();
  TOptionRowPanel* panel = TOptionRowPanel::CreateForManager(this, kind);
  panel->setParent(parent);
  FComponent = panel;
  FPlaceable = std::make_unique<TOptionManagerPlaceable>(this);
  TRowListDst* list = panel->RowList();
  TTableRowDstAbs* first = FValue && FValue->GetRowCount() > 0 ? FValue->GetRow(0) : nullptr;
  TRowListDst::AddRowEdit(list, first, this);
  // Each change reaches the value at once, so the record writes what the form shows.
  if (TOneRowEdit* edit = list->GetRowEdit(0))
    if (TDataEditManager* buffer = edit->GetBuffer())
      buffer->OnValueChanged = [edit](TDataDstAbs*) { RunGuarded([edit] { edit->Save(); }); };
  // The height is asked for only once the row edit is in the list, since the list is what the
  // panel has to make room for. The width stays as it was.
  panel->resize(panel->width(), panel->GetContentHeight());
  panel->Arrange();
  return panel;
}

IOptionComponent* TTableDomainOptionManager::GetOptionComponent() {
  if (TRowListDst* list = GetRowList()) return list->GetOptionComponent();
  return TOptionManager::GetOptionComponent();
}

// Null stands for "no row form": ShowsGrid, IsRowPanel, SaveRows and ApplyRowToFirstEdit all
// decide by it. It is null before a component exists too, so ShowsGrid answers true then.
TRowListDst* TTableDomainOptionManager::GetRowList() const {
  auto* panel = dynamic_cast<TOptionRowPanel*>(FComponent.data());
  return panel ? panel->RowList() : nullptr;
}

// Assignments may nest, and only the outermost pair touches the component. With two BeginAssign
// calls the depth goes 1, 2 and the first one locks; the two EndAssign calls bring it to 1 and 0,
// and the last one unlocks.
void TTableDomainOptionManager::BeginAssign() {
  if (FAssignDepth++ > 0) return;
  if (IOptionComponent* component = GetOptionComponent()) component->LockRedraw();
}

void TTableDomainOptionManager::EndAssign() {
  // An EndAssign without a BeginAssign stops at the first test, so the depth cannot fall below
  // zero.
  if (FAssignDepth == 0 || --FAssignDepth > 0) return;
  if (IOptionComponent* component = GetOptionComponent()) component->UnlockRedraw();
}

quint8 TTableDomainOptionManager::GetLayoutRowCountKind() {
  return FLayoutRow ? FLayoutRow->RowCount : 0;
}

// Row edit 0 is the one CreateComponent added. With a grid there is no row list and the call does
// nothing.
void TTableDomainOptionManager::ApplyRowToFirstEdit(TTableRowDstAbs* row, const QString& text) {
  if (TRowListDst* list = GetRowList()) TRowListDst::ApplyRowToEdit(list->GetRowEdit(0), row, text);
}

// With no row form there is nothing to write, and true lets the caller go on.
bool TTableDomainOptionManager::SaveRows() {
  TRowListDst* list = GetRowList();
  return !list || list->SaveAll();
}

// The caller owns the manager, but the manager only points to the table, which must therefore
// outlive it. A null table, or one without an option definition, leaves the option and caption as
// CreateManager set them.
std::unique_ptr<TCustomTableOptionManager> TCustomTableOptionManager::CreateForTable(
    TTableDst* table) {
  auto manager = PMake<TCustomTableOptionManager>();
  manager->FTable = table;
  manager->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0, 0);
  if (table && table->GetSysOption()) {
    manager->FOption = table->GetSysOption();
    manager->FOptionId = table->GetOptionId();
    manager->SetCaption(manager->FOption->GetTitle());
  }
  return manager;
}

void TCustomTableOptionManager::OpenModel() {
  if (!FModel) FModel = std::make_unique<TDataBaseModelDst>(nullptr);
  FModel->SetTable(FTable, false, false);
}

TOptionValueManager* TOptionValueManager::ForOptionValue(TOptionData* value,
                                                         TCacheLayoutTable* cache,
                                                         TDataDefinition* definition) {
  // Tested before the kept manager, so a closing value yields null even when it still has one.
  if (!value || value->IsClosing()) return nullptr;
  if (auto* kept = dynamic_cast<TOptionValueManager*>(value->GetManager())) return kept;
  auto manager = PMake<TOptionValueManager>();
  manager->FDefinition = definition;
  manager->FValue = value;
  TOptionValueManager* made = manager.get();
  value->SetManager(std::move(manager));
  // Made for one record's window: it never registers with the cache.
  made->CreateInEditLayout(cache, nullptr, QString(), nullptr, nullptr,
                           definition ? definition->Name : QString(), 0, 0,
                           SubOptionIdOf(definition));
  // The field's title is only a fallback, for when no option definition was found.
  if (!made->GetOptionDefinition() && definition) made->SetCaption(definition->GetTitle());
  return made;
}

// With LookupOptionId 45 and LookupFieldId 120 the result is 45; with 0 and 120 it is 120. No
// definition gives 0.
qint64 TOptionValueManager::SubOptionIdOf(TDataDefinition* definition) {
  if (!definition) return 0;
  return definition->LookupOptionId != 0 ? definition->LookupOptionId : definition->LookupFieldId;
}

// Joins the master's "id" to the link field of this table: for a master option named "order" that
// is "id_order". The master manager is set even when the models cannot be joined. A call with the
// model already linked stops early, so the existing relation is not torn down and rebuilt.
void TOptionValueManager::LinkToMaster(TOptionManager* master) {
  SetMasterManager(master);
  TDataBaseModelDst* masterModel = master ? master->GetModel() : nullptr;
  if (!masterModel || masterModel == FLinkedModel || !FModel) return;
  TSysOptionDst* masterOption = master->GetOptionDefinition();
  TTableDst* masterTable = masterModel->GetTable();
  TTableDst* detailTable = FModel->GetTable();
  if (!masterOption || !masterTable || !detailTable) return;
  TFieldDstAbs* masterField = masterTable->FindField(QStringLiteral("id"));
  TFieldDstAbs* linkField =
      detailTable->FindField(QStringLiteral("id_") + masterOption->GetOptionName());
  if (!masterField || !linkField) return;
  // Another record's manager: the relation to the previous one goes.
  FModel->MasterRelations().ClearMasterRelations();
  // HasRelations answers from this pointer, so it is cleared together with the relations and set
  // again only when a new one can be made.
  FLinkedModel = nullptr;
  // Without the conditions the rows of every record would show: the model lets go of them.
  if (!CanMakeConditions(linkField)) {
    FModel->SetTable(nullptr, false, false);
    return;
  }
  FLinkedModel = masterModel;
  FModel->AddHiddenField(linkField);
  FModel->MasterRelations().AddMasterRelation(masterModel, masterField, false, QString(), true,
                                              linkField);
}

bool TOptionValueManager::WaitsForMasters() {
  return FModel && FModel->MasterRelations().WaitsForMasters();
}

// A trial run: both conditions are created only to see whether they come out non-null, and an
// exception on the way counts as no.
bool TOptionValueManager::CanMakeConditions(TFieldDstAbs* linkField) {
  try {
    IModelParts& parts = Service<IModelParts>();
    return parts.CreateCompoundCondition(true) && parts.CreateValueInSetCondition(linkField);
  } catch (...) {
    return false;
  }
}

// Silent while FWriting is set, and when the value belongs to no edit map there is nobody to tell.
void TOptionValueManager::NotifyOwnerData() {
  if (FWriting || !FValue) return;
  if (TDataEditValuesAbs* map = FValue->GetEditMap()) map->ValueChanged(FValue);
}

// BuildMasterConditionText returns the JSON and fills in the readable text. This method keeps the
// first and MasterConditionText the second.
QString TOptionValueManager::MasterRelationConditionJson() {
  QString text;
  return FModel ? FModel->MasterRelations().BuildMasterConditionText(text) : QString();
}

QString TOptionValueManager::MasterConditionText() {
  QString text;
  if (FModel) FModel->MasterRelations().BuildMasterConditionText(text);
  return text;
}

// The layout counts only once a component exists. With a component and RowCount 4 the result is 4;
// with RowCount 0 it is the fallback.
quint8 TOptionValueManager::GetComponentRowCountKind(quint8 fallback) {
  if (FComponent && FLayoutRow && FLayoutRow->RowCount != 0) return FLayoutRow->RowCount;
  return fallback;
}

IValueManager* TOptionValueManagers::GetManager(TDataDstAbs* value) {
  if (auto* option = dynamic_cast<TOptionData*>(value))
    return TOptionValueManager::ForOptionValue(option, option->LayoutCacheForManager(),
                                               option->GetDefinition());
  auto* table = dynamic_cast<TTableData*>(value);
  if (!table) return nullptr;
  return TTableDomainOptionManager::CreateForTableValue(table, nullptr, table->GetDefinition());
}

// Only option values are linked: a table value's rows come from the record itself and need no
// relation. The cache chosen here matters only if the manager is made by this call, and a closing
// value gets no manager and so no link.
void TOptionValueManagers::LinkToMaster(TDataDstAbs* value, IEditBufferOwner* owner) {
  auto* option = dynamic_cast<TOptionData*>(value);
  auto* master = dynamic_cast<TOptionManager*>(owner);
  if (!option || !master) return;
  // A manager made now shares the window's cache.
  TCacheLayoutTable* cache = master->GetLayoutCache();
  if (TOptionValueManager* manager = TOptionValueManager::ForOptionValue(
          option, cache ? cache : option->LayoutCacheForManager(), option->GetDefinition()))
    manager->LinkToMaster(master);
}
