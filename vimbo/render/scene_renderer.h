#pragma once
// The render pass of a display list: for each dirty rectangle the background
// is filled, every visible object that meets the rectangle hands its edges and
// fills to the rasterizer (clip layers clipping the siblings up to their clip
// depth) and the rows are painted into the pixel target. Objects keep the
// edges and fills built for their transform; this renderer owns their pools
// and gets them back through the SceneDrawer seam.
//
// The pools are bounded: a movie cannot hold more than kMaxLiveEdges edges or
// kMaxLiveFills fills at once; building beyond that ends the object's build
// (it shows partly), as a pool that runs dry would.

#include <cstdint>

#include "vimbo/core/block_pool.h"
#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/core/scene_drawer.h"
#include "vimbo/render/draw_resources.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {

class DisplayList;
struct PlacedObject;

class SceneRenderer final : public SceneDrawer, public DrawResources {
 public:
  static constexpr int64_t kMaxLiveEdges = int64_t{1} << 21;
  static constexpr int64_t kMaxLiveFills = int64_t{1} << 18;

  // Becomes the display list's drawer.
  explicit SceneRenderer(DisplayList& scene);
  // Takes every object's edges and fills back and leaves the display list.
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The display list's render pass into `target`, whose size the display
  // list's bitmap size must be (DisplayList::SetBitmapSize).
  void RenderDirty(const PixelTarget& target);
  // Draws one rectangle (pixels) of the scene as it stands.
  void RenderRect(const FixedRect& pixels, const PixelTarget& target);

  void ReleaseObject(PlacedObject& object) override;
  RasterEdge* AllocEdge() override;
  RasterFill* AllocFill() override;
  Rasterizer& Raster() override { return rasterizer_; }

  int64_t LiveEdges() const { return liveEdges_; }
  int64_t LiveFills() const { return liveFills_; }

 private:
  PlacedObject* DrawObject(PlacedObject* object, const FixedMatrix& parentWorld, const ColorXform& parentCxform,
                           RasterFill* clip, const FixedRect& area);
  void DrawChildren(PlacedObject* parent, const FixedMatrix& world, const ColorXform& cxform, RasterFill* clip,
                    const FixedRect& area);
  void ReleaseTree(PlacedObject* object);

  DisplayList& scene_;
  Rasterizer rasterizer_;
  BlockPool edgePool_;
  BlockPool fillPool_;
  int64_t liveEdges_ = 0;
  int64_t liveFills_ = 0;
  int lastFormat_ = -1;
  uint32_t lastPalette_ = 0;  // serial of the palette the fills were prepared for
};

}  // namespace vimbo
