#pragma once
// The option manager: the controller that ties one component of a window (a grid in an option
// panel) to one option seen through one view. It owns the data model, builds the component,
// refreshes it (at once, or 700 ms after the last key typed into the search), composes the
// caption, row count and sync time its listeners show, finds the window's saved grid settings,
// and runs the record operations: add, edit with row locking, preview and group edit.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/WorkContext.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "filters/FilterResolver.h"
#include "filters/SystemFilter.h"
#include "foundation/Listeners.h"
#include "platform/PComponent.h"
#include "ui/IVelmora.h"
#include "views/GridContracts.h"
#include "views/GridPanel.h"

class QWidget;
class IPlaceable;
class TBrowsePanelDst;
class TAndCondition;
class TComponentLayoutData;
class TDataDefinition;
class TDataDefinitionList;
class TGridDst;
class TJsonValue;
class TLayoutForm;
class TOptionManagerAbs;
class TOptionComponentsList;
class TOptionPanel;
class TOptionPanelAbs;
class TActionMap;
class TOptionAction;
class TPOptionManagerInitData;
class TPTimer;
class TStandardFormEdit;
class TLayoutEdit;
class TSysActionDst;
class TSysOptionDst;
class TTableRowDstAbs;
class TTableDst;
class TComponentActions;
class TSearchOptionAction;
class TUniversalRow;
class TUniversalRows;

// The manager tells its description listeners (TDescriptionChangeListener) its caption as the
// title and, as descriptions, kind 0 the caption extra and detail, kind 1 the row count and kind
// 2 the sync time; its search listeners (TSearchStringChangeListener) every new search text.
// Kinds: 0 row added, 1 row edited, 2 row deleted, 3 data refreshed.
class TRowDataChangeListener : public TListenerObjectAbstract {
public:
  virtual void RowChanged(TOptionManagerAbs* manager, int kind) = 0;
};

// Runs a step of an event or timer handler: what it raises is shown, never passed on.
void RunGuarded(const std::function<void()>& step);

// Edit modes of a record operation.
enum class TEditMode {
  emAdd = 0,
  emEdit = 1,
  emReplace = 2,
  emCopy = 3,
  emGroupEdit = 4,
  emPreview = 5
};

// The filter resolver of a manager's view, as the manager and the browse settings see it; the
// filtering library makes it. Its saved filters and grouping order go into the browse settings
// under their own keys, which the factory reads back ("filters", "order_of_grouping").
class TFilterResolverAbs : public TPObject {
public:
  // The current saved filters; nil for none.
  virtual TJsonValue* GetFiltersJson() = 0;
  // The grouping order; nil for none.
  virtual TJsonValue* GetGroupingJson() = 0;
  // The view's filter-condition row; nil without one.
  virtual TJsonValue* GetFilterConditionRow() = 0;
  // The text of the chosen time grain; empty for none.
  virtual QString GetGrainTypeText() = 0;
  // A new row takes the values the resolver's linked conditions name; nothing by default.
  virtual void WriteLinkedData(TDataEditMap* values) { (void)values; }
  // The filtering library's resolver that holds the condition trees; nil for none.
  virtual TFilterResolver* GetConditionResolver() { return nullptr; }

  // "pivot_settings" of the filter-condition row; false without a resolver.
  static bool HasPivotSettings(TFilterResolverAbs* resolver);
  // Pivot settings with a "pivot_date_column_name".
  static bool HasPivotDateColumn(TFilterResolverAbs* resolver);
  // The member "pivot" the requests and the saved settings carry; nil without pivot settings.
  static std::unique_ptr<TJsonValue> GetPivotJson(TFilterResolverAbs* resolver);
};

// The descriptor asks whether a data model's rows come pivoted: its manager's resolver says.
class TOptionModelFilters : public IDataModelFilters {
public:
  bool HasPivotSettings(TPObject* dataModel) override;
};

// What every manager holds and answers; TOptionManager does the work.
class TOptionManagerAbs : public TPComponent, public IGridOptionManager {
public:
  TOptionManagerAbs();
  ~TOptionManagerAbs() override;

