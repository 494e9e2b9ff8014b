/*
 * Runs one list of an option's rows, from opening its database model to showing the rows in a grid
 * panel and telling listeners the title, row count and description. CreateManager stores the ids,
 * layout flags and conditions and then opens the model; CreateComponent needs that model and
 * builds the panel and the link between grid and data. Search text, filters and masters' values
 * narrow the rows by two routes: RefreshComponent rebuilds the grid from the model, while Refresh
 * first has the model refresh itself. The base manager keeps the state shared by both, such as the
 * option, the layout row, the settings and the listener lists, and the derived one adds the panel,
 * the link, the search timer and the keyboard handling.
 */
#include "options/OptionManager.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/MasterDetail.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelParts.h"
#include "editing/OptionValues.h"
#include "editing/ParserTextVariable.h"
#include "filters/CompoundConditions.h"
#include "forms/EditComponentAbs.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "forms/LayoutForm.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "options/ActionMap.h"
#include "options/Browse.h"
#include "options/FilterRowLink.h"
#include "options/ManagerAdapters.h"
#include "options/OptionPanels.h"
#include "options/PredefinedActions.h"
#include "options/PredefinedContracts.h"
#include "options/SearchAction.h"
#include "platform/PException.h"
#include "views/ColumnSettings.h"
#include "views/GridMain.h"

int GridDataAbsRowCount(TDataBaseModelDst* model);

namespace {

// Listeners may leave while being told.
template <typename T, typename F>
void TellAll(const TListenerList& list, F tell) {
  // The loop runs over its own copy of the list, and Contains is asked again just before each
  // call. A listener that an earlier one unregistered during the round is skipped before its
  // pointer is cast or used, and one registered during the round is first told in the next.
  const QList<TListenerObjectAbstract*> items = list.Items();
  for (TListenerObjectAbstract* item : items)
    if (list.Contains(item))
      if (auto* listener = dynamic_cast<T*>(item)) tell(listener);
}

// A missing object and a missing member both read as an empty text, so callers can chain lookups
// without testing for null first.
QString MemberText(TJsonValue* json, const char* key) {
  TJsonValue* child = json ? json->FindChild(QLatin1String(key)) : nullptr;
  return child ? child->GetString() : QString();
}

// Text that is not a whole decimal number gives 0, which callers take as "no id": "12" gives 12,
// while "12a" and an absent member both give 0.
qint64 MemberId(TJsonValue* json, const char* key) {
  bool ok = false;
  const qint64 value = MemberText(json, key).toLongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

// The delayed search refresh runs through this, so a failure there ends as a message to the user
// instead of an exception leaving the timer's callback.
void RunGuarded(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // The chain is taken while the exception is still being handled, because
    // std::current_exception gives nothing once the catch block is left. Only the first link's
    // message is shown, or an empty text when the chain has no links.
    const QList<TExceptionLink> chain = ExceptionChain(std::current_exception());
    try {
      ShowError(chain.isEmpty() ? QString() : chain.first().message);
    } catch (...) {
      // Nothing more can be told.
    }
  }
}

// --- TFilterResolverAbs --------------------------------------------------------------------------

bool TFilterResolverAbs::HasPivotSettings(TFilterResolverAbs* resolver) {
  // Both a missing resolver and a missing condition row answer false. The two methods below count
  // on this: once the answer is true, they use the resolver and its row without testing them
  // again.
  TJsonValue* row = resolver ? resolver->GetFilterConditionRow() : nullptr;
  return row && row->GetChildBoolean(QStringLiteral("pivot_settings"));
}

// Walks from the model to its owner and on to the owner's manager. A model of another kind,
// without an owner, or with an owner that has no such manager counts as having no pivot.
bool TOptionModelFilters::HasPivotSettings(TPObject* dataModel) {
  auto* model = dynamic_cast<TDataBaseModelDst*>(dataModel);
  IDataModelOwner* owner = model ? model->GetOwner() : nullptr;
  auto* manager = owner ? dynamic_cast<TOptionManagerAbs*>(owner->AsOptionManager()) : nullptr;
  return manager && TFilterResolverAbs::HasPivotSettings(manager->GetFilterResolver());
}

bool TFilterResolverAbs::HasPivotDateColumn(TFilterResolverAbs* resolver) {
  // The order of the two tests matters: the row is read only after HasPivotSettings has shown that
  // it exists.
  return HasPivotSettings(resolver) &&
         !resolver->GetFilterConditionRow()
              ->GetChildString(QStringLiteral("pivot_date_column_name"))
              .isEmpty();
}

// Null means that there is no pivot at all, which PivotJson turns into an empty text. The value
// column is fixed here; the grain goes along only with a date column, so a pivot without one
// carries a single member.
std::unique_ptr<TJsonValue> TFilterResolverAbs::GetPivotJson(TFilterResolverAbs* resolver) {
  if (!HasPivotSettings(resolver)) return nullptr;
  auto pivot = PMake<TJsonValue>();
  pivot->SetKey(QStringLiteral("pivot"));
  pivot->SetChildString(QStringLiteral("value_column_name"), QStringLiteral("net_value"));
  if (HasPivotDateColumn(resolver)) {
    pivot->SetChildString(QStringLiteral("grain_type"), resolver->GetGrainTypeText());
    pivot->SetChildString(QStringLiteral("pivot_date_column_name"),
                          resolver->GetFilterConditionRow()->GetChildString(
                              QStringLiteral("pivot_date_column_name")));
  }
  return pivot;
}

// --- TOptionManagerAbs ---------------------------------------------------------------------------

TOptionManagerAbs::TOptionManagerAbs() : TPComponent(nullptr) {}

TOptionManagerAbs::~TOptionManagerAbs() = default;

// The manager takes the resolver over. It has to be set before CreateManager for its conditions to
// reach the model in time for the first rows.
void TOptionManagerAbs::SetFilterResolver(std::unique_ptr<TFilterResolverAbs> resolver) {
  FFilterResolver = std::move(resolver);
}

// Either source is enough: the column search filter being active, or a single active edit in the
// filter row.
bool TOptionManagerAbs::IsSearchColumnMode() const {
  if (!FModel) return false;
  TModelFilterAbs* filter = FModel->GetFilter(TModelFilterKind::fkColumnSearch);
  if (filter && filter->IsActive()) return true;
  TModelFilterRow& row = FModel->FilterRow();
  for (int i = 0; i < row.EditCount(); ++i)
    if (row.EditAt(i)->IsActive()) return true;
  return false;
}

// FSearchText is set before anything else, because ApplySearch takes no argument and reads the
// text from that field. Listeners hear the new text before the rows are searched with it.
void TOptionManagerAbs::SetSearchText(const QString& text) {
  FSearchText = text;
  TellAll<TSearchStringChangeListener>(FSearchListeners, [&](TSearchStringChangeListener* l) {
    l->SearchStringChanged(nullptr, text);
  });
  ApplySearch();
}

// An id of 0, or no database descriptor yet, leaves FOption null while the id is still stored.
// That is a normal state, so the queries on the option test it before each use.
void TOptionManagerAbs::SetOption(qint64 optionId) {
  FOptionId = optionId;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  FOption = descriptor && optionId ? descriptor->GetSysOption(optionId) : nullptr;
}

void TOptionManagerAbs::SetLayoutRow(TComponentLayoutData* row) {
  // A null row or the row already set changes nothing, so the flags and columns of the earlier row
  // stay in force.
  if (!row || row == FLayoutRow) return;
  FLayoutRow = row;
  if (FModel)
    if (TModelFilterAbs* filter = FModel->GetSystemFilter()) filter->SetDirty(true);
  FColumns = row->GetColumns();
  FNoEditBelt = row->NoEditBelt;
  FNoInsert = row->NoInsertActions;
  FNoEdit = row->NoEditActions;
  FNoDelete = row->NoDeleteActions;
  FHideTitle = row->HideTitle;
  // These two members are read as text: exactly "1" or "true" turns them on, while "True", "yes"
  // or a missing member leaves them off.
  FNoColumnManager = MemberText(row, "no_column_manager") == QLatin1String("1") ||
                     MemberText(row, "no_column_manager") == QLatin1String("true");
  FNoSort = MemberText(row, "no_sortable") == QLatin1String("1") ||
            MemberText(row, "no_sortable") == QLatin1String("true");
}

// Everything the model is created from is stored before OpenModel at the end, since the SQL
// condition and the deleted-only flag are handed to the model when it is made. Values set after
// this call would need another way into the model.
void TOptionManagerAbs::CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                                      const QString& captionText, TComponentLayoutData* row,
                                      TSysActionDst* sourceAction, const QString& componentName,
                                      qint64 viewId, qint64 editFormId, qint64 optionId) {
  (void)captionText;
  if (initData) FInitData = initData;
  FLayoutCache = cache;
  FMasterManager = nullptr;
  // A layout row set earlier wins over the one passed in. The row given here is only used when
  // there is none yet.
  if (!FLayoutRow) SetLayoutRow(row);
  SetOption(optionId);
  FViewId = viewId;
  FEditFormId = editFormId;
  FComponentName = componentName;
  FSourceAction = sourceAction;
  // Without a source action the SQL condition and the deleted-only flag keep the values they had.
  if (sourceAction) {
    FSqlCondition = MemberText(sourceAction, "sql_where");
    const QString deleted = MemberText(sourceAction, "show_only_deleted");
    FOnlyDeleted = deleted == QLatin1String("1") || deleted == QLatin1String("true");
  }
  OpenModel();
}

