#pragma once
// The nested tables that describe windows, reports, charts, desktops, filters and parameter
// forms: each is the value of a table-typed field, and the complex-domain id of the field
// chooses its table class through the layout-table registry. Rows read their members while the
// parser fills them; the window, print and filter builders read the typed fields, which are
// public, read-only by convention, and keep the server's meaning (choices as the builders
// number them). Members kept as JSON are reached by name when asked for.

#include <QtCore/QString>

#include "datamodel/TableDst.h"
#include "foundation/libGlobalType.h"

class QFont;
class TRTTIObjectList;
class TDataDefinition;
class TDomainDstAbs;
class TFieldDst;

// A table held in a table-typed value: an array of rows; the default class of the registry.
class TTableData : public TTableDomainDst {};

// The visibility of layout rows asks the script cache (IConditionScripts) and the parameter
// values ask the text variables (ITextVariables; without them a value stands as it is).

// The registry by the decimal text of the complex-domain id (TTableData for any other id),
// filled on first use.
TRTTIObjectList* GetLayoutTableRegistry();
// A new table of the class registered for the complex domain.
TTableData* CreateLayoutTable(qint64 complexDomainId);

// Readings of the layout rows beside SysRead's: a float times 10000, rounded half to even.
namespace SysRead {
qint64 Mm(TJsonValue* member);
}

// --- 2 tab sheets ------------------------------------------------------------------------------

class TTabsheetLayoutData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Not optional or switched on; "rights" only for administrators; then the "visible"
  // condition for the source, else for the edit manager, else visible.
  bool IsVisible(TPObject* source, TPObject* editManager);
  TJsonValue* GetLayoutColumns() { return FindChild(QStringLiteral("layout_columns")); }
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }

  QString Name;
  QString Title;
  bool Optional = false;
  qint32 MinWidth = 0;
  qint32 MinHeight = 0;
  // Set by the window when the user turns an optional sheet on.
  bool SwitchedOn = false;
};

class TTabSheetLayoutTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 3 components ------------------------------------------------------------------------------

class TComponentLayoutData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Optional state 2, or 0 and not optional; then the script step of the tab sheets.
  bool IsVisible(TPObject* source, TPObject* editManager);
  // The "visible" condition for the source; a field component then also needs its field to
  // be visible (an unknown field leaves the condition's answer).
  bool IsVisibleForRow(TPObject* source);

  TJsonValue* GetLayoutColumns() { return FindChild(QStringLiteral("layout_columns")); }
  TJsonValue* GetRelations() { return FindChild(QStringLiteral("relations")); }
  TJsonValue* GetActions() { return FindChild(QStringLiteral("actions")); }
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }
  TJsonValue* GetMainResource() { return FindChild(QStringLiteral("main_resource")); }
  TJsonValue* GetTabSheets() { return FindChild(QStringLiteral("tabsheets")); }
  TJsonValue* GetParams() { return FindChild(QStringLiteral("params")); }
  TJsonValue* GetColumns() { return FindChild(QStringLiteral("columns")); }
  TJsonValue* GetComboColumns() { return FindChild(QStringLiteral("combo_columns")); }
  TJsonValue* GetSeries() { return FindChild(QStringLiteral("series")); }
  TJsonValue* GetLeftAxis() { return FindChild(QStringLiteral("left_axis")); }
  TJsonValue* GetBottomAxis() { return FindChild(QStringLiteral("bottom_axis")); }

  qint64 IdSysField = 0;
  qint64 IdSysOption = 0;
  QString Name;
  qint32 Stretch = 0;
  qint32 StableHeight = 0;
  quint8 WindowComponent = 0;
  bool NoEditBelt = false;
  qint64 IdSysEditForm = 0;
  qint64 IdSysView = 0;
  qint64 IdSysAction = 0;
  qint32 X = 0;
  qint32 Y = 0;
  qint32 HeightY = 0;
  qint32 WidthX = 0;
  quint8 RowCount = 0;
  bool RowCountGiven = false;
  qint64 IdResourceDefinition = 0;
  qint64 IdSysViewGroup = 0;
  QString RelName;
  bool Optional = false;
  bool NoEditActions = false;
  bool NoInsertActions = false;
  bool NoDeleteActions = false;
  QString Title;
  QString Default;
  bool ReadOnly = false;
  bool Required = false;
  bool HideTitle = false;
  quint8 AreaDecorator = 0;
  bool DontShowChartLegend = false;
  bool NoMargins = false;
  QString Value;
  QString Help;
  quint8 AreaBackgroundStyle = 0;
  qint64 IdSysScript = 0;
  bool HideInfoPanel = false;
  quint8 CurrencyDisplayType = 0;
  qint64 IdSysFileResourceType = 0;
  QString FieldPath;
  bool DateFilterNotRequired = false;
  bool AskBeforeShow = false;
  bool ShowOnlyColumnOnList = false;
  qint64 IdUseColumnFilter = 0;
  bool NoColumnManager = false;
  bool NoSortable = false;
  bool AcceptAddedRow = false;
  // Set by the window: 0 not decided, 2 switched on, anything else switched off.
  quint8 OptionalState = 0;
};

class TComponentLayoutTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 4 layout columns --------------------------------------------------------------------------

class TColumnsLayoutData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  TJsonValue* GetVisible() { return FindChild(QStringLiteral("visible")); }

  qint32 Stretch = 0;
  qint32 StableWidth = 0;
};

class TColumnsLayoutTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 5 relations -------------------------------------------------------------------------------

class TRelationData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  quint8 WindowComponent = 0;
  qint64 IdSysOption = 0;
  QString Name;
  qint64 IdSysFieldMaster = 0;
  qint64 IdSysFieldDetail = 0;
  bool RefreshData = false;
  quint8 Periods = 0;
  quint8 ComponentRelationType = 0;
  QString FieldMaster;
  bool DontWrite = false;
};

class TRelationTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 7 edit-form controls ----------------------------------------------------------------------

class TEditFormControlData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  QString Title;
  bool Required = false;
  QString Default;
  qint32 Position = 0;
  qint64 IdSysField = 0;
  // Resolved when "id_sys_field" is read; nil for an unknown field.
  TFieldDst* Field = nullptr;
  qint32 EditFieldAction = 0;
  QString CompName;
  quint8 WindowComponent = 0;
  qint64 IdSysAction = 0;
};

class TEditFormControlTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 8 report components -----------------------------------------------------------------------

class TReportComponentData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Name when given, size when above 3, bold and italic added; the rest of the font stays.
  void ApplyFont(QFont& font) const;

  TJsonValue* GetGridColumns() { return FindChild(QStringLiteral("grid_columns")); }
  TJsonValue* GetTableColumns() { return FindChild(QStringLiteral("table_columns")); }
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }
  TJsonValue* GetComponentsIfEmpty() { return FindChild(QStringLiteral("components_if_empty")); }
  TJsonValue* GetRelation() { return FindChild(QStringLiteral("relation")); }
  TJsonValue* GetVisible() { return FindChild(QStringLiteral("visible")); }
  TJsonValue* GetCheckboxPosition() { return FindChild(QStringLiteral("checkbox_position")); }

  QString TextValue;
  QString FontName;
  QString Name;
  qint32 FontSize = 0;
  double MinWidth = 0;
  double MaxWidth = 0;
  double MinHeight = 0;
  double MaxHeight = 0;
  qint32 X = 0;
  qint32 Y = 0;
  bool PrintOnEveryPage = false;
  quint8 PrintComponentType = 0;
  quint8 HorizontalAlign = 0;
  quint8 VerticalAlign = 0;
  qint64 IdSysOption = 0;
  qint64 IdSysView = 0;
  qint64 IdSysViewGroup = 0;
  qint64 IdSysField = 0;
  bool Bold = false;
  bool Italic = false;
  quint8 BackgroundType = 0;
  bool DontShowTitle = false;
  double PenWidth = 0;
  double GridInnerLineWidth = 0;
  double GridOuterLineWidth = 0;
  quint8 GridStyle = 0;
  QString Title;
  bool AutoNumberOff = false;
  double SpaceLeft = 0;
  double SpaceTop = 0;
  QString TextPrefix;
  double FrameDataSpaceLeft = 0;
  double FrameDataSpaceTop = 0;
  double FrameDataSpaceBetween = 0;
  qint64 FrameDataCount = 0;
  quint8 Frame = 0;
  quint8 FrameData = 0;
  qint64 WidthX = 0;
  qint64 HeightY = 0;
  double FrameDataWidth = 0;
  quint8 SummaryType = 0;
  bool PrintEmptyColumn = false;
  bool DontPrintFilterDescription = false;
  qint64 IdSysReport = 0;
  qint64 IdSysScript = 0;
  // In 1/10000 mm.
  qint64 Xmm = 0;
  qint64 Ymm = 0;
  bool ResetPageCounter = false;
  qint64 Leading = 0;
  bool AddParagraph = false;
  quint8 CurrencyDisplayType = 0;
  bool Indivisible = false;
};

class TReportComponentTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 9 and 13 printed columns ------------------------------------------------------------------

class TPrintGridColumnData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // The "visible" condition for the printed row.
  bool IsVisibleForRow(TTableRowDstAbs* row);

  TColumnType ColumnType = ctAuto;
  double Percent = 0;
  double Width = 0;
  quint8 HorizontalAlign = 0;
};

class TPrintGridColumnTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintGridColumnData* GetRowAt(int index);
};

class TPrintTableColumnData : public TPrintGridColumnData {
public:
  void ChildChanged(TJsonValue* child) override;

  double MinWidth = 0;
  double MaxWidth = 0;
  QString Field;
  QString Caption;
  bool PrintIfEmpty = false;
  // The table column's own copy of the alignment.
  quint8 TableHorizontalAlign = 0;
  qint64 IdSysScript = 0;
  QString TextCell;
  bool PrintZero = false;
  bool Sumable = false;
  bool LookControl = false;
};

class TPrintTableColumnTable : public TPrintGridColumnTable {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintTableColumnData* GetColumn(int index);
};

// --- 10 browse actions -------------------------------------------------------------------------

class TBrowseActionData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysAction = 0;
  TButtonType ButtonType = btAdd;
  bool DefaultElementAction = false;
  qint64 OrderNo = 0;
};

class TBrowseActionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TBrowseActionData* GetAction(int index);
};

// --- 12 grid columns ---------------------------------------------------------------------------

class TGridColumnCompData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  QString Field;
  QString Caption;
  bool DontSearch = false;
  QString Description;
  quint8 TimeFormat = 0;
  bool ExtendToFilter = false;
  bool ExtendToMinMax = false;
  QString Prefix;
  qint64 IdSysScript = 0;
  bool SortDirectionDesc = false;
  bool LookControl = false;
  qint64 FilterDatePeriod = 0;
  qint64 IdSysField = 0;
  quint8 ShowTableMode = 0;
  QString GroupToTable;
};

class TGridColumnCompTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 16 option rows ----------------------------------------------------------------------------

class TOptionRowData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysOption = 0;
  qint64 IdRow = 0;
};

class TOptionRowTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 17 named parameters -----------------------------------------------------------------------

class TParamDataRow : public TTableDomainRowDst {
public:
  TParamDataRow();
  ~TParamDataRow() override;
  void ChildChanged(TJsonValue* child) override;

  TDataDefinition* GetParamDefinition() const { return FParamDefinition; }
  const QString& GetName() const;
  // The default value text.
  const QString& GetValue() const;

private:
  TDataDefinition* FParamDefinition;
};

class TParamTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Appends to a members text ("," first when it is not empty) the member key: an object of
// every row's name and expanded default text, in table order; nothing for an empty table.
void BuildParamValuesJson(TParamTable* table, const QString& key, TPObject* optionManager,
                          TPObject* source, QString& text);

// --- 18 conditions and 20 parameter domains: the shared domain rule ----------------------------

// Rows whose field type comes from a domain id and a table-domain id, in either order.
class TDomainRuleRow : public TTableDomainRowDst {
public:
  TDomainDstAbs* Domain = nullptr;
  qint64 DomainId = 0;
  qint64 TableDomainId = 0;
  qint64 IdSysAction = 0;

protected:
  // True when the member was one of the two domain keys (or the action).
  bool ReadDomainMember(TJsonValue* child);
};

