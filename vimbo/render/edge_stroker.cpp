/*
 * Builds the outline of a stroke as edges around its body, filled by the winding rule so that
 * overlapping parts stay filled. BeginStroke sets width and fill, AddSegment takes the path in
 * order, and EndStroke must follow to close the outline. Wide strokes are offset along their
 * normals and joined with arcs; strokes of up to 3 units are copies shifted along one axis and
 * joined with lines. The left side runs backwards and the right side forwards, and the first and
 * last offset points are kept so that each join, and finally the caps, can connect them.
 */
#include "vimbo/render/edge_stroker.h"

#include <algorithm>
#include <cstdlib>

#include "vimbo/core/fixed_curve.h"
#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/fixed_trig.h"

namespace vimbo {
namespace {

constexpr Fixed kDegree = 0x10000;

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

FixedPoint Offset(FixedPoint p, bool alongY, int32_t by) {
  return alongY ? FixedPoint{p.x, WrapAdd(p.y, by)} : FixedPoint{WrapAdd(p.x, by), p.y};
}

CurveSegment OffsetCurve(const CurveSegment& s, bool alongY, int32_t by) {
  return {Offset(s.anchor0, alongY, by), Offset(s.control, alongY, by), Offset(s.anchor1, alongY, by), s.isLine};
}

bool OppositeSigns(int64_t a, int64_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// The curve turns one way only and keeps to one octant, so an offset copy follows it.
bool SimpleCurve(const CurveSegment& s) {
  int64_t a = int64_t{s.anchor0.x} - s.control.x, b = int64_t{s.control.x} - s.anchor1.x;
  int64_t c = int64_t{s.anchor1.y} - s.control.y, d = int64_t{s.control.y} - s.anchor0.y;
  // Each flag says whether that leg of the control polygon is steeper than 45 degrees. Both must
  // agree, because ThinOffset shifts the whole curve along a single axis.
  bool first = std::llabs(a) < std::llabs(d), second = std::llabs(b) < std::llabs(c);
  return first == second && !OppositeSigns(d, c) && !OppositeSigns(a, b);
}

}  // namespace

EdgeStroker::EdgeStroker(EdgeSource& source, RasterEdge** list) : builder_(source, list) {
  builder_.rule = kRuleWinding;
}

void EdgeStroker::BeginStroke(int32_t width, RasterFill* fill) {
  // Reads antialias, so that must be set beforehand. It raises the width to at least 4, which
  // sends every antialiased stroke down the Wide path.
  width_ = std::max(width, antialias ? 4 : 1);
  wide_ = width_ > 3;
  fill_ = fill;
  builder_.fill0 = fill;
  builder_.fill1 = nullptr;
  started_ = false;
  hasLastPoint_ = false;
}

void EdgeStroker::AddStrokeLine(FixedPoint from, FixedPoint to) { AddStrokeEdge(CurveFromLine(from, to)); }

void EdgeStroker::AddSegment(const CurveSegment& segment) {
  if (!fill_) return;
  CurveSegment s = segment;
  // A point has no direction to offset along, so it is only remembered; if no real segment joins
  // it, EndStroke draws a dot there.
  if (s.anchor0 == s.control && s.control == s.anchor1) {
    hasLastPoint_ = true;
    lastPoint_ = s.anchor1;
    return;
  }
  if (wide_) {
    // Widths 4 and 12 move the line to a pixel centre and width 8 to a pixel boundary, so both
    // sides land on multiples of 4. For v = 13, width 4 gives 14 with sides at 12 and 16, and
    // width 8 gives 12 with sides at 8 and 16.
    if (antialias && s.isLine && (width_ == 4 || width_ == 8 || width_ == 12)) {
      // Axis-parallel lines of 1, 2 and 3 pixels land on the pixel grid.
      auto snap = [this](int32_t v) { return width_ == 8 ? (v + 2) & ~3 : (v & ~3) | 2; };
      if (s.anchor0.x == s.anchor1.x && std::abs(int64_t{s.anchor1.y} - s.anchor0.y) > 12) {
        s.anchor0.x = s.anchor1.x = snap(s.anchor0.x);
        s.control = PointMidpoint(s.anchor0, s.anchor1);
      } else if (s.anchor0.y == s.anchor1.y && std::abs(int64_t{s.anchor1.x} - s.anchor0.x) > 12) {
        s.anchor0.y = s.anchor1.y = snap(s.anchor0.y);
        s.control = PointMidpoint(s.anchor0, s.anchor1);
      }
    }
    Wide(s, 0);
  } else {
    Thin(s, 0);
  }
  hasLastPoint_ = true;
  lastPoint_ = s.anchor1;
}

void EdgeStroker::Wide(const CurveSegment& s, int depth) {
  if (CurveIsBent(s) && depth < 5) {
    CurveHalves h = CurveSplitHalf(s);
    Wide(h.first, depth + 1);
    Wide(h.second, depth + 1);
    return;
  }
  const FixedPoint& a0 = s.anchor0;
  const FixedPoint& c = s.control;
  const FixedPoint& a1 = s.anchor1;
  // The normal is the tangent (dx, dy) turned to (dy, -dx). A control that coincides with an
  // anchor gives no tangent there, so the chord is used instead. A line running towards +x with
  // half = 4 gets (0, -4), which puts its left side at y - 4 and its right side at y + 4.
  FixedPoint start = c == a0 ? FixedPoint{WrapSub(a1.y, a0.y), WrapSub(a0.x, a1.x)}
                             : FixedPoint{WrapSub(c.y, a0.y), WrapSub(a0.x, c.x)};
  FixedPoint end = start;
  if (!s.isLine) {
    end = c == a1 ? FixedPoint{WrapSub(a1.y, a0.y), WrapSub(a0.x, a1.x)} : FixedPoint{WrapSub(a1.y, c.y), WrapSub(c.x, a1.x)};
  }
  int32_t half = width_ / 2;
  start = SetVectorLength(start, half);
  end = SetVectorLength(end, half);
  FixedPoint l0 = PointAdd(a0, start), l1 = PointAdd(a1, end);
  FixedPoint r0 = PointSub(a0, start), r1 = PointSub(a1, end);
  if (s.isLine) {
    AddStrokeLine(l1, l0);
    AddStrokeLine(r0, r1);
  } else {
    AddStrokeEdge(CurveReverse(CurveRefit(s, l0, l1)));
    AddStrokeEdge(CurveRefit(s, r0, r1));
  }
  if (started_) {
    // The joins run in the same sense as the sides: back along the left from this segment to the
    // previous one, forward along the right.
    Arc(l0, lastLeft_, lastCentre_);
    Arc(lastRight_, r0, lastCentre_);
  } else {
    firstLeft_ = l0;
    firstCentre_ = a0;
    firstRight_ = r0;
    started_ = true;
  }
  lastLeft_ = l1;
  lastCentre_ = a1;
  lastRight_ = r1;
}

void EdgeStroker::Arc(FixedPoint from, FixedPoint to, FixedPoint centre) {
  if (HalfMaxDistance(from, to) > 3) {
    int64_t a1 = VectorAngle(from, centre), a2 = VectorAngle(to, centre);
    while (a1 < a2) a1 += 360 * int64_t{kDegree};
    // The arc goes from a1 down to a2. A sweep above 180 degrees is the inner side of a turn,
    // where the straight line below is enough.
    int64_t sweep = a1 - a2;
    if (sweep > kDegree && sweep <= 180 * int64_t{kDegree}) {
      // Pieces span about 45 degrees: a sweep of 180 gives 224 / 45 = 4 and one of 90 gives 134 /
      // 45 = 2.
      int n = std::max<int>(1, static_cast<int>((sweep + 44 * int64_t{kDegree}) / (45 * int64_t{kDegree})));
      Fixed step = static_cast<Fixed>(-sweep / n);
      // Controls sit outside the circle, at half the width divided by cos(step / 2), so the
      // midpoint of two neighbours falls back on it.
      int32_t r = FixedDiv(width_ / 2, FixedCos(step / 2));
      FixedPoint previous = from;
      FixedPoint control = PolarPoint(r, static_cast<Fixed>(a1 + step / 2), centre);
      for (int k = 0; k < n; ++k) {
        // The last piece ends exactly at `to`, which leaves no rounding gap in the outline.
        FixedPoint end = to;
        FixedPoint next{};
        if (k + 1 < n) {
          next = PolarPoint(r, static_cast<Fixed>(a1 + step / 2 + int64_t{k + 1} * step), centre);
          end = PointMidpoint(control, next);
        }
        AddStrokeEdge(CurveFromPoints(previous, control, end));
        previous = end;
        control = next;
      }
      return;
    }
  }
  AddStrokeLine(from, to);
}

void EdgeStroker::Join(FixedPoint left, FixedPoint centre, FixedPoint right) {
  if (started_) {
    AddStrokeLine(left, lastLeft_);
    AddStrokeLine(lastRight_, right);
  } else {
    firstLeft_ = left;
    firstCentre_ = centre;
    firstRight_ = right;
    started_ = true;
  }
}

void EdgeStroker::Thin(const CurveSegment& s, int depth) {
  if (!s.isLine && CurveFlatness(s) > 2 && !SimpleCurve(s) && depth < kMaxSplitDepth) {
    CurveHalves h = CurveSplitHalf(s);
    Thin(h.first, depth + 1);
    Thin(h.second, depth + 1);
    return;
  }
  ThinOffset(s);
}

void EdgeStroker::ThinOffset(const CurveSegment& s) {
  int64_t dx = int64_t{s.anchor0.x} - s.anchor1.x, dy = int64_t{s.anchor1.y} - s.anchor0.y;
  // A mostly horizontal segment is shifted in y, a steeper one in x; t carries the direction of
  // travel, so q stays the left side and p the right.
  bool alongY = std::llabs(dx) >= std::llabs(dy);
  int t = alongY ? Sign(dx) : Sign(dy);
  int32_t byQ = 0, byP = 0;
  // Width 1 covers 0 to +1 whichever way the segment runs, and width 2 covers -1 to +1. Width 3
  // puts its extra unit on the right side, so it depends on the direction.
  if (width_ == 1) {
    if (t > 0) byQ = 1;
    else byP = -t;
  } else if (width_ == 2) {
    byQ = t;
    byP = -t;
  } else {
    byQ = t;
    byP = -2 * t;
  }
  CurveSegment q = OffsetCurve(s, alongY, byQ), p = OffsetCurve(s, alongY, byP);
  AddStrokeEdge(CurveReverse(q));
  AddStrokeEdge(p);
  // Must come before the last points are replaced, since Join connects to the previous segment's
  // ends.
  Join(q.anchor0, s.anchor0, p.anchor0);
  lastLeft_ = q.anchor1;
  lastCentre_ = s.anchor1;
  lastRight_ = p.anchor1;
}

void EdgeStroker::EndStroke() {
  if (!fill_) return;
  if (started_) {
    // A path that returns to its first centre gets one more join; an open one gets a cap at each
    // end.
    bool closed = firstCentre_ == lastCentre_;
    if (wide_) {
      if (closed) {
        Arc(firstLeft_, lastLeft_, lastCentre_);
        Arc(lastRight_, firstRight_, lastCentre_);
      } else {
        Arc(firstLeft_, firstRight_, firstCentre_);
        Arc(lastRight_, lastLeft_, lastCentre_);
      }
    } else if (closed) {
      AddStrokeLine(firstLeft_, lastLeft_);
      AddStrokeLine(lastRight_, firstRight_);
    } else {
      AddStrokeLine(firstLeft_, firstRight_);
      AddStrokeLine(lastRight_, lastLeft_);
    }
  } else if (hasLastPoint_) {
    // The far side is computed as y - h + width_ because h rounds down: width 5 reaches from -2 to
    // +3 and keeps its full size.
    int32_t x = lastPoint_.x, y = lastPoint_.y, h = width_ / 2;
    if (wide_) {
      FixedPoint top{x, y - h}, bottom{x, y - h + width_};
      Arc(top, bottom, lastPoint_);
      Arc(bottom, top, lastPoint_);
    } else {
      int32_t left = x - h, right = x - h + width_, top = y - h, bottom = y - h + width_;
      // Two vertical sides are enough for the square, as EdgeBuilder drops level edges.
      AddStrokeLine({left, top}, {left, bottom});
      AddStrokeLine({right, bottom}, {right, top});
    }
  }
  // With no fill set, AddSegment and EndStroke do nothing until the next BeginStroke.
  fill_ = nullptr;
  started_ = false;
  hasLastPoint_ = false;
}

}  // namespace vimbo