void TOptionManagerAbs::SetActive(bool active) {
  if (IOptionComponent* component = GetOptionComponent()) component->SetActive(active);
}

// Each call has to be paired with EndComponentUpdate, also when the work in between throws;
// Refresh and RefreshComponent both end the update before they pass the exception on.
void TOptionManagerAbs::BeginComponentUpdate() {
  if (IOptionComponent* component = GetOptionComponent()) component->BeginUpdate();
}

void TOptionManagerAbs::EndComponentUpdate() {
  if (IOptionComponent* component = GetOptionComponent()) component->EndUpdate();
}

// A new listener is brought up to date at once instead of waiting for the next change. The second
// argument of DescriptionChanged tells the parts apart: 0 is the description, 1 the row count and
// 2 the sync time. The count is left out while the model has no grid data.
void TOptionManagerAbs::AddBrowseDescriptionListener(TDescriptionChangeListener* listener) {
  if (!listener) return;
  FDescriptionListeners.RegisterListener(listener);
  listener->TitleChanged(nullptr, FCaption);
  listener->DescriptionChanged(nullptr, 0, FCaptionExtra, FCaptionDetail);
  ShowSyncTime();
  if (GridDataAbsRowCount(FModel.get()) >= 0) ShowRowCount(GridDataAbsRowCount(FModel.get()), 0);
}

void TOptionManagerAbs::AddRowChangeLabelListener(TRowDataChangeListener* listener) {
  if (listener) FRowChangeListeners.RegisterListener(listener);
}

void TOptionManagerAbs::AddSearchStringListener(TSearchStringChangeListener* listener) {
  if (listener) FSearchListeners.RegisterListener(listener);
}

// All three lists are tried, because one object may listen for several kinds of change and the
// caller does not say which.
void TOptionManagerAbs::RemoveListener(TListenerObjectAbstract* listener) {
  FRowChangeListeners.UnRegisterListener(listener);
  FDescriptionListeners.UnRegisterListener(listener);
  FSearchListeners.UnRegisterListener(listener);
}

void TOptionManagerAbs::NotifyRowChanged(int kind) {
  TellAll<TRowDataChangeListener>(FRowChangeListeners,
                                  [&](TRowDataChangeListener* l) { l->RowChanged(this, kind); });
}

void TOptionManagerAbs::TellCaption(TDescriptionChangeListener* listener) {
  listener->TitleChanged(nullptr, FCaption);
  listener->DescriptionChanged(nullptr, 0, FCaptionExtra, FCaptionDetail);
}

void TOptionManagerAbs::SetCaption(const QString& text) {
  FCaption = text;
  TellAll<TDescriptionChangeListener>(FDescriptionListeners,
                                      [&](TDescriptionChangeListener* l) { TellCaption(l); });
  if (!FSqlCondition.isEmpty()) FCaption += QStringLiteral(" where ") + FSqlCondition;
  if (FOnlyDeleted) FCaption += QStringLiteral(" USUNIĘTE");
}

// The text goes into FCaptionExtra, the first of the two texts in DescriptionChanged. The other
// one, FCaptionDetail, is filled by SetShownDescription, so the two setters do not overwrite each
// other.
void TOptionManagerAbs::SetCaptionDetail(const QString& text) {
  FCaptionExtra = text;
  try {
    TellAll<TDescriptionChangeListener>(FDescriptionListeners,
                                        [&](TDescriptionChangeListener* l) { TellCaption(l); });
  } catch (...) {
    // A listener's failure does not stop the caption.
  }
}

