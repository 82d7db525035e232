// Invalid regions (kept as a bounding box) and painting.

#include <algorithm>

#include "common/rect_ops.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "windows/window_system.h"

namespace plat {
namespace detail {
void invalidateLocked(WindowSystem& system, WindowRecord& window, const RECT* rect, bool erase, ChildRule children) {
  const SIZE size = clientSizeOf(window);
  const RECT client{0, 0, size.cx, size.cy};
  const RECT area = rect ? intersectRects(*rect, client) : client;
  if (isEmptyRect(area)) return;
  window.invalidBox = window.invalid ? uniteRects(window.invalidBox, area) : area;
  window.invalid = true;
  window.eraseNeeded = window.eraseNeeded || erase;
  const bool intoChildren = children == ChildRule::always ||
                            (children == ChildRule::unlessClipped && !(window.style & WS_CLIPCHILDREN));
  if (intoChildren) {
    for (HWND childHandle : window.children) {
      WindowRecord* child = system.find(childHandle);
      if (!child) continue;
      RECT part = intersectRects(area, child->rect);
      if (isEmptyRect(part)) continue;
      // Into the child's client coordinates (past its frame).
      const RECT childClient = clientAreaInWindow(*child);
      part = offsetRectBy(part, -(child->rect.left + childClient.left), -(child->rect.top + childClient.top));
      invalidateLocked(system, *child, &part, erase, children);
    }
  }
  // A WM_PAINT may now be there for a thread that sleeps in its pump.
  if (auto queue = system.queueOf(window.owner)) queue->notify();
}

}  // namespace detail

using detail::WindowRecord;
using detail::WindowSystem;

BOOL invalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return 0;
  detail::invalidateLocked(system, *window, rect, erase != 0);
  return 1;
}

BOOL validateRect(HWND hwnd, const RECT* rect) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return 0;
  // With a bounding box, only a rectangle covering all of it makes the window valid.
  if (!rect || rectContains(*rect, window->invalidBox)) {
    window->invalid = false;
    window->eraseNeeded = false;
    window->invalidBox = RECT{};
  }
  return 1;
}

BOOL getUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !window->invalid) {
    if (rect) *rect = RECT{};
    return 0;
  }
  if (rect) *rect = window->invalidBox;
  return 1;
}

HDC beginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  bool erase = false;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return nullptr;
    if (window->invalid) ps->paint = window->invalidBox;
    erase = window->eraseNeeded;
    window->invalid = false;
    window->eraseNeeded = false;
    window->invalidBox = RECT{};
  }
  const WindowDcHooks hooks = windowDcHooks();
  ps->hdc = hooks.getDc ? hooks.getDc(hwnd) : nullptr;
  // erase stays set when nobody erased the background.
  if (erase) ps->erase = sendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? 0 : 1;
  return ps->hdc;
}

BOOL endPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  const WindowDcHooks hooks = windowDcHooks();
  // Releasing the context shows what it drew; without one the window is shown as it is.
  if (ps && ps->hdc && hooks.releaseDc)
    hooks.releaseDc(hwnd, ps->hdc);
  else
    markWindowDirty(hwnd);
  return 1;
}

BOOL updateWindow(HWND hwnd) {
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    if (!window->invalid) return 1;
  }
  sendMessage(hwnd, WM_PAINT, 0, 0);
  return 1;
}

}  // namespace plat
