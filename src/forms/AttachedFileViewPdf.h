#pragma once
// The attached-file view's PDF reader (Qt PDF).

#include <QtCore/QString>
#include <QtPdfWidgets/QPdfView>
#include <memory>

#include "platformwidgets/PControls.h"

class QPdfDocument;

// The PDF reader: shows the file its source names.
class TAcroPDF : public TPControl<QPdfView> {
public:
  TAcroPDF();
  ~TAcroPDF() override;
  // Opens the file; false when it cannot be read as a PDF.
  virtual bool SetSrc(const QString& path);
  const QString& Src() const { return FSrc; }
  int PageCount() const;

private:
  QString FSrc;
  std::unique_ptr<QPdfDocument> FDocument;
};