  // --- search and filters -----------------------------------------------------------------------
  virtual void SetSearchText(const QString& text);
  const QString& GetSearchText() const { return FSearchText; }
  virtual void ApplySearch() = 0;

  // --- set-up -----------------------------------------------------------------------------------
  void SetSettings(TJsonValue* settings) { FSettings = settings; }
  TJsonValue* GetSettings() const { return FSettings; }
  void SetOption(qint64 optionId);
  qint64 GetOptionId() override { return FOptionId; }
  TSysOptionDst* GetOptionDefinition() const { return FOption; }
  qint64 GetViewId() const { return FViewId; }
  virtual void SetLayoutRow(TComponentLayoutData* row);
  TComponentLayoutData* GetLayoutRow() const { return FLayoutRow; }
  void SetLayout(TLayoutForm* layout) { FLayout = layout; }
  TLayoutForm* GetLayout() const { return FLayout; }
  const QString& GetComponentName() const { return FComponentName; }
  void SetComponentName(const QString& name) { FComponentName = name; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  bool GetOwnReadOnly() const { return FReadOnly; }
  void SetMasterManager(TOptionManagerAbs* master) { FMasterManager = master; }
  // An embedded grid always has its action belt and its record actions, read-only aside.
  void AllowAllRecordActions() { FNoEditBelt = FNoEdit = FNoInsert = FNoDelete = false; }
  bool HasActionBelt() const { return !FNoEditBelt; }
  bool AllowsInsert() const { return !FNoInsert; }
  bool AllowsEdit() const { return !FNoEdit; }
  bool AllowsDelete() const { return !FNoDelete; }
  void SetHideTitle(bool hide) { FHideTitle = hide; }
  bool HidesTitle() const { return FHideTitle; }
  TOptionManagerAbs* GetMasterManager() const { return FMasterManager; }
  void SetBrowsePanel(TBrowsePanelDst* panel) { FBrowsePanel = panel; }
  TBrowsePanelDst* GetBrowsePanel() const { return FBrowsePanel; }
  TSysActionDst* GetSourceAction() const { return FSourceAction; }
  void SetEditFormId(qint64 id) { FEditFormId = id; }
  TCacheLayoutTable* GetLayoutCache() const { return FLayoutCache; }
  bool IsInEditLayout() const { return FInEditLayout; }
  bool IsLookupBrowse() const { return FLookupBrowse; }
  void SetLookupBrowse(bool lookup) { FLookupBrowse = lookup; }
  quint8 GetChoiceKind() const { return FChoiceKind; }
  bool IsChoiceMode() const { return FChoiceMode; }
  bool IsChooserMode() const { return FChooserMode; }
  void SetChooserMode(bool chooser) { FChooserMode = chooser; }
  const QString& GetSqlCondition() const { return FSqlCondition; }
  bool ShowsOnlyDeleted() const { return FOnlyDeleted; }

  // The virtual constructor: keeps the arguments and opens the model.
  virtual void CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                             const QString& captionText, TComponentLayoutData* row,
                             TSysActionDst* sourceAction, const QString& componentName,
                             qint64 viewId, qint64 editFormId, qint64 optionId);

  // --- component and model ----------------------------------------------------------------------
  virtual QWidget* CreateComponent(QWidget* parent, quint8 choiceKind, TJsonValue* settings) = 0;
  virtual void FreeComponent() = 0;
  virtual void OpenModel() = 0;
  virtual void RefreshComponent() = 0;
  virtual void Refresh() = 0;
  virtual bool IsRefreshPending() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsEditBlocked() = 0;
  virtual bool IsInsertBlocked() = 0;
  virtual bool IsDeleteBlocked() = 0;
  virtual qint64 GetEditFormId() = 0;
  virtual void GetSettingsJson(QString& text) = 0;
  virtual IPlaceable* GetPlaceable() = 0;
  TDataBaseModelDst* GetModel() const { return FModel.get(); }
  QWidget* GetComponent() const { return FComponent; }
  // The component's adapter; nullptr without a component.
  virtual IOptionComponent* GetOptionComponent() = 0;
  void SetActive(bool active);
  void BeginComponentUpdate();
  void EndComponentUpdate();

