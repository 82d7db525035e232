// The frame buffer's format choice per screen depth, made once and made again
// only when the depth changes.
#include <gtest/gtest.h>

#include "plat/display.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {
namespace {

int depthChanges = 0;

TEST(FrameBuffer, ChoosesAFormatOncePerScreenDepth) {
  FrameBuffer::SetDepthChangeHandler([] { ++depthChanges; });
  plat::setVirtualDisplay(plat::DisplayMode{800, 600, 16});
  FrameBuffer a;
  ASSERT_TRUE(a.Create({0, 120, 0, 90}));
  int runs = FrameBuffer::FormatTestRuns();
  EXPECT_EQ(FrameBuffer::CachedDepth(), 16);
  EXPECT_TRUE(a.format == kFormat555 || a.format == kFormat565 || a.format == kFormat24) << a.format;
  EXPECT_EQ(a.bitsPerPixel, BitsPerPixel(a.format));
  EXPECT_EQ(a.stride, FormatStride(a.format, 120));
  EXPECT_EQ(a.width, 120);
  EXPECT_TRUE(a.HasBits());
  int changes = depthChanges;
  // The same depth again: no new test.
  FrameBuffer b;
  ASSERT_TRUE(b.Create({0, 50, 0, 50}));
  EXPECT_EQ(FrameBuffer::FormatTestRuns(), runs);
  EXPECT_EQ(depthChanges, changes);
  // Another depth: frame buffers are dropped first, then the test runs again.
  plat::setVirtualDisplay(plat::DisplayMode{800, 600, 24});
  ASSERT_TRUE(b.Create({0, 50, 0, 50}));
  EXPECT_EQ(FrameBuffer::FormatTestRuns(), runs + 1);
  EXPECT_EQ(depthChanges, changes + 1);
  EXPECT_TRUE(b.format == kFormat24 || b.format == kFormat32) << b.format;
  // Palette screens have no frame buffer of this kind; an empty client none either.
  plat::setVirtualDisplay(plat::DisplayMode{800, 600, 8});
  EXPECT_FALSE(b.Create({0, 50, 0, 50}));
  EXPECT_FALSE(b.HasBits());
  plat::setVirtualDisplay(plat::DisplayMode{});
  EXPECT_FALSE(b.Create({0, 0, 0, 10}));
  FrameBuffer::SetDepthChangeHandler(nullptr);
}

}  // namespace
}  // namespace vimbo::test
