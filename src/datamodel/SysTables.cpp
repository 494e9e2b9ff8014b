/*
 * Reads the server's dictionary rows into typed members and links them to each other. Each table's
 * CreateRowObject supplies the row class, and the row's ChildChanged then copies known JSON
 * members into fields through a static key table. Field rows also enter the field list of the
 * option or complex domain that owns them, looked up through the shared descriptor, so the owner
 * must be known there before its fields arrive. Options add built-in fields of their own to the
 * same list, and menu tables ask for a menu rebuild after each change. Running actions is left to
 * the IActionRunner service.
 */
#include "datamodel/SysTables.h"

#include <typeinfo>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/Services.h"
#include "platform/PException.h"

using namespace LayoutRead;

namespace {

// Asked for anew on each use and possibly null, so callers test it before they look anything up.
TDataBaseDstAbs* Descriptor() { return TDataBaseDstAbs::Instance(); }

}  // namespace

// These three readers accept null, so the result of FindChild can be passed straight in: an absent
// member reads as 0, false or an empty string.
qint64 SysRead::Int64(TJsonValue* member) { return member ? member->GetInteger() : 0; }

bool SysRead::Flag(TJsonValue* member) { return member && member->GetBoolean(); }

QString SysRead::Text(TJsonValue* member) { return member ? member->GetString() : QString(); }

// --- TSysOptionDstAbs --------------------------------------------------------------------------

bool TSysOptionDstAbs::IsLiveUncached() const {
  return FOptionType == TOptionType::LiveOption() &&
         (FCacheType == TCacheType::ctDefault || FCacheType == TCacheType::ctNever);
}

bool TSysOptionDstAbs::IsBuiltInOption() const {
  // For example, the detail table's id 69 passes, while GetMultiplyOptionId's 8589934653 lies
  // above the limit. A complex domain fails whatever its id.
  return FRowId < 3589934592LL && !IsComplexDomain();
}

// --- TSysOptionDst -----------------------------------------------------------------------------

TSysOptionDst::TSysOptionDst() : FFieldList(PMake<TTableFieldList>()) {}

void TSysOptionDst::AfterConstruction() {
  TSysOptionDstAbs::AfterConstruction();
  // Called here because a virtual call from the constructor would not reach the override in
  // TSysComplexDomainDstData, which makes no key fields.
  CreateKeyFields();
}

TSysOptionDst::~TSysOptionDst() {
  // The definitions are raw pointers into the fields, so this list goes before any field is freed.
  FDefinitions.reset();
  FDetailRows.reset();
  // The field list refers to the field table's rows; the fields the option made are its own.
  if (FFieldList->OwnsObjects()) {
    // A list that owns its objects would free these fields a second time, after FOwnFields has
    // done so. Fields given away by TakeOwnField are no longer in FOwnFields and are not extracted
    // here.
    for (const std::unique_ptr<TFieldDst>& field : FOwnFields) FFieldList->Extract(field.get());
  }
  FOwnFields.clear();
  FFieldList.reset();
}

// The new field is owned by FOwnFields and merely referenced by the field list; the returned
// pointer is borrowed. It stays valid until the option is destroyed or, after TakeOwnField, for as
// long as the new owner keeps the field.
TFieldDst* TSysOptionDst::MakeOwnField(const QString& name, const QString& caption,
                                       const QString& domainKey, qint64 fieldId) {
  std::unique_ptr<TFieldDst> made = PMake<TFieldDst>();
  TFieldDst* field = made.get();
  TDataDefinition* definition = field->GetFieldDefinition();
  definition->Name = name;
  definition->SetTitle(caption);
  definition->Domain = FindFieldDomain(domainKey);
  field->SetRowId(fieldId);
  FOwnFields.push_back(std::move(made));
  FFieldList->Add(field);
  return field;
}

