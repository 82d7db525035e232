#pragma once
// A short list of rectangles that need work. A new rectangle is merged into
// an existing one when little area is wasted; otherwise overlapping
// rectangles are cut into bands. The two numbers given to Add are the waste
// limit (pixels a merge may waste; > 0 also widens to multiples of 4
// horizontally) and the merge depth (how often a merge may recurse).

#include <cstdint>

#include "duvo/core/xRect.h"

struct DirtyRect {
  xRect rect;
  int32_t area = 0;  // height x width when stored
};

class DirtyRectList {
 public:
  static constexpr int16_t kSceneCapacity = 100;
  static constexpr int16_t kRecordCapacity = 12;

  explicit DirtyRectList(int16_t capacity = kSceneCapacity) { Init(capacity); }
  // Empties the list and sets its capacity (at most 100).
  void Init(int16_t capacity);
  int16_t Count() const { return count_; }
  int16_t Capacity() const { return capacity_; }
  const DirtyRect& Entry(int i) const { return entries_[i]; }
  void Clear() { count_ = 0; }

  void Add(const xRect& r, int32_t wasteLimit, int16_t depth);
  void AddList(const DirtyRectList& other, int32_t wasteLimit, int16_t depth);
  // The list becomes these rectangles as they are (up to its capacity).
  void Assign(const xRect* rects, int count);
  // r as Add takes it: a waste limit > 0 widens it to multiples of 4 horizontally.
  static xRect Widened(const xRect& r, int32_t wasteLimit);
  // The rectangle is non-empty and overlaps an entry.
  bool Intersects(const xRect& r) const;
  bool IntersectsList(const DirtyRectList& other) const;
  // This list := the overlaps of every rectangle of a with every one of b.
  void IntersectLists(const DirtyRectList& a, const DirtyRectList& b, int32_t wasteLimit, int16_t depth);
  // Cuts each entry to r; entries outside are removed (areas kept).
  void ClipToRect(const xRect& r);
  // Cuts each entry to 0..area.right, 0..area.bottom.
  void ClipToArea(const xRect& area);
  // Removes what other entries cover of each entry.
  void Trim();
  // Copies the entries of another list (up to this list's capacity).
  void CopyFrom(const DirtyRectList& other);

 private:
  void MergeAdd(xRect r, int32_t wasteLimit, int16_t depth);
  void Append(const xRect& r);
  void RemoveAt(int i);

  int16_t count_ = 0;
  int16_t capacity_ = kSceneCapacity;
  DirtyRect entries_[kSceneCapacity];
};
