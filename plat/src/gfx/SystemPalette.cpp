// The static colours and the system palette of a simulated 8-bit screen.
#include "gfx/SystemPalette.h"

#include <array>
#include <mutex>

#include "gfx/GdiObjects.h"
#include "gfx/Surface.h"
#include "plat/display.h"

namespace plat::gfx {
namespace {

constexpr PALETTEENTRY kStatic[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

struct SystemPalette {
  std::array<RGBQUAD, 256> entries{};
  SystemPalette() {
    for (int i = 0; i < 10; ++i) {
      entries[i] = RGBQUAD{kStatic[i].peBlue, kStatic[i].peGreen, kStatic[i].peRed, 0};
      // The second ten go to the top: kStatic[10] lands in slot 246 and white, kStatic[19], in
      // slot 255. Slots 10 to 245 stay black until a palette is realised.
      entries[246 + i] = RGBQUAD{kStatic[10 + i].peBlue, kStatic[10 + i].peGreen, kStatic[10 + i].peRed, 0};
    }
  }
};

SystemPalette& systemPalette() {
  // Never deleted, so code running during program exit can still use the palette.
  static SystemPalette* p = new SystemPalette;
  return *p;
}

}  // namespace

const PALETTEENTRY* staticColours() { return kStatic; }

int screenBitsPerPixel() { return getDisplayMode().bitsPerPixel; }

bool screenIsPaletted() { return screenBitsPerPixel() <= 8; }

UINT systemPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) {
  std::lock_guard lock(gdiLock());
  UINT n = 0;
  // A range past the end is cut short: start 250 with count 10 copies 6 entries, and a start of
  // 256 or more copies none.
  for (; start + n < 256 && n < count; ++n) {
    const RGBQUAD& q = systemPalette().entries[start + n];
    out[n] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return n;
}

UINT realizeIntoSystemPalette(const PALETTEENTRY* entries, int count) {
  std::lock_guard lock(gdiLock());
  // A full palette keeps its own layout (entry i in slot i); a shorter one
  // fills the free slots in order. Static colours are never replaced.
  UINT changed = 0;
  auto put = [&](int slot, const PALETTEENTRY& e) {
    RGBQUAD& q = systemPalette().entries[slot];
    // Only a different colour counts as a change; peFlags is ignored, and realising the same
    // palette twice returns 0 the second time.
    if (q.rgbRed != e.peRed || q.rgbGreen != e.peGreen || q.rgbBlue != e.peBlue) ++changed;
    q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  };
  if (count >= 256) {
    for (int i = 10; i < 246; ++i) put(i, entries[i]);
  } else {
    int slot = 10;
    // Three entries fill slots 10 to 12 and leave the later slots as they were. There is room for
    // 236, so entries beyond that are dropped.
    for (int i = 0; i < count && slot < 246; ++i) put(slot++, entries[i]);
  }
  return changed;
}

COLORREF quantizeToSystemPalette(COLORREF colour) {
  if (!screenIsPaletted()) return colour;
  std::lock_guard lock(gdiLock());
  const auto& e = systemPalette().entries;
  // The search covers the static colours too, so black and white come back unchanged whatever
  // palette is realised.
  int i = nearestIndex(e.data(), 256, getRValue(colour), getGValue(colour), getBValue(colour));
  return rgb(e[i].rgbRed, e[i].rgbGreen, e[i].rgbBlue);
}

}  // namespace plat::gfx
