#pragma once
// Text comparisons of the data model: locale-aware order ignoring case (sorting, captions) and
// case-blind equality (field names).

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <string>

// Negative, 0 or positive by the current locale's collation, letter case ignored.
int CompareTextLocale(const QString& a, const QString& b);
// The keys by which CompareTextLocale orders texts, in the locale current when made (made once
// for many texts). Two keys compare as their texts do, byte by byte and then the shorter first,
// at a fraction of a comparison's cost; the keys of many texts sort side by side in one buffer.
class TTextSortKeys {
public:
  TTextSortKeys();
  // Appends the key of a non-empty text to `keys`; answers its length (at least 1).
  size_t Append(QStringView text, std::string& keys) const;
  // The same key, for a non-empty text given as UTF-8, where it is written from the bytes
  // without decoding them; else 0 and nothing appended (the text is then decoded for Append).
  size_t AppendUtf8(QByteArrayView text, std::string& keys) const;

private:
  void* FCollator = nullptr;
  void* FKeyCollator = nullptr;
  bool FUtf8 = false;
};
// Equal when letter case is ignored.
bool SameTextIgnoreCase(const QString& a, const QString& b);
// The text without blanks and "-" (quick search modes 2 and 3).
QString StripBlanksAndDashes(const QString& text);
