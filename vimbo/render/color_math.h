#pragma once
// Colour transforms, premultiplication and blending, in the player's integer
// arithmetic. Blends use 256 - alpha and a shift of 8 on premultiplied colours.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

// Bit 0 when any multiplier is not 256, bit 1 when any adder is not 0.
uint32_t CxformFlags(const ColorXform& x);
// c' = add + ((c * mult) >> 8) with multipliers, c + add without; limited to 0..255.
SplitColor ApplyCxform(const ColorXform& x, SplitColor c);
// The same on a movie colour (red in the low byte), with multipliers always.
PackedColor ApplyCxformToMovieColor(const ColorXform& x, PackedColor c);
// `outer` applied after `inner` (a parent's transform over its child's).
ColorXform ConcatCxform(const ColorXform& outer, const ColorXform& inner);
// The transform has flags and can lower alpha (a fill under it is transparent).
bool CxformCanLowerAlpha(const ColorXform& x);

// Red, green and blue scaled by (alpha + 1) / 256 unless alpha is 255.
SplitColor Premultiply(SplitColor c);
// Premultiplied `over` blended onto `under`.
SplitColor BlendSplit(SplitColor under, SplitColor over);

inline SpanPixel ToSpanPixel(SplitColor c) {
  return {uint32_t{c.blue} | uint32_t{c.green} << 16, uint32_t{c.red} | uint32_t{c.alpha} << 16};
}
// A frame colour (blue in the low byte, alpha in the top byte) as a span pixel.
inline SpanPixel FrameColorToSpanPixel(uint32_t c) {
  return {(c & 0xFF) | ((c >> 8) & 0xFF) << 16, ((c >> 16) & 0xFF) | (c >> 24) << 16};
}

// One premultiplied pixel over another, two channels per multiply.
inline SpanPixel BlendPixel(SpanPixel dst, SpanPixel src) {
  uint32_t inverse = 256 - (src.redAlpha >> 16);
  return {(((dst.blueGreen * inverse) >> 8) & 0x00FF00FF) + src.blueGreen,
          (((dst.redAlpha * inverse) >> 8) & 0x00FF00FF) + src.redAlpha};
}

void BlendColorOverBuffer(SpanPixel* buffer, int32_t count, SpanPixel colour);
void BlendBufferOverBuffer(SpanPixel* buffer, const SpanPixel* over, int32_t count);
void FillBuffer(SpanPixel* buffer, int32_t count, SpanPixel colour);

}  // namespace vimbo