  // --- record operations ------------------------------------------------------------------------
  virtual bool AddRow() = 0;
  virtual bool EditRow() = 0;
  virtual void GroupEditRows() = 0;
  virtual bool UnlockRow(TTableRowDstAbs* row) = 0;
  virtual void PreviewRow() = 0;
  virtual void RunDefaultAction() = 0;
  // A detail row of the record open in this manager's edit window was written: cancelling that
  // window would no longer undo everything, so it may not be cancelled.
  virtual void BlockEditCancel() {}

  // --- caption and listeners --------------------------------------------------------------------
  void AddBrowseDescriptionListener(TDescriptionChangeListener* listener);
  void AddRowChangeLabelListener(TRowDataChangeListener* listener);
  void AddSearchStringListener(TSearchStringChangeListener* listener);
  void RemoveListener(TListenerObjectAbstract* listener);
  void NotifyRowChanged(int kind);
  // Listeners see the plain text; the kept caption gets " where …" and " USUNIĘTE".
  void SetCaption(const QString& text);
  void SetCaptionDetail(const QString& text);
  void SetShownDescription(const QString& text);
  const QString& GetCaption() const { return FCaption; }
  const QString& GetCaptionDetail() const { return FCaptionDetail; }
  const QString& GetCaptionExtra() const { return FCaptionExtra; }
  virtual void ShowRowCount(int count, int markedCount);
  void ShowSyncTime();

  // --- browse settings --------------------------------------------------------------------------
  void SetFilterResolver(std::unique_ptr<TFilterResolverAbs> resolver);
  TFilterResolverAbs* GetFilterResolver() const { return FFilterResolver.get(); }
  // The window's saved column settings are written back as they were read.
  void SetKeepColumns(bool keep) { FKeepColumns = keep; }
  bool KeepsColumns() const { return FKeepColumns; }
  // The user dismissed the information bar over the grid.
  void SetInfoBarDismissed(bool dismissed) { FInfoBarDismissed = dismissed; }
  bool IsInfoBarDismissed() const { return FInfoBarDismissed; }
  // The rows are filtered by the grid's column filter editors.
  bool IsSearchColumnMode() const;
  // The resolver's filter again, without asking: what the user changed in the saved filters.
  virtual bool ReapplyFilters() { return false; }

  // --- look-ups ---------------------------------------------------------------------------------
  // The window's saved entry of this component ("grids" of the settings), nil when none.
  TJsonValue* FindGridSettings() override;
  void EnsureGridSettings() override;
  // A lookup's drop-down.
  bool IsRelationList() override;
  // Whether an action definition of use type 496 belongs to this manager.
  bool MatchesLayoutEntry(TJsonValue* entry);
  // The browse definition id of a browse layout, else 0.
  qint64 GetBrowseId();
  bool ShowsBrowseDescription();
  bool IsBrowseMain();
  // The browse layout's flag for hiding rows marked "inactive"; false outside a browse layout.
  bool HidesInactiveRows();

  // IGridOptionManager
  QString GetOptionName() override;
  QString GetOptionTitle() override;
  bool ForbidsSorting() override { return FNoSort; }
  bool ForbidsColumnSettings() override { return FNoColumnManager; }
  void SaveBrowseSettings() override;

  // The text a row count is shown with ("<?$text.row_count?>" expanded).
  static QString RowCountText(int count, int markedCount);

protected:
  void TellCaption(TDescriptionChangeListener* listener);

