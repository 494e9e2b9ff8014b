/*
 * Fills the typed rows of printed reports from JSON children, applies a component's font settings
 * to a QFont, and evaluates the "visible" condition of printed columns. Rows are read as in the
 * window layouts: base class first, then a key table. Printed table columns extend grid columns,
 * so a child passes through two key tables in turn, and the second depends on what the first has
 * stored. Table classes make the matching row type, which their typed index methods then rely on.
 */
#include "datamodel/LayoutTablesPrint.h"

#include <QtGui/QFont>

#include "datamodel/DataModelServices.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/Services.h"

using namespace LayoutRead;

// --- 8 report components -----------------------------------------------------------------------

void TReportComponentData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TReportComponentData;
  // One static table serves all rows of this type. Lengths in double fields use BoundedLength,
  // while "xmm", "ymm" and "leading" use BoundedMm and land in integers, so the reader must be
  // chosen to suit the member's unit as well as its type. "x" and "y" are separate from "xmm" and
  // "ymm"; neither pair is computed from the other.
  static const TLayoutKeys<R> keys = {
      {"text_value", Plain<&R::TextValue>},
      {"font_name", Plain<&R::FontName>},
      {"name", Plain<&R::Name>},
      {"font_size", Bounded<&R::FontSize>},
      {"min_width", BoundedLength<&R::MinWidth>},
      {"max_width", BoundedLength<&R::MaxWidth>},
      {"min_height", BoundedLength<&R::MinHeight>},
      {"max_height", BoundedLength<&R::MaxHeight>},
      {"x", Bounded<&R::X>},
      {"y", Bounded<&R::Y>},
      {"print_on_every_page", Plain<&R::PrintOnEveryPage>},
      {"id_sys_const_list-print_component_type",
       FromText<&R::PrintComponentType, ::GetPrintComponentType>},
      {"id_sys_const_list-horizontal_align", FromId<&R::HorizontalAlign, ::GetHorizontalAlign>},
      {"id_sys_const_list-vertical_align", FromIdOr<&R::VerticalAlign, ::GetVerticalAlign>},
      {"id_sys_option", Plain<&R::IdSysOption>},
      {"id_sys_view", Plain<&R::IdSysView>},
      {"id_sys_view-group", Plain<&R::IdSysViewGroup>},
      {"id_sys_field", Plain<&R::IdSysField>},
      {"bold", Plain<&R::Bold>},
      {"italic", Plain<&R::Italic>},
      {"id_sys_const_list-print_background_type",
       FromIdOr<&R::BackgroundType, ::GetPrintBackgroundType>},
      {"dont_show_title", Plain<&R::DontShowTitle>},
      {"pen_width", BoundedLength<&R::PenWidth>},
      {"grid_inner_line_width", BoundedLength<&R::GridInnerLineWidth>},
      {"grid_outer_line_width", BoundedLength<&R::GridOuterLineWidth>},
      {"id_sys_const_list-print_grid_style", FromIdOr<&R::GridStyle, ::GetPrintGridStyle>},
      {"title", Plain<&R::Title>},
      {"auto_number_off", Plain<&R::AutoNumberOff>},
      {"space_left", BoundedLength<&R::SpaceLeft>},
      {"space_top", BoundedLength<&R::SpaceTop>},
      {"text_prefix", Plain<&R::TextPrefix>},
      {"frame_data_space_left", BoundedLength<&R::FrameDataSpaceLeft>},
      {"frame_data_space_top", BoundedLength<&R::FrameDataSpaceTop>},
      {"frame_data_space_between", BoundedLength<&R::FrameDataSpaceBetween>},
      {"frame_data_count", Bounded<&R::FrameDataCount>},
      {"id_sys_const_list-frame", FromIdOr<&R::Frame, ::GetPrintFrame>},
      {"id_sys_const_list-frame_data", FromIdOr<&R::FrameData, ::GetPrintFrameData>},
      {"width_x", Bounded<&R::WidthX>},
      {"height_y", Bounded<&R::HeightY>},
      {"frame_data_width", BoundedLength<&R::FrameDataWidth, true>},
      {"id_sys_const_list-summary_type", FromIdOr<&R::SummaryType, ::GetSummaryType>},
      {"print_empty_column", Plain<&R::PrintEmptyColumn>},
      {"dont_print_filter_description", Plain<&R::DontPrintFilterDescription>},
      {"id_sys_report", Plain<&R::IdSysReport>},
      {"id_sys_script", Plain<&R::IdSysScript>},
      {"xmm", BoundedMm<&R::Xmm>},
      {"ymm", BoundedMm<&R::Ymm>},
      {"reset_page_counter", Plain<&R::ResetPageCounter>},
      {"leading", BoundedMm<&R::Leading>},
      {"add_paragraph", Plain<&R::AddParagraph>},
      {"id_sys_const_list-curr_displ_type",
       FromText<&R::CurrencyDisplayType, ::GetCurrencyDisplayType>},
      {"indivisible", Plain<&R::Indivisible>},
  };
  keys.Read(*this, child);
}

