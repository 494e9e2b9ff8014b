/*
 * Holds the values of one record while it is edited and turns them into JSON for scripts and
 * saving. The main map FValues owns the values, while the published map and the two queues only
 * point to them, so a value has to leave those before it is freed. A record is usually filled by
 * LoadEditMap or MergeEditMap, then by InitValues, which makes the values still absent. After
 * that, GetValueByName and GetValueOfDefinition find or make values on demand and publish them.
 * Validate and BuildChildData work on the published values, while BuildScriptParams writes out the
 * main map. An owner, when set, adds text expansion, validation scripts and links to the parent
 * record.
 */
#include "editing/EditBuffer.h"

#include <QtCore/QStringList>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/RowCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/ValueListeners.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/EditComponents.h"
#include "editing/EditScript.h"
#include "editing/UniversalRows.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

// This base behaviour ignores the row: only plain text variables are replaced, just as the buffer
// does when it has no owner.
QString IEditBufferOwner::ExpandText(const QString& text, TTableRowDstAbs*) {
  return ExpandPlainTextVariables(text);
}

void IEditBufferOwner::RunValidationScripts(TDataEditManager* buffer, TOptionScriptResult& result) {
  TEditScript::RunEditScripts(buffer->GetSysOption(), estValidation, result, false, QString(),
                              buffer);
}

// --- TDataEditMap
// ---------------------------------------------------------------------------------

TDataEditMap::TDataEditMap(bool ownsValues) : FMap(PMake<TDataMap>(ownsValues)) {}

TDataEditMap::~TDataEditMap() = default;

void TDataEditMap::Add(TDataDstAbs* value) { FMap->Add(value); }
TDataDstAbs* TDataEditMap::GetValue(int index) { return FMap->GetValue(index); }
TDataDstAbs* TDataEditMap::FindByName(const QString& name) { return FMap->FindByName(name); }
int TDataEditMap::Count() { return FMap->GetCount(); }
void TDataEditMap::Clear() { FMap->Clear(); }
void TDataEditMap::Remove(TDataDstAbs* value) { FMap->Remove(value); }
bool TDataEditMap::Contains(TDataDstAbs* value) { return FMap->ContainsValue(value); }

// The caller takes over the values: LoadEditMap deletes those it does not attach, so the map must
// no longer hold them.
QList<TDataDstAbs*> TDataEditMap::TakeValues() { return FMap->TakeAll(); }
int TDataEditMap::IndexOf(TDataDstAbs* value) const { return FMap->IndexOf(value); }
// False means the name was already taken and the value was not added, so the caller still has to
// place or replace it.
bool TDataEditMap::AddUnlessNamed(TDataDstAbs* value) { return FMap->AddUnlessNamed(value); }
void TDataEditMap::Reserve(int count) { FMap->Reserve(count); }
void TDataEditMap::SharePlaces(std::shared_ptr<const TNamePlaces> places) {
  FMap->SharePlaces(std::move(places));
}
const TNamePlaces* TDataEditMap::GetPlaces() const { return FMap->GetPlaces(); }
TDataDstAbs* TDataEditMap::GetValueAt(int place) const { return FMap->GetValueAt(place); }
bool TDataEditMap::AddUnlessAt(int place, TDataDstAbs* value) {
  return FMap->AddUnlessAt(place, value);
}

bool TDataEditMap::HasNonEmptyValue() {
  for (int i = 0; i < Count(); ++i)
    if (!GetValue(i)->IsEmpty()) return true;
  return false;
}

// A change in the main map also goes to the parent, if NotifyParent is set, and to
// DefinitionValueChanged. A change reported by another map of the buffer, or by a map that is not
// the buffer's own, reaches OnValueChanged at most.
void TDataEditMap::ValueChanged(TDataDstAbs* value) {
  if (FBuffer && FBuffer->GetValues() == this) {
    if (FBuffer->NotifyParent) FBuffer->NotifyParentOptionManager();
    FBuffer->DefinitionValueChanged(value);
  }
  if (FBuffer && FBuffer->OnValueChanged) FBuffer->OnValueChanged(value);
}

// The map's own row info wins over the buffer's; the result is null when neither has one.
TRowInfo* TDataEditMap::EffectiveRowInfo() {
  if (GetRowInfo()) return GetRowInfo();
  return FBuffer ? FBuffer->GetRowInfo() : nullptr;
}

