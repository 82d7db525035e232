/*
 * Builds a BITMAPINFO from a few arguments, creates the section and selects it into a memory
 * context of its own, so tests can draw through the context and inspect the same memory through
 * the pixel accessors. Those go through one row function that hides the row order, so y = 0 is the
 * top row either way. Surfaces of 8 bits or fewer get a default colour table when none is passed.
 * The destructor undoes the selection before it deletes anything.
 */
#pragma once
// A memory context holding a DIB section, for tests that read pixels back.

#include <cstring>
#include <vector>

#include "plat/gdi.h"

namespace plat::test {

// The static colours in a 256-entry table, the rest a recognisable ramp.
inline std::vector<RGBQUAD> gameTable() {
  std::vector<RGBQUAD> t(256);
  for (int i = 0; i < 256; ++i) t[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  PALETTEENTRY e[20];
  getPaletteEntries(static_cast<HPALETTE>(getStockObject(DEFAULT_PALETTE)), 0, 20, e);
  // The 20 stock entries split into two halves: 0 to 9 stay at the bottom, 10 to 19 move to 246 to
  // 255. Stock entry 13 thus lands on index 249.
  for (int i = 0; i < 10; ++i) {
    t[i] = RGBQUAD{e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
    t[246 + i] = RGBQUAD{e[10 + i].peBlue, e[10 + i].peGreen, e[10 + i].peRed, 0};
  }
  return t;
}

class Dib {
 public:
  Dib(int width, int height, int bpp, bool bottomUp = false, std::vector<RGBQUAD> table = {}, DWORD compression = BI_RGB,
      const DWORD* masks = nullptr) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    // A negative biHeight is how a header asks for top-down rows.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    info.bmiHeader.biCompression = compression;
    if (bpp <= 8) {
      if (table.empty()) table = bpp == 8 ? gameTable() : greyTable(1 << bpp);
      info.bmiHeader.biClrUsed = static_cast<DWORD>(table.size());
      for (size_t i = 0; i < table.size(); ++i) info.bmiColors[i] = table[i];
    }
    // The three DWORD masks take the place where a colour table would start, hence 12 bytes.
    if (masks) std::memcpy(static_cast<void*>(info.bmiColors), masks, 12);
    dc = createCompatibleDC(nullptr);
    bitmap = createDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If creation failed, old stays null and the destructor skips the reselection; tests can check
    // bitmap for null.
    if (bitmap) old = selectObject(dc, bitmap);
    stride = dibStride(width, bpp);
    this->width = width;
    this->height = height;
    this->bpp = bpp;
    this->bottomUp = bottomUp;
  }
  ~Dib() {
    if (old) selectObject(dc, old);
    deleteDC(dc);
    deleteObject(bitmap);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  static std::vector<RGBQUAD> greyTable(int n) {
    std::vector<RGBQUAD> t(n);
    for (int i = 0; i < n; ++i) {
      // Spreads the levels evenly from 0 to 255: with n = 16 the step is 17, with n = 2 the
      // entries are black and white. The n == 1 case avoids a division by zero.
      BYTE v = static_cast<BYTE>(n == 1 ? 0 : i * 255 / (n - 1));
      t[i] = RGBQUAD{v, v, v, 0};
    }
    return t;
  }
  uint8_t* row(int y) const {
    // With height 5 and bottom-up rows, y = 0 is memory row 4 and y = 4 is memory row 0.
    return static_cast<uint8_t*>(bits) + static_cast<size_t>(stride) * (bottomUp ? height - 1 - y : y);
  }
  // The byte of an 8-bit pixel.
  uint8_t at8(int x, int y) const { return row(y)[x]; }
  uint32_t at32(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, row(y) + 4 * x, 4);
    return v;
  }
  void fill8(uint8_t v) {
    // Assumes one byte per pixel and leaves the padding after width untouched.
    for (int y = 0; y < height; ++y) std::memset(row(y), v, width);
  }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  void* bits = nullptr;
  LONG stride = 0;
  int width = 0, height = 0, bpp = 0;
  bool bottomUp = false;
};

}  // namespace plat::test
