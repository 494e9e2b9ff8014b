/*
 * Supplies the part of the drawing surface that is the same for every device, built on the virtual
 * pixel operations. Methods in print units convert their arguments to pixels, call the pixel
 * version and convert measured results back. Wrapping, rich text and most measuring go to
 * TPTextUtils with this surface as an argument, so the font must be set before anything is
 * measured or drawn. Captions with values are split into boxes that pass through DrawRichTextUnits
 * and DrawRichText.
 */
#include "drawing/CanvasAbstract.h"

#include <algorithm>

#include "drawing/Graphics.h"
#include "drawing/TextUtils.h"

// Writes into the surface's own font object, which GetFont returns by reference, so the device
// font keeps its identity and only these four properties change.
void TPCanvasAbstract::SetFont(const TPFont& font) {
  TPFont& device = GetFont();
  device.Size = font.Size;
  device.Color = font.Color;
  device.Style = font.Style;
  device.Name = font.Name;
}

void TPCanvasAbstract::WrapText(const TRect& rect, const QString& text, QString& lines,
                                int& height) {
  TPTextUtils::WrapText(*this, rect, text, height, lines);
}

void TPCanvasAbstract::PushBrush(TColor color, TBrushStyle style) {
  TPBrush& brush = GetBrush();
  FSavedBrushColor = brush.Color;
  FSavedBrushStyle = brush.Style;
  brush.Color = color;
  brush.Style = style;
}

// The saved brush is not cleared, so a second pop restores the same one again; a pop before any
// push gives solid white.
void TPCanvasAbstract::PopBrush() {
  TPBrush& brush = GetBrush();
  brush.Color = FSavedBrushColor;
  brush.Style = FSavedBrushStyle;
}

void TPCanvasAbstract::SetFontStyle(TFontStyles style) {
  if (GetFont().Style != style) GetFont().Style = style;
}

// Each edge is converted by itself, so rectangles that share an edge in units share it in pixels
// too. The pixel width can therefore differ by one from the converted width.
TRect TPCanvasAbstract::RectToDevice(const TUnitsRect& rect) {
  return TRect{UnitsToPixelsX(rect.Left), UnitsToPixelsY(rect.Top), UnitsToPixelsX(rect.Right),
               UnitsToPixelsY(rect.Bottom)};
}

void TPCanvasAbstract::WrapTextUnits(const TUnitsRect& rect, const QString& text, QString& lines,
                                     qint64& height) {
  int pixels = 0;
  WrapText(RectToDevice(rect), text, lines, pixels);
  // PixelsToUnitsY already gives a whole value, so this turns it into an integer without a further
  // loss. At 254 ppi, 37 pixels become 37000 units.
  height = RoundHalfEven(PixelsToUnitsY(pixels));
}

int TPCanvasAbstract::GetMaxLineWidth(const QString& text) {
  return TPTextUtils::GetMaxLineWidth(*this, text);
}

qint64 TPCanvasAbstract::GetMaxLineWidthUnits(const QString& text) {
  return RoundHalfEven(PixelsToUnitsX(GetMaxLineWidth(text)));
}

int TPCanvasAbstract::GetMaxWordWidth(const QString& text) {
  return TPTextUtils::GetMaxWordWidth(*this, text);
}

qint64 TPCanvasAbstract::GetTextWidthUnits(const QString& text) {
  return RoundHalfEven(PixelsToUnitsX(TextWidth(text)));
}

qint64 TPCanvasAbstract::GetTextHeightUnits(const QString& text) {
  return RoundHalfEven(PixelsToUnitsY(TextHeight(text)));
}

int TPCanvasAbstract::GetTextHeightForWidth(int width, const QString& text) {
  return TPTextUtils::GetTextHeightForWidth(*this, width, text);
}

qint64 TPCanvasAbstract::GetTextHeightForWidthUnits(const QString& text, qint64 width) {
  // The width is rounded to whole pixels before wrapping, so line breaks follow the pixel width,
  // not the exact units.
  return RoundHalfEven(PixelsToUnitsY(GetTextHeightForWidth(UnitsToPixelsX(width), text)));
}

int TPCanvasAbstract::GetRichTextWidth(const QString& text) {
  return TPTextUtils::GetRichTextWidth(*this, text);
}

void TPCanvasAbstract::TextOutUnits(const QString& text, TPCanvasAbstract*, qint64 x, qint64 y) {
  TextOut(UnitsToPixelsX(x), UnitsToPixelsY(y), text);
}

