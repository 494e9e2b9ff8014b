#pragma once
// The drawing surface of a PDF document: the print manager draws report pages into it with the
// operations it uses for the printer and the preview. The document itself is Qt's PDF writer;
// the canvas opens its pages one after another and draws through a painter on the current one.

#include <memory>

#include "drawing/PCanvas.h"

class QPainter;
class QPdfWriter;

class TPdfCanvas : public TPCanvas {
public:
  // Draws on the writer's first page at the writer's resolution; the writer stays the caller's
  // and must outlive the canvas.
  explicit TPdfCanvas(QPdfWriter* document);
  ~TPdfCanvas() override;

  void NewPage();
  // Ends the document; nothing is drawn afterwards.
  void Finish();
  // The gradients as lines, one a device pixel, from one grey to the other: the PDF page keeps
  // them as lines exactly as they print.
  void FillShadedRect(int x, int y, int width, int height, quint8 style) override;

protected:
  // Only for surfaces that draw elsewhere (tests record the lines).
  TPdfCanvas();

private:
  QPdfWriter* FDocument = nullptr;
  std::unique_ptr<QPainter> FPagePainter;
};
