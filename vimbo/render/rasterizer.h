#pragma once
// The scanline rasterizer: fills a pixel target from the edges and fills that
// placed objects add, row by row within a clip rectangle. Each row keeps the
// crossing edges sorted by x and the fills that are inside at the current x in
// stacking order; every span between two crossings is painted with the fills
// visible there (an opaque top fill paints straight, others are composited).
// Clipping masks are fills too: a fill with a clip link shows only where every
// clip fill of its chain is inside.
//
// One render pass: Attach, BeginPaint, AddShape per object (bottom first),
// Paint. Edges and fills belong to the objects and outlive the pass; buckets,
// active edges and the ramp blocks are the rasterizer's. UI thread only.
// This rasterizer draws aliased spans; raster units are pixels.

#include <cstdint>

#include "vimbo/core/block_pool.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Draws into `target` within `clip` (pixels; null: the whole target).
  // False when the target's format has no span operations or holds no pixels.
  bool Attach(const PixelTarget& target, const FixedRect* clip);
  bool HasTarget() const { return ops_ != nullptr; }
  const PixelTarget& Target() const { return target_; }
  const PixelFormatOps& Ops() const { return *ops_; }
  // Empties the row buckets (made at least one per clip row) and the active lists.
  void BeginPaint();
  // Puts each edge that meets the clip rows into the bucket of its first row.
  void AddEdges(RasterEdge* edges);
  // AddEdges, then stacks the fills above everything added before and links them to `clip`.
  void AddShape(RasterEdge* edges, RasterFill* fills, RasterFill* clip);
  // Paints everything added since BeginPaint.
  void Paint();
  // Paints what was added so far, then starts over on top of it.
  void FlushPending();

  // Builds a fill's colour source for the attached target's format.
  void PrepareFill(RasterFill& fill);
  // Returns a prepared fill's blocks (its gradient ramp) to their pool.
  void ReleaseFill(RasterFill& fill);

  // The frame buffer already holds valid pixels (else compositing starts from white, alpha 0).
  bool painted = false;
  // Called every 32 rows, so a long paint keeps the sound flowing; none by default.
  void (*refill)(void* context) = nullptr;
  void* refillContext = nullptr;

  // The row being painted (for span painters).
  uint8_t* CurrentRow() const { return row_; }
  int32_t CurrentY() const { return rowY_; }
  // Edges activated by the last Paint (for tests of the bounds).
  int64_t ActivatedEdges() const { return activated_; }

 private:
  struct ActiveEdge;
  void Activate(int32_t y);
  void SortActive();
  void ScanRow(int32_t y);
  void Cross(ActiveEdge& e);
  void Toggle(RasterFill* fill, int32_t x);
  void Enter(RasterFill* fill, int32_t x, int32_t count);
  void Leave(RasterFill* fill, int32_t x);
  void PaintSpan(int32_t x);
  void Composite(RasterFill** stack, int count, int32_t x0, int32_t x1);
  void FreeActive();

  PixelTarget target_;
  const PixelFormatOps* ops_ = nullptr;
  FixedRect frame_;  // target rectangle intersected with the clip, pixels
  FixedRect clip_;   // raster units
  int32_t rowCount_ = 0;
  RasterEdge** buckets_ = nullptr;
  int32_t bucketCapacity_ = 0;
  bool bucketsReady_ = false;
  bool edgesAdded_ = false;
  uint32_t objectCounter_ = 0;
  RasterFill* activeFills_ = nullptr;
  int32_t spanStart_ = 0;
  ActiveEdge* activeEdges_ = nullptr;
  ActiveEdge* lastInserted_ = nullptr;
  uint8_t* row_ = nullptr;
  int32_t rowY_ = 0;
  int64_t activated_ = 0;
  BlockPool activePool_;
  BlockPool rampPool_;
};

}  // namespace vimbo
