// Canvases on 8-bit memory surfaces: shapes, the state cache and its save and
// restore, fonts by family, text widths, and the screen palette.
#include <gtest/gtest.h>

#include <cstring>

#include "GfxFixture.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/NearestColor.h"
#include "plat/text.h"

namespace {

using gfxtest::makeCanvas;

// Draws shapes on small memory canvases and reads the bytes back, where index 0 means untouched
// and anything else painted. Later tests check the cached drawing state against nested locks, and
// font choice and text measures against what the device context itself reports. The palette tests
// compare two copies of the colours: the table the canvas keeps and the entries given to the
// device palette, which may differ by one blue bit.
TEST(Canvas, FillRectCoversLeftToRightMinusOne) {
  auto c = makeCanvas(32, 32);
  const xColor red(0xFF, 0, 0);
  c->BeginDraw(nullptr);
  c->SetColor(&red);
  const xRect r(10, 10, 20, 20);
  c->FillRect(&r);
  c->EndDraw(nullptr);
  int painted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
      painted += c->Row(y)[x] != 0;
      EXPECT_EQ(c->Row(y)[x] != 0, inside) << x << "," << y;
    }
  EXPECT_EQ(painted, 100);
  EXPECT_EQ(gfxtest::pixel(*c, 10, 10), 249) << "red maps to the static red";

  // FrameRect outlines the same area with the pen.
  auto f = makeCanvas(32, 32);
  f->BeginDraw(nullptr);
  f->SetColor(&red);
  f->FrameRect(&r);
  f->EndDraw(nullptr);
  for (int i = 10; i <= 19; ++i) {
    // The outline lies inside the rectangle, on columns and rows 10 and 19, the same outermost
    // pixels that FillRect paints. Column 20 and the middle stay 0.
    EXPECT_NE(gfxtest::pixel(*f, i, 10), 0);
    EXPECT_NE(gfxtest::pixel(*f, i, 19), 0);
    EXPECT_NE(gfxtest::pixel(*f, 10, i), 0);
    EXPECT_NE(gfxtest::pixel(*f, 19, i), 0);
  }
  EXPECT_EQ(gfxtest::pixel(*f, 15, 15), 0);
  EXPECT_EQ(gfxtest::pixel(*f, 20, 15), 0);
}

// The inner BeginDraw stores blue and pen width 0. Its EndDraw takes the count from 2 to 1 and
// puts both back; the outer one takes it from 1 to 0 and leaves green in the cache, although it is
// given the same saved state.
TEST(Canvas, BeginDrawSavesAndEndDrawRestoresOnlyWhileLocked) {
  auto c = makeCanvas(8, 8);
  const xColor blue(0, 0, 0xFF), green(0, 0xFF, 0);
  c->BeginDraw(nullptr);
  c->SetColor(&blue);
  xCanvasState saved;
  c->BeginDraw(&saved);
  EXPECT_EQ(c->LockCount(), 2);
  c->SetColor(&green);
  c->SetPenWidth(3);
  c->EndDraw(&saved);
  EXPECT_EQ(c->CachedState().color, blue);
  EXPECT_EQ(c->CachedState().penWidth, 0);
  c->SetColor(&green);
  c->EndDraw(&saved);  // the last unlock restores nothing
  EXPECT_EQ(c->LockCount(), 0);
  EXPECT_EQ(c->CachedState().color, green);
  c->EndDraw(nullptr);  // unbalanced: stays at zero
  EXPECT_EQ(c->LockCount(), 0);
}

TEST(Canvas, FontFamilies) {
  // Families 4 and 5 use the faces registered here, so this has to run before they are selected.
  gfxtest::registerZantFonts();
  auto c = makeCanvas(8, 8);
  // An unknown family raises, but also resets the cached font, so the cache does not go on naming
  // a font that is no longer selected.
  EXPECT_EQ(xGuard([&] { c->SetFont(6, 12, 0); }), ERR_FILE_EXCEPTION);
  EXPECT_EQ(c->CachedState().font, xFontSpec{}) << "the cache tells the system font is selected";
  c->SetFont(0, 12, 0);
  EXPECT_EQ(c->CachedState().font.family, 0);
  struct Face {
    int16_t family;
    const char* face;
  };
  for (Face f : {Face{1, "Times New Roman"}, Face{2, "Arial"}, Face{4, "Zant"}, Face{5, "Zant SemiBold"}}) {
    c->SetFont(f.family, 14, 0);
    char name[64];
    // Asks the device context which face it really uses; the cache could name the right family
    // while another face is selected.
    plat::getTextFace(c->GetDC(), sizeof name, name);
    EXPECT_STREQ(name, f.face);
    EXPECT_EQ(c->CachedState().font.family, f.family);
  }
}

