#pragma once
// Helpers of the drawing tests: a palette canvas with the built-in palette
// (no window needed), 8-bit offscreen canvases, the game's test faces, and
// golden images of 8-bit surfaces (pixels through the surface's colour table,
// written as PNG). A missing golden fails; ZEV_UPDATE_GOLDEN=1 writes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "plat/display.h"
#include "plat/font.h"

namespace gfxtest {

inline std::string sourceDir() {
  const char* s = std::getenv("ZEV_SOURCE_DIR");
  return s ? s : ZEV_TEST_SOURCE_DIR;
}

inline std::string goldenPath(const std::string& name) { return sourceDir() + "/tests/duvo_gfx/golden/" + name + ".png"; }

// The screen canvas as a palette holder: SetPalette works without a window.
inline WinScreenCanvas& paletteCanvas() {
  static WinScreenCanvas* canvas = [] {
    auto* c = new WinScreenCanvas;
    c->SetPalette(xDefaultPalette());
    return c;
  }();
  return *canvas;
}

inline std::unique_ptr<WinOffscreenCanvas> makeCanvas(int w, int h, uint8_t fill = 0) {
  auto canvas = std::make_unique<WinOffscreenCanvas>();
  canvas->Create(&paletteCanvas(), static_cast<int16_t>(w), static_cast<int16_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) canvas->Row(y)[x] = fill;
  return canvas;
}

inline uint8_t pixel(const WinOffscreenCanvas& c, int x, int y) { return c.Row(y)[x]; }

// One row of indices, x0..x1-1.
inline std::vector<int> rowOf(const WinOffscreenCanvas& c, int y, int x0, int x1) {
  std::vector<int> row;
  for (int x = x0; x < x1; ++x) row.push_back(c.Row(y)[x]);
  return row;
}

// Registers the game's two test faces (made at build time) once.
inline void registerZantFonts() {
  static const bool done = [] {
    const std::string folder = ZEV_ZANT_FONTS_DIR;
    return plat::addFontResource((folder + "/Zant____.ttf").c_str()) > 0 &&
           plat::addFontResource((folder + "/Zantsb__.ttf").c_str()) > 0;
  }();
  ASSERT_TRUE(done) << "the test faces in " << ZEV_ZANT_FONTS_DIR;
}

inline std::vector<uint32_t> rgbPixels(const WinOffscreenCanvas& c) {
  std::vector<uint32_t> rgb(static_cast<size_t>(c.Width()) * c.Height());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) rgb[static_cast<size_t>(y) * c.Width() + x] = c.ColourOf(c.Row(y)[x]);
  return rgb;
}

inline void expectGoldenPixels(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
  const std::string golden = goldenPath(name);
  if (const char* update = std::getenv("ZEV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(plat::savePng(golden, pixels.data(), w, h, w * 4)) << golden;
    return;
  }
  std::vector<uint32_t> expected;
  int gw = 0, gh = 0;
  ASSERT_TRUE(plat::loadPng(golden, &expected, &gw, &gh)) << "missing golden " << golden;
  ASSERT_EQ(gw, w) << name;
  ASSERT_EQ(gh, h) << name;
  int differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += (expected[i] & 0xFFFFFF) != (pixels[i] & 0xFFFFFF);
  if (differing) plat::savePng(golden.substr(0, golden.size() - 4) + "-FAILED.png", pixels.data(), w, h, w * 4);
  EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ; see " << name << "-FAILED.png";
}

inline void expectGolden(const std::string& name, const WinOffscreenCanvas& c) {
  expectGoldenPixels(name, rgbPixels(c), c.Width(), c.Height());
}

}  // namespace gfxtest
