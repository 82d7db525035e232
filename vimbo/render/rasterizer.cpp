#include "vimbo/render/rasterizer.h"

#include <algorithm>
#include <new>

#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/active_edge.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/coverage_run.h"

namespace vimbo {

// What a crossing reads (the links, the fills, the rule and x) comes first,
// together: the walk over a row's edges then touches one cache line an edge.
struct Rasterizer::ActiveEdge {
  ActiveEdge* next = nullptr;
  ActiveEdge* previous = nullptr;
  RasterFill* fill0 = nullptr;
  RasterFill* fill1 = nullptr;
  uint8_t rule = 0;
  int8_t direction = 1;
  ActiveEdgeState state;
};

namespace {

constexpr int kMaxVisibleStack = 255;
constexpr size_t kRampBytes = 1028;
constexpr size_t kColorMapBytes = 1025;

bool HidesBelow(const RasterFill* f) { return !f->transparent && !f->clip; }

}  // namespace

RasterFill* ClipChainEnd() {
  static RasterFill end;
  return &end;
}

Rasterizer::Rasterizer()
    : activePool_(sizeof(ActiveEdge), 64),
      runPool_(sizeof(CoverageRun), 128),
      rampPool_(kRampBytes, 16),
      colorMapPool_(kColorMapBytes, 8) {}

Rasterizer::~Rasterizer() {
  FreeActive();
  FreeRuns();
  FreeKeptRamps();
  PlayerFree(buckets_);
}

bool Rasterizer::Attach(const PixelTarget& target, const FixedRect* clip, bool antialias) {
  FreeRuns();
  target_ = target;
  ops_ = target.bits && target.width > 0 && target.height > 0 ? FormatOps(target.format) : nullptr;
  // Palette formats draw only with the palette their indices name.
  if (target.format <= kFormat8Bit && !target.palette) ops_ = nullptr;
  bucketsReady_ = false;
  if (!ops_) return false;
  antialias_ = antialias;
  context_.xOffset = target.xOffset;
  context_.width = target.width;
  context_.palette = target.palette;
  context_.mapping = paletteMapping;
  context_.errors = &errorRows_;
  FixedRect whole{0, target.width, 0, target.height};
  frame_ = clip ? RectIntersect(whole, *clip) : whole;
  if (RectIsEmpty(frame_) || frame_.xmin >= frame_.xmax || frame_.ymin >= frame_.ymax) frame_ = {0, 0, 0, 0};
  clip_ = frame_;
  if (antialias_) clip_ = {frame_.xmin * 4, frame_.xmax * 4, frame_.ymin * 4, frame_.ymax * 4};
  rowCount_ = clip_.ymax - clip_.ymin + 1;
  return true;
}

void Rasterizer::ReadSpan(int32_t x, int32_t count, SpanPixel* out) {
  static const SpanPixel kBlank{255 | 255u << 16, 255};  // white with alpha 0
  if (painted) ops_->readSpan(context_, row_, x, count, out);
  else FillBuffer(out, count, kBlank);
}

void Rasterizer::BlendOverFrame(int32_t x, int32_t count, const SpanPixel* colours) {
  SpanPixel frame[kSpanBufferPixels];
  for (int32_t done = 0; done < count; done += kSpanBufferPixels) {
    int32_t n = std::min(kSpanBufferPixels, count - done);
    ReadSpan(x + done, n, frame);
    BlendBufferOverBuffer(frame, colours + done, n);
    WriteSpan(x + done, n, rowY_, frame);
  }
}

void Rasterizer::BeginPaint() {
  FreeActive();
  FreeRuns();
  // The fills of the last pass may be gone: the list is dropped unread.
  activeFills_ = nullptr;
  firstHiding_ = nullptr;
  ++activeList_;
  passFirstList_ = activeList_;
  background_ = nullptr;
  edgesAdded_ = false;
  objectCounter_ = 0;
  bucketsReady_ = false;
  if (!ops_ || rowCount_ <= 0) return;
  if (rowCount_ > bucketCapacity_) {
    // A table that cannot grow leaves this pass without rows: nothing is added or drawn.
    auto* grown = static_cast<RasterEdge**>(PlayerAlloc(sizeof(RasterEdge*) * static_cast<size_t>(rowCount_)));
    if (!grown) return;
    PlayerFree(buckets_);
    buckets_ = grown;
    bucketCapacity_ = rowCount_;
  }
  std::fill(buckets_, buckets_ + rowCount_, nullptr);
  bucketsReady_ = true;
}

void Rasterizer::PaintBackground(RasterFill& fill) {
  if (!bucketsReady_ || !fill.prepared || fill.transparent || !fill.painter) return;
  fill.next = nullptr;
  AddShape(nullptr, &fill, nullptr);
  background_ = &fill;
  // Direct-colour rows without padding that the frame spans whole are one
  // block of memory: a solid fills it in one go, the same on every row.
  int32_t rows = frame_.ymax - frame_.ymin, width = target_.width;
  int bits = BitsPerPixel(target_.format);
  if (PaintsFormatSolid(fill) && target_.format >= kFormat555 && target_.xOffset == 0 && frame_.xmin == 0 &&
      frame_.xmax == width && int64_t{target_.stride} * 8 == int64_t{width} * bits &&
      int64_t{width} * rows <= INT32_MAX) {
    row_ = target_.Row(target_.bottomUp ? frame_.ymax - 1 : frame_.ymin);
    ops_->fillSolid(context_, row_, 0, width * rows, frame_.ymin, fill);
    return;
  }
  for (int32_t y = frame_.ymin; y < frame_.ymax; ++y) {
    rowY_ = y;
    row_ = target_.Row(y);
    fill.painter(fill, frame_.xmin, frame_.xmax, y);
  }
}

void Rasterizer::AddEdges(RasterEdge* edges) {
  if (!bucketsReady_) return;
  for (RasterEdge* e = edges; e; e = e->next) {
    if (e->y1 <= e->y0 || e->y0 > clip_.ymax || e->y1 <= clip_.ymin) continue;
    int32_t bucket = std::max(0, e->y0 - clip_.ymin);
    e->bucketNext = buckets_[bucket];
    buckets_[bucket] = e;
    edgesAdded_ = true;
  }
}

void Rasterizer::AddShape(RasterEdge* edges, RasterFill* fills, RasterFill* clip) {
  AddEdges(edges);
  for (RasterFill* f = fills; f; f = f->next) {
    f->order = (f->order & 0xFFFF) + objectCounter_;
    f->clip = clip;
  }
  objectCounter_ += 0x10000;
}

void Rasterizer::FlushPending() {
  if (!edgesAdded_) return;
  Paint();
  BeginPaint();
  painted = true;
}

void Rasterizer::FreeActive() {
  while (activeEdges_) {
    ActiveEdge* e = activeEdges_;
    activeEdges_ = e->next;
    KeepActiveEdge(e);
  }
  lastInserted_ = nullptr;
}

Rasterizer::ActiveEdge* Rasterizer::NewActiveEdge() {
  void* block = spareEdges_;
  if (block) spareEdges_ = spareEdges_->next;
  else block = activePool_.Alloc();
  return block ? new (block) ActiveEdge() : nullptr;
}

void Rasterizer::KeepActiveEdge(ActiveEdge* e) {
  e->~ActiveEdge();
  e->next = spareEdges_;
  spareEdges_ = e;
}

void Rasterizer::Paint() {
  activated_ = 0;
  if (!bucketsReady_) return;
  context_.mapping = paletteMapping;
  // Raster rows per pixel row: a pixel row is skipped or scanned whole.
  const int32_t rowsPerPixel = antialias_ ? 4 : 1;
  // Without edges the painted background is all there is.
  const int32_t end = background_ && !edgesAdded_ ? clip_.ymin : clip_.ymax;
  for (int32_t y = clip_.ymin; y < end; ++y) {
    if (background_ && !activeEdges_ && (y & (rowsPerPixel - 1)) == 0 && BackgroundOnly(y, rowsPerPixel)) {
      // Only the background shows on this pixel row, and it is painted.
      ClearActiveFills();
      errorRows_.NextRow();
      for (int32_t k = 0; k < rowsPerPixel; ++k)
        if (((y + k) & 31) == 0 && refill) refill(refillContext);
      y += rowsPerPixel - 1;
      continue;
    }
    Activate(y);
    SortActive();
    ScanRow(y);
    if (antialias_ && (y & 3) == 3) ResolvePixelRow(y >> 2);
    if ((y & 31) == 0 && refill) refill(refillContext);
  }
  FreeActive();
  FreeRuns();
  errorRows_.Free();
}

bool Rasterizer::BackgroundOnly(int32_t y, int32_t rows) const {
  for (int32_t k = 0; k < rows && y + k < clip_.ymax; ++k)
    if (buckets_[y + k - clip_.ymin]) return false;
  return true;
}

bool Rasterizer::ShowsBackgroundOnly(RasterFill* const* stack, int count) const {
  return background_ && count == 1 && stack[0] == background_;
}

void Rasterizer::Activate(int32_t y) {
  RasterEdge* e = buckets_[y - clip_.ymin];
  // The edges were built object by object and lie far apart: each is
  // fetched while the one before it is set up and inserted.
  for (; e; e = e->bucketNext) {
    if (e->bucketNext) __builtin_prefetch(e->bucketNext);
    ActiveEdge* a = NewActiveEdge();
    if (!a) return;  // no block: the rest of this bucket is not activated
    a->state.SetUp(*e, y);
    a->fill0 = e->fill0;
    a->fill1 = e->fill1;
    a->rule = e->rule;
    a->direction = e->direction;
    ++activated_;
    // Next to the previously inserted edge, moving toward the new edge's x.
    ActiveEdge* at = lastInserted_;
    if (!at) at = activeEdges_;
    if (!at) {
      activeEdges_ = a;
    } else {
      while (at->next && at->next->state.x < a->state.x) at = at->next;
      while (at && at->state.x > a->state.x) at = at->previous;
      if (!at) {
        a->next = activeEdges_;
        if (activeEdges_) activeEdges_->previous = a;
        activeEdges_ = a;
      } else {
        a->next = at->next;
        a->previous = at;
        if (at->next) at->next->previous = a;
        at->next = a;
      }
    }
    lastInserted_ = a;
  }
}

void Rasterizer::SortActive() {
  // Stable by x. Edges move little from row to row, so an insertion pass
  // (each edge moved back past the larger ones) costs about one walk; when
  // the moves grow past a few per edge the rest is merge-sorted, so crossing
  // edges never cost n^2.
  int count = 0;
  int64_t moves = 0;
  bool gaveUp = false;
  for (ActiveEdge* e = activeEdges_; e; ++count) {
    ActiveEdge* next = e->next;
    if (!gaveUp && e->previous && e->previous->state.x > e->state.x) {
      ActiveEdge* at = e->previous;
      while (at->previous && at->previous->state.x > e->state.x && moves < 8 * int64_t{count + 16}) {
        at = at->previous;
        ++moves;
      }
      if (at->previous && at->previous->state.x > e->state.x) {
        gaveUp = true;
      } else {
        // Unlink e and put it before `at`.
        e->previous->next = e->next;
        if (e->next) e->next->previous = e->previous;
        e->previous = at->previous;
        e->next = at;
        if (at->previous) at->previous->next = e;
        else activeEdges_ = e;
        at->previous = e;
      }
    }
    e = next;
  }
  if (!gaveUp) return;
  ActiveEdge* list = activeEdges_;
  for (int width = 1; width < count; width *= 2) {
    ActiveEdge* head = nullptr;
    ActiveEdge** tail = &head;
    ActiveEdge* rest = list;
    while (rest) {
      ActiveEdge* left = rest;
      ActiveEdge* right = left;
      for (int i = 0; i < width && right; ++i) right = right->next;
      ActiveEdge* after = right;
      for (int i = 0; i < width && after; ++i) after = after->next;
      int leftCount = 0, rightCount = 0;
      for (ActiveEdge* p = left; p != right && leftCount < width; p = p->next) ++leftCount;
      for (ActiveEdge* p = right; p && p != after && rightCount < width; p = p->next) ++rightCount;
      while (leftCount > 0 || rightCount > 0) {
        ActiveEdge* take;
        if (rightCount == 0 || (leftCount > 0 && left->state.x <= right->state.x)) {
          take = left;
          left = left->next;
          --leftCount;
        } else {
          take = right;
          right = right->next;
          --rightCount;
        }
        *tail = take;
        tail = &take->next;
      }
      rest = after;
    }
    *tail = nullptr;
    list = head;
  }
  ActiveEdge* previous = nullptr;
  for (ActiveEdge* e = list; e; e = e->next) {
    e->previous = previous;
    previous = e;
  }
  activeEdges_ = list;
}

void Rasterizer::ScanRow(int32_t y) {
  if (antialias_) {
    BeginSubRow();
  } else {
    rowY_ = y;
    row_ = y >= frame_.ymin && y < frame_.ymax ? target_.Row(y) : nullptr;
    errorRows_.NextRow();
  }
  ClearActiveFills();
  if (background_) {
    // The background is inside from the clip's left side on.
    background_->activeNext = nullptr;
    background_->activePrevious = nullptr;
    background_->activeList = activeList_;
    background_->active = 1;
    activeFills_ = background_;
    firstHiding_ = HidesBelow(background_) ? background_ : nullptr;
    spanStart_ = clip_.xmin;
  }
  // The fills are spread over a movie's objects, mostly outside the first
  // cache level: the next crossing's fill is fetched while this one is done.
  for (ActiveEdge* e = activeEdges_; e; e = e->next) {
    if (e->next) __builtin_prefetch(e->next->fill0);
    Cross(*e);
  }
  // The edges move to the next row in a pass of their own: one edge's steps
  // then do not wait behind another's crossing, and the processor overlaps
  // the curves' divisions.
  ActiveEdge* e = activeEdges_;
  while (e) {
    ActiveEdge* following = e->next;
    if (y + 1 < e->state.lastRow) {
      e->state.StepTo(y + 1);
    } else {
      if (e->previous) e->previous->next = e->next;
      else activeEdges_ = e->next;
      if (e->next) e->next->previous = e->previous;
      if (lastInserted_ == e) lastInserted_ = nullptr;
      KeepActiveEdge(e);
    }
    e = following;
  }
  // A fill still inside at the row's end (edges that do not close) is painted
  // to the clip's edge, so no pixel keeps what an earlier frame left there.
  if (activeFills_) PaintSpan(clip_.xmax);
}

inline void Rasterizer::Cross(ActiveEdge& e) {
  int32_t x = e.state.x;
  if (!e.fill0) return;
  switch (e.rule) {
    case kRuleTwoSided:
      Toggle(e.fill0, x);
      if (e.fill1) Toggle(e.fill1, x);
      break;
    case kRuleOneSided:
      Toggle(e.fill0, x);
      break;
    default:
      if (e.fill0->active != 0) {
        e.fill0->active += e.direction;
        if (e.fill0->active == 0) {
          e.fill0->active = 1;  // still listed: leave it properly
          Leave(e.fill0, x);
        }
      } else {
        Enter(e.fill0, x, e.direction);
      }
      break;
  }
}

inline void Rasterizer::Toggle(RasterFill* fill, int32_t x) {
  if (fill->active) Leave(fill, x);
  else Enter(fill, x, 1);
}

void Rasterizer::ClearActiveFills() {
  for (RasterFill* f = activeFills_; f; f = f->activeNext) f->active = 0;
  activeFills_ = nullptr;
  firstHiding_ = nullptr;
  ++activeList_;
}

inline bool Rasterizer::Precedes(const RasterFill* a, const RasterFill* b) const {
  // The list descends by order; only fills of one order need the walk.
  if (a->order != b->order) return a->order > b->order;
  for (const RasterFill* f = a->activeNext; f; f = f->activeNext)
    if (f == b) return true;
  return false;
}

inline void Rasterizer::Enter(RasterFill* fill, int32_t x, int32_t count) {
  // Below every fill stacked at or above it. An unclipped opaque fill above
  // hides the change: nothing to paint yet, and the place is past it.
  const uint32_t order = fill->order;
  const bool hidden = firstHiding_ && firstHiding_->order >= order;
  if (!hidden) PaintSpan(x);
  // The list descends by order, so the place is the one after the last fill
  // of at least this order: under the same fill as last time when that one
  // is listed and still borders it, else found by a walk.
  RasterFill* previous = fill->enteredList >= passFirstList_ ? fill->enteredUnder : nullptr;
  RasterFill* next;
  if (previous && previous->activeList == activeList_ && previous->order >= order &&
      (!previous->activeNext || previous->activeNext->order < order)) {
    next = previous->activeNext;
  } else {
    previous = hidden ? firstHiding_ : nullptr;
    next = previous ? previous->activeNext : activeFills_;
    while (next && next->order >= order) {
      previous = next;
      next = next->activeNext;
    }
  }
  fill->enteredUnder = previous;
  fill->enteredList = activeList_;
  fill->activePrevious = previous;
  fill->activeNext = next;
  if (previous) previous->activeNext = fill;
  else activeFills_ = fill;
  if (next) next->activePrevious = fill;
  fill->activeList = activeList_;
  if (!hidden && HidesBelow(fill)) firstHiding_ = fill;
  fill->active = count;
}

inline void Rasterizer::Leave(RasterFill* fill, int32_t x) {
  if (fill->activeList != activeList_) {
    fill->active = 0;
    return;
  }
  const bool hidden = firstHiding_ && firstHiding_ != fill && Precedes(firstHiding_, fill);
  if (!hidden) PaintSpan(x);
  if (firstHiding_ == fill) {
    firstHiding_ = fill->activeNext;
    while (firstHiding_ && !HidesBelow(firstHiding_)) firstHiding_ = firstHiding_->activeNext;
  }
  if (fill->activePrevious) fill->activePrevious->activeNext = fill->activeNext;
  else activeFills_ = fill->activeNext;
  if (fill->activeNext) fill->activeNext->activePrevious = fill->activePrevious;
  fill->activeNext = nullptr;
  fill->activePrevious = nullptr;
  fill->activeList = 0;
  fill->active = 0;
}

void Rasterizer::PaintSpan(int32_t x) {
  if (antialias_) {
    RecordSpan(x);
    return;
  }
  int32_t a = spanStart_;
  spanStart_ = x;
  if (!activeFills_ || !row_) return;
  // Spans never reach outside the frame rectangle, so no painter writes past a row.
  a = std::max(a, frame_.xmin);
  int32_t b = std::min(x, frame_.xmax);
  if (a >= b) return;
  RasterFill* stack[kMaxVisibleStack];
  int count = 0;
  for (RasterFill* f = activeFills_; f && count < kMaxVisibleStack; f = f->activeNext) {
    if (!Visible(f)) continue;
    stack[count++] = f;
    if (!f->transparent) break;
  }
  if (ShowsBackgroundOnly(stack, count)) return;
  PaintStack(stack, count, a, b);
}

void Rasterizer::PaintStack(RasterFill** stack, int count, int32_t a, int32_t b) {
  if (count == 0) return;
  if (!stack[0]->transparent && stack[0]->painter) {
    stack[0]->painter(*stack[0], a, b, rowY_);
    return;
  }
  Composite(stack, count, a, b);
}

void Rasterizer::Composite(RasterFill** stack, int count, int32_t x0, int32_t x1) {
  SpanPixel buffer[kSpanBufferPixels];
  for (int32_t x = x0; x < x1; x += kSpanBufferPixels) {
    int32_t n = std::min(kSpanBufferPixels, x1 - x);
    RasterFill* bottom = stack[count - 1];
    int i = count - 1;
    if (bottom->transparent) {
      ReadSpan(x, n, buffer);
    } else if (bottom->kind == kFillSolid) {
      SplitColor c = bottom->color;
      for (--i; i >= 0 && stack[i]->kind == kFillSolid; --i) c = BlendSplit(c, stack[i]->color);
      FillBuffer(buffer, n, ToSpanPixel(c));
    }
    for (; i >= 0; --i)
      if (stack[i]->composer) stack[i]->composer(*stack[i], buffer, x, n, rowY_);
    WriteSpan(x, n, rowY_, buffer);
  }
}

}  // namespace vimbo
