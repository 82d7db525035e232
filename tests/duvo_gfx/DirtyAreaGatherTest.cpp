// A frame's areas gathered and cut apart: whatever the rectangles, the areas
// cover every pixel of them, no pixel twice, and join where the waste allows.
// Each case is checked pixel by pixel on a grid, not with the gather's own
// arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/gfx/DirtyAreaGather.h"

namespace {

constexpr int kGrid = 200;

struct Case {
  std::string name;
  std::vector<xRect> rects;
  int32_t limit;
  int most;             // at most this many areas in the end
  int64_t mostWasted;   // pixels covered beyond the rectangles', at most
};

std::vector<Case> cases() {
  std::vector<Case> all = {
      {"a sprite's old and new place join into their box", {{10, 10, 74, 74}, {12, 11, 76, 75}}, 2000, 1, 2 * 64 + 2},
      {"touching side by side joins without waste", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 0, 1, 0},
      {"touching above and below joins without waste", {{5, 0, 15, 10}, {5, 10, 15, 30}}, 0, 1, 0},
      {"one inside another adds nothing", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 0, 1, 0},
      {"one around another takes its place", {{10, 10, 20, 20}, {0, 0, 50, 50}}, 0, 1, 0},
      {"far apart under a strict limit stay apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, 0, 2, 0},
      {"far apart under a coarse limit join", {{0, 0, 10, 10}, {30, 0, 40, 10}}, 9000, 1, 200},
      {"overlapping corners are cut apart", {{0, 0, 60, 60}, {40, 40, 100, 100}}, 0, 4, 0},
      {"a cross is cut into bands", {{40, 0, 60, 100}, {0, 40, 100, 60}}, 0, 3, 0},
      {"a frame of four strips stays four", {{0, 0, 100, 10}, {0, 90, 100, 100}, {0, 10, 10, 90}, {90, 10, 100, 90}},
       0, 4, 0},
      {"a rectangle over three in a row is cut around them",
       {{0, 20, 20, 40}, {40, 20, 60, 40}, {80, 20, 100, 40}, {10, 0, 90, 60}}, 0, 10, 0},
      // The parts of one rectangle cut by others join neighbours one by one:
      // a joined box must not reach over a part still to come.
      {"scattered overlapping rectangles of many sizes",
       {{58, 93, 104, 138},
        {34, 101, 52, 140},
        {101, 49, 141, 72},
        {149, 70, 171, 116},
        {76, 76, 86, 122},
        {21, 145, 58, 146},
        {127, 101, 135, 149},
        {106, 115, 134, 121},
        {119, 50, 168, 69},
        {134, 109, 179, 153},
        {51, 116, 52, 121}},
       500, 30, 500 * 30},
  };
  // Many small ones: more one-pixel squares than a list holds, so joins are
  // forced; and a lattice of overlapping squares.
  Case dots{"many small squares join as the list fills", {}, 0, DirtyAreaGather::kCapacity, kGrid * kGrid};
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      dots.rects.push_back(xRect(static_cast<int16_t>(x * 12), static_cast<int16_t>(y * 12),
                                 static_cast<int16_t>(x * 12 + 1), static_cast<int16_t>(y * 12 + 1)));
  all.push_back(dots);
  Case lattice{"a lattice of overlapping squares", {}, 2000, DirtyAreaGather::kCapacity, 2000 * 64};
  for (int i = 0; i < 64; ++i) {
    const int x = (i * 37) % 150, y = (i * 53) % 150;
    lattice.rects.push_back(xRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 30),
                                  static_cast<int16_t>(y + 22)));
  }
  all.push_back(lattice);
  return all;
}

// How often each grid pixel is in one of the rectangles.
std::vector<int> coverCount(const std::vector<xRect>& rects) {
  std::vector<int> grid(kGrid * kGrid, 0);
  for (const xRect& r : rects)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++grid[y * kGrid + x];
  return grid;
}

TEST(DirtyAreaGather, CoversEveryPixelOnceAndJoinsWhereTheWasteAllows) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    DirtyAreaGather gather;
    for (const xRect& r : c.rects) gather.Gather(r, c.limit);
    gather.Separate(c.limit);
    std::vector<xRect> areas;
    for (int i = 0; i < gather.Count(); ++i) {
      const xRect& a = gather.Area(i);
      ASSERT_FALSE(a.IsEmpty());
      ASSERT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= kGrid && a.bottom <= kGrid);
      areas.push_back(a);
    }
    const std::vector<int> wanted = coverCount(c.rects), got = coverCount(areas);
    int64_t wasted = 0;
    for (int p = 0; p < kGrid * kGrid; ++p) {
      ASSERT_LE(got[p], 1) << "pixel " << p % kGrid << "," << p / kGrid << " in two areas";
      if (wanted[p]) {
        ASSERT_EQ(got[p], 1) << "pixel " << p % kGrid << "," << p / kGrid << " left out";
      }
      wasted += got[p] && !wanted[p];
    }
    EXPECT_LE(gather.Count(), c.most);
    EXPECT_LE(wasted, c.mostWasted);
  }
}

TEST(DirtyAreaGather, WritesItsAreasToTheSceneList) {
  DirtyAreaGather gather;
  gather.Gather(xRect(0, 0, 60, 60), 0);
  gather.Gather(xRect(40, 40, 100, 100), 0);
  gather.Separate(0);
  DirtyRectList list;
  list.Add(xRect(150, 150, 160, 160), 0, 10);
  gather.WriteTo(&list);
  ASSERT_EQ(list.Count(), gather.Count());
  int64_t area = 0;
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Entry(i).rect, gather.Area(i));
    EXPECT_EQ(list.Entry(i).area, static_cast<int32_t>(list.Entry(i).rect.Width()) * list.Entry(i).rect.Height());
    area += list.Entry(i).area;
  }
  EXPECT_EQ(area, 3600 + 3600 - 400) << "the union, nothing else";
}

TEST(DirtyAreaGather, WidensAsTheSceneListDoes) {
  DirtyRectList record(DirtyRectList::kRecordCapacity);
  record.Add(xRect(5, 0, 15, 10), 0, 10);  // a strict limit keeps it as it is
  DirtyAreaGather gather;
  gather.GatherWidened(record, 2000);
  ASSERT_EQ(gather.Count(), 1);
  EXPECT_EQ(gather.Area(0), xRect(4, 0, 16, 10));
}

}  // namespace
