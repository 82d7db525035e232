/*
 * Checks how the dirty rectangle list gathers, joins and cuts up the areas to redraw. Add grows a
 * rectangle by its last argument and clips it to the bitmap, then stores, joins or ignores it; it
 * returns true when it joined. The last test fills lists at random, cuts them with MakeDisjoint
 * and compares the cover unit by unit. Rectangles are written xmin, xmax, ymin, ymax.
 */
#include <gtest/gtest.h>

#include <random>

#include "vimbo/core/dirty_rect_list.h"
#include "vimbo/core/fixed_rect.h"

namespace vimbo {
namespace {

const FixedRect kBitmap{0, 1000, 0, 1000};

TEST(DirtyRectList, FourFarApartKeepThreeJoiningTheCheapestPair) {
  DirtyRectList list;
  EXPECT_FALSE(list.Add({0, 10, 0, 10}, kBitmap, 0));
  EXPECT_FALSE(list.Add({900, 910, 900, 910}, kBitmap, 0));
  EXPECT_FALSE(list.Add({0, 10, 900, 910}, kBitmap, 0));
  // The joined rectangle covers 300 units for two areas of 100 each, far less waste than any other
  // pair.
  EXPECT_TRUE(list.Add({20, 30, 0, 10}, kBitmap, 0));  // nearest to the first
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.rect(0), (FixedRect{0, 30, 0, 10}));
}

TEST(DirtyRectList, OverlapWastingNothingIsJoinedAtOnce) {
  DirtyRectList list;
  list.Add({0, 100, 0, 100}, kBitmap, 0);
  EXPECT_TRUE(list.Add({10, 100, 0, 100}, kBitmap, 0));
  EXPECT_EQ(list.count(), 1);
  EXPECT_FALSE(list.Add({2000, 2100, 0, 10}, kBitmap, 0));  // outside: ignored
  EXPECT_EQ(list.count(), 1);
  list.Add({990, 1200, 990, 1200}, kBitmap, 2);  // grown, then clipped to the bitmap
  EXPECT_EQ(list.rect(1), (FixedRect{988, 1000, 988, 1000}));
}

// Cutting into bands keeps every covered unit covered exactly once.
TEST(DirtyRectList, DisjointBandsCoverTheSameArea) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, 60);
  for (int round = 0; round < 300; ++round) {
    DirtyRectList list;
    std::vector<FixedRect> added;
    for (int i = 0; i < 3; ++i) {
      int x = coordinate(random), y = coordinate(random);
      FixedRect r{x, x + 1 + coordinate(random), y, y + 1 + coordinate(random)};
      list.Add(r, {0, 200, 0, 200}, 0);
    }
    // Add may already have joined some, so the list's own rectangles are the base to compare with.
    std::vector<FixedRect> before;
    for (int i = 0; i < list.count(); ++i) before.push_back(list.rect(i));
    list.MakeDisjoint();
    // The largest edge is 60 + 1 + 60 = 121, so 130 units a side reach past every rectangle.
    for (int y = 0; y < 130; ++y) {
      for (int x = 0; x < 130; ++x) {
        int was = 0, now = 0;
        for (const auto& r : before) was |= x >= r.xmin && x < r.xmax && y >= r.ymin && y < r.ymax;
        for (int i = 0; i < list.count(); ++i) {
          const FixedRect& r = list.rect(i);
          now += x >= r.xmin && x < r.xmax && y >= r.ymin && y < r.ymax;
        }
        ASSERT_LE(now, 1) << "round " << round << " at " << x << "," << y;
        if (was) {
          ASSERT_EQ(now, 1) << "round " << round << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vimbo