// Returns members joined by commas without the outer braces, so callers can add more before
// wrapping them. For row 15 with one filled field the text starts with "id":15, followed by that
// field's pair. Empty values are left out, and skipCalculated drops calculated ones from the main
// members but not from "_before".
QString TDataEditMap::GetMembersText(bool skipCalculated, bool withParentRow) {
  QString text;
  if (FBuffer && FBuffer->GetRowId() > 0)
    text = QStringLiteral("\"id\":") + QString::number(FBuffer->GetRowId());
  for (int i = 0; i < Count(); ++i) {
    TDataDstAbs* value = GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    if (skipCalculated && definition && definition->Calculated) continue;
    if (value->IsNullOrEmpty()) continue;
    TJsonValue::AppendCommaItem(text, value->GetPairJson());
  }
  TRowInfo* rowInfo = EffectiveRowInfo();
  // The before-image is written only for a row with a nonzero adjust mode, and the whole "_before"
  // member is dropped when nothing was collected for it.
  if (rowInfo && rowInfo->GetAdjust() != 0) {
    QString before;
    for (int i = 0; i < Count(); ++i) {
      TDataDstAbs* value = GetValue(i);
      if (value->IsNullOrEmpty()) continue;
      TJsonValue::AppendCommaItem(before, value->GetBeforeValue()->GetPairJson());
    }
    if (!before.isEmpty())
      TJsonValue::AppendCommaItem(text, QStringLiteral("\"_before\":{") + before + u'}');
  }
  if (rowInfo) TJsonValue::AppendCommaItem(text, rowInfo->GetPairJson());
  if (withParentRow && FBuffer && FBuffer->GetOptionManager()) {
    if (TDataEditManager* parent = FBuffer->GetOptionManager()->GetParentEditBuffer()) {
      QString parentText;
      // The first argument must stay false. BuildChildData of the parent asks its open child
      // buffer for members with the parent row, so asking the parent for child data here would
      // make the two call each other without end. The parent's own parents are still included, one
      // level inside the other.
      parent->BuildScriptParams(false, nullptr, parentText);
      TJsonValue::AppendCommaItem(text,
                                  QStringLiteral("\"_parent_edit_row\":{") + parentText + u'}');
    }
  }
  return text;
}

// Returns a new object that the caller must take over. The before values are cloned because the
// JSON tree owns its children, while the originals stay with their values.
TJsonValue* TDataEditMap::GetBeforeJson() {
  auto* before = PNew<TJsonValue>();
  before->SetKey(QStringLiteral("_before"));
  before->SetKind(TJsonKind::jkObject);
  for (int i = 0; i < Count(); ++i) {
    TDataDstAbs* value = GetValue(i);
    // Checked first, so GetBeforeValue is called only on values that report having one.
    if (!value->HasBeforeValue()) continue;
    TDataDstAbs* copy = value->GetBeforeValue();
    if (copy->IsNullOrEmpty()) continue;
    before->AddChild(copy->Clone().release());
  }
  return before;
}

// Returns a new object that the caller must take over: the id, then clones of the filled values,
// then the before-image and the row info. The id is the map's own, not the buffer's, and a field
// without content is simply absent.
TJsonValue* TDataEditMap::GetEditedDataJson() {
  auto* data = PNew<TJsonValue>();
  data->SetKey(QStringLiteral("edited_data"));
  data->SetChildString(QStringLiteral("id"), QString::number(GetRowId()));
  for (int i = 0; i < Count(); ++i) {
    TDataDstAbs* value = GetValue(i);
    if (value->IsNullOrEmpty() || value->IsEmpty()) continue;
    data->AddChild(value->Clone().release());
  }
  if (TRowInfo* rowInfo = EffectiveRowInfo()) {
    // Unlike in GetMembersText, "_before" is added here even when it has no members.
    if (rowInfo->GetAdjust() != 0) data->AddChild(GetBeforeJson());
    if (!rowInfo->IsEmpty()) data->AddChild(rowInfo->Clone().release());
  }
  return data;
}

// --- TDataEditManager
// -----------------------------------------------------------------------------

TDataEditManager::TDataEditManager()
    : FValues(PMake<TDataEditMap>(true)),
      FPublished(PMake<TDataEditMap>(false)),
      FChangeQueue(PMake<TDataEditMap>(false)),
      FAskQueue(PMake<TDataEditMap>(false)) {
  // Each map needs its way back to the buffer: ValueChanged uses it to tell the main map from the
  // others, and EffectiveRowInfo to fall back on the buffer's row info.
  for (TDataEditMap* map : {FValues.get(), FPublished.get(), FChangeQueue.get(), FAskQueue.get()})
    map->SetBuffer(this);
}

TDataEditManager::~TDataEditManager() {
  // The owner row only refers to the values: it lets them go before the main map frees them.
  FOwnerRow.reset();
  // The three maps that only point to values go before FValues, which frees them.
  FAskQueue.reset();
  FChangeQueue.reset();
  FPublished.reset();
  FValues.reset();
}

// Values get attached to the owner row as they enter the main map. Those already there are not
// attached by this call, so it belongs before the loading of values.
void TDataEditManager::SetOptionManager(IEditBufferOwner* owner) {
  FOwner = owner;
  FOwnerRow = PMake<TTableRowDst>();
  FOwnerRow->SetKind(TJsonKind::jkObject);
  // Without this the row would free its members as well, although the main map owns them.
  FOwnerRow->SetNotOwner(true);
}

void TDataEditManager::SetSysOption(TSysOptionDstAbs* option) {
  FOption = option;
  FValues->SetOption(option);
}

