#pragma once
// The bridge from window contexts to the display: where a window's client
// area lies in its top-level framebuffer, and the dirty mark the pump presents.

#include <memory>

#include "gfx/Surface.h"
#include "plat/types.h"

namespace plat::gfx {

struct WindowView {
  uint8_t* bits = nullptr;  // the top-level framebuffer, 32-bit, top row first
  int width = 0;
  int height = 0;
  LONG stride = 0;
  POINT clientOrigin;  // the window's client (0, 0) in framebuffer pixels
  RECT visible;        // the part of the framebuffer the window may draw on
  std::shared_ptr<void> keepAlive;  // the framebuffer memory
};

// False when the window is unknown or has no framebuffer.
bool viewOfWindow(HWND window, WindowView& out);
// Marks the window's top-level framebuffer as changed since the last present.
void markWindowDirty(HWND window);

}  // namespace plat::gfx
