/*
 * Gives the text tests their surroundings: folders, output of helper scripts, and a surface whose
 * pixels can be read back. Script output goes from runPython as plain text into numberRows, which
 * turns it into rows of integers. Canvas ties a memory context, a bitmap and at most one owned
 * font together, and the tests draw through its dc and then inspect the pixels directly.
 */
#pragma once
// Helpers of the text tests: the fonts of the machine, a python runner, and a
// 32-bit memory surface to draw into.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/text.h"

namespace plat::test {

// An environment variable wins over the path compiled in, so a built test can be pointed at
// another source tree.
inline std::string sourceDir() {
  const char* s = std::getenv("ZEV_SOURCE_DIR");
  return s ? s : ZEV_TEST_SOURCE_DIR;
}

inline std::string binaryDir() {
  const char* s = std::getenv("ZEV_BINARY_DIR");
  return s ? s : ZEV_TEST_BINARY_DIR;
}

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";

// Debian's own interpreter, which has python3-fonttools.
inline std::string runPython(const std::string& script, const std::string& args) {
  std::string command = "/usr/bin/python3 " + sourceDir() + "/tests/plat/text/" + script + " " + args;
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // The exit status is not passed on; a script that fails shows up only as empty or short
    // output.
    pclose(p);
  }
  return out;
}

// Reading a line stops at the first field that is not a number, so "12 -3 x 4" gives {12, -3}.
// Lines without a leading number add no row, so row numbers can differ from line numbers.
inline std::vector<std::vector<long>> numberRows(const std::string& text) {
  std::vector<std::vector<long>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<long> row;
    long v;
    while (fields >> v) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// A 32-bit top-down surface in a memory context, filled white.
class Canvas {
 public:
  Canvas(int w, int h) : width(w), height(h) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    dc = createCompatibleDC(nullptr);
    bitmap = createDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = selectObject(dc, bitmap);
    clear(0xFFFFFF);
  }
  ~Canvas() {
    // Bitmap and font are selected out before they are deleted. The font that was there first is
    // not remembered, so the stock font takes its place.
    selectObject(dc, old);
    if (font) {
      selectObject(dc, static_cast<HFONT>(getStockObject(SYSTEM_FONT)));
      deleteObject(font);
    }
    deleteDC(dc);
    deleteObject(bitmap);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  void clear(uint32_t v) {
    auto* p = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) p[i] = v;
  }
  // Takes ownership of f, which must not be the font already held. The new font is selected first,
  // so the old one is out of use when it is deleted.
  void use(HFONT f) {
    selectObject(dc, f);
    if (font) deleteObject(font);
    font = f;
  }
  // There is no range check: x and y must lie inside the surface. Four-byte pixels leave no row
  // padding, so width is also the row step.
  uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(bits)[y * width + x]; }
  // The bounding box of pixels different from v (empty when none).
  RECT inkBox(uint32_t background = 0xFFFFFF) const {
    // Starts inside out so that the first ink pixel sets all four sides. Right and bottom are
    // exclusive: one pixel at (3, 4) gives {3, 4, 4, 5}, and no ink leaves {width, height, 0, 0}.
    RECT r{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != background) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  const uint32_t* pixels() const { return static_cast<const uint32_t*>(bits); }

  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  HFONT font = nullptr;
  void* bits = nullptr;
};

}  // namespace plat::test
