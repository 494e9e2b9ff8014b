#pragma once
// Colours as the server and the stored layouts write them: $00BBGGRR (red in the low byte), or a
// system colour ($FF0000nn, nn the index of the system colour). System colours resolve through
// a fixed table, not the desktop's palette, so that every machine draws the same.

#include <QtGui/QColor>

using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSystemColor = static_cast<int>(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

// The plain $00BBGGRR value: system colours from the table (an unknown index gives black), the
// top byte of any other value dropped.
TColor ColorToRGB(TColor color);
QColor ColorToQColor(TColor color);
// Alpha is dropped.
TColor QColorToColor(const QColor& color);
// Lightness on the 0..240 scale of the system's hue-lightness-saturation model.
int ColorLuminance(TColor color);
