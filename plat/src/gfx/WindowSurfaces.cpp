// Window contexts draw through the display's framebuffer views.
#include "gfx/WindowSurfaces.h"

#include "display/framebuffer.h"
#include "plat/display.h"

namespace plat::gfx {

bool viewOfWindow(HWND window, WindowView& out, bool whole) {
  FramebufferView view;
  if (!window) return false;
  uint64_t taken = 0;
  // A failure leaves out untouched, since it is filled only after this test.
  if (!detail::windowFramebufferView(window, &view, whole, &taken) || !view.pixels) return false;
  out.bits = reinterpret_cast<uint8_t*>(view.pixels);
  out.width = view.width;
  out.height = view.height;
  out.stride = view.stride;
  out.clientOrigin = view.origin;
  out.visible = view.clip;
  out.keepAlive = view.keepAlive;
  out.topLevel = view.topLevel;
  out.taken = taken;
  return true;
}

// The view carries the change counter from when it was taken, so any later change makes it stale;
// a view without pixels never holds.
bool viewStillHolds(const WindowView& view) { return view.bits && detail::windowSystemChanges() == view.taken; }

void presentDrawn(HWND window, const RECT* framebufferAreas, size_t count) {
  // The view is looked up afresh, so the areas go to the window's present top level; nothing
  // happens when there are no areas or no view.
  WindowView view;
  if (count > 0 && viewOfWindow(window, view)) detail::presentRegions(view.topLevel, framebufferAreas, count);
}

// The keepAlive pointer tells the display which framebuffer the view was taken of.
bool drawPresented(const WindowView& view, const std::function<void(uint8_t* presented)>& draw) {
  return view.bits && detail::drawPresented(view.topLevel, view.keepAlive.get(),
                                            [&](uint32_t* presented) { draw(reinterpret_cast<uint8_t*>(presented)); });
}

}  // namespace plat::gfx
