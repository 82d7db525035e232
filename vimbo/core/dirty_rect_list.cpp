/*
 * Collects areas to redraw in at most three rectangles, with their areas cached alongside. Add
 * clips each new one and merges when that is cheap or the list is over its limit; MakeDisjoint
 * then cuts what still overlaps. union_ grows only in Add, so merging and cutting leave it alone.
 */
#include "vimbo/core/dirty_rect_list.h"

#include <algorithm>

#include "vimbo/core/fixed_rect.h"

namespace vimbo {
namespace {

bool StrictlyOverlap(const FixedRect& a, const FixedRect& b) {
  // Shared edges don't count, so bands that merely touch are left alone.
  return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

}  // namespace

void DirtyRectList::Clear() {
  count_ = 0;
  union_ = RectEmpty();
}

void DirtyRectList::RemoveAt(int i) {
  for (int k = i; k + 1 < count_; ++k) {
    rects_[k] = rects_[k + 1];
    areas_[k] = areas_[k + 1];
  }
  --count_;
}

bool DirtyRectList::MergeCheapest(bool always) {
  if (count_ < 2) return false;
  int bestI = -1, bestJ = -1;
  int64_t bestWaste = 0;
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      // Two 10 by 10 squares shifted sideways by 5 give 150 - 200 = -50 and merge; 20 apart they
      // give 300 - 200 = 100 and stay separate.
      int64_t waste = RectArea(RectUnion(rects_[i], rects_[j])) - areas_[i] - areas_[j];
      if (bestI < 0 || waste < bestWaste) {
        bestI = i;
        bestJ = j;
        bestWaste = waste;
      }
    }
  }
  if (!always && bestWaste >= 0) return false;
  rects_[bestI] = RectUnion(rects_[bestI], rects_[bestJ]);
  areas_[bestI] = RectArea(rects_[bestI]);
  // bestJ is above bestI, so closing the gap doesn't move the merged rectangle.
  RemoveAt(bestJ);
  return true;
}

bool DirtyRectList::Add(const FixedRect& r, const FixedRect& bounds, int32_t margin) {
  FixedRect grown = RectInset(r, -margin);
  if (!RectsOverlap(grown, bounds)) return false;
  FixedRect clipped = RectIntersect(grown, bounds);
  // Index 3 may be written here: the arrays have a spare fourth slot, and the forced merge below
  // brings the count back to 3.
  rects_[count_] = clipped;
  areas_[count_] = RectArea(clipped);
  ++count_;
  union_ = RectUnion(union_, clipped);
  return MergeCheapest(count_ > kMaxRects);
}

bool DirtyRectList::CutOverlap(int i, int j) {
  FixedRect a = rects_[i], b = rects_[j];
  if (!StrictlyOverlap(a, b)) return false;
  // Squares 0..10 and 5..15 on both axes give rows 0..5, 5..10 and 10..15. The middle band spans
  // both widths and joins the neighbour that wastes less; on a tie, as here, the lower one,
  // leaving x 0..10 in rows 0..5 and x 0..15 in rows 5..15.
  const FixedRect& upper = a.ymin <= b.ymin ? a : b;
  const FixedRect& other = a.ymin <= b.ymin ? b : a;
  const FixedRect& lower = a.ymax >= b.ymax ? a : b;
  int32_t shareTop = other.ymin, shareBottom = std::min(a.ymax, b.ymax);
  int32_t xmin = std::min(a.xmin, b.xmin), xmax = std::max(a.xmax, b.xmax);
  FixedRect top{upper.xmin, upper.xmax, upper.ymin, shareTop};
  FixedRect middle{xmin, xmax, shareTop, shareBottom};
  FixedRect bottom{lower.xmin, lower.xmax, shareBottom, std::max(a.ymax, b.ymax)};
  FixedRect topJoined{xmin, xmax, top.ymin, shareBottom};
  FixedRect bottomJoined{xmin, xmax, shareTop, bottom.ymax};
  int64_t wasteTop = RectArea(topJoined) - RectArea(top) - RectArea(middle);
  int64_t wasteBottom = RectArea(bottomJoined) - RectArea(bottom) - RectArea(middle);
  FixedRect first = wasteTop < wasteBottom ? topJoined : top;
  FixedRect second = wasteTop < wasteBottom ? bottom : bottomJoined;
  rects_[i] = first;
  areas_[i] = RectArea(first);
  rects_[j] = second;
  areas_[j] = RectArea(second);
  // A band without rows covers nothing.
  if (areas_[j] == 0) RemoveAt(j);
  // i is below j, so removing j first keeps i's index right.
  if (areas_[i] == 0) RemoveAt(i);
  return true;
}

void DirtyRectList::MakeDisjoint() {
  while (MergeCheapest(false)) {
  }
  // Each cut leaves the pair disjoint; a few rounds settle three rectangles.
  for (int round = 0; round < 8; ++round) {
    bool cut = false;
    for (int i = 0; i < count_; ++i)
      for (int j = i + 1; j < count_; ++j)
        if (CutOverlap(i, j)) cut = true;
    if (!cut) return;
  }
  // Still overlapping after the rounds: one rectangle over all is always disjoint.
  FixedRect all = RectEmpty();
  for (int i = 0; i < count_; ++i) all = RectUnion(all, rects_[i]);
  count_ = 0;
  if (!RectIsEmpty(all)) {
    rects_[0] = all;
    areas_[0] = RectArea(all);
    count_ = 1;
  }
}

}  // namespace vimbo
