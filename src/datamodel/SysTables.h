#pragma once
// The server's own dictionary tables, read into typed rows while the parser fills them: options
// and complex domains, fields, actions, menus and menu packs, commands and scripts, with the
// option ids of every system table. Every row stays a full row, so each member is also
// reachable by name.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "datamodel/FieldDst.h"
#include "datamodel/TableDst.h"

class TDataDefinition;
class TActionPerformAbs;
class TGridDataAbs;

// Readings of server members (a member read last wins).
namespace SysRead {
// The text as a 64-bit integer cut at the first "."; 0 when it is not a number.
qint64 Int64(TJsonValue* member);
// "1" or "true".
bool Flag(TJsonValue* member);
QString Text(TJsonValue* member);
// The member's key is exactly that name.
inline bool Is(const QString& key, const char* name) { return key == QLatin1String(name); }
// The number of an id within its package: the low 32 bits.
inline quint32 LowWord(qint64 id) {
  return static_cast<quint32>(static_cast<quint64>(id) & 0xFFFFFFFFu);
}
}  // namespace SysRead

// --- option definitions --------------------------------------------------------------------

class TSysOptionDstAbs : public TTableRowDst {
public:
  TSysOptionDstAbs();
  ~TSysOptionDstAbs() override;
  virtual void SetName(const QString& name) { FOptionName = name; }
  const QString& GetOptionName() const { return FOptionName; }
  // The field definitions of the option's fields.
  virtual QList<TDataDefinition*>* GetDefinitions() = 0;
  virtual void AddSystemColumns() {}
  virtual bool IsComplexDomain() const { return false; }

  // Live option type (45) with cache type 0 or 3.
  bool IsLiveUncached() const;
  bool IsNotComplexDomain() const { return !IsComplexDomain(); }
  // Option ids below 3,589,934,592, complex domains excepted.
  bool IsBuiltInOption() const;
  // Set by the access rights when a right limits the option's rows to the granted ones.
  bool IsRowsLimited() const { return FRowsLimited; }
  void SetRowsLimited(bool limited) { FRowsLimited = limited; }

  qint64 GetOptionType() const { return FOptionType; }
  TCacheType GetCacheType() const { return FCacheType; }

  // A new grid data (the caller's) of the option's active scripts of that type (0 to 8),
  // read from the option-script table on first use. The lines belong to the option: the grid
  // data must go before the option or SetScriptsLoaded(false) does.
  std::unique_ptr<TGridDataAbs> GetOptionScripts(int scriptType);
  // False forgets the scripts read, so that the next request reads them again.
  void SetScriptsLoaded(bool loaded);
  // Whether a complex domain has selection scripts, once asked.
  enum class TKnown : quint8 { kUnknown, kNone, kSome };
  TKnown GetSelectionScriptsKnown() const { return FSelectionScripts; }
  void SetSelectionScriptsKnown(TKnown known) { FSelectionScripts = known; }

protected:
  QString FOptionName;
  qint64 FOptionType = 0;
  TCacheType FCacheType = TCacheType::ctDefault;
  bool FRowsLimited = false;

private:
  bool FScriptsLoaded = false;
  TKnown FSelectionScripts = TKnown::kUnknown;
  // The option-script table when it was fetched for this option (kept tables are the
  // descriptor's), then the grid of its rows that the active scripts refer to.
  std::unique_ptr<TTableDst> FScriptTable;
  std::unique_ptr<TGridDataAbs> FAllScripts;
  std::unique_ptr<TGridDataAbs> FActiveScripts;
};

class TSysOptionDst : public TSysOptionDstAbs {
public:
  TSysOptionDst();
  // Makes the built-in fields "id" and "_sys_row_status".
  void AfterConstruction() override;
  ~TSysOptionDst() override;

