// The side of the edit buffer that follows the form: which values the form's tab sheets, panels
// and control rows publish, the definition fields whose row selects form changes, the rebuild
// after such a field changes, asking for values before the form shows, and what component rows
// say of their fields.

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/RowCache.h"
#include "datamodel/TableRow.h"
#include "editing/ControlAreas.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/OptionValues.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"

// The answer when no choosing window is supplied: nothing is chosen and the row id is left as it
// was, which AskValue treats like a cancelled choice.
bool IChooseWindows::ChooseRow(qint64, qint64, qint64&) { return false; }

namespace {

// The built-in document option of package 2, number 23, whose document definition is not
// followed from inside its economic-event document.
constexpr qint64 EconomicDocumentOption = (qint64(2) << 32) | 23;

// Nil both for id 0 and when there is no descriptor yet, so callers have a single result to test
// before they use the field.
TFieldDst* SysField(qint64 fieldId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor && fieldId != 0 ? descriptor->GetSysField(fieldId) : nullptr;
}

// The first field component of the components (through page controls and nested panels) whose
// field has the name.
TComponentLayoutData* FindFieldRow(TJsonValue* components, const QString& name);

// Visibility is not asked here, unlike in PublishTabSheets: a field on a hidden sheet is found
// too. Items of another class are passed over.
TComponentLayoutData* FindFieldRowInSheets(TJsonValue* sheets, const QString& name) {
  if (!sheets) return nullptr;
  for (int i = 0; i < sheets->Count(); ++i)
    if (auto* sheet = dynamic_cast<TTabsheetLayoutData*>(sheets->GetItem(i)))
      if (TComponentLayoutData* found = FindFieldRow(sheet->GetComponents(), name)) return found;
  return nullptr;
}

// Depth first in layout order, calling back into FindFieldRowInSheets for page controls; the
// search ends at the first match, so when a field is placed twice the earlier row decides. Nil
// components, as of an empty panel, find nothing.
TComponentLayoutData* FindFieldRow(TJsonValue* components, const QString& name) {
  if (!components) return nullptr;
  for (int i = 0; i < components->Count(); ++i) {
    auto* row = dynamic_cast<TComponentLayoutData*>(components->GetItem(i));
    if (!row) continue;
    TComponentLayoutData* found = nullptr;
    switch (row->WindowComponent) {
      case TWindowComponentKind::wcField:
        // A row whose field cannot be resolved is no match; the search goes on with the next row.
        if (TFieldDst* field = SysField(row->IdSysField))
          if (field->GetName() == name) found = row;
        break;
      case TWindowComponentKind::wcPages:
        found = FindFieldRowInSheets(row->GetTabSheets(), name);
        break;
      case TWindowComponentKind::wcArea:
        found = FindFieldRow(row->GetComponents(), name);
        break;
      default:
        break;
    }
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

// The row is looked up by the definition's name in the layout form, not in the form given to
// SetEditForm. Without a form, a definition or a matching row the value keeps the kind it has.
void TDataEditManager::ApplyRowCountKind(TDataDstAbs* value) {
  if (!FLayoutForm || !value->GetDefinition()) return;
  TComponentLayoutData* row = FindFieldRowInSheets(
      FLayoutForm->FindChild(QStringLiteral("tabsheets")), value->GetDefinition()->Name);
  // 0 means the row says nothing about the row count. Kind 3 is the one that later makes
  // DefinitionValueChanged and NeedsRebuild look at the number of rows.
  if (row && row->RowCount != 0) value->SetRowCountKind(row->RowCount);
}

// --- publishing what the form shows ------------------------------------------------------------

void TDataEditManager::SetEditForm(TTableRowDstAbs* form) {
  // Set before anything is published or applied: controls for pages and areas are applied to
  // FTabSheets, so it must already belong to the new form.
  FTabSheets = form ? form->FindChild(QStringLiteral("tabsheets")) : nullptr;
  FEditForm = form;
  PublishTabSheets(FTabSheets);
  if (!form) return;
  FEditChanges = form->FindChild(QStringLiteral("edit_change"));
  // Control rows come after the publishing. A delete action looks for its value among the
  // published ones; applied earlier it would find nothing, and the sheets would then publish the
  // field after all.
  ApplyEditFormControls(FEditChanges);
}

// Works in turn with PublishComponentFields, so sheets nested in page controls at any depth are
// reached, but nothing below a sheet that is not visible is published.
void TDataEditManager::PublishTabSheets(TJsonValue* sheets) {
  if (!sheets) return;
  for (int i = 0; i < sheets->Count(); ++i) {
    auto* sheet = dynamic_cast<TTabsheetLayoutData*>(sheets->GetItem(i));
    if (!sheet) continue;
    // Reset before visibility is asked. A rebuild runs over the same layout rows again, and a
    // switch left from the previous pass must not carry over.
    sheet->SwitchedOn = false;
    if (sheet->IsVisible(nullptr, this)) PublishComponentFields(sheet->GetComponents());
  }
}

// Walks the components of one sheet or panel. A field row is published without asking its own
// visibility; the sheets and panels around it have been asked on the way down.
void TDataEditManager::PublishComponentFields(TJsonValue* components) {
  if (!components) return;
  for (int i = 0; i < components->Count(); ++i) {
    auto* row = dynamic_cast<TComponentLayoutData*>(components->GetItem(i));
    if (!row) continue;
    switch (row->WindowComponent) {
      case TWindowComponentKind::wcField:
        PublishFieldById(row->IdSysField);
        break;
      case TWindowComponentKind::wcPages:
        PublishTabSheets(row->GetTabSheets());
        break;
      case TWindowComponentKind::wcArea:
        // Cleared for the same reason as a sheet's SwitchedOn: the panel's state starts afresh on
        // each pass, before IsVisible is asked.
        row->OptionalState = 0;
        if (row->IsVisible(nullptr, this)) PublishComponentFields(row->GetComponents());
        break;
      default:
        break;
    }
  }
}

// Decides which fields this buffer may hold: in mode 0 every field, in mode 1 those of the option
// OptionId, in mode 2 those whose table domain id equals OptionId, in another mode none.
// Publishing and control rows both pass over the rest silently. The field must not be nil.
bool TDataEditManager::BelongsToRecord(TFieldDst* field) const {
  switch (OwnershipMode) {
    case 0:
      return true;
    case 1:
      return field->GetOptionId() == OptionId;
    case 2:
      return field->GetTableDomainId() == OptionId;
    default:
      return false;
  }
}

// GetValueByName is called for its effect, not its result: asking the buffer for a value by name
// is what publishes it.
void TDataEditManager::PublishFieldById(qint64 fieldId) {
  TFieldDst* field = SysField(fieldId);
  if (field && BelongsToRecord(field)) GetValueByName(field->GetName());
}

// --- control rows ------------------------------------------------------------------------------

void TDataEditManager::ApplyEditFormControls(TJsonValue* table) {
  if (!table) return;
  // Remembered in the order applied, once for each application; RebuildForDefinitionChange empties
  // the list before it applies the controls again.
  FAppliedControls.append(table);
  for (int i = 0; i < table->Count(); ++i) {
    auto* control = dynamic_cast<TEditFormControlData*>(table->GetItem(i));
    if (!control) continue;
    switch (control->WindowComponent) {
      case TWindowComponentKind::wcPages:
      case TWindowComponentKind::wcArea:
        // Page and panel controls change the layout through the buffer's current tab sheets, while
        // the field controls below change single values and their definitions.
        TControlAreaAndTabSheet::Apply(FTabSheets, control, this);
        break;
      case TWindowComponentKind::wcField:
        ApplyFieldControl(control);
        break;
      default:
        // Kinds numbered above 7 are handled like a plain field; the remaining kinds up to 7 have
        // no effect here.
        if (static_cast<int>(control->WindowComponent) > 7) ApplyFieldControl(control);
        break;
    }
  }
}

void TDataEditManager::ApplyFieldControl(TEditFormControlData* control) {
  // The field object the control already carries wins over its id; the lookup by id is the
  // fallback.
  TFieldDst* field = control->Field ? control->Field : SysField(control->IdSysField);
  if (!field || !BelongsToRecord(field)) return;
  const qint64 action = control->EditFieldAction;
  if (action == TControlAreaAndTabSheet::ActionDelete) {
    // Unpublished only: the value keeps its text for a later form that shows it.
    if (TDataDstAbs* value = FPublished->FindByName(field->GetName())) {
      // The value leaves both queues together with the published list. Left in one, it could still
      // open a choosing window or apply its definition row for a field the form no longer shows.
      FPublished->Remove(value);
      if (FChangeQueue->Contains(value)) FChangeQueue->Remove(value);
      if (FAskQueue->Contains(value)) FAskQueue->Remove(value);
    }
    return;
  }
  // Just delete and add change a field; a control with another action leaves it as it is.
  if (action != TControlAreaAndTabSheet::ActionAdd) return;
  // Publishes the value first, so that the lookup in FValues below can find one that had not been
  // asked for before.
  GetValueByName(field->GetName());
  TDataDstAbs* value = FValues->FindByName(field->GetName());
  TDataDefinition* definition = value ? OwnDefinition(value) : nullptr;
  if (!definition) return;
  // Must come before the default, whose condition reads Required. It is only switched on here: a
  // control without it does not make a required field optional.
  if (control->Required) definition->Required = true;
  if (!control->Default.isEmpty()) {
    definition->DefaultText = control->Default;
    // On a new record the default replaces even a text the value already has; on an existing
    // record it fills the value only when it is required and empty. A value in adjust state 2 is
    // left alone in both cases, though the definition still takes the default text.
    if (value->GetAdjustState() != 2 && (NewRow || (definition->Required && value->IsEmpty())))
      value->SetText(ExpandDefault(control->Default));
  }
  if (!control->Title.isEmpty()) {
    // A dictionary field's own title would win over the plain title: the control row's is the
    // one the form shows.
    definition->SetTitle(control->Title);
    definition->TitleOverride = control->Title;
    definition->ResolvedTitle.clear();
  }
  const QString description = control->GetChildString(QStringLiteral("description"));
  if (!description.isEmpty()) definition->Description = description;
  // Zero means the control names no action, so the definition keeps its own lookup.
  if (control->IdSysAction != 0) definition->LookupActionId = control->IdSysAction;
}

// --- definition fields -------------------------------------------------------------------------

bool TDataEditManager::ProcessChangeQueue() {
  // From here on DefinitionValueChanged reacts. Until this first run, changes made while the
  // buffer is being filled cause no rebuild; they are dealt with by the queue.
  FImmediateChanges = true;
  return RunChangeQueue();
}

// Applies to this buffer the definition rows chosen in the buffers above it. The recursion goes up
// first, so with a grandparent G and a parent P the controls of G are applied before those of P,
// and the nearer buffer has the last word.
void TDataEditManager::ApplyParentDefinitions(TDataEditManager* parent) {
  IEditBufferOwner* parentOwner = parent->GetOptionManager();
  if (parentOwner && parentOwner->IsTableDomain())
    if (TDataEditManager* grandParent = parentOwner->GetParentEditBuffer())
      if (grandParent != this && grandParent != parent) ApplyParentDefinitions(grandParent);
  TDataEditMap* values = parent->GetValues();
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    if (!value->IsEmpty() && value->GetDefinition() && value->GetDefinition()->DefinitionField)
      ApplyDefinitionValue(value);
  }
}

// False means the user left a required value unchosen; the rest of the queue then stays where it
// is. A group edit asks nothing, applies nothing and counts as success. Parents' definitions go
// first, so that the buffer's own can refine them.
bool TDataEditManager::RunChangeQueue() {
  if (GroupEdit) return true;
  if (FOwner && FOwner->IsTableDomain())
    if (TDataEditManager* parent = FOwner->GetParentEditBuffer())
      if (parent != this) ApplyParentDefinitions(parent);
  // The count is read again on each round, because applying a definition row can unpublish a value
  // and so take it out of the queue. Each value is removed before it is worked on, so it is not
  // met again as the first item.
  while (FChangeQueue->Count() > 0) {
    TDataDstAbs* value = FChangeQueue->GetValue(0);
    FChangeQueue->Remove(value);
    TDataDefinition* definition = value->GetDefinition();
    // Questions are asked just for an empty value of a new, editable record whose definition
    // permits it. On an existing record an empty value is simply passed over.
    if (value->IsEmpty() && !ReadOnly && NewRow && definition &&
        !definition->DontAskAutomatically) {
      if (!AskValue(value) && definition->Required) return false;
    }
    if (!value->IsEmpty()) ApplyDefinitionValue(value);
  }
  return true;
}

// Fetches the row the value points to and hands it to ApplyDefinitionRow, which may come back here
// for the definition fields inside that row.
void TDataEditManager::ApplyDefinitionValue(TDataDstAbs* value) {
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  if (!definition) return;
  const qint64 rowId = value->GetInt64();
  const qint64 optionId = definition->GetLookupActionOptionId();
  // The option belongs to the key, since row ids alone can coincide: row 5 of one option does not
  // stop row 5 of another from being applied.
  const std::pair<qint64, qint64> key{optionId, rowId};
  // A chain of definition rows that leads back to one being applied ends here.
  if (rowId == 0 || FApplyingRows.contains(key)) return;
  TCacheLayoutTableAbs* layoutCache = FOwner ? FOwner->GetLayoutCache() : nullptr;
  TTableRowDstAbs* row = layoutCache ? layoutCache->GetRow(rowId, optionId) : nullptr;
  // Declared outside the branch because the row belongs to this cache: it has to live until
  // ApplyDefinitionRow has finished with the row.
  std::unique_ptr<TCacheRowTable> fetched;
  if (!row) {
    fetched = PMake<TCacheRowTable>();
    row = fetched->GetRow(rowId, optionId);
  }
  if (!row) return;
  // Pushed before the row is applied and popped by TDone on every way out, an exception included.
  // Nested calls push and pop inside this one, so the last entry is then this call's own.
  FApplyingRows.append(key);
  struct TDone {
    QList<std::pair<qint64, qint64>>& rows;
    ~TDone() { rows.removeLast(); }
  } done{FApplyingRows};
  ApplyDefinitionRow(value, row);
}

// Members are taken in the row's order. A definition field leads on to a further row; a table of
// form controls is applied to this buffer; other members have no effect.
void TDataEditManager::ApplyDefinitionRow(TDataDstAbs* value, TTableRowDstAbs* row) {
  const QString valueName = value->GetDefinition()->Name;
  for (int i = 0; i < row->Count(); ++i) {
    auto* member = dynamic_cast<TDataDstAbs*>(row->GetItem(i));
    if (!member) continue;
    TDataDefinition* definition = member->GetDefinition();
    if (definition && definition->DefinitionField) {
      const bool economicEvent = OptionId == EconomicDocumentOption &&
                                 valueName == QLatin1String("id_economics_event_doc") &&
                                 definition->Name == QLatin1String("id_economics_event_def");
      // All three conditions must hold for the member to be skipped: the same definition reached
      // through another value, or in another option, is still followed.
      if (!economicEvent) ApplyDefinitionValue(member);
      continue;
    }
    // A control table is known by its class or, when the member has another class, by its
    // definition's table domain.
    if (dynamic_cast<TEditFormControlTable*>(member) ||
        (definition && definition->TableDomainId == TTableDomainType::EditFormControl()))
      ApplyEditFormControls(member);
  }
}

// --- rebuilding ----------------------------------------------------------------------------------

void TDataEditManager::DefinitionValueChanged(TDataDstAbs* value) {
  // Changes that the rebuild itself makes arrive here as well; FRebuilding stops them from
  // starting a second rebuild inside the first.
  if (!FImmediateChanges || FRebuilding || !value) return;
  TDataDefinition* definition = value->GetDefinition();
  if ((definition && definition->DefinitionField) || value->GetRowCountKind() == 3)
    RebuildForDefinitionChange(value);
}

// Not a pure question: for an option about to change from a one-row panel to a grid it also stores
// the row to return to and clears the model's active row. Call it only when a positive answer
// leads to the rebuild.
bool TDataEditManager::NeedsRebuild(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  auto* table = dynamic_cast<TTableData*>(value);
  auto* option = dynamic_cast<TOptionData*>(value);
  // An empty table or option goes on, since for those the number of rows decides, not a text.
  if (value->IsEmpty() && !table && !option) return false;
  if (definition && definition->DefinitionField) return true;
  if (value->GetRowCountKind() != 3) return false;
  // The managers that show the rows; asking must not make one.
  IValueManager* manager = table    ? dynamic_cast<IValueManager*>(table->GetManager())
                           : option ? option->GetValueManager()
                                    : nullptr;
  // Only a one-row panel that now has several rows is switched: a grid shown with one row or
  // none stays a grid, since no one-row panel would replace it.
  if (!manager || !manager->IsOneRow()) return false;
  // Two rows or more call for the grid; with one row or none the panel stays.
  if (table) return table->GetRowCount() > 1;
  TDataBaseModelDst* model = manager->GetModel();
  TGridDataAbs* grid = model ? model->GetGridData() : nullptr;
  if (!grid || grid->GetRowCount() <= 1) return false;
  // The grid that replaces the panel comes back to the row the panel showed.
  if (TTableRowDstAbs* actRow = model->GetActRow()) model->SetPendingActRowId(actRow->GetRowId());
  // Cleared after its id was stored above; in the other order there would be no active row left to
  // take the id from.
  model->SetActRow(nullptr);
  return true;
}

// Builds the buffer anew around the changed value: what was published and queued is dropped, the
// values are initialised, the same form is published again, and the definitions are applied.
void TDataEditManager::RebuildForDefinitionChange(TDataDstAbs* value) {
  if (GroupEdit || !NeedsRebuild(value)) return;
  FRebuilding = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FRebuilding};
  // These are filled again by SetEditForm below. Old entries would keep fields published that the
  // new definitions no longer show.
  FPublished->Clear();
  FChangeQueue->Clear();
  FAskQueue->Clear();
  FAppliedControls.clear();
  if (FOwner) FOwner->MarkRebuilding();
  ReleaseComponents();
  InitValues(NewRow, false);
  SetEditForm(FEditForm);
  // The result is not used: a required value left unchosen does not stop the rebuild, which must
  // finish so that the form is shown again.
  RunChangeQueue();
  // Last, once the published values and their definitions are settled, because the handler builds
  // on them. FRebuilding is still set while it runs.
  if (OnRebuild) OnRebuild();
}

// --- asking before the form shows --------------------------------------------------------------

void TDataEditManager::ProcessAskQueue() {
  // Unlike RunChangeQueue this does not stop at a refused question, even for a required value: the
  // value stays empty and the next one is asked.
  if (GroupEdit) return;
  while (FAskQueue->Count() > 0) {
    TDataDstAbs* value = FAskQueue->GetValue(0);
    FAskQueue->Remove(value);
    if (value->IsEmpty() && !ReadOnly && NewRow) AskValue(value);
  }
}

// True only when a row was chosen and its id stored in the value. A definition that cannot be
// asked for is reported to the user and gives false, the same as a cancelled choice.
bool TDataEditManager::AskValue(TDataDstAbs* value) {
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  if (!definition) return false;
  // Held until the method returns, so it covers the messages as well as the choosing window.
  TWaitSuspended suspended;
  qint64 actionId = 0;
  qint64 constListId = 0;
  TDomainDstAbs* domain = definition->Domain;
  // Tested before the general relation: a domain that is both is asked through its list of
  // constants, not through a lookup action.
  if (dynamic_cast<TIDFKSysConst*>(domain)) {
    if (definition->ConstListId == 0) {
      ShowInfo(QStringLiteral("Nie wskazano nagłówka do typu stałej."));
      return false;
    }
    actionId = Service<IChooseWindows>().ConstItemActionId();
    constListId = definition->ConstListId;
  } else if (dynamic_cast<TIDFKDomain*>(domain)) {
    if (definition->LookupActionId == 0) {
      ShowInfo(QStringLiteral("Nie podano akcji do relacji - sprawdz definicję pola"));
      return false;
    }
    // The action is checked before the window is opened, so that a wrong definition gives a
    // message naming the cause.
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    if (!descriptor || !descriptor->GetSysAction(definition->LookupActionId)) {
      ShowInfo(QStringLiteral("Błedna akcja do relacji - Sprawdz definicje pola"));
      return false;
    }
    actionId = definition->LookupActionId;
  } else {
    ShowInfo(QStringLiteral("Nieznana domena domena pola dla formy słownikowej"));
    return false;
  }
  qint64 rowId = 0;
  if (!Service<IChooseWindows>().ChooseRow(actionId, constListId, rowId) || rowId == 0)
    return false;
  value->SetInt64(rowId);
  return true;
}

// --- component rows ----------------------------------------------------------------------------

void TDataEditManager::ApplyComponentSettings(TDataDstAbs* value, TComponentLayoutData* row) {
  // With a layout row the settings are written to the value's own definition; without one nothing
  // but the read-only state is worked out, for which the definition it has is enough.
  TDataDefinition* definition = !value ? nullptr
                                : row  ? OwnDefinition(value)
                                       : value->GetDefinition();
  if (!definition) return;
  if (row) {
    if (!row->Title.isEmpty()) {
      definition->TitleOverride = row->Title;
      // The resolved title is a stored result; emptied, it cannot hide the new override.
      definition->ResolvedTitle.clear();
    }
    if (!row->Default.isEmpty()) {
      definition->DefaultText = row->Default;
      // Milder than a control row: a value holding "A" with a default of "B" keeps "A" here even
      // on a new record, where an add control would set "B".
      if (value->GetAdjustState() != 2 && value->IsEmpty())
        value->SetText(ExpandDefault(row->Default));
    }
    if (row->Required) definition->Required = true;
    const QString description = row->GetChildString(QStringLiteral("description"));
    if (!description.isEmpty()) definition->Description = description;
    // Set before the read-only state is worked out at the end, which reads it.
    if (row->ReadOnly) definition->ClientNotEdit = true;
    if (row->IdSysAction != 0) definition->LookupActionId = row->IdSysAction;
    if (row->AskBeforeShow) {
      definition->AskBeforeShow = true;
      if (!FAskQueue->Contains(value)) FAskQueue->Add(value);
    }
  }
  // Read-only can only be gained here: a value that already was stays so, whatever the row says.
  // In a group edit, fields that are not plain are locked as well.
  value->SetReadOnly(value->IsReadOnly() || ReadOnly ||
                     (GroupEdit && !definition->IsPlainField()) || definition->ClientNotEdit ||
                     definition->Calculated);
}

// Looks among the published values only, so a field removed by a control row gives nil although
// its value still exists in the buffer.
TDataDstAbs* TDataEditManager::ApplyComponentSettingsByName(const QString& name,
                                                            TComponentLayoutData* row) {
  TDataDstAbs* value = FPublished->FindByName(name);
  if (value) ApplyComponentSettings(value, row);
  return value;
}

void TDataEditManager::UpdateComponentsFromValues() {
  // Goes over a copy of the list, so a component may register or leave while the values are being
  // shown.
  for (TPObject* component : QList<TPObject*>(FComponents))
    if (auto* bound = dynamic_cast<IBufferEditComponent*>(component)) bound->ShowBufferValue(*this);
}