class TConditionData : public TDomainRuleRow {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysField = 0;
  quint8 ConditionType = 0;
  quint8 FieldConditionType = 0;
  QString Value;
  QString SqlName;
  QString SqlNameSecond;
  bool AskOnWindow = false;
  bool RefreshData = false;
  bool Changeable = false;
  bool Required = false;
  qint64 IdSysConstList = 0;
  quint8 DateWorkMode = 0;
  QString ParamName;
  QString ParamCaption;
  bool SaveInConfig = false;
  QString ParamTriStateValues;
  QString FieldPath;
  bool Invisible = false;
  bool IsExternal = false;
  bool NoViewerFilter = false;
  bool LinkedToOption = false;
  qint64 IdSysFieldLinked = 0;
  bool IsNotPrintable = false;
  qint64 IdSysFieldSecond = 0;
  QString ParamNameSecond;
  bool OnlyOneValue = false;
  quint8 YesNoGroup = 0;
  bool EmptyValue = false;
  QString ShortCaption;
};

class TConditionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TConditionData* GetCondition(int index);
};

class TParamDomainData : public TDomainRuleRow {
public:
  void ChildChanged(TJsonValue* child) override;
  // A new value of a new field built from the row (the caller owns both; the field is the
  // value's field). Without a domain the registry's default domain is taken and kept.
  TDataDstAbs* CreateValue();

  bool Required = false;
  QString Caption;
  QString Default;
  QString Description;
  qint64 IdSysConstList = 0;
  quint8 RowCount = 0;
};

class TParamDomainTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 19 date ranges ----------------------------------------------------------------------------

class TDateTimeRangeData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  TFilterPeriodType PeriodType = ptActual;
  TTimeGrain TimeGrain = tgDay;
  double FirstDate = 0;
  double SecondDate = 0;
  qint32 Duration = 0;
  quint8 DateWorkMode = 0;
};

class TDateTimeRangeTable : public TTableData {
public:
  ~TDateTimeRangeTable() override;
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // Stores the text; a non-empty one is JSON whose period type, grain, dates and duration go
  // into row 0 (an absent date or duration clears it).
  void SetText(const QString& text) override;
  // Adds row 0 with its defaults; the edit buffer calls it once after making the value.
  void AfterAssign() override;
  // The default range of row 0's work mode, applied through SetText.
  void CreateDefaultRange();
  TDateTimeRangeData* GetRange(int index);

  // An optional definition of the range's field, owned.
  TDataDefinition* GetFieldDefinitionOwned() const { return FFieldDefinition; }
  void SetFieldDefinitionOwned(TDataDefinition* definition);

private:
  TDataDefinition* FFieldDefinition = nullptr;
};

// --- 21 logical conditions, 24 printed check boxes ---------------------------------------------

class TLogicalConditionData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  bool Negated = false;
  qint64 IdSysScript = 0;
};

class TLogicalConditionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

class TPrintCheckBoxData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 PosX = 0;
  qint64 PosY = 0;
  QString Text;
  QString FieldValue;
};

class TPrintCheckBoxTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintCheckBoxData* GetRowAt(int index);
};

// --- 28 and 29 desktops ------------------------------------------------------------------------

class TSysDesktopItemData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysAction = 0;
  qint64 Row = 0;
  qint64 Col = 0;
  QString IdIcon;
  QString Title;
  QString Description;
};

class TSysDesktopItemTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

class TSysDesktopData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  TJsonValue* GetItems() { return FindChild(QStringLiteral("items")); }

  qint32 ColCount = 0;
  qint32 RowCount = 0;
};

class TSysDesktopTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 32 and 33 charts --------------------------------------------------------------------------

class TChartSeriesData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  quint8 SeriesType = 0;
  QString Title;
  qint32 Color = 0;
  qint64 IdSysOption = 0;
  QString XValuesField;
  QString YValuesField;
  QString OptionComponentName;
  qint64 IdSysView = 0;
};

class TChartSeriesTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

class TChartAxisData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  QString Title;
  bool NotVisible = false;
  QString DatetimeFormat;
  quint8 ChartTimeGrain = 0;
  qint64 TimegrainCount = 0;
};

class TChartAxisTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};
