/*
 * Turns the JSON rows of parameters, conditions, parameter domains, date ranges and logical
 * conditions into typed members, and builds JSON or values from some of them. Members arrive one
 * at a time in ChildChanged, which calls the base first and then a key table built once per row
 * class. Conditions and parameter domains first offer the member to ReadDomainMember, which works
 * out the field type from two ids. Date ranges also go the other way: CreateDefaultRange writes
 * JSON, and SetText spreads it over row 0.
 */
#include "datamodel/LayoutTablesFilters.h"

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "foundation/libString.h"

using namespace LayoutRead;

// --- 17 named parameters -----------------------------------------------------------------------

TParamDataRow::TParamDataRow() : FParamDefinition(PMake<TDataDefinition>()) {
  // A plain back pointer: the row owns the definition, so the definition must not be kept beyond
  // the row.
  FParamDefinition->ParamRow = this;
}

// Defined here, where TDataDefinition is complete: unique_ptr needs that to delete it, and the
// header forward-declares the type.
TParamDataRow::~TParamDataRow() = default;

void TParamDataRow::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  // The row's members go to the parameter's definition.
  using R = TParamDataRow;
  // The lambdas capture nothing because TLayoutKeys stores plain function pointers; the row comes
  // in as an argument.
  static const TLayoutKeys<R> keys = {
      {"name",
       [](R& row, TJsonValue* member) { row.FParamDefinition->Name = SysRead::Text(member); }},
      {"value",
       [](R& row, TJsonValue* member) {
         row.FParamDefinition->DefaultText = SysRead::Text(member);
       }},
      {"caption",
       [](R& row, TJsonValue* member) { row.FParamDefinition->SetTitle(SysRead::Text(member)); }},
      {"id_sys_const_item-domain",
       [](R& row, TJsonValue* member) {
         row.FParamDefinition->Domain = FindFieldDomain(SysRead::Text(member));
       }},
  };
  keys.Read(*this, child);
}

const QString& TParamDataRow::GetName() const { return FParamDefinition->Name; }

const QString& TParamDataRow::GetValue() const { return FParamDefinition->DefaultText; }

void TParamTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TParamDataRow>(row);
  TTableData::CreateRowObject(row);
}

void BuildParamValuesJson(TParamTable* table, const QString& key, TPObject* optionManager,
                          TPObject* source, QString& text) {
  // Leaves the text untouched, without even an empty object for the key.
  if (!table || table->GetRowCount() == 0) return;
  // Without the script part the values go as they stand.
  ITextVariables* variables = InstalledService<ITextVariables>();
  QString members;
  const int count = table->GetRowCount();
  for (int i = 0; i < count; ++i) {
    auto* row = dynamic_cast<TParamDataRow*>(table->GetRow(i));
    // Rows of another class are left out; if all are, the key is still written with an empty
    // object.
    if (!row) continue;
    const QString value = variables
                              ? variables->ExpandForSource(row->GetValue(), source, optionManager)
                              : row->GetValue();
    // Values are written as JSON strings even when they look like numbers: name a with value 5
    // gives "a":"5".
    TJsonValue::AppendCommaItem(members,
                                QuoteJsonString(row->GetName()) + u':' + QuoteJsonString(value));
  }
  // The key is written without escaping, so it must be one that needs none. With text "x":1, key p
  // and that one row, the result is "x":1,"p":{"a":"5"}.
  if (!text.isEmpty()) text += QLatin1Char(',');
  text += QLatin1Char('"') + key + QStringLiteral("\":{") + members + QLatin1Char('}');
}

// --- 18 and 20: the domain rule ----------------------------------------------------------------

