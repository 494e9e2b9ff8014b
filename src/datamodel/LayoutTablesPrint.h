/*
 * Declares the typed rows and tables for printed reports. Rows receive their values through
 * ChildChanged, and the initialisers stand for keys that were not read. Table columns inherit from
 * grid columns in both the row and the table class, so they share the reading of the common fields
 * and the per-row visibility test. Nested parts of a report component stay JSON children, found by
 * name on request.
 */
#pragma once
// The layout tables of printed reports: report components, the columns of printed grids and
// tables, and printed check boxes.

#include "datamodel/LayoutTablesBase.h"

// Enough for the reference parameter of ApplyFont; the full QFont is included only where the
// method is defined.
class QFont;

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
  // Returns the condition unevaluated; unlike a printed column, this row has no method that
  // evaluates it.
  TJsonValue* GetVisible() { return FindChild(QStringLiteral("visible")); }
  TJsonValue* GetCheckboxPosition() { return FindChild(QStringLiteral("checkbox_position")); }

  QString TextValue;
  QString FontName;
  QString Name;
  // In points when applied. Values up to 3, the default included, mean that the size is left to
  // the caller's font.
  qint32 FontSize = 0;
  double MinWidth = 0;
  double MaxWidth = 0;
  double MinHeight = 0;
  double MaxHeight = 0;
  // A position of its own, not a rounded form of Xmm and Ymm.
  qint32 X = 0;
  qint32 Y = 0;
  bool PrintOnEveryPage = false;
  TPrintComponentKind PrintComponentType = TPrintComponentKind::pcText;
  THorizontalAlign HorizontalAlign = THorizontalAlign::haNone;
  TVerticalAlign VerticalAlign = TVerticalAlign::vaTop;
  qint64 IdSysOption = 0;
  qint64 IdSysView = 0;
  qint64 IdSysViewGroup = 0;
  qint64 IdSysField = 0;
  // False means no change, not a request for a normal weight.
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
  // Read by the same reader as Xmm, so it has the same unit: 1 mm is 10000, and 12.5 mm is 125000.
  qint64 Ymm = 0;
  bool ResetPageCounter = false;
  // Shares the unit of Xmm as well, unlike the double lengths above.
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

  TColumnType ColumnType = TColumnType::ctAuto;
  // Stored separately from Width; this row does not decide which of the two applies.
  double Percent = 0;
  double Width = 0;
  THorizontalAlign HorizontalAlign = THorizontalAlign::haNone;
};

class TPrintGridColumnTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintGridColumnData* GetRowAt(int index);
};

// Adds to the grid column's fields instead of replacing them, so ColumnType, Percent and Width are
// filled here too.
class TPrintTableColumnData : public TPrintGridColumnData {
public:
  void ChildChanged(TJsonValue* child) override;

  double MinWidth = 0;
  double MaxWidth = 0;
  QString Field;
  QString Caption;
  bool PrintIfEmpty = false;
  // The table column's own copy of the alignment.
  THorizontalAlign TableHorizontalAlign = THorizontalAlign::haNone;
  qint64 IdSysScript = 0;
  QString TextCell;
  bool PrintZero = false;
  bool Sumable = false;
  bool LookControl = false;
};

// Inherits GetRowAt, which exposes only the grid column part of a row.
class TPrintTableColumnTable : public TPrintGridColumnTable {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintTableColumnData* GetColumn(int index);
};

// --- 24 printed check boxes -------------------------------------------------------------------

class TPrintCheckBoxData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  // Integer positions in the same unit as Xmm of a report component.
  qint64 PosX = 0;
  qint64 PosY = 0;
  QString Text;
  // Held as plain text; the row does not compare it with data or decide whether the box is ticked.
  QString FieldValue;
};

class TPrintCheckBoxTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TPrintCheckBoxData* GetRowAt(int index);
};
