#include "datamodel/DefinitionTables.h"

#include "datamodel/DataModelServices.h"
#include "datamodel/SystemConstMappers.h"
#include "platform/PException.h"

namespace {

using SysRead::Is;
using SysRead::Text;

}  // namespace

double SysRead::Float(TJsonValue* member) {
  if (!member) return 0;
  QString text = member->GetString().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : 0;
}

qint32 SysRead::Int32(TJsonValue* member) { return static_cast<qint32>(Int64(member)); }

// --- edit forms ----------------------------------------------------------------------------

void TSysFormEditDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name")) {
    FCaption = Text(child);
  } else if (Is(key, "title")) {
    try {
      FCaption = ExpandPlainTextVariables(Text(child));
    } catch (const PException&) {
      // A title whose expressions cannot be expanded yet is shown as it stands.
      FCaption = Text(child);
    }
  } else if (Is(key, "min_width"))
    FMinWidth = SysRead::Int32(child);
  else if (Is(key, "min_height"))
    FMinHeight = SysRead::Int32(child);
  else if (Is(key, "only_used_components"))
    FOnlyUsedComponents = SysRead::Flag(child);
  else if (Is(key, "act_as_wizard"))
    FActAsWizard = SysRead::Flag(child);
  else if (Is(key, "cancel_button_caption"))
    FCancelCaption = Text(child);
  else if (Is(key, "confirm_button_caption"))
    FConfirmCaption = Text(child);
  else if (Is(key, "next_button_caption"))
    FNextCaption = Text(child);
  else if (Is(key, "edit_row_title"))
    FEditRowTitle = Text(child);
}

void TSysFormEditDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFormEditDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- browses -------------------------------------------------------------------------------

void TSysBrowseDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "caption"))
    FCaption = Text(child);
  else if (Is(key, "min_width"))
    FMinWidth = SysRead::Int64(child);
  else if (Is(key, "min_height"))
    FMinHeight = SysRead::Int64(child);
  else if (Is(key, "ceneterd"))
    FCentered = SysRead::Flag(child);
}

void TSysBrowseDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysBrowseDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- reports -------------------------------------------------------------------------------

void TSysReportDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-report_type"))
    FReportType = ::GetReportType(SysRead::Int64(child));
  else if (Is(key, "name"))
    FName = Text(child);
  else if (Is(key, "id_sys_const_list-print_oryg_copy"))
    FOriginalCopy = ::GetOriginalCopyMode(SysRead::Int64(child), FOriginalCopy);
  else if (Is(key, "id_sys_const_list-print_oryg_kind"))
    FMarkingKind = ::GetOriginalMarkingKind(SysRead::Int64(child), FMarkingKind);
  else if (Is(key, "default_font_name"))
    FDefaultFontName = Text(child);
  else if (Is(key, "default_font_size"))
    FDefaultFontSize = SysRead::Int32(child);
  else if (Is(key, "id_sys_const_list-print_orientation"))
    FLandscape = ::IsLandscapeOrientation(SysRead::Int64(child));
  else if (Is(key, "left_margin"))
    FLeftMargin = SysRead::Int32(child);
  else if (Is(key, "right_margin"))
    FRightMargin = SysRead::Int32(child);
  else if (Is(key, "top_margin"))
    FTopMargin = SysRead::Int32(child);
  else if (Is(key, "bottom_margin"))
    FBottomMargin = SysRead::Int32(child);
  else if (Is(key, "filename"))
    FFileName = Text(child);
  else if (Is(key, "id_sys_const_list-print_footer"))
    FFooterMode = ::GetFooterMode(SysRead::Int64(child));
  else if (Is(key, "id_sys_edit_form-params"))
    FParamsEditFormId = SysRead::Int64(child);
  else if (Is(key, "copy_count"))
    FCopyCount = SysRead::Int32(child);
  else if (Is(key, "write_to_row"))
    FWriteToRow = SysRead::Flag(child);
  else if (Is(key, "save_sets"))
    FSaveSets = SysRead::Flag(child);
}

void TSysReportDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysReportDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- views ---------------------------------------------------------------------------------

void TSysViewData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "report"))
    FReport = SysRead::Flag(child);
  else if (Is(key, "volatile"))
    FVolatile = SysRead::Flag(child);
  else if (Is(key, "id_sys_filter_cond"))
    FFilterCondId = SysRead::Int64(child);
  else if (Is(key, "hide_browse_desc"))
    FHideBrowseDesc = SysRead::Flag(child);
}

bool TSysViewData::HasPivotColumns() {
  TJsonValue* rows = GetRowColumns();
  TJsonValue* sums = GetSumRowColumns();
  return rows && sums && rows->Count() > 0 && sums->Count() > 0;
}

void TSysViewTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysViewData>(row);
  TTableDst::CreateRowObject(row);
}

// --- filter conditions ---------------------------------------------------------------------

