// Geometry and visibility.

#include <algorithm>

#include "plat/display.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "windows/non_client.h"
#include "windows/remote_windows.h"
#include "windows/window_limits.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;


// Keeps the stored place, parent, stacking order and the visible, minimised and enabled flags of
// windows, and turns changes to them into repaints, messages and backend calls. The functions that
// change a window edit its record under the system lock, copy what they need into locals, and send
// messages, paint frames and tell the backend only after the lock is let go. moveWindow is a thin
// form of setWindowPos, which hands its show and hide flags on to showWindow. A child's rect is in
// its parent's client coordinates and a top-level window's is on the screen.
RECT clientOf(const WindowRecord& window) {
  const SIZE size = detail::clientSizeOf(window);
  return RECT{0, 0, size.cx, size.cy};
}

// Lock held: re-places hwnd among its siblings (the last is on top).
void reorder(WindowSystem& system, WindowRecord& window, HWND insertAfter) {
  std::vector<HWND>* siblings = &system.topLevels;
  if (window.parent) {
    WindowRecord* parent = system.find(window.parent);
    if (!parent) return;
    siblings = &parent->children;
  }
  const HWND hwnd = window.handle;
  // Taken out before the search below, so hwnd is never listed twice. A window told to go after
  // itself is then not found and ends on top.
  std::erase(*siblings, hwnd);
  // Only these first two values touch the topmost bit, which windowFromPoint reads to search
  // topmost windows first.
  if (insertAfter == hwndTopmost()) {
    window.exStyle |= WS_EX_TOPMOST;
    siblings->push_back(hwnd);
  } else if (insertAfter == hwndNoTopmost()) {
    window.exStyle &= ~WS_EX_TOPMOST;
    siblings->push_back(hwnd);
  } else if (insertAfter == hwndBottom()) {
    siblings->insert(siblings->begin(), hwnd);
  } else if (insertAfter == hwndTop()) {
    siblings->push_back(hwnd);
  } else {
    auto it = std::find(siblings->begin(), siblings->end(), insertAfter);
    // The list runs from bottom to top, so inserting before insertAfter puts the window just
    // beneath it: in [A, B, C], placing A after C leaves [B, C] and then gives [B, A, C]. An
    // unknown insertAfter means the top.
    siblings->insert(it == siblings->end() ? siblings->end() : it, hwnd);
  }
}

// Looks the window up afresh, as a message handler may have destroyed it or given it a parent
// since the caller let go of the lock.
void tellBackend(HWND hwnd) {
  if (isWindow(hwnd) && !getParent(hwnd)) activeDisplayBackend().topLevelChanged(hwnd);
}

// Lock held: would the frame show anything.
bool hasFrame(const WindowRecord& window) {
  const RECT insets = detail::nonClientInsets(window);
  return insets.left || insets.top || insets.right || insets.bottom;
}

}  // namespace

namespace detail {

// Compares with the client size last reported rather than with the size before some call, so
// however often it is called, an unchanged size is reported once. A minimised window is passed
// over and keeps its old reportedClient.
void sendSizeIfChanged(HWND hwnd) {
  SIZE size;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window || window->minimized) return;
    size = clientSizeOf(*window);
    if (size.cx == window->reportedClient.cx && size.cy == window->reportedClient.cy) return;
    // Stored before the send: a WM_SIZE handler that sets the same size again finds no difference,
    // and the nesting stops.
    window->reportedClient = size;
  }
  sendMessage(hwnd, WM_SIZE, SIZE_RESTORED, makeLong(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
}

}  // namespace detail

// Returns the old parent, so null can mean a refusal or a window that had none. The rect is not
// converted: a left of 10 on the screen becomes 10 from the new parent's client edge.
HWND setParent(HWND hwnd, HWND newParent) {
  auto& system = WindowSystem::instance();
  HWND previous = nullptr;
  {
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window || window->destroying) return nullptr;
    WindowRecord* parent = newParent ? system.find(newParent) : nullptr;
    // A window must not go under itself or its own descendant. Walks up the parent links, such as
    // the one defWindowProc makes on WM_ACTIVATE, need a chain without loops to end.
    if (newParent && (!parent || parent->destroying || system.isSelfOrDescendant(hwnd, newParent))) return nullptr;
    previous = window->parent;
    if (previous == newParent) return previous;
    if (WindowRecord* old = previous ? system.find(previous) : nullptr) {
      std::erase(old->children, hwnd);
      detail::invalidateLocked(system, *old, &window->rect, true);
    } else {
      std::erase(system.topLevels, hwnd);
    }
    window->parent = newParent;
    if (parent) {
      parent->children.push_back(hwnd);
      // A child keeps no framebuffer of its own; a window that becomes top-level gets one sized
      // below.
      window->framebuffer.reset();
    } else {
      system.topLevels.push_back(hwnd);
      detail::resizeFramebuffer(*window);
    }
    if (window->visible) detail::invalidateLocked(system, *window, nullptr, true);
  }
  detail::paintFrame(hwnd);
  // The backend drops or makes the window's own screen window.
  activeDisplayBackend().topLevelChanged(hwnd);
  return previous;
}