void TOptionManagerAbs::SetShownDescription(const QString& text) {
  FCaptionDetail = text;
  try {
    TellAll<TDescriptionChangeListener>(FDescriptionListeners,
                                        [&](TDescriptionChangeListener* l) { TellCaption(l); });
  } catch (...) {}
}

QString TOptionManagerAbs::RowCountText(int count, int markedCount) {
  QString prefix;
  try {
    // The word before the number comes from a text variable. If expanding it fails, the count is
    // still shown, only without the word.
    prefix = TParserTextVariable::ExpandTextVariables(QStringLiteral("<?$text.row_count?>"),
                                                      TTextVariableContext());
  } catch (...) {
    prefix.clear();
  }
  QString text = prefix + u' ' + QString::number(count);
  // The marked rows are added only when there are some: 25 rows with 3 marked end in "25 (3)", and
  // with none marked in "25".
  if (markedCount > 0) text += QStringLiteral(" (") + QString::number(markedCount) + u')';
  return text;
}

void TOptionManagerAbs::ShowRowCount(int count, int markedCount) {
  const QString text = RowCountText(count, markedCount);
  TellAll<TDescriptionChangeListener>(FDescriptionListeners, [&](TDescriptionChangeListener* l) {
    l->DescriptionChanged(nullptr, 1, text, QString());
  });
}

void TOptionManagerAbs::ShowSyncTime() {
  // Only an option that is a register or shows a sync time has this part of the title. For others,
  // and without an option, the listeners hear nothing about it.
  if (!FOption || (!FOption->IsRegister() && !FOption->ShowsSynchTime())) return;
  // The server reports no sync time yet: the listeners are told there is none.
  TellAll<TDescriptionChangeListener>(FDescriptionListeners, [&](TDescriptionChangeListener* l) {
    l->DescriptionChanged(nullptr, 2, QString(), QString());
  });
}

// Option, view and component name must all match, as one settings tree can hold entries for
// several components. An entry without an id reads as 0 and so matches only a manager whose own id
// is 0. The result still belongs to the settings tree.
TJsonValue* TOptionManagerAbs::FindGridSettings() {
  TJsonValue* grids = FSettings ? FSettings->FindChild(QStringLiteral("grids")) : nullptr;
  if (!grids) return nullptr;
  for (int i = 0; i < grids->Count(); ++i) {
    TJsonValue* item = grids->GetItem(i);
    if (MemberId(item, "id_sys_option") == FOptionId && MemberId(item, "id_sys_view") == FViewId &&
        MemberText(item, "name") == FComponentName)
      return item;
  }
  return nullptr;
}

// Looks before adding, so repeated calls do not pile up entries. The three members written here
// are the same ones FindGridSettings compares; if one side changes, the other must follow, or a
// new entry would be added on every call.
void TOptionManagerAbs::EnsureGridSettings() {
  if (!FSettings || FindGridSettings()) return;
  TJsonValue* grids = EnsureArrayMember(FSettings, QStringLiteral("grids"));
  TJsonValue* entry = grids->NewChild(QStringLiteral("newrow"));
  entry->SetKind(TJsonKind::jkObject);
  grids->AddItem(entry);
  entry->GetOrAddChild(QStringLiteral("id_sys_option"))->SetInt64(FOptionId);
  entry->GetOrAddChild(QStringLiteral("id_sys_view"))->SetInt64(FViewId);
  entry->SetChildString(QStringLiteral("name"), FComponentName);
}

bool TOptionManagerAbs::IsRelationList() {
  auto* browse = dynamic_cast<TLayoutBrowse*>(FLayout);
  return browse && (browse->LookupMode == 1 || browse->LookupMode == 2);
}

// The browse id decides first and the form id is looked at only when the entry has no browse id.
// An entry with neither fits every manager; one with either id must also carry this component's
// name.
bool TOptionManagerAbs::MatchesLayoutEntry(TJsonValue* entry) {
  const qint64 browseId = MemberId(entry, "id_sys_browse");
  if (browseId != 0)
    return browseId == GetBrowseId() && MemberText(entry, "component_name") == FComponentName;
  const qint64 formId = MemberId(entry, "id_sys_edit_form");
  if (formId == 0) return true;
  return formId == GetEditFormId() && MemberText(entry, "component_name") == FComponentName;
}

qint64 TOptionManagerAbs::GetBrowseId() {
  auto* browse = dynamic_cast<TLayoutBrowse*>(FLayout);
  return browse ? browse->GetBrowseId() : 0;
}

bool TOptionManagerAbs::ShowsBrowseDescription() { return true; }

bool TOptionManagerAbs::HidesInactiveRows() {
  auto* browse = dynamic_cast<TLayoutBrowse*>(FLayout);
  return browse && browse->HideInactiveRows;
}

bool TOptionManagerAbs::IsBrowseMain() {
  return dynamic_cast<TLayoutBrowse*>(FLayout) && FLayout->MainManager == this;
}

QString TOptionManagerAbs::GetOptionName() {
  return FOption ? FOption->GetOptionName() : QString();
}

QString TOptionManagerAbs::GetOptionTitle() { return FOption ? FOption->GetTitle() : QString(); }

void TOptionManagerAbs::SaveBrowseSettings() {
  if (FBrowsePanel) FBrowsePanel->SaveSet();
}

void TOptionManager::OpenGroupBrowse() {
  if (FGroupingView) return;
  Service<IPredefinedPrograms>().OpenGroupBrowse(this);
}

// Returns -1 when there is no model or no grid data, which keeps that state apart from a built
// grid with 0 rows. Some callers skip the title on -1, others show it as 0.
int GridDataAbsRowCount(TDataBaseModelDst* model) {
  TGridDataAbs* grid = model ? model->GetGridData() : nullptr;
  return grid ? grid->GetRowCount() : -1;
}

// --- TOptionManager ------------------------------------------------------------------------------

int TOptionManager::RefreshDelay = 700;

TOptionManager::TOptionManager() = default;

