#pragma once
// A point in 16-bit screen or parent coordinates.

#include <cstdint>

struct xPoint {
  int16_t x = 0;
  int16_t y = 0;

  constexpr xPoint() = default;
  constexpr xPoint(int16_t px, int16_t py) : x(px), y(py) {}
  constexpr bool operator==(const xPoint&) const = default;
};
