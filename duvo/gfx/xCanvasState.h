#pragma once
// The drawing state a canvas caches, read and applied as a whole.

#include <cstdint>

#include "duvo/core/xColor.h"
#include "duvo/gfx/xFontSpec.h"

struct xCanvasState {
  xColor color;
  int16_t penWidth = 0;
  xFontSpec font;
  constexpr bool operator==(const xCanvasState& o) const {
    return color == o.color && penWidth == o.penWidth && font == o.font;
  }
};
