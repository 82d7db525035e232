#pragma once
// A coverage run of anti-aliased drawing: for the four sub-rows of one pixel
// row, which fills are visible (top down) over quarter-pixel columns x0 to
// x1 - 1. Shared by the rasterizer and its coverage code only.

#include "vimbo/render/rasterizer.h"

namespace vimbo {

constexpr int kCoverageStack = 12;

struct Rasterizer::CoverageRun {
  int32_t x0 = 0, x1 = 0;
  CoverageRun* next = nullptr;
  int32_t count = 0;     // sub-rows recorded (0 to 4)
  uint8_t kinds = 0;     // or of the recorded fills' kinds: non-zero when a colour varies per pixel
  uint8_t same = 1;      // every recorded sub-row holds the same fills in the same order
  uint8_t layered = 0;   // some recorded sub-row holds a transparent fill
  uint8_t lengths[5] = {};
  // The fills slot by slot, the four sub-rows side by side: the top fill of
  // every sub-row (all that a run without transparent fills holds) lies next
  // to the fields above, so recording and resolving such a run touches one
  // or two cache lines, not one a sub-row (a row's runs outgrow the first
  // cache level otherwise).
  RasterFill* slots[kCoverageStack][4] = {};
};

}  // namespace vimbo
