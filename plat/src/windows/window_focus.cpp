// Focus, activation, foreground, capture and hit-testing.

#include "common/rect_ops.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "windows/non_client.h"
#include "windows/remote_windows.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;

// Lock held: the deepest visible, enabled window under p (p in the parent's
// client coordinates). Children are looked for only inside the client area,
// as they are clipped to it.
HWND hitTest(WindowSystem& system, HWND hwnd, POINT p) {
  WindowRecord* window = system.find(hwnd);
  if (!window || !window->visible || window->destroying || !rectContainsPoint(window->rect, p)) return nullptr;
  const RECT client = detail::clientAreaInWindow(*window);
  const POINT inFrame{p.x - window->rect.left, p.y - window->rect.top};
  if (rectContainsPoint(client, inFrame)) {
    const POINT inner{inFrame.x - client.left, inFrame.y - client.top};
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it)
      if (HWND hit = hitTest(system, *it, inner)) return hit;
  }
  return window->enabled ? hwnd : nullptr;
}

}  // namespace

HWND setFocus(HWND hwnd) {
  auto& system = WindowSystem::instance();
  HWND previous = nullptr;
  HWND topLevel = nullptr;
  {
    std::lock_guard guard(system.lock);
    if (hwnd) {
      WindowRecord* window = system.find(hwnd);
      if (!window || !window->enabled) return nullptr;
      topLevel = system.topLevelOf(window)->handle;
    }
    previous = system.focus;
    if (previous == hwnd) return previous;
    system.focus = hwnd;
  }
  if (topLevel && getActiveWindow() != topLevel) setActiveWindow(topLevel);
  // Windows of other threads hear of it without this thread waiting for them.
  if (previous) detail::sendNotifyMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) detail::sendNotifyMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND getFocus() {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.focus;
}

HWND setActiveWindow(HWND hwnd) {
  auto& system = WindowSystem::instance();
  HWND previous = nullptr;
  WPARAM previousMinimized = 0;
  WPARAM nowMinimized = 0;
  {
    std::lock_guard guard(system.lock);
    if (hwnd) {
      WindowRecord* window = system.find(hwnd);
      if (!window) return nullptr;
      window = system.topLevelOf(window);
      hwnd = window->handle;
      nowMinimized = window->minimized ? 1 : 0;
    }
    previous = system.active;
    if (previous == hwnd) return previous;
    if (WindowRecord* old = system.find(previous)) previousMinimized = old->minimized ? 1 : 0;
    system.active = hwnd;
  }
  // Captions show which window is active.
  if (previous) detail::paintFrame(previous);
  if (hwnd) detail::paintFrame(hwnd);
  activeDisplayBackend().activated(hwnd);
  // The high word of wParam tells whether the window is minimised.
  // Activation moves between threads without one waiting for another (a
  // thread that opens a box while another waits for it must not stop).
  if (previous) detail::sendNotifyMessage(previous, WM_ACTIVATE, makeLong(WA_INACTIVE, static_cast<WORD>(previousMinimized)), reinterpret_cast<LPARAM>(hwnd));
  if (hwnd) detail::sendNotifyMessage(hwnd, WM_ACTIVATE, makeLong(WA_ACTIVE, static_cast<WORD>(nowMinimized)), reinterpret_cast<LPARAM>(previous));
  // About to take the keyboard: on a palette screen it may realise its palette.
  if (hwnd) detail::sendQueryNewPalette(hwnd);
  return previous;
}

HWND getActiveWindow() {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.active;
}

BOOL setForegroundWindow(HWND hwnd) {
  // Another program's window comes to the front in its own process.
  if (detail::isRemoteHandle(hwnd)) return detail::remoteBringToFront(hwnd) ? 1 : 0;
  if (!isWindow(hwnd)) return 0;
  setActiveWindow(hwnd);
  return 1;
}

// None of ours is active: the keyboard may be in another program's window,
// which the screen can tell.
HWND getForegroundWindow() {
  if (HWND active = getActiveWindow()) return active;
  DWORD process = 0;
  uint64_t screenId = 0;
  if (activeDisplayBackend().foreignForeground(&process, &screenId)) return detail::foreignWindow(process, screenId);
  return nullptr;
}

HWND setCapture(HWND hwnd) {
  auto& system = WindowSystem::instance();
  HWND previous = nullptr;
  {
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window || !system.visibleChain(window)) return system.capture;
    previous = system.capture;
    system.capture = hwnd;
  }
  if (previous && previous != hwnd) sendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL releaseCapture() {
  auto& system = WindowSystem::instance();
  HWND previous = nullptr;
  {
    std::lock_guard guard(system.lock);
    previous = system.capture;
    system.capture = nullptr;
  }
  if (previous) sendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND getCapture() {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.capture;
}

HWND windowFromPoint(POINT screenPoint) { return detail::windowFromPointWithin(screenPoint, nullptr); }

HWND detail::windowFromPointWithin(POINT screenPoint, HWND topLevel) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  if (topLevel) {
    WindowRecord* window = system.find(topLevel);
    return window && !window->minimized ? hitTest(system, topLevel, screenPoint) : nullptr;
  }
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantTopmost = pass == 0;
    for (auto it = system.topLevels.rbegin(); it != system.topLevels.rend(); ++it) {
      WindowRecord* window = system.find(*it);
      if (!window || ((window->exStyle & WS_EX_TOPMOST) != 0) != wantTopmost || window->minimized) continue;
      if (HWND hit = hitTest(system, *it, screenPoint)) return hit;
    }
  }
  return nullptr;
}

}  // namespace plat