  void ChildChanged(TJsonValue* child) override;
  QList<TDataDefinition*>* GetDefinitions() override;
  // "_can_choose" for trees; "_sys_id_option", "_sys_id_row", "_hand_modify" for registers.
  void AddSystemColumns() override;
  virtual void CreateKeyFields();
  // The option's rows of the per-option detail table, fetched once; nil when that table is
  // unknown to the descriptor.
  virtual TJsonValue* GetOptionDetailRows();

  TTableFieldList* GetFieldList() const { return FFieldList.get(); }
  TFieldDst* FindOptionField(const QString& name) const;
  // Hands a built-in field or system column over to the caller (it stays in the field list until
  // the caller removes it); nullptr for a field the option did not make or already gave up.
  std::unique_ptr<TFieldDst> TakeOwnField(TFieldDst* field);

  const QString& GetTitle() const { return FTitle; }
  qint64 GetEditFormId() const { return FEditFormId; }
  qint64 GetBrowseId() const { return FBrowseId; }
  bool IsCommitNeeded() const { return FCommitNeeded; }
  bool IsTree() const { return FTree; }
  bool IsReadOnlyOption() const { return FReadOnlyOption; }
  bool HasNoEditActions() const { return FNoEditActions; }
  bool HasNoInsertActions() const { return FNoInsertActions; }
  bool HasNoDeleteActions() const { return FNoDeleteActions; }
  bool IsRegister() const { return FRegister; }
  bool ShowsSynchTime() const { return FShowSynchTime; }
  bool IsDynamic() const { return FDynamic; }
  const QString& GetCurrencyField() const { return FCurrencyField; }
  const QString& GetExchRateField() const { return FExchRateField; }
  bool IsRegLockOff() const { return FRegLockOff; }
  bool UsesOverlays() const { return FUseOverlays; }
  bool IsLocalRun() const { return FLocalRun; }
  // JSON members, by reference (owned by the row); nil when absent.
  TJsonValue* GetActions() { return FindChild(QStringLiteral("actions")); }
  TJsonValue* GetFieldRelationToShow() {
    return FindChild(QStringLiteral("field_relation_to_show"));
  }
  TJsonValue* GetFieldsToSort() { return FindChild(QStringLiteral("fields_to_sort")); }
  TJsonValue* GetChangeColumns() { return FindChild(QStringLiteral("change_columns")); }

protected:
  // A built-in field of the option: name and caption, domain by registry key, field id.
  TFieldDst* MakeOwnField(const QString& name, const QString& caption, const QString& domainKey,
                          qint64 fieldId);

  std::unique_ptr<TTableFieldList> FFieldList;
  // Built-in fields and system columns that the option made itself.
  std::vector<std::unique_ptr<TFieldDst>> FOwnFields;
  std::unique_ptr<QList<TDataDefinition*>> FDefinitions;
  std::unique_ptr<TJsonValue> FDetailRows;
  bool FDetailRowsFetched = false;

  QString FTitle;
  qint64 FEditFormId = 0;
  qint64 FBrowseId = 0;
  bool FCommitNeeded = false;
  bool FTree = false;
  bool FReadOnlyOption = false;
  bool FNoEditActions = false;
  bool FNoInsertActions = false;
  bool FNoDeleteActions = false;
  bool FRegister = false;
  bool FShowSynchTime = false;
  bool FDynamic = false;
  QString FCurrencyField;
  QString FExchRateField;
  bool FRegLockOff = false;
  bool FUseOverlays = false;
  bool FLocalRun = false;
};

// The definition of a complex (table) domain: no built-in fields, no detail rows.
class TSysComplexDomainDstData : public TSysOptionDst {
public:
  // "Złożona: " + the name becomes the title.
  void SetName(const QString& name) override;
  void CreateKeyFields() override {}
  TJsonValue* GetOptionDetailRows() override { return nullptr; }
  bool IsComplexDomain() const override { return true; }
  // The row's "not_summary" member at the time of the call.
  bool IsNotSummary();
};

