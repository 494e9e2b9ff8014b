/*
 * Fills typed rows from the JSON children of window layouts and decides whether tab sheets and
 * components are shown. A table's CreateRowObject supplies the concrete row type. The row's
 * ChildChanged passes a child to the base class first, then to a key table that stores its value
 * in the matching field. The visibility methods combine those fields with switches set from
 * outside, and finish with the "visible" condition evaluated by the condition script service.
 * Nested tables are not copied into fields; they remain children that the header's getters look up
 * by name.
 */
#include "datamodel/LayoutTablesForms.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/Services.h"

using namespace LayoutRead;

namespace {

// The service is fetched on every call, so this code keeps no reference to an implementation.
bool ConditionForSource(TJsonValue* condition, TPObject* source) {
  return Service<IConditionScripts>().EvaluateConditionForSource(condition, source);
}

// Used by ScriptVisible only when there is no source object to evaluate against.
bool ConditionForEdit(TJsonValue* condition, TPObject* editManager) {
  return Service<IConditionScripts>().EvaluateConditionForEdit(condition, editManager);
}

// The script step of tab sheets and components.
bool ScriptVisible(TJsonValue* condition, TPObject* source, TPObject* editManager) {
  // The order sets the priority: with both objects given, the source alone decides, and the edit
  // manager is not asked even when the source's answer is false.
  if (source) return ConditionForSource(condition, source);
  if (editManager) return ConditionForEdit(condition, editManager);
  // With neither object there is nothing to evaluate the condition against, so the element is
  // shown even if it carries a condition.
  return true;
}

// Gives null both when there is no descriptor instance and when the lookup itself returns null;
// callers cannot tell the two apart and must test the result.
TFieldDst* SysField(qint64 id) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysField(id) : nullptr;
}

}  // namespace

// --- 2 tab sheets ------------------------------------------------------------------------------

void TTabsheetLayoutData::ChildChanged(TJsonValue* child) {
  // The base class gets every child first, whether or not a key below matches it. The other row
  // types keep the same order.
  TTableDomainRowDst::ChildChanged(child);
  using R = TTabsheetLayoutData;
  // Built once, on the first call, and shared by all rows of this type. The entries name members
  // through template arguments and hold no row data, which is why Read needs the row passed in. A
  // new field needs both a member in the header and an entry here; without the entry the member
  // keeps its default.
  static const TLayoutKeys<R> keys = {
      {"name", Plain<&R::Name>},
      {"title", Plain<&R::Title>},
      {"optional", Plain<&R::Optional>},
      {"min_width", BoundedPixels<&R::MinWidth>},
      {"min_height", BoundedPixels<&R::MinHeight>},
  };
  keys.Read(*this, child);
}

// Works from the cheapest test to the script. With Optional true and SwitchedOn false it returns
// false at once and the condition is never evaluated; with Optional false, SwitchedOn has no
// influence.
bool TTabsheetLayoutData::IsVisible(TPObject* source, TPObject* editManager) {
  bool visible = !Optional || SwitchedOn;
  // Runs after the optional test so that it can overrule it: a sheet named exactly "rights" stays
  // hidden from a non-administrator even when it is switched on. The comparison is case-sensitive.
  if (!IsAdminUser() && Name == QLatin1String("rights")) visible = false;
  if (!visible) return false;
  // The condition is looked up and evaluated again on each call; no result is kept in the row.
  return ScriptVisible(FindChild(QStringLiteral("visible")), source, editManager);
}

// The tab sheet row is made before the base version runs, so the base receives it through the same
// reference.
void TTabSheetLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TTabsheetLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 3 components ------------------------------------------------------------------------------

