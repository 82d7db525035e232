// System cursors are stable distinct handles; setCursor swaps the current one.
#include <gtest/gtest.h>

#include "plat/cursor.h"

namespace plat {
namespace {

TEST(Cursors, SystemCursorsAndTheCurrentOne) {
  HCURSOR arrow = loadCursor(nullptr, IDC_ARROW);
  HCURSOR hand = loadCursor(nullptr, IDC_HAND);
  HCURSOR wait = loadCursor(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow, hand);
  EXPECT_NE(hand, wait);
  // Loading the same system cursor twice must give the same handle, so callers can compare handles
  // directly.
  EXPECT_EQ(loadCursor(nullptr, IDC_HAND), hand);
  EXPECT_EQ(loadCursor(nullptr, 12345), nullptr);
  EXPECT_EQ(cursorShape(wait), CursorShape::Wait);
  HCURSOR before = setCursor(hand);
  EXPECT_EQ(currentCursorShape(), CursorShape::Hand);
  // setCursor returns the cursor it replaces, here the hand; null is a valid argument and leaves
  // the shape None.
  EXPECT_EQ(setCursor(nullptr), hand);
  EXPECT_EQ(currentCursorShape(), CursorShape::None);
  // The current cursor outlives this test, so the one found at the start is put back.
  setCursor(before);
}

}  // namespace
}  // namespace plat
