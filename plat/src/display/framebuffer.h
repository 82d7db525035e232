#pragma once
// A top-level window's pixels (see plat/display.h for the format): the live
// picture drawing goes into, and the presented one, a snapshot of the live
// picture taken when drawing into a part of it was finished.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "plat/display.h"
#include "plat/types.h"

namespace plat::detail {

// Largest framebuffer side; a bigger window keeps its size but stores only this much.
constexpr int kMaxFramebufferSide = 4096;

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::mutex presentLock;  // guards presented
  std::vector<uint32_t> presented;
};

// getWindowFramebuffer / getWholeWindowFramebuffer, and in *taken the count
// of the window system's changes the view was worked out at.
bool windowFramebufferView(HWND hwnd, FramebufferView* view, bool whole, uint64_t* taken);
// The count of the window system's changes so far: while it stays as a view
// was taken at, no window can have moved, changed or gone, so the view holds.
uint64_t windowSystemChanges();
// presentRegion for several regions of one top-level window at once.
void presentRegions(HWND topLevel, const RECT* regions, size_t count);
// Draws straight into the presented picture of the top-level window's
// framebuffer, when that is still framebuffer (else false, draw not run),
// under the picture's lock; then the window is due as after presentRegions.
bool drawPresented(HWND topLevel, const void* framebuffer, const std::function<void(uint32_t* presented)>& draw);

}  // namespace plat::detail
