/*
 * Builds and keeps the filter editors of a grid's columns and carries their state into the caption
 * and the column search filter. Editors are made on demand and stored under the key that the model
 * parts service gives for their column. During a grid build, missing editors are made first, then
 * the user's saved filters are put into them, date editors are bound, and the caption and filter
 * switch are set from the result. Saved filters and date binding are each guarded by a flag, so
 * later builds don't repeat them. A separate path parses one row from JSON and tests it against
 * the model's filters, collecting reasons for refusals.
 */
#include "editing/ModelFilterRow.h"

#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

// Falls back to one shared default owner when the model has none, so callers can use the result
// without a null test.
IFilterRowOwner& OwnerOf(TDataBaseModelDst* model) {
  static IFilterRowOwner nothingKnown;
  IDataModelOwner* owner = model->GetOwner();
  return owner ? static_cast<IFilterRowOwner&>(*owner) : nothingKnown;
}

void AddReason(QString& text, const QString& separator, const QString& reason) {
  if (!text.isEmpty()) text += separator;
  text += reason;
}

}  // namespace

TModelFilterRow::TModelFilterRow(TDataBaseModelDst* model) : FModel(model) {}

TModelFilterRow::~TModelFilterRow() = default;

TColumnFilterEditAbs* TModelFilterRow::FindEdit(const QString& key) const {
  for (const auto& [editKey, edit] : FEdits)
    if (editKey == key) return edit.get();
  return nullptr;
}

// The key may be a field name or a stored filter key, so the lookup runs twice: first with the key
// as given, then with the column's own filter key. Without the second lookup, asking by field name
// could make a duplicate editor for a column that already has one. The manager test comes first,
// so a model without a main manager gets nil whatever is stored.
TColumnFilterEditAbs* TModelFilterRow::GetColumnFilterEdit(const QString& key,
                                                           IGridColumn* column) {
  IDataModelOwner* owner = FModel->GetOwner();
  if (!owner || !owner->IsMainManager()) return nullptr;
  if (TColumnFilterEditAbs* edit = FindEdit(key)) return edit;
  TGridDataAbs* gridData = FModel->GetSystemGridData();
  if (!column && gridData) column = gridData->GetAllColumns()->FindByFieldName(key);
  if (!column) return nullptr;
  IModelParts& parts = Service<IModelParts>();
  const QString editKey = parts.GetColumnFilterKey(column);
  if (TColumnFilterEditAbs* edit = FindEdit(editKey)) return edit;

  const bool isDate = dynamic_cast<TGridColumnDate*>(column) != nullptr;
  QString dateColumns;
  // For period columns D1, D2 and D3, asking for D2 gives "D2;D1;D3". A date column not filtered
  // by period gives just its own name and a semicolon, "D2;". Other columns leave the text empty.
  if (isDate && parts.FiltersByPeriod(column) && gridData) {
    // Every date column filtered by period, this one first.
    QStringList names{column->Name};
    TGridColumnList* columns = gridData->GetAllColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
      IGridColumn* other = columns->GetColumn(i);
      if (other != column && dynamic_cast<TGridColumnDate*>(other) && parts.FiltersByPeriod(other))
        names.append(other->Name);
    }
    dateColumns = names.join(QLatin1Char(';'));
  } else if (isDate) {
    dateColumns = column->Name + QLatin1Char(';');
  }
  std::unique_ptr<TColumnFilterEditAbs> edit = parts.CreateColumnFilterEdit(column);
  if (!edit) edit = parts.CreateSimpleFilterEdit();
  if (!edit) return nullptr;
  edit->Init(owner->AsOptionManager(), column->Definition, isDate, column->GetCaption(), editKey,
             dateColumns);
  // The plain pointer is taken before the move empties the local one. It stays valid when the
  // vector grows, because the vector moves the owning pointers and not the editors.
  TColumnFilterEditAbs* made = edit.get();
  FEdits.emplace_back(editKey, std::move(edit));
  return made;
}

// Needs the key the editor is stored under; a differing field name finds nothing. An unknown key
// does nothing, and no editor is made for it. The editor is emptied before the owner refreshes, so
// the refresh already sees the cleared state.
void TModelFilterRow::ClearColumnFilter(const QString& key) {
  TColumnFilterEditAbs* edit = FindEdit(key);
  if (!edit) return;
  edit->Clear();
  IFilterRowOwner& owner = OwnerOf(FModel);
  owner.MarkFilterChanged();
  owner.RefreshFilter();
  edit->SetVisible(false);
}

