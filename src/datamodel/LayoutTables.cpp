#include "datamodel/LayoutTables.h"

#include <QtGui/QFont>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Registries.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "foundation/libString.h"

namespace {

using SysRead::Is;
using SysRead::LowWord;
using SysRead::Text;

// An inline choice by the id's low word: the value paired with the listed id, else the current.
quint8 Choice(qint64 id, std::initializer_list<std::pair<quint32, quint8>> pairs, quint8 current) {
  for (const auto& [listed, value] : pairs) {
    if (LowWord(id) == listed) return value;
  }
  return current;
}

template <class TRow>
TRow* RowAt(TTableDst* table, int index) {
  return dynamic_cast<TRow*>(table->GetRow(index));
}

bool ConditionForSource(TJsonValue* condition, TPObject* source) {
  return Service<IConditionScripts>().EvaluateForSource(condition, source);
}

bool ConditionForEdit(TJsonValue* condition, TPObject* editManager) {
  return Service<IConditionScripts>().EvaluateForEdit(condition, editManager);
}

// The script step of tab sheets and components.
bool ScriptVisible(TJsonValue* condition, TPObject* source, TPObject* editManager) {
  if (source) return ConditionForSource(condition, source);
  if (editManager) return ConditionForEdit(condition, editManager);
  return true;
}

template <class TTable>
void Register(TRTTIObjectList* registry, qint64 id, const char* name) {
  registry->RegisterClass(QString::number(id), TPClass::Of<TTable>(QString::fromLatin1(name)));
}

}  // namespace

qint64 SysRead::Mm(TJsonValue* member) {
  return static_cast<qint64>(std::nearbyint(Float(member) * 10000.0));
}

// --- registry ----------------------------------------------------------------------------------

TRTTIObjectList* GetLayoutTableRegistry() {
  static TRTTIObjectList* registry = [] {
    auto* made = PNew<TRTTIObjectList>();
    made->DefaultClass = TPClass::Of<TTableData>(QStringLiteral("TTableData"));
    Register<TTabSheetLayoutTable>(made, 2, "TTabSheetLayoutTable");
    Register<TComponentLayoutTable>(made, 3, "TComponentLayoutTable");
    Register<TColumnsLayoutTable>(made, 4, "TColumnsLayoutTable");
    Register<TRelationTable>(made, 5, "TRelationTable");
    Register<TEditFormControlTable>(made, 7, "TEditFormControlTable");
    Register<TReportComponentTable>(made, 8, "TReportComponentTable");
    Register<TPrintGridColumnTable>(made, 9, "TPrintGridColumnTable");
    Register<TBrowseActionTable>(made, 10, "TBrowseActionTable");
    Register<TGridColumnCompTable>(made, 12, "TGridColumnCompTable");
    Register<TPrintTableColumnTable>(made, 13, "TPrintTableColumnTable");
    Register<TOptionRowTable>(made, 16, "TOptionRowTable");
    Register<TParamTable>(made, 17, "TParamTable");
    Register<TConditionTable>(made, 18, "TConditionTable");
    Register<TDateTimeRangeTable>(made, 19, "TDateTimeRangeTable");
    Register<TParamDomainTable>(made, 20, "TParamDomainTable");
    Register<TLogicalConditionTable>(made, 21, "TLogicalConditionTable");
    Register<TPrintCheckBoxTable>(made, 24, "TPrintCheckBoxTable");
    Register<TSysDesktopItemTable>(made, 28, "TSysDesktopItemTable");
    Register<TSysDesktopTable>(made, 29, "TSysDesktopTable");
    Register<TChartSeriesTable>(made, 32, "TChartSeriesTable");
    Register<TChartAxisTable>(made, 33, "TChartAxisTable");
    return made;
  }();
  return registry;
}

TTableData* CreateLayoutTable(qint64 complexDomainId) {
  TPObject* made = GetLayoutTableRegistry()->CreateByName(QString::number(complexDomainId));
  if (auto* table = dynamic_cast<TTableData*>(made)) return table;
  delete made;
  return PNew<TTableData>();
}

// --- 2 tab sheets ------------------------------------------------------------------------------

void TTabsheetLayoutData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    Name = Text(child);
  else if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "optional"))
    Optional = SysRead::Flag(child);
  else if (Is(key, "min_width"))
    MinWidth = SysRead::Int32(child);
  else if (Is(key, "min_height"))
    MinHeight = SysRead::Int32(child);
}

bool TTabsheetLayoutData::IsVisible(TPObject* source, TPObject* editManager) {
  bool visible = !Optional || SwitchedOn;
  if (!IsAdminUser() && Name == QLatin1String("rights")) visible = false;
  if (!visible) return false;
  return ScriptVisible(FindChild(QStringLiteral("visible")), source, editManager);
}

void TTabSheetLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TTabsheetLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 3 components ------------------------------------------------------------------------------

void TComponentLayoutData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_field"))
    IdSysField = SysRead::Int64(child);
  else if (Is(key, "id_sys_option"))
    IdSysOption = SysRead::Int64(child);
  else if (Is(key, "name"))
    Name = Text(child);
  else if (Is(key, "stretch"))
    Stretch = SysRead::Int32(child);
  else if (Is(key, "stable_height"))
    StableHeight = SysRead::Int32(child);
  else if (Is(key, "id_sys_const_list-window_component"))
    WindowComponent = GetWindowComponentType(Text(child));
  else if (Is(key, "no_edit_belt"))
    NoEditBelt = SysRead::Flag(child);
  else if (Is(key, "id_sys_edit_form"))
    IdSysEditForm = SysRead::Int64(child);
  else if (Is(key, "id_sys_view"))
    IdSysView = SysRead::Int64(child);
  else if (Is(key, "id_sys_action"))
    IdSysAction = SysRead::Int64(child);
  else if (Is(key, "x"))
    X = SysRead::Int32(child);
  else if (Is(key, "y"))
    Y = SysRead::Int32(child);
  else if (Is(key, "height_y"))
    HeightY = SysRead::Int32(child);
  else if (Is(key, "width_x"))
    WidthX = SysRead::Int32(child);
  else if (Is(key, "id_sys_const_list-row_count")) {
    RowCount = ToRowCount(Text(child));
    RowCountGiven = true;
  } else if (Is(key, "id_resource_definition"))
    IdResourceDefinition = SysRead::Int64(child);
  else if (Is(key, "id_sys_view-group"))
    IdSysViewGroup = SysRead::Int64(child);
  else if (Is(key, "rel_name"))
    RelName = Text(child);
  else if (Is(key, "optional"))
    Optional = SysRead::Flag(child);
  else if (Is(key, "no_edit_actions"))
    NoEditActions = SysRead::Flag(child);
  else if (Is(key, "no_insert_actions"))
    NoInsertActions = SysRead::Flag(child);
  else if (Is(key, "no_delete_actions"))
    NoDeleteActions = SysRead::Flag(child);
  else if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "default"))
    Default = Text(child);
  else if (Is(key, "readonly"))
    ReadOnly = SysRead::Flag(child);
  else if (Is(key, "required"))
    Required = SysRead::Flag(child);
  else if (Is(key, "hide_title"))
    HideTitle = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-area_decorator")) {
    const qint64 id = SysRead::Int64(child);
    AreaDecorator = id == 226 ? 1 : (id == 227 ? 2 : 0);
  } else if (Is(key, "dont_show_chart_legend"))
    DontShowChartLegend = SysRead::Flag(child);
  else if (Is(key, "no_margins"))
    NoMargins = SysRead::Flag(child);
  else if (Is(key, "value"))
    Value = Text(child);
  else if (Is(key, "help"))
    Help = Text(child);
  else if (Is(key, "id_sys_const_list-area_background_style"))
    AreaBackgroundStyle = SysRead::Int64(child) == 314 ? 1 : 0;
  else if (Is(key, "id_sys_script"))
    IdSysScript = SysRead::Int64(child);
  else if (Is(key, "hide_info_panel"))
    HideInfoPanel = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-curr_displ_type"))
    CurrencyDisplayType = GetCurrencyDisplayType(Text(child));
  else if (Is(key, "id_sys_file_resource_type"))
    IdSysFileResourceType = SysRead::Int64(child);
  else if (Is(key, "field_path"))
    FieldPath = Text(child);
  else if (Is(key, "date_filtr_not_required"))
    DateFilterNotRequired = SysRead::Flag(child);
  else if (Is(key, "ask_before_show"))
    AskBeforeShow = SysRead::Flag(child);
  else if (Is(key, "show_only_column_on_list"))
    ShowOnlyColumnOnList = SysRead::Flag(child);
  else if (Is(key, "id_use_column_filter"))
    IdUseColumnFilter = SysRead::Int64(child);
  else if (Is(key, "no_column_manager"))
    NoColumnManager = SysRead::Flag(child);
  else if (Is(key, "no_sortable"))
    NoSortable = SysRead::Flag(child);
  else if (Is(key, "accept_added_row"))
    AcceptAddedRow = SysRead::Flag(child);
}

bool TComponentLayoutData::IsVisible(TPObject* source, TPObject* editManager) {
  const bool visible = OptionalState == 2 || (OptionalState == 0 && !Optional);
  if (!visible) return false;
  return ScriptVisible(FindChild(QStringLiteral("visible")), source, editManager);
}

