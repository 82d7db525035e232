// Window contexts draw through the display's framebuffer views.
#include "gfx/WindowSurfaces.h"

#include "plat/display.h"

namespace plat::gfx {

bool viewOfWindow(HWND window, WindowView& out) {
  FramebufferView view;
  if (!window || !getWindowFramebuffer(window, &view) || !view.pixels) return false;
  out.bits = reinterpret_cast<uint8_t*>(view.pixels);
  out.width = view.width;
  out.height = view.height;
  out.stride = view.stride;
  out.clientOrigin = view.origin;
  out.visible = view.clip;
  out.keepAlive = view.keepAlive;
  return true;
}

void markWindowDirty(HWND window) { plat::markWindowDirty(window); }

}  // namespace plat::gfx
