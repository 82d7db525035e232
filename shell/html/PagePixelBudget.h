#pragma once
// What the images of one page may hold in decoded pixels together. Each
// image is bounded by itself (ImageLimits.h), but a page may ask for many:
// two dozen IMG tags that each blow a tiny picture up to 4096 x 4096 would
// hold gigabytes. An image takes its pixels from its page's budget before
// it makes its bitmaps and gives them back when it goes; an image the
// budget cannot pay for stays undecoded and is drawn as a missing image.
//
// Threads: one display's images decode on its thread; no lock is taken.

#include <cstdint>

namespace html {

class PagePixelBudget {
 public:
  // 2^25 pixels (128 MiB in 32-bit pixels): the largest animation, or two
  // of the largest pictures.
  static constexpr uint64_t kMaxPagePixels = uint64_t{1} << 25;

  explicit PagePixelBudget(uint64_t limit = kMaxPagePixels) : limit_(limit) {}
  PagePixelBudget(const PagePixelBudget&) = delete;
  PagePixelBudget& operator=(const PagePixelBudget&) = delete;

  // Takes `pixels` when they fit; false (nothing taken) when they do not.
  bool Take(uint64_t pixels) {
    if (pixels > limit_ - used_) return false;
    used_ += pixels;
    return true;
  }
  // Gives back pixels taken before.
  void Give(uint64_t pixels) { used_ = pixels > used_ ? 0 : used_ - pixels; }
  uint64_t Used() const { return used_; }
  uint64_t Limit() const { return limit_; }

 private:
  uint64_t limit_;
  uint64_t used_ = 0;
};

}  // namespace html