void TModelFilterRow::HideFilterEdits() {
  for (const auto& entry : FEdits) entry.second->SetVisible(false);
}

void TModelFilterRow::AttachFilterEditsToGrid(TPObject* mainGrid) {
  for (const auto& entry : FEdits) entry.second->AttachToGrid(mainGrid);
}

bool TModelFilterRow::AnyActive() const {
  for (const auto& entry : FEdits)
    if (entry.second->IsActive()) return true;
  return false;
}

// Active texts "A" and "B" give " { A; B } ". With no active editor an empty detail is still sent,
// which replaces the one shown before.
void TModelFilterRow::PublishDescription() {
  QStringList texts;
  for (const auto& entry : FEdits) {
    TColumnFilterEditAbs* edit = entry.second.get();
    if (!edit->IsActive()) continue;
    if (edit->Kind() == TColumnFilterEditAbs::fkDictionary) edit->FillValueList();
    texts.append(edit->GetText());
  }
  const QString text = texts.join(QStringLiteral("; "));
  QString detail;
  if (!text.isEmpty()) detail = QStringLiteral(" { ") + text + QStringLiteral(" } ");
  OwnerOf(FModel).SetCaptionDetail(detail);
}

// The order matters: saved filters are not applied while there are no editors, and the caption and
// the filter switch must see the restored state. Only editors made here are hidden; existing ones
// keep their visibility.
void TModelFilterRow::PrepareBuild(TGridDataAbs* gridData) {
  if (!gridData) return;
  TGridColumnList* columns = gridData->GetAllColumns();
  IModelParts& parts = Service<IModelParts>();
  IDataModelOwner* owner = FModel->GetOwner();
  if (!owner || !owner->IsMainManager()) return;
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    // Columns that share a filter key share the editor made for the first of them.
    if (FindEdit(parts.GetColumnFilterKey(column))) continue;
    if (TColumnFilterEditAbs* edit = GetColumnFilterEdit(parts.GetColumnFilterKey(column), column))
      edit->SetVisible(false);
  }
  ApplySavedFilters();
  // The flag is set only once the owner has a component, so a build before that leaves the binding
  // to a later one.
  if (!FDatesBound && owner->HasComponent()) {
    FDatesBound = true;
    BindDateFilters();
  }
  PublishDescription();
  FModel->GetFilter(TModelFilterKind::fkColumnSearch)->SetActive(AnyActive());
}

// Binds date editors in the order they were made, up to and including the first that filters by
// period.
void TModelFilterRow::BindDateFilters() {
  for (const auto& entry : FEdits) {
    TColumnFilterEditAbs* edit = entry.second.get();
    if (edit->Kind() != TColumnFilterEditAbs::fkDate) continue;
    edit->BindDateColumns();
    if (edit->FiltersByPeriod()) {
      edit->Refresh();
      // Once, for the first editor of the date columns filtered together.
      edit->TakeDefaultPeriod();
      return;
    }
  }
}

void TModelFilterRow::ApplySavedFilters() {
  IFilterRowOwner& owner = OwnerOf(FModel);
  TJsonValue* settings = owner.UserSettings();
  // Leaving here keeps the flag unset, so a later build tries again once settings and editors
  // exist. Past this point the attempt counts as made, even if no saved entry matches this grid.
  if (FSavedApplied || !settings || FEdits.empty() || owner.ManagerKind() == 1 ||
      owner.ManagerKind() == 2)
    return;
  FSavedApplied = true;
  TJsonValue* grids = settings->FindChild(QStringLiteral("grids"));
  TJsonValue* entry = nullptr;
  // Option, view and manager name must all match; the first matching entry ends the loop.
  for (int i = 0; grids && i < grids->Count() && !entry; ++i) {
    TJsonValue* grid = grids->GetItem(i);
    if (grid->GetChildInteger(QStringLiteral("id_sys_option")) == owner.OptionId() &&
        grid->GetChildInteger(QStringLiteral("id_sys_view")) == owner.ViewId() &&
        grid->GetChildString(QStringLiteral("name")) == owner.ManagerName())
      entry = grid;
  }
  TJsonValue* saved = entry ? entry->FindChild(QStringLiteral("filter_column")) : nullptr;
  if (!saved) return;
  bool anyActive = false;
  for (int i = 0; i < saved->Count(); ++i) {
    TJsonValue* filter = saved->GetItem(i);
    TColumnFilterEditAbs* edit =
        GetColumnFilterEdit(filter->GetChildString(QStringLiteral("column_name")));
    if (!edit) continue;
    ApplySavedFilter(edit, filter);
    anyActive = anyActive || edit->IsActive();
  }
  // Only marks the change, since the column search filter is applied after this step of the build.
  if (anyActive) owner.MarkFilterChanged();
}