bool TDomainRuleRow::ReadDomainMember(TJsonValue* child) {
  const QString& key = child->GetKey();
  if (SysRead::Is(key, "id_sys_const_list-domain")) {
    DomainId = SysRead::Int64(child);
    if (IsTableDomainConstant(SysRead::LowWord(DomainId))) {
      // Works only when the table domain id was read earlier. If this member comes first, Domain
      // stays as it is and the id_sys_table_domain branch looks it up.
      if (TDataBaseDst::IsPositiveId(TableDomainId) && !Domain)
        Domain = FindTableDomain(QString::number(TableDomainId));
    } else {
      // An ordinary field domain needs no second id, and it replaces a Domain found before.
      Domain = FindFieldDomain(SysRead::Text(child));
    }
    return true;
  }
  if (SysRead::Is(key, "id_sys_table_domain")) {
    TableDomainId = SysRead::Int64(child);
    // A table domain brings its own action. The id_sys_action key writes the same member, so the
    // one read last wins; a zero id leaves the action alone.
    if (TableDomainId != 0) IdSysAction = TSysActionDstTable::GetTableDomainActionId();
    if (IsTableDomainConstant(DomainId) && !Domain)
      Domain = FindTableDomain(QString::number(TableDomainId));
    return true;
  }
  if (SysRead::Is(key, "id_sys_action")) {
    IdSysAction = SysRead::Int64(child);
    return true;
  }
  // Tells the caller to try its own key table.
  return false;
}

void TConditionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  // A domain key ends here and never reaches the table below, so listing one there would have no
  // effect.
  if (ReadDomainMember(child)) return;
  using R = TConditionData;
  // Keys must match whole: sqlname and sqlname-second, for example, fill different members.
  // FromText maps the member's text to a constant, FromId its integer.
  static const TLayoutKeys<R> keys = {
      {"id_sys_field", Plain<&R::IdSysField>},
      {"id_sys_const_list-conditions_type", FromText<&R::ConditionType, ::GetConditionType>},
      {"id_sys_const_list-field_conditions_type",
       FromText<&R::FieldConditionType, ::GetFieldConditionType>},
      {"value", Plain<&R::Value>},
      {"sqlname", Plain<&R::SqlName>},
      {"sqlname-second", Plain<&R::SqlNameSecond>},
      {"ask_on_window", Plain<&R::AskOnWindow>},
      {"refresh_data", Plain<&R::RefreshData>},
      {"changeable", Plain<&R::Changeable>},
      {"required", Plain<&R::Required>},
      {"id_sys_const_list", Plain<&R::IdSysConstList>},
      {"id_sys_const_list-date_work_mode", FromId<&R::DateWorkMode, ::GetDateFilterWorkMode>},
      {"param_name", Plain<&R::ParamName>},
      {"param_caption", Plain<&R::ParamCaption>},
      {"save_in_config", Plain<&R::SaveInConfig>},
      {"param_tri_state_values", Plain<&R::ParamTriStateValues>},
      {"field_path", Plain<&R::FieldPath>},
      {"invisible", Plain<&R::Invisible>},
      {"is_external", Plain<&R::IsExternal>},
      {"no_viewer_filter", Plain<&R::NoViewerFilter>},
      {"linked_to_option", Plain<&R::LinkedToOption>},
      {"id_sys_field_linked", Plain<&R::IdSysFieldLinked>},
      {"is_not_printable", Plain<&R::IsNotPrintable>},
      {"id_sys_field-second", Plain<&R::IdSysFieldSecond>},
      {"param_name-second", Plain<&R::ParamNameSecond>},
      {"only_one_value", Plain<&R::OnlyOneValue>},
      {"id_def_yes_no_group", FromId<&R::YesNoGroup, ::GetYesNoGroup>},
      {"empty_value", Plain<&R::EmptyValue>},
      {"short_caption", Plain<&R::ShortCaption>},
  };
  keys.Read(*this, child);
}

void TConditionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TConditionData>(row);
  TTableData::CreateRowObject(row);
}

TConditionData* TConditionTable::GetCondition(int index) {
  return LayoutRowAt<TConditionData>(this, index);
}

