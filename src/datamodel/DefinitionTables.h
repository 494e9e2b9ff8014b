/*
 * Pairs each system table read here with two classes: a table whose CreateRowObject supplies rows
 * of its own type, and a row that offers the server's members through getters. Simple members
 * reach the row through ChildChanged and rest in fields that start at 0, false or empty, so a
 * getter returns that default until its member has arrived. JSON members have no field of their
 * own; their getters search the row by key at each call, so they are to be asked once the row is
 * filled. TSysConfigData differs in that it keeps the value node it has found.
 */
#pragma once
// The second group of system tables, read into typed rows while the parser fills them: edit
// forms, browses, reports, views, filter conditions, system parameters, profiles, per-user
// settings, file exports and imports, external queries and the live system status. As with the
// dictionary tables every row stays a full row; members kept as JSON (layouts, component lists)
// are reached by name when asked for, so that they are found whatever class holds them.

#include <QtCore/QString>

#include "datamodel/SysTables.h"

// Readings of server members beside SysRead's.
namespace SysRead {
// The text as a number with "," or "." as decimal separator; 0 when it is none.
double Float(TJsonValue* member);
qint32 Int32(TJsonValue* member);
}  // namespace SysRead

// The sizes and button captions are 0 or empty when the server sends none, so a form has to supply
// its own defaults in that case.
class TSysFormEditDst : public TTableRowDst {
public:
  // Receives the row's members one at a time while the row is being filled, so code here can't
  // assume that another member of the same row is already present.
  void ChildChanged(TJsonValue* child) override;

  // "name", or the expanded "title" when that came later.
  const QString& GetCaption() const { return FCaption; }
  // Asks FindChild at each call instead of keeping a pointer, so there is no stored node to
  // refresh when the row's members change.
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }
  TJsonValue* GetLayoutColumns() { return FindChild(QStringLiteral("layout_columns")); }
  TJsonValue* GetTabSheets() { return FindChild(QStringLiteral("tabsheets")); }
  qint32 GetMinWidth() const { return FMinWidth; }
  qint32 GetMinHeight() const { return FMinHeight; }
  bool ShowsOnlyUsedComponents() const { return FOnlyUsedComponents; }
  bool ActsAsWizard() const { return FActAsWizard; }
  const QString& GetCancelButtonCaption() const { return FCancelCaption; }
  const QString& GetConfirmButtonCaption() const { return FConfirmCaption; }
  const QString& GetNextButtonCaption() const { return FNextCaption; }
  const QString& GetEditRowTitle() const { return FEditRowTitle; }

private:
  QString FCaption;
  qint32 FMinWidth = 0;
  qint32 FMinHeight = 0;
  bool FOnlyUsedComponents = false;
  bool FActAsWizard = false;
  QString FCancelCaption;
  QString FConfirmCaption;
  QString FNextCaption;
  QString FEditRowTitle;
};

class TSysFormEditDstTable : public TTableDst {
public:
  // The parameter is a reference to a base pointer: the override sets the caller's variable, and
  // whoever needs the getters must cast the row back to its own type.
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

class TSysBrowseDst : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }
  TJsonValue* GetLayoutColumns() { return FindChild(QStringLiteral("layout_columns")); }
  const QString& GetCaption() const { return FCaption; }
  // Sizes are 64 bits wide here while TSysFormEditDst keeps 32-bit ones; code that treats forms
  // and browses alike has to convert deliberately.
  qint64 GetMinWidth() const { return FMinWidth; }
  qint64 GetMinHeight() const { return FMinHeight; }
  // The window is centred (the server's key is "ceneterd").
  bool IsCentered() const { return FCentered; }

private:
  QString FCaption;
  qint64 FMinWidth = 0;
  qint64 FMinHeight = 0;
  bool FCentered = false;
};

class TSysBrowseDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Scalars that describe the whole report are copied into fields, while the component lists, the
// background and the parameters stay JSON and are found by key.
class TSysReportDst : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  quint8 GetReportType() const { return FReportType; }
  const QString& GetName() const { return FName; }
  TJsonValue* GetComponentList() { return FindChild(QStringLiteral("component_list")); }
  // A separate member from "component_list", so a caller that walks all components of a report has
  // to visit this list and the XY list as well.
  TJsonValue* GetFooterComponentList() {
    return FindChild(QStringLiteral("footer_component_list"));
  }
  TJsonValue* GetComponentXYList() { return FindChild(QStringLiteral("component_xy_list")); }
  // 0 original, 1 copy, 2 original and copy.
  quint8 GetOriginalCopyMarking() const { return FOriginalCopy; }
  quint8 GetMarkingKind() const { return FMarkingKind; }
  const QString& GetDefaultFontName() const { return FDefaultFontName; }
  qint32 GetDefaultFontSize() const { return FDefaultFontSize; }
  bool IsLandscape() const { return FLandscape; }
  // In whole millimetres; 0 keeps the paper's.
  qint32 GetLeftMargin() const { return FLeftMargin; }
  qint32 GetRightMargin() const { return FRightMargin; }
  qint32 GetTopMargin() const { return FTopMargin; }
  qint32 GetBottomMargin() const { return FBottomMargin; }
  const QString& GetFileName() const { return FFileName; }
  TJsonValue* GetBackground() { return FindChild(QStringLiteral("background_json")); }
  // 0 and 1 the default footers, 2 none.
  quint8 GetFooterMode() const { return FFooterMode; }
  TJsonValue* GetParams() { return FindChild(QStringLiteral("params")); }
  qint64 GetParamsEditFormId() const { return FParamsEditFormId; }
  qint32 GetCopyCount() const { return FCopyCount; }
  bool WritesToRow() const { return FWriteToRow; }
  bool SavesSettings() const { return FSaveSets; }

private:
  quint8 FReportType = 0;
  QString FName;
  // Starts at 0, which GetOriginalCopyMarking reads as an original, so a report without the member
  // counts as one.
  quint8 FOriginalCopy = 0;
  quint8 FMarkingKind = 0;
  QString FDefaultFontName;
  qint32 FDefaultFontSize = 0;
  bool FLandscape = false;
  // The four margins start at 0; for the left one that keeps the paper's margin, so an absent
  // member and a sent 0 have the same effect.
  qint32 FLeftMargin = 0;
  qint32 FRightMargin = 0;
  qint32 FTopMargin = 0;
  qint32 FBottomMargin = 0;
  QString FFileName;
  // Starts at 0, one of the two values for the default footers; a report has to send 2 to be
  // without them.
  quint8 FFooterMode = 0;
  qint64 FParamsEditFormId = 0;
  // Starts at 0 and not at 1, so a caller that prints in a loop has to decide what a count of 0
  // stands for.
  qint32 FCopyCount = 0;
  bool FWriteToRow = false;
  bool FSaveSets = false;
};

class TSysReportDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// The column lists are separate JSON members of one row, and HasPivotColumns derives the pivot
// state from two of them instead of from a flag of its own. With two entries in "row_columns" and
// an empty "sum_row_columns" it is false.
class TSysViewData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  bool IsReport() const { return FReport; }
  bool IsVolatile() const { return FVolatile; }
  qint64 GetFilterCondId() const { return FFilterCondId; }
  TJsonValue* GetParams() { return FindChild(QStringLiteral("params")); }
  TJsonValue* GetColumns() { return FindChild(QStringLiteral("columns")); }
  TJsonValue* GetGroupColumns() { return FindChild(QStringLiteral("group_columns")); }
  TJsonValue* GetSumColumns() { return FindChild(QStringLiteral("sum_columns")); }
  bool HidesBrowseDescription() const { return FHideBrowseDesc; }
  TJsonValue* GetRowColumns() { return FindChild(QStringLiteral("row_columns")); }
  TJsonValue* GetSumRowColumns() { return FindChild(QStringLiteral("sum_row_columns")); }
  TJsonValue* GetTreeColumns() { return FindChild(QStringLiteral("tree_columns")); }
  // "row_columns" and "sum_row_columns" both hold an entry.
  bool HasPivotColumns();

