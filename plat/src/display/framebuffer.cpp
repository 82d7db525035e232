// Framebuffers of top-level windows, views for children, dirty tracking.

#include "display/framebuffer.h"

#include <algorithm>

#include "common/rect_ops.h"
#include "plat/display.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "windows/window_system.h"

namespace plat {
namespace detail {

// Swaps in a new buffer instead of resizing the vectors, as views hold raw pointers into the old
// one. The overlapping top left part of both pictures is carried over and the rest is 0: going
// from 800x600 to 1000x500 keeps 800x500 pixels.
void resizeFramebuffer(WindowRecord& window) {
  const int width = std::clamp<int>(window.rect.right - window.rect.left, 0, kMaxFramebufferSide);
  const int height = std::clamp<int>(window.rect.bottom - window.rect.top, 0, kMaxFramebufferSide);
  if (window.framebuffer && window.framebuffer->width == width && window.framebuffer->height == height) return;
  auto fresh = std::make_shared<Framebuffer>();
  fresh->width = width;
  fresh->height = height;
  fresh->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  fresh->presented.assign(fresh->pixels.size(), 0);
  if (const auto& old = window.framebuffer) {
    const int w = std::min(width, old->width);
    const int h = std::min(height, old->height);
    std::lock_guard hold(old->presentLock);
    for (int y = 0; y < h; ++y) {
      std::copy_n(old->pixels.begin() + static_cast<ptrdiff_t>(y) * old->width, w,
                  fresh->pixels.begin() + static_cast<ptrdiff_t>(y) * width);
      std::copy_n(old->presented.begin() + static_cast<ptrdiff_t>(y) * old->width, w,
                  fresh->presented.begin() + static_cast<ptrdiff_t>(y) * width);
    }
  }
  // Views handed out earlier keep the old buffer alive until they are dropped.
  window.framebuffer = std::move(fresh);
  window.dirty = true;
  // Set together with dirty: takeDirtyWindows and presentDirtyWindows return early while anyDirty
  // is false, without looking at the windows.
  WindowSystem::instance().anyDirty = true;
}

}  // namespace detail

namespace {

// Lock held. whole: the view starts at the window's frame corner and may
// draw on the frame; else it starts at the client corner and is clipped to
// the client area.
bool viewLocked(detail::WindowSystem& system, HWND hwnd, FramebufferView* view, bool whole = false) {
  detail::WindowRecord* window = system.find(hwnd);
  if (!window) return false;
  detail::WindowRecord* top = system.topLevelOf(window);
  if (!top || !top->framebuffer) return false;
  const POINT frameCorner = system.windowOriginInTopLevel(window);
  const POINT clientCorner = system.clientOriginInTopLevel(window);
  const RECT area = whole ? RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top}
                          : detail::clientAreaInWindow(*window);
  // area is relative to the window's own frame corner. A whole view of a 200x100 window at (30,
  // 40) starts with the clip (30, 40, 230, 140).
  RECT clip = offsetRectBy(area, frameCorner.x, frameCorner.y);
  // A CS_PARENTDC child draws with its parent's clipping, so it may paint
  // beyond its own rectangle.
  if (!whole && window->parent && (window->windowClass->info.style & CS_PARENTDC)) {
    // 16384 to each side, beyond any framebuffer, so only the ancestors and the buffer limit the
    // drawing.
    constexpr int far = 4 * detail::kMaxFramebufferSide;
    clip = RECT{-far, -far, far, far};
  }
  // Clip by every ancestor's client area, in top-level coordinates.
  for (detail::WindowRecord* w = window; w && w != top;) {
    // Each round clips by the parent and then moves up to it, so the top-level window's client
    // area is the last one applied.
    detail::WindowRecord* parent = w->parent ? system.find(w->parent) : nullptr;
    if (!parent) break;
    const POINT parentCorner = system.windowOriginInTopLevel(parent);
    clip = intersectRects(clip, offsetRectBy(detail::clientAreaInWindow(*parent), parentCorner.x, parentCorner.y));
    w = parent;
  }
  const auto& fb = top->framebuffer;
  // A window larger than kMaxFramebufferSide has a smaller buffer, so this last cut keeps the clip
  // inside the memory there is.
  clip = intersectRects(clip, RECT{0, 0, fb->width, fb->height});
  view->pixels = fb->pixels.data();
  view->width = fb->width;
  view->height = fb->height;
  view->stride = fb->width * 4;
  // Not clipped: the origin can lie outside clip, even at negative coordinates, so whoever uses
  // the view has to test clip.
  view->origin = whole ? frameCorner : clientCorner;
  view->clip = clip;
  view->topLevel = top->handle;
  // Keeps pixels valid after the lock is released, even when a resize replaces the window's
  // buffer.
  view->keepAlive = fb;
  return true;
}

}  // namespace

