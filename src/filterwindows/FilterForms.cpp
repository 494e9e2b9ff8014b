#include "filterwindows/FilterForms.h"

#include "datamodel/DataDefinition.h"
#include "editing/EditBuffer.h"
#include "filterwindows/FilterForm.h"

bool TFilterForms::ShowFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                                  const QList<TConditionData*>& definitions) {
  if (!values) return false;
  auto buffer = PMake<TDataEditManager>();
  for (int i = 0; i < values->Count(); ++i) buffer->AddValueCopy(values->GetValue(i), 0);
  bool confirmed = false;
  {
    auto form = PMake<TFilterFormEdit>(nullptr, resolver);
    form->EditBuffer = buffer.get();
    form->Definitions = definitions;
    form->Prepare();
    confirmed = form->ShowEditModal() == TModalResult::Ok;
  }
  if (!confirmed) return false;
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    TDataDefinition* definition = value->GetDefinition();
    if (TDataDstAbs* copy = definition ? buffer->GetValueByName(definition->Name) : nullptr)
      copy->CopyTo(value);
  }
  return true;
}
