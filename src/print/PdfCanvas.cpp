/*
 * Draws a report into a PDF writer through a painter that this canvas owns and lends to the base
 * canvas. Construction starts the painter, or throws when it cannot, and Finish ends it, at the
 * latest from the destructor, so the writer must still exist then.
 */
#include "print/PdfCanvas.h"

#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <algorithm>
#include <cmath>

#include "platform/PException.h"

TPdfCanvas::TPdfCanvas(QPdfWriter* document) : FDocument(document) {
  FPagePainter = std::make_unique<QPainter>();
  if (!FPagePainter->begin(FDocument)) {
    FPagePainter.reset();
    throw PException(QStringLiteral("Nie można utworzyć dokumentu PDF"));
  }
  SetPainter(FPagePainter.get());
  SetResolution(FDocument->resolution());
}

TPdfCanvas::TPdfCanvas() = default;

TPdfCanvas::~TPdfCanvas() { Finish(); }

void TPdfCanvas::NewPage() {
  if (FDocument && FPagePainter) FDocument->newPage();
}

// The base canvas lets go of the painter before it is deleted. A second call finds no painter and
// changes nothing, so the destructor may follow an explicit call.
void TPdfCanvas::Finish() {
  if (FPagePainter && FPagePainter->isActive()) FPagePainter->end();
  SetPainter(nullptr);
  FPagePainter.reset();
}

void TPdfCanvas::FillShadedRect(int x, int y, int width, int height, quint8 style) {
  constexpr TColor kLight = 0xF6F6F6, kDark = 0xC6C6C6;
  if (style < 2 || style > 5) {
    TPCanvas::FillShadedRect(x, y, width, height, style);
    return;
  }
  // Styles 2 and 4 change from top to bottom, 3 and 5 from left to right; 2 and 3 start dark.
  const bool horizontalLines = style == 2 || style == 4;
  const TColor first = (style == 2 || style == 3) ? kDark : kLight;
  const TColor last = first == kDark ? kLight : kDark;
  const int extent = horizontalLines ? height : width;
  if (extent < 0) return;
  // One line a pixel of the rectangle; an empty one still shows its first line.
  const int lines = std::max(extent, 1);
  const TPPen saved = GetPen();
  auto channel = [](TColor color, int shift) { return double((color >> shift) & 0xFF); };
  try {
    for (int i = 0; i < lines; ++i) {
      TColor color = 0;
      for (int shift : {0, 8, 16}) {
        const double from = channel(first, shift);
        // From 198 to 246 over 5 lines the step is 12: 198, 210, 222, 234, 246. One line alone
        // would divide by 0.
        const double step = lines == 1 ? 0.0 : (channel(last, shift) - from) / (lines - 1);
        color |= TColor(std::lround(from + step * i)) << shift;
      }
      GetPen().Color = color;
      GetPen().Width = 1;
      if (horizontalLines)
        Line(x, y + i, x + width, y + i);
      else
        Line(x + i, y, x + i, y + height);
    }
  } catch (...) {
    GetPen() = saved;
    throw;
  }
  GetPen() = saved;
}
