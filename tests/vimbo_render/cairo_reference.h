#pragma once
// An independent drawing of a described movie frame with cairo: the display
// operations of the description replayed up to a frame, each shape's fills
// joined into closed loops and filled by the even-odd rule (glyphs by non-zero
// winding), lines stroked by cairo at their device width (round caps and
// joins above 3 pixels, flat ends below), gradients as cairo patterns,
// colour transforms and morph interpolation computed here in floating point.
// Besides the picture it gives one coverage mask per drawn primitive (so a
// comparison can tell pixels near an edge from the rest) and the total length
// of the primitives' edges in pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf/swf_description.h"

namespace vimbo::test {

struct ReferenceFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;             // 0x00RRGGBB, top row first
  std::vector<std::vector<uint8_t>> masks;  // per primitive: 1 where it covers a pixel
  double edgeLength = 0;                    // pixels
};

// `antialias` false draws with CAIRO_ANTIALIAS_NONE.
ReferenceFrame DrawReference(const swf::MovieDescription& movie, int frame, int width, int height, bool antialias);

}  // namespace vimbo::test
