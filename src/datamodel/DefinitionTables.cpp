/*
 * Turns the members of system definition rows (forms, browses, reports, views, filter conditions,
 * parameters, exports, imports, queries, status) into typed fields. Each table's CreateRowObject
 * makes a row of its own class and then hands it to TTableDst. When a child of such a row changes,
 * ChildChanged passes it to the base first and then to a static key table, which pairs a member
 * key with the reader that fills one field. Getters can then answer from fields without parsing
 * text again. A new member therefore needs a field in the row class and an entry in that class's
 * key table.
 */
#include "datamodel/DefinitionTables.h"

#include "datamodel/DataModelServices.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SystemConstMappers.h"
#include "platform/PException.h"

using namespace LayoutRead;
using SysRead::Text;

// Reads a number written with either decimal sign. A null member, an empty text and an unreadable
// text all give 0, so a caller cannot tell them from a stored zero.
double SysRead::Float(TJsonValue* member) {
  if (!member) return 0;
  QString text = member->GetString().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  // An overflowing number also clears ok, so 0 is returned and not infinity.
  return ok ? value : 0;
}

// Narrows the result of Int64 without clamping, so the member's number must fit 32 bits.
qint32 SysRead::Int32(TJsonValue* member) { return static_cast<qint32>(Int64(member)); }

// --- edit forms ----------------------------------------------------------------------------

void TSysFormEditDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysFormEditDst;
  // Built once, on the first call, and shared by every row of the class. Readers must therefore
  // work on the row passed to them and capture nothing of the current object. Both "name" and
  // "title" write FCaption, so whichever of the two is read last decides the caption.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FCaption>},
      {"title",
       [](R& row, TJsonValue* member) {
         // Only PException is caught here; any other exception leaves ChildChanged.
         try {
           row.FCaption = ExpandPlainTextVariables(Text(member));
         } catch (const PException&) {
           // A title whose expressions cannot be expanded yet is shown as it stands.
           row.FCaption = Text(member);
         }
       }},
      {"min_width", BoundedPixels<&R::FMinWidth>},
      {"min_height", BoundedPixels<&R::FMinHeight>},
      {"only_used_components", Plain<&R::FOnlyUsedComponents>},
      {"act_as_wizard", Plain<&R::FActAsWizard>},
      {"cancel_button_caption", Plain<&R::FCancelCaption>},
      {"confirm_button_caption", Plain<&R::FConfirmCaption>},
      {"next_button_caption", Plain<&R::FNextCaption>},
      {"edit_row_title", Plain<&R::FEditRowTitle>},
  };
  keys.Read(*this, child);
}

// The row is made before the base call, so that TTableDst::CreateRowObject receives an object of
// this table's own class. The other tables below keep the same order.
void TSysFormEditDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFormEditDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- browses -------------------------------------------------------------------------------

void TSysBrowseDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysBrowseDst;
  // The sizes go through the same bounded pixel reader as those of edit forms, while the caption
  // and the flag are taken by Plain.
  static const TLayoutKeys<R> keys = {
      {"caption", Plain<&R::FCaption>},
      {"min_width", BoundedPixels<&R::FMinWidth>},
      {"min_height", BoundedPixels<&R::FMinHeight>},
      {"ceneterd", Plain<&R::FCentered>},
  };
  keys.Read(*this, child);
}

void TSysBrowseDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysBrowseDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- reports -------------------------------------------------------------------------------

void TSysReportDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysReportDst;
  // Members that hold a constant's id are translated by a mapper fixed at compile time, so the
  // field holds the mapped result and not the id. The leading :: picks the global function; inside
  // a member function an unqualified name would find a class member of the same name first.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_list-report_type", FromId<&R::FReportType, ::GetReportType>},
      {"name", Plain<&R::FName>},
      {"id_sys_const_list-print_oryg_copy", FromIdOr<&R::FOriginalCopy, ::GetOriginalCopyMode>},
      {"id_sys_const_list-print_oryg_kind", FromIdOr<&R::FMarkingKind, ::GetOriginalMarkingKind>},
      {"default_font_name", Plain<&R::FDefaultFontName>},
      {"default_font_size", Bounded<&R::FDefaultFontSize>},
      {"id_sys_const_list-print_orientation", FromId<&R::FLandscape, ::IsLandscapeOrientation>},
      {"left_margin", BoundedLength<&R::FLeftMargin>},
      {"right_margin", BoundedLength<&R::FRightMargin>},
      {"top_margin", BoundedLength<&R::FTopMargin>},
      {"bottom_margin", BoundedLength<&R::FBottomMargin>},
      {"filename", Plain<&R::FFileName>},
      {"id_sys_const_list-print_footer", FromId<&R::FFooterMode, ::GetFooterMode>},
      {"id_sys_edit_form-params", Plain<&R::FParamsEditFormId>},
      {"copy_count", Bounded<&R::FCopyCount>},
      {"write_to_row", Plain<&R::FWriteToRow>},
      {"save_sets", Plain<&R::FSaveSets>},
  };
  keys.Read(*this, child);
}

void TSysReportDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysReportDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- views ---------------------------------------------------------------------------------

void TSysViewData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysViewData;
  static const TLayoutKeys<R> keys = {
      {"report", Plain<&R::FReport>},
      {"volatile", Plain<&R::FVolatile>},
      {"id_sys_filter_cond", Plain<&R::FFilterCondId>},
      {"hide_browse_desc", Plain<&R::FHideBrowseDesc>},
  };
  keys.Read(*this, child);
}

