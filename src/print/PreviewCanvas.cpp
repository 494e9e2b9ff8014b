/*
 * Keeps the preview at its fixed resolution whenever a painter is bound, and lays the report out
 * on it.
 */
#include "print/PreviewCanvas.h"

TPreviewCanvasAbs::TPreviewCanvasAbs() : TPCanvas(nullptr) { SetResolution(kPixelsPerInch); }

void TPreviewCanvasAbs::SetCanvas(QPainter* canvas) {
  SetPainter(canvas);
  SetResolution(kPixelsPerInch);
}

TPreviewLayout::TPreviewLayout(TPrintManager* manager) : FScope(manager, &FCanvas, &FMeasuring) {
  manager->LayoutPages();
}