namespace detail {

bool windowFramebufferView(HWND hwnd, FramebufferView* view, bool whole, uint64_t* taken) {
  if (!view) return false;
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  // Read under the lock the view is worked out under, so the two belong together.
  if (taken) *taken = system.lock.timesLocked();
  return viewLocked(system, hwnd, view, whole);
}

uint64_t windowSystemChanges() { return WindowSystem::instance().lock.timesLocked(); }

namespace {

// The framebuffer of a top-level window, the window marked due for the
// screen; null for a stale window. Takes the window system's lock, so never
// called under a picture's lock.
std::shared_ptr<Framebuffer> dueFramebuffer(HWND topLevel) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* top = system.topLevelOf(system.find(topLevel));
  if (!top || !top->framebuffer) return nullptr;
  top->dirty = true;
  system.anyDirty = true;
  return top->framebuffer;
}

}  // namespace

bool drawPresented(HWND topLevel, const void* framebuffer, const std::function<void(uint32_t* presented)>& draw) {
  const std::shared_ptr<Framebuffer> fb = dueFramebuffer(topLevel);
  // A resize may have replaced the buffer since the caller took its view; its offsets would not
  // fit the new one.
  if (!fb || fb.get() != framebuffer) return false;
  {
    std::lock_guard hold(fb->presentLock);
    draw(fb->presented.data());
  }
  activeDisplayBackend().windowDrawn(topLevel);
  return true;
}

void presentRegions(HWND topLevel, const RECT* regions, size_t count) {
  const std::shared_ptr<Framebuffer> fb = dueFramebuffer(topLevel);
  if (!fb) return;
  {
    // One lock for all regions, so a reader under the same lock sees them all updated or none.
    std::lock_guard hold(fb->presentLock);
    for (size_t i = 0; i < count; ++i) {
      // With a 100x100 buffer, (-10, 5, 50, 20) becomes (0, 5, 50, 20); the row copy below depends
      // on this.
      const RECT r = intersectRects(regions[i], RECT{0, 0, fb->width, fb->height});
      if (isEmptyRect(r)) continue;
      for (LONG y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * fb->width + r.left;
        std::copy_n(fb->pixels.begin() + static_cast<ptrdiff_t>(at), r.right - r.left,
                    fb->presented.begin() + static_cast<ptrdiff_t>(at));
      }
    }
  }
  activeDisplayBackend().windowDrawn(topLevel);
}

}  // namespace detail

bool getWindowFramebuffer(HWND hwnd, FramebufferView* view) {
  return detail::windowFramebufferView(hwnd, view, false, nullptr);
}

bool getWholeWindowFramebuffer(HWND hwnd, FramebufferView* view) {
  return detail::windowFramebufferView(hwnd, view, true, nullptr);
}

void presentRegion(HWND topLevel, const RECT& region) { detail::presentRegions(topLevel, &region, 1); }

void markWindowDirty(HWND hwnd) {
  // A child works too: the view names its top-level window, and clip is the child's visible client
  // area in that window's coordinates.
  FramebufferView view;
  if (!getWindowFramebuffer(hwnd, &view)) return;
  presentRegion(view.topLevel, view.clip);
}

