/*
 * Carries out text, line, fill and form-field drawing with a borrowed painter, and converts
 * between print units and pixels. Callers set the brush, font and pen records, and the drawing
 * methods copy them to the painter when they draw. Text goes from DrawText through BreakText and
 * DrawTextLines to TextRect, and both measuring and writing use one cached device font. Methods
 * that take print units need a resolution set beforehand and throw without one, while plain text
 * measuring falls back to the device's resolution.
 */
#include "drawing/PCanvas.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintDevice>
#include <cmath>

#include "drawing/Graphics.h"
#include "drawing/TextUtils.h"
#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

// A unit is a ten-thousandth of a millimetre: 25.4 mm * 10000 = 254000 to the inch.
constexpr qint64 kUnitsPerInch = 254000;
constexpr int kScreenResolution = 96;

[[noreturn]] void NoResolution() {
  throw PException(
      QStringLiteral("Powierzchnia rysowania nie ma rozdzielczości: nie można przeliczyć "
                     "jednostek wydruku"));
}

}  // namespace

TPCanvas::TPCanvas(QPainter* painter) : FPainter(painter) {}

// The resolution set by the caller wins over the device's own, so a surface can lay out text for
// another device than the one its painter is on.
int TPCanvas::FontResolution() const {
  if (FPixelsPerInch > 0) return FPixelsPerInch;
  if (FPainter && FPainter->device()) return FPainter->device()->logicalDpiY();
  return kScreenResolution;
}

// The call refreshes the cached font, which would otherwise be that of the last measurement.
QFont TPCanvas::DeviceFont() const {
  DeviceMetrics();
  return FMeasuredDeviceFont;
}

// Rebuilds font and metrics together, so that FMeasuredDeviceFont matches FMetrics after a call.
// The comparison covers the whole record, so a change of colour rebuilds them as well. The
// reference returned is valid until the next rebuild replaces the object.
const QFontMetricsF& TPCanvas::DeviceMetrics() const {
  const int resolution = FontResolution();
  if (!FMetrics || resolution != FMeasuredResolution || !(FFont == FMeasuredFont)) {
    FMeasuredFont = FFont;
    FMeasuredResolution = resolution;
    FMeasuredDeviceFont = QFontOf(FFont, resolution);
    FMetrics = std::make_unique<QFontMetricsF>(FMeasuredDeviceFont);
  }
  return *FMetrics;
}

// The product is formed in 64 bits so that a large coordinate does not overflow. 15 at 150 percent
// is 22.5 and becomes 22, the even neighbour.
int TPCanvas::ZoomCoordinate(int value) const {
  if (FZoom == 100) return value;
  return static_cast<int>(RoundHalfEven(static_cast<double>(qint64(value) * FZoom) / 100.0));
}

// The y given is the top of the text, while the painter wants the baseline, hence the added
// ascent. Zoom moves the position but leaves the font size alone. The brush stays clear
// afterwards, with or without a painter, so a later FillRect draws nothing until the style is set
// again.
void TPCanvas::TextOut(int x, int y, const QString& text) {
  FBrush.Style = TBrushStyle::bsClear;
  if (!FPainter) return;
  const QFont font = DeviceFont();
  FPainter->setFont(font);
  FPainter->setPen(ColorToQColor(FFont.Color));
  FPainter->drawText(QPointF(ZoomCoordinate(x), ZoomCoordinate(y) + QFontMetricsF(font).ascent()),
                     text);
}

void TPCanvas::TextOut(int x, int y, const QString& text, int) { TextOut(x, y, text); }

void TPCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  FBrush.Style = TBrushStyle::bsClear;
  if (!FPainter) return;
  // The font and its ascent as measured last: a grid writes hundreds of cells with one font.
  const QFontMetricsF& metrics = DeviceMetrics();
  // The clip, font and pen belong to this one text; restore gives the painter back its former
  // state. Unlike TextOut, the position is not zoomed.
  FPainter->save();
  FPainter->setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
  FPainter->setFont(FMeasuredDeviceFont);
  FPainter->setPen(ColorToQColor(FFont.Color));
  FPainter->drawText(QPointF(x, y + metrics.ascent()), text);
  FPainter->restore();
}

int TPCanvas::TextWidth(const QString& text) {
  return static_cast<int>(std::lround(DeviceMetrics().horizontalAdvance(text)));
}