void TParamDomainData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  if (ReadDomainMember(child)) return;
  using R = TParamDomainData;
  static const TLayoutKeys<R> keys = {
      {"required", Plain<&R::Required>},
      {"caption", Plain<&R::Caption>},
      {"default", Plain<&R::Default>},
      {"description", Plain<&R::Description>},
      {"id_sys_const_list", Plain<&R::IdSysConstList>},
      {"id_sys_const_list-row_count", FromText<&R::RowCount, ::ToRowCount>},
  };
  keys.Read(*this, child);
}

TParamFieldValue TParamDomainData::CreateValue() {
  if (!Domain) Domain = FindFieldDomain(QString());
  TParamFieldValue made;
  made.field = PMake<TFieldDst>();
  // Belongs to the field, so the pointer holds only while made.field lives.
  TDataDefinition* definition = made.field->GetFieldDefinition();
  definition->Domain = Domain;
  definition->Required = Required;
  definition->SetTitle(Caption);
  definition->DefaultText = Default;
  definition->Description = Description;
  definition->LookupActionId = IdSysAction;
  definition->ConstListId = IdSysConstList;
  definition->TableDomainId = TableDomainId;
  definition->RowCountKind = RowCount;
  // Called once the definition is filled, LookupActionId included, and before the value is made
  // from it.
  made.field->ResolveLookupOption();
  // CreateValue hands over a raw pointer, which the result owns from here.
  made.value.reset(definition->CreateValue());
  // The value is given the field's bare address, so the field must outlive it; TParamFieldValue
  // declares the field first so that the value is destroyed first. Moving the struct moves only
  // the pointers, and the address stays good.
  made.value->BindField(made.field.get());
  return made;
}

void TParamDomainTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TParamDomainData>(row);
  TTableData::CreateRowObject(row);
}

// --- 19 date ranges ----------------------------------------------------------------------------

void TDateTimeRangeData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TDateTimeRangeData;
  // SetText and CreateDefaultRange spell out the same keys, so a key changed here must be changed
  // there too.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_fk-date_period_type", FromText<&R::PeriodType, ::GetRangePeriodType>},
      {"id_sys_const_fk-date_time_grain_type", FromText<&R::TimeGrain, ::GetTimeGrain>},
      {"first_date", DateTime<&R::FirstDate>},
      {"second_date", DateTime<&R::SecondDate>},
      {"duration", Plain<&R::Duration>},
      {"id_sys_const_list-date_work_mode", FromId<&R::DateWorkMode, ::GetDateFilterWorkMode>},
  };
  keys.Read(*this, child);
}

TDateTimeRangeTable::~TDateTimeRangeTable() = default;

void TDateTimeRangeTable::SetFieldDefinitionOwned(std::unique_ptr<TDataDefinition> definition) {
  // Destroys the definition held before, so a pointer taken earlier from GetFieldDefinitionOwned
  // is no longer valid.
  FFieldDefinition = std::move(definition);
}

void TDateTimeRangeTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TDateTimeRangeData>(row);
  TTableData::CreateRowObject(row);
}

TDateTimeRangeData* TDateTimeRangeTable::GetRange(int index) {
  return LayoutRowAt<TDateTimeRangeData>(this, index);
}

// Does not call the inherited version, so the row-count kind plays no part. Each call adds another
// row, which is why SetText calls it only when there is none.
void TDateTimeRangeTable::AfterAssign() { AddRow(CreateNewRow(), 1); }

namespace {

// The row's value of the key, made (and added) when the row lacks it.
void SetRowText(TTableRowDstAbs* row, const QString& key, const QString& text) {
  TDataDstAbs* value = row->FindValue(key);
  if (!value) {
    value = row->GetValueForKey(key, false);
    // A value without a parent is not yet owned by the row. If the row refuses it, it is still
    // ours and has to be deleted here.
    if (!value->HasParent() && !row->AddChild(value)) {
      delete value;
      return;
    }
  }
  value->SetText(text);
}

}  // namespace

