#pragma once
// The areas to redraw: at most 3 rectangles (bitmap units), merged by least
// waste, and cut into disjoint bands before a render pass.

#include <cstdint>

#include "vimbo/core/fixed_types.h"

namespace vimbo {

class DirtyRectList {
 public:
  static constexpr int kMaxRects = 3;

  // Grows r by `margin`, clips it to `bounds` and stores it (ignored when it
  // misses `bounds`); then merges the cheapest pair when 4 are held or when
  // merging wastes nothing. Returns whether a merge took place.
  bool Add(const FixedRect& r, const FixedRect& bounds, int32_t margin);
  // Merges while a merge wastes nothing, then cuts overlapping pairs into
  // horizontal bands so no area is covered twice. Rectangles are half-open
  // for this: rows ymin..ymax-1, columns xmin..xmax-1.
  void MakeDisjoint();
  void Clear();

  int count() const { return count_; }
  const FixedRect& rect(int i) const { return rects_[i]; }
  // Union of everything added since the last Clear.
  const FixedRect& unionRect() const { return union_; }

 private:
  bool MergeCheapest(bool always);
  void RemoveAt(int i);
  bool CutOverlap(int i, int j);

  FixedRect rects_[kMaxRects + 1];
  int64_t areas_[kMaxRects + 1] = {};
  int count_ = 0;
  FixedRect union_;
};

}  // namespace vimbo