private:
  bool FReport = false;
  bool FVolatile = false;
  // An id of 0 is also what a view without the member reports, so test for 0 before looking up a
  // filter condition.
  qint64 FFilterCondId = 0;
  bool FHideBrowseDesc = false;
};

class TSysViewTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// The four flags start out false and the pivot column names empty; HasPivotSettings and the names
// come from separate fields, so a set flag alone does not prove that a column is named.
class TSysFilterCondData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  TJsonValue* GetConditions() { return FindChild(QStringLiteral("conditions")); }
  bool IncludesChildNodes() const { return FIncludeChildNodes; }
  bool IsReportSettings() const { return FReportSettings; }
  bool CanSaveSet() const { return FSaveSetPossible; }
  bool HasPivotSettings() const { return FPivotSettings; }
  const QString& GetPivotDateColumnName() const { return FPivotDateColumn; }
  const QString& GetPivotValueColumnName() const { return FPivotValueColumn; }

private:
  bool FIncludeChildNodes = false;
  bool FReportSettings = false;
  bool FSaveSetPossible = false;
  bool FPivotSettings = false;
  QString FPivotDateColumn;
  QString FPivotValueColumn;
};

class TSysFilterCondTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Name, description and access are copied as they arrive, whereas the value is looked up late, on
// the first GetValue, and then remembered.
class TSysConfigData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  const QString& GetName() const { return FName; }
  const QString& GetDescription() const { return FDescription; }
  // 0, 1 or 2 by "id_sys_const_list-param_access".
  quint8 GetAccess() const { return FAccess; }
  // Searched anew on each call, unlike GetValue, which keeps its result.
  TJsonValue* GetParamDomain() { return FindChild(QStringLiteral("param_domain")); }
  // The "value" member, found on the first request and kept; nil without one.
  TDataDstAbs* GetValue();

private:
  QString FName;
  QString FDescription;
  quint8 FAccess = 0;
  // A borrowed pointer to a node found among the row's members. This class declares no destructor
  // that would free it, and it must not be used after the row is gone.
  TDataDstAbs* FValue = nullptr;
  // Tells "not searched yet" from "searched and absent", since FValue is nullptr in both cases.
  // Without it a row that has no value would be searched again at each request.
  bool FValueLooked = false;
};

class TSysConfigTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// The first parameter row of that name; nil when none.
TSysConfigData* FindSysParamByName(TTableDst* table, const QString& name);

class TSysProfileData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  // Not remembered between calls, in contrast to TSysConfigData::GetValue, so callers that need
  // the node repeatedly should hold it locally.
  TJsonValue* GetValue() { return FindChild(QStringLiteral("value")); }
  const QString& GetName() const { return FName; }

private:
  QString FName;
};

class TSysProfileTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Overrides no ChildChanged, so members are handled by TTableRowDst alone and nothing is copied
// into typed fields; the value is found by key on request.
class TSysWorkStationData : public TTableRowDst {
public:
  TJsonValue* GetValue() { return FindChild(QStringLiteral("value")); }
};

class TSysWorkStationTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;

  // The browse and form types are returned as text, the ones below as integers. Comparing or
  // storing them side by side needs a conversion, for example "185" against 188.
  static QString GetBrowseSettingsType() { return QStringLiteral("185"); }
  static QString GetFormSettingsType() { return QStringLiteral("187"); }
  static qint64 GetMenuSettingsType() { return 188; }
  static qint64 GetReportSettingsType() { return 189; }
  static qint64 GetCommandParamSettingsType() { return 472; }
  static qint64 GetCommandParamSettingsAltType() { return 471; }
};

