#pragma once
// A top-level window's pixels (see plat/display.h for the format): the live
// picture drawing goes into, and the presented one, a snapshot of the live
// picture taken when drawing into a part of it was finished.

#include <cstdint>
#include <mutex>
#include <vector>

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

}  // namespace plat::detail
