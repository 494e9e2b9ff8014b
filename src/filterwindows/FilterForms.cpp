#include "filterwindows/FilterForms.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutTablesFilters.h"
#include "editing/EditBuffer.h"
#include "filterwindows/FilterForm.h"
#include "foundation/Json.h"

bool TFilterForms::ShowFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                                  const QList<TConditionData*>& definitions) {
  return ShowThemedFilterForm(resolver, values, definitions, nullptr);
}

bool TFilterForms::ShowThemedFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                                        const QList<TConditionData*>& definitions,
                                        TFormEditThemeOverride* theme) {
  if (!values) return false;
  auto buffer = PMake<TDataEditManager>();
  for (int i = 0; i < values->Count(); ++i) buffer->AddValueCopy(values->GetValue(i), 0);
  // What the form may set in the resolver before it closes (a chosen saved setting), put back
  // when it is cancelled.
  std::unique_ptr<TJsonValue> kept, order;
  QString grain;
  if (resolver) {
    if (resolver->GetKeptFilters()) kept = resolver->GetKeptFilters()->Clone();
    if (resolver->GetOrderOfGrouping()) order = resolver->GetOrderOfGrouping()->Clone();
    grain = resolver->GrainTypeText;
  }
  bool confirmed = false;
  {
    auto form = PMake<TFilterFormEdit>(nullptr, resolver);
    form->EditBuffer = buffer.get();
    form->Definitions = definitions;
    form->Prepare();
    if (theme) form->ApplyThemeOverride(theme);
    confirmed = form->ShowEditModal() == TModalResult::Ok;
  }
  if (!confirmed) {
    if (resolver) {
      resolver->SetKeptFilters(kept.get());
      resolver->SetOrderOfGrouping(std::move(order));
      resolver->GrainTypeText = grain;
    }
    return false;
  }
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    TDataDstAbs* copy = definition ? buffer->GetValueByName(definition->Name) : nullptr;
    if (!copy) continue;
    // A date range's period is its text, which sets its row; its rows copied would be added to
    // the rows it has.
    if (dynamic_cast<TDateTimeRangeTable*>(copy) && dynamic_cast<TDateTimeRangeTable*>(value))
      value->SetText(copy->GetText());
    else
      copy->CopyTo(value);
  }
  return true;
}