TOptionManager::~TOptionManager() {
  // The timer goes first, because its callback holds a pointer to this manager and would otherwise
  // still be able to fire into a half-destroyed object.
  if (FRefreshTimer) FRefreshTimer->CancelTaskTimer();
  try {
    CloseEditWindow();
  } catch (...) {
    // Nothing leaves a destructor; the window went all the same, its settings unwritten.
  }
  // The buffer's option values follow this manager's model: they go before it.
  FEditBuffer.reset();
  // The link stays alive until the panel is gone, but is blocked from building while the panel is
  // taken apart.
  if (FLink) FLink->BuildBlocked = true;
  FreeComponent();
  // A search box that outlives the component no longer reaches this manager.
  DetachSearchAction(FSearchAction);
  // The layout may still hold the placeable: it no longer reaches this manager.
  if (auto* placeable = dynamic_cast<TOptionManagerPlaceable*>(FPlaceable.get()))
    placeable->Detach();
  FPlaceable.reset();
  FLink.reset();
  // The model is moved out of the field before it is destroyed. Whatever its destruction calls
  // back on this manager then finds FModel null and turns back, instead of using a model that is
  // halfway gone.
  std::unique_ptr<TDataBaseModelDst> model = std::move(FModel);
  model.reset();
}

void TOptionManager::CreateInEditLayout(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                                        const QString& captionText, TComponentLayoutData* row,
                                        TSysActionDst* sourceAction, const QString& componentName,
                                        qint64 viewId, qint64 editFormId, qint64 optionId) {
  // Set before the manager is created; from then on GetActionPanelKind answers 2 even for a
  // manager with an option, unless the no-edit-belt flag or PanelKind decides earlier.
  FInEditLayout = true;
  CreateManager(cache, initData, captionText, row, sourceAction, componentName, viewId, editFormId,
                optionId);
}

void TOptionManager::CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                                   const QString& captionText, TComponentLayoutData* row,
                                   TSysActionDst* sourceAction, const QString& componentName,
                                   qint64 viewId, qint64 editFormId, qint64 optionId) {
  FWindowCaption = captionText;
  // The resolver's conditions are known before the model reads its first rows with them.
  TFilterResolver* resolver = FFilterResolver ? FFilterResolver->GetConditionResolver() : nullptr;
  if (resolver) {
    FClientConditions = resolver->GetClientConditions();
    FShownConditions = resolver->GetRequestConditions();
  }
  TOptionManagerAbs::CreateManager(cache, initData, captionText, row, sourceAction, componentName,
                                   viewId, editFormId, optionId);
  // With an option the extra row is asked for by default, replacing the off state that
  // SetLayoutRow asked for. The layout row can still force either state inside SetExtraRowMode.
  if (FOption) {
    SetCaption(FOption->GetTitle());
    SetExtraRowMode(true);
  }
  if (resolver) {
    TFilterResolveResult result;
    result.ClientConditions = resolver->GetClientConditions();
    result.RequestConditions = resolver->GetRequestConditions();
    result.IncludeChildNodes = resolver->IncludesChildNodes();
    // Silent, because the model was just opened with these same conditions: this call brings the
    // model and the shown description into line without starting a second read.
    ApplyResolver(FFilterResolver.get(), result, true);
  }
}

// --- filter conditions ---------------------------------------------------------------------------

void TOptionManager::ApplyResolver(TFilterResolverAbs* resolver, const TFilterResolveResult& result,
                                   bool silent) {
  // A cancelled result, or one without client conditions, leaves the conditions in use untouched.
  if (!resolver || result.Cancelled || !result.ClientConditions) return;
  FClientConditions = result.ClientConditions;
  FShownConditions = result.RequestConditions;
  // A refresh needs a call that is not silent and one reason: the result asks for it, or either
  // condition tree is an SQL condition. For example, with RefreshData off and only the request
  // conditions being SQL, a loud call refreshes and a silent one does not.
  const bool refresh = !silent && (result.RefreshData || FClientConditions->IsSqlCondition() ||
                                   (FShownConditions && FShownConditions->IsSqlCondition()));
  if (FModel) FModel->SetCondition(FClientConditions, refresh, silent);
  if (ShowsBrowseDescription())
    SetShownDescription(FShownConditions ? FShownConditions->GetDescription() : QString());
}

// The answer tells whether there was a resolver to ask, not whether the filter changed: a
// cancelled dialog also returns true.
bool TOptionManager::ReapplyResolver(bool ask) {
  TFilterResolver* resolver = FFilterResolver ? FFilterResolver->GetConditionResolver() : nullptr;
  if (!resolver) return false;
  // The old where text and JSON are copied out as strings before Resolve, because the condition
  // trees they come from no longer exist afterwards. Comparing both catches a change that shows in
  // only one of them.
  const QString before = ShownWhereText() + u'\n' + ShownConditionJson();
  const TFilterResolveResult result = resolver->Resolve(ask);
  if (result.Cancelled) return true;
  // The resolve freed the previous trees: the model takes the new ones at once, whether or not
  // the rows are read again.
  ApplyResolver(FFilterResolver.get(), result, true);
  const bool changed =
      resolver->FiltersChanged() || before != ShownWhereText() + u'\n' + ShownConditionJson();
  // The rows are read again only when the conditions changed. Otherwise rebuilding the grid is
  // enough for it to use the new condition objects.
  if (changed)
    Refresh();
  else
    RefreshComponent();
  TJsonValue* filters = FFilterResolver->GetFiltersJson();
  if (FBrowsePanel && filters && filters->Count() > 0) SaveBrowseSettings();
  return true;
}

QString TOptionManager::ShownWhereText() {
  return FShownConditions ? ICondition::GetConditionText(FShownConditions) : QString();
}

QString TOptionManager::ShownConditionJson() {
  if (!FShownConditions) return QString();
  std::unique_ptr<TJsonValue> json = FShownConditions->CreateJson();
  return json ? json->GetJson() : QString();
}

QString TOptionManager::ShownConditionKey() {
  return FShownConditions ? FShownConditions->GetKeyedJsonText() : QString();
}

QString TOptionManager::SelectUserData() {
  // A window with a filter reads its first rows with it; the others as they always did.
  QString text;
  if (FShownConditions) GetSettingsJson(text);
  return text;
}

QString TOptionManager::SelectWhereText() { return ShownWhereText(); }

void TOptionManager::SetLayoutRow(TComponentLayoutData* row) {
  // Has to be worked out before the base call, which sets FLayoutRow to the new row and would make
  // the comparison come out equal. A new row then passes through SetExtraRowMode so that a state
  // it forces takes effect.
  const bool changed = row && row != FLayoutRow;
  TOptionManagerAbs::SetLayoutRow(row);
  if (changed) SetExtraRowMode(false);
}

// Marks the column search to be worked out again and rebuilds the grid, without calling the
// model's Refresh.
void TOptionManager::RefreshFilter() {
  TModelFilterAbs* filter = FModel ? FModel->GetFilter(TModelFilterKind::fkColumnSearch) : nullptr;
  if (!filter) return;
  filter->SetDirty(true);
  RefreshComponent();
}

