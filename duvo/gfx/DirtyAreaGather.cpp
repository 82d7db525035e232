/*
 * Collects rectangles into a bounded set of areas and then makes those areas disjoint. Gather
 * joins or appends each rectangle and may leave overlaps; Separate, run after the gathering,
 * rebuilds the set one area at a time by cutting away what is already there. Both choose a partner
 * for joining through LeastWaste, which reads float copies of the edges that Append and RemoveAt
 * keep in step with the rectangles.
 */
#include "duvo/gfx/DirtyAreaGather.h"

#include <algorithm>

#include "duvo/gfx/xRectOps.h"

namespace {

// The most parts one area is cut into before it joins what it overlaps.
constexpr int kMostParts = 32;

xRect bbox(const xRect& a, const xRect& b) {
  return xRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

int64_t areaOf(const xRect& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }

bool overlaps(const xRect& o, const xRect& r) {
  return (o.left < r.right) & (o.right > r.left) & (o.top < r.bottom) & (o.bottom > r.top);
}

}  // namespace

// There is no test for room here: callers check the count or remove an area first.
void DirtyAreaGather::Append(const xRect& r) {
  rects_[count_] = r;
  left_[count_] = r.left;
  top_[count_] = r.top;
  right_[count_] = r.right;
  bottom_[count_] = r.bottom;
  area_[count_] = static_cast<float>(areaOf(r));
  ++count_;
}

// The last area moves into the gap, so indices are not stable, and a loop that removes must look
// at place i again.
void DirtyAreaGather::RemoveAt(int i) {
  const int last = count_ - 1;
  rects_[i] = rects_[last];
  left_[i] = left_[last];
  top_[i] = top_[last];
  right_[i] = right_[last];
  bottom_[i] = bottom_[last];
  area_[i] = area_[last];
  --count_;
}

void DirtyAreaGather::GatherWidened(const DirtyRectList& list, int32_t wasteLimit) {
  for (int i = 0; i < list.Count(); ++i) Gather(DirtyRectList::Widened(list.Entry(i).rect, wasteLimit), wasteLimit);
}

void DirtyAreaGather::GatherAsIs(const DirtyRectList& list, int32_t wasteLimit) {
  for (int i = 0; i < list.Count(); ++i) Gather(list.Entry(i).rect, wasteLimit);
}

int DirtyAreaGather::LeastWaste(const xRect& r, float* waste, bool* held) {
  const float L = r.left, T = r.top, R = r.right, B = r.bottom, areaR = (R - L) * (B - T);
  // waste = box - area - areaR + overlap, for every area at once.
  float* all = waste_;
  // The results are gathered with & and | instead of early exits, so the pass has no branch that
  // depends on the data.
  int inside = 0;
  for (int i = 0; i < count_; ++i) {
    const float l = left_[i], t = top_[i], rt = right_[i], b = bottom_[i];
    const float boxW = (R > rt ? R : rt) - (L < l ? L : l), boxH = (B > b ? B : b) - (T < t ? T : t);
    float overW = (R < rt ? R : rt) - (L > l ? L : l), overH = (B < b ? B : b) - (T > t ? T : t);
    overW = overW > 0 ? overW : 0;
    overH = overH > 0 ? overH : 0;
    all[i] = boxW * boxH - area_[i] - areaR + overW * overH;
    inside |= (L >= l) & (R <= rt) & (T >= t) & (B <= b);
  }
  int best = 0;
  float least = all[0];
  // The strict comparison keeps the first of equal wastes. The scan starts from entry 0, which is
  // why the set must not be empty.
  for (int i = 1; i < count_; ++i) {
    const bool less = all[i] < least;
    best = less ? i : best;
    least = less ? all[i] : least;
  }
  *waste = least;
  *held = inside != 0;
  return best;
}

void DirtyAreaGather::Gather(const xRect& input, int32_t wasteLimit) {
  if (input.IsEmpty()) return;
  xRect r = input;
  // Each join takes one area out and goes round with the larger box, which may now be close to
  // another area or lie inside one. The count falls every time, so the loop ends. Two 10 x 10
  // squares 10 pixels apart in a row have a 30 x 10 box and a waste of 100.
  for (;;) {
    if (count_ == 0) {
      Append(r);
      return;
    }
    float waste = 0;
    bool held = false;
    const int best = LeastWaste(r, &waste, &held);
    if (held) return;
    if (waste > static_cast<float>(wasteLimit) && count_ < kCapacity) {
      Append(r);
      return;
    }
    r = bbox(rects_[best], r);
    RemoveAt(best);
  }
}

void DirtyAreaGather::Separate(int32_t wasteLimit) {
  if (count_ < 2) return;
  xRect kept[kCapacity];
  const int n = count_;
  // The set is rebuilt in its own arrays, so the old areas are copied out first. From here on, the
  // areas already put back never overlap one another.
  std::copy(rects_, rects_ + n, kept);
  count_ = 0;
  for (int i = 0; i < n; ++i) {
    xRect parts[kMostParts];
    int found = 0;
    // The room test counts every part, since each may need a place of its own. An area that is
    // already covered gives no parts and simply disappears.
    if (CutAway(kept[i], 0, parts, &found, kMostParts) && count_ + found <= kCapacity) {
      for (int k = 0; k < found; ++k)
        if (!JoinApart(parts[k], parts + k + 1, found - k - 1, wasteLimit)) Append(parts[k]);
    } else {
      Absorb(kept[i]);
    }
  }
}

bool DirtyAreaGather::JoinApart(const xRect& r, const xRect* later, int laterCount, int32_t wasteLimit) {
  // The neighbour whose box with r wastes least, when the box reaches into
  // no other area and no part still to come.
  if (count_ == 0) return false;
  float waste = 0;
  bool held = false;
  const int best = LeastWaste(r, &waste, &held);
  if (waste > static_cast<float>(wasteLimit)) return false;
  const xRect box = bbox(rects_[best], r);
  for (int i = 0; i < count_; ++i)
    if (i != best && overlaps(rects_[i], box)) return false;
  // Parts still to come were cut against the set without this box, so a box reaching into one
  // would bring back an overlap when that part is appended.
  for (int i = 0; i < laterCount; ++i)
    if (overlaps(later[i], box)) return false;
  RemoveAt(best);
  Append(box);
  return true;
}

bool DirtyAreaGather::CutAway(const xRect& r, int from, xRect* out, int* found, int most) const {
  for (int i = from; i < count_; ++i) {
    const xRect& e = rects_[i];
    if (!overlaps(e, r)) continue;
    // r less e: the bands above and below e, and beside e between them.
    const int16_t top = std::max(r.top, e.top), bottom = std::min(r.bottom, e.bottom);
    // For r 0,0,10,10 and e 2,2,8,8 these are 0,0,10,2 and 0,8,10,10, then 0,2,2,8 and 8,2,10,8:
    // 64 pixels, which is 100 less the 36 of e. Where e reaches past an edge of r, the band on
    // that side is empty.
    const xRect parts[4] = {xRect(r.left, r.top, r.right, top), xRect(r.left, bottom, r.right, r.bottom),
                            xRect(r.left, top, std::min(r.right, e.left), bottom),
                            xRect(std::max(r.left, e.right), top, r.right, bottom)};
    // The parts lie inside r, which overlaps no area before i, and outside e, so the search goes
    // on from i + 1. On false, out holds an incomplete cut that the caller must not use.
    for (const xRect& p : parts)
      if (!p.IsEmpty() && !CutAway(p, i + 1, out, found, most)) return false;
    return true;
  }
  if (*found >= most) return false;
  out[(*found)++] = r;
  return true;
}

void DirtyAreaGather::Absorb(xRect r) {
  // r takes in every area it overlaps until it overlaps none; a full gather
  // then gives up the area r joins with least waste.
  for (;;) {
    bool grew = false;
    for (int i = 0; i < count_;) {
      if (overlaps(rects_[i], r)) {
        r = bbox(rects_[i], r);
        RemoveAt(i);
        grew = true;
      } else {
        ++i;
      }
    }
    // The grown r may now overlap areas this pass had already gone by, so it starts over until a
    // pass finds none.
    if (grew) continue;
    if (count_ < kCapacity) {
      Append(r);
      return;
    }
    int best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (int i = 0; i < count_; ++i) {
      // This is how much the existing area would grow, not the waste that LeastWaste measures. The
      // joined box goes round again because it may reach into further areas.
      const int64_t growth = areaOf(bbox(rects_[i], r)) - areaOf(rects_[i]);
      if (growth < bestGrowth) {
        best = i;
        bestGrowth = growth;
      }
    }
    r = bbox(rects_[best], r);
    RemoveAt(best);
  }
}