// Draws with the pen as it stands, while DrawHorzLineUnits takes a pen width. The length is
// converted apart from x, so the end can lie a pixel away from the converted x + length.
void TPCanvasAbstract::HorizontalLineUnits(qint64 x, qint64 y, qint64 length) {
  DrawHorzLine(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(length));
}

void TPCanvasAbstract::FillShadedRectUnits(quint8 style, qint64 x, qint64 y, qint64 width,
                                           qint64 height) {
  FillShadedRect(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width),
                 UnitsToPixelsY(height), style);
}

void TPCanvasAbstract::DrawFrameUnits(quint8 sides, qint64 x, qint64 y, qint64 width, qint64 height,
                                      qint64 penWidth, qint64 secondPenWidth) {
  // Only the geometry becomes pixels; both pen widths are passed on exactly as given.
  DrawFrame(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(height),
            sides, penWidth, secondPenWidth);
}

void TPCanvasAbstract::DrawCrossUnits(qint64 x, qint64 y, qint64 width, qint64 height) {
  DrawCross(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(height));
}

void TPCanvasAbstract::DrawRichText(const TRect& rect, const QString& text, THorizontalAlign hAlign,
                                    TVerticalAlign vAlign, TPCanvasAbstract* measureCanvas) {
  TPTextUtils::DrawRichText(*this, rect, text, hAlign, vAlign, measureCanvas);
}

void TPCanvasAbstract::DrawRichTextUnits(const TUnitsRect& rect, const QString& text,
                                         THorizontalAlign hAlign, TVerticalAlign vAlign,
                                         TPCanvasAbstract* measureCanvas) {
  // The rectangle ends up in pixels of the measuring surface, so the same measureCanvas must be
  // handed on to DrawRichText with it.
  TPCanvasAbstract& measure = measureCanvas ? *measureCanvas : *this;
  // At 254 ppi a pixel is 1000 units: a box from 600 to 1400 has both edges at pixel 1 and so no
  // width, though its 800 units round to one pixel. The maximum below moves Right to 2.
  TRect device = measure.RectToDevice(rect);
  // At least the width the layout measured the text in (a box at the origin): the two edges
  // rounded apart can lose a pixel, and a word that fitted would break and lose its last
  // letters to the box's height.
  device.Right =
      std::max(device.Right, device.Left + measure.UnitsToPixelsX(rect.Right - rect.Left));
  DrawRichText(device, text, hAlign, vAlign, measureCanvas);
}

void TPCanvasAbstract::DrawCaptionAndTextUnits(const TUnitsRect& rect, const QString& caption,
                                               const QString& value,
                                               TPCanvasAbstract* measureCanvas,
                                               THorizontalAlign hAlign, TVerticalAlign vAlign) {
  // The space is measured with the caption but not drawn in the split case; it leaves the gap
  // before the value when the text is left-aligned.
  const QString captionText = caption + u' ';
  const qint64 captionWidth = GetTextWidthUnits(captionText);
  // In a box from 0 to 50000, a caption of 12000 gets 0 to 12000 and the value 12000 to 50000. A
  // caption of 50000 or more leaves the value no room, so both flow as one text over the whole
  // box.
  if (captionWidth >= rect.Right - rect.Left) {
    DrawRichTextUnits(rect, captionText + value, hAlign, vAlign, measureCanvas);
    return;
  }
  DrawRichTextUnits(TUnitsRect{rect.Left, rect.Top, rect.Left + captionWidth, rect.Bottom}, caption,
                    hAlign, vAlign, measureCanvas);
  DrawRichTextUnits(TUnitsRect{rect.Left + captionWidth, rect.Top, rect.Right, rect.Bottom}, value,
                    hAlign, vAlign, measureCanvas);
}

// The code is the index into the table, so entries must keep their positions. Code 17 gives "LR"
// for the first pen and "TB" for the second; code 20 draws nothing with the first pen. The
// returned pointers refer to string literals and stay valid.
TFrameSides DrawFrameSides(quint8 sides) {
  static constexpr TFrameSides kSides[] = {
      {"", ""},     {"", ""},     {"LTRB", ""}, {"LTR", ""}, {"LRB", ""}, {"LTB", ""},
      {"TRB", ""},  {"TB", ""},   {"LR", ""},   {"LT", ""},  {"RB", ""},  {"TR", ""},
      {"LB", ""},   {"T", ""},    {"B", ""},    {"L", ""},   {"R", ""},   {"LR", "TB"},
      {"LRT", "B"}, {"LRB", "T"}, {"", "TB"},   {"LT", "RB"}};
  if (sides >= std::size(kSides)) return {"", ""};
  return kSides[sides];
}
