// Anti-aliased coverage: 4 x 4 samples per pixel. The rasterizer scans
// quarter-pixel sub-rows; instead of painting, each span records the fills
// visible over its quarter-pixel interval in the pixel row's coverage runs.
// After the fourth sub-row each run is resolved: whole pixels that every
// sub-row covers with the same fills are painted like an aliased span, other
// whole pixels get the run's summed colour divided by four, and pixels on
// the run's ends are summed with their neighbours' weighted colours before
// being written (colours are premultiplied, so the sum of the samples
// divided by sixteen is the right partial colour and alpha).
#include <algorithm>
#include <cstring>
#include <new>

#include "vimbo/render/color_math.h"
#include "vimbo/render/coverage_run.h"

namespace vimbo {
namespace {

inline SpanPixel Scaled(SpanPixel c, uint32_t k) { return {c.blueGreen * k, c.redAlpha * k}; }
inline SpanPixel Sum(SpanPixel a, SpanPixel b) { return {a.blueGreen + b.blueGreen, a.redAlpha + b.redAlpha}; }
inline SpanPixel Quarter(SpanPixel c) { return {(c.blueGreen >> 2) & 0x00FF00FF, (c.redAlpha >> 2) & 0x00FF00FF}; }
inline SpanPixel Sixteenth(SpanPixel c) { return {(c.blueGreen >> 4) & 0x00FF00FF, (c.redAlpha >> 4) & 0x00FF00FF}; }
inline SpanPixel OpaqueAlpha(SpanPixel c) { return {c.blueGreen, (c.redAlpha & 0xFFFF) | 255u << 16}; }

}  // namespace

void Rasterizer::FreeRuns() {
  // Kept for the next rows; the pool frees them with the rasterizer.
  if (runs_) {
    CoverageRun* last = runs_;
    while (last->next) last = last->next;
    last->next = spareRuns_;
    spareRuns_ = runs_;
    runs_ = nullptr;
  }
  cursor_ = nullptr;
}

Rasterizer::CoverageRun* Rasterizer::NewRun() {
  void* block = spareRuns_;
  if (block) spareRuns_ = spareRuns_->next;
  else block = runPool_.Alloc();
  if (!block) return nullptr;
  // Stacks are read only up to their recorded lengths: they start unset.
  auto* run = static_cast<CoverageRun*>(block);
  run->next = nullptr;
  run->count = 0;
  run->kinds = 0;
  run->same = 1;
  run->layered = 0;
  std::memset(run->lengths, 0, sizeof(run->lengths));
  return run;
}

void Rasterizer::BeginSubRow() {
  if (!runs_) {
    // No run: this pixel row is not drawn; its edges still step, so the rows
    // below stay right.
    runs_ = NewRun();
    if (runs_) {
      runs_->x0 = clip_.xmin;
      runs_->x1 = clip_.xmax;
    }
  }
  cursor_ = runs_;
}

Rasterizer::CoverageRun* Rasterizer::CutRun(CoverageRun* run, int32_t at) {
  CoverageRun* right = NewRun();
  if (!right) return nullptr;
  if (run->layered) {
    std::memcpy(static_cast<void*>(right), run, sizeof(CoverageRun));
  } else {
    // Without transparent fills every sub-row holds one fill.
    right->count = run->count;
    right->kinds = run->kinds;
    right->same = run->same;
    std::memcpy(right->lengths, run->lengths, sizeof(run->lengths));
    for (int i = 0; i < run->count; ++i) right->slots[0][i] = run->slots[0][i];
  }
  right->x0 = at;
  right->x1 = run->x1;
  right->next = run->next;
  run->x1 = at;
  run->next = right;
  return right;
}

void Rasterizer::RecordSpan(int32_t x) {
  int32_t s = spanStart_;
  spanStart_ = x;
  if (!activeFills_ || !cursor_ || cursor_->x0 >= x) return;
  CoverageRun* run = cursor_;
  while (run && run->x1 <= s) run = run->next;
  if (!run) {
    cursor_ = nullptr;
    return;
  }
  if (run->x0 < s) {
    CoverageRun* right = CutRun(run, s);
    if (!right) return;
    run = right;
  }
  while (run && run->x0 < x) {
    if (run->x1 > x) {
      CoverageRun* right = CutRun(run, x);
      if (!right) return;
      RecordStack(*run);
      cursor_ = right;
      return;
    }
    RecordStack(*run);
    run = run->next;
  }
  cursor_ = run;
}

void Rasterizer::RecordStack(CoverageRun& run) {
  if (run.count >= 4) return;
  const int subRow = run.count;
  int stored = 0;
  for (RasterFill* f = activeFills_; f; f = f->activeNext) {
    if (!Visible(f)) continue;
    // A thirteenth fill and later overwrite the twelfth.
    int slot = std::min(stored, kCoverageStack - 1);
    run.slots[slot][subRow] = f;
    if (stored < kCoverageStack) ++stored;
    run.kinds |= f->kind;
    if (run.count > 0) {
      // Whether the first sub-row holds this fill here, asked without a
      // branch that every other span would mispredict; past its length the
      // first slot is read instead, which is always set.
      const int first = run.lengths[0];
      run.same &= static_cast<uint8_t>(slot < first) & static_cast<uint8_t>(run.slots[slot < first ? slot : 0][0] == f);
    }
    if (!f->transparent) break;
    run.layered = 1;
  }
  if (stored == 0) return;
  run.lengths[run.count] = static_cast<uint8_t>(stored);
  if (run.count > 0 && stored != run.lengths[0]) run.same = 0;
  ++run.count;
}

inline SpanPixel Rasterizer::FillPixel(RasterFill& fill, int32_t x) {
  if (!fill.pixelColor) return ToSpanPixel(fill.color);
  uint32_t key = static_cast<uint32_t>(rowY_) << 16 | (static_cast<uint32_t>(x) & 0xFFFF);
  if (fill.pixelKey != key) {
    fill.pixelCache = fill.pixelColor(fill, x, rowY_);
    fill.pixelKey = key;
  }
  return fill.pixelCache;
}

inline SpanPixel Rasterizer::SubRowColour(const CoverageRun& run, int subRow, int32_t x) {
  int n = run.lengths[subRow];
  if (!run.layered) {
    RasterFill& f = *run.slots[0][subRow];
    SpanPixel c = FillPixel(f, x);
    return f.kind == kFillSolid ? c : OpaqueAlpha(c);
  }
  SpanPixel c = FillPixel(*run.slots[n - 1][subRow], x);
  for (int i = n - 2; i >= 0; --i) c = BlendPixel(c, FillPixel(*run.slots[i][subRow], x));
  return c;
}

SpanPixel Rasterizer::RunColour(const CoverageRun& run, int32_t x) {
  if (run.same) return Scaled(SubRowColour(run, 0, x), static_cast<uint32_t>(run.count));
  SpanPixel sum;
  for (int i = 0; i < run.count; ++i) sum = Sum(sum, SubRowColour(run, i, x));
  return sum;
}

inline void Rasterizer::Accumulate(int32_t x, SpanPixel colour, uint32_t weight) {
  if (x != accX_) {
    FlushAccumulator();
    accX_ = x;
  }
  accSum_ = Sum(accSum_, Scaled(colour, weight));
}

void Rasterizer::FlushAccumulator() {
  if (accSum_.redAlpha >> 16) {
    SpanPixel c = Sixteenth(accSum_);
    if ((c.redAlpha >> 16) == 255) WriteSpan(accX_, 1, rowY_, &c);
    else BlendOverFrame(accX_, 1, &c);
  }
  accSum_ = SpanPixel{};
  accX_ = -32000;
}

void Rasterizer::ResolveRun(CoverageRun& run) {
  int32_t p0 = run.x0 >> 2, f0 = run.x0 & 3, p1 = run.x1 >> 2, f1 = run.x1 & 3;
  if (p0 == p1) {
    Accumulate(p0, RunColour(run, p0), static_cast<uint32_t>(f1 - f0));
    return;
  }
  bool haveColour = false;
  SpanPixel colour;
  if (f0 > 0) {
    colour = RunColour(run, p0);
    haveColour = true;
    Accumulate(p0, colour, static_cast<uint32_t>(4 - f0));
    ++p0;
  }
  if (p0 < p1) {
    // Nothing later adds to a pixel left of p0: write it first, so pixels
    // reach the frame buffer in order (error diffusion depends on it).
    FlushAccumulator();
    if (run.same && run.count == 4) {
      // The first sub-row's fills, which every sub-row holds, as one stack.
      RasterFill* stack[kCoverageStack];
      const int n = run.lengths[0];
      for (int i = 0; i < n; ++i) stack[i] = run.slots[i][0];
      if (!ShowsBackgroundOnly(stack, n)) PaintStack(stack, n, p0, p1);
    } else {
      SpanPixel buffer[kSpanBufferPixels];
      bool write = run.count == 4 && !run.layered;
      for (int32_t x = p0; x < p1; x += kSpanBufferPixels) {
        int32_t n = std::min(kSpanBufferPixels, p1 - x);
        if (run.kinds == 0) {
          if (!haveColour) colour = RunColour(run, x);
          haveColour = true;
          FillBuffer(buffer, n, Quarter(colour));
        } else {
          for (int32_t i = 0; i < n; ++i) buffer[i] = Quarter(RunColour(run, x + i));
        }
        if (write) WriteSpan(x, n, rowY_, buffer);
        else BlendOverFrame(x, n, buffer);
      }
    }
  }
  if (f1 > 0) {
    if (run.kinds != 0 || !haveColour) colour = RunColour(run, p1);
    Accumulate(p1, colour, static_cast<uint32_t>(f1));
  }
}

void Rasterizer::ResolvePixelRow(int32_t pixelRow) {
  rowY_ = pixelRow;
  row_ = target_.Row(pixelRow);
  errorRows_.NextRow();
  accSum_ = SpanPixel{};
  accX_ = -32000;
  for (CoverageRun* run = runs_; run; run = run->next)
    if (run->count > 0) ResolveRun(*run);
  FlushAccumulator();
  FreeRuns();
}

}  // namespace vimbo
