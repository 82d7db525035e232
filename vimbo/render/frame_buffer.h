#pragma once
// The offscreen bitmap the movie is drawn into: a DIB section of the play
// window's client size in the pixel format the screen copies fastest. The
// format and row order are chosen once per screen depth by timing test blits
// of every candidate (16-bit screens: 5-5-5, 5-6-5 and 24-bit; 24-bit
// screens: 24 and 32 bits; each in both row orders).
//
// On screens of 8 bits or fewer the bitmap is a palette bitmap holding the
// shared screen palette (a reference is held while the bitmap lives).

#include <cstdint>

#include "plat/gdi.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/render/palette_cache.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo {

class FrameBuffer {
 public:
  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // (Re)makes the bitmap for the client rectangle; false when it cannot be made.
  bool Create(const FixedRect& client);
  void Destroy();
  bool HasBits() const { return pixels != nullptr; }
  // The bitmap as the rasterizer's target (no pixels when there is no bitmap).
  PixelTarget Target() const;
  plat::HBITMAP Bitmap() const { return bitmap_; }

  // Per process: the depth the format was chosen for (0 before the first
  // Create), the chosen format and row order, and how many times the format
  // test has run.
  static int CachedDepth();
  static int ChosenFormat();
  static bool ChosenBottomUp();
  static int FormatTestRuns();
  // Forces the format (and row order) for the current screen depth, as the
  // test would choose it; for tests and tools that need a given format.
  static void ForceFormat(int format, bool bottomUp);

  bool bottomUp = true;
  int format = kFormat32;
  int bitsPerPixel = 32;
  uint8_t* pixels = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t xOffset = 0;
  PaletteCache* palette = nullptr;  // formats 0 to 3, referenced

 private:
  plat::HBITMAP bitmap_ = nullptr;
};

}  // namespace vimbo
