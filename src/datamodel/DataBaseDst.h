#pragma once
// The descriptor of the server's data for one login: it loads the system dictionary (fields,
// complex domains, options, actions, commands) in a fixed order, keeps the system tables and
// every table held whole, owns the two process-wide row caches, and hands out the table of any
// option, kept or freshly fetched. Made once after the login; while it exists it is the
// installed descriptor (TDataBaseDstAbs::Instance) and answers the link's option look-ups.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/TableDst.h"
#include "foundation/GlobalState.h"
#include "platform/PLists.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"

class TWorkContextAbs;
class TCacheRowTable;
class TSysFieldDstTable;
class TSysOptionDstTable;
class TSysComplexDomainDstTable;
class TSysActionDstTable;
class TSysCommandDstTable;
class TSysMenuDstTable;
class TSysCommandDst;
class TSysScriptDstRow;
class TSysConfigData;
class TSysViewData;

// What an order needs of an option definition, answered by an option row.
class TOptionOrderInfo : public IOrderOption {
public:
  explicit TOptionOrderInfo(TSysOptionDst* option) : FOption(option) {}
  qint64 GetOrderOptionId() const override;
  QString GetOrderTableName() const override;
  bool IsNeverCached() const override;
  qint64 GetOrderOptionType() const override;
  QString GetOrderOptionTitle() const override;
  TSysOptionDst* GetOption() const { return FOption; }

private:
  TSysOptionDst* FOption;
};

// The tables the descriptor keeps (owned), each known by its option and view.
class TTableDataList : public TTableList {
public:
  using TTableList::FindTable;
  // The last table of the option and view.
  TTableDst* FindTable(qint64 optionId, qint64 viewId) const;
  // The kept table of the option and view: an emptied one is read again whole; a missing one
  // is made and read (with the work context, the view and the request columns) and kept.
  // Nil for id 0 or an unknown option.
  TTableDst* GetTable(TWorkContextAbs* workContext, TJsonValue* params, qint64 viewId,
                      qint64 optionId);
};

// What the descriptor asks of the data models. Nothing known: no model has pivot settings.
class IDataModelFilters {
public:
  virtual ~IDataModelFilters() = default;
  // Whether a data model's filter has pivot settings.
  virtual bool HasPivotSettings(TPObject* dataModel);
};

// The descriptor's answers to the link (option definitions) and to the global state (an
// option's cache type), read from the descriptor in place while one stands; the start-up
// installs them once.
class TDataBaseLinkAnswers : public IOptionCatalog, public IServerData {
public:
  const IOrderOption* FindOption(qint64 optionId) override;
  std::optional<TCacheType> OptionCacheType(qint64 optionId) override;
  // The installed rights' user login.
  QString UserLogin() override;
};

class TDataBaseDst : public TDataBaseDstAbs {
public:
  TDataBaseDst();
  // Makes the caches and the auxiliary fields, and installs itself.
  void AfterConstruction() override;
  // Marks the closing, frees the kept tables (the system tables among them), the caches and
  // the auxiliary fields, and uninstalls itself.
  ~TDataBaseDst() override;

  // The installed descriptor when it is one of these.
  static TDataBaseDst* Instance();

  // The dictionary, the system columns, actions and commands, the field look-ups and the
  // column overrides, in this order.
  void LoadSystemTables();

