#pragma once
// The preview's drawing surface: the program's canvas at 96 pixels per inch, bound in turn to
// the painter of each page being painted. All drawing is the canvas's own.

#include "drawing/PCanvas.h"
#include "print/PrintManager.h"

class TPreviewCanvasAbs : public TPCanvas {
public:
  static constexpr int kPixelsPerInch = 96;
  // Bound to nothing yet.
  TPreviewCanvasAbs();
  // Binds the painter of the page being painted (nullptr: none).
  void SetCanvas(QPainter* canvas);
};

class TPreviewCanvasGraph : public TPreviewCanvasAbs {
public:
  TPreviewCanvasGraph() = default;
};

// The preview's surfaces set on a print manager, and the report laid out on them, for as long
// as this lives; the manager's earlier surfaces come back after.
class TPreviewLayout {
public:
  explicit TPreviewLayout(TPrintManager* manager);
  TPreviewCanvasGraph* Canvas() { return &FCanvas; }

private:
  TPreviewCanvasGraph FCanvas;
  TVirtualCanvas FMeasuring;
  TPrintCanvasScope FScope;
};