  QString FSearchText;
  qint64 FOptionId = 0;
  qint64 FEditFormId = 0;
  qint64 FViewId = 0;
  TLayoutForm* FLayout = nullptr;
  TComponentLayoutData* FLayoutRow = nullptr;
  bool FReadOnly = false;
  QString FCaptionDetail;
  QString FCaptionExtra;
  QString FCaption;
  TJsonValue* FColumns = nullptr;
  bool FChooserMode = false;
  bool FNoEditBelt = false;
  bool FHideTitle = false;
  bool FChoiceMode = false;
  TCacheLayoutTable* FLayoutCache = nullptr;
  TPOptionManagerInitData* FInitData = nullptr;
  bool FLookupBrowse = false;
  quint8 FChoiceKind = 0;
  QString FComponentName;
  bool FNoColumnManager = false;
  bool FNoSort = false;
  TBrowsePanelDst* FBrowsePanel = nullptr;
  TSysOptionDst* FOption = nullptr;
  TSysActionDst* FSourceAction = nullptr;
  bool FNoEdit = false, FNoInsert = false, FNoDelete = false;
  TJsonValue* FSettings = nullptr;
  QPointer<QWidget> FComponent;
  std::unique_ptr<TDataBaseModelDst> FModel;
  TOptionManagerAbs* FMasterManager = nullptr;
  TListenerList FRowChangeListeners;
  TListenerList FDescriptionListeners;
  TListenerList FSearchListeners;
  QString FSqlCondition;
  bool FOnlyDeleted = false;
  bool FInEditLayout = false;
  bool FInCaption = false;
  std::unique_ptr<TFilterResolverAbs> FFilterResolver;
  bool FKeepColumns = false;
  bool FInfoBarDismissed = false;
};

