/*
 * Applies and combines colour transforms and blends premultiplied pixels, all in integers where
 * 256 stands for one. CxformFlags sums up a transform's fields, and ApplyCxform, ConcatCxform and
 * CxformCanLowerAlpha consult that summary first, so flags must be recomputed whenever a
 * multiplier or adder changes. The two buffer blends repeat BlendPixel in place, pixel by pixel.
 */
#include "vimbo/render/color_math.h"

#include <algorithm>

namespace vimbo {
namespace {

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Concatenated terms are kept within the 16 bits a transform holds.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The shift rounds down for negative products too: c = 3 with mul = -128 gives -384 >> 8 = -2.
int32_t Channel(const ColorXform& x, int32_t c, int16_t mul, int16_t add, bool withMul) {
  return Clamp255(withMul ? add + ((c * mul) >> 8) : c + add);
}

}  // namespace

uint32_t CxformFlags(const ColorXform& x) {
  uint32_t flags = 0;
  if (x.redMul != 256 || x.greenMul != 256 || x.blueMul != 256 || x.alphaMul != 256) flags |= 1;
  if (x.redAdd || x.greenAdd || x.blueAdd || x.alphaAdd) flags |= 2;
  return flags;
}

SplitColor ApplyCxform(const ColorXform& x, SplitColor c) {
  bool withMul = x.flags & 1;
  SplitColor out;
  out.alpha = static_cast<uint16_t>(Channel(x, c.alpha, x.alphaMul, x.alphaAdd, withMul));
  out.red = static_cast<uint16_t>(Channel(x, c.red, x.redMul, x.redAdd, withMul));
  out.green = static_cast<uint16_t>(Channel(x, c.green, x.greenMul, x.greenAdd, withMul));
  out.blue = static_cast<uint16_t>(Channel(x, c.blue, x.blueMul, x.blueAdd, withMul));
  return out;
}

PackedColor ApplyCxformToMovieColor(const ColorXform& x, PackedColor c) {
  int32_t r = Channel(x, c & 0xFF, x.redMul, x.redAdd, true);
  int32_t g = Channel(x, (c >> 8) & 0xFF, x.greenMul, x.greenAdd, true);
  int32_t b = Channel(x, (c >> 16) & 0xFF, x.blueMul, x.blueAdd, true);
  int32_t a = Channel(x, c >> 24, x.alphaMul, x.alphaAdd, true);
  return PackColor(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

ColorXform ConcatCxform(const ColorXform& outer, const ColorXform& inner) {
  // Flags of 0 mean identity, so the other transform is returned whole, with its own flags.
  if (!inner.flags) return outer;
  if (!outer.flags) return inner;
  ColorXform x;
  auto term = [](int16_t outerMul, int16_t outerAdd, int16_t innerMul, int16_t innerAdd, int16_t& mul, int16_t& add) {
    // Outer (mul 128, add 10) over inner (mul 512, add 20) gives mul 256 and add 20: 100 becomes
    // 120, just as it does by way of 220. The combined form has no 0..255 limit between the two
    // steps, so a channel the inner transform would have clipped can come out different.
    add = Clamp16(outerAdd + ((int64_t{outerMul} * innerAdd) >> 8));
    mul = Clamp16((int64_t{outerMul} * innerMul) >> 8);
  };
  term(outer.alphaMul, outer.alphaAdd, inner.alphaMul, inner.alphaAdd, x.alphaMul, x.alphaAdd);
  term(outer.redMul, outer.redAdd, inner.redMul, inner.redAdd, x.redMul, x.redAdd);
  term(outer.greenMul, outer.greenAdd, inner.greenMul, inner.greenAdd, x.greenMul, x.greenAdd);
  term(outer.blueMul, outer.blueAdd, inner.blueMul, inner.blueAdd, x.blueMul, x.blueAdd);
  // Two transforms can cancel out, as multipliers 128 and 512 do, so the flags come from the
  // result and not from or-ing the inputs.
  x.flags = CxformFlags(x);
  return x;
}

bool CxformCanLowerAlpha(const ColorXform& x) { return x.flags && (x.alphaMul < 256 || x.alphaAdd < 0); }

SplitColor Premultiply(SplitColor c) {
  if (c.alpha >= 255) return c;
  uint32_t scale = uint32_t{c.alpha} + 1;
  c.red = static_cast<uint16_t>((scale * c.red) >> 8);
  c.green = static_cast<uint16_t>((scale * c.green) >> 8);
  c.blue = static_cast<uint16_t>((scale * c.blue) >> 8);
  return c;
}

SplitColor BlendSplit(SplitColor under, SplitColor over) {
  // Starting from 256 lets an `over` alpha of 0 leave `under` unchanged. Opaque stays opaque:
  // alpha 128 over 255 gives 127 + 128 = 255.
  uint32_t inverse = 256 - over.alpha;
  SplitColor c;
  c.blue = static_cast<uint16_t>(((under.blue * inverse) >> 8) + over.blue);
  c.green = static_cast<uint16_t>(((under.green * inverse) >> 8) + over.green);
  c.red = static_cast<uint16_t>(((under.red * inverse) >> 8) + over.red);
  c.alpha = static_cast<uint16_t>(((under.alpha * inverse) >> 8) + over.alpha);
  return c;
}

void BlendColorOverBuffer(SpanPixel* buffer, int32_t count, SpanPixel colour) {
  for (int32_t i = 0; i < count; ++i) buffer[i] = BlendPixel(buffer[i], colour);
}

void BlendBufferOverBuffer(SpanPixel* buffer, const SpanPixel* over, int32_t count) {
  for (int32_t i = 0; i < count; ++i) buffer[i] = BlendPixel(buffer[i], over[i]);
}

void FillBuffer(SpanPixel* buffer, int32_t count, SpanPixel colour) { std::fill(buffer, buffer + count, colour); }

}  // namespace vimbo
