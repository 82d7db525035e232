// Scroll bars of a window's frame, scrolling a window's pixels, redrawing.

#include "plat/scroll.h"

#include <algorithm>
#include <cstring>

#include "common/rect_ops.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "windows/non_client.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::ScrollBarState;
using detail::WindowRecord;
using detail::WindowSystem;

// Keeps each window's scroll bar state and style bits, moves client pixels in the framebuffer, and
// drives repainting on request. The setters change the window record under the window system's
// lock, then release it before the frame is redrawn or a size message goes out. Scrolling moves
// pixels first and adjusts the invalid area and child positions afterwards. Redrawing gathers the
// affected windows under the lock, then paints frames and hands client painting to each window's
// owner thread. Since the lock is dropped between steps, windows are looked up again by handle and
// may be gone by then.
DWORD styleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Lock held: keeps the position inside the range the page leaves.
void clampPosition(ScrollBarState& bar) {
  // The last position still shows a full page: range 0 to 99 with page 10 gives 99 - 9 = 90, and
  // page 0 gives 99. The sum is done in 64 bits so that extreme ranges do not overflow.
  const int64_t last = static_cast<int64_t>(bar.max) - std::max<int64_t>(static_cast<int64_t>(bar.page) - 1, 0);
  // A range shrunk without a new page can put the last position below the minimum: max 9 with page
  // 50 gives -40. Raising it to the minimum keeps the bounds ordered, as std::clamp requires.
  bar.pos = static_cast<int>(std::clamp<int64_t>(bar.pos, bar.min, std::max<int64_t>(last, bar.min)));
}

// After the frame changed shape: the client area is drawn anew and told its size.
void frameChanged(HWND hwnd, bool shapeChanged) {
  if (shapeChanged) {
    {
      auto& system = WindowSystem::instance();
      std::lock_guard guard(system.lock);
      if (WindowRecord* window = system.find(hwnd)) detail::invalidateLocked(system, *window, nullptr, true);
    }
    // Sent after the lock is released.
    detail::sendSizeIfChanged(hwnd);
  }
  detail::paintFrame(hwnd);
}

bool validBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

}  // namespace

// Changes only the style bits; the stored range, page and position stay for when the bar is shown
// again. Returns 1 even if the bar was already in the wanted state, and 0 for an unknown bar or
// window.
BOOL showScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!validBar(bar) && bar != SB_BOTH) return 0;
  bool changed = false;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    const DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : styleBit(bar);
    const DWORD before = window->style;
    window->style = show ? (window->style | bits) : (window->style & ~bits);
    changed = window->style != before;
  }
  if (changed) frameChanged(hwnd, true);
  return 1;
}

// Applies only the fields named in the mask, in the order range, page, position, because each is
// limited by the one before. Returns the position after clamping, which may differ from the one
// asked for.
int setScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!validBar(bar) || !info) return 0;
  bool shapeChanged = false;
  int position = 0;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    ScrollBarState& state = window->scrollBars[bar];
    if (info->fMask & SIF_RANGE) {
      state.min = info->nMin;
      // A reversed range collapses to its minimum: 5 to 2 is kept as 5 to 5, a range of one
      // position.
      state.max = std::max(info->nMin, info->nMax);
    }
    const int64_t range = static_cast<int64_t>(state.max) - state.min + 1;
    if (info->fMask & SIF_PAGE) state.page = static_cast<UINT>(std::min<int64_t>(info->nPage, range));
    if (info->fMask & SIF_POS) state.pos = info->nPos;
    clampPosition(state);
    position = state.pos;
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      // Nothing to scroll: the bar goes, or stays greyed when asked to.
      const bool scrollable = range > 1 && range > static_cast<int64_t>(state.page);
      const DWORD before = window->style;
      const bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0;
      // Each call that sets range or page decides this afresh, so leaving out SIF_DISABLENOSCROLL
      // later hides a bar that was greyed before.
      state.disabled = !scrollable && keep;
      if (scrollable || keep)
        window->style |= styleBit(bar);
      else
        window->style &= ~styleBit(bar);
      shapeChanged = window->style != before;
    }
  }
  // A bar that appears or goes is drawn even when the caller asked for no redraw, since the client
  // area has changed.
  if (shapeChanged || redraw) frameChanged(hwnd, shapeChanged);
  return position;
}

