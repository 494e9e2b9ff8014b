/*
 * Declares the rows and tables of desktops; the fields of a row keep the zero or empty defaults
 * below until ChildChanged reads a member for them.
 */
#pragma once
// The layout tables of desktops: the desktop grid and its items.

#include "datamodel/LayoutTablesBase.h"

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
  // Searched anew at each call, so no pointer is kept that a later change could leave stale.
  TJsonValue* GetItems() { return FindChild(QStringLiteral("items")); }

  qint32 ColCount = 0;
  qint32 RowCount = 0;
};

class TSysDesktopTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};
