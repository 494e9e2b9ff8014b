/*
 * Keeps a detail model's rows in step with the masters it depends on. A listener hears that a
 * master's active row or a scheduler's dates changed; for a model it works out the master's value
 * and builds a condition from it, which TMasterRelations joins with those of the other masters in
 * the detail's master filter before it rebuilds the detail. While browsing, the detail is emptied
 * at once and filled after a delay, so quick moves do not each cost a request. The value a
 * listener worked out last also serves later for filling edit buffers and writing request texts,
 * so it has to be applied before those are asked for.
 */
#include "editing/MasterDetail.h"

#include <stdexcept>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/Commands.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/ParserTextVariable.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Listeners.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"

namespace {

class TProgramDelayTimer : public TDelayTimerAbs {
public:
  // The timer is disabled before it gets its interval and handler; it first runs when Restart is
  // called.
  explicit TProgramDelayTimer(std::function<void()> handler) {
    FTimer.SetEnabled(false);
    FTimer.SetInterval(ListenerDelayInterval);
    FTimer.SetOnTimer(std::move(handler));
  }
  void Restart() override { FTimer.RestartTimer(); }
  void Stop() override { FTimer.StopTimer(); }

private:
  TPTimer FTimer;
};

// Gives an owner to ask even for a nil model or a model without one: a shared default object,
// which callers must not change. The cast is unchecked, so each owner of a model used here has to
// be an IMasterDetailOwner.
IMasterDetailOwner& OwnerOf(TDataBaseModelDst* model) {
  static IMasterDetailOwner nothingKnown;
  IDataModelOwner* owner = model ? model->GetOwner() : nullptr;
  return owner ? static_cast<IMasterDetailOwner&>(*owner) : nothingKnown;
}

// A nil value and an empty one both give an empty text, so callers need a single test.
QString TextOf(TDataDstAbs* value) { return value ? value->GetString() : QString(); }

}  // namespace

bool IMasterDetailRuntime::IsCommandRunning() { return TCommandAction::IsCommandRunning(); }

std::unique_ptr<TDelayTimerAbs> IMasterDetailRuntime::CreateDelayTimer(
    std::function<void()> handler) {
  return std::make_unique<TProgramDelayTimer>(std::move(handler));
}

// --- TMasterListenerAbs
// ---------------------------------------------------------------------------

TMasterListenerAbs::~TMasterListenerAbs() = default;

// The refresh is for relations that ask for it; for the others a changed condition has to be
// enough.
void TMasterListenerAbs::RefreshDetail() {
  if (RefreshOnChange) FDetail->Refresh(false);
}

// The timer is made on first need and then kept. Each change starts the interval again, so a run
// of quick row moves ends in one OnDelay, for the last row.
void TMasterListenerAbs::RestartDelay() {
  if (!FTimer) FTimer = Service<IMasterDetailRuntime>().CreateDelayTimer([this] { TimerFired(); });
  FTimer->Restart();
}