// The first call copies the whole row info; later ones change only its adjust mode. The mode is
// also kept in Adjust, which CreateValue gives to new values, but values already in the map keep
// theirs. The argument must not be null.
quint8 TDataEditManager::SetRowInfo(TRowInfo* rowInfo) {
  if (FRowInfo) {
    FRowInfo->SetAdjust(rowInfo->GetAdjust());
  } else {
    FRowInfo = PMake<TRowInfo>();
    rowInfo->CopyTo(FRowInfo.get());
  }
  Adjust = rowInfo->GetAdjust();
  return Adjust;
}

// The returned object stays owned by the buffer; an empty one is made on first use.
TRowInfo* TDataEditManager::EnsureRowInfo() {
  if (!FRowInfo) FRowInfo = PMake<TRowInfo>();
  return FRowInfo.get();
}

void TDataEditManager::MarkEditing(bool editing) {
  FEditing = editing;
  FValues->SetScriptsOn(editing);
}

// The main map takes ownership of the value. If another value has the same name, that one is
// freed, so callers must not keep pointers to it.
void TDataEditManager::AddValueToMain(TDataDstAbs* value) {
  // Most values are the first of their name: one look-up adds them.
  if (FValues->AddUnlessNamed(value)) {
    if (FOwnerRow) value->AttachToRow(FOwnerRow.get(), value->GetField());
    return;
  }
  // The name comes from the definition, or else from the field; with neither it is empty.
  const QString name = value->GetDefinition() ? value->GetDefinition()->Name
                       : value->GetField()    ? value->GetField()->GetName()
                                              : QString();
  TDataDstAbs* replaced = FValues->FindByName(name);
  // Adding the same value again skips the clean-up, so it keeps its place in the published map and
  // the queues.
  if (replaced && replaced != value) {
    // The main map frees the value it replaces: nothing else may keep pointing to it.
    for (TDataEditMap* map : {FPublished.get(), FChangeQueue.get(), FAskQueue.get()})
      if (map->FindByName(name) == replaced) map->Remove(replaced);
    if (FOwnerRow && replaced->GetParent() == FOwnerRow.get()) FOwnerRow->Remove(replaced);
  }
  FValues->Add(value);
  if (FOwnerRow) value->AttachToRow(FOwnerRow.get(), value->GetField());
}

void TDataEditManager::AddNewValueToMain(TDataDstAbs* value) {
  if (!FValues->AddUnlessNamed(value)) return AddValueToMain(value);
  if (FOwnerRow) value->AttachToRow(FOwnerRow.get(), value->GetField());
}

// Can be repeated without harm: the first value published under a name stays, and Contains
// prevents a second queue entry. Values whose definition has DefinitionField set also go to the
// change queue.
void TDataEditManager::PublishValue(TDataDstAbs* value) {
  FPublished->AddUnlessNamed(value);
  TDataDefinition* definition = value->GetDefinition();
  if (definition && definition->DefinitionField && !FChangeQueue->Contains(value))
    FChangeQueue->Add(value);
}

// Gives the value its own definition, so that later changes to it do not reach the list or other
// values. When definitions are shared, the copy is put off until OwnDefinition needs it, but the
// key must be set in both cases.
void TDataEditManager::OwnDefinitionCopy(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  if (!definition) return;
  if (SharesDefinitions) {
    value->SetKey(definition->Name);
    return;
  }
  // The copy is made first because SetDefinition may free the source. The ownership flag is set
  // last: set earlier, it would make SetDefinition free a definition that belongs to someone else.
  TDataDefinition* copy = definition->CopyTo();
  // SetDefinition frees a definition the value owned.
  value->SetDefinition(copy);
  value->SetOwnsDefinition(true);
  value->SetKey(copy->Name);
}

// Call this before changing a value's definition. In shared mode the first call makes a private
// copy and later calls return that same one; otherwise the current definition is returned as it
// is, since OwnDefinitionCopy made it. Null comes back only for a value without a definition.
TDataDefinition* TDataEditManager::OwnDefinition(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  if (!definition || !SharesDefinitions || value->OwnsDefinition()) return definition;
  TDataDefinition* copy = definition->CopyTo();
  value->SetDefinition(copy);
  value->SetOwnsDefinition(true);
  return copy;
}

void TDataEditManager::ApplyPaymentRule(TDataDstAbs* value) {
  if (!PaymentsOnly || !value->GetDefinition()) return;
  static const QStringList payments = {
      QStringLiteral("id_sys_const_list-money_pos_pay_type"), QStringLiteral("settlements_to_pay"),
      QStringLiteral("payments"), QStringLiteral("settlements_to_pay_foreign")};
  // In payments-only mode every value outside the four names is closed to editing by the client.
  // Going through OwnDefinition keeps the flag out of a shared definition.
  if (!payments.contains(value->GetDefinition()->Name)) OwnDefinition(value)->ClientNotEdit = true;
}

