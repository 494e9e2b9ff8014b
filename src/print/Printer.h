#pragma once
// What a print run needs of a printer: the installed printers, the paper geometry of the
// chosen one, and a document of pages to draw on. The printing library of the windows half
// implements it over the system's printer; the print engine itself never sees the device.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "print/PaperDim.h"

class TPCanvas;

class IPrinter {
public:
  virtual ~IPrinter() = default;
  virtual QStringList Printers() = 0;
  // -1 when no printer is chosen.
  virtual int PrinterIndex() = 0;
  virtual void SetPrinterIndex(int index) = 0;
  virtual void SetLandscape(bool landscape) = 0;
  // The paper, its printable area, the unprintable strips and the resolution of the chosen
  // printer; the margins stay as they are.
  virtual void ReadGeometry(TPaperDim& paper) = 0;
  // Starts the document under the title; the canvas draws on its first sheet at the device's
  // resolution and stays the printer's until EndDocument. Raises when the printer refuses.
  virtual TPCanvas* BeginDocument(const QString& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDocument() = 0;
};
