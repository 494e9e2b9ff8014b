#pragma once
// A print canvas as values see a drawing surface, so that a printed cell's value paints itself
// there as it does in a grid cell: in the device pixels of the canvas drawn on, each line it
// writes placed by the cell's alignment as rich text places its lines.

#include <QtCore/QRect>
#include <QtCore/QString>

#include "datamodel/DataModelServices.h"
#include "drawing/CanvasAbstract.h"

class TPrintValueCanvas : public IValueCanvas {
public:
  // Neither canvas is owned; the measuring one (may be nullptr) converts rich text's boxes.
  // haNone leaves every line where the value puts it.
  explicit TPrintValueCanvas(TPCanvasAbstract* canvas, TPCanvasAbstract* measuring = nullptr,
                             THorizontalAlign align = THorizontalAlign::haNone);

  void TextRect(const QRect& rect, int x, int y, const QString& text) override;
  int GetTextWidth(const QString& text) override;
  int GetMaxLineWidth(const QString& text) override;
  int GetMaxWordWidth(const QString& text) override;
  bool IsBold() override;
  void SetBold(bool bold) override;
  void DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas* measuring,
                         THorizontalAlign horizontalAlign, TVerticalAlign verticalAlign) override;

  TPCanvasAbstract* Canvas() const { return FCanvas; }
  // The box of a rectangle in print units, in the canvas's device pixels.
  QRect DeviceRect(const TUnitsRect& rect) const;

private:
  TPCanvasAbstract* FCanvas;
  TPCanvasAbstract* FMeasuring;
  THorizontalAlign FAlign;
};