bool TComponentLayoutData::IsVisibleForRow(TPObject* source) {
  const bool visible = ConditionForSource(FindChild(QStringLiteral("visible")), source);
  if (!visible || WindowComponent != 0 || IdSysField <= 0) return visible;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TFieldDst* field = descriptor ? descriptor->GetSysField(IdSysField) : nullptr;
  return field ? field->IsVisible() : visible;
}

void TComponentLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TComponentLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 4 layout columns --------------------------------------------------------------------------

void TColumnsLayoutData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "stretch"))
    Stretch = SysRead::Int32(child);
  else if (Is(key, "stable_width"))
    StableWidth = SysRead::Int32(child);
}

void TColumnsLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TColumnsLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 5 relations -------------------------------------------------------------------------------

void TRelationData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-window_component"))
    WindowComponent = GetWindowComponentType(Text(child));
  else if (Is(key, "id_sys_option"))
    IdSysOption = SysRead::Int64(child);
  else if (Is(key, "name"))
    Name = Text(child);
  else if (Is(key, "id_sys_field-master"))
    IdSysFieldMaster = SysRead::Int64(child);
  else if (Is(key, "id_sys_field-detail"))
    IdSysFieldDetail = SysRead::Int64(child);
  else if (Is(key, "refresh_data"))
    RefreshData = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-periods"))
    Periods = GetPeriodType(Text(child));
  else if (Is(key, "id_sys_const_list-component_relation_type"))
    ComponentRelationType = GetComponentRelationType(SysRead::Int64(child));
  else if (Is(key, "field_master"))
    FieldMaster = Text(child);
  else if (Is(key, "dont_write"))
    DontWrite = SysRead::Flag(child);
}

void TRelationTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TRelationData>(row);
  TTableData::CreateRowObject(row);
}

// --- 7 edit-form controls ----------------------------------------------------------------------

void TEditFormControlData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "required"))
    Required = SysRead::Flag(child);
  else if (Is(key, "default"))
    Default = Text(child);
  else if (Is(key, "position"))
    Position = SysRead::Int32(child);
  else if (Is(key, "id_sys_field")) {
    IdSysField = SysRead::Int64(child);
    TDataBaseDst* descriptor = TDataBaseDst::Instance();
    Field = descriptor ? descriptor->GetSysField(IdSysField) : nullptr;
  } else if (Is(key, "id_sys_const_fk-edit_field_action"))
    EditFieldAction = SysRead::Int32(child);
  else if (Is(key, "comp_name"))
    CompName = Text(child);
  else if (Is(key, "id_sys_const_list-window_component"))
    WindowComponent = GetWindowComponentType(Text(child));
  else if (Is(key, "id_sys_action"))
    IdSysAction = SysRead::Int64(child);
}

void TEditFormControlTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TEditFormControlData>(row);
  TTableData::CreateRowObject(row);
}

// --- 8 report components -----------------------------------------------------------------------

