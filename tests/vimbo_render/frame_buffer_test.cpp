// The frame buffer's format choice per screen depth, made once and made again
// only when the depth changes.
#include <gtest/gtest.h>

#include "plat/display.h"
#include "vimbo/render/frame_buffer.h"
#include "vimbo/render/shared_palette.h"

namespace vimbo::test {
namespace {

int depthChanges = 0;

TEST(FrameBuffer, ChoosesAFormatOncePerScreenDepth) {
  SetPaletteResetHandler([] { ++depthChanges; });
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
  // A palette screen: an 8-bit bitmap holding the shared screen palette.
  plat::setVirtualDisplay(plat::DisplayMode{800, 600, 8});
  ASSERT_TRUE(b.Create({0, 50, 0, 50}));
  EXPECT_EQ(b.format, kFormat8Bit);
  ASSERT_NE(b.palette, nullptr);
  EXPECT_EQ(b.palette, GetSharedPalette());
  EXPECT_EQ(b.palette->count, 256);
  EXPECT_EQ(b.palette->references, 2);  // the shared slot and this bitmap
  b.Destroy();
  EXPECT_EQ(b.palette, nullptr);
  // Back to true colour: the shared palette goes with the depth change. No
  // bitmap for an empty client either.
  plat::setVirtualDisplay(plat::DisplayMode{});
  EXPECT_FALSE(b.Create({0, 0, 0, 10}));
  SetPaletteResetHandler(nullptr);
}

}  // namespace
}  // namespace vimbo::test