void TDateTimeRangeTable::SetText(const QString& text) {
  TTableData::SetText(text);
  // Empty text is stored but leaves the existing rows as they are.
  if (text.isEmpty()) return;
  std::unique_ptr<TJsonValue> json(PNew<TJsonValue>());
  TJsonParser::Parse(text, json.get());
  // Makes sure there is a row to write to; any rows after row 0 are not touched.
  if (GetRowCount() == 0) AfterAssign();
  TTableRowDstAbs* row = GetRow(0);
  if (!row) return;
  for (const char* key :
       {"id_sys_const_fk-date_period_type", "id_sys_const_fk-date_time_grain_type"})
    SetRowText(row, QLatin1String(key), json->GetChildString(QLatin1String(key)));
  for (const char* key : {"first_date", "second_date", "duration"}) {
    TJsonValue* member = json->FindChild(QLatin1String(key));
    // An absent member becomes empty text and so overwrites the old value: JSON holding only a
    // duration clears both dates.
    QString value = member ? member->GetString() : QString();
    // The period's editor writes its dates as the program sends dates: between single quotes.
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
      value = value.mid(1, value.size() - 2);
    // A quoted 'abc' has arrived here as abc. The length test above keeps a single quote mark,
    // which both starts and ends the text, from being cut.
    SetRowText(row, QLatin1String(key), value);
  }
}

void TDateTimeRangeTable::CreateDefaultRange() {
  TTableRowDstAbs* first = GetRow(0);
  TDataDstAbs* modeValue =
      first ? first->FindValue(QStringLiteral("id_sys_const_list-date_work_mode")) : nullptr;
  // Only a table without rows has no mode; a row without the member maps like any unknown id.
  const quint8 mode = first ? GetDateFilterWorkMode(modeValue ? modeValue->GetInteger() : 0) : 0;
  TJsonDataBuilder builder;
  const QString duration = QStringLiteral("duration");
  const QString period = QStringLiteral("id_sys_const_fk-date_period_type");
  const QString grain = QStringLiteral("id_sys_const_fk-date_time_grain_type");
  // Adds the period and the grain as the ids their mappers give, in the form SetText expects.
  const auto addRange = [&](TFilterPeriodType periodType, TTimeGrain timeGrain) {
    QString id;
    GetRangePeriodTypeId(periodType, id);
    builder.AddString(period, id);
    GetTimeGrainId(timeGrain, id);
    builder.AddString(grain, id);
  };
  switch (mode) {
    case 2:
      // No duration is written, so SetText clears the one in row 0.
      addRange(TFilterPeriodType::ptActual, TTimeGrain::tgMonth);
      break;
    case 3:
      addRange(TFilterPeriodType::ptBetween, TTimeGrain::tgDay);
      builder.AddInt64(duration, 4);
      break;
    default:
      // Period "last", grain week and duration 2. Mode 0, used for a table without rows, ends here
      // as well. The order of the members does not matter, as SetText finds them by key.
      builder.AddInt64(duration, 2);
      addRange(TFilterPeriodType::ptLast, TTimeGrain::tgWeek);
      break;
  }
  QString modeId;
  GetDateFilterWorkModeId(mode, modeId);
  // Goes only into the stored text: SetText does not copy this key to row 0, whose mode stays as
  // it was.
  builder.AddString(QStringLiteral("id_sys_const_list-date_work_mode"), modeId);
  // Also adds row 0 when the table has none.
  SetText(builder.GetJson(true));
}

// --- 21 logical conditions ---------------------------------------------------------------------

void TLogicalConditionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TLogicalConditionData;
  // The negation arrives as a constant's id, not as a flag, so it is mapped from the integer
  // instead of read with Plain.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_list-logical_condition", FromId<&R::Negated, ::IsNegatedLogicalCondition>},
      {"id_sys_script", Plain<&R::IdSysScript>},
  };
  keys.Read(*this, child);
}

void TLogicalConditionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TLogicalConditionData>(row);
  TTableData::CreateRowObject(row);
}
