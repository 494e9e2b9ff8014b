/*
 * Turns a field's type key into the objects that field needs: a value, an editor, a grid column
 * and a column filter. The registries find the shared domain for the key, and TFieldDomain then
 * runs fixed steps that ask virtual hooks for the value class, editor kind, column kind and
 * widths. Editors are not built here but requested from the IEditComponents service through a
 * TEditorRequest, so a domain changes its editor by changing the request. Domains are shared
 * between fields, so what differs per field has to arrive through the definition argument. The
 * last part serves the value classes, which need extensions, row JSON and list values made for
 * them.
 */
#include "editing/Domains.h"

#include "datamodel/FieldDst.h"
#include "datamodel/FieldExtensions.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "editing/DomainValues.h"
#include "editing/UniversalRows.h"
#include "foundation/Services.h"
#include "serverlink/PortSender.h"

// --- the common frame --------------------------------------------------------------------------

TDataDstAbs* TFieldDomain::CreateData(TDataDefinition* definition) {
  // NewValue runs before the value has its definition, so an override that needs field settings
  // must read them from its argument, not from the new value.
  TDataDstAbs* value = NewValue(definition);
  value->SetDefinition(definition);
  return value;
}

// Both editor paths build their request here, so an override of this one method changes the
// single-value editor and the form editor alike.
TEditorRequest TFieldDomain::MakeRequest(TEditorKind kind, TDataDefinition* definition, int mode) {
  TEditorRequest request;
  request.Kind = kind;
  request.Definition = definition;
  request.Mode = mode;
  return request;
}

// Returns nullptr when the domain makes no editor of one value, as TParamDomain does, so callers
// must check the result.
IDataEditComponent* TFieldDomain::GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                                   int mode) {
  if (!MakesValueEditor()) return nullptr;
  return Service<IEditComponents>().CreateEditor(MakeRequest(GetEditorKind(), definition, mode),
                                                 owner);
}

// MakesValueEditor is not consulted here: TParamDomain, which gives no editor above, still puts a
// memo on a form.
IDataEditComponent* TFieldDomain::PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                                   int mode) {
  return Service<IEditComponents>().PutEditor(MakeRequest(GetPutEditorKind(), definition, mode),
                                              owner);
}

// The string case leaves the switch and shares the final return, so a kind without a case of its
// own also gets a string column instead of no column.
std::unique_ptr<TGridColumnAbs> TFieldDomain::NewColumn(TColumnKind kind) {
  switch (kind) {
    case TColumnKind::ckInteger:
      return PMake<TGridColumnInteger>();
    case TColumnKind::ckCurrency:
      return PMake<TGridColumnCurrency>();
    case TColumnKind::ckDate:
      return PMake<TGridColumnDate>();
    case TColumnKind::ckBoolean:
      return PMake<TGridColumnBoolean>();
    case TColumnKind::ckTimeDuration:
      return PMake<TGridColumnTimeDuration>();
    case TColumnKind::ckString:
      break;
  }
  return PMake<TGridColumnString>();
}

std::unique_ptr<IGridColumn> TFieldDomain::GetGridColumn() {
  std::unique_ptr<TGridColumnAbs> column = NewColumn(GetColumnKind());
  // A width of 0 must not reach the column, as it means "keep the column's own width".
  // TIdFkListDomain gives 0 here but 150 as its put width, so only its put columns are resized.
  if (GetColumnWidth() > 0) column->SetWidthFactor(GetColumnWidth());
  return column;
}

void TFieldDomain::PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                                 TGridColumnCompData* columnComponent, int columnType,
                                 const QString& text) {
  std::unique_ptr<TGridColumnAbs> column = NewColumn(GetColumnKind());
  // The field's own name is used only when the domain asks for it and a field was given; with a
  // null field even such a domain binds by the path.
  column->BindComponent(field, BindsByOwnName() && field ? field->GetName() : path);
  // A column bound by its field's own name (a JSON column) keeps that name: the binding names
  // it after the column-name argument would have.
  if (TakesColumnName() && !BindsByOwnName() && !text.isEmpty()) column->Name = text;
  // The put width may differ from the plain one: a TFreeRowDomain column gets 250 here and 150
  // from GetGridColumn.
  if (GetPutColumnWidth() > 0) column->SetWidthFactor(GetPutColumnWidth());
  // Only the low eight bits survive the cast, so the type has to lie in 0 to 255; 256 would become
  // 0.
  column->ColumnType = static_cast<quint8>(columnType);
  // A list that has a column of this name keeps it; the new one goes.
  if (list->FindByName(column->Name)) return;
  // The plain pointer is taken before the move because the unique_ptr is empty afterwards. It is
  // used only if Add reports success, since otherwise the column may no longer exist.
  TGridColumnAbs* added = column.get();
  if (list->Add(std::move(column)) && columnComponent) added->SetCompData(columnComponent);
}

