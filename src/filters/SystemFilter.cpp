#include "filters/SystemFilter.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

void AddFieldColumns(TGridData& gridData, TTableDst* table) {
  TRelatedRowList* fields = table->GetFields();
  if (!fields) return;
  for (TFieldDstAbs* field : *fields) {
    // The field's domain makes the column kind it needs; a plain text column otherwise.
    std::unique_ptr<IGridColumn> column = field->GetFieldDefinition()->CreateGridColumn();
    if (!column) column = PMake<TGridColumnString>();
    column->BindComponent(field, field->GetName());
    gridData.AddColumn(std::move(column));
    // A table field's sums over its rows stand beside the field's own column.
    TDomainDstAbs* domain = field->GetDomain();
    if (!domain || !domain->HasKind(dkTable)) continue;
    TGridColumnList made(true);
    field->AddGridColumn(&made, QString(), field->GetName(), nullptr, 0);
    for (int i = 0; i < made.GetCount(); ++i) {
      IGridColumn* each = made.GetColumn(i);
      if (each->ColumnType == 3) gridData.AddColumn(each->CloneColumn());
    }
  }
}

}  // namespace

std::unique_ptr<TTableDstAbs> IDefinitionScripts::GetGridColumnTable(qint64, TPObject*) {
  return nullptr;
}

TSystemFilter::TSystemFilter(TPObject* optionManager) : FOwner(optionManager) {}

TSystemFilter::~TSystemFilter() = default;

TGridColumnCompData* TSystemFilter::CompDataOf(TJsonValue* entry) {
  if (auto* row = dynamic_cast<TGridColumnCompData*>(entry)) return row;
  if (!entry || entry->GetKind() != TJsonKind::jkObject) return nullptr;
  FMadeRows.push_back(PMake<TGridColumnCompData>());
  TJsonParser::Parse(entry->GetJson(), FMadeRows.back().get());
  return FMadeRows.back().get();
}

void TSystemFilter::ApplyRowColumnLayout(TGridData& gridData, TJsonValue* entry) {
  TGridColumnCompData* compData = CompDataOf(entry);
  if (!compData) return;
  if (compData->IdSysScript > 0) {
    AddScriptColumns(gridData, compData->IdSysScript);
    return;
  }
  gridData.AddColumnFromCompData(compData);
}

void TSystemFilter::AddScriptColumns(TGridData& gridData, qint64 scriptId) {
  std::unique_ptr<TTableDstAbs> columns =
      Service<IDefinitionScripts>().GetGridColumnTable(scriptId, FOwner);
  if (!columns) return;
  for (int i = 0; i < columns->GetRowCount(); ++i) {
    TGridColumnCompData* compData = CompDataOf(columns->GetRow(i));
    // A script's entry naming a script again would never end.
    if (compData && compData->IdSysScript <= 0) gridData.AddColumnFromCompData(compData);
  }
  // The grid's columns keep pointing at the script's rows.
  FScriptTables.push_back(std::move(columns));
}

void TSystemFilter::BuildColumns(TGridData& gridData, TTableDst* table) {
  // The grid data built last still points at its rows until the model lets it go.
  FPreviousRows = std::move(FMadeRows);
  FPreviousScriptTables = std::move(FScriptTables);
  FMadeRows.clear();
  FScriptTables.clear();
  auto* source = dynamic_cast<IViewColumnsSource*>(FOwner);
  TJsonValue* columns = source ? source->GetViewColumnsJson() : nullptr;
  if (columns && columns->Count() > 0) {
    for (int i = 0; i < columns->Count(); ++i) ApplyRowColumnLayout(gridData, columns->GetItem(i));
  } else {
    AddFieldColumns(gridData, table);
  }
  if (gridData.GetColumnList()->GetCount() > 0) return;
  TRelatedRowList* fields = table->GetFields();
  if (!fields) return;
  for (const char* name : {"title", "caption", "name"})
    if (TFieldDstAbs* field = table->FindField(QString::fromLatin1(name))) {
      FMadeRows.push_back(PMake<TGridColumnCompData>());
      FMadeRows.back()->Field = field->GetName();
      gridData.AddColumnFromCompData(FMadeRows.back().get());
      return;
    }
  for (int i = 0; i < fields->Count() && i < 4; ++i) {
    TFieldDstAbs* field = fields->GetField(i);
    if (!field || !field->IsVisible() || field->GetName() == QLatin1String("id")) continue;
    FMadeRows.push_back(PMake<TGridColumnCompData>());
    FMadeRows.back()->Field = field->GetName();
    gridData.AddColumnFromCompData(FMadeRows.back().get());
  }
}

std::unique_ptr<TGridData> TSystemFilter::CreateGridData(TTableDst* table) {
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  AddFieldColumns(*gridData, table);
  for (int r = 0; r < table->GetRowCount(); ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    if (row && row->HasAccess()) gridData->AddRow(row);
  }
  return gridData;
}

bool TSystemFilter::IsRowShown(TTableRowDstAbs* row) const {
  if (!row || FEmptyView || !row->HasAccess()) return false;
  if (FLinkField.isEmpty()) return true;
  TDataDstAbs* value = row->FindValue(FLinkField);
  return (value ? value->GetInt64() : 0) == FLinkId;
}

std::unique_ptr<TGridDataAbs> TSystemFilter::MakeGridData(TTableDst* table, bool& changed) {
  changed = true;
  SetDirty(false);
  FColumnsInvalid = false;
  auto gridData = std::make_unique<TGridData>();
  if (!table) return gridData;
  gridData->SetTable(table);
  BuildColumns(*gridData, table);
  for (int r = 0; r < table->GetRowCount(); ++r)
    if (TTableRowDstAbs* row = table->GetRow(r); IsRowShown(row)) gridData->AddRow(row);
  return gridData;
}

void TSystemFilter::SetLinkTest(const QString& fieldName, qint64 id) {
  FLinkField = fieldName;
  FLinkId = fieldName.isEmpty() ? 0 : id;
  FColumnsInvalid = true;
  SetDirty(true);
}

void TSystemFilter::SetView(TJsonValue*, bool emptyParameter) {
  FEmptyView = emptyParameter;
  FColumnsInvalid = true;
  SetDirty(true);
}

std::unique_ptr<TGridDataAbs> TSystemFilterGridData::CreateGridData(TTableDst* table) {
  return TSystemFilter::CreateGridData(table);
}
