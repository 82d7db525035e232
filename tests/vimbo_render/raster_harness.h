#pragma once
// A small bench for the rasterizer on plain memory: a 32-bit pixel buffer
// with guard words after every row, edges and fills from plain pools.

#include <cstdint>
#include <deque>
#include <vector>

#include "vimbo/core/fixed_types.h"
#include "vimbo/render/edge_builder.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo::test {

class RasterHarness : public EdgeSource {
 public:
  static constexpr uint32_t kGuard = 0xDEADBEEF;
  static constexpr uint32_t kClear = 0x00FFFFFF;

  RasterHarness(int32_t width, int32_t height);

  RasterEdge* AllocEdge() override;
  RasterFill* Solid(uint32_t rgb, uint32_t order, uint8_t alpha = 255);
  // An edge list built from segments with one fill and rule.
  RasterEdge* Edges(const std::vector<CurveSegment>& segments, RasterFill* fill0, RasterFill* fill1, uint8_t rule,
                    bool far = false);
  RasterEdge* Polygon(const std::vector<FixedPoint>& points, RasterFill* fill, uint8_t rule = kRuleOneSided);

  // Attach and BeginPaint, then Add each object bottom first, then Paint.
  // Anti-aliased, edge coordinates are quarter pixels.
  void Begin(bool antialias = false);
  // Prepares the fills and hands the object to the rasterizer.
  void Add(RasterEdge* edges, std::vector<RasterFill*> fills, RasterFill* clip = nullptr);
  void Paint() { raster.Paint(); }

  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * stride + x] & 0xFFFFFF; }
  // One channel of a pixel (shift 16 red, 8 green, 0 blue).
  int Channel(int32_t x, int32_t y, int shift) const { return static_cast<int>((At(x, y) >> shift) & 0xFF); }
  // Pixels of `rgb` in row y.
  int CountInRow(int32_t y, uint32_t rgb) const;
  int Count(uint32_t rgb) const;
  bool GuardsIntact() const;
  int64_t EdgesMade() const { return static_cast<int64_t>(edges_.size()); }

  Rasterizer raster;
  int32_t width, height, stride;
  std::vector<uint32_t> pixels;

 private:
  std::deque<RasterEdge> edges_;
  std::deque<RasterFill> fills_;
};

}  // namespace vimbo::test