BOOL getClientRect(HWND hwnd, RECT* rect) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !rect) return 0;
  *rect = clientOf(*window);
  return 1;
}

// Adds the window's origin inside its top-level window to that window's screen position: (12, 30)
// inside one at (100, 50) gives left 112 and top 80. Width and height come from the window's own
// rect.
BOOL getWindowRect(HWND hwnd, RECT* rect) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !rect) return 0;
  POINT origin = system.windowOriginInTopLevel(window);
  if (WindowRecord* top = system.topLevelOf(window)) {
    origin.x += top->rect.left;
    origin.y += top->rect.top;
  }
  *rect = RECT{origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
               origin.y + window->rect.bottom - window->rect.top};
  return 1;
}

// Changes the point in place and leaves it alone on failure. With the client origin at (100, 50)
// on the screen, (5, 5) becomes (105, 55); screenToClient takes the same origin off again.
BOOL clientToScreen(HWND hwnd, POINT* point) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !point) return 0;
  const POINT origin = system.screenOrigin(window);
  point->x += origin.x;
  point->y += origin.y;
  return 1;
}

BOOL screenToClient(HWND hwnd, POINT* point) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !point) return 0;
  const POINT origin = system.screenOrigin(window);
  point->x -= origin.x;
  point->y -= origin.y;
  return 1;
}

// The null insertAfter is never looked at, because SWP_NOZORDER skips the reordering. Without
// repaint the move and size messages still go out.
BOOL moveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return setWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  auto& system = WindowSystem::instance();
  bool moved = false;
  bool sized = false;
  bool framed = false;
  RECT now;
  {
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    const RECT old = window->rect;
    const RECT oldClient = clientOf(*window);
    now = old;
    if (!(flags & SWP_NOMOVE)) {
      x = detail::clampWindowPosition(x);
      y = detail::clampWindowPosition(y);
      // A move carries the size along: a window from 10 to 110 moved to x 40 runs from 40 to 140.
      now.right = x + (old.right - old.left);
      now.bottom = y + (old.bottom - old.top);
      now.left = x;
      now.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      // Measured from now.left and now.top, so this has to follow the move step.
      now.right = now.left + detail::clampWindowSize(width);
      now.bottom = now.top + detail::clampWindowSize(height);
    }
    // Judged by the clamped result and not by the flags: asking for the place the window already
    // has sends no WM_MOVE.
    moved = now.left != old.left || now.top != old.top;
    sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    window->rect = now;
    framed = hasFrame(*window) && (sized || (flags & SWP_FRAMECHANGED));
    if (!(flags & SWP_NOZORDER)) reorder(system, *window, insertAfter);
    if (sized && !window->parent) detail::resizeFramebuffer(*window);
    const RECT newClient = clientOf(*window);
    const bool clientSized = newClient.right != oldClient.right || newClient.bottom != oldClient.bottom;
    if (!(flags & SWP_NOREDRAW) && (moved || sized || (flags & SWP_FRAMECHANGED))) {
      const bool grew = newClient.right > oldClient.right || newClient.bottom > oldClient.bottom;
      const UINT classStyle = window->windowClass->info.style;
      // Shrinking alone repaints only for classes with CS_HREDRAW or CS_VREDRAW, either of which
      // counts for both directions. From 200x100 to 150x100 others keep their content; to 250x80
      // the width grew, so all is repainted.
      if (moved || grew || (clientSized && (classStyle & (CS_HREDRAW | CS_VREDRAW))))
        detail::invalidateLocked(system, *window, nullptr, true);
      // The place the child left shows its parent again.
      if (WindowRecord* parent = window->parent ? system.find(window->parent) : nullptr)
        if (moved || sized) detail::invalidateLocked(system, *parent, &old, true);
    }
  }
  if (moved) sendMessage(hwnd, WM_MOVE, 0, makeLong(static_cast<WORD>(now.left), static_cast<WORD>(now.top)));
  // Not tied to sized: a frame change can alter the client area while the outer rect stays the
  // same.
  detail::sendSizeIfChanged(hwnd);
  if (framed) detail::paintFrame(hwnd);
  if (flags & SWP_SHOWWINDOW) showWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) showWindow(hwnd, SW_HIDE);
  // A plain show or hide is left out here, as showWindow tells the backend itself.
  if (moved || sized || !(flags & SWP_NOZORDER)) tellBackend(hwnd);
  return 1;
}

