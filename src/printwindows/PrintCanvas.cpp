/*
 * Carries a print run to a QPrinter. TPrinterDevice makes a fresh TPrintCanvas for each document,
 * and that canvas keeps one painter alive from the first page to the last. Calls go in the order
 * BeginDocument, drawing with NewPage between pages, then EndDocument, after which the canvas
 * handed out is gone. The printer is borrowed and must outlive both classes.
 */
#include "printwindows/PrintCanvas.h"

#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinterInfo>

#include "drawing/Graphics.h"
#include "platform/PException.h"

TPrintCanvas::TPrintCanvas(QPrinter* printer) : FPrinter(printer) {
  SetResolution(printer->resolution());
}

TPrintCanvas::~TPrintCanvas() {
  // Ends a document that was left open, for example when an exception cut the run short.
  if (FPainter && FPainter->isActive()) FPainter->end();
}

void TPrintCanvas::BeginDocument() {
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(FPrinter)) {
    // Without a painter, NewPage and EndDocument treat the document as not started.
    FPainter.reset();
    throw PException(QStringLiteral("Nie można rozpocząć wydruku na drukarce ") +
                     FPrinter->printerName());
  }
  SetPainter(FPainter.get());
  // The resolution is final only once the document has started.
  SetResolution(FPrinter->resolution());
}

void TPrintCanvas::NewPage() {
  if (FPainter) FPrinter->newPage();
}

void TPrintCanvas::EndDocument() {
  if (FPainter) FPainter->end();
  // The base class gives up its pointer before the painter is deleted.
  SetPainter(nullptr);
  FPainter.reset();
}

TPrinterDevice::TPrinterDevice(QPrinter* printer) : FPrinter(printer) {}
TPrinterDevice::~TPrinterDevice() = default;

QStringList TPrinterDevice::Printers() { return QPrinterInfo::availablePrinterNames(); }

// Gives -1 when the printer's name is not in the list; SetPrinterIndex ignores such an index.
int TPrinterDevice::PrinterIndex() { return Printers().indexOf(FPrinter->printerName()); }

void TPrinterDevice::SetPrinterIndex(int index) {
  const QStringList printers = Printers();
  if (index >= 0 && index < printers.size()) FPrinter->setPrinterName(printers.at(index));
}

void TPrinterDevice::SetLandscape(bool landscape) {
  FPrinter->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrinterDevice::ReadGeometry(TPaperDim& paper) {
  const QPageLayout layout = FPrinter->pageLayout();
  const QRectF full = layout.fullRect(QPageLayout::Millimeter);
  const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
  // Units are ten-thousandths of a millimetre: 210 mm becomes 2,100,000.
  auto units = [](double millimetres) { return RoundHalfEven(millimetres * 10000.0); };
  paper.PaperWidth = units(full.width());
  paper.PaperHeight = units(full.height());
  paper.LeftOffset = units(printable.left());
  paper.TopOffset = units(printable.top());
  // The far margins are what the printable area leaves: 210 mm wide with the area ending at 206
  // gives 40,000.
  paper.RightOffset = units(full.width() - printable.right());
  paper.BottomOffset = units(full.height() - printable.bottom());
  paper.PrintableWidth = units(printable.width());
  paper.PrintableHeight = units(printable.height());
  paper.HorizontalResolution = FPrinter->resolution();
  paper.VerticalResolution = FPrinter->resolution();
}

TPCanvas* TPrinterDevice::BeginDocument(const QString& title) {
  FPrinter->setDocName(title);
  FCanvas = std::make_unique<TPrintCanvas>(FPrinter);
  FCanvas->BeginDocument();
  return FCanvas.get();
}

void TPrinterDevice::NewPage() {
  if (FCanvas) FCanvas->NewPage();
}

void TPrinterDevice::EndDocument() {
  if (FCanvas) FCanvas->EndDocument();
  FCanvas.reset();
}