void TOptionManager::SetExtraRowMode(bool on) {
  // The layout row has the last word: 518 turns the mode on and 519 turns it off, whatever the
  // caller asked. With 519 a call with true ends as false, and returns at once if the mode was
  // already off.
  const QString forced = MemberText(FLayoutRow, "id_use_column_filter");
  if (forced == QLatin1String("518"))
    on = true;
  else if (forced == QLatin1String("519"))
    on = false;
  if (on == FExtraRow) return;
  FExtraRow = on;
  if (TGridDst* grid = GetGrid()) grid->update();
}

// CreateManager must have run, as the link is made from the model. The old panel is freed before
// the new one is made, and FComponent is set before RefreshComponent, because GetGrid finds the
// grid through it; in the other order the first rows would not reach the grid.
QWidget* TOptionManager::CreateComponent(QWidget* parent, quint8 choiceKind, TJsonValue* settings) {
  FChoiceMode = choiceKind == 1 || choiceKind == 2;
  FChoiceKind = choiceKind;
  if (settings) FSettings = settings;
  const bool readOnly = IsReadOnly();
  FreeComponent();
  // The link is made once and outlives a change of panel. It asks for the grid through GetGrid
  // each time instead of keeping a pointer to a grid that FreeComponent may have deleted.
  if (!FLink)
    FLink = std::make_unique<TFilterRowGridLink>(FModel.get(), [this]() -> QWidget* {
      TGridDst* grid = GetGrid();
      return grid ? grid->MainGrid() : nullptr;
    });
  TOptionPanel* panel =
      TOptionPanel::CreateForManager(this, GetActionPanelKind(), readOnly, choiceKind, FSettings);
  panel->setParent(parent);
  FComponent = panel;
  RefreshComponent();
  panel->resize(panel->width(), 220);
  FPlaceable = std::make_unique<TOptionManagerPlaceable>(this);
  CreateSearchAction();
  CollectActionDefinitions();
  return panel;
}

void TOptionManager::FreeComponent() {
  if (FComponent) {
    // The grid is parted from the manager before it is deleted, so that its destruction does not
    // reach back here.
    if (TGridDst* grid = GetGrid()) grid->SetOptionManager(nullptr);
    delete FComponent.data();
  }
  FComponent = nullptr;
}

TOptionPanelAbs* TOptionManager::GetOptionPanel() const {
  return dynamic_cast<TOptionPanelAbs*>(FComponent.data());
}

// The first rule that applies wins: no edit belt gives 5, then a PanelKind that is not 0, then 2
// for a manager without an option or inside an edit layout, and 1 for the rest. A PanelKind of 3
// together with FNoEditBelt thus still gives 5.
quint8 TOptionManager::GetActionPanelKind() {
  if (FNoEditBelt) return 5;
  if (PanelKind != 0) return PanelKind;
  if (FOptionId == 0 || FInEditLayout) return 2;
  return 1;
}

// Null before CreateComponent, after FreeComponent and for a panel of another kind, so callers
// test the result.
TGridDst* TOptionManager::GetGrid() const {
  auto* panel = dynamic_cast<TOptionPanel*>(FComponent.data());
  return panel ? panel->Grid() : nullptr;
}

IOptionComponent* TOptionManager::GetOptionComponent() {
  TGridDst* grid = GetGrid();
  return grid ? grid->GetOptionComponent() : nullptr;
}

IPlaceable* TOptionManager::GetPlaceable() { return FPlaceable.get(); }

// The model is created once, and a later call only opens the option again on it. The fixed where,
// the filter conditions and the additional condition go in before OpenOption, so the opening
// already works with them.
void TOptionManager::OpenModel() {
  if (!FModel) {
    FModel = std::make_unique<TDataBaseModelDst>(this);
    if (!FSqlCondition.isEmpty() || FOnlyDeleted)
      FModel->SetFixedWhere(FSqlCondition, FOnlyDeleted);
    if (FClientConditions) FModel->SetCondition(FClientConditions, false, true);
    if (!FAdditionalCondition.isEmpty()) FModel->SetAdditionalCondition(FAdditionalCondition);
  }
  FModel->OpenOption(FViewId, FOptionId);
}

void TOptionManager::SetAdditionalCondition(const QString& condition) {
  // Kept in the field as well, so that a condition given before the model exists is passed on when
  // OpenModel creates it.
  FAdditionalCondition = condition;
  if (FModel) FModel->SetAdditionalCondition(condition);
}

void TOptionManager::RefreshComponent() {
  // FGridDataBuilding stops a nested call: building the grid data can lead back into this manager,
  // and a second build inside the first would swap the data under the grid.
  if (!FModel || FModel->IsDestroying() || FGridDataBuilding) return;
  TGridDst* grid = GetGrid();
  BeginComponentUpdate();
  try {
    FGridDataBuilding = true;
    if (grid && FLink) {
      grid->LockRedraw();
      // The link lets go of the old data before GetGrid is asked, since that call may build new
      // data in its place, and the grid must not draw from lines that are being replaced.
      FLink->SetGridData(nullptr);
      FLink->SetGridData(dynamic_cast<TGridData*>(FModel->GetGrid()));
      grid->Rebuild();
      grid->UnlockRedraw();
    } else {
      FModel->GetGrid();
    }
    FGridDataBuilding = false;
  } catch (...) {
    // The flag has to be cleared on failure too; left set, it would make every later refresh
    // return at once.
    FGridDataBuilding = false;
    EndComponentUpdate();
    throw;
  }
  EndComponentUpdate();
  const int count = GridDataAbsRowCount(FModel.get());
  ShowRowCount(count < 0 ? 0 : count, FLink ? FLink->SelectedRows().size() : 0);
}

void TOptionManager::GridDataBuilt(TGridDataAbs* gridData) {
  // While RefreshComponent is building, it connects the new data itself, so this call has nothing
  // to do. It serves data built by another route, and returns early when the link already holds
  // that data.
  if (FGridDataBuilding || !FLink) return;
  auto* built = dynamic_cast<TGridData*>(gridData);
  if (FLink->GetGridData() == built) return;
  FLink->SetGridData(built);
  // Lines built outside RefreshComponent (a detail read again for its master's save) are shown
  // with their own sums and count, not those of the lines they replace.
  if (TGridDst* grid = GetGrid()) grid->RefreshSummary();
  const int marked = FLink->HasSelection() ? int(FLink->SelectedRows().size()) : 0;
  ShowRowCount(built ? built->GetRowCount() : 0, marked);
}

