// Comparison of a window's pixels with a golden PNG.

#include <cstdio>
#include <cstdlib>

#include "plat/display.h"

namespace plat {
namespace {

std::string failedPathFor(const std::string& goldenPath) {
  const std::string suffix = ".png";
  std::string stem = goldenPath;
  if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
    stem.resize(stem.size() - suffix.size());
  return stem + "-FAILED.png";
}

}  // namespace

// Compares the window's live client pixels with the golden by exact value, with no tolerance. On a
// mismatch, and also when the golden cannot be read, the actual picture is written beside it for
// inspection.
GoldenComparison compareWindowWithGolden(HWND hwnd, const std::string& goldenPath) {
  GoldenComparison result;
  std::vector<uint32_t> actual;
  int width = 0;
  int height = 0;
  if (!readWindowPixels(hwnd, &actual, &width, &height)) {
    result.detail = "the window has no pixels";
    return result;
  }
  const char* update = std::getenv("ZEV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    // In update mode nothing is compared: matches says whether the write worked.
    result.matches = savePng(goldenPath, actual.data(), width, height, width * 4);
    result.detail = result.matches ? "golden written" : "golden could not be written";
    return result;
  }
  std::vector<uint32_t> expected;
  int goldenWidth = 0;
  int goldenHeight = 0;
  if (!loadPng(goldenPath, &expected, &goldenWidth, &goldenHeight)) {
    result.detail = "cannot read golden " + goldenPath;
  } else if (goldenWidth != width || goldenHeight != height) {
    result.detail = "size " + std::to_string(width) + "x" + std::to_string(height) + ", golden " +
                    std::to_string(goldenWidth) + "x" + std::to_string(goldenHeight);
  } else {
    size_t differing = 0;
    size_t first = 0;
    // Sizes are equal here, so one index names the same pixel in both pictures.
    for (size_t i = 0; i < actual.size(); ++i) {
      if (actual[i] != expected[i]) {
        if (differing++ == 0) first = i;
      }
    }
    if (differing == 0) {
      result.matches = true;
      return result;
    }
    char text[160];
    // At width 100, index 250 is pixel (50, 2).
    std::snprintf(text, sizeof text, "%zu pixel(s) differ; first at (%zu, %zu): %06X, golden %06X", differing,
                  first % static_cast<size_t>(width), first / static_cast<size_t>(width), actual[first], expected[first]);
    result.detail = text;
  }
  const std::string failed = failedPathFor(goldenPath);
  // If this write fails too, detail just lacks the file's name.
  if (savePng(failed, actual.data(), width, height, width * 4)) result.detail += "; wrote " + failed;
  return result;
}

}  // namespace plat