// A pivot needs both sides: with 3 row columns and no sum columns the answer is false, as it is
// when either list is absent.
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
  using R = TSysFilterCondData;
  static const TLayoutKeys<R> keys = {
      {"include_child_nodes", Plain<&R::FIncludeChildNodes>},
      {"report_settings", Plain<&R::FReportSettings>},
      {"save_set_possible", Plain<&R::FSaveSetPossible>},
      {"pivot_settings", Plain<&R::FPivotSettings>},
      {"pivot_date_column_name", Plain<&R::FPivotDateColumn>},
      {"pivot_value_column_name", Plain<&R::FPivotValueColumn>},
  };
  keys.Read(*this, child);
}

void TSysFilterCondTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFilterCondData>(row);
  TTableDst::CreateRowObject(row);
}

// --- system parameters ---------------------------------------------------------------------

void TSysConfigData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysConfigData;
  // The "value" member is left out on purpose of this table: GetValue looks it up as a whole value
  // object when asked.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"description", Plain<&R::FDescription>},
      {"id_sys_const_list-param_access", FromIdOr<&R::FAccess, ::GetParamAccess>},
  };
  keys.Read(*this, child);
}

TDataDstAbs* TSysConfigData::GetValue() {
  if (!FValueLooked) {
    // The cast gives nullptr both when the member is absent and when it is a node of another
    // class.
    FValue = dynamic_cast<TDataDstAbs*>(FindChild(QStringLiteral("value")));
    // Only a hit is remembered. A call made before the member exists answers nullptr and the next
    // call looks again; after a hit the same pointer is answered without another search.
    FValueLooked = FValue != nullptr;
  }
  return FValue;
}

// FindSysParamByName relies on the row class made here, since it passes over rows of any other
// class.
void TSysConfigTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysConfigData>(row);
  TTableDst::CreateRowObject(row);
}

// Linear search with an exact, case-sensitive comparison. Among rows with the same name the first
// in row order wins; a null table counts as empty and gives nullptr.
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
  using R = TSysProfileData;
  static const TLayoutKeys<R> keys = {{"name", Plain<&R::FName>}};
  keys.Read(*this, child);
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
  using R = TSysFileExportData;
  // The print type uses the same mapper as a report's type, so a change to GetReportType affects
  // both rows.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"id_sys_const_list-print_type", FromId<&R::FPrintType, ::GetReportType>},
      {"file_name", Plain<&R::FFileName>},
      {"file_path", Plain<&R::FFilePath>},
      {"dont_ask_for_path", Plain<&R::FDontAskForPath>},
      {"id_sys_const_list-export_file_type", FromId<&R::FExportFileType, ::GetExportFileType>},
      {"ask_only_for_dir", Plain<&R::FAskOnlyForDir>},
      {"dont_prefix_company_tech_name", Plain<&R::FDontPrefixCompany>},
  };
  keys.Read(*this, child);
}

void TSysFileExportTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFileExportData>(row);
  TTableDst::CreateRowObject(row);
}

void TSysFileImportData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysFileImportData;
  // Shares the name and path keys with the export row, but has no entry for choosing only a
  // directory or for the company prefix.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"id_sys_const_list-import_file_format", FromId<&R::FFormat, ::GetImportFileFormat>},
      {"file_name", Plain<&R::FFileName>},
      {"file_path", Plain<&R::FFilePath>},
      {"dont_ask_for_path", Plain<&R::FDontAskForPath>},
  };
  keys.Read(*this, child);
}

void TSysFileImportTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysFileImportData>(row);
  TTableDst::CreateRowObject(row);
}

// --- external queries ----------------------------------------------------------------------

void TSysExternalQueryDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TSysExternalQueryDst;
  // The soap binding is read by Plain, unlike the other "id_sys_const_list-" members in these
  // tables, so its field is not passed through a mapper.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::FName>},
      {"sql", Plain<&R::FSql>},
      {"id_sys_external_data_source", Plain<&R::FDataSourceId>},
      {"sql_key_field", Plain<&R::FSqlKeyField>},
      {"sql_where", Plain<&R::FSqlWhere>},
      {"sql_where_parent", Plain<&R::FSqlWhereParent>},
      {"namespace_uri", Plain<&R::FNamespaceUri>},
      {"id_sys_const_list-soap_parameters_binding", Plain<&R::FSoapBinding>},
      {"response_name", Plain<&R::FResponseName>},
      {"update", Plain<&R::FUpdate>},
      {"id_sys_edit_form", Plain<&R::FEditFormId>},
      {"allow_data_source_change", Plain<&R::FAllowDataSourceChange>},
  };
  keys.Read(*this, child);
}

void TSysExternalQueryDstTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysExternalQueryDst>(row);
  TTableDst::CreateRowObject(row);
}

// --- live system status --------------------------------------------------------------------

void TLiveSysSystemStatusData::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  using R = TLiveSysSystemStatusData;
  // Here "value" is copied into a field as it is read, whereas a system parameter keeps a pointer
  // to the value object itself.
  static const TLayoutKeys<R> keys = {
      {"parameter", Plain<&R::FParameter>},
      {"value", Plain<&R::FValue>},
  };
  keys.Read(*this, child);
}

void TLiveSysSystemStatusTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TLiveSysSystemStatusData>(row);
  TTableDst::CreateRowObject(row);
}
