/*
 * Turns colour values into plain red, green and blue parts and back. ColorToRGB resolves system
 * colours first, and ColorToQColor and ColorLuminance go through it, so both accept either kind of
 * value.
 */
#include "drawing/Colors.h"

#include <algorithm>
#include <array>

namespace {

// The system colours of a freshly installed desktop, by index.
constexpr std::array<TColor, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

}  // namespace

// A system colour is negative as an int, so the top byte is compared unsigned. clBtnFace has index
// 15 and gives 0xF0F0F0.
TColor ColorToRGB(TColor color) {
  if ((static_cast<unsigned>(color) & 0xFF000000u) == 0xFF000000u) {
    const unsigned index = static_cast<unsigned>(color) & 0xFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
  }
  return color & 0xFFFFFF;
}

QColor ColorToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

// Adding 255, half the divisor, rounds to the nearest step: clRed gives (255 * 240 + 255) / 510 =
// 120.
int ColorLuminance(TColor color) {
  const TColor rgb = ColorToRGB(color);
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int high = std::max({r, g, b});
  const int low = std::min({r, g, b});
  return ((high + low) * 240 + 255) / (2 * 255);
}