  // --- the contract of values and rows --------------------------------------------------------
  TSysOptionDst* GetSysOption(qint64 optionId) override;
  TSysComplexDomainDstData* GetComplexDomain(qint64 domainId) override;
  TFieldDst* GetSysField(qint64 fieldId) override;
  TSysActionDst* GetSysAction(qint64 actionId) override;
  TFieldDst* GetHelperField(const QString& name) override;
  TTableRef GetTable(qint64 optionId) override;
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override;
  bool IsCachedWholeOption(qint64 optionId) override;
  bool CanHavePackageInfo(qint64 optionId) override;
  void SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) override;

  // --- dictionary -----------------------------------------------------------------------------
  TSysOptionDst* FindSysOptionByName(const QString& name);
  // While the dictionary loads, the stand-in of complex domain 12; any other id is told.
  TSysComplexDomainDstData* GetDefaultComplexDomain(qint64 domainId);
  TSysCommandDst* GetSysCommand(qint64 commandId);
  TTableRowDstAbs* GetSysBrowse(qint64 browseId);
  TSysConfigData* GetSysParamByName(const QString& name);
  // The parameter's typed value (the inner value of a parameter value); the shared empty value
  // when there is none.
  TDataDstAbs* GetSysParamValue(qint64 paramId);
  TTableRowDstAbs* GetSysFormEdit(qint64 formId);
  TTableRowDstAbs* GetSysReport(qint64 reportId);
  TSysScriptDstRow* GetSysScript(qint64 scriptId);
  TTableRowDstAbs* GetSysExternalQuery(qint64 id);
  TTableRowDstAbs* GetSysFileExport(qint64 id);
  TTableRowDstAbs* GetSysFileImport(qint64 id);
  TSysViewData* GetSysView(qint64 viewId);
  // Through the global row cache when users are cached by id; nil otherwise.
  TTableRowDstAbs* GetSysUserRow(qint64 userId);
  TSysMenuDstTable* GetMenuTable();
  QString GetTranslatedCaption(const QString& name, qint64 languageId);
  // Parameter 17 up to its first "/forwarddoc", ending with "/".
  QString GetForwardDocBaseUrl();

  TSysFieldDstTable* GetFieldTable() const { return FFieldTable; }
  TSysOptionDstTable* GetOptionTable() const { return FOptionTable; }
  TSysComplexDomainDstTable* GetComplexDomainTable() const { return FComplexDomainTable; }
  TSysActionDstTable* GetActionTable() const { return FActionTable; }
  TSysCommandDstTable* GetCommandTable() const { return FCommandTable; }
  TTableDataList* GetLoadedTables() const { return FLoadedTables.get(); }
  TCacheRowTable* GetGlobalRowCache() const { return FGlobalRowCache.get(); }
  TCacheRowTable* GetDefinitionRowCache() const { return FDefinitionRowCache.get(); }

  // --- classifications (false for ids not positive and unknown options) -----------------------
  bool IsRowCachedOption(qint64 optionId);
  bool IsWholeTableOption(qint64 optionId);
  bool IsNeverCachedOption(qint64 optionId);
  static bool IsDefinitionRowOption(qint64 optionId);
  static bool IsPositiveId(qint64 id);

  // --- tables ---------------------------------------------------------------------------------
  // A kept or a freshly fetched table of the option (fetched when the option, view or where
  // text asks it, or the work context narrows the rows).
  TTableRef GetTable(TTableRequest request);
  // GetTable with the condition text of a condition tree as the where text; for the
  // saved-settings option a non-blank saved-settings text replaces it.
  TTableRef GetTableByCondition(TTableRequest request);
  // Always a fresh table; the request columns are not used.
  std::unique_ptr<TTableDst> FetchTable(TTableRequest request);
  // The kept table; the work context stays the caller's.
  TTableDst* GetKeptTable(TWorkContextAbs* workContext, TJsonValue* params, qint64 viewId,
                          qint64 optionId);
  TTableDst* FindKeptTable(qint64 optionId);
  bool MustFetchTable(const QString& userData, const QString& where, qint64 viewId,
                      qint64 optionId);
  // The definition comes with the data: a dynamic option, a pivot view, a model with pivot
  // settings or a work context asking for a pivot by grain.
  bool IsDynamicData(TPObject* dataModel, TWorkContextAbs* workContext, qint64 viewId,
                     qint64 optionId);
  // The row cached by id for options of cache type 2 (read when missing); nil otherwise.
  TTableRowDstAbs* GetCachedRow(qint64 rowId, qint64 optionId);
  // A fresh table of the rows of the child option named by the option field's
  // "id_sys_option-pos" whose parent field (the name given, else "id_" + the parent option's
  // name) equals the parent id.
  std::unique_ptr<TTableDst> GetChildRows(TTableDst* parentTable, TFieldDst* optionField,
                                          const QString& parentFieldName, qint64 parentId);
  // The removal of a fetched table's row mirrored into the kept table of its option.
  bool RemoveRowFromKeptTable(TTableDst* table, TTableRowDstAbs* row);

  // --- rows refreshed in place ------------------------------------------------------------------
  // Applies a returned row to the row object the client holds, so that whoever points at it
  // stays valid. Consumes the JSON: members used are removed from it. Unless the table is kept
  // as it is, the row is then reported updated (or added, when its table lacks it).
  static void RowRefreshFromSelect(TTableRowDstAbs* row, TJsonValue* rowJson, bool keepTable,
                                   bool removeIfAbsent, int removalChangeType,
                                   int updateChangeType);
  // The same on a private copy of the JSON; without notify nobody is told.
  static void RowRefreshFromJsonCopy(TTableRowDstAbs* row, TJsonValue* rowJson, bool notify,
                                     int changeType);
  // Re-reads and locks the row before it is shown or edited. False when the row is gone on the
  // server or could not be read again (after telling the user): no window may open on a row
  // that is unlocked and possibly stale.
  static bool RefreshRowBeforeShow(TTableRowDstAbs* row, bool showMessage,
                                   TWorkContextAbs* workContext, qint64 optionId);
  // A change of the option's rows applied to every kept table of it (and, for edit forms and
  // reports, to the definition row cache).
  void RefreshKeptTables(const QList<qint64>& ids, TJsonValue* rowJson, int changeType,
                         qint64 optionId);

  // --- definitions copied between databases -----------------------------------------------------
  // Option, field and script ids of a JSON text become names ("option", "option.field",
  // "script"), so that the text can be pasted into another database; unknown ids stay.
  QString TranslateCopiedIds(const QString& json);
  // Names made by TranslateCopiedIds become this database's ids. Names this database lacks stay
  // quoted texts and are told to the user together; the text is returned all the same.
  QString TranslatePastedIds(const QString& json);
  TSysScriptDstRow* FindSysScriptByName(const QString& name);

  // --- row-access paths of the access rights --------------------------------------------------
  bool CacheRowAccessText(TSysOptionDst* option, qint64 targetOptionId);
  QString GetRowAccessText(TSysOptionDst* option, qint64 targetOptionId) const;
  bool GetCachedRowAccess(TSysOptionDst* option, qint64 targetOptionId) const;

