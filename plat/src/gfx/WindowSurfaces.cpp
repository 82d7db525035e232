// Window contexts draw through the display's framebuffer views.
#include "gfx/WindowSurfaces.h"

#include "plat/display.h"

namespace plat::gfx {

bool viewOfWindow(HWND window, WindowView& out, bool whole) {
  FramebufferView view;
  if (!window) return false;
  if (!(whole ? getWholeWindowFramebuffer(window, &view) : getWindowFramebuffer(window, &view)) || !view.pixels)
    return false;
  out.bits = reinterpret_cast<uint8_t*>(view.pixels);
  out.width = view.width;
  out.height = view.height;
  out.stride = view.stride;
  out.clientOrigin = view.origin;
  out.visible = view.clip;
  out.keepAlive = view.keepAlive;
  out.topLevel = view.topLevel;
  return true;
}

void presentDrawn(HWND window, const RECT& framebufferArea) {
  WindowView view;
  if (viewOfWindow(window, view)) presentRegion(view.topLevel, framebufferArea);
}

}  // namespace plat::gfx
