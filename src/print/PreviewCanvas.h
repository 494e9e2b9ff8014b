#pragma once
// The preview's drawing surface: the program's canvas at 96 pixels per inch, bound in turn to
// the painter of each page being painted. All drawing is the canvas's own.

#include "drawing/PCanvas.h"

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

class TPrintManager;

// The preview's surfaces set on a print manager, and the report laid out on them, for as long
// as this lives; the manager's earlier surfaces come back after.
class TPreviewLayout {
public:
  explicit TPreviewLayout(TPrintManager* manager);
  ~TPreviewLayout();
  TPreviewLayout(const TPreviewLayout&) = delete;
  TPreviewLayout& operator=(const TPreviewLayout&) = delete;
  TPreviewCanvasGraph* Canvas() { return &FCanvas; }

private:
  TPrintManager* FManager;
  TPreviewCanvasGraph FCanvas;
  TVirtualCanvas FMeasuring;
};
