// Palettes: the inverse table against a brute-force search by its own rules,
// the shared records, the palette formats' packing and solid dithering, and
// whole frames drawn on a simulated 8-bit screen against the true-colour
// frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "plat/display.h"
#include "plat/gdi.h"
#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/palette_cache.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/rasterizer.h"
#include "vimbo/render/shared_palette.h"

namespace vimbo::test {
namespace {

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// The table the rules describe, found cell by cell: a colour reaches the
// cells within max(3, its distance in cells) of its own cell, the search
// stops at the first radius from 3 at which every cell is reached (15 at
// most), and a cell takes the reached colour of least city-block distance
// (cell value n * 16, 255 for the last cell; distances capped at 254),
// then least reaching radius, then lowest index.
std::vector<uint8_t> BruteForceInverse(const std::vector<uint32_t>& colours) {
  auto value = [](int n) { return n == 15 ? 255 : n * 16; };
  auto cellOf = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF) >> 4; };
  int last = 3;
  for (; last < 15; ++last) {
    bool all = true;
    for (int cell = 0; cell < 4096 && all; ++cell) {
      bool reached = false;
      for (uint32_t c : colours) {
        int cheb = std::max({std::abs((cell >> 8) - cellOf(c, 16)), std::abs(((cell >> 4) & 15) - cellOf(c, 8)),
                             std::abs((cell & 15) - cellOf(c, 0))});
        if (cheb <= last) reached = true;
      }
      all = reached;
    }
    if (all) break;
  }
  std::vector<uint8_t> table(4096);
  for (int cell = 0; cell < 4096; ++cell) {
    int i = cell >> 8, k = (cell >> 4) & 15, l = cell & 15;
    int best = -1, bestD = 0, bestR = 0;
    for (int j = 0; j < int(colours.size()); ++j) {
      uint32_t c = colours[j];
      int cheb = std::max({std::abs(i - cellOf(c, 16)), std::abs(k - cellOf(c, 8)), std::abs(l - cellOf(c, 0))});
      int reach = std::max(3, cheb);
      if (reach > last) continue;
      int d = std::min(254, std::abs(value(i) - int((c >> 16) & 0xFF)) + std::abs(value(k) - int((c >> 8) & 0xFF)) +
                                std::abs(value(l) - int(c & 0xFF)));
      if (best < 0 || d < bestD || (d == bestD && reach < bestR)) {
        best = j;
        bestD = d;
        bestR = reach;
      }
    }
    table[cell] = uint8_t(best);
  }
  return table;
}

std::vector<uint32_t> StandardColours() {
  std::vector<uint32_t> c;
  for (int i = 0; i < 15; ++i) c.push_back(Rgb(i * 16, i * 16, i * 16));
  c.push_back(Rgb(255, 255, 255));
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r)
        if (!(r == g && g == b)) c.push_back(Rgb(r * 51, g * 51, b * 51));
  return c;
}

