#pragma once
// A grid on an active window of known client size, recording what it is asked to draw and tell.

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "ui/GridRegionCover.h"
#include "ui/Grids.h"

// How failures print cells and rectangles.
inline std::ostream& operator<<(std::ostream& out, const TCellCoord& c) {
  return out << "(" << c.Col << ", " << c.Row << ")";
}
inline std::ostream& operator<<(std::ostream& out, const TCellRange& r) {
  return out << "[" << r.Left << ", " << r.Top << " - " << r.Right << ", " << r.Bottom << "]";
}
inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
  return out << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}

// A timer the test ticks by hand.
class TManualTimer : public TGridTimer {
public:
  void Start(int intervalMs, std::function<void()> tick) override {
    Interval = intervalMs;
    Tick = std::move(tick);
    IsRunning = true;
  }
  void Stop() override { IsRunning = false; }
  bool Running() const override { return IsRunning; }
  void Fire() {
    if (IsRunning && Tick) Tick();
  }
  int Interval = 0;
  bool IsRunning = false;
  std::function<void()> Tick;
};

class TRecordingGrid : public TPCustomDrawGrid, public IGridRegionCover {
public:
  using TPCustomDrawGrid::TPCustomDrawGrid;
  struct TResize {
    int Col, Width;
  };
  std::vector<TResize> Resized;
  std::vector<std::pair<TCellRegionDecorator*, TCellRegionDecorator*>> ActiveChanges;
  void ColumnResized(int aCol, int aWidth) override { Resized.push_back({aCol, aWidth}); }
  void ActiveRegionChanged(TCellRegionDecorator* aNew, TCellRegionDecorator* aOld) override {
    ActiveChanges.push_back({aNew, aOld});
  }
  // Nonzero: the regions are laid out through the index of their cells.
  quint64 Stamp = 0;
  quint64 RegionCellsStamp() const override { return Stamp; }
  // Set: the regions are said to cover their rectangles.
  bool CoverRects = false;
  bool RegionsCoverTheirRects() const override { return CoverRects; }
  using TCustomGridDst::LayoutHeaderCells;
};

// A window holding one grid with no frame and no scroll bars: the client is exactly the size
// asked for.
struct TGridHost {
  explicit TGridHost(int width = 325, int height = 150) {
    window = std::make_unique<QWidget>();
    window->resize(width + 20, height + 20);
    grid = new TRecordingGrid(nullptr);
    grid->setParent(window.get());
    grid->SetBorderStyle(TGridBorderStyle::bsNone);
    grid->SetScrollBars(TScrollStyle::ssNone);
    grid->setGeometry(0, 0, width, height);
    timer = new TManualTimer;
    grid->SetTimer(std::unique_ptr<TGridTimer>(timer));
    window->show();
    QApplication::setActiveWindow(window.get());
    grid->setFocus();
    QCoreApplication::processEvents();
  }
  // Paints the client now.
  void Paint() { grid->viewport()->repaint(); }
  std::unique_ptr<QWidget> window;
  TRecordingGrid* grid;
  TManualTimer* timer;
};