class TOptionManager : public TOptionManagerAbs,
                       public IDataModelOwner,
                       public IEditBufferOwner,
                       public IContextWindow,
                       public IViewColumnsSource {
public:
  TOptionManager();
  ~TOptionManager() override;

  // The manager of an option in an edit window's layout: it never registers with the cache.
  void CreateInEditLayout(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                          const QString& captionText, TComponentLayoutData* row,
                          TSysActionDst* sourceAction, const QString& componentName, qint64 viewId,
                          qint64 editFormId, qint64 optionId);
  void CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                     const QString& captionText, TComponentLayoutData* row,
                     TSysActionDst* sourceAction, const QString& componentName, qint64 viewId,
                     qint64 editFormId, qint64 optionId) override;

  // --- component and model ----------------------------------------------------------------------
  QWidget* CreateComponent(QWidget* parent, quint8 choiceKind, TJsonValue* settings) override;
  void FreeComponent() override;
  void OpenModel() override;
  // The model's condition of its own (a calendar's period), kept for a model made later; set
  // before the model opens, the open reads no rows.
  void SetAdditionalCondition(const QString& condition);
  void RefreshComponent() override;
  void Refresh() override;
  IOptionComponent* GetOptionComponent() override;
  IPlaceable* GetPlaceable() override;
  TGridDst* GetGrid() const;
  TGridModelLink* GetGridLink() const { return FLink.get(); }
  void SetLayoutRow(TComponentLayoutData* row) override;
  // The grid's column-filter row; a layout row's "id_use_column_filter" 518 forces it on, 519 off.
  void SetExtraRowMode(bool on);
  bool GetExtraRowMode() const { return FExtraRow; }
  bool HasColumnFilters() override { return FExtraRow; }
  // A column filter changed: the rows are filtered again.
  void RefreshFilter() override;
  void SetGroupingView(bool grouping) { FGroupingView = grouping; }
  // The rows grouped by the column under the grid cursor in a tab of their own (Ctrl+G); a
  // grouping view groups nothing further.
  void OpenGroupBrowse() override;
  bool IsGroupingView() const { return FGroupingView; }

  // --- search -----------------------------------------------------------------------------------
  void SetSearchText(const QString& text) override;
  void ApplySearch() override;
  bool ShouldDelayRefresh();
  // The search waits for a quiet moment only in a browse (not a look-up's): always before the
  // first grid data (rows −1), else with no rows or more than 99 unless forced.
  static bool DelaysRefresh(bool browseLayout, bool lookupBrowse, int rows, bool force);
  void OnRefreshTimer(bool fromTimer);
  bool IsRefreshPending() override;
  void CancelDelayedRefresh();
  // Backspace removes, Escape empties, a leading space is ignored, anything else is appended.
  void TypeSearchKey(QChar character);
  // The key as a command (action categories, Ctrl+R, search text); true when it was taken.
  bool HandleShortcut(Word key, TShiftState shift);
  void ShowRowCount(int count, int markedCount) override;
  // Milliseconds of quiet after the last key before a large grid refreshes.
  static int RefreshDelay;
  // The action category a key runs: "edit", "add", … ; empty for none.
  static QString KeyCategory(Word key, TShiftState shift);
  // Told the action category of a key instead of running it, when set.
  std::function<void(const QString& category)> OnActionCategory;
  // A component without an action panel runs the category's first action.
  void RunCategoryWithoutPanel(const QString& category);
  // Gathers the action definitions and hands the sorted actions to the component.
  virtual void CollectActionDefinitions();
  // Every entry of the map to the component, per category in map order.
  void ShowActionsInComponent(const TActionMap& map);
  // The component's category entry; nothing for a nil entry.
  void AddActionItem(const QString& category, TOptionAction* entry, bool inBar);
  // The option panel the manager made; nil without one.
  TOptionPanelAbs* GetOptionPanel() const;
  // The action panel's kind: 5 without an edit belt, else the manager's own kind when set, else
  // 2 for a window's sub-component or no option, else 1.
  quint8 GetActionPanelKind();
  quint8 PanelKind = 0;
  // The actions the component offers, per category; nil before they were collected.
  TComponentActions* GetComponentActions() const { return FComponentActions.get(); }
  // The grid's row menu of these actions, when the program installed its maker.
  std::unique_ptr<IGridActionsMenu> CreateActionsMenu() override;

  // --- queries ----------------------------------------------------------------------------------
  bool IsReadOnly() override;
  bool IsEditBlocked() override;
  bool IsInsertBlocked() override;
  bool IsDeleteBlocked() override;
  qint64 GetEditFormId() override;
  // IEditBufferOwner: the defaults' text variables see the buffer's act row ("$actrow") and this
  // manager (its master's row "$parentrow", its filters).
  QString ExpandText(const QString& text, TTableRowDstAbs* actRow) override;
  void GetSettingsJson(QString& text) override;
  TJsonValue* GetColumnsJson();
  // IViewColumnsSource: the view filter builds the grid data's columns from these, the user's
  // grid settings included, so that the grid applies nothing of them a second time.
  TJsonValue* GetViewColumnsJson() override { return GetColumnsJson(); }
  TJsonValue* GetViewGridSettings() override { return FindGridSettings(); }
  bool HidesInactiveRows() override { return TOptionManagerAbs::HidesInactiveRows(); }
  bool ShowsRelationList() override { return IsRelationList(); }
  // The layout row's "field_relation_to_show" when it has items, else the option's; nil for a
  // choice list without a layout row.
  TJsonValue* GetRelationFieldsJson() override;
  virtual bool CanNotifyMaster() { return true; }
  TDataDefinitionList* GetFieldDefinitions();

  // --- filter conditions ------------------------------------------------------------------------
  // Takes over a resolve: its request conditions go with every select (as condition JSON and as
  // the where text of their server part) and their description is the caption's detail; its
  // client conditions narrow the model's rows. Not silent, the rows are read again when the
  // result asks for it or its conditions belong to the server. Nothing for a cancelled result.
  virtual void ApplyResolver(TFilterResolverAbs* resolver, const TFilterResolveResult& result,
                             bool silent);
  // Resolves the view's filter again (asking the user when told) and reads the rows again only
  // when the saved filters or what the selects carry changed; a cancel changes nothing. False
  // without a resolver.
  bool ReapplyResolver(bool ask);
  bool ReapplyFilters() override { return ReapplyResolver(false); }
  // The request conditions the selects carry; nil for none (not owned: the resolver's).
  TAndCondition* GetShownConditions() const { return FShownConditions; }
  // The where text of their server part, their JSON and their keyed text; empty for none.
  QString ShownWhereText();
  QString ShownConditionJson();
  QString ShownConditionKey();

  // --- record operations ------------------------------------------------------------------------
  bool AddRow() override;
  bool AddRowWithSource(TTableRowDstAbs* row);
  // The row whose values the defaults of the next added row may name ("$actrow").
  void SetSourceRow(TTableRowDstAbs* row) { FSourceRow = row; }
  // Adds a row from a buffer the caller prepared and keeps; true when it was saved.
  bool RunAddItem(TDataEditManager* buffer);
  bool EditRow() override;
  void EditGivenRow(TTableRowDstAbs* row);
  void GroupEditRows() override;
  // Unlocks the row; a refused unlock is shown. True.
  bool UnlockRow(TTableRowDstAbs* row) override;
  void PreviewRow() override;
  void RunDefaultAction() override;
  void BlockEditCancel() override;
  bool SaveEditedRow();
  // 1 confirmed, 3 when the window could not be prepared, anything else not confirmed.
  int ShowEditWindow();
  // False, with no window left, when the window could not be built or a required value the
  // buffer asked for was not given.
  bool PrepareEditWindow();
  void CloseEditWindow();
  bool CloseEditWindowHook() {
    CloseEditWindow();
    return true;
  }
  // The edit buffer of the act row (re-read and locked); false when none could be made.
  bool PrepareEditBuffer(bool paymentsOnly);
  // The master's option scripts of the field this manager shows (change and row change), when
  // the master's record is open in its edit window.
  void RunMasterScripts();
  // The master's act row id and option; 0 and nil without a master.
  qint64 GetMasterRowId();
  TSysOptionDstAbs* GetMasterOption();
  // A new row's state starts without the id the server gives it on insert.
  void SetNewRowState(bool state) {
    if (state && !FNewRowState) FNewRowId = 0;
    FNewRowState = state;
  }
  // The field of the master's record whose rows this manager shows; nil for none.
  virtual TDataDefinition* GetFieldDefinition() const { return nullptr; }
  // From the conditions text, the conditions about the field (title in lower case), which are
  // taken out of the text; the value is what the first of them compares with.
  static QString ExtractConditionText(const QString& fieldTitle, QString& conditions,
                                      QString& value);
  // The row the designed edit form's caption comes from (a row of the system constants); 0 for
  // the form's own title.
  qint64 CaptionRowId = 0;
  // The buffer of the row re-read and locked; nil when the row may not be edited, is gone or
  // its lock was refused.
  std::unique_ptr<TDataEditManager> CreateEditBufferForRow(TTableRowDstAbs* row, bool paymentsOnly);
  bool UsesRowLocking();
  bool NeedsRowLock(TTableRowDstAbs* row);
  bool CanModifyRow(TTableRowDstAbs* row);
  static QString DescribeRowLock(TTableRowDstAbs* row);
  bool CheckActRowVisible(bool& askAgain, bool goToRow);
  // Whether the row still passes the window's filters; when not, the user is asked whether to
  // edit it again (askAgain).
  bool AskEditInvisibleRow(TTableRowDstAbs* row, bool& askAgain);
  void SetEditCaption(TEditMode mode);
  const QString& GetEditCaption() const { return FEditCaption; }
  TDataEditManager* GetEditBufferNow() const { return FEditBuffer.get(); }
  TStandardFormEdit* GetEditWindow() const { return FEditWindow.get(); }
  static QString GetPositionWord(int count);
  // The edit and preview actions run by the default action.
  TSysActionDst* EditAction = nullptr;
  TSysActionDst* PreviewAction = nullptr;

  // IDataModelOwner
  bool IsBrowseLayout() override;
  bool HasEditBuffer() override { return FEditBuffer != nullptr; }
  bool IsEnteringNewRow() override { return FNewRowState; }
  // The id the server gave the new row while it is still being entered; 0 before.
  qint64 NewRowId() override { return FNewRowState ? FNewRowId : 0; }
  void SetNewRowId(qint64 id) override { FNewRowId = id; }
  bool HasRelations() override;
  TComponentLayoutData* LayoutComponentRow() override { return FLayoutRow; }
  void Rebuild() override { RefreshComponent(); }
  void RebuildGridPanel() override;
  bool IsMainManager() override { return true; }
  bool HasComponent() override { return FComponent != nullptr; }
  qint64 OptionId() override { return FOptionId; }
  qint64 ViewId() override { return FViewId; }
  QString ManagerName() override { return FComponentName; }
  TJsonValue* UserSettings() override { return FSettings; }
  void SetCaptionDetail(const QString& detail) override {
    TOptionManagerAbs::SetCaptionDetail(detail);
  }
  void SelectedCountChanged(int count) override;
  bool CurrentMonthDefault() override;
  qint64 BrowseDefinitionId() override { return GetBrowseId(); }
  TJsonValue* ColumnsLayout() override { return GetColumnsJson(); }
  bool IsActRowEdited() override { return FEditWindowFlag; }
  void GridDataBuilt(TGridDataAbs* gridData) override;
  void ReloadTable(TTableDst* table) override;
  TPObject* AsOptionManager() override { return this; }
  TDataEditManager* GetEditBuffer() override { return FEditBuffer.get(); }
  TDataBaseModelDst* GetModel() override { return FModel.get(); }
  // The record or browse whose current row this manager follows: its master.
  IDataModelOwner* GetParentOwner() override;
  bool HasPendingNewRow() override { return FNewRowState; }
  void ResetNewRowState() override { FNewRowState = false; }
  // The model's last update found every value empty (group edit then copies no sub-table row).
  void SetEmptySave(bool empty) override { FEmptySave = empty; }
  bool HasEmptySave() const { return FEmptySave; }
  TCacheLayoutTable* GetLayoutCache() override { return FLayoutCache; }
  bool NeedsRowLock() override;
  std::unique_ptr<TWorkContextAbs> CreateWorkContext() override;
  QString SelectUserData() override;
  QString SelectWhereText() override;
  // The manager of an option value of the record being edited.
  ISubOptionManager* FindSubManager(TDataDstAbs* value) override;

  // IContextWindow
  QString OptionName() override { return GetOptionName(); }
  bool HasDataModel() override { return FModel != nullptr; }
  QString ActRowJson() override;
  quint8 ActionUseType() override { return FUseType; }
  bool HasActionColumn() override { return false; }
  QString ActionColumnName() override { return QString(); }
  QString ActionColumnTitle() override { return QString(); }
  bool HasSelection() override;
  // Each marked line's stored row with detail data, else the values the line shows.
  QString SelectedRowsJson(bool detailData) override;
  // Whether the lines are rows the server keeps: not a sub-table's, not a live option's, not
  // those of a view without detail data.
  bool ShowsDetailData() override;
  IContextWindow* ConditionWindow() override { return nullptr; }
  QString FilterConditionJson() override { return ShownConditionJson(); }
  QString FilterConditionText() override { return ShownConditionKey(); }
  QString MasterListenerConditionJson() override { return QString(); }
  QString MasterListenerConditionText() override { return QString(); }
  // A detail's select narrowed to its masters' current values.
  QString MasterRelationConditionJson() override;
  QString MasterConditionText() override;
  bool NarrowsSelectByMasters();
  QString ColumnIdText() override { return QString(); }
  // The resolver's "pivot" object; empty without pivot settings.
  QString PivotJson() override;
  QString FirstComponentJson() override { return QString(); }
  QString SecondComponentJson() override { return QString(); }
  IContextWindow* ParentWindow() override { return nullptr; }
  bool HasOpenEditBuffer() override { return FEditBuffer != nullptr; }
  QString EditedDataJson() override { return QString(); }
  qint64 EditedRowId() override { return 0; }
  QString EditedOptionName() override { return QString(); }
  QList<IContextWindow*> LayoutWindows() override { return {}; }
  QString ShowActionDataJson() override { return QString(); }

  // The use type of the action run on the manager (the work context reads it).
  void SetUseType(quint8 useType) { FUseType = useType; }

  // --- the search box -------------------------------------------------------------------------
  // The search box on the action panel (none on a row panel's header); its key target is the
  // grid. The panel owns it.
  void CreateSearchAction();
  TSearchOptionAction* GetSearchAction() const { return FSearchAction; }
  // The search action is going: the manager no longer shows its text or count there.
  void DetachSearchAction(TSearchOptionAction* action);

  // --- rows from universal-rows JSON ----------------------------------------------------------
  // A new row still being entered in the grid is saved first; false when it could not be.
  bool FinishPendingNewRow();
  // One universal row as a new row (or, replacing, into the act row) with its child rows,
  // through the edit window when shown; adjust makes it a correction of the item's row. True
  // when it was saved.
  bool InsertFromUniversalRow(TUniversalRow* item, bool showWindow, bool replace,
                              TSysOptionDstAbs* parentOption, qint64 parentRowId, bool adjust);
  // The child rows, each as a row of its own option naming the act row as its parent; true.
  bool InsertChildRows(TUniversalRows* childRows, bool adjust);
  // A correction of the document chosen in the one-field choice window (choice kinds 1 and 2).
  virtual void AddFromChosenRow(quint8 choiceKind);
  // The act row with its child rows as a new row.
  virtual void CopyRow();
  // The clipboard's rows as new rows; several after one question.
  virtual void PasteRows();
  // The clipboard's one row over the act row.
  virtual void ReplaceRowFromClipboard();