// The height comes from the font alone, whatever the text. Testing for zero spacing first keeps
// UnitsToPixelsX from throwing on a surface without a resolution.
int TPCanvas::TextHeight(const QString&) {
  const int height = static_cast<int>(std::lround(DeviceMetrics().height()));
  // A screen surface has no resolution and no line spacing.
  return FLineSpacing == 0 ? height : height + UnitsToPixelsX(FLineSpacing);
}

int TPCanvas::GetMaxSegmentWidth(const QString& lines) {
  QString rest = lines;
  int widest = 0;
  while (!rest.isEmpty()) widest = std::max(widest, TextWidth(TakeSegmentPlain(rest)));
  return widest;
}

void TPCanvas::DrawText(const TRect& rect, const QString& text, THorizontalAlign hAlign,
                        TVerticalAlign vAlign) {
  DrawTextLines(rect, BreakText(rect, text), hAlign, vAlign);
}

// The height and line height hold for the font set at this moment. After a change of font or
// rectangle the text must be broken again before DrawTextLines.
TPCanvas::TTextLines TPCanvas::BreakText(const TRect& rect, const QString& text) {
  TTextLines broken;
  QString lines;
  WrapText(rect, text, lines, broken.height);
  broken.lineHeight = TextHeight(QStringLiteral(" "));
  while (!lines.isEmpty()) broken.lines.append(TakeSegmentPlain(lines));
  return broken;
}

// Text taller than the rectangle starts at its top and a line wider than it starts at its left,
// whatever the alignment, so the beginning stays visible and TextRect clips the rest. With 40
// pixels of room, a centred text 30 high starts 5 below the top.
void TPCanvas::DrawTextLines(const TRect& rect, const TTextLines& text, THorizontalAlign hAlign,
                             TVerticalAlign vAlign) {
  int y = rect.Top;
  const int room = rect.Bottom - rect.Top;
  if (vAlign == TVerticalAlign::vaCenter && room > text.height)
    y = rect.Top + (room - text.height) / 2;
  if (vAlign == TVerticalAlign::vaBottom && room > text.height) y = rect.Bottom - text.height;
  const int width = rect.Right - rect.Left;
  for (const QString& line : text.lines) {
    int x = rect.Left;
    if (hAlign != THorizontalAlign::haLeft) {
      const int lineWidth = TextWidth(line);
      if (hAlign == THorizontalAlign::haCenter && width > lineWidth)
        x = rect.Left + (width - lineWidth) / 2;
      if (hAlign == THorizontalAlign::haRight && width > lineWidth) x = rect.Right - lineWidth;
    }
    TextRect(rect, x, y, line);
    y += text.lineHeight;
  }
}

void TPCanvas::DrawCaptionAndText(const TRect& rect, const QString& caption, const QString& value,
                                  THorizontalAlign hAlign, TVerticalAlign vAlign) {
  const QString captionText = caption + u' ';
  const int captionWidth = TextWidth(captionText);
  if (captionWidth >= rect.Right - rect.Left) {
    DrawText(rect, captionText + value, hAlign, vAlign);
    return;
  }
  DrawText(TRect{rect.Left, rect.Top, rect.Left + captionWidth, rect.Bottom}, caption, hAlign,
           vAlign);
  DrawText(TRect{rect.Left + captionWidth, rect.Top, rect.Right, rect.Bottom}, value, hAlign,
           vAlign);
}

void TPCanvas::StretchDrawUnits(const TUnitsRect& rect, const QImage& graphic) {
  const TRect device = RectToDevice(rect);
  if (FPainter && !graphic.isNull())
    FPainter->drawImage(QRect(device.Left, device.Top, device.Width(), device.Height()), graphic);
}

void TPCanvas::Line(int x1, int y1, int x2, int y2) {
  if (!FPainter) return;
  QPen pen(ColorToQColor(FPen.Color));
  pen.setWidth(FPen.Width);
  // A flat cap ends the line at its end points; the toolkit's default square cap would lengthen it
  // by half the pen width at both ends.
  pen.setCapStyle(Qt::FlatCap);
  FPainter->setPen(pen);
  DrawLine(*FPainter, x1, y1, x2, y2);
}

void TPCanvas::DrawVertLine(int x, int y, int length) { Line(x, y, x, y + length); }

