/*
 * Gives the edit component factory one maker for each editor kind handled here. A maker is a
 * lambda that captures nothing and reads just the definition out of the request, so one maker
 * serves any number of fields of its kind. The registration itself builds no component:
 * construction waits until a maker is called with a request. The name and whole-number kinds need
 * more than a constructor call, and the password kind comes from a named creating function.
 */
#include "forms/FieldComponents.h"

#include "datamodel/DataDefinition.h"
#include "forms/ChoiceComponents.h"
#include "forms/DateComponents.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/NumberComponents.h"
#include "forms/SelectEdits.h"
#include "forms/TextComponents.h"

void RegisterFieldComponents() {
  TEditComponentFactory::Register(TEditorKind::ekText, [](const TEditorRequest& request) {
    return PNew<TEditComponentText>(request.Definition);
  });
  // A password field is the same component class as plain text; the creating function, not a
  // constructor argument, makes the difference.
  TEditComponentFactory::Register(TEditorKind::ekPasswordText, [](const TEditorRequest& request) {
    return TEditComponentText::CreatePassword(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekNameText, [](const TEditorRequest& request) {
    auto* component = PNew<TEditComponentText>(request.Definition);
    // The main edit exists already, so it is told as well as the edits made later.
    component->IdentifierInput = true;
    component->Edit()->SetIdentifierMode(true);
    // 2 is lower case in the numbering TFieldEdit uses, where 0 leaves the letters as typed and 1
    // makes them upper case.
    component->SetCharCase(2);
    return component;
  });
  TEditComponentFactory::Register(TEditorKind::ekMemo, [](const TEditorRequest& request) {
    return PNew<TMemoComponentText>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekNumber, [](const TEditorRequest& request) {
    return PNew<TNumberEditComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekIntNumber, [](const TEditorRequest& request) {
    TDataDefinition* definition = request.Definition;
    // The definition may be null: the limits then keep their starting state and the null is passed
    // on. With a definition each bound travels beside its own flag, so a minimum of 0 that was set
    // stays distinct from no minimum: {true, false, 0, 0} bounds the number below and leaves it
    // open above.
    TIntLimits limits;
    if (definition)
      limits = {definition->HasMinimum, definition->HasMaximum, definition->Minimum,
                definition->Maximum};
    return TIntNumberEditComponent::CreateForDefinitionEx(definition, limits);
  });
  TEditComponentFactory::Register(TEditorKind::ekComboBox, [](const TEditorRequest& request) {
    return PNew<TComboBoxComponentText>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekBoolean, [](const TEditorRequest& request) {
    return PNew<TBooleanComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekColor, [](const TEditorRequest& request) {
    return PNew<TColorComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekDate, [](const TEditorRequest& request) {
    return PNew<TDateEditComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekDateTime, [](const TEditorRequest& request) {
    return PNew<TDateTimeEditComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekMonthYear, [](const TEditorRequest& request) {
    return PNew<TMonthYearComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekTimeDuration, [](const TEditorRequest& request) {
    return PNew<TTimeDurationEditComponent>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekSelect, [](const TEditorRequest& request) {
    return PNew<TSelectEditDst>(request.Definition);
  });
  TEditComponentFactory::Register(
      TEditorKind::ekSelectConstList,
      [](const TEditorRequest& request) { return PNew<TSelectConstList>(request.Definition); });
  TEditComponentFactory::Register(TEditorKind::ekFreeRow, [](const TEditorRequest& request) {
    return PNew<TFreeRowEdit>(request.Definition);
  });
  TEditComponentFactory::Register(TEditorKind::ekRowList, [](const TEditorRequest& request) {
    return PNew<TRowListEdit>(request.Definition);
  });
}