TEST(InverseTable, MatchesABruteForceSearchByItsOwnRules) {
  std::mt19937 random(7);
  std::vector<uint32_t> randomColours(256);
  for (uint32_t& c : randomColours) c = random() & 0xFFFFFF;
  struct Case {
    const char* name;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {
      {"standard", StandardColours()},
      {"random", randomColours},
      // Two colours: the search runs to wide radii, most distances reach the cap.
      {"black and white", {0, 0xFFFFFF}},
      // Clustered in one corner: far cells tie at the cap of 254 and keep the
      // colour that reached them first.
      {"dark corner", {Rgb(10, 10, 10), Rgb(40, 0, 20), Rgb(0, 30, 5), Rgb(20, 20, 60)}},
      // Equal colours: the earlier one wins.
      {"duplicates", {Rgb(200, 30, 30), Rgb(200, 30, 30), Rgb(30, 30, 200), Rgb(30, 30, 200)}},
  };
  for (const Case& c : cases) {
    uint8_t table[kInverseCells];
    ASSERT_TRUE(BuildInverseTable(c.colours.data(), int(c.colours.size()), table));
    std::vector<uint8_t> expected = BruteForceInverse(c.colours);
    int differing = 0;
    for (int cell = 0; cell < kInverseCells; ++cell) differing += table[cell] != expected[cell];
    EXPECT_EQ(differing, 0) << c.name;
  }
}

TEST(PaletteCache, RecordsAreSharedByColoursAndUnlinkedWhereverTheyStand) {
  ColorList grey, cube;
  grey.count = 256;
  for (int i = 0; i < 256; ++i) grey.colors[i] = Rgb(i, i, i);
  std::vector<uint32_t> standard = StandardColours();
  cube.count = int32_t(standard.size());
  std::copy(standard.begin(), standard.end(), cube.colors);
  PaletteCache* before = PaletteCache::ListHead();
  PaletteCache* a = PaletteCache::Find(grey);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->references, 1);
  // Black and white are in it: the corner cells name them.
  EXPECT_EQ(a->inverse[0x000], 0);
  EXPECT_EQ(a->inverse[0xFFF], 255);
  EXPECT_NE(a->palette, nullptr);
  PaletteCache* again = PaletteCache::Find(grey);
  EXPECT_EQ(again, a);
  EXPECT_EQ(a->references, 2);
  PaletteCache* b = PaletteCache::Find(cube);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PaletteCache::ListHead(), b);
  EXPECT_EQ(b->next, a);
  // The last reference of the second record unlinks it and leaves the first.
  a->Release();
  a->Release();
  EXPECT_EQ(PaletteCache::ListHead(), b);
  EXPECT_EQ(b->next, before);
  b->Release();
  EXPECT_EQ(PaletteCache::ListHead(), before);
  // No memory, no record; an empty list names nothing.
  SetPlayerAllocFailAfter(0);
  EXPECT_EQ(PaletteCache::Find(grey), nullptr);
  SetPlayerAllocFailAfter(-1);
  ColorList empty;
  EXPECT_EQ(PaletteCache::Find(empty), nullptr);
}

