// The rectangle operations, as a table of cases worked out from their rules.
#include <gtest/gtest.h>

#include "duvo/gfx/xRectOps.h"

namespace {

TEST(RectOps, CentreOnRoundsUpHorizontallyAndDownVertically) {
  xRect r(0, 0, 3, 3);
  RectCentreOn(&r, xPoint(10, 10));
  // The edge sums are 3, so dx = 10 + (-3 >> 1) = 8 and dy = 10 - (3 >> 1) = 9.
  EXPECT_EQ(r, xRect(8, 9, 11, 12));
  xRect odd(-3, -3, 0, 0);
  RectCentreOn(&odd, xPoint(0, 0));
  EXPECT_EQ(odd, xRect(-2, -1, 1, 2));  // dx = 0 + (3 >> 1) = 1, dy = 0 - (-3 >> 1) = 2
}

TEST(RectOps, UnionAndIntersect) {
  struct Case {
    xRect a, b, unionOut, intersectOut;
    bool overlaps;
  };
  // An empty rectangle adds nothing to a union. Right edges are exclusive, so rectangles that meet
  // at x = 10 do not overlap, yet their intersection keeps the zero-width strip (10, 0, 10, 10).
  const Case cases[] = {
      {xRect(), xRect(1, 2, 3, 4), xRect(1, 2, 3, 4), xRect(), false},
      {xRect(0, 0, 10, 10), xRect(10, 0, 20, 10), xRect(0, 0, 20, 10), xRect(10, 0, 10, 10), false},
      {xRect(0, 0, 10, 10), xRect(5, 5, 15, 15), xRect(0, 0, 15, 15), xRect(5, 5, 10, 10), true},
      {xRect(5, 5, 6, 6), xRect(0, 0, 0, 0), xRect(5, 5, 6, 6), xRect(0, 0, 0, 0), false},
  };
  for (const Case& c : cases) {
    xRect u, i;
    RectUnion(c.a, c.b, &u);
    EXPECT_EQ(u, c.unionOut);
    EXPECT_EQ(RectIntersect(c.a, c.b, &i), c.overlaps);
    EXPECT_EQ(i, c.intersectOut);
    EXPECT_EQ(RectsIntersect(c.a, c.b), c.overlaps);
  }
  xRect inPlace(1, 1, 2, 2);
  // The result is false for these disjoint rectangles, but the target still grows to span the gap.
  EXPECT_FALSE(RectUnionWith(&inPlace, xRect(4, 4, 5, 5)));
  EXPECT_EQ(inPlace, xRect(1, 1, 5, 5));
}

TEST(RectOps, SmallOperations) {
  xRect r(2, 3, 12, 23);
  RectOffset(&r, -2, 2);
  EXPECT_EQ(r, xRect(0, 5, 10, 25));
  // The steps build on one another: here each side moves in by 1 and top and bottom by 2.
  RectInset(&r, 1, 2);
  EXPECT_EQ(r, xRect(1, 7, 9, 23));
  RectMoveToOrigin(&r);
  EXPECT_EQ(r, xRect(0, 0, 8, 16));
  xRect reversed(10, 20, 0, 5);
  RectNormalize(&reversed);
  EXPECT_EQ(reversed, xRect(0, 5, 10, 20));
  // Shared edges count as within; a top one row higher does not.
  EXPECT_TRUE(RectWithin(xRect(0, 5, 10, 20), xRect(0, 5, 10, 20)));
  EXPECT_FALSE(RectWithin(xRect(0, 4, 10, 20), xRect(0, 5, 10, 20)));
  EXPECT_EQ(RectHalfHeight(xRect(0, 0, 0, 7)), 3);
  EXPECT_EQ(RectCentreX(xRect(-3, 0, 0, 0)), -2);  // arithmetic shift rounds down
  xRect centred(0, 0, 4, 2);
  RectCentreIn(&centred, xRect(0, 0, 11, 11));
  // The spare 7 columns and 9 rows halve down to 3 and 4.
  EXPECT_EQ(centred, xRect(3, 4, 7, 6));
  EXPECT_EQ(xEmptyRect, xRect());
}

}  // namespace
