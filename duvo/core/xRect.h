#pragma once
// A rectangle in 16-bit coordinates: left, top, right, bottom.

#include <cstdint>

#include "duvo/core/xPoint.h"

struct xRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;

  constexpr xRect() = default;
  constexpr xRect(int16_t l, int16_t t, int16_t r, int16_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const xRect&) const = default;

  constexpr int16_t Width() const { return static_cast<int16_t>(right - left); }
  constexpr int16_t Height() const { return static_cast<int16_t>(bottom - top); }
  // Empty unless left < right and top < bottom.
  constexpr bool IsEmpty() const { return !(left < right && top < bottom); }
  // All four edges count as inside.
  constexpr bool Contains(xPoint p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
  // Moves the rectangle by the point.
  constexpr xRect OffsetBy(xPoint p) const {
    return xRect(static_cast<int16_t>(left + p.x), static_cast<int16_t>(top + p.y), static_cast<int16_t>(right + p.x),
                 static_cast<int16_t>(bottom + p.y));
  }
};

// The shared screen rectangle: 0, 0, 640, 480.
inline constexpr xRect kScreenRect{0, 0, 640, 480};
