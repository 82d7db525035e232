/*
 * Turns a colour transform into byte tables once, then runs pixels through them; the flag byte set
 * at build time selects either direct lookups or the slower route through unpremultiplied colour.
 */
#include "vimbo/render/color_map.h"

#include <algorithm>

namespace vimbo {
namespace {

constexpr int kRed = 0, kGreen = 256, kBlue = 512, kAlpha = 768, kFlag = 1024;

void FillTable(uint8_t* table, int32_t mult, int32_t add) {
  for (int32_t i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(std::clamp((add * 256 + i * mult) >> 8, 0, 255));
}

}  // namespace

void BuildColorMap(const ColorXform& x, bool transparentFill, uint8_t* map) {
  FillTable(map + kRed, x.redMul, x.redAdd);
  FillTable(map + kGreen, x.greenMul, x.greenAdd);
  FillTable(map + kBlue, x.blueMul, x.blueAdd);
  FillTable(map + kAlpha, x.alphaMul, x.alphaAdd);
  // Must follow the alpha FillTable: a positive adder would otherwise make empty pixels visible,
  // and ApplyColorMap relies on this entry to return before it divides by a zero alpha.
  map[kAlpha] = 0;
  map[kFlag] = x.alphaMul < 256 || x.alphaAdd < 0 || transparentFill;
}

SpanPixel ApplyColorMap(const uint8_t* map, SpanPixel p) {
  uint32_t b = std::min<uint32_t>(255, p.blueGreen & 0xFFFF), g = std::min<uint32_t>(255, p.blueGreen >> 16);
  uint32_t r = std::min<uint32_t>(255, p.redAlpha & 0xFFFF), a = std::min<uint32_t>(255, p.redAlpha >> 16);
  if (!map[kFlag]) {
    return {map[kBlue + b] | uint32_t{map[kGreen + g]} << 16, map[kRed + r] | uint32_t{map[kAlpha + a]} << 16};
  }
  uint32_t mapped = map[kAlpha + a];
  if (mapped == 0) return {};
  // Unpremultiply (alpha is not 0 here: alpha entry 0 maps to 0), map, premultiply.
  uint32_t k = 65280 / a;
  // With a = 128, k is 510, so a premultiplied 64 looks up entry 127; the min keeps a channel
  // larger than its alpha inside the 256-entry table.
  auto channel = [&](int table, uint32_t c) {
    return ((mapped + 1) * map[table + std::min<uint32_t>(255, (k * c) >> 8)]) >> 8;
  };
  return {channel(kBlue, b) | channel(kGreen, g) << 16, channel(kRed, r) | mapped << 16};
}

void ApplyColorMap(const uint8_t* map, SpanPixel* pixels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = ApplyColorMap(map, pixels[i]);
}

}  // namespace vimbo