void TPCanvas::DrawHorzLine(int x, int y, int length) { Line(x, y, x + length, y); }

// The pen is centred on its path, so the path is moved by half the pen width to keep the stroke
// from spilling over x. penWidth serves this shift alone: the thickness drawn is that of FPen, to
// be set beforehand with SetPenWidthUnits.
void TPCanvas::DrawVertLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) {
  const qint64 half = RoundHalfEven(penWidth / 2.0);
  Line(UnitsToPixelsX(x + half), UnitsToPixelsY(y + half), UnitsToPixelsX(x + half),
       UnitsToPixelsY(y + length + half));
}

void TPCanvas::DrawHorzLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) {
  const qint64 half = RoundHalfEven(penWidth / 2.0);
  Line(UnitsToPixelsX(x + half), UnitsToPixelsY(y + half), UnitsToPixelsX(x + length + half),
       UnitsToPixelsY(y + half));
}

void TPCanvas::SetPenWidthUnits(qint64 width) {
  FPen.Width = UnitsToPixelsX(width);
  // A thin pen must not vanish: 100 units at 96 ppi are 0.04 pixels, which rounds to 0.
  if (FPen.Width == 0) FPen.Width = 1;
}

// Style 1 is an even grey and leaves the brush solid in that colour. Styles 2 and 4 run from top
// to bottom, 3 and 5 from left to right; 2 and 3 begin dark, 4 and 5 begin light. Other values
// draw nothing.
void TPCanvas::FillShadedRect(int x, int y, int width, int height, quint8 style) {
  constexpr TColor kDark = 0xC6C6C6, kLight = 0xF6F6F6;
  switch (style) {
    case 1:
      FBrush.Style = TBrushStyle::bsSolid;
      FBrush.Color = 0xD6D6D6;
      FillRect(TRect{x, y, x + width, y + height});
      return;
    case 2:
    case 4:
      if (FPainter)
        DrawVerticalGradient(*FPainter, x, y, x + width, y + height, style == 2 ? kDark : kLight,
                             style == 2 ? kLight : kDark);
      return;
    case 3:
    case 5:
      if (FPainter)
        DrawHorizontalGradient(*FPainter, x, y, x + width, y + height, style == 3 ? kDark : kLight,
                               style == 3 ? kLight : kDark);
      return;
    default:
      return;
  }
}

// Draws count boxes even if the text is shorter, and ignores characters beyond count. Positions
// advance in print units and are converted box by box, so rounding errors do not add up along the
// row.
void TPCanvas::DrawCharBoxes(int count, const QString& text, qint64 x, qint64 y, qint64 boxWidth,
                             qint64 boxHeight, qint64 gap, bool textOnly) {
  for (int k = 1; k <= count; ++k) {
    const QString character = k <= text.size() ? QString(text.at(k - 1)) : QStringLiteral(" ");
    const TRect box = RectToDevice(TUnitsRect{x, y, x + boxWidth, y + boxHeight});
    if (!textOnly && FPainter) {
      QPen pen(ColorToQColor(FPen.Color));
      pen.setWidth(FPen.Width);
      FPainter->setPen(pen);
      if (FBrush.Style == TBrushStyle::bsClear)
        FPainter->setBrush(Qt::NoBrush);
      else
        FPainter->setBrush(ColorToQColor(FBrush.Color));
      // drawRect strokes one pixel past the width and height it is given, so both are reduced by 1
      // to stay within the box.
      FPainter->drawRect(box.Left, box.Top, box.Width() - 1, box.Height() - 1);
    }
    DrawText(box, character, THorizontalAlign::haCenter, TVerticalAlign::vaTop);
    x += boxWidth + gap;
  }
}