// Clearing first makes the saved state replace the editor's content instead of adding to it.
// Display and Apply run for every kind, even when nothing was saved for it.
void TModelFilterRow::ApplySavedFilter(TColumnFilterEditAbs* edit, TJsonValue* saved) {
  edit->Clear();
  switch (edit->Kind()) {
    case TColumnFilterEditAbs::fkDictionary: {
      // The empty value is stored as "0" and comes only from its flag, as zero ids in the list are
      // skipped: the flag with values 5, 0, 7 adds "0", "5", "7".
      if (saved->GetChildBoolean(QStringLiteral("empty_value")))
        edit->AddValue(QStringLiteral("0"));
      TJsonValue* values = saved->FindChild(QStringLiteral("values"));
      for (int i = 0; values && i < values->Count(); ++i)
        if (const qint64 id = values->GetItem(i)->GetInt64()) edit->AddValue(QString::number(id));
      break;
    }
    case TColumnFilterEditAbs::fkBoolean:
      edit->SetYesNo(saved->GetChildBoolean(QStringLiteral("yes_value")),
                     saved->GetChildBoolean(QStringLiteral("no_value")));
      break;
    case TColumnFilterEditAbs::fkAmount:
      edit->SetRange(saved->GetChildString(QStringLiteral("min_value")),
                     saved->GetChildString(QStringLiteral("max_value")));
      break;
    case TColumnFilterEditAbs::fkDate: {
      TJsonValue* definition = saved->FindChild(QStringLiteral("definition"));
      if (!definition) break;
      TDateFilterSettings settings;
      settings.FilterType = int(definition->GetChildInteger(QStringLiteral("filter_type")));
      settings.Active = definition->GetChildBoolean(QStringLiteral("active"));
      settings.DefinedType = definition->GetChildInteger(QStringLiteral("defined_type"));
      settings.ClosedType = definition->GetChildInteger(QStringLiteral("closed_type"));
      settings.IsActual = definition->GetChildBoolean(QStringLiteral("is_actual"));
      settings.PrevDuration = int(definition->GetChildInteger(QStringLiteral("prev_duration")));
      settings.NextDuration = int(definition->GetChildInteger(QStringLiteral("next_duration")));
      settings.TimeGrain = definition->GetChildInteger(QStringLiteral("time_grain"));
      settings.FirstDate = GetDateTime(definition->FindChild(QStringLiteral("first_date")));
      settings.SecondDate = GetDateTime(definition->FindChild(QStringLiteral("second_date")));
      edit->SetDateSettings(settings);
      break;
    }
    case TColumnFilterEditAbs::fkPlain:
      break;
  }
  edit->Display();
  edit->Apply();
}

// Tests go on after a refusal, so the text can hold both the condition's and the column filters'
// reasons, such as "A; B". Reasons are appended to what the caller passed in. The other filters
// refuse without a reason, and a missing table also gives false, so false can come with an empty
// text.
bool TModelFilterRow::TestRowAgainstFilters(const QString& rowJson, QString& text) {
  TTableDst* table = FModel->GetTable();
  if (!table) return false;
  std::unique_ptr<TTableRowDstAbs> row(table->CreateNewRow());
  TJsonParser::Parse(rowJson, row.get());
  bool passes = FModel->GetSystemFilter()->RowPasses(row.get());
  TModelFilterAbs* condition = FModel->GetFilter(TModelFilterKind::fkCondition);
  if (!condition->RowPassesExplaining(row.get())) {
    AddReason(text, QStringLiteral(","), condition->GetDescription());
    passes = false;
  }
  using K = TModelFilterKind;
  // The filter call stands before the && so that it runs even when an earlier filter has refused
  // the row.
  for (K kind : {K::fkMaster, K::fkLink, K::fkSearch})
    passes = FModel->GetFilter(kind)->RowPasses(row.get()) && passes;
  TModelFilterAbs* columns = FModel->GetFilter(TModelFilterKind::fkColumnSearch);
  if (!columns->RowPassesExplaining(row.get())) {
    AddReason(text, QStringLiteral("; "), columns->GetDescription());
    passes = false;
  }
  return passes;
}
