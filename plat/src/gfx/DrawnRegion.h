#pragma once
// The parts of a window's framebuffer drawn since the last present: a few
// rectangles, so a frame of small copies presents only what changed instead
// of the whole window. Past kMost rectangles they fold into their bounds.

#include <cstddef>

#include "plat/types.h"

namespace plat::gfx {

class DrawnRegion {
 public:
  static constexpr size_t kMost = 32;

  void add(const RECT& area);
  bool empty() const { return count_ == 0; }
  const RECT* begin() const { return rects_; }
  const RECT* end() const { return rects_ + count_; }
  void clear() { count_ = 0; }

 private:
  RECT rects_[kMost];
  size_t count_ = 0;
};

}  // namespace plat::gfx
