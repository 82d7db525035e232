#pragma once
// Strokes one line style's segments into outline edges of non-zero winding
// filled with the line's fill. Lines up to 3 units wide are exact strips of 1,
// 2 or 3 units along the minor axis with square ends; wider ones get offset
// curves, round joins and round caps made of quadratic arcs.

#include <cstdint>

#include "vimbo/core/fixed_types.h"
#include "vimbo/render/edge_builder.h"

namespace vimbo {

class EdgeStroker {
 public:
  // Curve splits of one segment nest at most this deep (thin and wide strokes).
  static constexpr int kMaxSplitDepth = 16;

  EdgeStroker(EdgeSource& source, RasterEdge** list);

  // Width at least 1 (4 when anti-aliased); wide above 3 units.
  void BeginStroke(int32_t width, RasterFill* fill);
  void AddSegment(const CurveSegment& segment);
  // Caps an open stroke, or joins a closed one; a stroke of one point is a dot.
  void EndStroke();
  bool Active() const { return fill_ != nullptr; }
  int64_t EdgeCount() const { return builder_.EdgeCount(); }

  bool antialias = false;
  void SetFar(bool far) { builder_.far = far; }

 private:
  void AddStrokeEdge(const CurveSegment& s) { builder_.Add(s); }
  void AddStrokeLine(FixedPoint from, FixedPoint to);
  void Wide(const CurveSegment& s, int depth);
  void Arc(FixedPoint from, FixedPoint to, FixedPoint centre);
  void Thin(const CurveSegment& s, int depth);
  void ThinOffset(const CurveSegment& s);
  void Join(FixedPoint left, FixedPoint centre, FixedPoint right);

  EdgeBuilder builder_;
  RasterFill* fill_ = nullptr;
  bool wide_ = false;
  int32_t width_ = 0;
  bool started_ = false;
  FixedPoint firstLeft_, firstCentre_, firstRight_;
  FixedPoint lastLeft_, lastCentre_, lastRight_;
  bool hasLastPoint_ = false;
  FixedPoint lastPoint_;
};

}  // namespace vimbo
