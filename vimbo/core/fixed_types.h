#pragma once
// Value types of the player's integer geometry: 16.16 factors, points,
// quadratic curve segments, rectangles with an empty marker, 2x3 matrices.

#include <cstdint>

namespace vimbo {

// Signed 16.16 fixed point; angles are Fixed degrees.
using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;
constexpr int32_t kRectEmpty = INT32_MIN;

struct FixedPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const FixedPoint&) const = default;
};

// Quadratic segment; a straight one keeps its anchors' midpoint as control and isLine 1.
struct CurveSegment {
  FixedPoint anchor0;
  FixedPoint control;
  FixedPoint anchor1;
  uint32_t isLine = 0;
  bool operator==(const CurveSegment&) const = default;
};

// Field order of the SWF RECT record. Empty when xmin is kRectEmpty.
struct FixedRect {
  int32_t xmin = kRectEmpty;
  int32_t xmax = kRectEmpty;
  int32_t ymin = kRectEmpty;
  int32_t ymax = kRectEmpty;
  bool operator==(const FixedRect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty; a..d are Fixed, tx/ty plain units.
struct FixedMatrix {
  Fixed a = kFixedOne;
  Fixed b = 0;
  Fixed c = 0;
  Fixed d = kFixedOne;
  int32_t tx = 0;
  int32_t ty = 0;
  bool operator==(const FixedMatrix&) const = default;
};

// 32-bit wrapping arithmetic without signed-overflow undefined behaviour.
constexpr int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
constexpr int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// abs with abs(INT32_MIN) == INT32_MIN, as 32-bit arithmetic gives it.
constexpr int32_t WrapAbs(int32_t a) { return a < 0 ? WrapNeg(a) : a; }

}  // namespace vimbo