void TSysOptionDst::CreateKeyFields() {
  MakeOwnField(QStringLiteral("id"), QStringLiteral("id"), QStringLiteral("2"), -1);
  // Low word -3, high word -1.
  TFieldDst* status = MakeOwnField(QStringLiteral("_sys_row_status"),
                                   QStringLiteral("_sys_row_status"), QStringLiteral("8"), -3);
  status->GetFieldDefinition()->Hidden = true;
  status->SetSystemField(true);
}

// Needs FTree and FRegister to have been read already. An option that is both a tree and a
// register gets four columns. They share the id -1 with the "id" field, so they can be told apart
// by name but not by id. Each call makes new fields, so call it once per option.
void TSysOptionDst::AddSystemColumns() {
  TSysOptionDstAbs::AddSystemColumns();
  if (FTree)
    MakeOwnField(QStringLiteral("_can_choose"), QStringLiteral("Wybieralne"), QStringLiteral("4"),
                 -1);
  if (FRegister) {
    const TFieldDst* registerColumns[] = {
        MakeOwnField(QStringLiteral("_sys_id_option"), QStringLiteral("Id SysOption"),
                     QStringLiteral("8"), -1),
        MakeOwnField(QStringLiteral("_sys_id_row"), QStringLiteral("Id SysRow"),
                     QStringLiteral("8"), -1),
        MakeOwnField(QStringLiteral("_hand_modify"), QStringLiteral("Ręczna modyfikacja"),
                     QStringLiteral("4"), -1)};
    for (const TFieldDst* field : registerColumns) {
      field->GetFieldDefinition()->ClientNotEdit = true;
      field->GetFieldDefinition()->EnforcementMode = 2;
    }
  }
  FFieldList->InvalidateIndex();
  // Drops the cached definitions, so that the next GetDefinitions includes the new columns. A list
  // pointer obtained from it earlier is dead from here on.
  FDefinitions.reset();
}

QList<TDataDefinition*>* TSysOptionDst::GetDefinitions() {
  // The list is a snapshot of the field list at the first call, in the same order, and later calls
  // return the same object. It borrows the definitions from the fields.
  if (!FDefinitions) {
    FDefinitions = std::make_unique<QList<TDataDefinition*>>();
    for (TFieldDstAbs* field : *FFieldList) FDefinitions->append(field->GetFieldDefinition());
  }
  return FDefinitions.get();
}

TJsonValue* TSysOptionDst::GetOptionDetailRows() {
  // A separate flag is kept because a null FDetailRows alone would not tell "not fetched yet" from
  // a finished fetch. When the descriptor or the detail table is missing, the flag stays false and
  // a later call tries again.
  if (FDetailRowsFetched) return FDetailRows.get();
  TDataBaseDstAbs* descriptor = Descriptor();
  if (!descriptor || !descriptor->GetSysOption(TSysOptionDstTable::GetOptionDetailTableId()))
    return nullptr;
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  // For row id 42 the filter is "id_sys_option=42". The rows are kept in a local until the select
  // returns, so an exception frees them and leaves the option as it was, ready for another
  // attempt.
  descriptor->SelectInto(TSysOptionDstTable::GetOptionDetailTableId(),
                         QStringLiteral("id_sys_option=") + QString::number(FRowId), rows.get());
  FDetailRows = std::move(rows);
  FDetailRowsFetched = true;
  return FDetailRows.get();
}

// After this the destructor neither frees the field nor takes it out of the list, so the caller
// has to remove it from the field list before freeing it.
std::unique_ptr<TFieldDst> TSysOptionDst::TakeOwnField(TFieldDst* field) {
  for (auto it = FOwnFields.begin(); it != FOwnFields.end(); ++it) {
    if (it->get() != field) continue;
    // The pointer is moved out first because erase destroys the element. Returning straight away
    // also keeps the invalidated iterator from being used.
    std::unique_ptr<TFieldDst> taken = std::move(*it);
    FOwnFields.erase(it);
    return taken;
  }
  return nullptr;
}