void TOptionManager::RebuildGridPanel() {
  if (TGridDst* grid = GetGrid()) grid->Rebuild();
  // A row added or removed changes the count the title shows; the marked lines are counted
  // only when there are any (every row change passes here).
  const int count = GridDataAbsRowCount(FModel.get());
  const int marked = FLink && FLink->HasSelection() ? int(FLink->SelectedRows().size()) : 0;
  // A count of -1 means no grid data at the moment, and the title then keeps the last count it
  // showed.
  if (count >= 0) ShowRowCount(count, marked);
}

// The model is refreshed inside one component update and the grid rebuilt in a second one, after
// the first has ended. Listeners are told last, so they find the new rows already in place. A
// grouping view is not refreshed here.
void TOptionManager::Refresh() {
  if (FGroupingView || !FModel) return;
  BeginComponentUpdate();
  try {
    FModel->Refresh();
  } catch (...) {
    EndComponentUpdate();
    throw;
  }
  EndComponentUpdate();
  RefreshComponent();
  NotifyRowChanged(3);
  ShowSyncTime();
}

void TOptionManager::ReloadTable(TTableDst* table) {
  // Every select carries the component's settings (its masters' values among them) and the
  // window's work context.
  // The model let go of its grid data before reading: the grid may not keep showing it.
  if (FLink) FLink->SetGridData(nullptr);
  QString settings;
  GetSettingsJson(settings);
  std::unique_ptr<TWorkContextAbs> context = CreateWorkContext();
  // The filter's server part goes as the where text, read again each time: the user may have
  // changed the filter since the table was last read.
  QString where = FShownConditions ? ShownWhereText() : table->GetWhereText();
  // The model's own condition narrows the filter's rows further.
  const QString own = FModel ? FModel->GetAdditionalCondition() : QString();
  // Both conditions are put in brackets so that an "or" inside one cannot take in the other: "a =
  // 1 or b = 2" with "c = 3" becomes "(a = 1 or b = 2) and (c = 3)". The model's own condition is
  // not added again when the where text already equals it.
  if (!own.isEmpty() && where != own)
    where = where.isEmpty() ? own : u'(' + where + QStringLiteral(") and (") + own + u')';
  table->SelectWhere(settings, where, std::move(context));
}

bool TOptionManager::IsBrowseLayout() { return dynamic_cast<TLayoutBrowse*>(FLayout) != nullptr; }

bool TOptionManager::HasRelations() {
  TJsonValue* relations = FLayoutRow ? FLayoutRow->GetRelations() : nullptr;
  return relations && relations->Count() > 0;
}

void TOptionManager::SelectedCountChanged(int count) {
  const int rows = GridDataAbsRowCount(FModel.get());
  ShowRowCount(rows < 0 ? 0 : rows, count);
}

// --- search --------------------------------------------------------------------------------------

void TOptionManager::SetSearchText(const QString& text) {
  TOptionManagerAbs::SetSearchText(text);
  // The box is updated whether the text came from typing or from a caller, so it shows what the
  // rows are searched with.
  if (FSearchAction) FSearchAction->ShowSearchText(text);
}

void TOptionManager::ApplySearch() {
  if (TModelFilterAbs* filter = FModel ? FModel->GetFilter(TModelFilterKind::fkSearch) : nullptr) {
    filter->SetSearchText(FSearchText);
    filter->SetDirty(true);
    // An empty text switches the filter off rather than searching for nothing, which brings all
    // rows back.
    filter->SetActive(!FSearchText.isEmpty());
  }
  if (ShouldDelayRefresh()) {
    if (!FRefreshTimer) {
      FRefreshTimer = std::make_unique<TPTimer>();
      FRefreshTimer->SetOnTimer([this] { RunGuarded([this] { OnRefreshTimer(true); }); });
    }
    // Each new text starts the wait again from zero. With a delay of 700, texts arriving at 0, 300
    // and 600 cause one refresh at 1300 and not three.
    FRefreshTimer->StopTimer();
    FRefreshTimer->SetInterval(RefreshDelay);
    FRefreshTimer->StartTimer();
  } else {
    OnRefreshTimer(false);
  }
}

// Only a browse list that is not a lookup waits. There, -1 (no grid data) waits even when forced;
// 1 to 99 rows refresh at once; 0 rows or 100 and more wait unless forced. So 50 rows give false,
// and 100 rows give true, or false with force.
bool TOptionManager::DelaysRefresh(bool browseLayout, bool lookupBrowse, int rows, bool force) {
  if (!browseLayout || lookupBrowse) return false;
  if (rows < 0) return true;
  return (rows < 1 || rows > 99) && !force;
}

bool TOptionManager::ShouldDelayRefresh() {
  if (IsDatabase1011515()) return false;
  TGridDataAbs* grid = FModel ? FModel->GetGridData() : nullptr;
  return DelaysRefresh(IsBrowseLayout(), FLookupBrowse, grid ? grid->GetRowCount() : -1,
                       FForceRefresh);
}

void TOptionManager::OnRefreshTimer(bool fromTimer) {
  if (fromTimer && FRefreshTimer) {
    FRefreshTimer->StopTimer();
    BeginWait();
  }
  // The end of the work sits in a destructor so that it also runs when RefreshComponent throws.
  // Otherwise the wait state would stay on and the timer would go on counting as busy, which
  // IsRefreshPending reports. Its test mirrors the one that began the wait, so the two stay
  // paired.
  struct TFinish {
    TOptionManager* manager;
    bool fromTimer;
    ~TFinish() {
      if (!fromTimer || !manager->FRefreshTimer) return;
      EndWait();
      manager->FRefreshTimer->StopTimer();
      manager->FRefreshTimer->TimerFinishWorking();
    }
  } finish{this, fromTimer};
  RefreshComponent();
  // A shown drop-down list fits the rows the search left, under or above its field.
  if (FChoiceMode)
    if (auto* form = dynamic_cast<TBasicBrowseForm*>(FComponent ? FComponent->window() : nullptr))
      if (form->Shown && form->isVisible()) form->AdjustHeight();
}

bool TOptionManager::IsRefreshPending() { return FRefreshTimer && FRefreshTimer->TimerIsBusy(); }

void TOptionManager::CancelDelayedRefresh() {
  if (IsRefreshPending()) FRefreshTimer->CancelTaskTimer();
}

