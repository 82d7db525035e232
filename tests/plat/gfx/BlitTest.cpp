// Raster operations, format conversion between the depths in use, stretching,
// mirroring and clipping of blits and DIB transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DibFixture.h"

namespace plat {
namespace {

using test::Dib;

// A 16-colour table holding the primaries, so colours survive 4-bit surfaces.
std::vector<RGBQUAD> primaries16() {
  COLORREF c[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF, 0x808080, 0x404040,
                    0x000080, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x202020};
  std::vector<RGBQUAD> t;
  for (COLORREF x : c) t.push_back(RGBQUAD{getBValue(x), getGValue(x), getRValue(x), 0});
  return t;
}

struct OpCase {
  const char* name;
  DWORD rop;
  uint8_t expected8;      // destination 0b1100, source 0b1010
  uint32_t expected32;    // destination 0xCC00FF, source 0xAA0F0F
};

class RasterOp : public ::testing::TestWithParam<OpCase> {};

TEST_P(RasterOp, OnIndicesAndOnTrueColour) {
  const OpCase& c = GetParam();
  {
    Dib src(1, 1, 8), dst(1, 1, 8);
    src.row(0)[0] = 0x0A;
    dst.row(0)[0] = 0x0C;
    ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
    EXPECT_EQ(dst.at8(0, 0), c.expected8) << c.name << " on 8 bits";
  }
  {
    Dib src(1, 1, 32), dst(1, 1, 32);
    uint32_t s = 0xAA0F0F, d = 0xCC00FF;
    std::memcpy(src.row(0), &s, 4);
    std::memcpy(dst.row(0), &d, 4);
    ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
    EXPECT_EQ(dst.at32(0, 0), c.expected32) << c.name << " on 32 bits";
  }
}

INSTANTIATE_TEST_SUITE_P(Classic, RasterOp,
                         ::testing::Values(OpCase{"SRCCOPY", SRCCOPY, 0x0A, 0xAA0F0F},
                                           OpCase{"SRCAND", SRCAND, 0x08, 0x88000F},
                                           OpCase{"SRCPAINT", SRCPAINT, 0x0E, 0xEE0FFF},
                                           OpCase{"SRCINVERT", SRCINVERT, 0x06, 0x660FF0},
                                           OpCase{"NOTSRCCOPY", NOTSRCCOPY, 0xF5, 0x55F0F0},
                                           OpCase{"DSTINVERT", DSTINVERT, 0xF3, 0x33FF00},
                                           OpCase{"BLACKNESS", BLACKNESS, 0x00, 0x000000},
                                           OpCase{"WHITENESS", WHITENESS, 0xFF, 0xFFFFFF}));

TEST(RasterOp, UnknownOperationIsRefused) {
  Dib a(1, 1, 8), b(1, 1, 8);
  EXPECT_FALSE(bitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, 0x00123456));
}

struct DepthPair {
  int from, to;
};

class BetweenDepths : public ::testing::TestWithParam<DepthPair> {};

TEST_P(BetweenDepths, ColoursArriveUnchanged) {
  const DepthPair& p = GetParam();
  std::vector<COLORREF> colours = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 255, 0),
                                   rgb(0, 0, 255), rgb(255, 255, 0)};
  if (p.from == 1 || p.to == 1) colours.resize(2);
  auto table = [](int bpp) { return bpp == 4 ? primaries16() : std::vector<RGBQUAD>{}; };
  Dib src(static_cast<int>(colours.size()), 2, p.from, true, table(p.from));
  Dib dst(static_cast<int>(colours.size()) + 2, 3, p.to, false, table(p.to));
  for (size_t i = 0; i < colours.size(); ++i) {
    setPixel(src.dc, static_cast<int>(i), 1, colours[i]);
    ASSERT_EQ(getPixel(src.dc, static_cast<int>(i), 1), colours[i]) << "source holds colour " << i;
  }
  ASSERT_TRUE(bitBlt(dst.dc, 1, 1, static_cast<int>(colours.size()), 1, src.dc, 0, 1, SRCCOPY));
  for (size_t i = 0; i < colours.size(); ++i)
    EXPECT_EQ(getPixel(dst.dc, static_cast<int>(i) + 1, 1), colours[i])
        << p.from << " -> " << p.to << " bits, colour " << i;
  EXPECT_EQ(getPixel(dst.dc, 0, 1), getPixel(dst.dc, 0, 0)) << "outside the rectangle nothing changes";
}

