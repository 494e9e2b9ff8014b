#pragma once
// The one implementation of the drawing surface: every operation carried out with a painter on
// the device it is given (the screen surfaces of controls, and the printer, preview and PDF
// surfaces of the print engine, which only attach their painter and set the resolution), and
// the 1200 ppi measuring surface on which reports are laid out before they are drawn anywhere.

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <memory>

#include "drawing/CanvasAbstract.h"

class TPCanvas : public TPCanvasAbstract {
public:
  // Zoom 100, line spacing 0, no resolution. The painter (not owned) may be nullptr: the surface
  // then measures at the screen's resolution and draws nothing until one is attached.
  explicit TPCanvas(QPainter* painter = nullptr);

  // The resolution of the conversions; fonts are sized for it from then on.
  void SetResolution(int ppi) { FPixelsPerInch = ppi; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Percent; scales the coordinates of TextOut only.
  void SetZoom(int zoom) { FZoom = zoom; }
  int Zoom() const { return FZoom; }
  // Print units added (converted) to every TextHeight.
  void SetLineSpacing(qint64 units) { FLineSpacing = units; }
  qint64 LineSpacing() const { return FLineSpacing; }
  QPainter* Painter() const { return FPainter; }
  void SetPainter(QPainter* painter) { FPainter = painter; }
  // The toolkit font the surface measures and writes with now.
  QFont DeviceFont() const;

  TPBrush& GetBrush() override { return FBrush; }
  TPFont& GetFont() override { return FFont; }
  TPPen& GetPen() override { return FPen; }
  void TextOut(int x, int y, const QString& text) override;
  void TextOut(int x, int y, const QString& text, int reserved) override;
  void DrawText(const TRect& rect, const QString& text, THorizontalAlign hAlign,
                TVerticalAlign vAlign) override;
  // A text broken into the lines DrawText writes within a rectangle, kept by a caller that writes
  // the same text again.
  struct TTextLines {
    QStringList lines;
    int height = 0;
    int lineHeight = 0;
  };
  TTextLines BreakText(const TRect& rect, const QString& text);
  void DrawTextLines(const TRect& rect, const TTextLines& text, THorizontalAlign hAlign,
                     TVerticalAlign vAlign);
  void TextRect(const TRect& rect, int x, int y, const QString& text) override;
  int TextWidth(const QString& text) override;
  int TextHeight(const QString& text) override;
  int GetMaxSegmentWidth(const QString& lines) override;
  void DrawCaptionAndText(const TRect& rect, const QString& caption, const QString& value,
                          THorizontalAlign hAlign, TVerticalAlign vAlign) override;
  void StretchDrawUnits(const TUnitsRect& rect, const QImage& graphic) override;
  void DrawVertLine(int x, int y, int length) override;
  void DrawHorzLine(int x, int y, int length) override;
  void DrawVertLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) override;
  void DrawHorzLineUnits(qint64 x, qint64 y, qint64 length, qint64 penWidth) override;
  void SetPenWidthUnits(qint64 width) override;
  void FillShadedRect(int x, int y, int width, int height, quint8 style) override;
  void DrawCharBoxes(int count, const QString& text, qint64 x, qint64 y, qint64 boxWidth,
                     qint64 boxHeight, qint64 gap, bool textOnly) override;
  void DrawCharComb(int count, const QString& text, qint64 x, qint64 baseY, qint64 cellWidth,
                    qint64 cellHeight, qint64 gap, bool textOnly) override;
  void DrawFrame(int x, int y, int width, int height, quint8 sides, qint64 penWidth,
                 qint64 secondPenWidth) override;
  void DrawCross(int x, int y, int width, int height) override;
  void FillRect(const TRect& rect) override;
  int UnitsToPixelsX(qint64 value) override;
  int UnitsToPixelsY(qint64 value) override;
  double PixelsToUnitsX(int value, int ppi = 0) override;
  double PixelsToUnitsY(int value, int ppi = 0) override;

protected:
  // A line from one device point to another with the current pen.
  virtual void Line(int x1, int y1, int x2, int y2);
  int ZoomCoordinate(int value) const;

private:
  int FontResolution() const;
  // The toolkit font and its metrics, made again only when the font or the resolution changed:
  // reports measure hundreds of thousands of words.
  const QFontMetricsF& DeviceMetrics() const;
  QPainter* FPainter;
  int FPixelsPerInch = 0;
  int FZoom = 100;
  qint64 FLineSpacing = 0;
  TPBrush FBrush;
  TPFont FFont;
  TPPen FPen;
  mutable TPFont FMeasuredFont;
  mutable int FMeasuredResolution = -1;
  mutable QFont FMeasuredDeviceFont;
  mutable std::unique_ptr<QFontMetricsF> FMetrics;
};

// The measuring surface: 1200 pixels per inch over a small picture of its own, never shown.
class TVirtualCanvas : public TPCanvas {
public:
  static constexpr int kResolution = 1200;
  TVirtualCanvas();
  ~TVirtualCanvas() override;

private:
  std::unique_ptr<QImage> FImage;
  std::unique_ptr<QPainter> FOwnPainter;
};
