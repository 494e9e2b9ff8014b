#pragma once
// Readable texts in failure messages.
#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
