/*
 * Declares the typed rows and tables that hold window layouts. Row classes override ChildChanged
 * to copy JSON children into public fields, and table classes override CreateRowObject to choose
 * the row type. The field initialisers are the values seen when a key was not read, so changing
 * one changes the meaning of layouts that omit the key. The window's own switches sit beside the
 * layout fields and are combined with them in the IsVisible methods. Getters returning TJsonValue
 * look up a nested child at call time and store nothing in the row.
 */
#pragma once
// The layout tables of windows: tab sheets, components and their layout columns, relations
// between components, edit-form controls, browse actions, grid columns, option rows, and the
// series and axes of charts.

#include "datamodel/LayoutTablesBase.h"

// A forward declaration is enough because only a pointer is held here; code that calls into the
// field, such as IsVisibleForRow, needs the full FieldDst.h.
class TFieldDst;

// --- 2 tab sheets ------------------------------------------------------------------------------

class TTabsheetLayoutData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Not optional or switched on; "rights" only for administrators; then the "visible"
  // condition for the source, else for the edit manager, else visible.
  bool IsVisible(TPObject* source, TPObject* editManager);
  // Returns the nested value itself, not a typed table, so the caller has to interpret it.
  TJsonValue* GetLayoutColumns() { return FindChild(QStringLiteral("layout_columns")); }
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }

  // Also takes part in visibility: IsVisible compares it with "rights".
  QString Name;
  QString Title;
  // False means the sheet does not depend on SwitchedOn at all.
  bool Optional = false;
  // Both minimum sizes go through the bounded pixel reader; 0 is what remains when the layout
  // gives none.
  qint32 MinWidth = 0;
  qint32 MinHeight = 0;
  // Set by the window when the user turns an optional sheet on.
  bool SwitchedOn = false;
};

// Decides the row type only; the tab sheet's fields and rules live in the row class.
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

  // This and the getters below search by the exact child name on each call. Renaming a child in
  // the layout means changing the string here, since no key table entry covers these names.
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

  // Zero or below counts as no field: IsVisibleForRow then skips the field's own visibility.
  qint64 IdSysField = 0;
  qint64 IdSysOption = 0;
  QString Name;
  qint32 Stretch = 0;
  qint32 StableHeight = 0;
  // Because the default is wcField, a component whose kind was never read is treated as a field
  // component by IsVisibleForRow.
  TWindowComponentKind WindowComponent = TWindowComponentKind::wcField;
  bool NoEditBelt = false;
  qint64 IdSysEditForm = 0;
  qint64 IdSysView = 0;
  qint64 IdSysAction = 0;
  // Position and extent are read by four separate keys, each limited to its member on its own;
  // nothing here checks them against each other.
  qint32 X = 0;
  qint32 Y = 0;
  qint32 HeightY = 0;
  qint32 WidthX = 0;
  quint8 RowCount = 0;
  // Set together with RowCount and never reset here, so it tells a mapped count of 0 from a
  // missing one.
  bool RowCountGiven = false;
  qint64 IdResourceDefinition = 0;
  qint64 IdSysViewGroup = 0;
  QString RelName;
  // Consulted by IsVisible only while OptionalState is 0; any other state overrules it.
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

// The same class serves nested components too, as far as the row type goes: a component row has a
// "components" child of its own.
class TComponentLayoutTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 4 layout columns --------------------------------------------------------------------------

class TColumnsLayoutData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Hands out the unevaluated condition. This row has no visibility method, so evaluating it is
  // left to the caller.
  TJsonValue* GetVisible() { return FindChild(QStringLiteral("visible")); }

  // Stretch and StableWidth are independent entries, and no precedence between them is set here.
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

  // Starts as wcField, the same default as in a component row.
  TWindowComponentKind WindowComponent = TWindowComponentKind::wcField;
  qint64 IdSysOption = 0;
  QString Name;
  // Master and detail are kept as ids only; the row resolves neither to a field descriptor.
  qint64 IdSysFieldMaster = 0;
  qint64 IdSysFieldDetail = 0;
  bool RefreshData = false;
  quint8 Periods = 0;
  // A relation that omits its type therefore acts as crCurrentRow.
  TComponentRelationType ComponentRelationType = TComponentRelationType::crCurrentRow;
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
  // Filled in the same step as Field; assigning it by hand leaves the pointer unchanged.
  qint64 IdSysField = 0;
  // Resolved when "id_sys_field" is read; nil for an unknown field.
  TFieldDst* Field = nullptr;
  // Stored as the raw number, without a mapper to an enum.
  qint32 EditFieldAction = 0;
  QString CompName;
  TWindowComponentKind WindowComponent = TWindowComponentKind::wcField;
  qint64 IdSysAction = 0;
};

class TEditFormControlTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 10 browse actions -------------------------------------------------------------------------

class TBrowseActionData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysAction = 0;
  // The default applies when the button type key is absent, so such a row reads as btAdd.
  TButtonType ButtonType = TButtonType::btAdd;
  bool DefaultElementAction = false;
  qint64 OrderNo = 0;
};

class TBrowseActionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // The index is a row position, unrelated to OrderNo.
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
  // Holds the mapper's code, not the id found in the JSON.
  quint8 TimeFormat = 0;
  bool ExtendToFilter = false;
  bool ExtendToMinMax = false;
  QString Prefix;
  qint64 IdSysScript = 0;
  bool SortDirectionDesc = false;
  bool LookControl = false;
  // Kept as the raw id, hence the wider type than the mapped codes in this class.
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

  // Two plain ids with 0 as the value when not read.
  qint64 IdSysOption = 0;
  qint64 IdRow = 0;
};

class TOptionRowTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 32 and 33 charts --------------------------------------------------------------------------

class TChartSeriesData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  quint8 SeriesType = 0;
  QString Title;
  // Stored as a plain number; no conversion to a colour type takes place in this row.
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
  // Phrased as a negative, so an axis without the key keeps false.
  bool NotVisible = false;
  QString DatetimeFormat;
  quint8 ChartTimeGrain = 0;
  qint64 TimegrainCount = 0;
};

class TChartAxisTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};