void TComponentLayoutData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TComponentLayoutData;
  // Here the "id_sys_const_list-" keys go through a mapper that yields an enum or a small code,
  // while the other ids are stored as read. The key text must match the JSON exactly, including
  // spellings such as "date_filtr_not_required".
  static const TLayoutKeys<R> keys = {
      {"id_sys_field", Plain<&R::IdSysField>},
      {"id_sys_option", Plain<&R::IdSysOption>},
      {"name", Plain<&R::Name>},
      {"stretch", Bounded<&R::Stretch>},
      {"stable_height", BoundedPixels<&R::StableHeight>},
      {"id_sys_const_list-window_component",
       FromText<&R::WindowComponent, ::GetWindowComponentType>},
      {"no_edit_belt", Plain<&R::NoEditBelt>},
      {"id_sys_edit_form", Plain<&R::IdSysEditForm>},
      {"id_sys_view", Plain<&R::IdSysView>},
      {"id_sys_action", Plain<&R::IdSysAction>},
      {"x", Bounded<&R::X>},
      {"y", Bounded<&R::Y>},
      {"height_y", Bounded<&R::HeightY>},
      {"width_x", Bounded<&R::WidthX>},
      {"id_sys_const_list-row_count",
       [](R& row, TJsonValue* member) {
         // Written out as a lambda because one key fills two fields, which the single-member
         // readers used by the other entries do not do.
         row.RowCount = ::ToRowCount(SysRead::Text(member));
         // Separates a count that was read from the default: RowCount is 0 before this key
         // arrives, so 0 alone does not show whether a value was given.
         row.RowCountGiven = true;
       }},
      {"id_resource_definition", Plain<&R::IdResourceDefinition>},
      {"id_sys_view-group", Plain<&R::IdSysViewGroup>},
      {"rel_name", Plain<&R::RelName>},
      {"optional", Plain<&R::Optional>},
      {"no_edit_actions", Plain<&R::NoEditActions>},
      {"no_insert_actions", Plain<&R::NoInsertActions>},
      {"no_delete_actions", Plain<&R::NoDeleteActions>},
      {"title", Plain<&R::Title>},
      {"default", Plain<&R::Default>},
      {"readonly", Plain<&R::ReadOnly>},
      {"required", Plain<&R::Required>},
      {"hide_title", Plain<&R::HideTitle>},
      {"id_sys_const_list-area_decorator", FromId<&R::AreaDecorator, ::GetAreaDecorator>},
      {"dont_show_chart_legend", Plain<&R::DontShowChartLegend>},
      {"no_margins", Plain<&R::NoMargins>},
      {"value", Plain<&R::Value>},
      {"help", Plain<&R::Help>},
      {"id_sys_const_list-area_background_style",
       FromId<&R::AreaBackgroundStyle, ::GetAreaBackgroundStyle>},
      {"id_sys_script", Plain<&R::IdSysScript>},
      {"hide_info_panel", Plain<&R::HideInfoPanel>},
      {"id_sys_const_list-curr_displ_type",
       FromText<&R::CurrencyDisplayType, ::GetCurrencyDisplayType>},
      {"id_sys_file_resource_type", Plain<&R::IdSysFileResourceType>},
      {"field_path", Plain<&R::FieldPath>},
      {"date_filtr_not_required", Plain<&R::DateFilterNotRequired>},
      {"ask_before_show", Plain<&R::AskBeforeShow>},
      {"show_only_column_on_list", Plain<&R::ShowOnlyColumnOnList>},
      {"id_use_column_filter", Plain<&R::IdUseColumnFilter>},
      {"no_column_manager", Plain<&R::NoColumnManager>},
      {"no_sortable", Plain<&R::NoSortable>},
      {"accept_added_row", Plain<&R::AcceptAddedRow>},
  };
  keys.Read(*this, child);
}

// Unlike IsVisibleForRow, this takes the optional switch into account but does not ask the
// component's field whether it is visible.
bool TComponentLayoutData::IsVisible(TPObject* source, TPObject* editManager) {
  // State 2 shows the component whatever Optional says. State 0 falls back to the layout: Optional
  // false passes, Optional true does not. State 1 hides it even when Optional is false.
  const bool visible = OptionalState == 2 || (OptionalState == 0 && !Optional);
  if (!visible) return false;
  return ScriptVisible(FindChild(QStringLiteral("visible")), source, editManager);
}