// Works as an overlay on the font passed in, so the caller chooses the starting font. Unset values
// leave it alone; for example, a row with only Bold set changes the weight and keeps family, size
// and slant.
void TReportComponentData::ApplyFont(QFont& font) const {
  if (!FontName.isEmpty()) font.setFamily(FontName);
  // Sizes of 3 or less, including the default 0, keep the incoming size: 3 changes nothing, 4 sets
  // 4 points.
  if (FontSize > 3) font.setPointSize(FontSize);
  // Only ever switches bold on. A row with Bold false does not clear bold from a font that already
  // has it; italic below behaves the same.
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
  using R = TPrintGridColumnData;
  // These keys are also read for printed table columns, whose ChildChanged calls this method
  // first. A change here therefore affects both column kinds.
  static const TLayoutKeys<R> keys = {
      {"id_sys_const_list-column_type", FromText<&R::ColumnType, ::GetColumnType>},
      {"percent", Bounded<&R::Percent>},
      {"width", BoundedLength<&R::Width>},
      {"id_sys_const_list-horizontal_align", FromId<&R::HorizontalAlign, ::GetHorizontalAlign>},
  };
  keys.Read(*this, child);
}

// The condition is evaluated against a table row rather than a source object, so the answer can
// differ from one printed row to the next and is not cached.
bool TPrintGridColumnData::IsVisibleForRow(TTableRowDstAbs* row) {
  return Service<IConditionScripts>().EvaluateConditionForRow(FindChild(QStringLiteral("visible")),
                                                              row);
}

// Also runs as the base step of TPrintTableColumnTable, with a row already made by that class.
void TPrintGridColumnTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintGridColumnData>(row);
  TTableData::CreateRowObject(row);
}

// For a printed table this returns the same rows seen as their grid column base; GetColumn gives
// the full type.
TPrintGridColumnData* TPrintGridColumnTable::GetRowAt(int index) {
  return LayoutRowAt<TPrintGridColumnData>(this, index);
}

void TPrintTableColumnData::ChildChanged(TJsonValue* child) {
  // Must stay ahead of the key table below. An alignment child is first mapped into
  // HorizontalAlign here, then copied to TableHorizontalAlign; in the other order the copy would
  // take the previous value, haNone on a fresh row.
  TPrintGridColumnData::ChildChanged(child);
  using R = TPrintTableColumnData;
  static const TLayoutKeys<R> keys = {
      {"min_width", BoundedLength<&R::MinWidth>},
      {"max_width", BoundedLength<&R::MaxWidth>},
      {"field", Plain<&R::Field>},
      {"caption", Plain<&R::Caption>},
      {"print_if_empty", Plain<&R::PrintIfEmpty>},
      // The grid column has just read the alignment.
      {"id_sys_const_list-horizontal_align",
       [](R& row, TJsonValue*) { row.TableHorizontalAlign = row.HorizontalAlign; }},
      {"id_sys_script", Plain<&R::IdSysScript>},
      {"text_cell", Plain<&R::TextCell>},
      {"print_zero", Plain<&R::PrintZero>},
      {"sumable", Plain<&R::Sumable>},
      {"look_control", Plain<&R::LookControl>},
  };
  keys.Read(*this, child);
}

// The most derived row is made first because the base version calls MakeRow again for the plain
// grid column type. The table column survives only if MakeRow leaves a row that is already there,
// so keep this order.
void TPrintTableColumnTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintTableColumnData>(row);
  // Goes through the grid column table, not straight to TTableData, so any step added there also
  // reaches printed tables.
  TPrintGridColumnTable::CreateRowObject(row);
}

// Depends on the rows having been made as TPrintTableColumnData by the method above.
TPrintTableColumnData* TPrintTableColumnTable::GetColumn(int index) {
  return LayoutRowAt<TPrintTableColumnData>(this, index);
}

// --- 24 printed check boxes --------------------------------------------------------------------

void TPrintCheckBoxData::ChildChanged(TJsonValue* child) {
  TTableDomainRowDst::ChildChanged(child);
  using R = TPrintCheckBoxData;
  // Positions use the same millimetre reader as "xmm" and "ymm" of a report component, so both
  // share one integer scale.
  static const TLayoutKeys<R> keys = {
      {"pos_x", BoundedMm<&R::PosX>},
      {"pos_y", BoundedMm<&R::PosY>},
      {"text", Plain<&R::Text>},
      {"field_value", Plain<&R::FieldValue>},
  };
  keys.Read(*this, child);
}

void TPrintCheckBoxTable::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TPrintCheckBoxData>(row);
  TTableData::CreateRowObject(row);
}

// Takes a row position and expects the row type made by CreateRowObject above.
TPrintCheckBoxData* TPrintCheckBoxTable::GetRowAt(int index) {
  return LayoutRowAt<TPrintCheckBoxData>(this, index);
}
