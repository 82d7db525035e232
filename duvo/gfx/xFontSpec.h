#pragma once
// A font request: family 0 (the device's system font stays) or 1-5 (the faces
// of string-table texts 9-13), the character height in pixels and style flags
// (bit 1 italic; the other bits only take part in comparisons).

#include <cstdint>

struct xFontSpec {
  int16_t family = 0;
  int16_t size = 0;
  int16_t style = 0;
  constexpr bool operator==(const xFontSpec&) const = default;
};

constexpr int16_t kFontStyleItalic = 2;
// The highest family number; families 1-5 read their face from text 8 + family.
constexpr int16_t kFontFamilyLast = 5;
constexpr int kFontFaceTextBase = 8;
