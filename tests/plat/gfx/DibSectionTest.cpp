// DIB sections of every depth and row order: stride, row order, and drawing
// calls and direct pixel writes seeing the same memory.
#include <gtest/gtest.h>

#include "DibFixture.h"

namespace plat {
namespace {

using test::Dib;

struct DepthCase {
  int bpp;
  bool bottomUp;
  // Rows are padded to a multiple of 4 bytes: 13 pixels at 24 bits take 39 bytes, so 40; at 1 bit
  // they take 2 bytes, so 4.
  LONG stride;  // for width 13
};

class DibDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DibDepth, StrideOrderAndSharedMemory) {
  const DepthCase& c = GetParam();
  Dib dib(13, 5, c.bpp, c.bottomUp);
  ASSERT_NE(dib.bitmap, nullptr);
  EXPECT_EQ(dibStride(13, c.bpp), c.stride);
  BITMAP info;
  ASSERT_NE(getObject(dib.bitmap, &info), 0);
  EXPECT_EQ(info.bmWidthBytes, c.stride);
  EXPECT_EQ(info.bmBitsPixel, c.bpp);
  EXPECT_EQ(info.bmBits, dib.bits);

  // A drawn white pixel at the top row lands in the memory row the order says.
  ASSERT_NE(setPixel(dib.dc, 0, 0, rgb(255, 255, 255)), CLR_INVALID);
  // Worked out from the raw pointer and not through row(), so that the fixture's own row
  // arithmetic is not what is being tested. Of 5 rows, the last starts at 4 strides.
  const uint8_t* top = static_cast<const uint8_t*>(dib.bits) + (c.bottomUp ? c.stride * 4 : 0);
  // White leaves a nonzero first byte at each depth tested: at 1 bit it sets the top bit, at 4
  // bits index 15 fills the high half, and at 8 bits the index is 255.
  EXPECT_NE(top[0], 0) << "pixel (0, 0) is in the " << (c.bottomUp ? "last" : "first") << " memory row";

  // A direct write is what getPixel reads.
  std::memset(dib.row(3), 0, c.stride);
  EXPECT_EQ(getPixel(dib.dc, 12, 3), rgb(0, 0, 0));
  // All bits set is white at each depth: the last entry of the grey and game tables, or full
  // channels where pixels hold colours directly.
  std::memset(dib.row(3), 0xFF, c.stride);
  COLORREF expected = c.bpp == 16 ? rgb(255, 255, 255) : rgb(255, 255, 255);
  if (c.bpp == 8) {
    EXPECT_EQ(getPixel(dib.dc, 12, 3), rgb(255, 255, 255));  // entry 255 is white
  } else {
    EXPECT_EQ(getPixel(dib.dc, 12, 3), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibDepth,
                         ::testing::Values(DepthCase{1, true, 4}, DepthCase{1, false, 4}, DepthCase{4, true, 8},
                                           DepthCase{4, false, 8}, DepthCase{8, true, 16}, DepthCase{8, false, 16},
                                           DepthCase{16, true, 28}, DepthCase{16, false, 28},
                                           DepthCase{24, true, 40}, DepthCase{24, false, 40},
                                           DepthCase{32, true, 52}, DepthCase{32, false, 52}));

TEST(DibSection, RefusesHeadersItCannotDraw) {
  HDC dc = createCompatibleDC(nullptr);
  struct Bad {
    LONG width, height;
    WORD bpp;
    DWORD compression;
  } cases[] = {{0, 4, 8, BI_RGB}, {4, 0, 8, BI_RGB}, {4, 4, 7, BI_RGB}, {4, 4, 8, BI_RLE8},
               {4, 4, 24, BI_BITFIELDS}, {100000, 4, 8, BI_RGB}};
  for (const Bad& b : cases) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = b.width;
    info.bmiHeader.biHeight = b.height;
    info.bmiHeader.biBitCount = b.bpp;
    info.bmiHeader.biCompression = b.compression;
    // Starts as a non-null value, so the check below proves that a refused call resets the pointer
    // to null.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(createDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << b.width << "x" << b.height;
    EXPECT_EQ(bits, nullptr);
  }
  deleteDC(dc);
}

TEST(DibSection, BitfieldsSixteenBitsReadAsFiveSixFive) {
  // Five bits of red at the top, six of green in the middle, five of blue at the bottom. Full
  // green alone therefore reads 0x07E0 and full red 0xF800.
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  Dib dib(4, 1, 16, false, {}, BI_BITFIELDS, masks);
  ASSERT_NE(dib.bitmap, nullptr);
  setPixel(dib.dc, 0, 0, rgb(0, 255, 0));
  uint16_t v;
  std::memcpy(&v, dib.row(0), 2);
  EXPECT_EQ(v, 0x07E0);
  setPixel(dib.dc, 1, 0, rgb(255, 0, 0));
  // Pixel 1 starts 2 bytes into the row.
  std::memcpy(&v, dib.row(0) + 2, 2);
  EXPECT_EQ(v, 0xF800);
}

TEST(DibSection, DeletedWhileSelectedStaysDrawable) {
  Dib dib(4, 4, 8);
  // The handle goes away; the context still draws into the memory it selected.
  EXPECT_TRUE(deleteObject(dib.bitmap));
  // The second delete fails because the first one already retired the handle, even though the
  // context still uses the memory.
  EXPECT_FALSE(deleteObject(dib.bitmap));
  EXPECT_NE(setPixel(dib.dc, 1, 1, rgb(255, 0, 0)), CLR_INVALID);
  // Keeps the destructor from passing the retired handle to deleteObject again.
  dib.bitmap = nullptr;
}

TEST(DibSection, ABitmapIsSelectedIntoOneContextAtATime) {
  Dib dib(4, 4, 8);
  HDC other = createCompatibleDC(nullptr);
  // The fixture's own context already holds the bitmap, so selecting it into a second one is
  // refused with null.
  EXPECT_EQ(selectObject(other, dib.bitmap), nullptr);
  deleteDC(other);
}

}  // namespace
}  // namespace plat