INSTANTIATE_TEST_SUITE_P(InUse, BetweenDepths,
                         ::testing::Values(DepthPair{8, 8}, DepthPair{8, 32}, DepthPair{32, 8}, DepthPair{32, 32},
                                           DepthPair{24, 32}, DepthPair{32, 24}, DepthPair{16, 32},
                                           DepthPair{32, 16}, DepthPair{4, 8}, DepthPair{8, 4}, DepthPair{1, 8},
                                           DepthPair{8, 1}, DepthPair{1, 32}, DepthPair{24, 8}));

TEST(BetweenDepths, SameTableCopiesIndicesEvenForDuplicateColours) {
  auto table = test::gameTable();
  table[100] = table[200] = RGBQUAD{0x56, 0x34, 0x12, 0};
  Dib src(1, 1, 8, false, table), same(1, 1, 8, false, table);
  src.row(0)[0] = 200;
  bitBlt(same.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(same.at8(0, 0), 200);
  // Another table: through the colour, to its first exact entry.
  auto other = table;
  other[5] = RGBQUAD{1, 2, 3, 0};
  Dib different(1, 1, 8, false, other);
  bitBlt(different.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(different.at8(0, 0), 100);
}

std::vector<int> row8(const Dib& d, int y) {
  std::vector<int> v;
  for (int x = 0; x < d.width; ++x) v.push_back(d.at8(x, y));
  return v;
}

TEST(Stretch, NearestPixelShrinkEnlargeAndMirror) {
  Dib src(5, 1, 8);
  for (int i = 0; i < 5; ++i) src.row(0)[i] = static_cast<uint8_t>(i + 1);
  Dib narrow(2, 1, 8);
  stretchBlt(narrow.dc, 0, 0, 2, 1, src.dc, 0, 0, 5, 1, SRCCOPY);
  EXPECT_EQ(row8(narrow, 0), (std::vector<int>{1, 3}));

  Dib wide(5, 1, 8);
  stretchBlt(wide.dc, 0, 0, 5, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(row8(wide, 0), (std::vector<int>{1, 1, 1, 2, 2}));

  Dib mirrored(8, 1, 8);
  mirrored.fill8(0);
  stretchBlt(mirrored.dc, 6, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(row8(mirrored, 0), (std::vector<int>{0, 0, 0, 4, 3, 2, 1, 0}));

  Dib tall(1, 4, 8);
  Dib column(1, 2, 8);
  column.row(0)[0] = 7;
  column.row(1)[0] = 9;
  stretchBlt(tall.dc, 0, 0, 1, 4, column.dc, 0, 0, 1, 2, SRCCOPY);
  EXPECT_EQ(tall.at8(0, 0), 7);
  EXPECT_EQ(tall.at8(0, 1), 7);
  EXPECT_EQ(tall.at8(0, 2), 9);
  EXPECT_EQ(tall.at8(0, 3), 9);
}

// Scaled and mirrored 32-bit copies carry the colour bits only, as every
// converting copy does (a top byte such as an alpha of 255 is no colour).
TEST(Stretch, ThirtyTwoBitsScaledAndMirroredKeepTheColourBits) {
  Dib src(3, 1, 32);
  const uint32_t values[] = {0xFF112233u, 0x80445566u, 0x00778899u};
  std::memcpy(src.row(0), values, sizeof values);
  Dib wide(6, 1, 32);
  stretchBlt(wide.dc, 0, 0, 6, 1, src.dc, 0, 0, 3, 1, SRCCOPY);
  const uint32_t widened[] = {0x112233u, 0x112233u, 0x445566u, 0x445566u, 0x778899u, 0x778899u};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(wide.at32(x, 0), widened[x]) << x;
  Dib mirrored(3, 1, 32);
  stretchBlt(mirrored.dc, 2, 0, -3, 1, src.dc, 0, 0, 3, 1, SRCCOPY);
  const uint32_t reversed[] = {0x778899u, 0x445566u, 0x112233u};
  for (int x = 0; x < 3; ++x) EXPECT_EQ(mirrored.at32(x, 0), reversed[x]) << x;
}

TEST(Clipping, DestinationAndSourceEdges) {
  Dib src(4, 4, 8), dst(6, 6, 8);
  src.fill8(5);
  dst.fill8(0);
  // Half outside the destination on the left and top.
  bitBlt(dst.dc, -2, -2, 4, 4, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at8(0, 0), 5);
  EXPECT_EQ(dst.at8(1, 1), 5);
  EXPECT_EQ(dst.at8(2, 2), 0);
  // A source rectangle running past the source: only the part inside is copied.
  dst.fill8(0);
  bitBlt(dst.dc, 0, 0, 6, 6, src.dc, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.at8(1, 1), 5);
  EXPECT_EQ(dst.at8(2, 2), 0);
  // Entirely outside: nothing at all.
  dst.fill8(0);
  EXPECT_TRUE(bitBlt(dst.dc, 50, 50, 4, 4, src.dc, 0, 0, SRCCOPY));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.at8(x, y), 0);
  // The clip rectangle and the viewport origin apply to blits.
  intersectClipRect(dst.dc, 1, 1, 3, 3);
  bitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at8(0, 0), 0);
  EXPECT_EQ(dst.at8(2, 2), 5);
  EXPECT_EQ(dst.at8(3, 3), 0);
}

TEST(Blit, OverlappingCopyWithinOneSurface) {
  Dib d(6, 1, 8);
  for (int i = 0; i < 6; ++i) d.row(0)[i] = static_cast<uint8_t>(i + 1);
  bitBlt(d.dc, 1, 0, 5, 1, d.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(row8(d, 0), (std::vector<int>{1, 1, 2, 3, 4, 5}));
}

TEST(Blit, MaskAndImageDrawTransparentPictures) {
  // Mask white where transparent, image black there: SRCAND then SRCPAINT.
  for (int depth : {8, 32}) {
    Dib mask(3, 1, 8), image(3, 1, 8), dst(3, 1, depth);
    mask.row(0)[0] = 255;  // transparent
    mask.row(0)[1] = 0;
    mask.row(0)[2] = 0;
    image.row(0)[0] = 0;
    image.row(0)[1] = 249;  // red
    image.row(0)[2] = 252;  // blue
    HBRUSH green = createSolidBrush(rgb(0, 255, 0));
    RECT all{0, 0, 3, 1};
    fillRect(dst.dc, &all, green);
    deleteObject(green);
    bitBlt(dst.dc, 0, 0, 3, 1, mask.dc, 0, 0, SRCAND);
    bitBlt(dst.dc, 0, 0, 3, 1, image.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(getPixel(dst.dc, 0, 0), rgb(0, 255, 0)) << depth;
    EXPECT_EQ(getPixel(dst.dc, 1, 0), rgb(255, 0, 0)) << depth;
    EXPECT_EQ(getPixel(dst.dc, 2, 0), rgb(0, 0, 255)) << depth;
  }
}

TEST(Blit, MonochromeBitmapsUseTextAndBackgroundColours) {
  static const uint8_t rows[2] = {0xA0, 0};  // 1 0 1 0 in 16-bit aligned rows
  HBITMAP mono = createBitmap(4, 1, 1, 1, rows);
  HDC monoDc = createCompatibleDC(nullptr);
  HBITMAP old = selectObject(monoDc, mono);
  Dib dst(4, 1, 32);
  setTextColor(dst.dc, rgb(10, 20, 30));
  setBkColor(dst.dc, rgb(200, 100, 50));
  bitBlt(dst.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(getPixel(dst.dc, 0, 0), rgb(200, 100, 50));
  EXPECT_EQ(getPixel(dst.dc, 1, 0), rgb(10, 20, 30));
  // Colour to monochrome: the source's background colour becomes 1.
  setBkColor(dst.dc, rgb(10, 20, 30));
  bitBlt(monoDc, 0, 0, 4, 1, dst.dc, 0, 0, SRCCOPY);
  BITMAPINFO info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biBitCount = 8;
  uint8_t out[4];
  ASSERT_EQ(getDIBits(monoDc, mono, 0, 1, nullptr, &info, DIB_RGB_COLORS), 1);
  selectObject(monoDc, old);
  ASSERT_EQ(getDIBits(monoDc, mono, 0, 1, out, &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(info.bmiColors[out[0]].rgbRed, 0);    // was the text colour: 0
  EXPECT_EQ(info.bmiColors[out[1]].rgbRed, 255);  // was the background colour: 1
  deleteDC(monoDc);
  deleteObject(mono);
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
  Dib src(3, 1, 8), dst(3, 1, 8);
  src.row(0)[0] = 249;
  src.row(0)[1] = 0;
  src.row(0)[2] = 252;
  dst.fill8(7);
  ASSERT_TRUE(transparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, rgb(0, 0, 0)));
  EXPECT_EQ(row8(dst, 0), (std::vector<int>{249, 7, 252}));
}

// 8-bit rows onto 32 bits, at widths about the 64 pixels a step of the fast
// path takes (whole steps, a short end, an end that needs every quarter of a
// step) and at two places each side: every pixel of the rectangle arrives in
// its colour, and the pixels beside it, on its rows and below, stay as they were.
TEST(Blit, EightBitRowsOntoThirtyTwoBitsArriveWholeAndGoNoFurther) {
  constexpr int kSrcW = 200, kDestW = 216, kRows = 3;
  Dib src(kSrcW, kRows, 8), dst(kDestW, kRows + 1, 32);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kSrcW; ++x) src.row(y)[x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
  constexpr uint32_t kUntouched = 0x00123456;
  for (const int width : {1, 31, 32, 33, 63, 64, 65, 68, 72, 76, 79, 80, 96, 100, 127, 128, 129, 132, 143, 144, 200})
    for (const int at : {0, 5}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " at " << at);
      for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x < kDestW; ++x) std::memcpy(dst.row(y) + 4 * x, &kUntouched, 4);
      const int from = (kSrcW - width) / 2;
      ASSERT_TRUE(bitBlt(dst.dc, at, 0, width, kRows, src.dc, from, 0, SRCCOPY));
      int wrong = 0;
      for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x < kDestW; ++x) {
          const bool inside = y < kRows && x >= at && x < at + width;
          const bool right = inside ? getPixel(dst.dc, x, y) == getPixel(src.dc, from + x - at, y)
                                    : dst.at32(x, y) == kUntouched;
          if (!right && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " inside" : " outside");
        }
    }
}

// Copies from 8 bits onto 8 bits of the same and of another colour table and
// onto 32 bits, keyed or not, plain and stretched, across the widths where a
// row is taken several pixels at a time: in a keyed copy a pixel whose colour
// is the key leaves the destination as it was; every other one arrives in its
// own colour. With two keys, two table entries hold the key's colour.
struct KeyedCase {
  const char* name;
  bool keyed;
  int destBpp;
  bool otherTable;
  bool twoKeys;
  int srcWidth, destWidth;
};

class KeyedCopy : public ::testing::TestWithParam<KeyedCase> {};

TEST_P(KeyedCopy, KeyColourLeavesTheDestinationAndTheRestKeepTheirColours) {
  const KeyedCase& c = GetParam();
  std::vector<RGBQUAD> table = test::gameTable();
  table[17] = RGBQUAD{0, 0, 0, 0};  // a second entry of the key's colour
  std::vector<RGBQUAD> reversed(table.rbegin(), table.rend());
  Dib src(c.srcWidth, 1, 8, false, table);
  Dib dst(c.destWidth, 1, c.destBpp, false, c.otherTable ? reversed : table);
  for (int x = 0; x < c.srcWidth; ++x)
    src.row(0)[x] = x % 5 == 0 ? 0 : (x % 5 == 3 && c.twoKeys) ? 17 : static_cast<uint8_t>(20 + (x * 11) % 200);
  const COLORREF background = rgb(table[90].rgbRed, table[90].rgbGreen, table[90].rgbBlue);
  for (int x = 0; x < c.destWidth; ++x) setPixel(dst.dc, x, 0, background);
  if (c.keyed)
    ASSERT_TRUE(transparentBlt(dst.dc, 0, 0, c.destWidth, 1, src.dc, 0, 0, c.srcWidth, 1, rgb(0, 0, 0)));
  else
    ASSERT_TRUE(stretchBlt(dst.dc, 0, 0, c.destWidth, 1, src.dc, 0, 0, c.srcWidth, 1, SRCCOPY));
  for (int x = 0; x < c.destWidth; ++x) {
    const COLORREF from = getPixel(src.dc, x * c.srcWidth / c.destWidth, 0);
    const COLORREF expected = c.keyed && from == rgb(0, 0, 0) ? background : from;
    EXPECT_EQ(getPixel(dst.dc, x, 0), expected) << "pixel " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Blit, KeyedCopy, ::testing::Values(
    KeyedCase{"KeyedOneTableWidth1", true, 8, false, false, 1, 1},
    KeyedCase{"KeyedOneTableWidth19", true, 8, false, true, 19, 19},
    KeyedCase{"KeyedOtherTableWidth7", true, 8, true, false, 7, 7},
    KeyedCase{"KeyedOtherTableWidth8", true, 8, true, false, 8, 8},
    KeyedCase{"KeyedOtherTableWidth9", true, 8, true, true, 9, 9},
    KeyedCase{"KeyedOtherTableWidth33", true, 8, true, true, 33, 33},
    KeyedCase{"KeyedOtherTableWidth150", true, 8, true, true, 150, 150},
    KeyedCase{"KeyedOtherTableStretched", true, 8, true, true, 10, 23},
    KeyedCase{"KeyedTo32Width3", true, 32, false, false, 3, 3},
    KeyedCase{"KeyedTo32Width4", true, 32, false, true, 4, 4},
    KeyedCase{"KeyedTo32Width21", true, 32, false, true, 21, 21},
    KeyedCase{"KeyedTo32Width150", true, 32, false, true, 150, 150},
    KeyedCase{"KeyedTo32Stretched", true, 32, false, true, 12, 31},
    KeyedCase{"OtherTableWidth7", false, 8, true, true, 7, 7},
    KeyedCase{"OtherTableWidth17", false, 8, true, true, 17, 17},
    KeyedCase{"OtherTableWidth150", false, 8, true, true, 150, 150},
    KeyedCase{"OtherTableStretched", false, 8, true, true, 9, 20}),
    [](const ::testing::TestParamInfo<KeyedCase>& info) { return std::string(info.param.name); });

// Keyed copies where only one table entry holds the key's colour, so the key
// is one source value: runs of eight key pixels, of none and of a mix, placed
// off the word boundary by the source and destination offsets, with the right
// edge clipped by the destination surface, in both row orders, onto 8 bits of
// the same and of another table and onto 32 bits.
TEST(Blit, KeyedCopyOfOneKeyValueSkipsItsPixelsAcrossRunsOffsetsAndClips) {
  struct Target {
    int bpp;
    bool otherTable;
  };
  const std::vector<RGBQUAD> table = test::gameTable();
  const std::vector<RGBQUAD> reversed(table.rbegin(), table.rend());
  const COLORREF black = rgb(0, 0, 0);
  const COLORREF background = rgb(table[90].rgbRed, table[90].rgbGreen, table[90].rgbBlue);
  constexpr int kRows = 3;
  for (const Target target : {Target{8, false}, Target{8, true}, Target{32, false}})
    for (const bool bottomUp : {false, true})
      for (const int width : {1, 7, 8, 9, 16, 17, 31, 32, 33, 64, 65, 130})
        for (const int srcX : {0, 3})
          for (const int destX : {0, 5}) {
            const int srcWidth = srcX + width, destWidth = std::max(1, destX + width - 2);
            Dib src(srcWidth, kRows, 8, bottomUp, table);
            Dib dst(destWidth, kRows, target.bpp, bottomUp, target.otherTable ? reversed : table);
            for (int y = 0; y < kRows; ++y)
              for (int x = 0; x < srcWidth; ++x) {
                const int run = (x / 8 + y) % 3;  // all key, none, mixed
                const bool key = run == 0 || (run == 2 && (x + y) % 3 == 0);
                src.row(y)[x] = key ? 0 : static_cast<uint8_t>(20 + (x * 11 + y * 7) % 200);
              }
            for (int y = 0; y < kRows; ++y)
              for (int x = 0; x < destWidth; ++x) setPixel(dst.dc, x, y, background);
            ASSERT_TRUE(transparentBlt(dst.dc, destX, 0, width, kRows, src.dc, srcX, 0, width, kRows, black));
            for (int y = 0; y < kRows; ++y)
              for (int x = 0; x < destWidth; ++x) {
                COLORREF expected = background;
                if (x >= destX && x < destX + width) {
                  const COLORREF from = getPixel(src.dc, x - destX + srcX, y);
                  if (from != black) expected = from;
                }
                ASSERT_EQ(getPixel(dst.dc, x, y), expected)
                    << "pixel " << x << "," << y << " onto " << target.bpp << " bits" << (target.otherTable ? " of another table" : "")
                    << (bottomUp ? " bottom-up" : " top-down") << ", width " << width << " from " << srcX << " to " << destX;
              }
          }
}

// 8-bit rows onto 32 bits, the hot path of showing a picture in a window:
// every value of the table at every place of a row (the long rows are taken
// 64 pixels at a time where the processor allows), rows of every length
// around the steps, the left end and the right end clipped by either side,
// and nothing beside the copied span written.
TEST(Blit, EightBitRowsOntoThirtyTwoBitsTakeEveryColourAtEveryPlace) {
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = RGBQUAD{static_cast<BYTE>(i * 37 + 11), static_cast<BYTE>(i * 91 + 5), static_cast<BYTE>(255 - i * 13), 0};
  constexpr int kRows = 2, kSrcWidth = 420;
  Dib src(kSrcWidth, kRows, 8, false, table);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kSrcWidth; ++x) src.row(y)[x] = static_cast<uint8_t>((x * 97 + y * 151 + (x >> 3)) & 0xFF);
  const uint32_t guard = 0x00ABCDEF;
  for (const int width : {1, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 127, 128, 129, 191, 192, 255, 256, 300, 383, 400})
    for (const int srcX : {0, 1, 13})
      for (const int destX : {0, 7}) {
        const int destWidth = destX + width + 3;
        Dib dst(destWidth, kRows, 32);
        for (int y = 0; y < kRows; ++y)
          for (int x = 0; x < destWidth; ++x) std::memcpy(dst.row(y) + 4 * x, &guard, 4);
        const int copied = std::min(width, kSrcWidth - srcX);
        ASSERT_TRUE(bitBlt(dst.dc, destX, 0, width, kRows, src.dc, srcX, 0, SRCCOPY));
        for (int y = 0; y < kRows; ++y)
          for (int x = 0; x < destWidth; ++x) {
            uint32_t expected = guard;
            if (x >= destX && x < destX + copied) {
              const RGBQUAD& c = table[src.at8(x - destX + srcX, y)];
              expected = (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
            }
            ASSERT_EQ(dst.at32(x, y), expected) << "pixel " << x << "," << y << ", width " << width << " from " << srcX
                                                << " to " << destX;
          }
      }
  // Every table entry reaches the 64-at-a-time path: a row of all 256 values, twice.
  Dib all(512, 1, 8, false, table);
  for (int x = 0; x < 512; ++x) all.row(0)[x] = static_cast<uint8_t>(x < 256 ? x : 511 - x);
  Dib dst(512, 1, 32);
  ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 512, 1, all.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 512; ++x) {
    const RGBQUAD& c = table[all.at8(x, 0)];
    ASSERT_EQ(dst.at32(x, 0), (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue) << "pixel " << x;
  }
}

// A rectangle of 8-bit rows onto 32 bits goes in one call with the table set
// up once: every row still takes its own source row, in either row order of
// either surface, from any row to any row, and the rows and columns around
// it keep what they held.
TEST(Blit, EightBitRectanglesOntoThirtyTwoBitsLandRowByRowInEitherRowOrder) {
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = RGBQUAD{static_cast<BYTE>(i * 53 + 7), static_cast<BYTE>(i * 29 + 3), static_cast<BYTE>(i * 71), 0};
  constexpr int kSrcW = 140, kSrcH = 9, kDestW = 150, kDestH = 11;
  const uint32_t guard = 0x00123456;
  struct Case {
    int width, height, srcX, srcY, destX, destY;
  };
  const Case cases[] = {{1, 1, 0, 0, 0, 0},     {20, 5, 3, 2, 4, 1},     {64, 3, 0, 6, 0, 8},
                        {65, 9, 1, 0, 2, 1},    {130, 4, 9, 4, 17, 7},   {31, 11, 0, 0, 0, 0},
                        {140, 2, 0, 7, 10, 0},  {100, 6, 40, 3, 0, 5}};
  for (const bool srcBottomUp : {false, true})
    for (const bool destBottomUp : {false, true})
      for (const Case& c : cases) {
        Dib src(kSrcW, kSrcH, 8, srcBottomUp, table);
        for (int y = 0; y < kSrcH; ++y)
          for (int x = 0; x < kSrcW; ++x) src.row(y)[x] = static_cast<uint8_t>((x * 113 + y * 37 + (x >> 2)) & 0xFF);
        Dib dst(kDestW, kDestH, 32, destBottomUp);
        for (int y = 0; y < kDestH; ++y)
          for (int x = 0; x < kDestW; ++x) std::memcpy(dst.row(y) + 4 * x, &guard, 4);
        ASSERT_TRUE(bitBlt(dst.dc, c.destX, c.destY, c.width, c.height, src.dc, c.srcX, c.srcY, SRCCOPY));
        // What lies outside either surface is not copied.
        const int copiedW = std::min({c.width, kSrcW - c.srcX, kDestW - c.destX});
        const int copiedH = std::min({c.height, kSrcH - c.srcY, kDestH - c.destY});
        for (int y = 0; y < kDestH; ++y)
          for (int x = 0; x < kDestW; ++x) {
            uint32_t expected = guard;
            if (x >= c.destX && x < c.destX + copiedW && y >= c.destY && y < c.destY + copiedH) {
              const RGBQUAD& q = table[src.at8(x - c.destX + c.srcX, y - c.destY + c.srcY)];
              expected = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
            }
            ASSERT_EQ(dst.at32(x, y), expected)
                << "pixel " << x << "," << y << " of " << c.width << " x " << c.height << " from " << c.srcX << ","
                << c.srcY << " to " << c.destX << "," << c.destY << (srcBottomUp ? ", source bottom-up" : "")
                << (destBottomUp ? ", destination bottom-up" : "");
          }
      }
}

// Whole rows of one format, the rows of both surfaces back to back (a copy of
// every row at once), top-down and bottom-up, shifted up or down: every row
// lands where its own copy would put it and nothing else moves.
TEST(Blit, WholeRowCopiesLandRowByRowInBothRowOrders) {
  struct Shift {
    int destY, srcY, rows;
  };
  for (const bool bottomUp : {false, true}) {
    for (const Shift shift : {Shift{0, 0, 6}, Shift{2, 0, 4}, Shift{0, 3, 3}}) {
      Dib src(8, 6, 8, bottomUp), dst(8, 6, 8, bottomUp);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) src.row(y)[x] = static_cast<uint8_t>(10 + y * 8 + x);
      dst.fill8(200);
      ASSERT_TRUE(bitBlt(dst.dc, 0, shift.destY, 8, shift.rows, src.dc, 0, shift.srcY, SRCCOPY));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          const bool copied = y >= shift.destY && y < shift.destY + shift.rows;
          const int expected = copied ? 10 + (y - shift.destY + shift.srcY) * 8 + x : 200;
          EXPECT_EQ(dst.at8(x, y), expected) << (bottomUp ? "bottom-up" : "top-down") << " row " << y << " of shift "
                                             << shift.destY << "/" << shift.srcY;
        }
    }
  }
}

TEST(DibTransfer, SetDibitsToDeviceWithFiveSixFiveFields) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_BITFIELDS;
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(info.bmiColors, masks, sizeof masks);
  // Two rows of 3 pixels, 8 bytes each; the first row in memory is the bottom one.
  uint16_t rows[2][4] = {{0xF800, 0x07E0, 0x001F, 0}, {0xFFFF, 0x0000, 0xF81F, 0}};
  Dib dst(3, 2, 32);
  EXPECT_EQ(setDIBitsToDevice(dst.dc, 0, 0, 3, 2, 0, 0, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(dst.at32(0, 1), 0xFF0000u);
  EXPECT_EQ(dst.at32(1, 1), 0x00FF00u);
  EXPECT_EQ(dst.at32(2, 1), 0x0000FFu);
  EXPECT_EQ(dst.at32(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dst.at32(2, 0), 0xFF00FFu);

  // The same rows stretched to twice the size.
  Dib big(6, 4, 32);
  EXPECT_GT(stretchDIBits(big.dc, 0, 0, 6, 4, 0, 0, 3, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(big.at32(0, 0), 0xFFFFFFu);
  EXPECT_EQ(big.at32(5, 3), 0x0000FFu);
  EXPECT_EQ(big.at32(3, 2), 0x00FF00u);
}

TEST(DibTransfer, GetDibitsAsEightBitsThroughTheContextPalette) {
  Dib src(2, 2, 32);
  setPixel(src.dc, 0, 0, rgb(255, 255, 255));
  setPixel(src.dc, 1, 1, rgb(255, 0, 0));
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  lp.palPalEntry[1] = PALETTEENTRY{255, 0, 0, 0};
  lp.palPalEntry[2] = PALETTEENTRY{255, 255, 255, 0};
  HPALETTE pal = createPalette(&lp);
  HDC dc = createCompatibleDC(nullptr);
  selectPalette(dc, pal, 0);
  BITMAPINFO info;
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biBitCount = 8;
  uint8_t out[8] = {};
  selectObject(src.dc, src.old);  // a bitmap is read while not selected
  EXPECT_EQ(getDIBits(dc, src.bitmap, 0, 2, out, &info, DIB_RGB_COLORS), 2);
  src.old = selectObject(src.dc, src.bitmap);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[4 + 1], 1);
  EXPECT_EQ(info.bmiColors[1].rgbRed, 255);
  deleteDC(dc);
  deleteObject(pal);
}

TEST(DibTransfer, SetDibitsConvertsIntoAnotherDepth) {
  Dib dst(2, 1, 8);
  BITMAPINFO info;
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 24;
  uint8_t row[8] = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white (B, G, R)
  selectObject(dst.dc, dst.old);
  EXPECT_EQ(setDIBits(dst.dc, dst.bitmap, 0, 1, row, &info, DIB_RGB_COLORS), 1);
  dst.old = selectObject(dst.dc, dst.bitmap);
  EXPECT_EQ(dst.at8(0, 0), 249);
  EXPECT_EQ(dst.at8(1, 0), 255);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Rows of a 1 x 4 bitmap read and written in either order, part by part.
TEST(DibTransfer, ScanLinesCountFromTheBottomForPositiveHeights) {
  struct Case {
    bool bottomUp;
    UINT start, lines;
    std::vector<int> rows;  // indices read, in buffer order
  } cases[] = {
      {false, 0, 4, {1, 2, 3, 4}},
      {true, 0, 4, {4, 3, 2, 1}},
      {true, 1, 2, {3, 2}},
      {false, 2, 5, {3, 4}},  // past the end: only what exists
  };
  Dib src(1, 4, 8);
  for (int y = 0; y < 4; ++y) src.row(y)[0] = static_cast<uint8_t>(y + 1);  // top row is 1
  selectObject(src.dc, src.old);
  for (const Case& c : cases) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = c.bottomUp ? 4 : -4;
    info.bmiHeader.biBitCount = 8;
    uint8_t out[4 * 8] = {};
    int got = getDIBits(src.dc, src.bitmap, c.start, c.lines, out, &info, DIB_RGB_COLORS);
    ASSERT_EQ(got, static_cast<int>(c.rows.size())) << c.bottomUp << " " << c.start;
    for (size_t k = 0; k < c.rows.size(); ++k) EXPECT_EQ(out[4 * k], c.rows[k]) << c.bottomUp << " " << c.start;

    // Writing the same rows back at the same scan lines restores them.
    Dib copy(1, 4, 8);
    copy.fill8(0);
    selectObject(copy.dc, copy.old);
    EXPECT_EQ(setDIBits(copy.dc, copy.bitmap, c.start, static_cast<UINT>(got), out, &info, DIB_RGB_COLORS), got);
    copy.old = selectObject(copy.dc, copy.bitmap);
    for (size_t k = 0; k < c.rows.size(); ++k) {
      int row = c.rows[k] - 1;
      EXPECT_EQ(copy.at8(0, row), c.rows[k]) << "row " << row;
    }
  }
  src.old = selectObject(src.dc, src.bitmap);
}

}  // namespace
}  // namespace plat