// Takes over a value that already has its content, which is why AfterAssign is not called as it is
// in CreateValue. The payment rule must follow OwnDefinitionCopy, because it changes the
// definition.
void TDataEditManager::AttachValue(TDataDstAbs* value) {
  AddValueToMain(value);
  OwnDefinitionCopy(value);
  value->SetEditMap(FValues.get());
  // Without row info the value keeps the adjust mode it came with.
  if (FRowInfo) value->SetAdjustMode(FRowInfo->GetAdjust());
  ApplyPaymentRule(value);
  LinkOptionValue(value);
}

void TDataEditManager::LinkOptionValue(TDataDstAbs* value) {
  if (FOwner) Service<IValueManagers>().LinkToMaster(value, FOwner);
}

// The new value is in no map yet: the caller must add it to the main map, which then owns it. Null
// means that the definition has no domain or that the domain made no data.
TDataDstAbs* TDataEditManager::CreateValue(TDataDefinition* definition) {
  if (!definition->Domain) return nullptr;
  TDataDstAbs* value = definition->Domain->CreateData(definition);
  if (!value) return nullptr;
  value->SetDefinition(definition);
  OwnDefinitionCopy(value);
  ApplyRowCountKind(value);
  ApplyPaymentRule(value);
  value->SetEditMap(FValues.get());
  value->SetAdjustMode(Adjust);
  // Runs once the definition, edit map and adjust mode are set, so the value can rely on them.
  value->AfterAssign();
  LinkOptionValue(value);
  return value;
}

// Does the work of AttachValue without a search by name. If the place does not accept the value,
// AttachValue adds it by name and replaces the one there.
void TDataEditManager::AttachValueAt(int place, TDataDstAbs* value) {
  if (!FValues->AddUnlessAt(place, value)) return AttachValue(value);
  if (FOwnerRow) value->AttachToRow(FOwnerRow.get(), value->GetField());
  OwnDefinitionCopy(value);
  value->SetEditMap(FValues.get());
  if (FRowInfo) value->SetAdjustMode(FRowInfo->GetAdjust());
  ApplyPaymentRule(value);
  LinkOptionValue(value);
}

// Both maps must have the same places, because ValueAt uses one index for both. The first call
// copies the pointer and the second moves it; the other way round the main map would get an empty
// one.
void TDataEditManager::SharePlaces(std::shared_ptr<const TNamePlaces> places) {
  FValues->SharePlaces(places);
  FPublished->SharePlaces(std::move(places));
}

// Tells whether a place can be used as an index into the definitions. The counts and the name at
// that place must agree, so places made for 12 names are not used with a list of 13; callers then
// search by name. The place must be in range.
TDataDefinition* TDataEditManager::PlacedDefinition(int place) const {
  const TNamePlaces* places = FValues->GetPlaces();
  if (!places || !Definitions || places->Count() != Definitions->Count()) return nullptr;
  TDataDefinition* definition = Definitions->GetDefinition(place);
  return places->NameAt(place) == definition->Name ? definition : nullptr;
}

TDataDstAbs* TDataEditManager::GetValueOfDefinition(int index) {
  if (!Definitions || index < 0 || index >= Definitions->Count()) return nullptr;
  // With definitions 2 and 7 of the same name, index 7 leads to place 2, so both give one value.
  if (PlacedDefinition(index)) {
    // The first definition of the name is the one GetValueByName finds.
    const int first = FValues->GetPlaces()->FirstOf(index);
    return ValueAt(first, Definitions->GetDefinition(first));
  }
  return GetValueByName(Definitions->GetDefinition(index)->Name);
}

// Looks in the published map, then in the main map, and creates the value last. The list's
// definition is copied into an existing value only here, on the way to being published; once
// published, the value is returned without another copy.
TDataDstAbs* TDataEditManager::ValueAt(int place, TDataDefinition* definition) {
  if (TDataDstAbs* value = FPublished->GetValueAt(place)) return value;
  if (TDataDstAbs* value = FValues->GetValueAt(place)) {
    if (value->GetDefinition() && value->GetDefinition() != definition)
      definition->CopyTo(OwnDefinition(value));
    PublishValue(value);
    return value;
  }
  if (!definition->Domain) return nullptr;
  TDataDstAbs* value = CreateValue(definition);
  if (!value) return nullptr;
  // Made of the definition: its name is the place's.
  FPublished->AddUnlessAt(place, value);
  TDataDefinition* own = value->GetDefinition();
  if (own && own->DefinitionField && !FChangeQueue->Contains(value)) FChangeQueue->Add(value);
  // If the main map refuses the place, AddValueToMain puts the value in by name.
  if (FValues->AddUnlessAt(place, value)) {
    if (FOwnerRow) value->AttachToRow(FOwnerRow.get(), value->GetField());
  } else {
    AddValueToMain(value);
  }
  return value;
}

