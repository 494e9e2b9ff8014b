/*
 * Fills gradients, draws lines, blurs pictures and rounds numbers for the drawing code. The
 * vertical and horizontal fills differ just in the axis they hand to FillGradient. The blur builds
 * one row of weights and runs it over the rows and then over the columns of the picture, in place.
 */
#include "drawing/Graphics.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/PException.h"

// Going through the floor makes negative halves work too: -2.5 has floor -3 and rest 0.5, and as
// -3 is odd the result is -2.
qint64 RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double rest = value - floor;
  qint64 result = static_cast<qint64>(floor);
  if (rest > 0.5 || (rest == 0.5 && (result % 2) != 0)) ++result;
  return result;
}

namespace {

void FillGradient(QPainter& painter, const QRect& rect, const QPointF& from, const QPointF& to,
                  TColor first, TColor second) {
  if (rect.isEmpty()) return;
  QLinearGradient gradient(from, to);
  gradient.setColorAt(0, ColorToQColor(first));
  gradient.setColorAt(1, ColorToQColor(second));
  painter.fillRect(rect, gradient);
}

}  // namespace

void DrawVerticalGradient(QPainter& painter, int left, int top, int right, int bottom,
                          TColor topColor, TColor bottomColor) {
  // The first row takes the first colour and the last row the second, as the system fill does.
  FillGradient(painter, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
               QPointF(0, top + 0.5), QPointF(0, bottom - 0.5), topColor, bottomColor);
}

// Width and height are added here because QRect::right() and bottom() name the last pixel, while
// DrawVerticalGradient takes edges one past it.
void DrawVerticalGradientRect(QPainter& painter, const QRect& rect, TColor topColor,
                              TColor bottomColor) {
  DrawVerticalGradient(painter, rect.left(), rect.top(), rect.left() + rect.width(),
                       rect.top() + rect.height(), topColor, bottomColor);
}

void DrawHorizontalGradient(QPainter& painter, int left, int top, int right, int bottom,
                            TColor leftColor, TColor rightColor) {
  FillGradient(painter, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
               QPointF(left + 0.5, 0), QPointF(right - 0.5, 0), leftColor, rightColor);
}

void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2) {
  painter.drawLine(x1, y1, x2, y2);
}

// The format is tested before the radius, so a wrong format throws even when there is nothing to
// blur. The radius is the standard deviation of the bell curve, in pixels.
void GBlur(QImage& bitmap, double radius) {
  if (bitmap.format() != QImage::Format_RGB888)
    throw PException(QStringLiteral("GBlur only works for 24-bit bitmaps"));
  if (radius <= 0 || bitmap.isNull()) return;
  constexpr int kMax = 100;
  std::vector<double> weights(2 * kMax + 1);
  double sum = 0;
  for (int j = -kMax; j <= kMax; ++j) {
    const double x = j / radius;
    weights[j + kMax] = std::exp(-x * x / 2);
    sum += weights[j + kMax];
  }
  // Weights that add up to 1 keep the brightness of an even area.
  for (double& weight : weights) weight /= sum;
  // Drop the tail that cannot change a channel by half a step.
  int size = kMax;
  double tail = 0;
  // Works inwards from both ends at once, hence the factor 2. The size stays at 1 or more, so the
  // kernel has at least three weights.
  while (tail < 1.0 / (2 * 255) && size > 1) {
    tail += 2 * weights[size + kMax];
    --size;
  }
  std::vector<double> kernel(weights.begin() + (kMax - size), weights.begin() + (kMax + size + 1));
  // The cut weights are missing from the sum, so the rest is scaled to 1 again.
  sum = 0;
  for (double weight : kernel) sum += weight;
  for (double& weight : kernel) weight /= sum;

  const int width = bitmap.width(), height = bitmap.height();
  auto blurLine = [&](auto pixelAt, int length) {
    // The line is read from a copy, since its pixels are overwritten while later ones still need
    // the old neighbours.
    std::vector<uchar> source(static_cast<size_t>(length) * 3);
    for (int i = 0; i < length; ++i)
      for (int c = 0; c < 3; ++c) source[i * 3 + c] = pixelAt(i)[c];
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < 3; ++c) {
        double value = 0;
        for (int j = -size; j <= size; ++j) {
          // Beyond the ends the edge pixel is repeated, so borders do not darken.
          const int at = std::clamp(i - j, 0, length - 1);
          value += kernel[j + size] * source[at * 3 + c];
        }
        pixelAt(i)[c] = static_cast<uchar>(std::clamp<long>(std::lround(value), 0, 255));
      }
    }
  };
  for (int y = 0; y < height; ++y) {
    uchar* line = bitmap.scanLine(y);
    blurLine([line](int x) { return line + x * 3; }, width);
  }
  // The second pass reads what the first wrote. Together they equal a two-dimensional blur, at the
  // cost of two lines of weights per pixel instead of a square.
  for (int x = 0; x < width; ++x)
    blurLine([&bitmap, x](int y) { return bitmap.scanLine(y) + x * 3; }, height);
}