TFieldDst* TSysOptionDst::FindOptionField(const QString& name) const {
  // Gives nullptr both for an unknown name and for a field of another class.
  return dynamic_cast<TFieldDst*>(FFieldList->FindFieldByName(name));
}

void TSysOptionDst::ChildChanged(TJsonValue* child) {
  TSysOptionDstAbs::ChildChanged(child);
  using R = TSysOptionDst;
  // Built once, on the first call, and shared by all rows. "name" goes through the virtual SetName
  // so that a complex domain can derive its title from it. The "::" before GetCacheType is needed
  // because the member function of that name would otherwise hide the conversion function.
  static const TLayoutKeys<R> keys = {
      {"name", [](R& row, TJsonValue* member) { row.SetName(SysRead::Text(member)); }},
      {"title", Plain<&R::FTitle>},
      {"id_sys_const_item-option_type",
       [](R& row, TJsonValue* member) { row.FOptionType = SysRead::Int64(member); }},
      {"id_sys_edit_form", Plain<&R::FEditFormId>},
      {"id_sys_browse", Plain<&R::FBrowseId>},
      {"commit_needed", Plain<&R::FCommitNeeded>},
      {"is_tree", Plain<&R::FTree>},
      {"readonly", Plain<&R::FReadOnlyOption>},
      {"no_edit_actions", Plain<&R::FNoEditActions>},
      {"no_insert_actions", Plain<&R::FNoInsertActions>},
      {"no_delete_actions", Plain<&R::FNoDeleteActions>},
      {"is_register", Plain<&R::FRegister>},
      {"show_synch_time", Plain<&R::FShowSynchTime>},
      {"is_dynamic", Plain<&R::FDynamic>},
      {"id_sys_const_list-cache_type",
       [](R& row, TJsonValue* member) { row.FCacheType = ::GetCacheType(SysRead::Int64(member)); }},
      {"id_currency_field", Plain<&R::FCurrencyField>},
      {"exch_rate_field", Plain<&R::FExchRateField>},
      {"reg_lock_off", Plain<&R::FRegLockOff>},
      {"use_overlays", Plain<&R::FUseOverlays>},
      {"local_run", Plain<&R::FLocalRun>},
  };
  keys.Read(*this, child);
}

// --- TSysComplexDomainDstData ------------------------------------------------------------------

void TSysComplexDomainDstData::SetName(const QString& name) {
  TSysOptionDst::SetName(name);
  // Writes the same field as the "title" member, so whichever of "name" and "title" is read later
  // decides the title. The name "Adres" gives "Złożona: Adres".
  FTitle = QStringLiteral("Złożona: ") + name;
}

bool TSysComplexDomainDstData::IsNotSummary() {
  return SysRead::Flag(FindChild(QStringLiteral("not_summary")));
}

// --- option and complex-domain tables ----------------------------------------------------------

void TSysOptionDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysOptionDst>(row);
  TTableDst::CreateRowObject(row);
}

void TSysComplexDomainDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  // The most derived table makes its row first and passes the reference upwards, so the base's own
  // MakeRow meets a row that is already set. Calling the base first would yield a plain
  // TSysOptionDst.
  MakeRow<TSysComplexDomainDstData>(row);
  TSysOptionDstTable::CreateRowObject(row);
}

// --- TSysFieldDstTable -------------------------------------------------------------------------

void TSysFieldDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TFieldDst>(row);
  TTableDst::CreateRowObject(row);
}

// The option id takes precedence: if it is set but unknown to the descriptor, the result is
// nullptr and the domain id is not tried. A field with neither id, such as one that belongs to a
// command alone, has no list here.
TTableFieldList* TSysFieldDstTable::OwnerList(TFieldDst* field) {
  TDataBaseDstAbs* descriptor = Descriptor();
  if (!field || !descriptor) return nullptr;
  if (field->GetOptionId() != 0) {
    TSysOptionDst* option = descriptor->GetSysOption(field->GetOptionId());
    return option ? option->GetFieldList() : nullptr;
  }
  if (field->GetParentDomainId() != 0) {
    TSysComplexDomainDstData* domain = descriptor->GetComplexDomain(field->GetParentDomainId());
    return domain ? domain->GetFieldList() : nullptr;
  }
  return nullptr;
}

