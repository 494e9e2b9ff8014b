#pragma once
// What a grid tells its painting of the regions it lays over its cells.

class IGridRegionCover {
public:
  virtual ~IGridRegionCover() = default;
  // Whether each region paints only inside its rectangle and covers all of it, so that one
  // lying wholly under those painted after it need not be painted.
  virtual bool RegionsCoverTheirRects() const = 0;
};
