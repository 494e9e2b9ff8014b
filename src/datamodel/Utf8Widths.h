#pragma once
// Texts measured from their UTF-8 bytes, as columns measure the members rows keep as text,
// without making a string of each.

#include <QtCore/QByteArrayView>

// A number's text as FormatFixed writes it, told by its parts: "-" where negative, the whole
// digits grouped by threes with the first groupSize characters of `group`, `point`, the digits
// of `fraction` and zeros after them up to `decimals`. The digits are ASCII.
struct TFixedNumberText {
  bool negative = false;
  QByteArrayView whole;
  QByteArrayView fraction;
  int decimals = 0;
  char16_t group[4] = {};
  int groupSize = 0;
  char16_t point = u',';
};

// A drawing surface that measures a text from its bytes.
class IUtf8Widths {
public:
  virtual ~IUtf8Widths() = default;
  // The widths GetMaxWordWidth and GetTextWidth of the surface give the text these bytes read
  // as; false, with nothing measured, where only the text itself can tell.
  virtual bool MeasureUtf8(QByteArrayView text, int& word, int& width) = 0;
  // The widths MeasureUtf8 gives that number's text as UTF-8, found from its parts; false,
  // with nothing measured, where only the text can tell.
  virtual bool MeasureFixedNumber(const TFixedNumberText&, int&, int&) { return false; }
  // What measures as this surface does in the font it has now, while that font stays (nullptr
  // where nothing is measured from bytes): looked up once for the many texts of a column.
  virtual IUtf8Widths* FontWidthsNow() { return this; }
};

// A value that writes its display text as bytes.
class IDisplayTextBytes {
public:
  static constexpr qsizetype kRoom = 64;
  virtual ~IDisplayTextBytes() = default;
  // The display text (GetDisplayTextPlain) as UTF-8 into `text`, room for kRoom bytes, where the
  // value writes it without making a string; false (nothing written) otherwise.
  virtual bool WriteDisplayText(char* text, qsizetype& size) = 0;
};
