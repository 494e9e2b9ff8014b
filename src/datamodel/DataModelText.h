#pragma once
// Text comparisons of the data model: locale-aware order ignoring case (sorting, captions) and
// case-blind equality (field names).

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <string>

// Negative, 0 or positive by the current locale's collation, letter case ignored.
int CompareTextLocale(const QString& a, const QString& b);
// The key of a non-empty text by which CompareTextLocale orders it, appended to `keys`; answers
// its length (at least 1). Two keys compare as their texts do, byte by byte and then the shorter
// first, at a fraction of a comparison's cost; the keys of many texts sort side by side in one
// buffer.
size_t AppendTextSortKey(QStringView text, std::string& keys);
// Equal when letter case is ignored.
bool SameTextIgnoreCase(const QString& a, const QString& b);
// The text without blanks and "-" (quick search modes 2 and 3).
QString StripBlanksAndDashes(const QString& text);
