#pragma once
// Paper geometry of a print, every length in print units (1/10000 mm; A4 portrait is
// 2100000 x 2970000). The device draws from the corner of its printable area, so a paper
// coordinate x is drawn at x - left offset.

#include <QtCore/QtGlobal>

#include "platform/PObject.h"

// Millimetres of a report definition in print units, rounded to the nearest (halves to even).
qint64 MillimetresToUnits(double millimetres);

class TPaperDim : public TPObject {
public:
  qint64 TopMargin = 100000;
  qint64 LeftMargin = 100000;
  qint64 BottomMargin = 100000;
  qint64 RightMargin = 100000;
  qint64 TopOffset = 50000;
  qint64 LeftOffset = 50000;
  qint64 BottomOffset = 50000;
  qint64 RightOffset = 50000;
  qint64 PaperWidth = 2100000;
  qint64 PaperHeight = 2970000;
  // Recorded with the printer's geometry; layout and drawing do not read them.
  double HorizontalResolution = 0;
  double VerticalResolution = 0;
  qint64 PrintableWidth = 2000000;
  qint64 PrintableHeight = 2870000;

  // Margin minus the device's unprintable strip of the same edge, never below 0.
  qint64 EffectiveTopMargin() const;
  qint64 EffectiveLeftMargin() const;
  qint64 EffectiveBottomMargin() const;
  qint64 EffectiveRightMargin() const;
  // What the margins leave of the printable area; margins larger than the paper give the
  // printable area of A4 instead of a negative body.
  qint64 BodyHeight() const;
  qint64 BodyWidth() const;
};