// Asking for a value has an effect: it is created if needed and published, and from then on
// Validate checks it. Null means there is no such value and no definition with a domain to make it
// from. A value the definitions do not list is still found in the main map.
TDataDstAbs* TDataEditManager::GetValueByName(const QString& name) {
  if (const TNamePlaces* places = FValues->GetPlaces()) {
    const int place = places->PlaceOf(name);
    if (TDataDefinition* definition = place >= 0 ? PlacedDefinition(place) : nullptr)
      return ValueAt(place, definition);
  }
  if (TDataDstAbs* value = FPublished->FindByName(name)) return value;
  TDataDefinition* definition = Definitions ? Definitions->FindByName(name) : nullptr;
  if (TDataDstAbs* value = FValues->FindByName(name)) {
    // Form-specific changes of the list reach the value.
    if (definition && value->GetDefinition() && value->GetDefinition() != definition)
      definition->CopyTo(OwnDefinition(value));
    PublishValue(value);
    return value;
  }
  if (!definition || !definition->Domain) return nullptr;
  TDataDstAbs* value = CreateValue(definition);
  if (!value) return nullptr;
  PublishValue(value);
  AddValueToMain(value);
  return value;
}

// Values that are already loaded are kept and only linked again, so LoadEditMap has to run before
// this to have its content used. Without definitions only the new-row flag is recorded.
void TDataEditManager::InitValues(bool newRow, bool publishAll) {
  NewRow = newRow;
  if (!Definitions) return;
  // Every definition gets a value: the maps grow to that once instead of step by step.
  FValues->Reserve(Definitions->Count());
  FPublished->Reserve(Definitions->Count());
  bool parameterMade = false;
  for (int i = 0; i < Definitions->Count(); ++i) {
    TDataDefinition* definition = Definitions->GetDefinition(i);
    TDataDstAbs* value = FValues->FindByName(definition->Name);
    if (value) {
      LinkOptionValue(value);
    } else {
      value = CreateValue(definition);
      if (!value) continue;
      AddNewValueToMain(value);
      if (TCacheLayoutTableAbs* cache = FOwner ? FOwner->GetLayoutCache() : nullptr)
        value->SetLayoutCache(cache);
      if (dynamic_cast<TParamData*>(value)) parameterMade = true;
    }
    // Optional fields wait in the main map unpublished until GetValueByName asks for them, unless
    // publishAll is set.
    if (!definition->OptionalField || publishAll) PublishValue(value);
  }
  // Done after the loop, because the value a parameter depends on may stand later in the list.
  if (parameterMade) BindParameterValues();
}

void TDataEditManager::BindParameterValues() {
  for (int i = 0; i < FValues->Count(); ++i) {
    auto* parameter = dynamic_cast<TParamData*>(FValues->GetValue(i));
    TDataDefinition* definition = parameter ? parameter->GetDefinition() : nullptr;
    // ParamDomain names another value of the same buffer; a parameter whose partner is not in the
    // main map stays unbound.
    if (!definition || definition->ParamDomain.isEmpty()) continue;
    if (TDataDstAbs* domainValue = FValues->FindByName(definition->ParamDomain))
      parameter->BindToDomainValue(domainValue);
  }
}

// Takes the content of the map, its row id and its row info. With copyOnly, values marked DontCopy
// or Unique are left out, as they must not repeat in a second record.
void TDataEditManager::LoadEditMap(std::unique_ptr<TDataEditMap> map, bool copyOnly) {
  if (!map) return;
  if (map->GetRowInfo()) {
    // Set before the values are attached, since AttachValue takes their adjust mode from it.
    FRowInfo = PMake<TRowInfo>();
    map->GetRowInfo()->CopyTo(FRowInfo.get());
  }
  FRowId = map->GetRowId();
  // The values become the main map's; those left out go with the map.
  const QList<TDataDstAbs*> values = map->TakeValues();
  for (TDataDstAbs* value : values) {
    TDataDefinition* definition = value->GetDefinition();
    if (copyOnly && definition && (definition->DontCopy || definition->Unique)) {
      delete value;
      continue;
    }
    AttachValue(value);
  }
}

// Unlike LoadEditMap, this works with copies: the source values are freed with their map, and the
// row id and row info of the buffer stay unchanged. DontCopy and Unique values are always left
// out.
void TDataEditManager::MergeEditMap(std::unique_ptr<TDataEditMap> map, int adjustMode) {
  if (!map) return;
  for (int i = 0; i < map->Count(); ++i) {
    TDataDstAbs* value = map->GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    if (definition && (definition->DontCopy || definition->Unique)) continue;
    AddValueCopy(value, adjustMode);
  }
}

namespace {

// A date range keeps its period as its text beside its rows, and its editor shows both; the rows'
// members copied by CopyTo do not tell their rows, which read them as they are set.
void TakePeriodOf(TDateTimeRangeTable* copy, TDateTimeRangeTable* source) {
  copy->SetTextDirect(source->GetText());
  // Rows are matched by index up to the shorter table: with 3 source rows and 2 in the copy, only
  // rows 0 and 1 are set.
  for (int i = 0; i < copy->GetRowCount() && i < source->GetRowCount(); ++i) {
    TDateTimeRangeData* row = copy->GetRange(i);
    const TDateTimeRangeData* from = source->GetRange(i);
    if (!row || !from) continue;
    row->PeriodType = from->PeriodType;
    row->TimeGrain = from->TimeGrain;
    row->FirstDate = from->FirstDate;
    row->SecondDate = from->SecondDate;
    row->Duration = from->Duration;
    row->DateWorkMode = from->DateWorkMode;
  }
}

}  // namespace