BOOL getScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!validBar(bar) || !info || info->cbSize != sizeof(SCROLLINFO)) return 0;
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return 0;
  const ScrollBarState& state = window->scrollBars[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = state.min;
    info->nMax = state.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = state.page;
  if (info->fMask & SIF_POS) info->nPos = state.pos;
  // Outside a drag the track position is simply the current position.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = state.tracking ? state.trackPos : state.pos;
  return 1;
}

// A failed look-up also gives 0, so it cannot be told from a bar standing at 0.
int getScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return getScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

// Returns the position before the change, unlike setScrollInfo, which returns the new one. The
// read and the write take the lock separately.
int setScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  const int previous = getScrollPos(hwnd, bar);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  setScrollInfo(hwnd, bar, &info, redraw);
  return previous;
}

BOOL scrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  FramebufferView view;
  RECT client;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    const SIZE size = detail::clientSizeOf(*window);
    client = RECT{0, 0, size.cx, size.cy};
  }
  if (!getWindowFramebuffer(hwnd, &view)) return 0;
  const RECT area = rect ? intersectRects(*rect, client) : client;
  const RECT limit = clip ? intersectRects(*clip, client) : client;
  // Destination: the moved area, inside the area and the clip; and what the
  // window may really draw on in the framebuffer.
  RECT destination = intersectRects(intersectRects(offsetRectBy(area, dx, dy), area), limit);
  // The view's clip is in framebuffer coordinates; subtracting the origin brings it to client
  // coordinates like the other rectangles.
  const RECT drawable = offsetRectBy(view.clip, -view.origin.x, -view.origin.y);
  destination = intersectRects(destination, drawable);
  // The source pixels must be drawable too. A target at x is read from x - dx, so the drawable
  // area shifted by dx bounds the targets whose source lies inside it.
  destination = intersectRects(destination, offsetRectBy(drawable, dx, dy));
  if (!isEmptyRect(destination)) {
    const int width = destination.right - destination.left;
    auto row = [&](LONG y) { return view.pixels + static_cast<size_t>(view.origin.y + y) * view.width + view.origin.x; };
    // Rows in the order that never reads a row already overwritten.
    if (dy > 0) {
      for (LONG y = destination.bottom - 1; y >= destination.top; --y)
        std::memmove(row(y) + destination.left, row(y - dy) + destination.left - dx, width * sizeof(uint32_t));
    } else {
      // This also serves a purely horizontal scroll, where source and target share a row; memmove
      // copes with that overlap.
      for (LONG y = destination.top; y < destination.bottom; ++y)
        std::memmove(row(y) + destination.left, row(y - dy) + destination.left - dx, width * sizeof(uint32_t));
    }
  }
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    // What was invalid moves with the pixels; the strip uncovered becomes invalid.
    if (window->invalid) window->invalidBox = intersectRects(offsetRectBy(window->invalidBox, dx, dy), client);
    const RECT scrolled = intersectRects(area, limit);
    RECT strip{};
    // Moving an area from 0 to 100 right by 10 uncovers 0 to 10; a move beyond the width is capped
    // at the area's far edge. A diagonal move joins both strips into one bounding box, which may
    // cover the whole area.
    if (dx > 0) strip = uniteRects(strip, RECT{scrolled.left, scrolled.top, std::min(scrolled.right, scrolled.left + dx), scrolled.bottom});
    if (dx < 0) strip = uniteRects(strip, RECT{std::max(scrolled.left, scrolled.right + dx), scrolled.top, scrolled.right, scrolled.bottom});
    if (dy > 0) strip = uniteRects(strip, RECT{scrolled.left, scrolled.top, scrolled.right, std::min(scrolled.bottom, scrolled.top + dy)});
    if (dy < 0) strip = uniteRects(strip, RECT{scrolled.left, std::max(scrolled.top, scrolled.bottom + dy), scrolled.right, scrolled.bottom});
    if (!isEmptyRect(strip)) detail::invalidateLocked(system, *window, &strip, true, detail::ChildRule::never);
    // Children move only when the whole client area scrolls; with a rectangle given they stay in
    // place.
    if (!rect) {
      for (HWND child : window->children)
        if (WindowRecord* c = system.find(child)) c->rect = offsetRectBy(c->rect, dx, dy);
    }
  }
  presentRegion(view.topLevel, view.clip);
  return 1;
}

