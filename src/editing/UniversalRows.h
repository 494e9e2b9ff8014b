#pragma once
// Rows travelling with the rows of their sub-options ("universal rows"): between windows and
// through the clipboard. The form names its option:
//   {"id_sys_option":12,"rows":[{"row":{...},"child_rows":{...}}]}
// where "child_rows" is one such object, or, when a row has several sub-options, an object of
// them keyed by option id (as WriteRowsByOption writes).

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <memory>

#include "foundation/Json.h"

class TDataEditMap;
class TRelatedRowList;
class TTableDst;
class TTableRowDstAbs;
class TUniversalRowsList;

class TUniversalRows : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  // Every row gets this object's option id.
  void SpreadOptionId();
  qint64 GetOptionId() const { return FOptionId; }
  TUniversalRowsList* GetRows() const { return FRows; }

private:
  qint64 FOptionId = 0;
  TUniversalRowsList* FRows = nullptr;
};

class TUniversalRowsList : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;
};

class TUniversalRow : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;

  // A new map of values made from the "row" members that the fields know; unless includeAll,
  // without "id" and "dont_copy" fields. The map owns the values until an edit buffer takes them
  // over (LoadEditMap, MergeEditMap).
  std::unique_ptr<TDataEditMap> CreateEditMap(TRelatedRowList* fields, bool includeAll);

  qint64 GetOptionId() const { return FOptionId; }
  void SetOptionId(qint64 optionId) { FOptionId = optionId; }
  TJsonValue* GetRow() const { return FRow; }
  // The sub-option rows of the row, one object per sub-option.
  QList<TUniversalRows*> GetChildRows() const;

private:
  qint64 FOptionId = 0;
  TJsonValue* FRow = nullptr;
  TJsonValue* FChildRows = nullptr;
};

class TUniversalRowsJsonProvider {
public:
  static QString WriteRow(TTableRowDstAbs* row);
  // Empty for no rows or rows without a table or option.
  static QString WriteRows(const QList<TTableRowDstAbs*>& rows);
  static QString WriteRowsByOption(const QMap<qint64, QList<TTableRowDstAbs*>>& rowsByOption);
  // The rows of every sub-option the row has (see above); empty when it has none.
  static QString WriteChildRows(TTableRowDstAbs* row);
  // The table's rows whose link field (by default "id_" + the parent option's name) holds the
  // parent id.
  static QList<TTableRowDstAbs*> SelectChildRows(TTableDst* table, const QString& linkFieldName,
                                                 qint64 parentId);
};