void TOptionManager::TypeSearchKey(QChar character) {
  QString text = FSearchText;
  // 8 removes the last character, 27 empties the text and a space cannot start one: "ab" followed
  // by 8 gives "a". When the text is already empty, these three return without starting a search.
  if (character.unicode() == 8) {
    if (text.isEmpty()) return;
    text.chop(1);
  } else if (character.unicode() == 27) {
    if (text.isEmpty()) return;
    text.clear();
  } else if (character.unicode() == 32 && text.isEmpty()) {
    return;
  } else {
    text += character;
  }
  // The box shows the text and hands it on.
  if (FSearchAction)
    FSearchAction->SetSearchText(text);
  else
    SetSearchText(text);
}

// 13, 45 and 46 name a category only without Shift and Ctrl, while 113 to 119 do so with them too;
// HandleShortcut then shows the category's menu instead of running its action. 120 names a
// different category with a modifier, and 121 names one only with it. An empty result means that
// the key is no shortcut.
QString TOptionManager::KeyCategory(Word key, TShiftState shift) {
  const bool modified = (shift & (ssShift | ssCtrl)) != 0;
  switch (key) {
    case 13:
      return modified ? QString() : QStringLiteral("edit");
    case 45:
      return modified ? QString() : QStringLiteral("add");
    case 46:
      return modified ? QString() : QStringLiteral("remove");
    case 113:
      return QStringLiteral("add");
    case 114:
      return QStringLiteral("edit");
    case 115:
      return QStringLiteral("remove");
    case 116:
      return QStringLiteral("show");
    case 117:
      return QStringLiteral("print");
    case 118:
      return QStringLiteral("execute");
    case 119:
      return QStringLiteral("filter");
    case 120:
      return modified ? QStringLiteral("data") : QStringLiteral("properties");
    case 121:
      return modified ? QStringLiteral("service") : QString();
    default:
      return QString();
  }
}

namespace {

// A read-only field does not count, so keys pressed there still work as the list's shortcuts.
bool IsEditableText(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(widget)) return !rich->isReadOnly();
  return false;
}

}  // namespace

// Returns true when the key was used here, and false when the focused field or the caller should
// have it. The tests for fields come first, as after them a plain letter would be added to the
// search text.
bool TOptionManager::HandleShortcut(Word key, TShiftState shift) {
  // A key typed into a column filter's box (it stands on the grid) is the box's: letters, Enter
  // and Delete included. The search box beside the actions hands its keys on itself.
  QWidget* focused = QApplication::focusWidget();
  auto* box = qobject_cast<QLineEdit*>(focused);
  TGridDst* grid = GetGrid();
  QWidget* gridControl = grid ? grid->MainGrid() : nullptr;
  // Keys 112 to 123 and anything with Ctrl or Alt do not count as typing, so they work as
  // shortcuts even from inside a text field. Shift alone does not matter: key 65 with Shift is
  // typing, key 113 is not.
  const bool typing = (key < 112 || key > 123) && (shift & (ssCtrl | ssAlt)) == 0;
  if (box && !box->isReadOnly() && gridControl && gridControl->isAncestorOf(box) && typing)
    return false;
  // So is one typed into a field of the rows this manager shows as forms (a row list's).
  if (typing && IsEditableText(focused) && TEditComponentAbs::OfControl(focused)) return false;
  // The search box edits its own text (a selection, the caret's place); only the keys it hands
  // to the grid and Escape, which empties it, are the manager's.
  if (typing && box && FSearchAction && box == FSearchAction->Edit() && key != 13 && key != 27 &&
      key != 38 && key != 40)
    return false;
  bool handled = false;
  const QString category = KeyCategory(key, shift);
  TActionPanelAbs* actionPanel = GetOptionPanel() ? GetOptionPanel()->GetActionPanel() : nullptr;
  if (!category.isEmpty()) {
    // The key counts as handled from here on, whichever branch runs, so a category key never falls
    // through into the search text.
    handled = true;
    const QString caption = CategoryCaptionOfKey(category);
    if (OnActionCategory)
      OnActionCategory(category);
    else if (!actionPanel)
      RunCategoryWithoutPanel(category);
    else if (key == 13 && shift == 0)
      // Enter edits, or previews where editing is blocked, like a double click.
      RunDefaultAction();
    else if ((shift & (ssShift | ssCtrl)) != 0)
      actionPanel->ShowCategoryMenu(caption);
    else
      actionPanel->RunCategoryAction(caption);
  }
  const bool ctrlOnly = shift == ssCtrl;
  const bool altOnly = shift == ssAlt;
  if (ctrlOnly && (key == 82 || key == 114)) {
    Refresh();
    handled = true;
  }
  // Only Ctrl alone and Alt alone are kept out. Both together pass, which matters for letters
  // typed with AltGr, as Windows reports that key as Ctrl with Alt.
  if (!handled && !ctrlOnly && !altOnly) {
    // The key's character as typed (Polish letters and signs too), lower-cased.
    const QString typed = key == 8 || key == 27 || key == 32
                              ? QString(QChar(key))
                              : VirtualKeyToText(key, shift).toLower();
    for (const QChar character : typed) TypeSearchKey(character);
    handled = !typed.isEmpty();
  }
  return handled;
}

void TOptionManager::ShowRowCount(int count, int markedCount) {
  TOptionManagerAbs::ShowRowCount(count, markedCount);
  if (FSearchAction)
    FSearchAction->SetCountText(TSearchOptionAction::CountText(count, markedCount));
}

// --- queries -------------------------------------------------------------------------------------

bool TOptionManager::IsReadOnly() {
  if (FReadOnly) return true;
  return FOption && FOption->IsReadOnlyOption();
}

// Any one source is enough to block: the whole list being read-only, the option, or the layout
// row's flag. Insert and delete follow the same pattern with their own flags.
bool TOptionManager::IsEditBlocked() {
  return IsReadOnly() || (FOption && FOption->HasNoEditActions()) || FNoEdit;
}

bool TOptionManager::IsInsertBlocked() {
  return IsReadOnly() || (FOption && FOption->HasNoInsertActions()) || FNoInsert;
}

bool TOptionManager::IsDeleteBlocked() {
  return IsReadOnly() || (FOption && FOption->HasNoDeleteActions()) || FNoDelete;
}

qint64 TOptionManager::GetEditFormId() {
  // In chooser mode the settings alone decide, even if they hold no id and the answer is 0.
  // Otherwise the id given to CreateManager goes before the option's own.
  if (FChooserMode) return MemberId(FSettings, "id_edit_form");
  if (FEditFormId != 0) return FEditFormId;
  return FOption ? FOption->GetEditFormId() : 0;
}

