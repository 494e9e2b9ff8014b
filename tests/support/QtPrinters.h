/*
 * Lets GoogleTest print Qt texts: its printer finds these PrintTo overloads through the argument's
 * type, quoting strings and bracketing lists.
 */
#pragma once
// Readable texts in failure messages.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}
