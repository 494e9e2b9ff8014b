/*
 * Forwards value drawing and text measuring to a print canvas, translating rectangles between Qt's
 * form and the canvas's own. Plain text is aligned here, while rich text passes its alignment on
 * to the canvas. Without a canvas, drawing does nothing and the queries answer zero, false or an
 * empty rectangle.
 */
#include "print/PrintValueCanvas.h"

TPrintValueCanvas::TPrintValueCanvas(TPCanvasAbstract* canvas, TPCanvasAbstract* measuring,
                                     THorizontalAlign align)
    : FCanvas(canvas), FMeasuring(measuring), FAlign(align) {}

void TPrintValueCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  if (!FCanvas) return;
  // Every alignment but haNone replaces the caller's x; y is kept.
  switch (FAlign) {
    case THorizontalAlign::haNone:
      break;
    // As rich text places its lines in a printed cell: flush with the edge.
    case THorizontalAlign::haCenter:
      // In a rectangle from 10 with width 100, a text 40 wide starts at 40, or at 70 when
      // right-aligned. A wider text starts left of the rectangle.
      x = rect.left() + (rect.width() - FCanvas->TextWidth(text)) / 2;
      break;
    case THorizontalAlign::haRight:
      x = rect.left() + rect.width() - FCanvas->TextWidth(text);
      break;
    default:
      x = rect.left();
      break;
  }
  // QRect counts its right and bottom pixels as inside: left 10 with width 100 has right() 109,
  // and 110 is passed on.
  FCanvas->TextRect(TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, x, y,
                    text);
}

int TPrintValueCanvas::GetTextWidth(const QString& text) {
  return FCanvas ? FCanvas->TextWidth(text) : 0;
}

int TPrintValueCanvas::GetMaxLineWidth(const QString& text) {
  return FCanvas ? FCanvas->GetMaxLineWidth(text) : 0;
}

int TPrintValueCanvas::GetMaxWordWidth(const QString& text) {
  return FCanvas ? FCanvas->GetMaxWordWidth(text) : 0;
}

bool TPrintValueCanvas::IsBold() { return FCanvas && (FCanvas->GetFontStyle() & fsBold); }

void TPrintValueCanvas::SetBold(bool bold) {
  if (!FCanvas) return;
  // The current style is changed rather than replaced, so its other flags survive.
  TFontStyles style = FCanvas->GetFontStyle();
  if (bold)
    style |= fsBold;
  else
    style &= ~fsBold;
  FCanvas->SetFontStyle(style);
}

void TPrintValueCanvas::DrawRichTextUnits(const TUnitRect& rect, const QString& text,
                                          IValueCanvas* measuring, THorizontalAlign horizontalAlign,
                                          TVerticalAlign verticalAlign) {
  if (!FCanvas) return;
  TPCanvasAbstract* measure = FMeasuring;
  // A measuring canvas of this class takes precedence over the one from the constructor; null or
  // another kind leaves that one in use.
  if (auto* other = dynamic_cast<TPrintValueCanvas*>(measuring)) measure = other->Canvas();
  FCanvas->DrawRichTextUnits(TUnitsRect{rect.Left, rect.Top, rect.Right, rect.Bottom}, text,
                             horizontalAlign, verticalAlign, measure);
}

QRect TPrintValueCanvas::DeviceRect(const TUnitsRect& rect) const {
  if (!FCanvas) return QRect();
  const TRect device = FCanvas->RectToDevice(rect);
  return QRect(device.Left, device.Top, device.Width(), device.Height());
}
