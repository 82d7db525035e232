#pragma once
// Colour values as movie records carry them.

#include <cstdint>

namespace vimbo {

// Packed colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
using PackedColor = uint32_t;

constexpr PackedColor PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
}

// Split colour, the form the rasterizer's solid colours work on.
struct SplitColor {
  uint16_t blue = 0;
  uint16_t green = 0;
  uint16_t red = 0;
  uint16_t alpha = 0;
  bool operator==(const SplitColor&) const = default;
};

// Colour transform; a multiplier of 256 is 1.0. Flags: bit 0 multipliers, bit 1 adders.
struct ColorXform {
  uint32_t flags = 0;
  int16_t alphaMul = 256;
  int16_t alphaAdd = 0;
  int16_t redMul = 256;
  int16_t redAdd = 0;
  int16_t greenMul = 256;
  int16_t greenAdd = 0;
  int16_t blueMul = 256;
  int16_t blueAdd = 0;
  bool operator==(const ColorXform&) const = default;
};

}  // namespace vimbo