void TSysFilterCondData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "include_child_nodes"))
    FIncludeChildNodes = SysRead::Flag(child);
  else if (Is(key, "report_settings"))
    FReportSettings = SysRead::Flag(child);
  else if (Is(key, "save_set_possible"))
    FSaveSetPossible = SysRead::Flag(child);
  else if (Is(key, "pivot_settings"))
    FPivotSettings = SysRead::Flag(child);
  else if (Is(key, "pivot_date_column_name"))
    FPivotDateColumn = Text(child);
  else if (Is(key, "pivot_value_column_name"))
    FPivotValueColumn = Text(child);
}

void TSysFilterCondTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFilterCondData>(row);
  TTableDst::CreateRowObject(row);
}

// --- system parameters ---------------------------------------------------------------------

void TSysConfigData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    FName = Text(child);
  else if (Is(key, "description"))
    FDescription = Text(child);
  else if (Is(key, "id_sys_const_list-param_access"))
    FAccess = ::GetParamAccess(SysRead::Int64(child), FAccess);
}

TDataDstAbs* TSysConfigData::GetValue() {
  if (!FValueLooked) {
    FValue = dynamic_cast<TDataDstAbs*>(FindChild(QStringLiteral("value")));
    FValueLooked = FValue != nullptr;
  }
  return FValue;
}

void TSysConfigTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysConfigData>(row);
  TTableDst::CreateRowObject(row);
}

TSysConfigData* FindSysParamByName(TTableDst* table, const QString& name) {
  const int count = table ? table->GetRowCount() : 0;
  for (int i = 0; i < count; ++i) {
    auto* row = dynamic_cast<TSysConfigData*>(table->GetRow(i));
    if (row && row->GetName() == name) return row;
  }
  return nullptr;
}

// --- profiles and per-user settings --------------------------------------------------------

void TSysProfileData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  if (Is(child->GetKey(), "name")) FName = Text(child);
}

void TSysProfileTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysProfileData>(row);
  TTableDst::CreateRowObject(row);
}

void TSysWorkStationTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysWorkStationData>(row);
  TTableDst::CreateRowObject(row);
}

// --- file exports and imports --------------------------------------------------------------

void TSysFileExportData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    FName = Text(child);
  else if (Is(key, "id_sys_const_list-print_type"))
    FPrintType = ::GetReportType(SysRead::Int64(child));
  else if (Is(key, "file_name"))
    FFileName = Text(child);
  else if (Is(key, "file_path"))
    FFilePath = Text(child);
  else if (Is(key, "dont_ask_for_path"))
    FDontAskForPath = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-export_file_type"))
    FExportFileType = ::GetExportFileType(SysRead::Int64(child));
  else if (Is(key, "ask_only_for_dir"))
    FAskOnlyForDir = SysRead::Flag(child);
  else if (Is(key, "dont_prefix_company_tech_name"))
    FDontPrefixCompany = SysRead::Flag(child);
}

void TSysFileExportTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFileExportData>(row);
  TTableDst::CreateRowObject(row);
}

void TSysFileImportData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    FName = Text(child);
  else if (Is(key, "id_sys_const_list-import_file_format"))
    FFormat = ::GetImportFileFormat(SysRead::Int64(child));
  else if (Is(key, "file_name"))
    FFileName = Text(child);
  else if (Is(key, "file_path"))
    FFilePath = Text(child);
  else if (Is(key, "dont_ask_for_path"))
    FDontAskForPath = SysRead::Flag(child);
}

void TSysFileImportTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFileImportData>(row);
  TTableDst::CreateRowObject(row);
}

// --- external queries ----------------------------------------------------------------------

void TSysExternalQueryDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    FName = Text(child);
  else if (Is(key, "sql"))
    FSql = Text(child);
  else if (Is(key, "id_sys_external_data_source"))
    FDataSourceId = SysRead::Int64(child);
  else if (Is(key, "sql_key_field"))
    FSqlKeyField = Text(child);
  else if (Is(key, "sql_where"))
    FSqlWhere = Text(child);
  else if (Is(key, "sql_where_parent"))
    FSqlWhereParent = Text(child);
  else if (Is(key, "namespace_uri"))
    FNamespaceUri = Text(child);
  else if (Is(key, "id_sys_const_list-soap_parameters_binding"))
    FSoapBinding = SysRead::Int64(child);
  else if (Is(key, "response_name"))
    FResponseName = Text(child);
  else if (Is(key, "update"))
    FUpdate = SysRead::Flag(child);
  else if (Is(key, "id_sys_edit_form"))
    FEditFormId = SysRead::Int64(child);
  else if (Is(key, "allow_data_source_change"))
    FAllowDataSourceChange = SysRead::Flag(child);
}

void TSysExternalQueryDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysExternalQueryDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- live system status --------------------------------------------------------------------

void TLiveSysSystemStatusData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "parameter"))
    FParameter = Text(child);
  else if (Is(key, "value"))
    FValue = Text(child);
}

void TLiveSysSystemStatusTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TLiveSysSystemStatusData>(row);
  TTableDst::CreateRowObject(row);
}