// The option table (option 1) and the option ids of every system table.
class TSysOptionDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;

  static qint64 GetSysOptionTableId() { return 1; }
  static qint64 GetSysFieldTableId() { return 2; }
  static qint64 GetSysParamTableId() { return 3; }
  static qint64 GetExplorerOptionId() { return 4; }
  static qint64 GetSysActionTableId() { return 5; }
  static qint64 GetSysMenuTableId() { return 6; }
  static qint64 GetSysTableDomainTableId() { return 7; }
  static qint64 GetSysUserTableId() { return 8; }
  static qint64 GetSysConstListTableId() { return 9; }
  static qint64 GetSysConstItemTableId() { return 10; }
  static qint64 GetSysFormEditTableId() { return 11; }
  static qint64 GetSysExternalQueryTableId() { return 13; }
  static qint64 GetSysScriptTableId() { return 14; }
  static qint64 GetSysOptionScriptTableId() { return 16; }
  static qint64 GetSysUserGroupTableId() { return 20; }
  static qint64 GetSysCommandTableId() { return 21; }
  static qint64 GetLiveSystemStatusTableId() { return 22; }
  static qint64 GetSysBrowseTableId() { return 24; }
  static qint64 GetSysReportTableId() { return 25; }
  static qint64 GetSysWorkStationTableId() { return 26; }
  static qint64 GetSysCaptionTableId() { return 27; }
  static qint64 GetSysUserRightTableId() { return 30; }
  static qint64 GetSysUserGroupRightTableId() { return 31; }
  static qint64 GetSysViewTableId() { return 33; }
  static qint64 GetSysFilterCondTableId() { return 34; }
  static qint64 GetSysBasicPackageTableId() { return 36; }
  static qint64 GetSysPackageTable37Id() { return 37; }
  static qint64 GetSysPackageTable38Id() { return 38; }
  static qint64 GetRowPackageTableId() { return 39; }
  static qint64 GetSysMenuPackTableId() { return 40; }
  static qint64 GetSysProfileTableId() { return 42; }
  static qint64 GetSysFileExportTableId() { return 43; }
  static qint64 GetSysFileImportTableId() { return 45; }
  static qint64 GetMailProxyOptionId() { return 49; }
  static qint64 GetSysFileTableId() { return 54; }
  static qint64 GetTranslationTableId() { return 55; }
  static qint64 GetOptionDetailTableId() { return 69; }
  static qint64 GetReportSettingsTableId() { return 74; }
  static qint64 GetMultiplyOptionId() { return 8589934653LL; }

  static QString GetSysFieldTableName() { return QStringLiteral("sys_field"); }
  static QString GetSysOptionTableName() { return QStringLiteral("sys_option"); }
  static QString GetSysTableDomainTableName() { return QStringLiteral("sys_table_domain"); }
};

class TSysComplexDomainDstTable : public TSysOptionDstTable {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- fields ---------------------------------------------------------------------------------

class TSysFieldDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // Also appends the field to its option's (else its complex domain's) field list.
  using TTableDst::AddRow;
  bool AddRow(TTableRowDstAbs* row, int changeType) override;
  // First takes the field out of that list.
  bool RemoveRow(TTableRowDstAbs* row, bool keepKept) override;

  TFieldDst* FindFieldById(qint64 id);
  TFieldDst* GetField(int index);
  // Appends every field whose command (option, complex-domain) id is the row's id, in table order.
  void CollectCommandFields(class TSysCommandDst* command);
  void CollectOptionFields(TSysOptionDst* option);
  void CollectDomainFields(TSysOptionDst* domain);

private:
  TTableFieldList* OwnerList(TFieldDst* field);
  // Appends every field whose owner id (as the getter reads it) is the id, in table order.
  void AddFieldsOf(TTableFieldList* list, qint64 (TFieldDstAbs::*ownerId)() const, qint64 id);
};

// --- actions --------------------------------------------------------------------------------