namespace {

// Lock held: the window and the descendants the flags reach, parents first.
void collect(WindowSystem& system, HWND hwnd, UINT flags, std::vector<HWND>& out) {
  WindowRecord* window = system.find(hwnd);
  if (!window) return;
  out.push_back(hwnd);
  if (flags & RDW_NOCHILDREN) return;
  // A window that clips its children is listed itself, but the walk stops there unless
  // RDW_ALLCHILDREN is set.
  if (!(flags & RDW_ALLCHILDREN) && (window->style & WS_CLIPCHILDREN)) return;
  for (HWND child : window->children) collect(system, child, flags, out);
}

// On the owner thread: erase what waits for it, without painting.
void eraseNow(HWND hwnd) {
  bool erase = false;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window || !window->eraseNeeded) return;
    // Cleared under the lock before the message goes out, so a request made during the erase is
    // kept for later.
    window->eraseNeeded = false;
    erase = true;
  }
  const WindowDcHooks hooks = windowDcHooks();
  if (!erase || !hooks.getDc) return;
  HDC dc = hooks.getDc(hwnd);
  sendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (dc && hooks.releaseDc) hooks.releaseDc(hwnd, dc);
}

}  // namespace

BOOL redrawWindow(HWND hwnd, const RECT* rect, const void* region, UINT flags) {
  if (region) return 0;  // regions are not kept: callers pass rectangles
  std::vector<HWND> windows;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    // The same precedence as in collect: RDW_NOCHILDREN wins over RDW_ALLCHILDREN.
    const detail::ChildRule children = (flags & RDW_NOCHILDREN)    ? detail::ChildRule::never
                                       : (flags & RDW_ALLCHILDREN) ? detail::ChildRule::always
                                                                   : detail::ChildRule::unlessClipped;
    if (flags & RDW_INVALIDATE) detail::invalidateLocked(system, *window, rect, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_INTERNALPAINT) {
      // An internal paint with nothing invalid gets an empty box; an area already waiting is kept.
      if (!window->invalid) window->invalidBox = RECT{};
      window->invalid = true;
      if (auto queue = system.queueOf(window->owner)) queue->notify();
    }
    collect(system, hwnd, flags, windows);
    for (HWND each : windows) {
      WindowRecord* w = system.find(each);
      if (!w) continue;
      if (flags & RDW_VALIDATE) {
        const SIZE size = detail::clientSizeOf(*w);
        // The invalid area is a single box, so it cannot be cut down. It is cleared only when the
        // rectangle covers the client area or the box: box 10 to 50 against a rectangle 0 to 40
        // stays invalid. Descendants are validated whole.
        if (!rect || each != hwnd || rectContains(*rect, RECT{0, 0, size.cx, size.cy}) ||
            (w->invalid && rectContains(*rect, w->invalidBox))) {
          w->invalid = false;
          w->eraseNeeded = false;
          w->invalidBox = RECT{};
        }
      }
      if (flags & RDW_NOERASE) w->eraseNeeded = false;
    }
  }
  if (flags & RDW_FRAME)
    for (HWND each : windows) detail::paintFrame(each);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // Painting belongs to each window's own thread.
    for (HWND each : windows) {
      // Each call blocks until the owner has run it, so the windows are painted one after another,
      // parents first.
      detail::runOnOwnerThread(each, [each, flags] {
        if (flags & RDW_UPDATENOW)
          updateWindow(each);
        else
          eraseNow(each);
        return LRESULT{0};
      });
    }
  }
  return 1;
}

}  // namespace plat