// Takes the marks of all threads' windows, unlike presentDirtyWindows, and clears them in the same
// locked pass, so a window drawn later is marked anew and reported next time.
std::vector<HWND> takeDirtyWindows() {
  auto& system = detail::WindowSystem::instance();
  std::vector<HWND> due;
  if (!system.anyDirty) return due;
  std::lock_guard guard(system.lock);
  for (HWND hwnd : system.topLevels) {
    detail::WindowRecord* window = system.find(hwnd);
    if (!window || !window->dirty) continue;
    window->dirty = false;
    due.push_back(hwnd);
  }
  system.anyDirty = false;
  return due;
}

// The window system's lock is let go before presentLock is taken, and fb keeps the buffer alive
// meanwhile. use runs under presentLock, so it must not present to the same window, which would
// lock that mutex again. A child window is refused.
bool withPresentedFrame(HWND topLevel, const std::function<void(const uint32_t*, int, int)>& use) {
  std::shared_ptr<detail::Framebuffer> fb;
  {
    auto& system = detail::WindowSystem::instance();
    std::lock_guard guard(system.lock);
    detail::WindowRecord* window = system.find(topLevel);
    if (!window || window->parent || !window->framebuffer) return false;
    fb = window->framebuffer;
  }
  std::lock_guard hold(fb->presentLock);
  use(fb->presented.data(), fb->width, fb->height);
  return true;
}

bool readPresentedPixels(HWND topLevel, std::vector<uint32_t>* pixels, int* width, int* height) {
  return withPresentedFrame(topLevel, [&](const uint32_t* shown, int w, int h) {
    pixels->assign(shown, shown + static_cast<size_t>(w) * h);
    if (width) *width = w;
    if (height) *height = h;
  });
}

void presentDirtyWindows() {
  DisplayBackend& backend = activeDisplayBackend();
  auto& system = detail::WindowSystem::instance();
  if (!system.anyDirty) return;
  // A backend with a thread of its own presents there; it only needs telling.
  if (backend.presentsOnItsOwnThread()) {
    // Null names no particular window; the dirty marks stay set here.
    backend.windowDrawn(nullptr);
    return;
  }
  const ThreadId self = currentThreadId();
  std::vector<std::pair<HWND, FramebufferView>> due;
  {
    std::lock_guard guard(system.lock);
    bool othersLeft = false;
    for (HWND hwnd : system.topLevels) {
      detail::WindowRecord* window = system.find(hwnd);
      if (!window || !window->dirty) continue;
      if (window->owner != self) {
        othersLeft = true;
        continue;
      }
      window->dirty = false;
      FramebufferView view;
      if (viewLocked(system, hwnd, &view, true)) due.emplace_back(hwnd, std::move(view));
    }
    // Stays true while windows of other threads are due, so those threads do not return early.
    system.anyDirty = othersLeft;
  }
  // Done outside the lock, so the backend does not hold up other window calls; keepAlive in each
  // view holds its pixels.
  for (auto& [hwnd, view] : due) backend.present(hwnd, view);
}

// Copies the client area from the live picture, not the presented one. Parts that are clipped away
// stay 0, so the result has the full client size, up to kMaxFramebufferSide a side.
bool readWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  FramebufferView view;
  RECT client;
  {
    auto& system = detail::WindowSystem::instance();
    std::lock_guard guard(system.lock);
    if (!viewLocked(system, hwnd, &view)) return false;
    // find cannot fail here: viewLocked just found the window under the same lock.
    const SIZE size = detail::clientSizeOf(*system.find(hwnd));
    client = RECT{0, 0, size.cx, size.cy};
  }
  const int w = std::clamp<int>(client.right, 0, detail::kMaxFramebufferSide);
  const int h = std::clamp<int>(client.bottom, 0, detail::kMaxFramebufferSide);
  pixels->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    const int ty = view.origin.y + y;
    if (ty < view.clip.top || ty >= view.clip.bottom) continue;
    for (int x = 0; x < w; ++x) {
      const int tx = view.origin.x + x;
      if (tx < view.clip.left || tx >= view.clip.right) continue;
      (*pixels)[static_cast<size_t>(y) * w + x] = view.pixels[static_cast<size_t>(ty) * view.width + tx];
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

}  // namespace plat