protected:
  void LoadDictionaryTables();
  void AddOptionSystemColumns();
  void PrepareFields();
  void ApplyOptionColumnOverrides();
  void CreateHelperFields();

private:
  friend class TDataBaseLinkAnswers;
  // The table of a system option obtained on first use and remembered.
  TTableDst* RememberedTable(TTableDst*& slot, qint64 optionId);
  void SelectWhole(TTableDst* table, qint64 optionId);
  const IOrderOption* OrderInfo(qint64 optionId);

  std::unique_ptr<TTableDataList> FLoadedTables;
  std::unique_ptr<TPObjectListOf<TTableDst>> FOwnedTables;
  TSysFieldDstTable* FFieldTable = nullptr;
  TSysOptionDstTable* FOptionTable = nullptr;
  TSysComplexDomainDstTable* FComplexDomainTable = nullptr;
  TSysActionDstTable* FActionTable = nullptr;
  TSysCommandDstTable* FCommandTable = nullptr;
  TSysMenuDstTable* FMenuTable = nullptr;
  TTableDst* FBrowseTable = nullptr;
  TTableDst* FParamTable = nullptr;
  TTableDst* FViewTable = nullptr;
  TTableDst* FExternalQueryTable = nullptr;
  TTableDst* FFileExportTable = nullptr;
  TTableDst* FFileImportTable = nullptr;
  TTableDst* FCaptionTable = nullptr;
  TTableDst* FScriptTable = nullptr;
  std::unique_ptr<TSysComplexDomainDstData> FDefaultComplexDomain;
  std::unique_ptr<TCacheRowTable> FDefinitionRowCache;
  std::unique_ptr<TCacheRowTable> FGlobalRowCache;
  std::map<QString, std::unique_ptr<TFieldDst>> FHelperFields;
  std::map<qint64, std::unique_ptr<TOptionOrderInfo>> FOrderInfos;
  QHash<QString, QString> FRowAccessTexts;
  QHash<QString, bool> FRowAccess;
};

// Set while the descriptor is being freed: tables freed then keep their definitions.
bool IsDataBaseClosing();

// The condition text of saved filter settings that the select edit control sets; it replaces
// the condition of the saved-settings table while it is not blank.
QString GetSavedSettingsConditionText();
void SetSavedSettingsConditionText(const QString& text);

// The work context narrows the rows (so its table is read afresh), its key (empty without
// conditions), and whether it asks for a pivot by grain.
bool WorkContextAsksFreshData(TWorkContextAbs* workContext);
QString WorkContextKey(TWorkContextAbs* workContext);
bool WorkContextHasGainType(TWorkContextAbs* workContext);
