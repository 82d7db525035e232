#pragma once
// A top-level window's pixels (see plat/display.h for the format).

#include <cstdint>
#include <vector>

namespace plat::detail {

// Largest framebuffer side; a bigger window keeps its size but stores only this much.
constexpr int kMaxFramebufferSide = 4096;

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

}  // namespace plat::detail
