// The dirty-rectangle list: widening, merging by waste, band splitting and
// trimming, with the expected lists worked out from the rules by hand.
#include <gtest/gtest.h>

#include <vector>

#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/xRectOps.h"

namespace {

std::vector<xRect> entries(const DirtyRectList& l) {
  std::vector<xRect> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l.Entry(i).rect);
  return out;
}

// Whether the union of the list covers every pixel of r.
bool covers(const DirtyRectList& l, const xRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (!l.Intersects(xRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 1),
                              static_cast<int16_t>(y + 1))))
        return false;
  return true;
}

TEST(DirtyRectList, MergeWhenNothingIsWasted) {
  DirtyRectList l;
  l.Add(xRect(0, 0, 10, 10), 9000, 4);
  l.Add(xRect(5, 0, 15, 10), 9000, 4);
  EXPECT_EQ(entries(l), std::vector<xRect>{xRect(0, 0, 16, 10)});
  EXPECT_EQ(l.Entry(0).area, 160);
}

TEST(DirtyRectList, FarApartRectanglesStayApartOnlyUnderAStrictLimit) {
  DirtyRectList strict, coarse;
  for (DirtyRectList* l : {&strict, &coarse}) {
    const int32_t limit = l == &strict ? 0 : 9000;
    const int16_t depth = l == &strict ? 10 : 4;
    l->Add(xRect(0, 0, 10, 10), limit, depth);
    l->Add(xRect(50, 50, 60, 60), limit, depth);
  }
  EXPECT_EQ(entries(strict), (std::vector<xRect>{xRect(0, 0, 10, 10), xRect(50, 50, 60, 60)}));
  // Widened: (0,0,12,10) and (48,50,60,60): the box of 60 x 60 wastes 3600 - 240 = 3360.
  EXPECT_EQ(entries(coarse), std::vector<xRect>{xRect(0, 0, 60, 60)});
  DirtyRectList tooFar;
  tooFar.Add(xRect(0, 0, 10, 10), 9000, 4);
  tooFar.Add(xRect(200, 200, 210, 210), 9000, 4);
  EXPECT_EQ(tooFar.Count(), 2) << "a box of 212 x 210 would waste far more than 9000";
}

// Two 100 x 10 strips in one band, the second starting at x: their box of
// (x + 100) x 10 wastes 10 x - 1000 pixels, so at x = 1000 exactly the
// limit of 9000 (still merged) and at x = 1004 forty more (kept apart).
TEST(DirtyRectList, AWasteOfExactlyTheLimitStillMerges) {
  struct Case {
    int16_t x;
    int count;
  };
  for (const Case& c : {Case{1000, 1}, Case{1004, 2}}) {
    DirtyRectList l;
    l.Add(xRect(0, 0, 100, 10), 9000, 4);
    l.Add(xRect(c.x, 0, static_cast<int16_t>(c.x + 100), 10), 9000, 4);
    EXPECT_EQ(l.Count(), c.count) << "second strip at " << c.x;
  }
}

TEST(DirtyRectList, OverlapsAreCutIntoBands) {
  DirtyRectList l;
  l.Add(xRect(0, 0, 20, 20), 0, 10);
  l.Add(xRect(10, 10, 30, 30), 0, 10);
  DirtyRectList union_;
  EXPECT_TRUE(covers(l, xRect(0, 0, 20, 20)));
  EXPECT_TRUE(covers(l, xRect(10, 10, 30, 30)));
  int32_t area = 0;
  for (int i = 0; i < l.Count(); ++i) area += RectArea(l.Entry(i).rect);
  // Upper band (0,0,20,10), middle (0,10,30,20), lower (10,20,30,30): 200 + 300 + 200.
  EXPECT_EQ(area, 700);
  EXPECT_EQ(entries(l), (std::vector<xRect>{xRect(0, 0, 20, 10), xRect(0, 10, 30, 20), xRect(10, 20, 30, 30)}));
  // A tall rectangle holding a shorter one in its height keeps all of both.
  DirtyRectList tall;
  tall.Add(xRect(0, 0, 10, 40), 0, 10);
  tall.Add(xRect(5, 10, 30, 20), 0, 10);
  EXPECT_TRUE(covers(tall, xRect(0, 0, 10, 40)));
  EXPECT_TRUE(covers(tall, xRect(5, 10, 30, 20)));
}

TEST(DirtyRectList, AFullListNeverGrows) {
  DirtyRectList l(DirtyRectList::kRecordCapacity);
  for (int i = 0; i < 30; ++i) {
    const int16_t x = static_cast<int16_t>(40 * (i % 6)), y = static_cast<int16_t>(40 * (i / 6));
    l.Add(xRect(x, y, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)), 0, 10);
    ASSERT_LE(l.Count(), DirtyRectList::kRecordCapacity);
  }
  for (int i = 0; i < 30; ++i) {
    const int16_t x = static_cast<int16_t>(40 * (i % 6)), y = static_cast<int16_t>(40 * (i / 6));
    EXPECT_TRUE(covers(l, xRect(x, y, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)))) << i;
  }
}

TEST(DirtyRectList, TrimClipAndIntersect) {
  DirtyRectList l;
  l.Add(xRect(0, 0, 20, 20), 0, 10);
  l.Add(xRect(0, 10, 20, 40), 0, 10);
  l.Trim();
  EXPECT_TRUE(covers(l, xRect(0, 0, 20, 40)));
  int32_t area = 0;
  for (int i = 0; i < l.Count(); ++i) area += RectArea(l.Entry(i).rect);
  EXPECT_EQ(area, 800) << "no pixel twice";
  l.ClipToArea(xRect(0, 0, 15, 30));
  for (int i = 0; i < l.Count(); ++i) EXPECT_TRUE(RectWithin(l.Entry(i).rect, xRect(0, 0, 15, 30)));
  DirtyRectList a, b, both;
  a.Add(xRect(0, 0, 10, 10), 0, 10);
  b.Add(xRect(5, 5, 30, 30), 0, 10);
  both.IntersectLists(a, b, 0, 10);
  EXPECT_EQ(entries(both), std::vector<xRect>{xRect(5, 5, 10, 10)});
  EXPECT_TRUE(a.IntersectsList(b));
  EXPECT_FALSE(a.Intersects(xRect(3, 3, 3, 9)));
}

}  // namespace
