/*
 * Backs the rasterizer with a plain vector of 32-bit pixels, so results can be counted directly.
 * Edges and fills come from pools the harness owns; the edge builder draws on the same pool
 * through AllocEdge. Begin attaches the buffer, Add chains an object's fills and queues it with
 * its edges, and the counters read the pixels after painting.
 */
#include "tests/vimbo_render/raster_harness.h"

#include "vimbo/core/fixed_curve.h"

namespace vimbo::test {

RasterHarness::RasterHarness(int32_t w, int32_t h) : width(w), height(h), stride(w + 4), pixels(size_t(h) * (w + 4)) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < stride; ++x) pixels[size_t(y) * stride + x] = x < w ? kClear : kGuard;
}

// A deque never moves its elements when it grows at the end, so edge pointers handed out earlier
// stay valid.
RasterEdge* RasterHarness::AllocEdge() { return &edges_.emplace_back(); }

RasterFill* RasterHarness::Solid(uint32_t rgb, uint32_t order, uint8_t alpha) {
  RasterFill& f = fills_.emplace_back();
  f.kind = kFillSolid;
  f.order = order;
  SplitColor c{uint16_t(rgb & 0xFF), uint16_t((rgb >> 8) & 0xFF), uint16_t((rgb >> 16) & 0xFF), alpha};
  // Colours are stored premultiplied. Using alpha + 1 maps a full channel exactly to alpha: for
  // alpha 100, 101 * 255 >> 8 = 100.
  if (alpha < 255) {
    c.red = uint16_t(((alpha + 1) * c.red) >> 8);
    c.green = uint16_t(((alpha + 1) * c.green) >> 8);
    c.blue = uint16_t(((alpha + 1) * c.blue) >> 8);
  }
  f.color = c;
  f.transparent = alpha < 255;
  return &f;
}

RasterEdge* RasterHarness::Edges(const std::vector<CurveSegment>& segments, RasterFill* fill0, RasterFill* fill1,
                                 uint8_t rule, bool far) {
  RasterEdge* list = nullptr;
  EdgeBuilder builder(*this, &list);
  builder.fill0 = fill0;
  builder.fill1 = fill1;
  builder.rule = rule;
  builder.far = far;
  for (const CurveSegment& s : segments) builder.Add(s);
  return list;
}

RasterEdge* RasterHarness::Polygon(const std::vector<FixedPoint>& points, RasterFill* fill, uint8_t rule) {
  std::vector<CurveSegment> segments;
  // The modulo joins the last point back to the first, so callers don't repeat it; an empty list
  // yields no edges.
  for (size_t i = 0; i < points.size(); ++i) segments.push_back(CurveFromLine(points[i], points[(i + 1) % points.size()]));
  return Edges(segments, fill, nullptr, rule);
}

void RasterHarness::Begin(bool antialias) {
  PixelTarget t;
  t.bits = reinterpret_cast<uint8_t*>(pixels.data());
  // The target's stride is in bytes, ours in pixels.
  t.stride = stride * 4;
  t.width = width;
  t.height = height;
  t.format = kFormat32;
  raster.Attach(t, nullptr, antialias);
  raster.BeginPaint();
  raster.painted = true;
}

void RasterHarness::Add(RasterEdge* edges, std::vector<RasterFill*> fills, RasterFill* clip) {
  for (size_t i = 0; i < fills.size(); ++i) {
    raster.PrepareFill(*fills[i]);
    // Rewrites every link, so a fill can sit in only one object's chain at a time.
    fills[i]->next = i + 1 < fills.size() ? fills[i + 1] : nullptr;
  }
  raster.AddShape(edges, fills.empty() ? nullptr : fills[0], clip);
}

int RasterHarness::CountInRow(int32_t y, uint32_t rgb) const {
  int n = 0;
  for (int32_t x = 0; x < width; ++x) n += At(x, y) == rgb;
  return n;
}

int RasterHarness::Count(uint32_t rgb) const {
  int n = 0;
  for (int32_t y = 0; y < height; ++y) n += CountInRow(y, rgb);
  return n;
}

bool RasterHarness::GuardsIntact() const {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = width; x < stride; ++x)
      if (pixels[size_t(y) * stride + x] != kGuard) return false;
  return true;
}

}  // namespace vimbo::test