// Builds one object from the parts that exist: a parameter "a" with the value "1" and nothing else
// gives {"comp_data":{"a":"1"}}. With no parts the result is an empty text and not "{}". The
// filter and relation parts are joined in as ready JSON, so they must be well formed already.
void TOptionManager::GetSettingsJson(QString& text) {
  QStringList members;
  TJsonValue* params = FLayoutRow ? FLayoutRow->GetParams() : nullptr;
  if (params && params->Count() > 0) {
    QStringList pairs;
    for (int i = 0; i < params->Count(); ++i) {
      TJsonValue* param = params->GetItem(i);
      QString value = MemberText(param, "value");
      // A value whose variables cannot be expanded is sent as it was written, and the other
      // parameters are not lost with it.
      try {
        value = TParserTextVariable::ExpandTextVariables(value, TTextVariableContext());
      } catch (...) {}
      pairs << QuoteJsonString(MemberText(param, "param")) + u':' + QuoteJsonString(value);
    }
    members << QStringLiteral("\"comp_data\":{") + pairs.join(u',') + u'}';
  }
  if (const QString filter = ShownConditionKey(); !filter.isEmpty())
    members << QStringLiteral("\"filter_data\":") + filter;
  if (FModel) {
    const QString relations =
        FModel->MasterRelations().WriteRelationData(QStringLiteral("rel_data"));
    if (!relations.isEmpty()) members << relations;
  }
  // A history window tells the server whose history it shows.
  if (const quint8 history = TTemporaryActions::HistoryKind(FSourceAction);
      history != 0 && FOptionId == TPredefinedAction::HistoryOptionId()) {
    members << QStringLiteral("\"_sys_id_option\":") +
                   QString::number(FSourceAction->GetHistoryOptionId());
    // The row id is added only when it is above 0; without it the settings name the option alone.
    if (FSourceAction->GetHistoryRowId() > 0)
      members << QStringLiteral("\"_sys_id_row\":") +
                     QString::number(FSourceAction->GetHistoryRowId());
  }
  text = members.isEmpty() ? QString() : u'{' + members.join(u',') + u'}';
}

bool TOptionManager::CurrentMonthDefault() {
  return FLayoutRow && FLayoutRow->DateFilterNotRequired;
}

// An empty column list in the layout counts as none, and the option's columns are used instead. A
// chooser has neither.
TJsonValue* TOptionManager::GetColumnsJson() {
  if (FChooserMode) return nullptr;
  if (FColumns && FColumns->Count() > 0) return FColumns;
  return FOption ? FOption->FindChild(QStringLiteral("columns")) : nullptr;
}

TJsonValue* TOptionManager::GetRelationFieldsJson() {
  // The layout row is asked before chooser mode here, unlike in GetColumnsJson: a chooser with a
  // layout row can still get fields from it or from the option, and only one without a row gets
  // null.
  if (FLayoutRow) {
    TJsonValue* own = FLayoutRow->FindChild(QStringLiteral("field_relation_to_show"));
    if (own && own->Count() > 0) return own;
  } else if (FChooserMode) {
    return nullptr;
  }
  return FOption ? FOption->GetFieldRelationToShow() : nullptr;
}

// --- work context --------------------------------------------------------------------------------

std::unique_ptr<TWorkContextAbs> TOptionManager::CreateWorkContext() {
  return TWorkContext::CreateFor(this);
}

// A detail reads its masters' rows only, in an edit window and under a browse list alike: the
// masters' values narrow its select (the lines of the current invoice, not every invoice's).
bool TOptionManager::NarrowsSelectByMasters() { return FModel && FLayout; }

// One call yields two results: BuildMasterConditionText returns the JSON used here and writes the
// where text into its argument, which MasterConditionText uses. Both are empty when there is no
// model or layout.
QString TOptionManager::MasterRelationConditionJson() {
  QString text;
  return NarrowsSelectByMasters() ? FModel->MasterRelations().BuildMasterConditionText(text)
                                  : QString();
}

QString TOptionManager::MasterConditionText() {
  QString text;
  if (NarrowsSelectByMasters()) FModel->MasterRelations().BuildMasterConditionText(text);
  return text;
}

QString TOptionManager::ActRowJson() {
  TTableRowDstAbs* row = FModel ? FModel->GetActRow() : nullptr;
  return row ? row->GetJson() : QString();
}

bool TOptionManager::HasSelection() { return FLink && FLink->HasSelection(); }

// The rows are joined by commas without enclosing brackets, so two rows give "{...},{...}" and the
// caller adds what it needs around them. Rows without values are left out, so there can be fewer
// items than marked rows.
QString TOptionManager::SelectedRowsJson(bool detailData) {
  if (!FLink) return QString();
  QStringList items;
  for (IGridRow* gridRow : FLink->SelectedRows()) {
    if (!gridRow) continue;
    if (!detailData) {
      const QString values = gridRow->GetJson();
      if (!values.isEmpty()) items << values;
    } else if (std::unique_ptr<TJsonValue> stored = GetStoredRowJson(gridRow)) {
      // With the row's id: the server tells the marked rows apart by it.
      items << stored->GetJson();
    }
  }
  return items.join(u',');
}

ISubOptionManager* TOptionManager::FindSubManager(TDataDstAbs* value) {
  // Asking for a table value's manager would make one: only a manager made already answers.
  if (auto* table = dynamic_cast<TTableData*>(value))
    return dynamic_cast<ISubOptionManager*>(table->GetManager());
  if (!dynamic_cast<TOptionData*>(value)) return nullptr;
  return dynamic_cast<ISubOptionManager*>(Service<IValueManagers>().GetManager(value));
}

TDataDefinitionList* TOptionManager::GetFieldDefinitions() {
  // The list is built on the first call that finds an option and then reused; without an option
  // the answer is null and the next call tries again. It holds copies, leaving the option's own
  // definitions alone. Those without a domain, "id" itself and names starting with an underscore
  // are left out, while a name such as "id_client" stays.
  if (FDefinitions || !FOption) return FDefinitions.get();
  FDefinitions = std::make_unique<TDataDefinitionList>();
  for (TDataDefinition* definition : *FOption->GetDefinitions())
    if (definition->Domain && !definition->Name.startsWith(u'_') &&
        definition->Name != QLatin1String("id"))
      FDefinitions->AddDefinition(definition->CopyTo(nullptr));
  return FDefinitions.get();
}

QString TOptionManager::PivotJson() {
  std::unique_ptr<TJsonValue> pivot = TFilterResolverAbs::GetPivotJson(GetFilterResolver());
  return pivot ? pivot->GetJson() : QString();
}
