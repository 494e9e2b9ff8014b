/*
 * Shows a modal edit window with a single reference field, built in memory without a stored form,
 * and turns its outcome into a row id.
 */
#include "options/ChooseForm.h"

#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DefinitionTables.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"

qint64 ChooseCorrectedDocument(qint64 initialRowId, qint64 documentOptionId) {
  // Id −1 names no form of the dictionary: the field goes onto the first "Pozostałe" tab.
  auto form = PMake<TSysFormEditDst>();
  form->SetRowId(-1);
  form->SetChildString(QStringLiteral("confirm_button_caption"), QStringLiteral("Koryguj"));
  // Made before the window, so it is still alive when the window goes: the definition is handed
  // only a bare pointer to it.
  auto domain = PMake<TIDFKDomain>();
  std::unique_ptr<TChooseForm> window(PNew<TChooseForm>());
  window->Definitions = std::make_unique<TDataDefinitionList>();
  auto* definition = PNew<TDataDefinition>();
  definition->Name = QStringLiteral("id_row_to_choose");
  definition->Domain = domain.get();
  definition->OptionId = documentOptionId;
  definition->LookupOptionId = documentOptionId;
  definition->SetTitle(QStringLiteral("Dokument do korekty"));
  definition->Required = true;
  window->Definitions->AddDefinition(definition);
  window->BuildFromFormDefinition(form.get());
  TDataDstAbs* value = window->EditBuffer
                           ? window->EditBuffer->GetValueByName(QStringLiteral("id_row_to_choose"))
                           : nullptr;
  // Without the buffer or the field there is nothing to choose, so 0 is returned before a dialog
  // appears.
  if (!value) return 0;
  if (initialRowId != 0) value->SetText(QString::number(initialRowId));
  // Stays 0 on anything but Ok, so an initial row of 42 is not returned after a cancel.
  qint64 chosen = 0;
  if (window->ShowEditModal() == TModalResult::Ok) chosen = value->GetInt64();
  // The window's components go before the buffer and the domain they show.
  if (window->EditBuffer) window->EditBuffer->ReleaseComponents();
  window.reset();
  return chosen;
}
