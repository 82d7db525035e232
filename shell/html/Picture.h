#pragma once
// A decoded picture in memory, and the bitmaps the display draws made from
// it. Pixels are 0x00RRGGBB, top row first. On a palette display a picture
// becomes an 8-bit bitmap of the web palette (each colour to its nearest
// entry); otherwise a 32-bit one. Masks are 8-bit bitmaps, white where the
// picture is transparent and black where it is opaque, so that a mask blitted
// with SRCAND and then the picture (black where transparent) with SRCPAINT
// leaves the background showing through.

#include <cstdint>
#include <vector>

#include "plat/gdi.h"

namespace html {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Picture() = default;
  Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
};

// Nearest-pixel scaling (destination pixel d takes source d * source size /
// destination size), as a stretch blit does.
Picture ScalePicture(const Picture& picture, int width, int height);
std::vector<uint8_t> ScaleIndices(const std::vector<uint8_t>& indices, int width, int height, int toWidth,
                                  int toHeight);

// GetDeviceCaps(NUMCOLORS) of the window's context is above 0 (null: the screen).
bool IsPaletteDisplay(plat::HWND window);

// The web palette entry nearest to a colour: each channel to its nearest
// multiple of 51 (the palette is the 6 x 6 x 6 cube, white first).
uint8_t NearestWebIndex(uint32_t rgb);
// The colour table of the web palette (entries 216 to 255 black).
const plat::RGBQUAD* WebColorTable();

// A top-down DIB section holding the picture: 32 bits, or 8 bits of the web
// palette when `paletteDisplay`. Null when it cannot be made.
plat::HBITMAP MakePictureBitmap(const Picture& picture, bool paletteDisplay);
// A top-down 8-bit DIB section of web palette indices.
plat::HBITMAP MakeIndexBitmap(const std::vector<uint8_t>& indices, int width, int height);
// A mask bitmap: `transparent` holds one byte per pixel, non-zero where transparent.
plat::HBITMAP MakeMaskBitmap(const std::vector<uint8_t>& transparent, int width, int height);
// A top-down 32-bit DIB section whose pixel memory the caller fills (rows of width * 4 bytes).
plat::HBITMAP MakeEmptyBitmap(int width, int height, void** bits);
// A top-down 8-bit DIB section of the web palette to fill (rows padded to 4 bytes).
plat::HBITMAP MakeEmptyIndexBitmap(int width, int height, void** bits);

// The pixels of a bitmap made by these functions (for tests and goldens):
// every pixel as 0x00RRGGBB through its colour table.
Picture ReadBitmap(plat::HBITMAP bitmap);

}  // namespace html
