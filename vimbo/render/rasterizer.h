#pragma once
// The scanline rasterizer: fills a pixel target from the edges and fills that
// placed objects add, row by row within a clip rectangle. Each row keeps the
// crossing edges sorted by x and the fills that are inside at the current x in
// stacking order; every span between two crossings is painted with the fills
// visible there (an opaque top fill paints straight, others are composited).
// Clipping masks are fills too: a fill with a clip link shows only where every
// clip fill of its chain is inside.
//
// Aliased, raster units are pixels. Anti-aliased, they are quarter pixels in
// both axes: each raster row is one of the four sub-rows of a pixel row, the
// visible fills are recorded per sub-row in coverage runs, and after the
// fourth sub-row every pixel is resolved to the coverage-weighted sum of the
// colours seen in it (coverage.cpp).
//
// One render pass: Attach, BeginPaint, PaintBackground, AddShape per object
// (bottom first), Paint. Edges and fills belong to the objects and outlive the pass; buckets,
// active edges, runs and the ramp and colour-map blocks are the rasterizer's.
// UI thread only.

#include <cstdint>

#include "vimbo/core/block_pool.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

// A fill's colours for `count` pixels of row y from x0 on.
using SpanSource = void (*)(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, SpanPixel* out);
// The fill is painted with its format's solid fill, not through the span writer.
bool PaintsFormatSolid(const RasterFill& fill);
// A span painter over a colour source: pieces of the span buffer through the format's writer.
void PaintFromSource(SpanSource source, RasterFill& fill, int32_t x0, int32_t x1, int32_t y);
// A composer over a colour source: the colours replace the buffer (opaque
// fills) or blend over it (transparent ones).
void ComposeFromSource(SpanSource source, RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y);

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Draws into `target` within `clip` (pixels; null: the whole target), in
  // quarter-pixel units when `antialias`. False when the target's format has
  // no span operations, holds no pixels, or is a palette format without a palette.
  bool Attach(const PixelTarget& target, const FixedRect* clip, bool antialias = false);
  bool HasTarget() const { return ops_ != nullptr; }
  bool Antialiased() const { return antialias_; }
  const PixelTarget& Target() const { return target_; }
  const PixelFormatOps& Ops() const { return *ops_; }
  // Empties the row buckets (made at least one per clip row) and the active lists.
  void BeginPaint();
  // Paints an opaque solid over the whole clip now and keeps it under every
  // other fill of this pass, on every row and between any edges: where shapes
  // cover part of a pixel their coverage sums with it as with any fill, and
  // what shows only the background is not painted again. Its stacking order
  // is set as by AddShape; BeginPaint ends it.
  void PaintBackground(RasterFill& fill);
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
  // Returns a prepared fill's blocks (gradient ramp, colour map) to their pools.
  void ReleaseFill(RasterFill& fill);

  // The frame buffer already holds valid pixels (else compositing starts from white, alpha 0).
  bool painted = false;
  // Bitmaps are sampled bilinearly (high quality).
  bool smoothing = false;
  // How palette formats map colours: ordered dither or error diffusion.
  int paletteMapping = kMappingOrderedDither;
  // Called every 32 rows, so a long paint keeps the sound flowing; none by default.
  void (*refill)(void* context) = nullptr;
  void* refillContext = nullptr;

  // The pixel row being painted (for span painters) and its number.
  uint8_t* CurrentRow() const { return row_; }
  int32_t CurrentY() const { return rowY_; }
  PixelContext& Context() { return context_; }
  // The format's span operations on the current row.
  void WriteSpan(int32_t x, int32_t count, int32_t y, const SpanPixel* colours) {
    ops_->writeSpan(context_, row_, x, count, y, colours);
  }
  // The frame buffer's pixels, or white with alpha 0 while nothing is painted.
  void ReadSpan(int32_t x, int32_t count, SpanPixel* out);
  // `count` colours blended over the frame buffer's pixels from x on.
  void BlendOverFrame(int32_t x, int32_t count, const SpanPixel* colours);

  // Edges activated by the last Paint (for tests of the bounds).
  int64_t ActivatedEdges() const { return activated_; }

 private:
  struct ActiveEdge;
  struct CoverageRun;
  void Activate(int32_t y);
  void SortActive();
  void ScanRow(int32_t y);
  bool BackgroundOnly(int32_t y, int32_t rows) const;
  bool ShowsBackgroundOnly(RasterFill* const* stack, int count) const;
  void Cross(ActiveEdge& e);
  void Toggle(RasterFill* fill, int32_t x);
  void Enter(RasterFill* fill, int32_t x, int32_t count);
  void Leave(RasterFill* fill, int32_t x);
  void ClearActiveFills();
  bool Precedes(const RasterFill* a, const RasterFill* b) const;
  void PaintSpan(int32_t x);
  // Inline: both the painting and the coverage code ask it of every fill they pass.
  bool Visible(const RasterFill* f) const {
    if (!f->prepared) return false;
    if (!f->clip) return true;
    if (f->kind == kFillClip) return false;
    for (const RasterFill* c = f->clip; c != ClipChainEnd() && c; c = c->clip)
      if (!c->active) return false;
    return true;
  }
  void PaintStack(RasterFill** stack, int count, int32_t x0, int32_t x1);
  void Composite(RasterFill** stack, int count, int32_t x0, int32_t x1);
  void FreeActive();
  ActiveEdge* NewActiveEdge();
  void KeepActiveEdge(ActiveEdge* e);

  // Anti-aliased coverage (coverage.cpp).
  void BeginSubRow();
  void RecordSpan(int32_t x);
  CoverageRun* CutRun(CoverageRun* run, int32_t at);
  void RecordStack(CoverageRun& run);
  void ResolvePixelRow(int32_t pixelRow);
  void ResolveRun(CoverageRun& run);
  SpanPixel FillPixel(RasterFill& fill, int32_t x);
  SpanPixel SubRowColour(const CoverageRun& run, int subRow, int32_t x);
  SpanPixel RunColour(const CoverageRun& run, int32_t x);
  void Accumulate(int32_t x, SpanPixel colour, uint32_t weight);
  void FlushAccumulator();
  void FreeRuns();
  CoverageRun* NewRun();

  // Gradient ramps by their points (fill_preparation.cpp).
  uint32_t* TakeKeptRamp(const RasterFill& fill);
  void KeepRamp(RasterFill& fill);
  void FreeKeptRamps();

  PixelTarget target_;
  const PixelFormatOps* ops_ = nullptr;
  PixelContext context_;
  ErrorRows errorRows_;
  bool antialias_ = false;
  FixedRect frame_;  // target rectangle intersected with the clip, pixels
  FixedRect clip_;   // raster units
  int32_t rowCount_ = 0;
  RasterEdge** buckets_ = nullptr;
  int32_t bucketCapacity_ = 0;
  bool bucketsReady_ = false;
  bool edgesAdded_ = false;
  uint32_t objectCounter_ = 0;
  // The fills inside at the current x, top first; the first of them that
  // hides everything under it (opaque and unclipped; null when none does),
  // so a fill entering or leaving below it is known to change nothing that
  // shows without a walk over the fills above; and the number of the
  // current list (0 is no list's; 64 bits never wrap).
  RasterFill* activeFills_ = nullptr;
  RasterFill* firstHiding_ = nullptr;
  uint64_t activeList_ = 1;
  // The first list of this pass: a fill's enteredUnder from an earlier list
  // than this may be gone.
  uint64_t passFirstList_ = 1;
  RasterFill* background_ = nullptr;  // under every fill; already painted
  int32_t spanStart_ = 0;
  ActiveEdge* activeEdges_ = nullptr;
  ActiveEdge* lastInserted_ = nullptr;
  uint8_t* row_ = nullptr;
  int32_t rowY_ = 0;
  int64_t activated_ = 0;
  // Coverage runs of the current pixel row, the run the next span starts
  // from, and the pixel being summed.
  CoverageRun* runs_ = nullptr;
  CoverageRun* cursor_ = nullptr;
  int32_t accX_ = -32000;
  SpanPixel accSum_;
  // Active edges and coverage runs come and go by the thousand a frame: the
  // ones done with are kept here for the next, not given back to their pools.
  ActiveEdge* spareEdges_ = nullptr;
  CoverageRun* spareRuns_ = nullptr;
  BlockPool activePool_;
  BlockPool runPool_;
  // The ramps of released gradient fills, one a slot by a hash of their
  // points: a shape built again (moved, scaled) with the same gradient takes
  // its ramp back instead of building it. Twice as many slots as a frame of
  // a few hundred gradients holds, so few of them push each other out (the
  // ramps are a kilobyte each).
  struct KeptRamp {
    uint32_t* ramp = nullptr;
    int pointCount = 0;
    GradientPoint points[kMaxGradientPoints];
  };
  static constexpr int kKeptRamps = 512;
  KeptRamp keptRamps_[kKeptRamps];
  BlockPool rampPool_;
  BlockPool colorMapPool_;
};

}  // namespace vimbo
