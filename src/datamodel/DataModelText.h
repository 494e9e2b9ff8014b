#pragma once
// Text comparisons of the data model: locale-aware order ignoring case (sorting, captions) and
// case-blind equality (field names).

#include <QtCore/QCollator>
#include <QtCore/QString>

// Negative, 0 or positive by the current locale's collation, letter case ignored.
int CompareTextLocale(const QString& a, const QString& b);
// The key of a non-empty text by which CompareTextLocale orders it: two keys compare as their
// texts do, at a fraction of the cost, for sorting many texts.
QCollatorSortKey TextSortKey(const QString& text);
// Equal when letter case is ignored.
bool SameTextIgnoreCase(const QString& a, const QString& b);
// The text without blanks and "-" (quick search modes 2 and 3).
QString StripBlanksAndDashes(const QString& text);