class TSysActionDst : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  // Its own browse, else (unless client-built) the browse of its option.
  qint64 GetBrowseId();
  // A new action object of the registered type, bound to this definition.
  TActionPerformAbs* CreateActionPerformer();
  // Makes, binds and runs the action with its right check, and frees it in every case.
  void Execute(TPObject* optionManager, bool refresh);

  const QString& GetName() const { return FName; }
  const QString& GetActionTypeKey() const { return FActionTypeKey; }
  qint64 GetOptionId() const { return FOptionId; }
  qint64 GetEditFormId() const { return FEditFormId; }
  qint64 GetCommandId() const { return FCommandId; }
  qint64 GetOwnBrowseId() const { return FBrowseId; }
  qint64 GetReportId() const { return FReportId; }
  quint8 GetCommandType() const { return FCommandType; }
  quint8 GetTreeSelectionMode() const { return FTreeSelectionMode; }
  qint64 GetFileExportId() const { return FFileExportId; }
  const QString& GetReportDefinition() const { return FReportDefinition; }
  const QString& GetExportDefinition() const { return FExportDefinition; }
  const QString& GetRowDefinition() const { return FRowDefinition; }
  const QString& GetEditFormDefinition() const { return FEditFormDefinition; }
  const QString& GetOptionDefinition() const { return FOptionDefinition; }
  qint64 GetOrderNo() const { return FOrderNo; }
  qint64 GetFileImportId() const { return FFileImportId; }
  qint64 GetHistoryOptionId() const { return FHistoryOptionId; }
  qint64 GetHistoryRowId() const { return FHistoryRowId; }
  qint64 GetExternalQueryId() const { return FExternalQueryId; }
  bool AllowsDataSourceChange() const { return FAllowDataSourceChange; }
  const QString& GetResultFieldName() const { return FResultFieldName; }
  bool HasOwnedRight() const { return FOwnedRight; }
  qint64 GetCanExecuteScriptId() const { return FCanExecuteScriptId; }
  qint64 GetBrowseShowType() const { return FBrowseShowType; }
  // An action definition the client built itself (look-up editors copy one); never from the server.
  bool IsClientBuilt() const { return FClientBuilt; }
  void SetClientBuilt(bool clientBuilt) { FClientBuilt = clientBuilt; }

private:
  QString FName;
  QString FActionTypeKey;
  qint64 FOptionId = 0;
  qint64 FEditFormId = 0;
  qint64 FCommandId = 0;
  qint64 FBrowseId = 0;
  qint64 FReportId = 0;
  quint8 FCommandType = 0;
  quint8 FTreeSelectionMode = 0;
  qint64 FFileExportId = 0;
  QString FReportDefinition;
  QString FExportDefinition;
  QString FRowDefinition;
  QString FEditFormDefinition;
  QString FOptionDefinition;
  qint64 FOrderNo = 0;
  qint64 FFileImportId = 0;
  qint64 FHistoryOptionId = 0;
  qint64 FHistoryRowId = 0;
  qint64 FExternalQueryId = 0;
  bool FAllowDataSourceChange = false;
  QString FResultFieldName;
  bool FOwnedRight = false;
  qint64 FCanExecuteScriptId = 0;
  qint64 FBrowseShowType = 0;
  bool FClientBuilt = false;
};

class TSysActionDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TSysActionDst* FindActionById(qint64 id);

  // The action that chooses a value of a constant-list field.
  static qint64 GetConstListActionId() { return 10; }
  // The action that chooses a row of a table-domain field.
  static qint64 GetTableDomainActionId() { return 16; }
  static qint64 GetAction100Id() { return 100; }
};

// --- menus ----------------------------------------------------------------------------------

class TSysMenuDst : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // The rights allow the menu item and its "visible" condition holds.
  bool HasAccess() override;

  const QString& GetName() const { return FName; }
  qint64 GetActionId() const { return FActionId; }
  qint64 GetParentMenuId() const { return FParentMenuId; }
  const QString& GetIconId() const { return FIconId; }