void TReportComponentData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "text_value"))
    TextValue = Text(child);
  else if (Is(key, "font_name"))
    FontName = Text(child);
  else if (Is(key, "name"))
    Name = Text(child);
  else if (Is(key, "font_size"))
    FontSize = SysRead::Int32(child);
  else if (Is(key, "min_width"))
    MinWidth = SysRead::Float(child);
  else if (Is(key, "max_width"))
    MaxWidth = SysRead::Float(child);
  else if (Is(key, "min_height"))
    MinHeight = SysRead::Float(child);
  else if (Is(key, "max_height"))
    MaxHeight = SysRead::Float(child);
  else if (Is(key, "x"))
    X = SysRead::Int32(child);
  else if (Is(key, "y"))
    Y = SysRead::Int32(child);
  else if (Is(key, "print_on_every_page"))
    PrintOnEveryPage = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-print_component_type"))
    PrintComponentType = GetPrintComponentType(Text(child));
  else if (Is(key, "id_sys_const_list-horizontal_align"))
    HorizontalAlign = GetHorizontalAlign(SysRead::Int64(child));
  else if (Is(key, "id_sys_const_list-vertical_align"))
    VerticalAlign = Choice(SysRead::Int64(child), {{66, 0}, {67, 1}, {68, 2}}, VerticalAlign);
  else if (Is(key, "id_sys_option"))
    IdSysOption = SysRead::Int64(child);
  else if (Is(key, "id_sys_view"))
    IdSysView = SysRead::Int64(child);
  else if (Is(key, "id_sys_view-group"))
    IdSysViewGroup = SysRead::Int64(child);
  else if (Is(key, "id_sys_field"))
    IdSysField = SysRead::Int64(child);
  else if (Is(key, "bold"))
    Bold = SysRead::Flag(child);
  else if (Is(key, "italic"))
    Italic = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-print_background_type"))
    BackgroundType = Choice(SysRead::Int64(child),
                            {{144, 0}, {145, 1}, {146, 2}, {147, 3}, {148, 4}}, BackgroundType);
  else if (Is(key, "dont_show_title"))
    DontShowTitle = SysRead::Flag(child);
  else if (Is(key, "pen_width"))
    PenWidth = SysRead::Float(child);
  else if (Is(key, "grid_inner_line_width"))
    GridInnerLineWidth = SysRead::Float(child);
  else if (Is(key, "grid_outer_line_width"))
    GridOuterLineWidth = SysRead::Float(child);
  else if (Is(key, "id_sys_const_list-print_grid_style"))
    GridStyle =
        Choice(SysRead::Int64(child),
               {{153, 0}, {154, 1}, {155, 2}, {156, 3}, {157, 4}, {158, 5}, {159, 6}, {160, 7}},
               GridStyle);
  else if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "auto_number_off"))
    AutoNumberOff = SysRead::Flag(child);
  else if (Is(key, "space_left"))
    SpaceLeft = SysRead::Float(child);
  else if (Is(key, "space_top"))
    SpaceTop = SysRead::Float(child);
  else if (Is(key, "text_prefix"))
    TextPrefix = Text(child);
  else if (Is(key, "frame_data_space_left"))
    FrameDataSpaceLeft = SysRead::Float(child);
  else if (Is(key, "frame_data_space_top"))
    FrameDataSpaceTop = SysRead::Float(child);
  else if (Is(key, "frame_data_space_between"))
    FrameDataSpaceBetween = SysRead::Float(child);
  else if (Is(key, "frame_data_count"))
    FrameDataCount = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-frame"))
    Frame = Choice(SysRead::Int64(child),
                   {{171, 1}, {172, 2}, {178, 17}, {179, 20}, {180, 19}, {181, 18}}, Frame);
  else if (Is(key, "id_sys_const_list-frame_data"))
    FrameData = Choice(SysRead::Int64(child), {{175, 0}, {176, 2}, {177, 1}}, FrameData);
  else if (Is(key, "width_x"))
    WidthX = SysRead::Int64(child);
  else if (Is(key, "height_y"))
    HeightY = SysRead::Int64(child);
  else if (Is(key, "frame_data_width"))
    FrameDataWidth = static_cast<double>(SysRead::Int64(child));
  else if (Is(key, "id_sys_const_list-summary_type"))
    SummaryType =
        Choice(SysRead::Int64(child), {{208, 0}, {209, 1}, {210, 2}, {211, 3}}, SummaryType);
  else if (Is(key, "print_empty_column"))
    PrintEmptyColumn = SysRead::Flag(child);
  else if (Is(key, "dont_print_filter_description"))
    DontPrintFilterDescription = SysRead::Flag(child);
  else if (Is(key, "id_sys_report"))
    IdSysReport = SysRead::Int64(child);
  else if (Is(key, "id_sys_script"))
    IdSysScript = SysRead::Int64(child);
  else if (Is(key, "xmm"))
    Xmm = SysRead::Mm(child);
  else if (Is(key, "ymm"))
    Ymm = SysRead::Mm(child);
  else if (Is(key, "reset_page_counter"))
    ResetPageCounter = SysRead::Flag(child);
  else if (Is(key, "leading"))
    Leading = SysRead::Mm(child);
  else if (Is(key, "add_paragraph"))
    AddParagraph = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-curr_displ_type"))
    CurrencyDisplayType = GetCurrencyDisplayType(Text(child));
  else if (Is(key, "indivisible"))
    Indivisible = SysRead::Flag(child);
}

void TReportComponentData::ApplyFont(QFont& font) const {
  if (!FontName.isEmpty()) font.setFamily(FontName);
  if (FontSize > 3) font.setPointSize(FontSize);
  if (Bold) font.setBold(true);
  if (Italic) font.setItalic(true);
}

void TReportComponentTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TReportComponentData>(row);
  TTableData::CreateRowObject(row);
}

// --- 9 and 13 printed columns ------------------------------------------------------------------

void TPrintGridColumnData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-column_type"))
    ColumnType = GetColumnType(Text(child));
  else if (Is(key, "percent"))
    Percent = SysRead::Float(child);
  else if (Is(key, "width"))
    Width = SysRead::Float(child);
  else if (Is(key, "id_sys_const_list-horizontal_align"))
    HorizontalAlign = GetHorizontalAlign(SysRead::Int64(child));
}

bool TPrintGridColumnData::IsVisibleForRow(TTableRowDstAbs* row) {
  return Service<IConditionScripts>().EvaluateForRow(FindChild(QStringLiteral("visible")), row);
}

void TPrintGridColumnTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintGridColumnData>(row);
  TTableData::CreateRowObject(row);
}

TPrintGridColumnData* TPrintGridColumnTable::GetRowAt(int index) {
  return RowAt<TPrintGridColumnData>(this, index);
}

void TPrintTableColumnData::ChildChanged(TJsonValue* child) {
  TPrintGridColumnData::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "min_width"))
    MinWidth = SysRead::Float(child);
  else if (Is(key, "max_width"))
    MaxWidth = SysRead::Float(child);
  else if (Is(key, "field"))
    Field = Text(child);
  else if (Is(key, "caption"))
    Caption = Text(child);
  else if (Is(key, "print_if_empty"))
    PrintIfEmpty = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-horizontal_align"))
    TableHorizontalAlign = HorizontalAlign;
  else if (Is(key, "id_sys_script"))
    IdSysScript = SysRead::Int64(child);
  else if (Is(key, "text_cell"))
    TextCell = Text(child);
  else if (Is(key, "print_zero"))
    PrintZero = SysRead::Flag(child);
  else if (Is(key, "sumable"))
    Sumable = SysRead::Flag(child);
  else if (Is(key, "look_control"))
    LookControl = SysRead::Flag(child);
}

void TPrintTableColumnTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintTableColumnData>(row);
  TPrintGridColumnTable::CreateRowObject(row);
}

TPrintTableColumnData* TPrintTableColumnTable::GetColumn(int index) {
  return RowAt<TPrintTableColumnData>(this, index);
}

// --- 10 browse actions -------------------------------------------------------------------------

void TBrowseActionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_action"))
    IdSysAction = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-button_type"))
    ButtonType = GetButtonType(SysRead::Int64(child));
  else if (Is(key, "id_sys_const_list-element_action"))
    DefaultElementAction = IsDefaultElementAction(SysRead::Int64(child));
  else if (Is(key, "order_no"))
    OrderNo = SysRead::Int64(child);
}

void TBrowseActionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TBrowseActionData>(row);
  TTableData::CreateRowObject(row);
}

TBrowseActionData* TBrowseActionTable::GetAction(int index) {
  return RowAt<TBrowseActionData>(this, index);
}

// --- 12 grid columns ---------------------------------------------------------------------------

void TGridColumnCompData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "field"))
    Field = Text(child);
  else if (Is(key, "caption"))
    Caption = Text(child);
  else if (Is(key, "dont_search"))
    DontSearch = SysRead::Flag(child);
  else if (Is(key, "description"))
    Description = Text(child);
  else if (Is(key, "id_sys_const_list-time_format"))
    TimeFormat = GetTimeFormatChartSeriesType(SysRead::Int64(child));
  else if (Is(key, "extend_to_filter"))
    ExtendToFilter = SysRead::Flag(child);
  else if (Is(key, "extend_to_min_max"))
    ExtendToMinMax = SysRead::Flag(child);
  else if (Is(key, "prefix"))
    Prefix = Text(child);
  else if (Is(key, "id_sys_script"))
    IdSysScript = SysRead::Int64(child);
  else if (Is(key, "sort_direction_desc"))
    SortDirectionDesc = SysRead::Flag(child);
  else if (Is(key, "look_control"))
    LookControl = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list-filtr_date_period"))
    FilterDatePeriod = SysRead::Int64(child);
  else if (Is(key, "id_sys_field"))
    IdSysField = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-show_table"))
    ShowTableMode = GetShowTableMode(SysRead::Int64(child));
  else if (Is(key, "group_to_table"))
    GroupToTable = Text(child);
}

void TGridColumnCompTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TGridColumnCompData>(row);
  TTableData::CreateRowObject(row);
}

// --- 16 option rows ----------------------------------------------------------------------------

void TOptionRowData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_option"))
    IdSysOption = SysRead::Int64(child);
  else if (Is(key, "id_row"))
    IdRow = SysRead::Int64(child);
}

void TOptionRowTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TOptionRowData>(row);
  TTableData::CreateRowObject(row);
}

// --- 17 named parameters -----------------------------------------------------------------------

TParamDataRow::TParamDataRow() : FParamDefinition(PNew<TDataDefinition>()) {
  FParamDefinition->ParamRow = this;
}

TParamDataRow::~TParamDataRow() { FreeAndNil(FParamDefinition); }

void TParamDataRow::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "name"))
    FParamDefinition->Name = Text(child);
  else if (Is(key, "value"))
    FParamDefinition->DefaultText = Text(child);
  else if (Is(key, "caption"))
    FParamDefinition->SetTitle(Text(child));
  else if (Is(key, "id_sys_const_item-domain"))
    FParamDefinition->Domain = FindFieldDomain(Text(child));
}

