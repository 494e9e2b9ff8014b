#pragma once
// Helpers of the tables of (members, getter, expected text) that check each key of a row class
// sets its own member.

#include <QtCore/QString>
#include <functional>
#include <memory>

#include "foundation/JsonParser.h"
#include "platform/PObject.h"

// The first row of a table of the class after reading the row's members.
template <class TTable, class TRow>
struct TReadRow {
  explicit TReadRow(const QString& members) : table(PNew<TTable>()) {
    TJsonParser::Parse(QStringLiteral("{\"1\":{\"id\":1,") + members + QStringLiteral("}}"),
                       table.get());
    row = dynamic_cast<TRow*>(table->GetRow(0));
  }
  std::unique_ptr<TTable> table;
  TRow* row = nullptr;
};

inline QString Shown(const QString& value) { return value; }
inline QString Shown(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}
template <class T>
QString Shown(T value) {
  return QString::number(static_cast<qint64>(value));
}

// What a getter of the first row of a table of the class answers after reading the members.
using TRead = std::function<QString(const QString& members)>;
template <class TTable, class TRow, class T>
TRead Getter(T (TRow::*get)() const) {
  return [get](const QString& members) {
    TReadRow<TTable, TRow> read(members);
    return read.row ? Shown((read.row->*get)()) : QStringLiteral("no row");
  };
}