bool TSysFieldDstTable::AddRow(TTableRowDstAbs* row, int changeType) {
  // The base table decides first; a row it refuses must not show up in an owner's list.
  const bool added = TTableDst::AddRow(row, changeType);
  if (added) {
    // An owner the descriptor does not know gets nothing.
    if (TTableFieldList* list = OwnerList(dynamic_cast<TFieldDst*>(row))) {
      // The IndexOf test keeps a field from being listed twice. The static casts are valid because
      // OwnerList returns a list only when the dynamic cast above found a TFieldDst.
      if (list->IndexOf(static_cast<TFieldDst*>(row)) < 0) list->Add(static_cast<TFieldDst*>(row));
    }
  }
  return added;
}

bool TSysFieldDstTable::RemoveRow(TTableRowDstAbs* row, bool keepKept) {
  // Has to come before the base call: that call may free the row, and then its owner ids could no
  // longer be read and the list would keep a dangling pointer.
  if (TTableFieldList* list = OwnerList(dynamic_cast<TFieldDst*>(row)))
    list->Extract(static_cast<TFieldDst*>(row));
  return TTableDst::RemoveRow(row, keepKept);
}

TFieldDst* TSysFieldDstTable::FindFieldById(qint64 id) {
  return dynamic_cast<TFieldDst*>(FindRowById(id));
}

TFieldDst* TSysFieldDstTable::GetField(int index) {
  TJsonValue* item = GetItem(index);
  // The table's rows are fields: told by their class alone, without a walk of the class tree.
  if (item && typeid(*item) == typeid(TFieldDst)) return static_cast<TFieldDst*>(item);
  // Reached by rows of a class derived from TFieldDst, which fail the exact type test; a row of
  // any other class gives nullptr.
  return dynamic_cast<TFieldDst*>(GetRow(index));
}

// The getter chooses which owner is compared: with GetCommandId and id 7, the fields whose command
// id is 7 are added. Unlike AddRow, it does not look for fields already in the list, so it suits
// lists that do not hold them yet.
void TSysFieldDstTable::AddFieldsOf(TTableFieldList* list, qint64 (TFieldDstAbs::*ownerId)() const,
                                    qint64 id) {
  const int count = GetRowCount();
  for (int i = 0; i < count; ++i) {
    TFieldDst* field = GetField(i);
    if (field && (field->*ownerId)() == id) list->Add(field);
  }
}

void TSysFieldDstTable::CollectCommandFields(TSysCommandDst* command) {
  if (command)
    AddFieldsOf(command->GetParamFields(), &TFieldDstAbs::GetCommandId, command->GetRowId());
}

void TSysFieldDstTable::CollectOptionFields(TSysOptionDst* option) {
  if (option) AddFieldsOf(option->GetFieldList(), &TFieldDstAbs::GetOptionId, option->GetRowId());
}

void TSysFieldDstTable::CollectDomainFields(TSysOptionDst* domain) {
  if (domain)
    AddFieldsOf(domain->GetFieldList(), &TFieldDstAbs::GetParentDomainId, domain->GetRowId());
}

// --- actions -----------------------------------------------------------------------------------

void TSysActionDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysActionDst;
  // The part after the hyphen belongs to the key: "id_sys_option" fills FOptionId, whereas
  // "id_sys_option-hist" fills FHistoryOptionId.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"id_sys_const_item-action_type", Plain<&R::FActionTypeKey>},
      {"id_sys_option", Plain<&R::FOptionId>},
      {"id_edit_form", Plain<&R::FEditFormId>},
      {"id_sys_command", Plain<&R::FCommandId>},
      {"id_sys_browse", Plain<&R::FBrowseId>},
      {"id_sys_report", Plain<&R::FReportId>},
      {"id_sys_const_list-command_type", FromId<&R::FCommandType, ::GetCommandType>},
      {"id_sys_const_list-tree_selection_mode",
       FromIdOr<&R::FTreeSelectionMode, ::GetTreeSelectionMode>},
      {"id_sys_file_export", Plain<&R::FFileExportId>},
      {"report_definition", Plain<&R::FReportDefinition>},
      {"export_definition", Plain<&R::FExportDefinition>},
      {"row_definition", Plain<&R::FRowDefinition>},
      {"edit_form_definition", Plain<&R::FEditFormDefinition>},
      {"option_definition", Plain<&R::FOptionDefinition>},
      {"order_no", Plain<&R::FOrderNo>},
      {"id_sys_file_import", Plain<&R::FFileImportId>},
      {"id_sys_option-hist", Plain<&R::FHistoryOptionId>},
      {"id_sys_row-hist", Plain<&R::FHistoryRowId>},
      {"id_sys_external_query", Plain<&R::FExternalQueryId>},
      {"allow_data_source_change", Plain<&R::FAllowDataSourceChange>},
      {"result_fieldname", Plain<&R::FResultFieldName>},
      {"owned_right", Plain<&R::FOwnedRight>},
      {"id_sys_script_can_execute", Plain<&R::FCanExecuteScriptId>},
      {"id_sys_const_list-browse_show_type", Plain<&R::FBrowseShowType>},
  };
  keys.Read(*this, child);
}

qint64 TSysActionDst::GetBrowseId() {
  // With no browse of its own, a server action whose option has browse 12 answers 12. A
  // client-built one answers 0, because its stored value is taken as final. GetOwnBrowseId gives
  // the stored value without this fallback.
  if (FBrowseId != 0 || FClientBuilt) return FBrowseId;
  TDataBaseDstAbs* descriptor = Descriptor();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(FOptionId) : nullptr;
  return option ? option->GetBrowseId() : 0;
}

TActionPerformAbs* TSysActionDst::CreateActionPerformer() {
  // The service picks the performer, which keeps the data model free of the action classes.
  return Service<IActionRunner>().CreateActionPerformer(this);
}

void TSysActionDst::Execute(TPObject* optionManager, bool refresh) {
  Service<IActionRunner>().ExecuteAction(this, optionManager, refresh);
}

void TSysActionDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysActionDst>(row);
  TTableDst::CreateRowObject(row);
}

TSysActionDst* TSysActionDstTable::FindActionById(qint64 id) {
  return dynamic_cast<TSysActionDst*>(FindRowById(id));
}

// --- menus -------------------------------------------------------------------------------------

void TSysMenuDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysMenuDst;
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"id_sys_action", Plain<&R::FActionId>},
      {"id_sys_menu", Plain<&R::FParentMenuId>},
      {"id_icon", Plain<&R::FIconId>},
  };
  keys.Read(*this, child);
}

bool TSysMenuDst::HasAccess() {
  // The rights are asked first, and a refusal skips the condition. A row without "visible" passes
  // null on, so EvaluateConditionValue settles what a missing condition means.
  return CanShowMenuItem(this) && EvaluateConditionValue(FindChild(QStringLiteral("visible")));
}

namespace {
void RebuildMainMenu() { Service<IActionRunner>().RebuildMainMenu(); }
}  // namespace

bool TSysMenuTableBase::AddRow(TTableRowDstAbs* row, int changeType) {
  const bool result = TTableDst::AddRow(row, changeType);
  // Runs after the base call so that the rebuild sees the table in its new state, and runs even
  // when the base reports false. Update and removal follow the same order.
  RebuildMainMenu();
  return result;
}

bool TSysMenuTableBase::RowUpdated(TTableRowDstAbs* row, int changeType) {
  const bool result = TTableDst::RowUpdated(row, changeType);
  RebuildMainMenu();
  return result;
}

bool TSysMenuTableBase::RemoveRow(TTableRowDstAbs* row, bool keepKept) {
  const bool result = TTableDst::RemoveRow(row, keepKept);
  RebuildMainMenu();
  return result;
}

void TSysMenuDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysMenuDst>(row);
  TTableDst::CreateRowObject(row);
}

TSysMenuDst* TSysMenuDstTable::GetMenuRow(int index) {
  return dynamic_cast<TSysMenuDst*>(GetRow(index));
}

void TSysMenuPackDstData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysMenuPackDstData;
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"description", Plain<&R::FDescription>},
      {"code", Plain<&R::FCode>},
  };
  keys.Read(*this, child);
}

QList<TJsonValue*>* TSysMenuPackDstData::GetMenuItems() {
  // Built once and not refreshed, so call it after both lists have been read. Three "menus" items
  // and two "custom_menus" items give five entries, with the custom ones at indexes 3 and 4. If
  // both lists are absent, the result is an empty list, not null.
  if (!FMenuItems) {
    FMenuItems = std::make_unique<QList<TJsonValue*>>();
    for (TJsonValue* list : {GetMenus(), GetCustomMenus()}) {
      if (!list) continue;
      for (int i = 0; i < list->Count(); ++i) FMenuItems->append(list->GetItem(i));
    }
  }
  return FMenuItems.get();
}

void TSysMenuPackDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysMenuPackDstData>(row);
  TTableDst::CreateRowObject(row);
}

// --- commands and scripts ----------------------------------------------------------------------

TSysCommandDst::TSysCommandDst() : FParamFields(PMake<TTableFieldList>()) {}

void TSysCommandDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysCommandDst;
  // The command type arrives here under "id_sys_const_item-command_type", while actions receive
  // theirs under "id_sys_const_list-command_type"; both go through the same conversion. The
  // workstation type is kept as the plain number, which UsesParamSettings tests later.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"id_sys_const_item-command_type", FromId<&R::FCommandType, ::GetCommandType>},
      {"id_sys_const_list-refresh_type", FromId<&R::FRefreshType, ::GetRefreshType>},
      {"show_succes_result", Plain<&R::FShowSuccessResult>},
      {"send_all_row", Plain<&R::FSendAllRow>},
      {"refresh", Plain<&R::FRefresh>},
      {"id_sys_const_list-how_many_files", FromId<&R::FHowManyFiles, ::GetHowManyFiles>},
      {"leave_checked", Plain<&R::FLeaveChecked>},
      {"local_run", Plain<&R::FLocalRun>},
      {"dont_send_workcontext", Plain<&R::FDontSendWorkContext>},
      {"id_sys_const_list-set_workstation_type", Plain<&R::FWorkStationType>},
  };
  keys.Read(*this, child);
}

bool TSysCommandDst::UsesParamSettings() const {
  return IsParamSettingsWorkStationType(FWorkStationType);
}

void TSysCommandDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysCommandDst>(row);
  TTableDst::CreateRowObject(row);
}

TSysCommandDst* TSysCommandDstTable::FindCommandById(qint64 id) {
  // Gives nullptr when no row has the id, as the look-ups for fields and actions do.
  return dynamic_cast<TSysCommandDst*>(FindRowById(id));
}

void TSysScriptDstRow::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysScriptDstRow;
  static const TLayoutKeys<R> keys = {
      {"script_name", Plain<&R::FScriptName>},
      {"id_sys_const_list-script_type", FromId<&R::FScriptType, ::GetScriptType>},
      {"static", Plain<&R::FStatic>},
      {"static_key_value", Plain<&R::FStaticKeyValue>},
  };
  keys.Read(*this, child);
}

void TSysScriptDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysScriptDstRow>(row);
  TTableDst::CreateRowObject(row);
}

bool IsDesktopItemVisible(TTableRowDstAbs* row) {
  // A null row counts as not visible. Unlike TSysMenuDst::HasAccess, this asks for no rights, only
  // for the condition.
  return row && EvaluateConditionValue(row->FindChild(QStringLiteral("visible")));
}