// Gives nullptr for a domain without a filter kind, which is the base class default; callers must
// expect it.
TPComponent* TFieldDomain::CreateColumnFilterEdit() {
  if (GetColumnFilterKind() == TColumnFilterKind::cfNone) return nullptr;
  return Service<IColumnFilterEditors>().CreateFilterEditor(GetColumnFilterKind());
}

// PutGridColumn reports nothing back, so the column count shows whether a column was added. With 4
// columns before and 5 after, the column at index 4 gets the title; if the name was taken the
// count stays 4 and no caption changes. This relies on the list adding new columns at its end.
void PutGridColumnWithTitle(TDomainDstAbs* domain, TGridColumnList* list, TFieldDstAbs* field,
                            const QString& path, TGridColumnCompData* columnComponent,
                            const QString& title, int columnType, const QString& columnName) {
  const int before = list->GetCount();
  domain->PutGridColumn(list, field, path, columnComponent, columnType, columnName);
  if (list->GetCount() > before) list->GetColumn(list->GetCount() - 1)->Caption = title;
}

// --- the value classes of the domains ----------------------------------------------------------

TDataDstAbs* TDefaultDomain::NewValue(TDataDefinition*) { return PNew<TDefaultData>(); }
// A domain that does not override NewValue takes its parent's value class: TInactiveDomain makes
// TBooleanData, TPercentDomain TCurrencyData, and TSQLDomain TMemoData.
TDataDstAbs* TBooleanDomain::NewValue(TDataDefinition*) { return PNew<TBooleanData>(); }
TDataDstAbs* TIntegerDomain::NewValue(TDataDefinition*) { return PNew<TIntegerData>(); }
TDataDstAbs* TIDDomain::NewValue(TDataDefinition*) { return PNew<TIDData>(); }
TDataDstAbs* TOrderNumberDomain::NewValue(TDataDefinition*) { return PNew<TOrderNumberData>(); }
TDataDstAbs* TIDFKDomain::NewValue(TDataDefinition*) { return PNew<TIDFKActionData>(); }
TDataDstAbs* TIDFKSysConst::NewValue(TDataDefinition*) { return PNew<TIDFKSysConstData>(); }
TDataDstAbs* TFreeRowDomain::NewValue(TDataDefinition*) { return PNew<TFreeRowData>(); }
TDataDstAbs* TCurrencyDomain::NewValue(TDataDefinition*) { return PNew<TCurrencyData>(); }
TDataDstAbs* TTimeDurationDomain::NewValue(TDataDefinition*) { return PNew<TTimeDurationData>(); }
TDataDstAbs* TMonthYearDomain::NewValue(TDataDefinition*) { return PNew<TMonthYearData>(); }
TDataDstAbs* TChoiceDomain::NewValue(TDataDefinition*) { return PNew<TChoiceData>(); }
TDataDstAbs* TStringDomain::NewValue(TDataDefinition*) { return PNew<TStringData>(); }
// The name is registered as a side effect of making the value, before the caller can put anything
// into it. Without a definition there is no name to register and only the value is made.
TDataDstAbs* TPasswordDomain::NewValue(TDataDefinition* definition) {
  // The field's member is masked wherever a request's text is kept or shown.
  if (definition) TPortSender::AddSecretMemberName(definition->Name);
  return PNew<TPasswordData>();
}
TDataDstAbs* TNIPDomain::NewValue(TDataDefinition*) { return PNew<TNIPData>(); }
TDataDstAbs* TREGONDomain::NewValue(TDataDefinition*) { return PNew<TREGONData>(); }
TDataDstAbs* TPESELDomain::NewValue(TDataDefinition*) { return PNew<TPESELData>(); }
TDataDstAbs* TEmailDomain::NewValue(TDataDefinition*) { return PNew<TEmailData>(); }
TDataDstAbs* TBankAccountDomain::NewValue(TDataDefinition*) { return PNew<TBankAccountData>(); }
TDataDstAbs* TColorDomain::NewValue(TDataDefinition*) { return PNew<TColorData>(); }
TDataDstAbs* TMemoDomain::NewValue(TDataDefinition*) { return PNew<TMemoData>(); }
TDataDstAbs* TJsonDomain::NewValue(TDataDefinition*) { return PNew<TJsonData>(); }
TDataDstAbs* TParamDomain::NewValue(TDataDefinition*) { return PNew<TParamData>(); }
TDataDstAbs* TIdFkListDomain::NewValue(TDataDefinition*) { return PNew<TIdFkListData>(); }

