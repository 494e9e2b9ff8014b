#pragma once
// The horizontal line (also the default footer's rule): a thin line in the middle of its height,
// or a bar of the component's background style as thick as the pen.

#include "print/PrintObjects.h"

class TPrintLineObject : public TPrintObjectAbs {
public:
  void SetDefinition(TReportComponentData* row) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override { return FHeight; }
  qint64 PenWidth() const { return FPenWidth; }

private:
  qint64 FHeight = 20000;
  qint64 FPenWidth = 4000;
};

class TPageLineObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
  // The bar is the line itself: no shaded box behind it.
  void DrawBackground(qint64, qint64, qint64, qint64) override {}
  void Draw(qint64 left, qint64 top) override;
};
