#pragma once
// Rows given as JSON text, read into a table as a row reads its table-typed member.

#include <QtCore/QString>

#include "datamodel/TableDst.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace table_rows_text {
// Hands the member "rows" to the table.
class TRowsReader : public TJsonValue {
public:
  explicit TRowsReader(TTableDst* table) : FTable(table) {}
  TJsonValue* CreateChild(const QString& key) override {
    if (key != QLatin1String("rows")) return TJsonValue::CreateChild(key);
    FTable->SetDontAddToParent(true);
    return FTable;
  }

private:
  TTableDst* FTable;
};
}  // namespace table_rows_text

// rowsJson is a JSON array of rows.
inline void ReadRowsText(TTableDst* table, const QString& rowsJson) {
  table_rows_text::TRowsReader reader(table);
  TJsonParser::Parse(QStringLiteral("{\"rows\":") + rowsJson + u'}', &reader);
}