private:
  QString FName;
  qint64 FActionId = 0;
  qint64 FParentMenuId = 0;
  QString FIconId;
};

// Tables whose every add, update and remove asks the main window to rebuild its menu.
class TSysMenuTableBase : public TTableDst {
public:
  using TTableDst::AddRow;
  bool AddRow(TTableRowDstAbs* row, int changeType) override;
  bool RowUpdated(TTableRowDstAbs* row, int changeType) override;
  bool RemoveRow(TTableRowDstAbs* row, bool keepKept) override;
};

class TSysMenuDstTable : public TSysMenuTableBase {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TSysMenuDst* GetMenuRow(int index);
};

class TSysMenuPackDstData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  // The items of "menus", then those of "custom_menus" (not owned), built on first use.
  QList<TJsonValue*>* GetMenuItems();

  const QString& GetName() const { return FName; }
  const QString& GetDescription() const { return FDescription; }
  const QString& GetCode() const { return FCode; }
  TJsonValue* GetMenus() { return FindChild(QStringLiteral("menus")); }
  TJsonValue* GetCustomMenus() { return FindChild(QStringLiteral("custom_menus")); }
  TJsonValue* GetDesktop() { return FindChild(QStringLiteral("desktop")); }

private:
  QString FName;
  QString FDescription;
  QString FCode;
  std::unique_ptr<QList<TJsonValue*>> FMenuItems;
};

class TSysMenuPackDstTable : public TSysMenuTableBase {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- commands and scripts -------------------------------------------------------------------

class TSysCommandDst : public TTableRowDst {
public:
  TSysCommandDst();
  void ChildChanged(TJsonValue* child) override;

  // The command's parameter fields (not owned).
  TTableFieldList* GetParamFields() const { return FParamFields.get(); }
  // The command pre-fills its parameters from the user's saved setting of its type.
  bool UsesParamSettings() const;

  const QString& GetName() const { return FName; }
  quint8 GetCommandType() const { return FCommandType; }
  TRefreshType GetRefreshType() const { return FRefreshType; }
  bool ShowsSuccessResult() const { return FShowSuccessResult; }
  bool SendsAllRow() const { return FSendAllRow; }
  bool Refreshes() const { return FRefresh; }
  THowManyFiles GetHowManyFiles() const { return FHowManyFiles; }
  bool LeavesChecked() const { return FLeaveChecked; }
  bool IsLocalRun() const { return FLocalRun; }
  bool DontSendWorkContext() const { return FDontSendWorkContext; }
  qint64 GetWorkStationType() const { return FWorkStationType; }

private:
  std::unique_ptr<TTableFieldList> FParamFields;
  QString FName;
  quint8 FCommandType = 0;
  TRefreshType FRefreshType = TRefreshType::rtNone;
  bool FShowSuccessResult = false;
  bool FSendAllRow = false;
  bool FRefresh = false;
  THowManyFiles FHowManyFiles = THowManyFiles::hmfNone;
  bool FLeaveChecked = false;
  bool FLocalRun = false;
  bool FDontSendWorkContext = false;
  qint64 FWorkStationType = 0;
};

class TSysCommandDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TSysCommandDst* FindCommandById(qint64 id);
};

class TSysScriptDstRow : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  const QString& GetScriptName() const { return FScriptName; }
  quint8 GetScriptType() const { return FScriptType; }
  // The result may be cached.
  bool IsStatic() const { return FStatic; }
  const QString& GetStaticKeyValue() const { return FStaticKeyValue; }

private:
  QString FScriptName;
  quint8 FScriptType = 0;
  bool FStatic = false;
  QString FStaticKeyValue;
};

class TSysScriptDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// A desktop item's "visible" condition holds.
bool IsDesktopItemVisible(TTableRowDstAbs* row);