// A rasterizer drawing one solid box into a palette row buffer.
struct PaletteRow {
  PaletteRow(int format, std::vector<uint32_t> colours, int width, int mapping = kMappingOrderedDither)
      : width(width), bytes(size_t(FormatStride(format, width)) * 4 + 8, 0xA5) {
    ColorList list;
    list.count = int32_t(colours.size());
    std::copy(colours.begin(), colours.end(), list.colors);
    palette = PaletteCache::Find(list);
    target.bits = bytes.data();
    target.stride = FormatStride(format, width);
    target.width = width;
    target.height = 4;
    target.format = format;
    target.palette = palette;
    raster.paletteMapping = mapping;
  }
  ~PaletteRow() { palette->Release(); }
  void Box(uint32_t rgb, int32_t x0, int32_t x1, uint8_t alpha = 255) {
    RasterFill fill;
    fill.kind = kFillSolid;
    fill.order = 1;
    auto premultiplied = [alpha](uint32_t c) { return uint16_t(alpha == 255 ? c : ((alpha + 1) * c) >> 8); };
    fill.color = SplitColor{premultiplied(rgb & 0xFF), premultiplied((rgb >> 8) & 0xFF), premultiplied(rgb >> 16), alpha};
    fill.transparent = alpha < 255;
    ASSERT_TRUE(raster.Attach(target, nullptr));
    raster.BeginPaint();
    raster.painted = true;
    raster.PrepareFill(fill);
    RasterEdge left, right;
    for (RasterEdge* e : {&left, &right}) {
      e->y0 = 0;
      e->y1 = 4;
      e->isLine = 1;
      e->rule = kRuleOneSided;
      e->fill0 = &fill;
    }
    left.x0 = left.x1 = left.cx = int16_t(x0);
    right.x0 = right.x1 = right.cx = int16_t(x1);
    left.next = &right;
    raster.AddShape(&left, &fill, nullptr);
    raster.Paint();
  }
  int Index(int32_t x, int32_t y) const {
    int bits = BitsPerPixel(target.format);
    const uint8_t* row = bytes.data() + size_t(y) * target.stride;
    return (row[(x * bits) / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
  }
  int width;
  std::vector<uint8_t> bytes;
  PaletteCache* palette = nullptr;
  PixelTarget target;
  Rasterizer raster;
};

TEST(PaletteFormats, IndicesArePackedFromTheMostSignificantBit) {
  // Four colours, so every format can name each; boxes of one colour.
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
  for (int format : {kFormat2Bit, kFormat4Bit, kFormat8Bit}) {
    PaletteRow row(format, four, 24);
    row.Box(0xFF0000, 3, 9);
    row.Box(0x00FF00, 9, 21);
    for (int32_t x = 0; x < 24; ++x) {
      int want = x >= 3 && x < 9 ? 1 : x >= 9 && x < 21 ? 2 : -1;
      if (want >= 0) {
        EXPECT_EQ(row.Index(x, 1), want) << "format " << format << " x " << x;
      }
    }
    // Pixels outside the boxes keep what the buffer held (bits of 0xA5).
    uint8_t first = row.bytes[0];
    int bits = BitsPerPixel(format);
    EXPECT_EQ(first >> (8 - bits), 0xA5 >> (8 - bits)) << format;
  }
  // One bit: black and white by the two corner cells.
  PaletteRow mono(kFormat1Bit, {0x000000, 0xFFFFFF}, 40);
  mono.Box(0xFFFFFF, 5, 30);
  EXPECT_EQ(mono.bytes[1], 0xFF);           // pixels 8 to 15
  EXPECT_EQ(mono.bytes[0], 0xA0 | 0x07);     // pixels 0 to 4 kept (1010 0 of 0xA5), 5 to 7 white
  EXPECT_EQ(mono.bytes[3] & 0xC0, 0xC0);     // pixels 24 to 29 white
  EXPECT_EQ(mono.bytes[3] & 0x03, 0xA5 & 0x03);
}

TEST(PaletteFormats, SolidColoursMissingFromThePaletteMixTwoEntries) {
  // Mid grey on a palette of black and white is a 4 x 4 mix of the two, about half each.
  PaletteRow row(kFormat8Bit, {0x000000, 0xFFFFFF, 0xFF0000}, 16);
  row.Box(0x808080, 0, 16);
  int white = 0;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      int i = row.Index(x, y);
      EXPECT_TRUE(i == 0 || i == 1) << x << "," << y;
      white += i == 1;
    }
  EXPECT_GE(white, 24);
  EXPECT_LE(white, 40);
  // The pattern repeats every four pixels.
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(row.Index(x, 2), row.Index(x + 4, 2));
  // A colour in the palette is one flat entry.
  PaletteRow exact(kFormat8Bit, {0x000000, 0xFFFFFF, 0xFF0000}, 16);
  exact.Box(0xFF0000, 0, 16);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(exact.Index(x, 3), 2);
}

TEST(PaletteFormats, TransparentFillsDiffuseTheirError) {
  // A quarter-alpha white over black on a black-and-white palette: error
  // diffusion gives a quarter of the pixels white, spread over the box.
  PaletteRow row(kFormat8Bit, {0x000000, 0xFFFFFF}, 64, kMappingErrorDiffusion);
  row.Box(0x000000, 0, 64);
  row.Box(0xFFFFFF, 0, 64, 64);
  int white = 0;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 64; ++x) white += row.Index(x, y);
  EXPECT_NEAR(white, 64 * 4 / 4, 10);
}

// Means of 4 x 4 blocks of each channel.
std::vector<double> BoxFiltered(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<double> out;
  for (int by = 0; by + 4 <= height; by += 4)
    for (int bx = 0; bx + 4 <= width; bx += 4)
      for (int shift : {16, 8, 0}) {
        double sum = 0;
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) sum += (pixels[size_t(y) * width + x] >> shift) & 0xFF;
        out.push_back(sum / 16);
      }
  return out;
}

