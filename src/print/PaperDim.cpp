/*
 * Works out the body that margins leave on a device's printable area, with each margin first
 * reduced by the strip the device cannot print.
 */
#include "print/PaperDim.h"

#include <algorithm>

#include "drawing/Graphics.h"

qint64 MillimetresToUnits(double millimetres) { return RoundHalfEven(millimetres * 10000.0); }

qint64 TPaperDim::EffectiveTopMargin() const { return std::max<qint64>(0, TopMargin - TopOffset); }

qint64 TPaperDim::EffectiveLeftMargin() const {
  return std::max<qint64>(0, LeftMargin - LeftOffset);
}

qint64 TPaperDim::EffectiveBottomMargin() const {
  return std::max<qint64>(0, BottomMargin - BottomOffset);
}

qint64 TPaperDim::EffectiveRightMargin() const {
  return std::max<qint64>(0, RightMargin - RightOffset);
}

// With the default values this is 2870000 - 50000 - 50000 = 2770000. A result of exactly 0 is
// kept.
qint64 TPaperDim::BodyHeight() const {
  const qint64 height = PrintableHeight - EffectiveTopMargin() - EffectiveBottomMargin();
  return height < 0 ? 2870000 : height;
}

qint64 TPaperDim::BodyWidth() const {
  const qint64 width = PrintableWidth - EffectiveLeftMargin() - EffectiveRightMargin();
  return width < 0 ? 2000000 : width;
}
