/*
 * Measures how far a drawn frame is from its reference in two passes. The first merges the
 * primitives' masks into one byte map of pixels near an edge; the second sorts each pixel's
 * channel differences by that map into band or interior figures, while the coverage total takes in
 * both. The result can be formatted as one log line.
 */
#include "tests/vimbo_render/image_metrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vimbo::test {

std::string ImageMetrics::Line(const std::string& name) const {
  char text[256];
  std::snprintf(text, sizeof text, "metric %s interior_max=%d band_mae=%.2f coverage_per_edge_px=%.3f interior=%lld band=%lld",
                name.c_str(), interiorMax, bandMeanError, coveragePerLength, static_cast<long long>(interiorPixels),
                static_cast<long long>(bandPixels));
  return text;
}

ImageMetrics CompareWithReference(const std::vector<uint32_t>& pixels, const ReferenceFrame& ref) {
  int w = ref.width, h = ref.height;
  std::vector<uint8_t> band(size_t(w) * h, 0);
  for (const auto& mask : ref.masks) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t v = mask[size_t(y) * w + x];
        bool mixed = false;
        // Beyond the picture nothing is drawn, so a primitive that reaches
        // the border has an edge there too.
        for (int dy = -2; dy <= 2 && !mixed; ++dy)
          for (int dx = -2; dx <= 2 && !mixed; ++dx) {
            int yy = y + dy, xx = x + dx;
            // Outside the picture the mask counts as 0: a mask of 1 at x = 0 differs at xx = -1,
            // so that pixel joins the band.
            uint8_t outside = yy < 0 || yy >= h || xx < 0 || xx >= w ? 0 : mask[size_t(yy) * w + xx];
            mixed = outside != v;
          }
        if (mixed) band[size_t(y) * w + x] = 1;
      }
  }
  ImageMetrics m;
  double bandSum = 0, total = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    int diff[3];
    for (int c = 0; c < 3; ++c) diff[c] = std::abs(int((pixels[i] >> (8 * c)) & 0xFF) - int((ref.pixels[i] >> (8 * c)) & 0xFF));
    int sum = diff[0] + diff[1] + diff[2];
    // Black against white counts as 1. Channels off by 51 each add 153 / 765 = 0.2 here and, in
    // the band, 51 to its sum.
    total += sum / (3.0 * 255.0);
    if (band[i]) {
      ++m.bandPixels;
      bandSum += sum / 3.0;
    } else {
      ++m.interiorPixels;
      m.interiorMax = std::max({m.interiorMax, diff[0], diff[1], diff[2]});
    }
  }
  m.bandMeanError = m.bandPixels ? bandSum / m.bandPixels : 0;
  m.coveragePerLength = ref.edgeLength > 0 ? total / ref.edgeLength : 0;
  return m;
}

}  // namespace vimbo::test