TEST(PaletteScreens, EightBitFramesLookLikeTheTrueColourFrame) {
  // An 8-bit screen whose system palette holds the standard palette (as the
  // play window realises it), and the shared palette taken from it.
  tools::UseStandardPaletteScreen();
  const char* movies[] = {"linear_gradient", "radial_gradient", "alpha", "color_transforms", "bitmap_formats",
                          "bitmap_placements", "curves", "text"};
  for (const char* name : movies) {
    DescribedMovie movie = Describe(ReadText(std::string(VIMBO_RENDER_MOVIES_DIR) + "/" + name + ".movie"));
    for (bool highQuality : {true, false}) {
      plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
      std::vector<uint32_t> trueColour = RenderFrame(movie.bytes, 0, 320, 240, kFormat32, highQuality);
      tools::UseStandardPaletteScreen();
      std::vector<uint32_t> paletted = RenderFrame(movie.bytes, 0, 320, 240, kFormat8Bit, highQuality);
      std::vector<double> a = BoxFiltered(trueColour, 320, 240), b = BoxFiltered(paletted, 320, 240);
      double sum = 0;
      for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
      double mean = sum / a.size();
      std::printf("metric palette %s %s mean_abs_4x4=%.2f\n", name, highQuality ? "diffusion" : "ordered", mean);
      EXPECT_LE(mean, 8.0) << name << (highQuality ? " in high quality" : " in low quality");
    }
  }
  plat::setVirtualDisplay(plat::DisplayMode{});
  ResetPalettes();
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

int resets = 0;

TEST(SharedPalette, TakenFromTheSystemPaletteAndDroppedWhenItChanges) {
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
  ResetPalettes();
  // True-colour screens have no shared palette and no standard palette.
  EXPECT_EQ(GetSharedPalette(), nullptr);
  EXPECT_EQ(MakeStandardPalette(), nullptr);
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 8});
  ResetPalettes();
  // The standard palette: 16 greys, then the colour cube without its greys.
  plat::HPALETTE standard = MakeStandardPalette();
  ASSERT_NE(standard, nullptr);
  plat::PALETTEENTRY entries[256];
  ASSERT_EQ(plat::getPaletteEntries(standard, 0, 256, entries), 226u);
  std::vector<uint32_t> expected = StandardColours();
  for (int i = 0; i < 226; ++i) EXPECT_EQ(Rgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), expected[i]) << i;
  // Realised, it becomes part of the system palette; the shared record follows it.
  plat::HDC screen = plat::getDC(nullptr);
  plat::HPALETTE old = plat::selectPalette(screen, standard, 0);
  plat::realizePalette(screen);
  PaletteCache* shared = GetSharedPalette();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(GetSharedPaletteCache(), shared);  // looked for once
  EXPECT_EQ(shared->count, 256);
  EXPECT_EQ(shared->colors[10], expected[0]);
  EXPECT_EQ(shared->colors[10 + 100], expected[100]);
  // Static entries keep flags 0, the others must not collapse onto them.
  ASSERT_EQ(plat::getPaletteEntries(shared->palette, 0, 256, entries), 256u);
  EXPECT_EQ(entries[0].peFlags, 0);
  EXPECT_EQ(entries[9].peFlags, 0);
  EXPECT_EQ(entries[10].peFlags, plat::PC_NOCOLLAPSE);
  EXPECT_EQ(entries[245].peFlags, plat::PC_NOCOLLAPSE);
  EXPECT_EQ(entries[246].peFlags, 0);
  // Unchanged, the check keeps it; another palette realised drops it and the players' bitmaps.
  SetPaletteResetHandler([] { ++resets; });
  CheckSystemPalette();
  EXPECT_EQ(resets, 0);
  plat::LOGPALETTE other;
  other.palNumEntries = 8;
  for (int i = 0; i < 8; ++i) other.palPalEntry[i] = plat::PALETTEENTRY{uint8_t(i * 30), 7, 200, 0};
  plat::HPALETTE otherPalette = plat::createPalette(&other);
  plat::selectPalette(screen, otherPalette, 0);
  plat::realizePalette(screen);
  CheckSystemPalette();
  EXPECT_EQ(resets, 1);
  PaletteCache* again = GetSharedPalette();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->colors[10], Rgb(0, 7, 200));
  SetPaletteResetHandler(nullptr);
  plat::selectPalette(screen, old, 0);
  plat::releaseDC(nullptr, screen);
  plat::deleteObject(static_cast<plat::HGDIOBJ>(standard));
  plat::deleteObject(static_cast<plat::HGDIOBJ>(otherPalette));
  plat::setVirtualDisplay(plat::DisplayMode{});
  ResetPalettes();
}

}  // namespace
}  // namespace vimbo::test