const QString& TParamDataRow::GetName() const { return FParamDefinition->Name; }

const QString& TParamDataRow::GetValue() const { return FParamDefinition->DefaultText; }

void TParamTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TParamDataRow>(row);
  TTableData::CreateRowObject(row);
}

void BuildParamValuesJson(TParamTable* table, const QString& key, TPObject* optionManager,
                          TPObject* source, QString& text) {
  if (!table || table->GetRowCount() == 0) return;
  // Without the script part the values go as they stand.
  ITextVariables* variables = InstalledService<ITextVariables>();
  QString members;
  const int count = table->GetRowCount();
  for (int i = 0; i < count; ++i) {
    auto* row = dynamic_cast<TParamDataRow*>(table->GetRow(i));
    if (!row) continue;
    const QString value = variables
                              ? variables->ExpandForSource(row->GetValue(), source, optionManager)
                              : row->GetValue();
    TJsonValue::AppendCommaItem(members, QLatin1Char('"') + EscapeJsonString(row->GetName()) +
                                             QStringLiteral("\":\"") + EscapeJsonString(value) +
                                             QLatin1Char('"'));
  }
  if (!text.isEmpty()) text += QLatin1Char(',');
  text += QLatin1Char('"') + key + QStringLiteral("\":{") + members + QLatin1Char('}');
}

// --- 18 and 20: the domain rule ----------------------------------------------------------------

bool TDomainRuleRow::ReadDomainMember(TJsonValue* child) {
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-domain")) {
    DomainId = SysRead::Int64(child);
    if (LowWord(DomainId) == 16) {
      if (TDataBaseDst::IsPositiveId(TableDomainId) && !Domain)
        Domain = FindTableDomain(QString::number(TableDomainId));
    } else {
      Domain = FindFieldDomain(Text(child));
    }
    return true;
  }
  if (Is(key, "id_sys_table_domain")) {
    TableDomainId = SysRead::Int64(child);
    if (TableDomainId != 0) IdSysAction = TSysActionDstTable::GetTableDomainActionId();
    if (DomainId == 16 && !Domain) Domain = FindTableDomain(QString::number(TableDomainId));
    return true;
  }
  if (Is(key, "id_sys_action")) {
    IdSysAction = SysRead::Int64(child);
    return true;
  }
  return false;
}

void TConditionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  if (ReadDomainMember(child)) return;
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_field"))
    IdSysField = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-conditions_type"))
    ConditionType = GetConditionType(Text(child));
  else if (Is(key, "id_sys_const_list-field_conditions_type"))
    FieldConditionType = GetFieldConditionType(Text(child));
  else if (Is(key, "value"))
    Value = Text(child);
  else if (Is(key, "sqlname"))
    SqlName = Text(child);
  else if (Is(key, "sqlname-second"))
    SqlNameSecond = Text(child);
  else if (Is(key, "ask_on_window"))
    AskOnWindow = SysRead::Flag(child);
  else if (Is(key, "refresh_data"))
    RefreshData = SysRead::Flag(child);
  else if (Is(key, "changeable"))
    Changeable = SysRead::Flag(child);
  else if (Is(key, "required"))
    Required = SysRead::Flag(child);
  else if (Is(key, "id_sys_const_list"))
    IdSysConstList = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-date_work_mode"))
    DateWorkMode = GetDateFilterWorkMode(SysRead::Int64(child));
  else if (Is(key, "param_name"))
    ParamName = Text(child);
  else if (Is(key, "param_caption"))
    ParamCaption = Text(child);
  else if (Is(key, "save_in_config"))
    SaveInConfig = SysRead::Flag(child);
  else if (Is(key, "param_tri_state_values"))
    ParamTriStateValues = Text(child);
  else if (Is(key, "field_path"))
    FieldPath = Text(child);
  else if (Is(key, "invisible"))
    Invisible = SysRead::Flag(child);
  else if (Is(key, "is_external"))
    IsExternal = SysRead::Flag(child);
  else if (Is(key, "no_viewer_filter"))
    NoViewerFilter = SysRead::Flag(child);
  else if (Is(key, "linked_to_option"))
    LinkedToOption = SysRead::Flag(child);
  else if (Is(key, "id_sys_field_linked"))
    IdSysFieldLinked = SysRead::Int64(child);
  else if (Is(key, "is_not_printable"))
    IsNotPrintable = SysRead::Flag(child);
  else if (Is(key, "id_sys_field-second"))
    IdSysFieldSecond = SysRead::Int64(child);
  else if (Is(key, "param_name-second"))
    ParamNameSecond = Text(child);
  else if (Is(key, "only_one_value"))
    OnlyOneValue = SysRead::Flag(child);
  else if (Is(key, "id_def_yes_no_group"))
    YesNoGroup = GetYesNoGroup(SysRead::Int64(child));
  else if (Is(key, "empty_value"))
    EmptyValue = SysRead::Flag(child);
  else if (Is(key, "short_caption"))
    ShortCaption = Text(child);
}

void TConditionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TConditionData>(row);
  TTableData::CreateRowObject(row);
}

TConditionData* TConditionTable::GetCondition(int index) {
  return RowAt<TConditionData>(this, index);
}

void TParamDomainData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  if (ReadDomainMember(child)) return;
  const QString& key = child->GetKey();
  if (Is(key, "required"))
    Required = SysRead::Flag(child);
  else if (Is(key, "caption"))
    Caption = Text(child);
  else if (Is(key, "default"))
    Default = Text(child);
  else if (Is(key, "description"))
    Description = Text(child);
  else if (Is(key, "id_sys_const_list"))
    IdSysConstList = SysRead::Int64(child);
  else if (Is(key, "id_sys_const_list-row_count"))
    RowCount = ToRowCount(Text(child));
}

TDataDstAbs* TParamDomainData::CreateValue() {
  if (!Domain) Domain = FindFieldDomain(QString());
  auto* field = PNew<TFieldDst>();
  TDataDefinition* definition = field->GetFieldDefinition();
  definition->Domain = Domain;
  definition->Required = Required;
  definition->SetTitle(Caption);
  definition->DefaultText = Default;
  definition->Description = Description;
  definition->LookupActionId = IdSysAction;
  definition->ConstListId = IdSysConstList;
  definition->TableDomainId = TableDomainId;
  definition->RowCountKind = RowCount;
  TDataDstAbs* value = nullptr;
  try {
    field->ResolveLookupOption();
    value = definition->CreateValue();
    value->BindField(field);
  } catch (...) {
    delete value;
    delete field;
    throw;
  }
  return value;
}

void TParamDomainTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TParamDomainData>(row);
  TTableData::CreateRowObject(row);
}

// --- 19 date ranges ----------------------------------------------------------------------------

void TDateTimeRangeData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_fk-date_period_type"))
    PeriodType = GetRangePeriodType(Text(child));
  else if (Is(key, "id_sys_const_fk-date_time_grain_type"))
    TimeGrain = GetTimeGrain(Text(child));
  else if (Is(key, "first_date"))
    FirstDate = child->GetDateTime();
  else if (Is(key, "second_date"))
    SecondDate = child->GetDateTime();
  else if (Is(key, "duration"))
    Duration = SysRead::Int32(child);
  else if (Is(key, "id_sys_const_list-date_work_mode"))
    DateWorkMode = GetDateFilterWorkMode(SysRead::Int64(child));
}

TDateTimeRangeTable::~TDateTimeRangeTable() { FreeAndNil(FFieldDefinition); }

void TDateTimeRangeTable::SetFieldDefinitionOwned(TDataDefinition* definition) {
  if (definition == FFieldDefinition) return;
  delete FFieldDefinition;
  FFieldDefinition = definition;
}

void TDateTimeRangeTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TDateTimeRangeData>(row);
  TTableData::CreateRowObject(row);
}

TDateTimeRangeData* TDateTimeRangeTable::GetRange(int index) {
  return RowAt<TDateTimeRangeData>(this, index);
}

void TDateTimeRangeTable::AfterAssign() {
  TTableRowDstAbs* row = CreateNewRow();
  if (!AddRow(row, 1)) delete row;
}

namespace {

// The row's value of the key, made (and added) when the row lacks it.
void SetRowText(TTableRowDstAbs* row, const QString& key, const QString& text) {
  TDataDstAbs* value = row->FindValue(key);
  if (!value) {
    value = row->GetValueForKey(key, false);
    if (!value->HasParent() && !row->AddChild(value)) {
      delete value;
      return;
    }
  }
  value->SetText(text);
}

}  // namespace

void TDateTimeRangeTable::SetText(const QString& text) {
  TTableData::SetText(text);
  if (text.isEmpty()) return;
  std::unique_ptr<TJsonValue> json(PNew<TJsonValue>());
  TJsonParser::Parse(text, json.get());
  if (GetRowCount() == 0) AfterAssign();
  TTableRowDstAbs* row = GetRow(0);
  if (!row) return;
  for (const char* key :
       {"id_sys_const_fk-date_period_type", "id_sys_const_fk-date_time_grain_type"})
    SetRowText(row, QLatin1String(key), json->GetChildString(QLatin1String(key)));
  for (const char* key : {"first_date", "second_date", "duration"}) {
    TJsonValue* member = json->FindChild(QLatin1String(key));
    SetRowText(row, QLatin1String(key), member ? member->GetString() : QString());
  }
}