class TSysFileExportData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  const QString& GetName() const { return FName; }
  quint8 GetPrintType() const { return FPrintType; }
  const QString& GetFileName() const { return FFileName; }
  const QString& GetFilePath() const { return FFilePath; }
  bool DontAskForPath() const { return FDontAskForPath; }
  TJsonValue* GetComponentList() { return FindChild(QStringLiteral("component_list")); }
  quint8 GetExportFileType() const { return FExportFileType; }
  bool AsksOnlyForDir() const { return FAskOnlyForDir; }
  bool DontPrefixCompanyTechName() const { return FDontPrefixCompany; }

private:
  QString FName;
  quint8 FPrintType = 0;
  QString FFileName;
  QString FFilePath;
  // Worded in the negative, as is FDontPrefixCompany: the starting value false leaves the asking
  // in place, and a row has to send true to turn it off.
  bool FDontAskForPath = false;
  quint8 FExportFileType = 0;
  bool FAskOnlyForDir = false;
  bool FDontPrefixCompany = false;
};

class TSysFileExportTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

class TSysFileImportData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  const QString& GetName() const { return FName; }
  quint8 GetImportFileFormat() const { return FFormat; }
  // The key is "components" here but "component_list" in TSysFileExportData; the two are not
  // interchangeable, although the rows look alike.
  TJsonValue* GetComponents() { return FindChild(QStringLiteral("components")); }
  const QString& GetFileName() const { return FFileName; }
  const QString& GetFilePath() const { return FFilePath; }
  bool DontAskForPath() const { return FDontAskForPath; }

private:
  QString FName;
  quint8 FFormat = 0;
  QString FFileName;
  QString FFilePath;
  bool FDontAskForPath = false;
};

class TSysFileImportTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// The SQL statement, its key field and its conditions are kept as separate strings, so code that
// builds the final query has to join them and allow for empty ones.
class TSysExternalQueryDst : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  const QString& GetName() const { return FName; }
  const QString& GetSql() const { return FSql; }
  qint64 GetDataSourceId() const { return FDataSourceId; }
  const QString& GetSqlKeyField() const { return FSqlKeyField; }
  const QString& GetSqlWhere() const { return FSqlWhere; }
  const QString& GetSqlWhereParent() const { return FSqlWhereParent; }
  const QString& GetNamespaceUri() const { return FNamespaceUri; }
  qint64 GetSoapParametersBinding() const { return FSoapBinding; }
  TJsonValue* GetParameters() { return FindChild(QStringLiteral("parameters")); }
  const QString& GetResponseName() const { return FResponseName; }
  // Comes back as a JSON node, whereas GetSql and the condition getters return plain text; the
  // caller has to read the text from the node.
  TJsonValue* GetParamDefSql() { return FindChild(QStringLiteral("param_def_sql")); }
  bool IsUpdate() const { return FUpdate; }
  qint64 GetEditFormId() const { return FEditFormId; }
  bool AllowsDataSourceChange() const { return FAllowDataSourceChange; }

private:
  QString FName;
  QString FSql;
  // Like FEditFormId and FSoapBinding, 0 until a member sets it, so an absent id can't be told
  // from a sent 0.
  qint64 FDataSourceId = 0;
  QString FSqlKeyField;
  QString FSqlWhere;
  QString FSqlWhereParent;
  QString FNamespaceUri;
  qint64 FSoapBinding = 0;
  QString FResponseName;
  bool FUpdate = false;
  qint64 FEditFormId = 0;
  bool FAllowDataSourceChange = false;
};

class TSysExternalQueryDstTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Both parameter and value are plain text; a caller that expects a number has to convert it and
// cope with an empty string.
class TLiveSysSystemStatusData : public TTableRowDst {
public:
  void ChildChanged(TJsonValue* child) override;
  const QString& GetParameter() const { return FParameter; }
  const QString& GetValue() const { return FValue; }

private:
  QString FParameter;
  QString FValue;
};

class TLiveSysSystemStatusTable : public TTableDst {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};
