/*
 * Holds red, green and blue bytes as a plain value, black by default, that can be built and
 * compared in constant expressions.
 */
#pragma once
// A colour as three bytes.

#include <cstdint>

class xColor {
 public:
  constexpr xColor() = default;
  constexpr xColor(uint8_t red, uint8_t green, uint8_t blue) : red_(red), green_(green), blue_(blue) {}
  // Replaces all three channels and returns this object, so calls can be chained.
  xColor& Set(uint8_t red, uint8_t green, uint8_t blue) {
    red_ = red;
    green_ = green;
    blue_ = blue;
    return *this;
  }
  constexpr bool operator==(const xColor& other) const {
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_;
  }
  // Derived from operator==, so the two cannot disagree.
  constexpr bool operator!=(const xColor& other) const { return !(*this == other); }
  constexpr uint8_t Red() const { return red_; }
  constexpr uint8_t Green() const { return green_; }
  constexpr uint8_t Blue() const { return blue_; }

 private:
  uint8_t red_ = 0;
  uint8_t green_ = 0;
  uint8_t blue_ = 0;
};
