#pragma once
// Real printing: the program's drawing surface over a printer, with the document calls of a
// print run, and the printer contract of the print engine over the system's printers.

#include <QtPrintSupport/QPrinter>
#include <memory>

#include "drawing/PCanvas.h"
#include "print/Printer.h"

// Draws through TPCanvas onto the printer at the printer's resolution.
class TPrintCanvas : public TPCanvas {
public:
  explicit TPrintCanvas(QPrinter* printer);
  ~TPrintCanvas() override;

  // Raises when the printer refuses the document.
  void BeginDocument();
  void NewPage();
  void EndDocument();

private:
  QPrinter* FPrinter;
  std::unique_ptr<QPainter> FPainter;
};

// The printer contract over a QPrinter (a system printer, or a PDF file when the printer's
// output file name is set).
class TPrinterDevice : public IPrinter {
public:
  explicit TPrinterDevice(QPrinter* printer);
  ~TPrinterDevice() override;

  QStringList Printers() override;
  int PrinterIndex() override;
  void SetPrinterIndex(int index) override;
  void SetLandscape(bool landscape) override;
  void ReadGeometry(TPaperDim& paper) override;
  TPCanvas* BeginDocument(const QString& title) override;
  void NewPage() override;
  void EndDocument() override;
  // The system's printer, for its settings dialog.
  QPrinter* Device() const { return FPrinter; }

private:
  QPrinter* FPrinter;
  std::unique_ptr<TPrintCanvas> FCanvas;
};
