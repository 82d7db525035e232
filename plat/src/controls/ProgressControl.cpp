// "msctls_progress32": a bar from the low end of its range to the high end,
// filled to its position in blocks (solid with PBS_SMOOTH).

#include <algorithm>

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"

namespace plat::detail {
namespace {

// A progress bar keeps a range, a position inside it and a step, which progressProc changes as
// messages arrive. Position requests go through setPosition, which clamps and repaints, while a
// new range clamps the old position itself. paintProgress then scales the position to the width
// inside the edge.
struct ProgressState : ControlState {
  int low = 0;
  int high = 100;
  int position = 0;
  int step = 10;
};

void paintProgress(HWND hwnd, ProgressState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  fillSysColor(dc, client, COLOR_BTNFACE);
  const RECT inner = drawEdge(dc, client, Edge::thin);
  const RECT area{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  const int width = area.right - area.left;
  // An empty or reversed range draws just the frame, which also keeps the division below from
  // dividing by zero.
  if (width <= 0 || s.high <= s.low) return;
  // Multiplies in 64 bits before dividing, so a wide range doesn't overflow the product. Width
  // 200, range 0 to 100 and position 25 give 50 pixels.
  const int filled = static_cast<int>(static_cast<int64_t>(width) * (s.position - s.low) / (s.high - s.low));
  if (getWindowLongPtr(hwnd, GWL_STYLE) & PBS_SMOOTH) {
    fillSysColor(dc, RECT{area.left, area.top, area.left + filled, area.bottom}, COLOR_HIGHLIGHT);
    return;
  }
  // Blocks two thirds as wide as the bar is high, two pixels apart.
  const int block = std::max(2, (area.bottom - area.top) * 2 / 3);
  // An area 15 high gives blocks of 10 starting every 12 pixels. With 50 pixels filled they start
  // at 0, 12, 24, 36 and 48; the last one is drawn whole, cut only by the area's right edge.
  for (int x = area.left; x < area.left + filled; x += block + 2)
    fillSysColor(dc, RECT{x, area.top, std::min<int>(x + block, area.right), area.bottom}, COLOR_HIGHLIGHT);
}

// Returns the position before the change, as the PBM messages answer with it. The inner max keeps
// the clamp's bounds in order when high is below low; the position is then low.
LRESULT setPosition(HWND hwnd, ProgressState& s, int position) {
  const int previous = s.position;
  s.position = std::clamp(position, s.low, std::max(s.low, s.high));
  if (s.position != previous) invalidateRect(hwnd, nullptr, 1);
  return previous;
}

LRESULT progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    attachControlState(hwnd, std::make_shared<ProgressState>());
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<ProgressState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_PAINT:
      paintProgress(hwnd, *s);
      return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // Packed before the range is overwritten; each end keeps only its low 16 bits.
      const LRESULT previous = makeLong(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      if (message == PBM_SETRANGE) {
        // The words are signed, so 0xFFF6 means -10.
        s->low = static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)));
        s->high = static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam)));
      } else {
        s->low = static_cast<int>(static_cast<intptr_t>(wParam));
        s->high = static_cast<int>(lParam);
      }
      // Position 80 in a new range of 0 to 50 becomes 50.
      s->position = std::clamp(s->position, s->low, std::max(s->low, s->high));
      invalidateRect(hwnd, nullptr, 1);
      return previous;
    }
    case PBM_GETRANGE:
      return wParam ? s->low : s->high;
    case PBM_SETPOS:
      return setPosition(hwnd, *s, static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_DELTAPOS:
      return setPosition(hwnd, *s, s->position + static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_GETPOS:
      return s->position;
    case PBM_SETSTEP: {
      const int previous = s->step;
      s->step = static_cast<int>(static_cast<intptr_t>(wParam));
      return previous;
    }
    case PBM_STEPIT: {
      int next = s->position + s->step;
      // Passing the end wraps round by the excess: 95 plus 10 in 0 to 100 gives 5. Landing exactly
      // on high stays there.
      if (next > s->high) next = s->low + (next - s->high);
      return setPosition(hwnd, *s, next);
    }
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC progressWindowProc() { return progressProc; }

}  // namespace plat::detail
