#include <gtest/gtest.h>

#include "duvo/core/xShowCursor.h"
#include "plat/display.h"

namespace {

int counter() {
  int now = plat::showCursor(true);
  plat::showCursor(false);
  return now - 1;
}

TEST(ShowCursor, BringsTheCounterToTheWantedSideAndReportsThePreviousRequest) {
  // Push the counter well away first, as nested callers of the counter would.
  for (int i = 0; i < 3; ++i) plat::showCursor(true);
  EXPECT_EQ(xShowCursor(0), 1);
  EXPECT_LT(counter(), 0);
  EXPECT_EQ(counter(), -1);  // stops at the first hidden count
  for (int i = 0; i < 4; ++i) plat::showCursor(false);
  EXPECT_EQ(xShowCursor(1), 0);
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(xShowCursor(1), 1);
  EXPECT_EQ(counter(), 1);  // already shown: still one call, one step up
}

}  // namespace
