#pragma once
// Drawing helpers every surface and control shares: the two-colour gradient fills, lines, the
// Gaussian blur of 24-bit pictures and the rounding of the drawing code.

#include <QtCore/QRect>
#include <QtGui/QImage>

#include "drawing/Colors.h"

class QPainter;

// To the nearest whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
qint64 RoundHalfEven(double value);

// Fills (left, top)–(right, bottom) with a gradient from the top colour to the bottom colour.
void DrawVerticalGradient(QPainter& painter, int left, int top, int right, int bottom,
                          TColor topColor, TColor bottomColor);
void DrawVerticalGradientRect(QPainter& painter, const QRect& rect, TColor topColor,
                              TColor bottomColor);
// The same from the left colour to the right colour.
void DrawHorizontalGradient(QPainter& painter, int left, int top, int right, int bottom,
                            TColor leftColor, TColor rightColor);
// A line with the painter's pen.
void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2);

// Blurs a 24-bit picture in place; PException "GBlur only works for 24-bit bitmaps" for any
// other format.
void GBlur(QImage& bitmap, double radius);
