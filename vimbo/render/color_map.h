#pragma once
// The colour map of a bitmap fill under a colour transform: one 256-entry
// table per channel, so a transformed pixel costs four lookups. Pixels are
// premultiplied; when the transform can change alpha (or the fill is
// transparent) each pixel is unpremultiplied, mapped and premultiplied again.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

constexpr int kColorMapBytes = 1025;

// Fills a 1025-byte map: red, green, blue and alpha tables, then the flag byte.
void BuildColorMap(const ColorXform& cxform, bool transparentFill, uint8_t* map);
SpanPixel ApplyColorMap(const uint8_t* map, SpanPixel pixel);
void ApplyColorMap(const uint8_t* map, SpanPixel* pixels, int32_t count);

}  // namespace vimbo
