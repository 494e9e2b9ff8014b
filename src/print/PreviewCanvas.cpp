#include "print/PreviewCanvas.h"

#include "print/PrintManager.h"

TPreviewCanvasAbs::TPreviewCanvasAbs() : TPCanvas(nullptr) { SetResolution(kPixelsPerInch); }

void TPreviewCanvasAbs::SetCanvas(QPainter* canvas) {
  SetPainter(canvas);
  SetResolution(kPixelsPerInch);
}

TPreviewLayout::TPreviewLayout(TPrintManager* manager) : FManager(manager) {
  FManager->SetCanvases(&FCanvas, &FMeasuring);
  try {
    FManager->LayoutPages();
  } catch (...) {
    FManager->RestoreCanvases();
    throw;
  }
}

TPreviewLayout::~TPreviewLayout() { FManager->RestoreCanvases(); }
