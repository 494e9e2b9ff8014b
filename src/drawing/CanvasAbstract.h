#pragma once
// The one drawing surface through which the program's controls, grid cells, field values, the
// printer, the preview and the PDF writer draw text and print geometry. Reports are measured on
// one surface (the 1200 ppi measuring canvas) and drawn on another, so every surface must follow
// this contract exactly.
//
// Two coordinate systems: device pixels (int) and print units (qint64, 1/10000 mm; one inch is
// 254000 units). Operations whose name ends in Units take or return print units. Rounding goes
// to the nearest whole number with halves to the even neighbour.
//
// Horizontal alignment codes: 0 and 1 left, 2 centre, 3 right, 4 justify; others left.
// Vertical: 0 top, 1 centre, 2 bottom; others top.

#include <QtCore/QString>
#include <QtGui/QImage>

#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "foundation/libGlobalType.h"
#include "platform/PObject.h"

enum class TBrushStyle : quint8 { bsSolid = 0, bsClear = 1 };

struct TPBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPPen {
  TColor Color = clBlack;
  int Width = 1;
};

// A rectangle as the window library writes it: Right and Bottom lie just outside.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TUnitsRect {
  qint64 Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Separates the lines of a wrapped text; a line that ended a paragraph ends with CR before it.
constexpr QChar kLineMark = QChar(14);

class TPCanvasAbstract : public TPObject {
public:
  virtual TPBrush& GetBrush() = 0;
  virtual TPFont& GetFont() = 0;
  virtual TPPen& GetPen() = 0;
  // Text with a transparent background, its cell's top-left corner at (x, y).
  virtual void TextOut(int x, int y, const QString& text) = 0;
  // The same; reserved has no meaning and is ignored.
  virtual void TextOut(int x, int y, const QString& text, int reserved) = 0;
  // Plain wrapped text in the rectangle; tags are not interpreted.
  virtual void DrawText(const TRect& rect, const QString& text, THorizontalAlign hAlign,
                        TVerticalAlign vAlign) = 0;
  // Text at (x, y) clipped to the rectangle, transparent background.
  virtual void TextRect(const TRect& rect, int x, int y, const QString& text) = 0;
  virtual int TextWidth(const QString& text) = 0;
  // The font's height plus the surface's line spacing.
  virtual int TextHeight(const QString& text) = 0;
  // The widest line of a wrapped text (lines separated by kLineMark; a trailing CR not measured).
  virtual int GetMaxSegmentWidth(const QString& lines) = 0;
  // The caption, a space and the value: side by side when the caption leaves room.
  virtual void DrawCaptionAndText(const TRect& rect, const QString& caption, const QString& value,
                                  THorizontalAlign hAlign, TVerticalAlign vAlign) = 0;
  virtual void StretchDrawUnits(const TUnitsRect& rect, const QImage& graphic) = 0;
  virtual void DrawVertLine(int x, int y, int length) = 0;
  virtual void DrawHorzLine(int x, int y, int length) = 0;
  // Lines shifted right and down by half the pen width; the pen is not changed.
  virtual void DrawVertLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) = 0;
  virtual void DrawHorzLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) = 0;
  // At least one pixel.
  virtual void SetPenWidthUnits(qint64 width) = 0;
  // 0 nothing, 1 solid $D6D6D6 (the brush stays so), 2..5 gradients between $C6C6C6 and $F6F6F6
  // (vertical down, horizontal right, vertical up, horizontal left); others nothing.
  virtual void FillShadedRect(int x, int y, int width, int height, quint8 style) = 0;
  // Tax-form fields: one character per box, or per cell of a comb on the base line.
  virtual void DrawCharBoxes(int count, const QString& text, qint64 x, qint64 y, qint64 boxWidth,
                             qint64 boxHeight, qint64 gap, bool textOnly) = 0;
  virtual void DrawCharComb(int count, const QString& text, qint64 x, qint64 baseY,
                            qint64 cellWidth, qint64 cellHeight, qint64 gap, bool textOnly) = 0;
  // A black frame whose sides the code chooses (see DrawFrameSides).
  virtual void DrawFrame(int x, int y, int width, int height, quint8 sides, qint64 penWidth,
                         qint64 secondPenWidth) = 0;
  virtual void DrawCross(int x, int y, int width, int height) = 0;
  virtual void FillRect(const TRect& rect) = 0;
  // Round(ppi × value / 254000). A surface without a resolution raises PException.
  virtual int UnitsToPixelsX(qint64 value) = 0;
  virtual int UnitsToPixelsY(qint64 value) = 0;
  // Round(value × 25.4 / ppi × 10000) as a whole floating value; ppi 0 means the surface's.
  virtual double PixelsToUnitsX(int value, int ppi = 0) = 0;
  virtual double PixelsToUnitsY(int value, int ppi = 0) = 0;

  // Copies size, colour, style and name into the device font.
  virtual void SetFont(const TPFont& font);
  // TPTextUtils::WrapText on this surface.
  virtual void WrapText(const TRect& rect, const QString& text, QString& lines, int& height);

  // One level of saved brush (a second push overwrites the first).
  void PushBrush(TColor color, TBrushStyle style);
  void PopBrush();
  TFontStyles GetFontStyle() { return GetFont().Style; }
  void SetFontStyle(TFontStyles style);
  TRect RectToDevice(const TUnitsRect& rect);
  void WrapTextUnits(const TUnitsRect& rect, const QString& text, QString& lines, qint64& height);
  int GetMaxLineWidth(const QString& text);
  qint64 GetMaxLineWidthUnits(const QString& text);
  int GetMaxWordWidth(const QString& text);
  qint64 GetTextWidthUnits(const QString& text);
  qint64 GetTextHeightUnits(const QString& text);
  int GetTextHeightForWidth(int width, const QString& text);
  qint64 GetTextHeightForWidthUnits(const QString& text, qint64 width);
  int GetRichTextWidth(const QString& text);
  // measureCanvas is accepted and not used.
  void TextOutUnits(const QString& text, TPCanvasAbstract* measureCanvas, qint64 x, qint64 y);
  void HorizontalLineUnits(qint64 x, qint64 y, qint64 length);
  void FillShadedRectUnits(quint8 style, qint64 x, qint64 y, qint64 width, qint64 height);
  void DrawFrameUnits(quint8 sides, qint64 x, qint64 y, qint64 width, qint64 height,
                      qint64 penWidth, qint64 secondPenWidth);
  void DrawCrossUnits(qint64 x, qint64 y, qint64 width, qint64 height);
  void DrawRichText(const TRect& rect, const QString& text, THorizontalAlign hAlign,
                    TVerticalAlign vAlign, TPCanvasAbstract* measureCanvas);
  // The rectangle converted on the measuring surface when one is given, else on this one.
  void DrawRichTextUnits(const TUnitsRect& rect, const QString& text, THorizontalAlign hAlign,
                         TVerticalAlign vAlign, TPCanvasAbstract* measureCanvas);
  void DrawCaptionAndTextUnits(const TUnitsRect& rect, const QString& caption, const QString& value,
                               TPCanvasAbstract* measureCanvas, THorizontalAlign hAlign,
                               TVerticalAlign vAlign);

private:
  TColor FSavedBrushColor = clWhite;
  TBrushStyle FSavedBrushStyle = TBrushStyle::bsSolid;
};

// The sides DrawFrame draws for a code: first with the pen width, then (after "then") with the
// second pen width. Letters L, T, R, B in drawing order; both empty for codes 0, 1 and above 21.
struct TFrameSides {
  const char* first;
  const char* second;
};
TFrameSides DrawFrameSides(quint8 sides);