// Returns whether a local window was visible before, not whether the call worked; an unknown
// handle also gives 0.
BOOL showWindow(HWND hwnd, int command) {
  if (detail::isRemoteHandle(hwnd)) return detail::remoteShow(hwnd, command) ? 1 : 0;
  auto& system = WindowSystem::instance();
  bool wasVisible = false;
  bool nowVisible = false;
  bool wasMinimized = false;
  bool nowMinimized = false;
  bool topLevel = false;
  HWND lostCapture = nullptr;
  RECT client;
  {
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    wasVisible = window->visible;
    wasMinimized = window->minimized;
    topLevel = window->parent == nullptr;
    // Hiding and the default case leave the minimised flag alone, so a minimised window that is
    // hidden and then shown with SW_SHOW comes back minimised.
    switch (command) {
      case SW_HIDE: window->visible = false; break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED: window->visible = true; window->minimized = true; break;
      case SW_RESTORE:
      case SW_SHOWNORMAL:
      case SW_SHOWMAXIMIZED: window->visible = true; window->minimized = false; break;
      default: window->visible = true; break;
    }
    nowVisible = window->visible;
    nowMinimized = window->minimized;
    client = clientOf(*window);
    if (nowVisible && (!wasVisible || wasMinimized != nowMinimized)) detail::invalidateLocked(system, *window, nullptr, true);
    if (!nowVisible) {
      // A hidden window must not keep the mouse or the keys.
      if (system.capture && system.isSelfOrDescendant(hwnd, system.capture)) {
        // The holder may be a descendant of hwnd, so its handle is kept for the WM_CAPTURECHANGED
        // sent once the lock is free.
        lostCapture = system.capture;
        system.capture = nullptr;
      }
      if (system.focus && system.isSelfOrDescendant(hwnd, system.focus)) system.focus = nullptr;
    }
  }
  if (wasVisible != nowVisible) sendMessage(hwnd, WM_SHOWWINDOW, nowVisible ? 1 : 0, 0);
  if (nowVisible && !wasVisible) detail::paintFrame(hwnd);
  if (lostCapture) sendMessage(lostCapture, WM_CAPTURECHANGED, 0, 0);
  // sendSizeIfChanged passes over minimised windows, so this is where minimising is reported, with
  // a size of zero.
  if (wasMinimized != nowMinimized)
    sendMessage(hwnd, WM_SIZE, nowMinimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                nowMinimized ? 0 : makeLong(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  if (topLevel) {
    // SW_SHOWNA is not among these, which is how setWindowPos shows a window without activating
    // it.
    const bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                           command == SW_SHOWMAXIMIZED;
    // Hiding or minimising the active window leaves none active; no other window is picked in its
    // place.
    if (nowVisible && !nowMinimized && activates && getActiveWindow() != hwnd)
      setActiveWindow(hwnd);
    else if ((!nowVisible || nowMinimized) && getActiveWindow() == hwnd)
      setActiveWindow(nullptr);
    if (wasVisible != nowVisible || wasMinimized != nowMinimized) tellBackend(hwnd);
  }
  return wasVisible ? 1 : 0;
}

// Goes by visibleChain, the test setCapture uses too, and not by the window's own visible flag
// alone.
BOOL isWindowVisible(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.visibleChain(system.find(hwnd)) ? 1 : 0;
}

BOOL isIconic(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window && window->minimized ? 1 : 0;
}

// Returns whether the window was disabled before the call, so 0 can mean it was enabled or does
// not exist. WM_ENABLE goes out only on a real change.
BOOL enableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false;
  bool changed = false;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    wasDisabled = !window->enabled;
    changed = window->enabled != (enable != 0);
    window->enabled = enable != 0;
    // The focus may sit in a descendant, which loses it too.
    if (!window->enabled && system.focus && system.isSelfOrDescendant(hwnd, system.focus)) system.focus = nullptr;
  }
  if (changed) sendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled ? 1 : 0;
}

// Reads the window's own flag only: a child of a disabled parent can still count as enabled.
BOOL isWindowEnabled(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window && window->enabled ? 1 : 0;
}

}  // namespace plat
