#pragma once
// What the fuzz targets share: a tree as text, and failing loudly so that the fuzzer keeps the
// input.

#include <QtCore/QString>

class TJsonValue;

// Kinds, keys and texts of the whole tree: objects {key=..,..}, arrays [..], strings '..',
// literals bare, kind none ~text.
QString FuzzShape(const TJsonValue* node);
[[noreturn]] void FuzzFail(const char* what, const QString& first, const QString& second);
inline void FuzzExpectEqual(const char* what, const QString& first, const QString& second) {
  if (first != second) FuzzFail(what, first, second);
}
