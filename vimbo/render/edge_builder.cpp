/*
 * Cuts each segment into edges in two recursive stages. AddPiece splits a curve until its y runs
 * one way only and orders the anchors by y; AddOriented then splits by height and deals with
 * pieces out of range, and Emit pushes what remains onto the caller's list. The depth count
 * carries over from the first stage to the second, so both share one limit.
 */
#include "vimbo/render/edge_builder.h"

#include <algorithm>
#include <new>

#include "vimbo/core/fixed_curve.h"
#include "vimbo/core/fixed_rect.h"

namespace vimbo {
namespace {

// Lies inside the int16 range, so clamped coordinates fit the edge's 16-bit fields.
constexpr int32_t kFar = 32000;
constexpr int32_t kNear = 16000;

bool Beyond(const FixedRect& b) { return b.xmin < -kFar || b.xmax > kFar || b.ymin < -kFar || b.ymax > kFar; }

int32_t ClampFar(int32_t v) { return std::clamp(v, -kFar, kFar); }

// (y0 - cy) / (y0 + y1 - 2 cy) as a 16.16 fraction rounded like FixedDiv, in 64 bits.
Fixed TurningPoint(int32_t y0, int32_t cy, int32_t y1) {
  // For y0 = 0, cy = 30, y1 = 10 this is -30 / -50, which comes out as 39322, or 0.6.
  int64_t num = int64_t{y0} - cy;
  int64_t den = int64_t{y0} + y1 - 2 * int64_t{cy};
  if (den == 0) return 0x8000;
  bool negative = (num < 0) != (den < 0);
  uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num) << 16;
  uint64_t d = static_cast<uint64_t>(den < 0 ? -den : den);
  uint64_t q = n / d;
  if (2 * (n % d) >= d) ++q;
  int64_t t = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  return static_cast<Fixed>(std::clamp<int64_t>(t, 0, 0x10000));
}

}  // namespace

void EdgeBuilder::Add(const CurveSegment& segment) {
  farSplits_ = 0;
  AddPiece(segment, 0);
}

void EdgeBuilder::AddPiece(const CurveSegment& s, int depth) {
  int64_t outside = 0;
  if (!s.isLine) {
    int32_t low = std::min(s.anchor0.y, s.anchor1.y), high = std::max(s.anchor0.y, s.anchor1.y);
    outside = s.control.y < low ? int64_t{low} - s.control.y : s.control.y > high ? int64_t{s.control.y} - high : 0;
    // The control lies past both anchors in y, so the curve turns back on itself. Up to 2 units
    // are let through, since rounding in a split can leave a control slightly outside and
    // splitting again would only use up depth.
    if (outside > 2) {
      if (depth >= kMaxSplitDepth) return;
      CurveHalves h = CurveSplitAt(s, TurningPoint(s.anchor0.y, s.control.y, s.anchor1.y));
      AddPiece(h.first, depth + 1);
      AddPiece(h.second, depth + 1);
      return;
    }
  }
  CurveSegment p = s;
  int8_t direction = 1;
  // The anchors are swapped so that y never falls from anchor0 to anchor1; direction keeps the way
  // the source ran, which a winding count needs.
  if (p.anchor1.y < p.anchor0.y) {
    std::swap(p.anchor0, p.anchor1);
    direction = -1;
  }
  // A control 1 or 2 units beyond the anchors is moved onto the nearer one.
  if (outside > 0) p.control.y = p.control.y < p.anchor0.y ? p.anchor0.y : p.anchor1.y;
  AddOriented(p, direction, depth);
}

void EdgeBuilder::AddOriented(const CurveSegment& p, int8_t direction, int depth) {
  if (!p.isLine && int64_t{p.anchor1.y} - p.anchor0.y > 256) {
    if (depth >= kMaxSplitDepth) return;
    CurveHalves h = CurveSplitHalf(p);
    AddOriented(h.first, direction, depth + 1);
    AddOriented(h.second, direction, depth + 1);
    return;
  }
  // A level piece crosses no scan row, so it needs no edge.
  if (p.anchor0.y == p.anchor1.y) return;
  FixedRect b = CurveBounds(p);
  // Declared bounds may understate a hostile shape: a piece out of range is
  // clipped whether or not the object as a whole was found far.
  if (!far && !Beyond(b)) {
    Emit(p, direction);
    return;
  }
  // A piece wholly above or below the near range can go, as it crosses no row inside it; one off
  // to the side still crosses such rows and is kept below.
  if (b.ymax < -kNear || b.ymin > kNear) return;
  if (!Beyond(b)) {
    Emit(p, direction);
    return;
  }
  if (b.xmax < -kNear || b.xmin > kNear) {
    // The vertical replacement covers the same rows in the same direction, so their crossings are
    // still counted.
    int32_t x = b.xmax < -kNear ? -kFar : kFar;
    CurveSegment v;
    v.anchor0 = {x, ClampFar(p.anchor0.y)};
    v.anchor1 = {x, ClampFar(p.anchor1.y)};
    v.control = {x, static_cast<int32_t>((int64_t{v.anchor0.y} + v.anchor1.y) / 2)};
    v.isLine = 1;
    if (v.anchor0.y != v.anchor1.y) Emit(v, direction);
    return;
  }
  // Without this budget, halving down to depth 16 could turn one segment into as many as 65536
  // pieces.
  if (depth < kMaxSplitDepth && farSplits_ < kMaxFarSplits) {
    ++farSplits_;
    CurveHalves h = CurveSplitHalf(p);
    AddOriented(h.first, direction, depth + 1);
    AddOriented(h.second, direction, depth + 1);
    return;
  }
  // Still out of range after its splits: clamped to the range, not cut to 16 bits.
  CurveSegment c = p;
  c.anchor0 = {ClampFar(p.anchor0.x), ClampFar(p.anchor0.y)};
  c.control = {ClampFar(p.control.x), ClampFar(p.control.y)};
  c.anchor1 = {ClampFar(p.anchor1.x), ClampFar(p.anchor1.y)};
  if (c.anchor0.y != c.anchor1.y) Emit(c, direction);
}

void EdgeBuilder::Emit(const CurveSegment& piece, int8_t direction) {
  RasterEdge* e = source_.AllocEdge();
  if (!e) return;  // no block left: the piece is dropped
  auto cut = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  e->x0 = cut(piece.anchor0.x);
  e->y0 = cut(piece.anchor0.y);
  e->cx = cut(piece.control.x);
  e->cy = cut(piece.control.y);
  e->x1 = cut(piece.anchor1.x);
  e->y1 = cut(piece.anchor1.y);
  e->isLine = CurveFlatness(piece) < 2;
  e->rule = rule;
  e->direction = direction;
  e->fill0 = fill0;
  e->fill1 = fill1;
  // Pushed at the front, so the newest edge comes first in the list.
  e->next = *list_;
  *list_ = e;
  ++edgeCount_;
}

}  // namespace vimbo