void TDataEditManager::AddValueCopy(TDataDstAbs* source, int adjustMode) {
  TDataDstAbs* copy = source->CloneWithDefinition();
  AddValueToMain(copy);
  if (TDataDefinition* definition = source->GetDefinition()) copy->SetKey(definition->Name);
  copy->SetEditMap(FValues.get());
  // Must come before GetAdjustState is read below, as that state decides what gets copied.
  copy->SetAdjustMode(adjustMode);
  auto* table = dynamic_cast<TTableDstAbs*>(source);
  // Such a table never reaches the correction rules below; without a manager for the copy, no rows
  // are added.
  if (table && copy->GetAdjustState() != 0) {
    // The rows of a copied table go to the copy's manager as new rows, each with its own
    // sub-option rows.
    if (IValueManager* manager = Service<IValueManagers>().GetManager(copy)) {
      for (int i = 0; i < table->GetRowCount(); ++i) {
        TUniversalRows rows;
        TJsonParser::Parse(table->GetRow(i)->GetUniversalJson(), &rows);
        TUniversalRowsList* list = rows.GetRows();
        auto* first =
            list && list->Count() > 0 ? dynamic_cast<TUniversalRow*>(list->GetItem(0)) : nullptr;
        if (first) manager->AddRowFromUniversalRow(first);
      }
    }
  } else if (adjustMode == 2) {
    // What the correction keeps of the source: in the copy, in its before-image, or both.
    TDataDefinition* definition = source->GetDefinition();
    const quint8 behaviour = definition ? definition->AdjustBehaviour : 0;
    const quint8 state = copy->GetAdjustState();
    bool intoBefore = false;
    bool intoCopy = false;
    // For behaviour 1 nothing is carried over, for 2 only the copy is filled, and for 3 the copy
    // is filled and, with a nonzero state, the before-image too. In the default case state 0 fills
    // only the copy, state 2 only the before-image, and other states both. A value without a
    // definition counts as behaviour 0 and so takes the default.
    switch (behaviour) {
      case 1:
        break;
      case 2:
        intoCopy = true;
        break;
      case 3:
        intoCopy = true;
        intoBefore = state != 0;
        break;
      default:
        intoCopy = state != 2;
        intoBefore = state != 0;
        break;
    }
    if (intoBefore) source->CopyTo(copy->GetBeforeValue());
    if (intoCopy) source->CopyTo(copy);
  } else {
    // Outside a correction the copy holds what the source holds.
    source->CopyTo(copy);
    if (auto* range = dynamic_cast<TDateTimeRangeTable*>(source))
      TakePeriodOf(static_cast<TDateTimeRangeTable*>(copy), range);
  }
  ApplyPaymentRule(copy);
  LinkOptionValue(copy);
}

void TDataEditManager::ReleaseComponents() {
  // The list is copied and cleared first, so a component that changes FComponents while it
  // releases its value cannot disturb the loop.
  const QList<TPObject*> components = FComponents;
  FComponents.clear();
  for (TPObject* component : components)
    if (auto* bound = dynamic_cast<IBufferEditComponent*>(component)) bound->ReleaseValue();
}

void TDataEditManager::FilledFieldEntered() {
  // Set before the components are told, so they can already see the new state when they update
  // their tab stops.
  FFilledFieldEntered = true;
  for (TPObject* component : QList<TPObject*>(FComponents))
    if (auto* bound = dynamic_cast<IBufferEditComponent*>(component)) bound->UpdateTabStop();
}

// Publishes the whole main map, optional fields included. Unlike PublishValue it puts nothing in
// the change queue.
void TDataEditManager::PublishValues() {
  for (int i = 0; i < FValues->Count(); ++i) FPublished->Add(FValues->GetValue(i));
}

QString TDataEditManager::ExpandDefault(const QString& text) {
  if (text.isEmpty()) return QString();
  return FOwner ? FOwner->ExpandText(text, ActRow) : ExpandPlainTextVariables(text);
}

void TDataEditManager::ExpandText(const QString& text, QString& result) {
  result = FOwner ? FOwner->ExpandText(text, ActRow) : ExpandPlainTextVariables(text);
}

namespace {

// Every option value of the buffer with a model reads its rows again, in the order given (none
// keeps the table's own); a table value's rows travel with the record.
void RefreshOptionValues(TDataEditMap* values, const QString& orderText) {
  IValueManagers& managers = Service<IValueManagers>();
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    IValueManager* manager =
        dynamic_cast<TTableDstAbs*>(value) ? nullptr : managers.GetManager(value);
    TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
    if (!model) continue;
    if (TTableDst* table = model->GetTable(); table && !orderText.isEmpty())
      table->SetOrderText(orderText);
    // The filter is marked dirty before Refresh, so that the rows are read again.
    model->GetSystemFilter()->SetDirty(true);
    manager->Refresh();
  }
}

}  // namespace