void TDateTimeRangeTable::CreateDefaultRange() {
  TTableRowDstAbs* first = GetRow(0);
  TDataDstAbs* modeValue =
      first ? first->FindValue(QStringLiteral("id_sys_const_list-date_work_mode")) : nullptr;
  const quint8 mode = modeValue ? GetDateFilterWorkMode(modeValue->GetInteger()) : 0;
  TJsonDataBuilder builder;
  const QString duration = QStringLiteral("duration");
  const QString period = QStringLiteral("id_sys_const_fk-date_period_type");
  const QString grain = QStringLiteral("id_sys_const_fk-date_time_grain_type");
  switch (mode) {
    case 2:
      builder.AddString(period, QStringLiteral("128"));
      builder.AddString(grain, QStringLiteral("135"));
      break;
    case 3:
      builder.AddString(period, QStringLiteral("442"));
      builder.AddString(grain, QStringLiteral("133"));
      builder.AddInt64(duration, 4);
      break;
    default:
      builder.AddInt64(duration, 2);
      builder.AddString(period, QStringLiteral("130"));
      builder.AddString(grain, QStringLiteral("134"));
      break;
  }
  QString modeId;
  GetDateFilterWorkModeId(mode, modeId);
  builder.AddString(QStringLiteral("id_sys_const_list-date_work_mode"), modeId);
  SetText(builder.GetJson(true));
}

// --- 21 logical conditions, 24 printed check boxes ---------------------------------------------

void TLogicalConditionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-logical_condition"))
    Negated = LowWord(SysRead::Int64(child)) == 164;
  else if (Is(key, "id_sys_script"))
    IdSysScript = SysRead::Int64(child);
}

void TLogicalConditionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TLogicalConditionData>(row);
  TTableData::CreateRowObject(row);
}

void TPrintCheckBoxData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "pos_x"))
    PosX = SysRead::Mm(child);
  else if (Is(key, "pos_y"))
    PosY = SysRead::Mm(child);
  else if (Is(key, "text"))
    Text = child->GetString();
  else if (Is(key, "field_value"))
    FieldValue = child->GetString();
}

void TPrintCheckBoxTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintCheckBoxData>(row);
  TTableData::CreateRowObject(row);
}

TPrintCheckBoxData* TPrintCheckBoxTable::GetRowAt(int index) {
  return RowAt<TPrintCheckBoxData>(this, index);
}

// --- 28 and 29 desktops ------------------------------------------------------------------------

void TSysDesktopItemData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_action"))
    IdSysAction = SysRead::Int64(child);
  else if (Is(key, "row"))
    Row = SysRead::Int64(child);
  else if (Is(key, "col"))
    Col = SysRead::Int64(child);
  else if (Is(key, "id_icon"))
    IdIcon = Text(child);
  else if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "description"))
    Description = Text(child);
}

void TSysDesktopItemTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysDesktopItemData>(row);
  TTableData::CreateRowObject(row);
}

void TSysDesktopData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "col_count"))
    ColCount = SysRead::Int32(child);
  else if (Is(key, "row_count"))
    RowCount = SysRead::Int32(child);
}

void TSysDesktopTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TSysDesktopData>(row);
  TTableData::CreateRowObject(row);
}

// --- 32 and 33 charts --------------------------------------------------------------------------

void TChartSeriesData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "id_sys_const_list-chart_series_type"))
    SeriesType = GetChartSeriesType(SysRead::Int64(child));
  else if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "color"))
    Color = SysRead::Int32(child);
  else if (Is(key, "id_sys_option"))
    IdSysOption = SysRead::Int64(child);
  else if (Is(key, "x_values_field"))
    XValuesField = Text(child);
  else if (Is(key, "y_values_field"))
    YValuesField = Text(child);
  else if (Is(key, "option_component_name"))
    OptionComponentName = Text(child);
  else if (Is(key, "id_sys_view"))
    IdSysView = SysRead::Int64(child);
}

void TChartSeriesTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TChartSeriesData>(row);
  TTableData::CreateRowObject(row);
}

void TChartAxisData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  const QString& key = child->GetKey();
  if (Is(key, "title"))
    Title = Text(child);
  else if (Is(key, "not_visible"))
    NotVisible = SysRead::Flag(child);
  else if (Is(key, "datetime_format"))
    DatetimeFormat = Text(child);
  else if (Is(key, "id_sys_const_list-chart_time_grain"))
    ChartTimeGrain = GetChartTimeGrain(SysRead::Int64(child));
  else if (Is(key, "timegrain_count"))
    TimegrainCount = SysRead::Int64(child);
}

void TChartAxisTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TChartAxisData>(row);
  TTableData::CreateRowObject(row);
}