// Dates share the value class of TDateTimeDomain but set no format kind, so the definition's
// DateTimeFormat is not applied here.
TDataDstAbs* TDateDomain::NewValue(TDataDefinition*) { return PNew<TDateTimeData>(); }

TDataDstAbs* TDateTimeDomain::NewValue(TDataDefinition* definition) {
  auto* value = PNew<TDateTimeData>();
  // Without a definition the value keeps the format kind it was constructed with.
  if (definition) value->SetFormatKind(definition->DateTimeFormat);
  return value;
}

TDataDstAbs* TTriValueDomain::NewValue(TDataDefinition* definition) {
  auto* value = PNew<TTriValueData>();
  // The items are filled even without a definition, then from a null string, so FillItems runs for
  // every value made here.
  value->FillItems(definition ? definition->TriStateValues : QString());
  return value;
}

// --- editors that differ -----------------------------------------------------------------------

TEditorRequest TIDFKSysConst::MakeRequest(TEditorKind kind, TDataDefinition* definition, int) {
  // The caller's mode is dropped and 0 sent instead, for single-value and form editors alike.
  return TFieldDomain::MakeRequest(kind, definition, 0);
}

TEditorRequest TTriValueDomain::MakeRequest(TEditorKind kind, TDataDefinition* definition,
                                            int mode) {
  // This writes to the caller's definition, not to a copy, so asking for an editor has a lasting
  // effect: whoever shares the definition sees ClientNotEdit set from then on.
  if (definition) definition->ClientNotEdit = true;
  TEditorRequest request = TFieldDomain::MakeRequest(kind, definition, mode);
  request.ReadOnly = true;
  return request;
}

IDataEditComponent* TColorDomain::PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                                   int mode) {
  // The text editor has to be put first so that it precedes the picker. Its pointer is dropped;
  // the caller receives only the colour editor.
  Service<IEditComponents>().PutEditor(MakeRequest(TEditorKind::ekText, definition, mode), owner);
  return Service<IEditComponents>().PutEditor(MakeRequest(TEditorKind::ekColor, definition, mode),
                                              owner);
}

// --- registries --------------------------------------------------------------------------------

namespace {

// Gives every domain class a maker of the same function type, so that one table can list them all.
// The table is const and could not hand over unique_ptrs of its own, hence functions instead of
// finished domains.
template <class T>
std::unique_ptr<TDomainDstAbs> Domain() {
  return PMake<T>();
}

}  // namespace