// Cells are open at the top: a base line with a tick of 20000 units, 2 mm, at either end. The
// character gets a square of side cellWidth standing on the base line; the cell height is not
// used.
void TPCanvas::DrawCharComb(int count, const QString& text, qint64 x, qint64 baseY,
                            qint64 cellWidth, qint64, qint64 gap, bool textOnly) {
  constexpr qint64 kTick = 20000;
  for (int k = 1; k <= count; ++k) {
    if (!textOnly) {
      Line(UnitsToPixelsX(x), UnitsToPixelsY(baseY), UnitsToPixelsX(x),
           UnitsToPixelsY(baseY - kTick));
      Line(UnitsToPixelsX(x), UnitsToPixelsY(baseY), UnitsToPixelsX(x + cellWidth),
           UnitsToPixelsY(baseY));
      Line(UnitsToPixelsX(x + cellWidth), UnitsToPixelsY(baseY), UnitsToPixelsX(x + cellWidth),
           UnitsToPixelsY(baseY - kTick));
    }
    const QString character = k <= text.size() ? QString(text.at(k - 1)) : QStringLiteral(" ");
    DrawText(RectToDevice(TUnitsRect{x, baseY - cellWidth, x + cellWidth, baseY}), character,
             THorizontalAlign::haCenter, TVerticalAlign::vaTop);
    x += cellWidth + gap;
  }
}

// Position and size are in pixels but pen widths in print units, so a resolution is needed.
// DrawFrameSides gives two strings of side letters, the second possibly empty, and its sides are
// drawn with the second pen width. The pen is left black and at the first width.
void TPCanvas::DrawFrame(int x, int y, int width, int height, quint8 sides, qint64 penWidth,
                         qint64 secondPenWidth) {
  SetPenWidthUnits(penWidth);
  FPen.Color = clBlack;
  auto drawSides = [&](const char* letters) {
    for (const char* side = letters; *side; ++side) {
      switch (*side) {
        case 'L':
          DrawVertLine(x, y, height);
          break;
        case 'R':
          DrawVertLine(x + width, y, height);
          break;
        case 'T':
          DrawHorzLine(x, y, width);
          break;
        case 'B':
          DrawHorzLine(x, y + height, width);
          break;
      }
    }
  };
  const TFrameSides chosen = DrawFrameSides(sides);
  drawSides(chosen.first);
  if (*chosen.second) {
    SetPenWidthUnits(secondPenWidth);
    drawSides(chosen.second);
    SetPenWidthUnits(penWidth);
  }
}

void TPCanvas::DrawCross(int x, int y, int width, int height) {
  Line(x, y, x + width, y + height);
  Line(x, y + height, x + width, y);
}

void TPCanvas::FillRect(const TRect& rect) {
  if (!FPainter || FBrush.Style == TBrushStyle::bsClear) return;
  FPainter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                     ColorToQColor(FBrush.Color));
}

// At 1200 ppi, 2500 units are 11.81 and become 12 pixels.
int TPCanvas::UnitsToPixelsX(qint64 value) {
  if (FPixelsPerInch <= 0) NoResolution();
  return static_cast<int>(
      RoundHalfEven(static_cast<double>(FPixelsPerInch * value) / kUnitsPerInch));
}

int TPCanvas::UnitsToPixelsY(qint64 value) { return UnitsToPixelsX(value); }

// A ppi of 0 means the surface's own resolution. The result is a whole number despite its type:
// one pixel at 96 ppi is 2645.83 units and gives 2646, which UnitsToPixelsX turns back into 1.
double TPCanvas::PixelsToUnitsX(int value, int ppi) {
  const int resolution = ppi != 0 ? ppi : FPixelsPerInch;
  if (resolution <= 0) NoResolution();
  return static_cast<double>(RoundHalfEven(value * 25.4 / resolution * 10000));
}

double TPCanvas::PixelsToUnitsY(int value, int ppi) { return PixelsToUnitsX(value, ppi); }

TVirtualCanvas::TVirtualCanvas() : FImage(std::make_unique<QImage>(16, 16, QImage::Format_RGB32)) {
  // 1200 / 0.0254 is 47244.09, rounded to 47244. The picture gets it before the painter opens, so
  // that the device reports the same resolution as the surface.
  constexpr int kDotsPerMeter = static_cast<int>(kResolution / 0.0254 + 0.5);
  FImage->setDotsPerMeterX(kDotsPerMeter);
  FImage->setDotsPerMeterY(kDotsPerMeter);
  FImage->fill(Qt::white);
  FOwnPainter = std::make_unique<QPainter>(FImage.get());
  SetPainter(FOwnPainter.get());
  SetResolution(kResolution);
}

// The base class outlives this class's members, so its pointer is cleared first. The painter has
// to end while its picture still exists.
TVirtualCanvas::~TVirtualCanvas() {
  SetPainter(nullptr);
  FOwnPainter->end();
}