void TDataEditManager::RefreshCorrectionTables() {
  RefreshOptionValues(FValues.get(), QStringLiteral("-kor"));
}

// The empty text leaves each table's order alone, including one that RefreshCorrectionTables set
// earlier.
void TDataEditManager::ReloadOptionValues() { RefreshOptionValues(FValues.get(), QString()); }

void TDataEditManager::NotifyParentOptionManager() {
  if (FOwner) FOwner->NotifyParentOwnerData();
}

// Fills only empty values and skips those in adjust state 2. On a new row each of them gets its
// default; on an existing row only required fields that have a default text do. An optional empty
// field with the default "1" thus becomes 1 on a new row but stays empty on an old one.
void TDataEditManager::ApplyDefaults() {
  // Scripts are switched on first, so they are active while the defaults are set.
  MarkEditing(true);
  for (int i = 0; i < FValues->Count(); ++i) {
    TDataDstAbs* value = FValues->GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    if (!definition || value->GetAdjustState() == 2 || !value->IsEmpty()) continue;
    if (NewRow || (definition->Required && !definition->DefaultText.isEmpty()))
      value->SetText(ExpandDefault(definition->DefaultText));
  }
  // Comes after the loop, so the owner's list id wins over a default of that field.
  const qint64 constListId = FOwner ? FOwner->GetConstListId() : 0;
  if (NewRow && constListId != 0) {
    if (TDataDstAbs* value = GetValueByName(QStringLiteral("id_sys_const_list")))
      value->SetInt64(constListId);
  }
}

// Needs FOption to be set, which Validate checks. It runs before the fields are checked, so also
// for a record that is then rejected.
void TDataEditManager::RunAfterEditHooks() {
  const qint64 optionId = FOption->GetRowId();
  // Script answers may read the parameters.
  if (optionId == TSysOptionDstTable::GetSysParamTableId()) TScriptRequests::ClearResultCache();
  if (optionId != TSysOptionDstTable::GetSysOptionScriptTableId()) return;
  // When the edited record is itself a script, the option it belongs to is marked as not having
  // its scripts loaded.
  TDataDstAbs* owner = GetValueByName(QStringLiteral("id_sys_option"));
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!owner || owner->GetInteger() <= 0 || !descriptor) return;
  if (TSysOptionDst* option = descriptor->GetSysOption(owner->GetInteger()))
    option->SetScriptsLoaded(false);
}

// Runs the scripts first and the field checks second, collecting all messages instead of stopping
// at the first. The result depends on the message alone: any text makes it false, whatever its
// level. The level is the highest one reported, so field reasons of 1 and 3 with a script result
// of 2 give 3. A group edit is accepted unchecked.
bool TDataEditManager::Validate(QString& message, TDataDstAbs*& firstBad, quint8& level) {
  message.clear();
  firstBad = nullptr;
  level = 0;
  if (GroupEdit) return true;
  TOptionScriptResult result;
  if (FOption) {
    // Old errors go before the scripts run, so the marks left afterwards come from this run.
    for (int i = 0; i < FValues->Count(); ++i) FValues->GetValue(i)->ClearErrors();
    result.success = true;
    try {
      if (FOwner)
        FOwner->RunValidationScripts(this, result);
      else
        TEditScript::RunEditScripts(FOption, estValidation, result, false, QString(), this);
      // The failure was reported; a record the scripts could not check is not saved.
      if (!result.success) {
        // Set back to true so that the block at the end adds this text and level 5 to the outcome.
        result.success = true;
        result.validationResultType = 5;
        result.validationResult = QStringLiteral("Nie udało się sprawdzić rekordu.");
      }
    } catch (const std::exception& error) {
      // A record the scripts could not check is not saved; what they marked before still shows.
      result.success = true;
      result.validationResultType = 5;
      result.validationResult =
          QStringLiteral("Nie udało się sprawdzić rekordu: ") + QString::fromUtf8(error.what());
    }
    RunAfterEditHooks();
  }
  // Only published values are checked; an optional field nobody asked for is not in this map.
  // Values of the id kind are skipped.
  for (int i = 0; i < FPublished->Count(); ++i) {
    TDataDstAbs* value = FPublished->GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    if (definition && definition->Domain && definition->Domain->HasKind(dkId)) continue;
    IErrorReason* reason = nullptr;
    const bool valid = value->Validate(reason);
    value->SetInvalid(!valid);
    if (valid) continue;
    if (reason) {
      message += reason->GetMessageText();
      level = qMax(level, reason->GetLevel());
    } else {
      message += QStringLiteral("<b>") + (definition ? definition->GetTitle() : value->GetKey()) +
                 QStringLiteral("</b> - nieprawidłowa wartość<br>");
    }
    // The first bad value in published order, not the one with the highest level.
    if (!firstBad) firstBad = value;
  }
  if (result.success) {
    level = qMax(level, result.validationResultType);
    if (!result.validationResult.isEmpty())
      message += QStringLiteral("<br>") + result.validationResult;
  }
  return message.isEmpty();
}