TEST(Canvas, ItalicStylesWidenTextByTheSlant) {
  auto c = makeCanvas(8, 8);
  const char* text = "Zantor round";
  for (int16_t style : {2, 3, 6, 0}) {
    c->SetFont(2, 20, style);
    int16_t ascent = 0;
    c->GetTextMetrics(&ascent, nullptr, nullptr);
    plat::SIZE extent;
    plat::getTextExtentPoint32(c->GetDC(), text, static_cast<int>(std::strlen(text)), &extent);
    // Of these styles only 2 and 3 get the slant; 6 does not, though it contains bit 2. The two
    // shifts round down separately: ascent 15 gives 1 + 3 = 4, while three eighths taken at once
    // would give 5.
    const int slant = (style == 2 || style == 3) ? (ascent >> 3) + (ascent >> 2) : 0;
    EXPECT_EQ(c->TextWidth(text), extent.cx + slant) << "style " << style;
  }
  // With ascent 16 the slant is 6: an eighth and a quarter of the ascent.
  bool sized = false;
  // The ascent for a given size depends on the installed font, so the sizes are searched for one
  // with ascent 16 rather than fixing a size.
  for (int16_t size = 8; size <= 40 && !sized; ++size) {
    c->SetFont(2, size, 0);
    int16_t ascent = 0;
    c->GetTextMetrics(&ascent, nullptr, nullptr);
    if (ascent != 16) continue;
    sized = true;
    const int plain = c->TextWidth(text);
    c->SetFont(2, size, 2);
    // The difference is the slant alone only as long as the italic and upright faces give this
    // text the same extent.
    EXPECT_EQ(c->TextWidth(text) - plain, 6) << "size " << size;
  }
  EXPECT_TRUE(sized) << "no size of family 2 has ascent 16";
  xRect bounds;
  // Style 0 keeps the slant out of the width. The y passed to TextBounds is the baseline: ascent
  // 16 and descent 4 would give rows 14 to 34.
  c->SetFont(2, 20, 0);
  int16_t ascent = 0, descent = 0;
  c->GetTextMetrics(&ascent, &descent, nullptr);
  c->TextBounds(&bounds, 5, 30, text);
  EXPECT_EQ(bounds, xRect(5, static_cast<int16_t>(30 - ascent), static_cast<int16_t>(5 + c->TextWidth(text)),
                          static_cast<int16_t>(30 + descent)));
}

TEST(ScreenPalette, GameColourEqualToAStaticOneMovesByOneBlueStep) {
  uint8_t table[kPaletteRecordBytes];
  std::memcpy(table, xDefaultPalette(), sizeof table);
  // Three bytes per colour, so entry 100 starts at byte 300. It is made equal to entry 250, one of
  // the static colours.
  table[100 * 3] = table[250 * 3];
  table[100 * 3 + 1] = table[250 * 3 + 1];
  table[100 * 3 + 2] = table[250 * 3 + 2];
  // Two equal entries among 246-255 do not cancel the change.
  WinScreenCanvas screen;
  screen.SetPalette(table);
  plat::PALETTEENTRY e[256];
  ASSERT_EQ(plat::getPaletteEntries(screen.Palette(), 0, 256, e), 256u);
  EXPECT_EQ(e[100].peRed, table[300]);
  // Flipping the lowest bit moves blue by one step and cannot overflow: 255 becomes 254 and 0
  // becomes 1.
  EXPECT_EQ(e[100].peBlue, table[302] ^ 1);
  // This flag tells the system not to map the entry onto a matching colour already in the system
  // palette.
  EXPECT_EQ(e[100].peFlags, plat::PC_NOCOLLAPSE);
  EXPECT_EQ(screen.PaletteTable()[302], table[302]) << "the canvas keeps the caller's colour";
  // The static colours sit at 0-9 and 246-255 of both.
  EXPECT_EQ(e[0].peRed | e[0].peGreen | e[0].peBlue, 0);
  EXPECT_EQ(screen.PaletteTable()[0], 0);
  // The AND is 255 only if all three channels are 255, so one comparison proves white.
  EXPECT_EQ(e[255].peRed & e[255].peGreen & e[255].peBlue, 255);
  EXPECT_EQ(e[246].peRed, 0xFF);
  EXPECT_EQ(e[246].peGreen, 0xFB);
  // An entry 246-255 white twice (the default palette) leaves a white game entry changed once.
  uint8_t whites[kPaletteRecordBytes];
  std::memcpy(whites, xDefaultPalette(), sizeof whites);
  whites[50 * 3] = whites[50 * 3 + 1] = whites[50 * 3 + 2] = 0xFF;
  WinScreenCanvas second;
  second.SetPalette(whites);
  // Reads one entry starting at 50 into e[0], overwriting what the first palette left there.
  plat::getPaletteEntries(second.Palette(), 50, 1, e);
  // One flip turns 0xFF into 0xFE; a second flip for the second white entry would bring back 0xFF.
  EXPECT_EQ(e[0].peBlue, 0xFE);
}

}  // namespace
