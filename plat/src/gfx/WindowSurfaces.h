#pragma once
// The bridge from window contexts to the display: where a window's client
// area lies in its top-level framebuffer, and the dirty mark the pump presents.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/Surface.h"
#include "plat/types.h"

namespace plat::gfx {

struct WindowView {
  uint8_t* bits = nullptr;  // the top-level framebuffer, 32-bit, top row first
  int width = 0;
  int height = 0;
  LONG stride = 0;
  POINT clientOrigin;  // the window's client (0, 0) (whole views: frame corner) in framebuffer pixels
  HWND topLevel = nullptr;
  RECT visible;        // the part of the framebuffer the window may draw on
  std::shared_ptr<void> keepAlive;  // the framebuffer memory
  uint64_t taken = 0;  // the window system's changes when the view was worked out
};

// False when the window is unknown or has no framebuffer. whole: the view
// starts at the frame's corner and covers the frame too.
bool viewOfWindow(HWND window, WindowView& out, bool whole = false);
// No window has moved, changed or gone since the view was worked out.
bool viewStillHolds(const WindowView& view);
// Drawing into the given parts of the window's top-level framebuffer
// (framebuffer pixels) is finished: they go to the screen together.
void presentDrawn(HWND window, const RECT* framebufferAreas, size_t count);
// Runs draw with the presented picture of the framebuffer the view was
// taken of (laid out as view.bits), under that picture's lock, and makes
// the window due for the screen: what draw writes into both pictures at
// once reaches the screen as a present of it would. False, without running
// draw, when the window's framebuffer is no longer the view's.
bool drawPresented(const WindowView& view, const std::function<void(uint8_t* presented)>& draw);

}  // namespace plat::gfx
