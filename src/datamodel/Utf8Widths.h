#pragma once
// Texts measured from their UTF-8 bytes, as columns measure the members rows keep as text,
// without making a string of each.

#include <QtCore/QByteArrayView>

// A drawing surface that measures a text from its bytes.
class IUtf8Widths {
public:
  virtual ~IUtf8Widths() = default;
  // The widths GetMaxWordWidth and GetTextWidth of the surface give the text these bytes read
  // as; false, with nothing measured, where only the text itself can tell.
  virtual bool MeasureUtf8(QByteArrayView text, int& word, int& width) = 0;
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