protected:
  std::unique_ptr<TDataEditManager> NewBuffer(bool newRow);
  // The option's edit scripts of the kind (6 as the window opens, 7 before the save).
  void RunBufferScripts(int type);
  // The enclosing panel is disabled while the edit window is open, and enabled again after.
  void SuspendParentPanel();
  void ResumeParentPanel();
  // The common set-up of a buffer, for a row of the master in an adjust state too.
  void TakeMasterAdjustInfo(TDataEditManager* buffer);
  // The sound parts after a confirmed add: scripts, save, listeners, visibility, the master.
  // A new row in the edit buffer takes its masters' and linked values, its add scripts and the
  // window; true when it was saved.
  bool ShowNewRow(bool& editAfter, bool goToVisibleRow);
  bool SaveAddedRow(bool& editAfter, bool goToVisibleRow);
  // A confirmed detail save tells the master.
  void NotifyMasterOfSave();
  // The designed form's sub-title, its text variables against the edited record.
  QString ExpandRowTitle(const QString& text);
  // The fixed look-up of one built-in option pair.
  void ApplyEconomicEventRule();
  // What group edit writes of one value of the group buffer into a marked row's buffer.
  static void CopyGroupValue(TDataDstAbs* value, TDataEditManager* rowBuffer);

  QString FWindowCaption;
  QString FEditCaption;
  QString FAdditionalCondition;
  std::unique_ptr<IPlaceable> FPlaceable;
  std::unique_ptr<TGridModelLink> FLink;
  std::unique_ptr<TDataEditManager> FEditBuffer;
  std::unique_ptr<TStandardFormEdit> FEditWindow;
  std::unique_ptr<TLayoutEdit> FEditLayout;
  bool FNewRowState = false;
  qint64 FNewRowId = 0;
  TTableRowDstAbs* FSourceRow = nullptr;
  std::unique_ptr<TPTimer> FRefreshTimer;
  bool FForceRefresh = false;
  bool FExtraRow = false;
  bool FGroupingView = false;
  bool FSaving = false;
  bool FEmptySave = false;
  quint8 FUseType = 0;
  QPointer<QWidget> FSuspendedPanel;
  QPointer<QWidget> FRememberedControl;
  bool FGridDataBuilding = false;
  // An edited row's window is open: the act row may not move.
  bool FEditWindowFlag = false;
  std::unique_ptr<TDataDefinitionList> FDefinitions;
  std::unique_ptr<TComponentActions> FComponentActions;
  // The last applied resolve's trees, the resolver's: a successful resolve replaces both.
  TAndCondition* FClientConditions = nullptr;
  TAndCondition* FShownConditions = nullptr;
  // Not owned: the action panel frees it, and it tells the manager first.
  TSearchOptionAction* FSearchAction = nullptr;
};