// Skips Optional and OptionalState altogether, so a component that is switched off can still get
// true here.
bool TComponentLayoutData::IsVisibleForRow(TPObject* source) {
  const bool visible = ConditionForSource(FindChild(QStringLiteral("visible")), source);
  // Leaves early when the condition has already said no, or when there is no field to ask.
  // IdSysField starts at 0, so a field component without that key keeps the condition's answer.
  if (!visible || WindowComponent != TWindowComponentKind::wcField || IdSysField <= 0)
    return visible;
  TFieldDst* field = SysField(IdSysField);
  // At this point the condition has answered true, so the field can only turn the result to false,
  // never a false into true.
  return field ? field->IsVisible() : visible;
}

void TComponentLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TComponentLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 4 layout columns --------------------------------------------------------------------------

void TColumnsLayoutData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TColumnsLayoutData;
  // Only the sizes become fields; the column's "visible" condition stays a child and is not
  // evaluated here.
  static const TLayoutKeys<R> keys = {
      {"stretch", Bounded<&R::Stretch>},
      {"stable_width", BoundedPixels<&R::StableWidth>},
  };
  keys.Read(*this, child);
}

void TColumnsLayoutTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TColumnsLayoutData>(row);
  TTableData::CreateRowObject(row);
}

// --- 5 relations -------------------------------------------------------------------------------

void TRelationData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TRelationData;
  // "id_sys_field-master" fills a numeric id and "field_master" a text. They are independent
  // entries, and neither is derived from the other when one is absent.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_list-window_component",
       FromText<&R::WindowComponent, ::GetWindowComponentType>},
      {"id_sys_option", Plain<&R::IdSysOption>},
      {"name", Plain<&R::Name>},
      {"id_sys_field-master", Plain<&R::IdSysFieldMaster>},
      {"id_sys_field-detail", Plain<&R::IdSysFieldDetail>},
      {"refresh_data", Plain<&R::RefreshData>},
      {"id_sys_const_list-periods", FromText<&R::Periods, ::GetPeriodType>},
      {"id_sys_const_list-component_relation_type",
       FromId<&R::ComponentRelationType, ::GetComponentRelationType>},
      {"field_master", Plain<&R::FieldMaster>},
      {"dont_write", Plain<&R::DontWrite>},
  };
  keys.Read(*this, child);
}

void TRelationTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TRelationData>(row);
  TTableData::CreateRowObject(row);
}

// --- 7 edit-form controls ----------------------------------------------------------------------

void TEditFormControlData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TEditFormControlData;
  // The "id_sys_const_fk-edit_field_action" value is kept as the raw number, whereas the window
  // component is mapped to its enum.
  static const TLayoutKeys<R> keys = {
      {"title", Plain<&R::Title>},
      {"required", Plain<&R::Required>},
      {"default", Plain<&R::Default>},
      {"position", Plain<&R::Position>},
      {"id_sys_field",
       [](R& row, TJsonValue* member) {
         // The id must be stored before the next line, which looks the field up from the row and
         // not from the JSON member.
         row.IdSysField = SysRead::Int64(member);
         // The lookup happens only while this key is read. Code that assigns IdSysField directly
         // must also refresh Field, or the two will disagree.
         row.Field = SysField(row.IdSysField);
       }},
      {"id_sys_const_fk-edit_field_action", Plain<&R::EditFieldAction>},
      {"comp_name", Plain<&R::CompName>},
      {"id_sys_const_list-window_component",
       FromText<&R::WindowComponent, ::GetWindowComponentType>},
      {"id_sys_action", Plain<&R::IdSysAction>},
  };
  keys.Read(*this, child);
}

void TEditFormControlTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TEditFormControlData>(row);
  TTableData::CreateRowObject(row);
}

// --- 10 browse actions -------------------------------------------------------------------------

void TBrowseActionData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TBrowseActionData;
  // "order_no" is only stored. Nothing here sorts by it, and GetAction takes a row index, not an
  // order number.
  static const TLayoutKeys<R> keys = {
      {"id_sys_action", Plain<&R::IdSysAction>},
      {"id_sys_const_list-button_type", FromId<&R::ButtonType, ::GetButtonType>},
      {"id_sys_const_list-element_action",
       FromId<&R::DefaultElementAction, ::IsDefaultElementAction>},
      {"order_no", Plain<&R::OrderNo>},
  };
  keys.Read(*this, child);
}

void TBrowseActionTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TBrowseActionData>(row);
  TTableData::CreateRowObject(row);
}

// The typed result relies on CreateRowObject above making TBrowseActionData rows, so the two must
// name the same type.
TBrowseActionData* TBrowseActionTable::GetAction(int index) {
  return LayoutRowAt<TBrowseActionData>(this, index);
}

// --- 12 grid columns ---------------------------------------------------------------------------

void TGridColumnCompData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TGridColumnCompData;
  // "id_sys_const_list-filtr_date_period" is the exception among the list constants here: it is
  // stored as a raw id, while the time format and the show-table mode pass through mappers.
  static const TLayoutKeys<R> keys = {
      {"field", Plain<&R::Field>},
      {"caption", Plain<&R::Caption>},
      {"dont_search", Plain<&R::DontSearch>},
      {"description", Plain<&R::Description>},
      {"id_sys_const_list-time_format", FromId<&R::TimeFormat, ::GetTimeFormatChartSeriesType>},
      {"extend_to_filter", Plain<&R::ExtendToFilter>},
      {"extend_to_min_max", Plain<&R::ExtendToMinMax>},
      {"prefix", Plain<&R::Prefix>},
      {"id_sys_script", Plain<&R::IdSysScript>},
      {"sort_direction_desc", Plain<&R::SortDirectionDesc>},
      {"look_control", Plain<&R::LookControl>},
      {"id_sys_const_list-filtr_date_period", Plain<&R::FilterDatePeriod>},
      {"id_sys_field", Plain<&R::IdSysField>},
      {"id_sys_const_list-show_table", FromId<&R::ShowTableMode, ::GetShowTableMode>},
      {"group_to_table", Plain<&R::GroupToTable>},
  };
  keys.Read(*this, child);
}

void TGridColumnCompTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TGridColumnCompData>(row);
  TTableData::CreateRowObject(row);
}

// --- 16 option rows ----------------------------------------------------------------------------

void TOptionRowData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TOptionRowData;
  // Both ids are stored as read, with no lookup of what they refer to.
  static const TLayoutKeys<R> keys = {
      {"id_sys_option", Plain<&R::IdSysOption>},
      {"id_row", Plain<&R::IdRow>},
  };
  keys.Read(*this, child);
}

void TOptionRowTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TOptionRowData>(row);
  TTableData::CreateRowObject(row);
}

// --- 32 and 33 charts --------------------------------------------------------------------------

void TChartSeriesData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TChartSeriesData;
  // The x and y value fields are kept as text names; no field descriptor is resolved at this
  // stage, unlike for an edit-form control.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_list-chart_series_type", FromId<&R::SeriesType, ::GetChartSeriesType>},
      {"title", Plain<&R::Title>},
      {"color", Plain<&R::Color>},
      {"id_sys_option", Plain<&R::IdSysOption>},
      {"x_values_field", Plain<&R::XValuesField>},
      {"y_values_field", Plain<&R::YValuesField>},
      {"option_component_name", Plain<&R::OptionComponentName>},
      {"id_sys_view", Plain<&R::IdSysView>},
  };
  keys.Read(*this, child);
}

void TChartSeriesTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TChartSeriesData>(row);
  TTableData::CreateRowObject(row);
}

void TChartAxisData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TChartAxisData;
  // The time grain is mapped to a small code, and its count is a separate, bounded number. Either
  // key can be absent, which leaves that field at 0.
  static const TLayoutKeys<R> keys = {
      {"title", Plain<&R::Title>},
      {"not_visible", Plain<&R::NotVisible>},
      {"datetime_format", Plain<&R::DatetimeFormat>},
      {"id_sys_const_list-chart_time_grain", FromId<&R::ChartTimeGrain, ::GetChartTimeGrain>},
      {"timegrain_count", Bounded<&R::TimegrainCount>},
  };
  keys.Read(*this, child);
}

void TChartAxisTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TChartAxisData>(row);
  TTableData::CreateRowObject(row);
}
