#pragma once
// A block of pixels in one of the DIB formats, with its colour table or masks.
// Shared by bitmaps (which own it) and window contexts (which borrow the
// framebuffer of their top-level window).

#include <array>
#include <cstdint>
#include <memory>

#include "plat/gdi.h"

namespace plat::gfx {

// Nearest entry of a colour table (exact first, lowest index on ties, black
// without an exact entry gives 0).
int nearestIndex(const RGBQUAD* table, int count, BYTE r, BYTE g, BYTE b);

class Surface {
 public:
  int width = 0;
  int height = 0;
  int bpp = 0;
  LONG stride = 0;
  bool bottomUp = false;
  uint8_t* bits = nullptr;
  std::unique_ptr<uint8_t[]> storage;  // set when the surface owns its pixels
  int colourCount = 0;
  std::array<RGBQUAD, 256> colours{};
  DWORD masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
  bool monochromeDevice = false;  // text/background colour rule in blits
  bool quantizeToSystem = false;  // a window on an 8-bit screen
  // A second picture of the same layout that blits write too: a window's
  // presented picture while a frame's copies go to the screen as drawn.
  uint8_t* mirrorBits = nullptr;

  // A copy of the description over the same pixels (not owned by the copy).
  Surface borrow() const;
  // Allocates zeroed pixels; false when the size is out of range.
  bool allocate(int w, int h, int bitsPerPixel, bool rowsBottomUp);
  // Sets default masks for 16 (5-5-5) and 32 (8-8-8) bits when none are given.
  void setDefaultMasks();
  uint8_t* row(int y) const { return bits + static_cast<int64_t>(bottomUp ? height - 1 - y : y) * stride; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool indexed() const { return bpp <= 8; }

  uint32_t raw(int x, int y) const;
  void setRaw(int x, int y, uint32_t value);
  // The colour of a pixel value (0x00BBGGRR).
  COLORREF rawToRgb(uint32_t value) const;
  // The pixel value nearest to a plain colour.
  uint32_t rgbToRaw(COLORREF colour) const;
  // A plain colour packed into a true colour pixel (no quantizing).
  uint32_t pack(COLORREF colour) const;
  // Same format and same colours: pixel values mean the same on both.
  bool sameFormat(const Surface& other) const;
  void tableChanged() { cacheValid_ = false; }

 private:
  struct CacheSlot {
    COLORREF key = CLR_INVALID;
    uint32_t value = 0;
  };
  mutable std::array<CacheSlot, 1024> cache_{};
  mutable bool cacheValid_ = false;
};

}  // namespace plat::gfx
