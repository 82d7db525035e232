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

void resizeFramebuffer(WindowRecord& window) {
  const int width = std::clamp<int>(window.rect.right - window.rect.left, 0, kMaxFramebufferSide);
  const int height = std::clamp<int>(window.rect.bottom - window.rect.top, 0, kMaxFramebufferSide);
  if (window.framebuffer && window.framebuffer->width == width && window.framebuffer->height == height) return;
  auto fresh = std::make_shared<Framebuffer>();
  fresh->width = width;
  fresh->height = height;
  fresh->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (const auto& old = window.framebuffer) {
    const int w = std::min(width, old->width);
    const int h = std::min(height, old->height);
    for (int y = 0; y < h; ++y)
      std::copy_n(old->pixels.begin() + static_cast<ptrdiff_t>(y) * old->width, w,
                  fresh->pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  // Views handed out earlier keep the old buffer alive until they are dropped.
  window.framebuffer = std::move(fresh);
  window.dirty = true;
  WindowSystem::instance().anyDirty = true;
}

}  // namespace detail

namespace {

// Lock held.
bool viewLocked(detail::WindowSystem& system, HWND hwnd, FramebufferView* view) {
  detail::WindowRecord* window = system.find(hwnd);
  if (!window) return false;
  detail::WindowRecord* top = system.topLevelOf(window);
  if (!top || !top->framebuffer) return false;
  POINT origin;
  for (detail::WindowRecord* w = window; w && w != top; w = w->parent ? system.find(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  RECT clip{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
            origin.y + (window->rect.bottom - window->rect.top)};
  // A CS_PARENTDC child draws with its parent's clipping, so it may paint
  // beyond its own rectangle.
  if (window->parent && (window->windowClass->info.style & CS_PARENTDC)) {
    constexpr int far = 4 * detail::kMaxFramebufferSide;
    clip = RECT{-far, -far, far, far};
  }
  // Clip by every ancestor's client area, in top-level coordinates.
  POINT ancestorOrigin = origin;
  for (detail::WindowRecord* w = window; w && w != top;) {
    ancestorOrigin.x -= w->rect.left;
    ancestorOrigin.y -= w->rect.top;
    detail::WindowRecord* parent = w->parent ? system.find(w->parent) : nullptr;
    if (!parent) break;
    const RECT parentClient{ancestorOrigin.x, ancestorOrigin.y, ancestorOrigin.x + (parent->rect.right - parent->rect.left),
                            ancestorOrigin.y + (parent->rect.bottom - parent->rect.top)};
    clip = intersectRects(clip, parentClient);
    w = parent;
  }
  const auto& fb = top->framebuffer;
  clip = intersectRects(clip, RECT{0, 0, fb->width, fb->height});
  view->pixels = fb->pixels.data();
  view->width = fb->width;
  view->height = fb->height;
  view->stride = fb->width * 4;
  view->origin = origin;
  view->clip = clip;
  view->topLevel = top->handle;
  view->keepAlive = fb;
  return true;
}

}  // namespace

bool getWindowFramebuffer(HWND hwnd, FramebufferView* view) {
  if (!view) return false;
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return viewLocked(system, hwnd, view);
}

void markWindowDirty(HWND hwnd) {
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  detail::WindowRecord* window = system.find(hwnd);
  if (detail::WindowRecord* top = system.topLevelOf(window)) {
    top->dirty = true;
    system.anyDirty = true;
  }
}

void presentDirtyWindows() {
  auto& system = detail::WindowSystem::instance();
  const ThreadId self = currentThreadId();
  if (!system.anyDirty) return;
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
      if (viewLocked(system, hwnd, &view)) due.emplace_back(hwnd, std::move(view));
    }
    system.anyDirty = othersLeft;
  }
  if (due.empty()) return;
  DisplayBackend& backend = activeDisplayBackend();
  for (auto& [hwnd, view] : due) backend.present(hwnd, view);
}

bool readWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  FramebufferView view;
  RECT client;
  {
    auto& system = detail::WindowSystem::instance();
    std::lock_guard guard(system.lock);
    if (!viewLocked(system, hwnd, &view)) return false;
    detail::WindowRecord* window = system.find(hwnd);
    client = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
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