// Does all the work of Validate, including scripts and after-edit hooks, so it is more than a
// simple query.
bool TDataEditManager::IsValid(QString& message) {
  TDataDstAbs* firstBad = nullptr;
  quint8 level = 0;
  return Validate(message, firstBad, level);
}

// Replaces the text with JSON members without outer braces. For option 12 and row 345 it begins
// "_sys_id_option":"12","_sys_id_row":"345" when the owner is no table domain, and "_sys_row"
// follows.
void TDataEditManager::BuildScriptParams(bool withChildData, TTableRowDstAbs* selectedRow,
                                         QString& text) {
  text = QStringLiteral("\"_sys_id_option\":\"") + QString::number(OptionId) + u'"';
  if (FOwner && FOwner->IsTableDomain()) text += QStringLiteral(",\"_is_table_domain\":\"1\"");
  qint64 rowId = FRowId;
  // A buffer without a row id falls back on its "id" value; if that is 0 too, the member is left
  // out.
  if (rowId == 0) rowId = FValues->GetInt64ByName(QStringLiteral("id"));
  if (rowId != 0) text += QStringLiteral(",\"_sys_id_row\":\"") + QString::number(rowId) + u'"';
  if (selectedRow) {
    // With a selected row, calculated values are kept in the record's members; without one they
    // are skipped.
    QString row = FValues->GetMembersText(false, true);
    TJsonValue::AppendCommaItem(
        row, QStringLiteral("\"_selected_row\":") + selectedRow->GetJsonWithBefore(false, false));
    text += QStringLiteral(",\"_sys_row\":{") + row + u'}';
  } else {
    text += QStringLiteral(",\"_sys_row\":{") + FValues->GetMembersText(true, true) + u'}';
  }
  if (!withChildData) return;
  const QString childData = BuildChildData();
  if (!childData.isEmpty()) text += QStringLiteral(",\"_row_child_data\":[") + childData + u']';
}

// Returns comma-separated entries without the square brackets, one for each published value whose
// manager has rows, such as {"_sys_id_option":7,"_rows":[...]}. The result is empty when there are
// none.
QString TDataEditManager::BuildChildData() {
  IValueManagers& managers = Service<IValueManagers>();
  QString items;
  for (int i = 0; i < FPublished->Count(); ++i) {
    TDataDstAbs* value = FPublished->GetValue(i);
    IValueManager* manager = nullptr;
    // A parameter counts only when its inner value is a table; a plain table value is passed over,
    // since its rows are already part of the record.
    if (auto* parameter = dynamic_cast<TParamData*>(value)) {
      TDataDstAbs* inner = parameter->GetInnerValue();
      if (dynamic_cast<TTableDstAbs*>(inner)) manager = managers.GetManager(inner);
    } else if (!dynamic_cast<TTableDstAbs*>(value)) {
      manager = managers.GetManager(value);
    }
    if (!manager) continue;
    QString rows;
    // The child row being edited comes first, taken from its own buffer with its current values,
    // ahead of the grid's rows.
    if (TDataEditManager* open = manager->GetCurrentEditBuffer()) {
      const QString members = open->GetValues()->GetMembersText(true, true);
      if (!members.isEmpty()) TJsonValue::AppendCommaItem(rows, u'{' + members + u'}');
    }
    TDataBaseModelDst* model = manager->GetModel();
    // The grid data is preferred and the grid is used when there is none; without a model only the
    // open row can be added.
    TGridDataAbs* grid =
        model ? (model->GetGridData() ? model->GetGridData() : model->GetGrid()) : nullptr;
    for (int r = 0; grid && r < grid->GetRowCount(); ++r) {
      TTableRowDstAbs* row = grid->GetRow(r) ? grid->GetRow(r)->GetRow() : nullptr;
      if (row) TJsonValue::AppendCommaItem(rows, row->GetJsonWithBefore(false, false));
    }
    if (rows.isEmpty()) continue;
    TJsonValue::AppendCommaItem(
        items, QStringLiteral("{\"_sys_id_option\":") + QString::number(manager->GetSubOptionId()) +
                   QStringLiteral(",\"_rows\":[") + rows + QStringLiteral("]}"));
  }
  return items;
}

// The caller must take over the new object. The id is always FRowId, so a buffer without a row
// gives "0"; the "id" value is not consulted as in BuildScriptParams.
TJsonValue* TDataEditManager::CreateIdJson() {
  auto* value = PNew<TJsonValue>();
  value->SetKey(QStringLiteral("id"));
  value->SetString(QString::number(FRowId));
  return value;
}

// The caller must take over the new object; its text is empty when no option is set.
TJsonValue* TDataEditManager::CreateEditedOptionJson() {
  auto* value = PNew<TJsonValue>();
  value->SetKey(QStringLiteral("edited_option"));
  value->SetString(FOption ? FOption->GetOptionName() : QString());
  return value;
}
