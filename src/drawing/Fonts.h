#pragma once
// Fonts as the program's controls and reports name them. The family names of the original
// desktop are mapped onto metric-compatible free fonts (Liberation for Arial, Times New Roman
// and Courier New; DejaVu for Segoe UI, Segoe UI Semibold and Tahoma). Text is measured without
// hinting, so that widths at 1200 ppi and on the screen scale alike.

#include <QtCore/QString>
#include <QtGui/QFont>

#include "drawing/Colors.h"

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// A font of the window library: a family name, a size in points, a colour and a style.
struct TPFont {
  QString Name = QStringLiteral("Tahoma");
  int Size = 8;
  TColor Color = clWindowText;
  TFontStyles Style = 0;

  bool operator==(const TPFont&) const = default;
};

// Installs the family substitutions for the toolkit's own font look-ups; once at start-up and
// in the test mains, after the application object exists.
void MapFontFamilies();
// Pixels of the font's height at the resolution: Size × ppi / 72, rounded (halves away from 0).
int FontPixelSize(int size, int ppi);
// Gives the font the family a desktop family name maps on, with the weight its name carries
// ("Segoe UI Semibold" is a weight of its own, not only a name); other names stand as they are.
void SetFontFamily(QFont& font, const QString& name);
// The toolkit font of a font at a resolution: mapped family, pixel size, style, no hinting.
QFont QFontOf(const TPFont& font, int ppi);
