/*
 * Sets the visibility flags by two walks that call each other: a sheet leads to its components, a
 * pages component leads back to its sheets, and an area leads to its own components. A match does
 * not end the walk, so it goes on below and beside the matched item. The row itself is only read.
 */
#include "editing/ControlAreas.h"

#include "datamodel/LayoutTablesForms.h"
#include "editing/EditBuffer.h"

void TControlAreaAndTabSheet::Apply(TJsonValue* tabSheets, TEditFormControlData* controlRow,
                                    TDataEditManager* buffer) {
  if (!controlRow) return;
  WalkTabSheets(tabSheets, controlRow, buffer);
}

void TControlAreaAndTabSheet::WalkTabSheets(TJsonValue* tabSheets, TEditFormControlData* controlRow,
                                            TDataEditManager* buffer) {
  if (!tabSheets) return;
  for (int i = 0; i < tabSheets->Count(); ++i) {
    auto* sheet = dynamic_cast<TTabsheetLayoutData*>(tabSheets->GetItem(i));
    if (!sheet) continue;
    // The row's kind is tested along with the name, so an area row never switches on a sheet of
    // the same name. An empty name matches nothing.
    if (!controlRow->CompName.isEmpty() &&
        controlRow->WindowComponent == TWindowComponentKind::wcPages &&
        sheet->Name == controlRow->CompName &&
        static_cast<qint64>(controlRow->EditFieldAction) == ActionAdd) {
      sheet->SwitchedOn = true;
      if (buffer) buffer->PublishComponentFields(sheet->GetComponents());
    }
    WalkComponents(sheet->GetComponents(), controlRow, buffer);
  }
}

void TControlAreaAndTabSheet::WalkComponents(TJsonValue* components,
                                             TEditFormControlData* controlRow,
                                             TDataEditManager* buffer) {
  if (!components) return;
  for (int i = 0; i < components->Count(); ++i) {
    auto* component = dynamic_cast<TComponentLayoutData*>(components->GetItem(i));
    if (!component) continue;
    // The pages component has no flag of its own here; only its sheets are compared with the row.
    if (component->WindowComponent == TWindowComponentKind::wcPages) {
      WalkTabSheets(component->GetTabSheets(), controlRow, buffer);
      continue;
    }
    if (component->WindowComponent != TWindowComponentKind::wcArea) continue;
    if (!controlRow->CompName.isEmpty() &&
        controlRow->WindowComponent == TWindowComponentKind::wcArea &&
        component->Name == controlRow->CompName) {
      // An action other than these two leaves OptionalState as it was.
      const qint64 action = controlRow->EditFieldAction;
      if (action == ActionAdd) {
        component->OptionalState = 2;
        if (buffer) buffer->PublishComponentFields(component->GetComponents());
      } else if (action == ActionDelete) {
        component->OptionalState = 1;
      }
    }
    WalkComponents(component->GetComponents(), controlRow, buffer);
  }
}
