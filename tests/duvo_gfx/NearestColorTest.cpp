// The nearest-colour search of the text code and the built-in palette, with
// the expected indices worked out by hand from the palette's description.
#include <gtest/gtest.h>

#include <cstring>

#include "GfxFixture.h"
#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/NearestColor.h"

namespace {

uint32_t entry(const uint8_t* t, int i) { return (t[i * 3] << 16) | (t[i * 3 + 1] << 8) | t[i * 3 + 2]; }

TEST(DefaultPalette, EntriesAsDescribed) {
  const uint8_t* t = xDefaultPalette();
  const std::pair<int, uint32_t> known[] = {
      {0, 0xFFFFFF},   {1, 0x800000},   {9, 0xFFFFFF},   {10, 0xFFFFCC},  {11, 0xFFFF99},
      {15, 0xFFCCCC},  {216, 0x000066}, {217, 0x000033}, {218, 0xEE0000}, {223, 0x440000},
      {224, 0x00EE00}, {235, 0x000044}, {236, 0xEEEEEE}, {244, 0x222222}, {245, 0x000001},
      {248, 0x808080}, {249, 0xFF0000}, {254, 0x00FFFF}, {255, 0x000000}};
  for (auto [index, rgb] : known) EXPECT_EQ(entry(t, index), rgb) << "entry " << index;
  EXPECT_EQ(t[768] | (t[769] << 8), 0);
}

TEST(NearestColor, RulesForPureColoursGreysAndNoCandidate) {
  const uint8_t* t = gfxtest::paletteCanvas().PaletteTable();
  struct Case {
    xColor colour;
    int index;
  };
  const Case cases[] = {
      {xColor(0xFF, 0x00, 0x00), 249},  // only FF 00 00 qualifies: the static red
      {xColor(0xFF, 0x10, 0x00), 249},  // red FF, blue 00 pinned: FF0000 (16) beats FF3300 (35)
      {xColor(0x80, 0x80, 0x80), 248},  // grey: only greys; 808080 exactly
      {xColor(0xED, 0xED, 0xED), 236},  // nearest grey EEEEEE
      {xColor(0xFF, 0xFF, 0xFF), 236},  // white: greys only, and 255 and 246/247 are no candidates
      {xColor(0x00, 0x00, 0x01), 245},
      {xColor(0x12, 0x34, 0x56), 211},  // 003366: 18 + 1 + 16 = 35 (no pinned component)
  };
  for (const Case& c : cases)
    EXPECT_EQ(xNearestPaletteIndex(t, c.colour), c.index)
        << int(c.colour.Red()) << "," << int(c.colour.Green()) << "," << int(c.colour.Blue());

  // A colour no candidate can satisfy gives index 0.
  uint8_t bare[768];
  std::memcpy(bare, t, sizeof bare);
  for (int i = 1; i < 256; ++i) bare[i * 3] = 0x10;  // no candidate has red FF any more
  EXPECT_EQ(xNearestPaletteIndex(bare, xColor(0xFF, 0x40, 0x40)), 0);
}

}  // namespace
