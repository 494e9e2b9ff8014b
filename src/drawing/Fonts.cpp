/*
 * Builds toolkit fonts from the program's own font records. QFontOf maps the family through
 * SetFontFamily, sizes the font in pixels for a resolution and sets the style. MapFontFamilies
 * registers the same table with the toolkit, without the weights.
 */
#include "drawing/Fonts.h"

#include <cmath>

namespace {

struct TFamilyMapping {
  const char16_t* name;
  const char16_t* family;
  QFont::Weight weight;
};

constexpr TFamilyMapping kFamilies[] = {
    {u"Arial", u"Liberation Sans", QFont::Normal},
    {u"Times New Roman", u"Liberation Serif", QFont::Normal},
    {u"Courier New", u"Liberation Mono", QFont::Normal},
    {u"Segoe UI", u"DejaVu Sans", QFont::Normal},
    {u"Segoe UI Semibold", u"DejaVu Sans", QFont::DemiBold},
    {u"Tahoma", u"DejaVu Sans", QFont::Normal},
};

}  // namespace

void MapFontFamilies() {
  for (const TFamilyMapping& mapping : kFamilies)
    QFont::insertSubstitution(QString::fromUtf16(mapping.name), QString::fromUtf16(mapping.family));
}

// 8 points at 96 ppi are 10.67, so 11 pixels.
int FontPixelSize(int size, int ppi) {
  return static_cast<int>(std::lround(static_cast<double>(size) * ppi / 72.0));
}

// A listed name, in upper or lower case, also overwrites the font's weight; an unlisted one leaves
// it alone.
void SetFontFamily(QFont& font, const QString& name) {
  for (const TFamilyMapping& mapping : kFamilies) {
    if (name.compare(QString::fromUtf16(mapping.name), Qt::CaseInsensitive) == 0) {
      font.setFamily(QString::fromUtf16(mapping.family));
      font.setWeight(mapping.weight);
      return;
    }
  }
  font.setFamily(name);
}

QFont QFontOf(const TPFont& font, int ppi) {
  QFont result;
  SetFontFamily(result, font.Name);
  // The toolkit needs a pixel size above zero, so size 0 becomes 1.
  result.setPixelSize(std::max(1, FontPixelSize(font.Size, ppi)));
  // Bold comes after the family, because SetFontFamily sets a weight too and would undo it.
  if (font.Style & fsBold) result.setWeight(QFont::Bold);
  result.setItalic(font.Style & fsItalic);
  result.setUnderline(font.Style & fsUnderline);
  result.setStrikeOut(font.Style & fsStrikeOut);
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setKerning(false);
  return result;
}
