#pragma once
// A value shown as several lines of one cell, each line a value of its own (a sub-table's rows
// inside their parent's line). The value's class lives with the grids; printing lays its lines
// out from what this says.

#include <QtCore/QList>

class TDataDstAbs;

class IMultiLineValue {
public:
  virtual ~IMultiLineValue() = default;
  // The values of its lines in display order; nullptr where a line has no value.
  virtual QList<TDataDstAbs*> GetLineValues() const = 0;
};
