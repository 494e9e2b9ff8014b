/*
 * Takes a horizontal line from its definition to the page: the definition may replace the default
 * height and pen, placement turns the line into one page piece, and that piece reads the pen back
 * when drawn.
 */
#include "print/LineObjects.h"

#include "datamodel/LayoutTablesPrint.h"
#include "drawing/PCanvas.h"

void TPrintLineObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (!row) return;
  if (row->MinHeight != 0) FHeight = MillimetresToUnits(row->MinHeight);
  if (row->PenWidth != 0) FPenWidth = MillimetresToUnits(row->PenWidth);
}

void TPrintLineObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  done = true;
  if (!IsVisible()) return;
  // Too little room leaves done false with nothing added; a positioned line skips this test.
  if (!positioned && FHeight > page->RemainingHeight) {
    done = false;
    return;
  }
  AddPiece(page, CreatePageObject(page), positioned);
}

std::unique_ptr<TPageObjectAbs> TPrintLineObject::CreatePageObject(TPage* page) {
  auto piece = std::make_unique<TPageLineObject>(this, page);
  piece->Height = FHeight;
  piece->Width = FWidth;
  piece->FrameKind = 0;
  return piece;
}

void TPageLineObject::Draw(qint64 left, qint64 top) {
  Left = left;
  Top = top;
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  auto* line = dynamic_cast<TPrintLineObject*>(PrintObject);
  if (!target || !line) return;
  const qint64 pen = line->PenWidth();
  // Centres the pen in the height: 20000 with a pen of 4000 starts 8000 below top.
  const qint64 y = top + (Height - pen) / 2;
  target->SetPenWidthUnits(pen);
  if (line->BackgroundStyle() != 0)
    target->FillShadedRectUnits(line->BackgroundStyle(), left, y, Width, pen);
  else
    target->HorizontalLineUnits(left, y, Width);
}