// The default domain exists before any lookup, so FieldDomain has a fallback from the start. The
// table domains begin empty and without a default, so TableDomain gives nullptr until something is
// registered.
TDomainRegistries::TDomainRegistries() : FDefaultDomain(PMake<TDefaultDomain>()) {
  const std::pair<const char*, std::unique_ptr<TDomainDstAbs> (*)()> entries[] = {
      {"1", Domain<TStringDomain>},         {"2", Domain<TIDDomain>},
      {"3", Domain<TIDFKDomain>},           {"4", Domain<TBooleanDomain>},
      {"5", Domain<TSysFieldDomain>},       {"7", Domain<THelpDomain>},
      {"8", Domain<TIntegerDomain>},        {"9", Domain<TIDFKSysConst>},
      {"10", Domain<TDateDomain>},          {"11", Domain<TDateTimeDomain>},
      {"12", Domain<TCurrencyDomain>},      {"13", Domain<TOrderNumberDomain>},
      {"14", Domain<TInactiveDomain>},      {"15", Domain<TMemoDomain>},
      {"17", Domain<TNameDomain>},          {"18", Domain<TParamDomain>},
      {"19", Domain<TKeywordsDomain>},      {"21", Domain<TPasswordDomain>},
      {"34", Domain<TRubyDomain>},          {"35", Domain<TSQLDomain>},
      {"36", Domain<TIDParentFKDomain>},    {"72", Domain<TMemoDomain>},
      {"82", Domain<TPercentDomain>},       {"83", Domain<TWidthDomain>},
      {"98", Domain<TNIPDomain>},           {"99", Domain<TREGONDomain>},
      {"109", Domain<TFreeRowDomain>},      {"123", Domain<THistDateDomain>},
      {"161", Domain<TTimeDurationDomain>}, {"162", Domain<TChoiceDomain>},
      {"165", Domain<TMonthYearDomain>},    {"190", Domain<TJsonDomain>},
      {"192", Domain<TBankAccountDomain>},  {"193", Domain<TPESELDomain>},
      {"217", Domain<TEmailDomain>},        {"236", Domain<TTriValueDomain>},
      {"243", Domain<TWWWDomain>},          {"246", Domain<TColorDomain>},
      {"310", Domain<TIdFkListDomain>},
  };
  // Each key gets its own instance even where the class repeats: "15" and "72" hold two separate
  // TMemoDomain objects.
  for (const auto& [key, make] : entries) FFieldDomains[QLatin1String(key)] = make();
}

TDomainRegistries::~TDomainRegistries() = default;

// Keys are compared as exact text, so "01" does not find the domain of "1". The registry keeps
// ownership; callers must not delete the result.
TDomainDstAbs* TDomainRegistries::FieldDomain(const QString& key) {
  const auto found = FFieldDomains.find(key);
  return found != FFieldDomains.end() ? found->second.get() : FDefaultDomain.get();
}

TDomainDstAbs* TDomainRegistries::TableDomain(const QString& key) {
  const auto found = FTableDomains.find(key);
  return found != FTableDomains.end() ? found->second.get() : FDefaultTableDomain.get();
}

// Replacing a domain destroys the old one, so pointers obtained earlier for that key become
// invalid; register before handing domains out. A null domain would be stored as it is and hide
// the default for that key.
void TDomainRegistries::RegisterFieldDomain(const QString& key,
                                            std::unique_ptr<TDomainDstAbs> domain) {
  FFieldDomains[key] = std::move(domain);
}

void TDomainRegistries::RegisterTableDomain(const QString& key,
                                            std::unique_ptr<TDomainDstAbs> domain) {
  FTableDomains[key] = std::move(domain);
}

// The former default is destroyed here, so pointers TableDomain gave out for unregistered keys end
// with it.
void TDomainRegistries::SetDefaultTableDomain(std::unique_ptr<TDomainDstAbs> domain) {
  FDefaultTableDomain = std::move(domain);
}

TFieldExtensionAbs* TEditingValueParts::CreateSimpleExtension(TDataDstAbs* value) {
  return PNew<TSimpleFieldExtension>(value);
}

QString TEditingValueParts::UniversalRowJson(TTableRowDstAbs* row) {
  return TUniversalRowsJsonProvider::WriteRow(row);
}

std::unique_ptr<TDataDstAbs> TEditingValueParts::CreateListValue(
    const QString& name, const QList<TDataDstAbs*>& values) {
  // With no values there is no definition to take over, so the caller gets nullptr, not an empty
  // list. The first value must not be null, as it is dereferenced next.
  if (values.isEmpty()) return nullptr;
  auto list = PMake<TListData>();
  if (TDataDefinition* definition = values.first()->GetDefinition()) {
    // The definition is copied because the rename below would otherwise rename the source field as
    // well. The list is told to own the copy, since nothing else here keeps it.
    TDataDefinition* copy = definition->CopyTo(nullptr);
    copy->Name = name;
    list->SetDefinition(copy);
    list->SetOwnsDefinition(true);
  }
  list->SetKey(name);
  // Copies go into the list, so the caller's values stay out of it.
  for (TDataDstAbs* value : values) list->GetValues()->Add(value->CreateCopy());
  return list;
}

// Classes derived from TParamData count too, and a null value gives false.
bool TEditingValueParts::IsParameterValue(TDataDstAbs* value) {
  return dynamic_cast<TParamData*>(value) != nullptr;
}
