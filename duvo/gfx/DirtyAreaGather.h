#pragma once
// A frame's changed areas, gathered cheaply and then cut apart: the sprite
// scene's way of building its update list. Each rectangle costs one pass
// along the areas gathered so far, with no bands and no recursion, and
// joins the area whose box wastes least when that waste is within the
// limit; Separate then cuts the areas apart, so that no pixel is restored,
// drawn or copied twice.

#include <cstdint>

#include "duvo/core/xRect.h"
#include "duvo/gfx/DirtyRectList.h"

class DirtyAreaGather {
 public:
  static constexpr int kCapacity = DirtyRectList::kSceneCapacity;

  void Clear() { count_ = 0; }
  int Count() const { return count_; }
  const xRect& Area(int i) const { return rects_[i]; }

  // r joined with the area whose box wastes least when that waste is at most
  // the limit (the box may join further), else added as it is, even where
  // it overlaps areas. A full gather joins whatever the waste.
  void Gather(const xRect& r, int32_t wasteLimit);
  // Every rectangle of a list, widened first as DirtyRectList::Add widens.
  void GatherWidened(const DirtyRectList& list, int32_t wasteLimit);
  // Every rectangle of a list as it is.
  void GatherAsIs(const DirtyRectList& list, int32_t wasteLimit);
  // Cuts the areas apart; a part joins a neighbour when their box wastes at
  // most the limit and reaches into no other area. An area that would be
  // cut into too many parts joins what it overlaps instead.
  void Separate(int32_t wasteLimit);
  // The list becomes these areas.
  void WriteTo(DirtyRectList* list) const { list->Assign(rects_, count_); }

 private:
  // The area whose box with r wastes least, that waste, and whether r lies
  // inside some area; there must be areas.
  int LeastWaste(const xRect& r, float* waste, bool* held);
  void Append(const xRect& r);
  void RemoveAt(int i);
  bool JoinApart(const xRect& r, const xRect* later, int laterCount, int32_t wasteLimit);
  bool CutAway(const xRect& r, int from, xRect* out, int* found, int most) const;
  void Absorb(xRect r);

  int count_ = 0;
  xRect rects_[kCapacity];
  // The same edges and areas as floats, for the pass of Gather: a run of
  // plain arithmetic the compiler does several entries at a time. Floats
  // hold every 16-bit edge exactly; an area beyond 2^24 pixels is rounded,
  // which may only tip a join one way or the other.
  float left_[kCapacity], top_[kCapacity], right_[kCapacity], bottom_[kCapacity], area_[kCapacity];
  float waste_[kCapacity];  // of r joined with each area, in LeastWaste
};
