#pragma once
// Turns curve segments in device units into rasterizer edges for one object:
// y-monotonic pieces (split at the turning point), at most 256 units tall,
// clipped when they reach far outside the 16-bit raster range, each carrying
// the fills of its two sides and its crossing rule. The shape parser adds its
// fill edges and the stroker its outline edges through it.

#include <cstdint>

#include "vimbo/core/fixed_types.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

// Where edge blocks come from (the renderer's pool, with its bound on live edges).
class EdgeSource {
 public:
  virtual ~EdgeSource() = default;
  // A zeroed edge, or null when none can be had.
  virtual RasterEdge* AllocEdge() = 0;
};

class EdgeBuilder {
 public:
  // Splits of one segment (turning points, height, far clipping) nest at most this deep.
  static constexpr int kMaxSplitDepth = 16;
  // Far clipping splits one segment into at most this many pieces; the rest are clamped.
  static constexpr int kMaxFarSplits = 256;

  EdgeBuilder(EdgeSource& source, RasterEdge** list) : source_(source), list_(list) {}

  // Adds the edges of one segment with the current fills and rule.
  void Add(const CurveSegment& segment);
  // Edges made so far.
  int64_t EdgeCount() const { return edgeCount_; }

  RasterFill* fill0 = nullptr;
  RasterFill* fill1 = nullptr;
  uint8_t rule = kRuleOneSided;
  // The object reaches beyond +-32000 units: pieces are clipped.
  bool far = false;

 private:
  void AddPiece(const CurveSegment& s, int depth);
  // A piece with anchor0.y <= anchor1.y; `direction` says which way the source ran.
  void AddOriented(const CurveSegment& p, int8_t direction, int depth);
  void Emit(const CurveSegment& piece, int8_t direction);

  EdgeSource& source_;
  RasterEdge** list_;
  int farSplits_ = 0;
  int64_t edgeCount_ = 0;
};

}  // namespace vimbo
