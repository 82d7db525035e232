#pragma once
// How far the player's picture is from the reference: exact (or nearly) away
// from edges, a bounded mean error along them, and the covered area compared
// per pixel of edge length.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/vimbo_render/cairo_reference.h"

namespace vimbo::test {

struct ImageMetrics {
  int interiorMax = 0;        // largest channel difference farther than 1.5 px from every edge
  double bandMeanError = 0;   // mean channel difference in the band along edges
  double coveragePerLength = 0;  // summed difference (in full-pixel units) per pixel of edge length
  int64_t interiorPixels = 0;
  int64_t bandPixels = 0;
  std::string Line(const std::string& name) const;
};

// A pixel is in the band when some primitive's mask changes within two
// pixels of it, the picture's border counting as a change (so every edge is
// at least 1.5 px from an interior pixel).
ImageMetrics CompareWithReference(const std::vector<uint32_t>& pixels, const ReferenceFrame& reference);

}  // namespace vimbo::test
