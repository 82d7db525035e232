#pragma once
// An edge crossing the current row: its x on that row, stepped row by row
// (lines by their slope, curves by forward differences). Internal to the rasterizer.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

struct ActiveEdgeState {
  int32_t x = 0;        // x on the current row, rounded to raster units
  int32_t lastRow = 0;  // y1: the edge covers rows up to lastRow - 1
  bool isLine = false;
  // 16.16 positions and differences, in 64 bits: a hostile piece may be wide.
  int64_t x16 = 0, y16 = 0;
  int64_t slope = 0;
  int64_t dx = 0, ddx = 0, dy = 0, ddy = 0;
  int32_t count = 0;

  // Sets the edge up at row y (its first row, or the clip's first row below it).
  void SetUp(const RasterEdge& edge, int32_t y);
  // Moves to row y (the next row).
  void StepTo(int32_t y);

 private:
  void StepCurve(int32_t y);
};

}  // namespace vimbo