void TMasterListenerAbs::TimerFired() {
  // A request may not start inside a running one: the change waits another interval.
  if (Service<IMainLinkState>().IsBusy() || Service<IMasterDetailRuntime>().IsCommandRunning()) {
    FTimer->Restart();
    return;
  }
  // Stopped before OnDelay, which may restart it to wait longer; stopped afterwards, that wait
  // would be cancelled.
  FTimer->Stop();
  // The call comes from a timer, with no caller to take an error, so it is shown here.
  try {
    OnDelay();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

// --- TDBModelMasterListener
// -----------------------------------------------------------------------

class TDBModelMasterListener::TChangeMasterRow : public TChangeActRowAbs {
public:
  explicit TChangeMasterRow(TDBModelMasterListener* listener) : FListener(listener) {}
  void ActRowChanged(TDataBaseModelDst* model) override { FListener->MasterChanged(model); }
  void ModelDestroyed(TDataBaseModelDst* model) override {
    // A destroyed master is forgotten: the destructor then does not unregister from it, a waiting
    // delay finds nil, and GetMasterValue no longer reads its rows.
    if (FListener->FMaster == model) FListener->FMaster = nullptr;
    if (FListener->FLazyModel == model) FListener->FLazyModel = nullptr;
  }

private:
  TDBModelMasterListener* FListener;
};

TDBModelMasterListener::TDBModelMasterListener(TDataBaseModelDst* detail,
                                               const QString& valueExpression,
                                               TFieldDstAbs* detailField, TFieldDstAbs* masterField)
    : TMasterListenerAbs(detail), FValueExpression(valueExpression), FMasterField(masterField) {
  // The field may be nil: the relation then builds no condition, and BuildMasterConditionText
  // writes it as "^id_master=".
  DetailFields.append(detailField);
}

TDBModelMasterListener::~TDBModelMasterListener() {
  // Both are needed: FMaster is nil when the master went first, and FRowListener is nil when
  // Listen was never called.
  if (FMaster && FRowListener) FMaster->UnregisterActRowListener(FRowListener.get());
}

void TDBModelMasterListener::Listen(TDataBaseModelDst* master) {
  if (!FRowListener) FRowListener = std::make_unique<TChangeMasterRow>(this);
  FMaster = master;
  // Registering tells the listener at once; the master counts as in an edit meanwhile, so that
  // the relation applies without delay.
  const bool wasInEdit = master->IsEditInProgress();
  master->SetEditInProgress(true);
  struct TRestore {
    TDataBaseModelDst* master;
    bool wasInEdit;
    ~TRestore() { master->SetEditInProgress(wasInEdit); }
  } restore{master, wasInEdit};
  // Calls back into MasterChanged before it returns; with the edit flag set that goes straight to
  // Apply. TRestore puts the flag back even if this throws.
  master->RegisterActRowListener(FRowListener.get());
}

void TDBModelMasterListener::MasterChanged(TDataBaseModelDst* master) {
  FMaster = master;
  // While browsing, the old master's rows must not stand under the new one, so the detail is
  // emptied now and filled after the delay. During an edit, or in another layout, the relation is
  // applied immediately.
  if (!master->IsEditInProgress() && OwnerOf(master).IsBrowseLayout()) {
    FDetail->EmptyAtOnce();
    RestartDelay();
    return;
  }
  Apply(master);
}

void TDBModelMasterListener::OnDelay() {
  // The master was destroyed during the delay. The detail was emptied by MasterChanged and has to
  // be released, or it would stay held empty.
  if (!FMaster) {
    FDetail->ReleaseEmpty();
    return;
  }
  // The master's own refresh may still change its active row, so the detail stays empty for
  // another interval.
  if (OwnerOf(FMaster).IsRefreshPending()) {
    RestartDelay();
    return;
  }
  Apply(FMaster);
}

// The three sources of the master's value are cleared together: GetMasterValue takes the first one
// set, so a leftover from the previous row would win over the new one.
void TDBModelMasterListener::ClearMasterValues() {
  FLazyModel = nullptr;
  FLazyField = nullptr;
  FValue = nullptr;
  FOwnValue.reset();
  FNewRowId = false;
}

// Finds the master's value, sets the condition and refreshes the detail if needed. The value comes
// from the new row being entered, else from the expression, else from the active row; with none of
// these it is nil.
void TDBModelMasterListener::Apply(TDataBaseModelDst* master) {
  // A change that arrives while the detail is refreshing is not applied, which also ends a loop in
  // which the refresh itself moves the master.
  if (FDetail->IsRefreshing()) return;
  TWaitScope wait;
  ClearMasterValues();
  IMasterDetailOwner& masterOwner = OwnerOf(master);
  if (masterOwner.IsEnteringNewRow()) {
    // A new row that already has an id, say 41, gives a value of 41 owned by the listener, since
    // the master's active row may not be that row yet.
    if (const qint64 id = masterOwner.NewRowId()) {
      auto value = PMake<TIDData>();
      value->SetValue(id);
      FOwnValue = std::move(value);
      FNewRowId = true;
    } else {
      // The detail matches no rows until the new master row has an id.
      FValue = TDataDstAbs::GetEmptyValue();
    }
  } else if (!FValueExpression.isEmpty()) {
    TTextVariableContext context;
    context.ActRow = master->GetActRow();
    context.GridRow = master->GetActGridRow();
    context.OptionManager = master->GetOwner() ? master->GetOwner()->AsOptionManager() : nullptr;
    TScriptTextVariable expression(context);
    expression.SetExpression(FValueExpression);
    expression.Evaluate();
    // Copied because the result belongs to the expression, which is gone at the end of this block.
    if (TDataDstAbs* result = expression.GetResolvedValue()) FOwnValue.reset(result->CreateCopy());
  } else if (master->GetActRow() || master->GetActGridRow()) {
    // Only the model and field are kept; GetMasterValue reads the row each time it is asked, so it
    // sees later changes of the value in the active row.
    FLazyModel = master;
    FLazyField = FMasterField;
  }

  // The new condition rebuilds the detail, which reads its rows again when its select changed:
  // the refresh the relation asks for would read the same rows a second time.
  const quint64 reloads = FDetail->ReloadCount();
  // While the master saves its edit the detail keeps its condition, unless it is shown in the
  // option panel.
  if (!master->IsSavingEdit() || OwnerOf(FDetail).ShowsInOptionPanel()) {
    std::unique_ptr<TModelConditionAbs> condition = BuildCondition();
    TTableDst* table = FDetail->GetTable();
    if (!masterOwner.HasEditBuffer() && table && !table->GetContextKey().isEmpty() &&
        !OwnerOf(FDetail).IsGroupingModel())
      table->SetContextKeyFrom(nullptr);
    FDetail->MasterRelations().SetMasterCondition(master, std::move(condition), QString());
  }
  // Repeated here although Rebuild releases too: when the condition was not set, nothing else
  // would end the emptied state.
  FDetail->ReleaseEmpty();
  // With a count of 7 before and 8 now the rows have just been read; still 7 means the select did
  // not change, and the relation's own refresh is due.
  if (FDetail->ReloadCount() == reloads) RefreshDetail();
}

// The result is not the caller's: an owned value lives until the next Apply, one from a row as
// long as the row holds it. Nil means no master row is known.
TDataDstAbs* TDBModelMasterListener::GetMasterValue() {
  if (FOwnValue) return FOwnValue.get();
  if (FValue) return FValue;
  if (!FLazyModel || !FLazyField) return nullptr;
  // The model's active row comes first and is read by field; a grid row is the fallback and is
  // searched by the field's name.
  if (TTableRowDstAbs* row = FLazyModel->GetActRow()) return row->GetValueOfField(FLazyField);
  if (IGridRow* gridRow = FLazyModel->GetActGridRow())
    return gridRow->FindValueByName(FLazyField->GetName());
  return nullptr;
}

std::unique_ptr<TValueSetConditionAbs> TDBModelMasterListener::ConditionFor(TFieldDstAbs* field) {
  std::unique_ptr<TValueSetConditionAbs> condition =
      Service<IModelParts>().CreateValueInSetCondition(field);
  condition->AddValueFrom(GetMasterValue());
  return condition;
}

// Nil when the one detail field is nil; SetMasterCondition then takes this master's condition away
// instead of adding one.
std::unique_ptr<TModelConditionAbs> TDBModelMasterListener::BuildCondition() {
  if (DetailFields.size() == 1) {
    if (!DetailFields.first()) return nullptr;
    return ConditionFor(DetailFields.first());
  }
  // Several detail fields are alternatives: a row belongs to the master when any one of them holds
  // its value. The conditions of different masters, in contrast, must all hold.
  std::unique_ptr<TCompoundConditionAbs> any =
      Service<IModelParts>().CreateCompoundCondition(false);
  for (TFieldDstAbs* field : DetailFields)
    if (field) any->Add(ConditionFor(field));
  return any;
}

// --- TSchedulerMasterListener
// ---------------------------------------------------------------------

class TSchedulerMasterListener::TDateListener : public TActDateChangedListener {
public:
  explicit TDateListener(TSchedulerMasterListener* listener) : FListener(listener) {}
  void OnDateChanged(double start, double end) override { FListener->DatesChanged(start, end); }

private:
  TSchedulerMasterListener* FListener;
};

TSchedulerMasterListener::TSchedulerMasterListener(TDataBaseModelDst* detail)
    : TMasterListenerAbs(detail) {}

// The date listener leaves the scheduler's list as it goes.
TSchedulerMasterListener::~TSchedulerMasterListener() = default;

void TSchedulerMasterListener::Listen(ISchedulerDates* scheduler) {
  if (!FDateListener) FDateListener = PMake<TDateListener>(this);
  scheduler->AddDateChangedListener(FDateListener.get());
}

void TSchedulerMasterListener::DatesChanged(double start, double end) {
  // Both dates are stored before the refresh, because the request it makes can read them through
  // GetRelationData.
  FStart = start;
  FEnd = end;
  RefreshDetail();
}

QString TSchedulerMasterListener::GetRelationData() {
  TJsonDataBuilder data;
  data.AddDate(QStringLiteral("scheduler_start_date"), FStart);
  data.AddDate(QStringLiteral("scheduler_end_date"), FEnd);
  return data.GetJson(false);
}

// --- TMasterRelations
// -----------------------------------------------------------------------------

TMasterRelations::TMasterRelations(TDataBaseModelDst* detail) : FDetail(detail) {}

TMasterRelations::~TMasterRelations() { ClearMasterRelations(); }

// Scheduler listeners are passed over. The listener is matched by the master field alone.
TDBModelMasterListener* TMasterRelations::FindListener(TFieldDstAbs* masterField) const {
  for (const auto& listener : FListeners) {
    auto* modelListener = dynamic_cast<TDBModelMasterListener*>(listener.get());
    if (modelListener && modelListener->GetMasterField() == masterField) return modelListener;
  }
  return nullptr;
}

void TMasterRelations::AddMasterRelation(TDataBaseModelDst* master, TFieldDstAbs* masterField,
                                         bool dontWrite, const QString& valueExpression,
                                         bool refreshOnChange, TFieldDstAbs* detailField) {
  if (TDBModelMasterListener* listener = FindListener(masterField)) {
    // A second relation on the same master field joins the existing listener: a row may then match
    // through either detail field. Refreshing stays on once either relation wants it, and the
    // listener keeps its first expression.
    listener->DetailFields.append(detailField);
    listener->RefreshOnChange = listener->RefreshOnChange || refreshOnChange;
    if (dontWrite) listener->AddUnwritten(detailField);
    // Applied again, since the condition built before did not know the added field.
    listener->MasterChanged(master);
    return;
  }
  auto listener = PMake<TDBModelMasterListener>(FDetail, valueExpression, detailField, masterField);
  listener->RefreshOnChange = refreshOnChange;
  if (dontWrite) listener->AddUnwritten(detailField);
  TDBModelMasterListener* added = listener.get();
  // Stored before it listens: Listen calls back at once, and the rebuild this causes may ask the
  // relations, which must already know this listener.
  FListeners.push_back(std::move(listener));
  added->Listen(master);
}

void TMasterRelations::AddSchedulerMaster(ISchedulerDates* scheduler, bool refreshOnChange) {
  auto listener = PMake<TSchedulerMasterListener>(FDetail);
  listener->RefreshOnChange = refreshOnChange;
  TSchedulerMasterListener* added = listener.get();
  FListeners.push_back(std::move(listener));
  added->Listen(scheduler);
}

void TMasterRelations::ClearMasterRelations() {
  // Freed the last first; each leaves its master on the way.
  while (!FListeners.empty()) FListeners.pop_back();
}

// Each master model has at most one condition. FSenders and FConditions run in parallel: entry i
// of one belongs to entry i of the other, so both must be changed together. A nil condition
// removes the master's entry.
void TMasterRelations::SetMasterCondition(TDataBaseModelDst* master,
                                          std::unique_ptr<TModelConditionAbs> condition,
                                          const QString& text) {
  // A model being destroyed must not be rebuilt or asked for its rows.
  if (FDetail->IsDestroying() || (master && master->IsDestroying())) return;
  int index = -1;
  for (int i = 0; i < FSenders.size(); ++i)
    if (FSenders[i].Master == master) index = i;
  if (!condition) {
    // Nothing from this master narrows the rows any more; the work context's text does.
    if (index >= 0) {
      // Both lists close up alike: with masters A and B, removing A moves B to index 0 in each.
      FSenders.removeAt(index);
      FConditions->Delete(index);
    }
  } else {
    // Made when the first condition arrives; true asks for all masters' conditions to hold.
    if (!FConditions) FConditions = Service<IModelParts>().CreateCompoundCondition(true);
    if (index < 0) {
      FSenders.append({master, text});
      FConditions->Add(std::move(condition));
    } else {
      FSenders[index].Text = text;
      FConditions->SetItem(index, std::move(condition));
    }
  }
  TModelFilterAbs* filter = FDetail->GetFilter(TModelFilterKind::fkMaster);
  // The filter gets a plain pointer while the relations keep ownership. It is often the same
  // object as before, so the filter is marked dirty to make the changed contents count.
  filter->SetCondition(FConditions.get());
  filter->SetDirty(true);
  IMasterDetailOwner& owner = OwnerOf(master);
  // Also true for a master entering a new row that has no id yet, even if some older row is still
  // active.
  FMasterWithoutActRow = (master && !master->GetActRow() && !master->GetActGridRow()) ||
                         (owner.IsEnteringNewRow() && owner.NewRowId() == 0);
  Rebuild();
}

// A master without an entry changes nothing and causes no rebuild. The return after the removal
// matters too: the loop must not go on over a list that has just shifted.
void TMasterRelations::RemoveMasterCondition(TDataBaseModelDst* master) {
  for (int i = 0; i < FSenders.size(); ++i) {
    if (FSenders[i].Master != master) continue;
    FSenders.removeAt(i);
    FConditions->Delete(i);
    FDetail->GetFilter(TModelFilterKind::fkMaster)->SetDirty(true);
    Rebuild();
    return;
  }
}

void TMasterRelations::Rebuild() {
  // Released first, so that the rebuild does not meet a detail still held empty.
  FDetail->ReleaseEmpty();
  OwnerOf(FDetail).Rebuild();
}

// True while the detail cannot know its rows: relations are expected but no listener exists yet,
// or some master model has no value. One empty master is enough; scheduler listeners do not make
// it wait.
bool TMasterRelations::WaitsForMasters() {
  if (!OwnerOf(FDetail).HasRelations()) return false;
  if (FListeners.empty()) return true;
  for (const auto& listener : FListeners) {
    auto* modelListener = dynamic_cast<TDBModelMasterListener*>(listener.get());
    if (modelListener && TextOf(modelListener->GetMasterValue()).isEmpty()) return true;
  }
  return false;
}

// Writes the masters' values into the detail's edit buffer, for instance the master's id into the
// field that refers to it. Unwritten fields, and those the buffer does not hold, are passed over.
void TMasterRelations::ApplyMasterValues(TDataEditValuesAbs* map,
                                         const std::function<void(TDataDstAbs*)>& applyDefinition) {
  for (const auto& listener : FListeners) {
    auto* modelListener = dynamic_cast<TDBModelMasterListener*>(listener.get());
    TDataDstAbs* masterValue = modelListener ? modelListener->GetMasterValue() : nullptr;
    if (!masterValue) continue;
    const QString text = masterValue->GetString();
    for (TFieldDstAbs* field : modelListener->DetailFields) {
      if (!field || modelListener->IsUnwritten(field)) continue;
      TDataDstAbs* value = map->FindByName(field->GetName());
      if (!value) continue;
      // An empty master value does not wipe what the buffer already has; a definition field
      // holding a text is still applied below.
      if (!text.isEmpty()) value->SetText(text);
      if (field->GetFieldDefinition()->DefinitionField && !value->GetString().isEmpty() &&
          applyDefinition)
        applyDefinition(value);
    }
  }
}

// Gives two forms of the same relations: the JSON condition as the result, and in text a string of
// "^name=value" parts. With a value of 15, a foreign key field id_a gives an item comparing id_a
// with "15" and the part "^id_a=15".
QString TMasterRelations::BuildMasterConditionText(QString& text) {
  text.clear();
  TJsonArrayBuilder items;
  bool any = false;
  TTableDst* table = FDetail->GetTable();
  TSysOptionDst* option = table ? table->GetSysOption() : nullptr;
  const bool liveOption = option && option->IsLiveUncached();
  for (const auto& listener : FListeners) {
    auto* modelListener = dynamic_cast<TDBModelMasterListener*>(listener.get());
    if (!modelListener || modelListener->DetailFields.isEmpty()) continue;
    TDataBaseModelDst* master = modelListener->GetMasterModel();
    // The value counts only with an active row in the master model; a master that has just a grid
    // row gives an empty text here.
    const QString value =
        master && master->GetActRow() ? TextOf(modelListener->GetMasterValue()) : QString();
    TFieldDstAbs* first = modelListener->DetailFields.first();
    // A nil first field means a relation without a detail field: it goes into the text alone, and
    // the JSON gets no item for it.
    if (!first) {
      text += QStringLiteral("^id_master=") + value;
      continue;
    }
    any = true;
    TJsonArrayBuilder fields;
    for (TFieldDstAbs* field : modelListener->DetailFields) {
      if (!field || modelListener->IsUnwritten(field)) continue;
      TJsonDataBuilder item;
      item.AddString(QStringLiteral("fieldname"), field->GetName());
      item.AddString(QStringLiteral("comparison"), QStringLiteral("="));
      // Without a master value the JSON compares with "-1", while the text part below keeps the
      // empty value, as in "^id_a=".
      item.AddString(QStringLiteral("value"), value.isEmpty() ? QStringLiteral("-1") : value);
      fields.AddItemText(item.GetJson(true));
      TDomainDstAbs* domain = field->GetDomain();
      if ((domain && domain->HasKind(dkForeignKey)) || liveOption)
        text += QLatin1Char('^') + field->GetName() + QLatin1Char('=') + value;
    }
    TJsonDataBuilder anyOf;
    anyOf.AddString(QStringLiteral("kind"), QStringLiteral("or"));
    // When each field of the listener is unwritten the list is written out as an empty array, so
    // the JSON stays well formed.
    anyOf.AddRaw(QStringLiteral("items"),
                 fields.IsEmpty() ? QStringLiteral("[]") : fields.GetJson());
    items.AddItemText(anyOf.GetJson(true));
  }
  // No listener had a detail field: the result is empty, though text may still hold "^id_master="
  // parts.
  if (!any) return QString();
  TJsonDataBuilder json;
  json.AddString(QStringLiteral("kind"), QStringLiteral("and"));
  json.AddString(QStringLiteral("type"), QStringLiteral("master_rel"));
  json.AddRaw(QStringLiteral("items"), items.GetJson());
  return json.GetJson(true);
}

// Collects the members of the listeners that refresh on change into one object under the key; the
// scheduler's dates reach a request this way.
QString TMasterRelations::WriteRelationData(const QString& key) {
  TJsonDataBuilder data;
  for (const auto& listener : FListeners)
    if (listener->RefreshOnChange) data.AddMembers(listener->GetRelationData());
  return data.GetJsonWithKey(key, false);
}
