#pragma once
// Scrolling a control that shows rows (the list box, the list view): the
// top row a scroll request or a wheel turn asks for. The caller clamps it.

#include <cstdint>

#include "plat/messages.h"
#include "plat/scroll.h"
#include "plat/types.h"

namespace plat::detail {

// WM_VSCROLL's request (wParam) from the current top row; top itself for a
// request that moves nothing.
inline int requestedTopRow(WPARAM wParam, int top, int pageRows) {
  switch (loWord(wParam)) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - pageRows;
    case SB_PAGEDOWN: return top + pageRows;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<int16_t>(hiWord(wParam));
    default: return top;
  }
}

// WM_MOUSEWHEEL (wParam): three rows a notch.
inline int wheelTopRow(WPARAM wParam, int top) { return top - static_cast<int16_t>(hiWord(wParam)) / WHEEL_DELTA * 3; }

}  // namespace plat::detail
