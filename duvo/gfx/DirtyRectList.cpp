/*
 * Keeps a bounded list of rectangles that together cover everything added, at the price of some
 * extra area. Add widens its input and passes it to MergeAdd, which joins it to an entry, appends
 * it, or cuts an overlapping pair into bands that go through MergeAdd again with less depth.
 * Entries may still overlap afterwards; Trim cuts away what it can. Removal moves the last entry
 * into the gap, so the order of entries means nothing.
 */
#include "duvo/gfx/DirtyRectList.h"

#include <algorithm>
#include <cstdint>

#include "duvo/gfx/xRectOps.h"

namespace {

// Areas are worked out in 64 bits: a rectangle from resource data may span
// all of 16 bits both ways. Stored areas stop at the 32-bit limit.
int64_t areaOf(const xRect& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }
int32_t storedArea(const xRect& r) { return static_cast<int32_t>(std::min<int64_t>(areaOf(r), INT32_MAX)); }

xRect bbox(const xRect& a, const xRect& b) {
  return xRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// areaOf(bbox(a, b)) on ints, so the compiler picks with conditional moves
// rather than branches: the scan of MergeAdd works it out for every entry,
// and which side lies further out is a coin toss each time.
int64_t bboxArea(const xRect& a, const xRect& b) {
  const int left = std::min<int>(a.left, b.left), top = std::min<int>(a.top, b.top);
  const int right = std::max<int>(a.right, b.right), bottom = std::max<int>(a.bottom, b.bottom);
  return static_cast<int64_t>(right - left) * (bottom - top);
}

// The four tests together, not one after the other: in a search along the
// list each would be a branch the processor cannot foretell.
bool overlaps(const xRect& o, const xRect& r) {
  return (o.left < r.right) & (o.right > r.left) & (o.top < r.bottom) & (o.bottom > r.top);
}

// Masking rounds down for negative values too: -5 gives -8, where a division would cut towards
// zero and give -4.
int16_t floor4(int v) { return static_cast<int16_t>(v & ~3); }
int16_t ceil4(int v) { return static_cast<int16_t>((v + 3) & ~3); }

}  // namespace

void DirtyRectList::Init(int16_t capacity) {
  count_ = 0;
  // At least one place is kept, and never more than the array holds.
  capacity_ = std::clamp<int16_t>(capacity, 1, kSceneCapacity);
}

void DirtyRectList::Append(const xRect& r) {
  // A full list drops r without notice, so MergeAdd joins entries before it comes to that.
  if (count_ >= capacity_) return;
  entries_[count_].rect = r;
  entries_[count_].area = storedArea(r);
  ++count_;
}

void DirtyRectList::RemoveAt(int i) {
  entries_[i] = entries_[count_ - 1];
  --count_;
}

void DirtyRectList::Add(const xRect& input, int32_t wasteLimit, int16_t depth) {
  // The test comes before the widening, which would turn an empty 5..5 into 4..8.
  if (input.IsEmpty()) return;
  MergeAdd(Widened(input, wasteLimit), wasteLimit, depth);
}

xRect DirtyRectList::Widened(const xRect& r, int32_t wasteLimit) {
  if (wasteLimit <= 0) return r;
  return xRect(floor4(r.left), r.top, ceil4(r.right), r.bottom);
}

void DirtyRectList::Assign(const xRect* rects, int count) {
  count_ = 0;
  // Nothing is merged or widened here, so areas that were cut apart stay as they are.
  for (int i = 0; i < count; ++i) Append(rects[i]);
}

void DirtyRectList::MergeAdd(xRect r, int32_t limit, int16_t depth) {
  if (r.IsEmpty()) return;
  // With the depth used up, the limit turns negative, which further down allows an unforced join
  // at zero waste only.
  if (depth < 1) limit = -1;
  const int64_t areaR = areaOf(r);
  int best = -1;
  int64_t bestSaving = -2000000000;
  for (int i = 0; i < count_; ++i) {
    DirtyRect& e = entries_[i];
    const int64_t saving = e.area + areaR - bboxArea(e.rect, r);
    // The saving reaches one of the two areas when one rectangle holds the other. An entry cut by
    // ClipToRect still carries its old, larger area, so the test can also pass when neither does;
    // storing the box covers both in either case.
    if (saving >= areaR || saving >= e.area) {
      const xRect box = bbox(e.rect, r);
      e.rect = box;
      e.area = storedArea(box);
      return;
    }
    // The first of the best savings; its waste is worked out once, after the scan.
    best = saving > bestSaving ? i : best;
    bestSaving = std::max(saving, bestSaving);
  }
  int64_t waste = 2000000000;
  if (best >= 0) {
    const xRect& e = entries_[best].rect;
    const xRect inter(std::max(e.left, r.left), std::max(e.top, r.top), std::min(e.right, r.right),
                      std::min(e.bottom, r.bottom));
    // When the two lie apart both ways, width and height are both negative and their product would
    // count as a positive overlap, so each is tested.
    const int64_t overlap = (RectW(inter) >= 0 && RectH(inter) >= 0) ? areaOf(inter) : 0;
    waste = areaOf(bbox(e, r)) - (entries_[best].area + areaR - overlap);
  }
  // Adding the limit to both sides cancels it out: with limit -1, waste 0 becomes -1 and passes,
  // while waste 5 becomes 4 and does not.
  if (limit < 0) waste += limit;
  // A full list, or one whose depth is used up, takes r into its best entry whatever the waste.
  // This is what stops the recursion.
  const bool forced = count_ >= capacity_ || (depth < 1 && count_ > 0);
  if (best >= 0 && (waste <= limit || forced)) {
    const xRect u = bbox(entries_[best].rect, r);
    if (depth <= 1 && limit != 0) {
      entries_[best].rect = u;
      entries_[best].area = storedArea(u);
    } else {
      // The entry goes out first, or the union would only find its own old part again. Going
      // through MergeAdd once more lets the union join other entries.
      RemoveAt(best);
      MergeAdd(u, limit, static_cast<int16_t>(depth - 1));
    }
    return;
  }
  int o = -1;
  if (best >= 0 && overlaps(entries_[best].rect, r)) {
    o = best;
  } else {
    for (int i = 0; i < count_; ++i)
      if (i != best && overlaps(entries_[i].rect, r)) {
        o = i;
        break;
      }
  }
  if (o < 0) {
    Append(r);
    return;
  }
  const xRect O = entries_[o].rect;
  // P is the one that starts higher, X the other; the cut gives an upper band from P, a middle
  // band M as wide as both, and a lower band from X.
  xRect P = O.top <= r.top ? O : r;
  xRect X = O.top <= r.top ? r : O;
  int c;
  if (P.bottom > X.bottom) {
    // X grows to hold P's width and reaches P's bottom, so the bands below
    // still cover all of P.
    c = X.bottom;
    X.left = std::min(X.left, P.left);
    X.right = std::max(X.right, P.right);
    X.bottom = P.bottom;
  } else {
    c = P.bottom;
  }
  xRect M;
  M.left = std::min(P.left, X.left);
  M.right = std::max(P.right, X.right);
  // If P is already as wide as both, M starts at P's top and the upper band vanishes; if X is, M
  // runs to X's bottom and the lower one does. For P 0,0,10,10 and X 5,5,15,15 neither holds, and
  // the bands are 0,0,10,5, then 0,5,15,10, then 5,10,15,15.
  M.top = (M.left == P.left && M.right == P.right) ? P.top : X.top;
  M.bottom = static_cast<int16_t>((M.left == X.left && M.right == X.right) ? std::max<int>(c, X.bottom)
                                                                           : std::min<int>(c, X.bottom));
  xRect upper = P;
  upper.bottom = M.top;
  xRect lower = X;
  lower.top = M.bottom;
  const int16_t next = static_cast<int16_t>(depth - 1);
  if (RectH(upper) <= 0) {
    RemoveAt(o);
    MergeAdd(M, limit, next);
    MergeAdd(lower, limit, next);
  } else if (RectH(lower) <= 0) {
    RemoveAt(o);
    MergeAdd(upper, limit, next);
    // Three bands in place of one entry need two free places. With just one left, r goes in uncut
    // and the overlap stays.
    MergeAdd(M, limit, next);
  } else if (capacity_ - count_ == 1) {
    Append(r);
  } else {
    RemoveAt(o);
    MergeAdd(upper, limit, next);
    MergeAdd(M, limit, next);
    MergeAdd(lower, limit, next);
  }
}

void DirtyRectList::AddList(const DirtyRectList& other, int32_t wasteLimit, int16_t depth) {
  for (int i = 0; i < other.count_; ++i) Add(other.entries_[i].rect, wasteLimit, depth);
}

bool DirtyRectList::Intersects(const xRect& r) const {
  if (r.IsEmpty()) return false;
  for (int i = 0; i < count_; ++i)
    if (RectsIntersect(entries_[i].rect, r)) return true;
  return false;
}

bool DirtyRectList::IntersectsList(const DirtyRectList& other) const {
  for (int i = 0; i < other.count_; ++i)
    if (Intersects(other.entries_[i].rect)) return true;
  return false;
}

void DirtyRectList::IntersectLists(const DirtyRectList& a, const DirtyRectList& b, int32_t wasteLimit, int16_t depth) {
  // The list is emptied before a and b are read, so it must be neither of them.
  count_ = 0;
  for (int i = 0; i < a.count_; ++i) {
    for (int j = 0; j < b.count_; ++j) {
      xRect overlap;
      if (RectIntersect(a.entries_[i].rect, b.entries_[j].rect, &overlap)) Add(overlap, wasteLimit, depth);
    }
    // Trimming after each rectangle of a frees places before the next one adds its overlaps.
    Trim();
  }
}

void DirtyRectList::ClipToRect(const xRect& r) {
  for (int i = 0; i < count_;) {
    xRect cut;
    if (RectIntersect(entries_[i].rect, r, &cut)) {
      entries_[i].rect = cut;
      ++i;
    } else {
      RemoveAt(i);
    }
  }
}

void DirtyRectList::ClipToArea(const xRect& area) { ClipToRect(xRect(0, 0, area.right, area.bottom)); }

void DirtyRectList::Trim() {
  // An entry is cut only where another spans its full width or height, so that what is left is
  // still one rectangle; an overlap at a corner stays.
  for (int c = 0; c < count_;) {
    xRect C = entries_[c].rect;
    bool removed = false;
    for (int i = 0; i < count_; ++i) {
      if (i == c) continue;
      const xRect& I = entries_[i].rect;
      if (I.left <= C.left && I.right >= C.right) {
        if (I.top <= C.top) {
          if (I.bottom >= C.bottom) {
            removed = true;
            break;
          }
          if (I.bottom > C.top) C.top = I.bottom;
        } else if (I.bottom >= C.bottom && I.top < C.bottom) {
          C.bottom = I.top;
        }
      } else if (I.top <= C.top && I.bottom >= C.bottom) {
        if (I.left <= C.left && I.right > C.left) {
          C.left = I.right;
        } else if (I.right >= C.right && I.left < C.right) {
          C.right = I.left;
        }
      }
    }
    if (removed) {
      RemoveAt(c);  // the last entry takes this place and is trimmed next
      continue;
    }
    if (!(C == entries_[c].rect)) {
      // The cut is stored before the next entry is looked at, so two entries never both give up
      // the area they share. With 0,0,10,10 and 0,5,10,15 the first shrinks to 0,0,10,5 and the
      // second stays whole.
      entries_[c].rect = C;
      entries_[c].area = storedArea(C);
    }
    ++c;
  }
}

void DirtyRectList::CopyFrom(const DirtyRectList& other) {
  // This list keeps its own capacity, and entries beyond it are left out.
  count_ = std::min(other.count_, capacity_);
  std::copy(other.entries_, other.entries_ + count_, entries_);
}
