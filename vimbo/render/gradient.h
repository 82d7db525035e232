#pragma once
// Gradient fills: the 257-entry ramp of premultiplied frame colours built from
// up to 8 control points, the ramp index of a point in gradient space, and the
// span painter and composer of linear (style 0x10) and radial (0x12) fills.
// The fill's sampling matrix maps a device pixel in 24.8 to gradient space in
// 1/256 twips.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

constexpr int kRampEntries = 257;
constexpr uint8_t kStyleLinear = 0x10;
constexpr uint8_t kStyleRadial = 0x12;

// Fills ramp[0..256] from the control points (movie colours, red in the low byte).
void BuildGradientRamp(const GradientPoint* points, int count, uint32_t* ramp);
// Ramp index (0..256) of a point of gradient space.
int32_t LinearGradientIndex(int32_t gx);
int32_t RadialGradientIndex(int32_t gx, int32_t gy);
// Ramp indices of `count` pixels of row y from x0 on, stepped as the painter does.
void GradientSpanIndices(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, int32_t* indices);
// i * i for i = 0..257, 0xFFFF where that reaches 65536.
const uint16_t* GradientSquares();

void PaintGradientSpan(RasterFill& fill, int32_t x0, int32_t x1, int32_t y);
// The colour at one pixel (anti-aliased coverage).
SpanPixel GradientPixel(const RasterFill& fill, int32_t x, int32_t y);
void ComposeGradient(RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y);

}  // namespace vimbo
