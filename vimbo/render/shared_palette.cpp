/*
 * Caches one palette record taken from the screen, together with the handler that makes its users
 * let go of it. GetSharedPalette fills the cache on first use, CheckSystemPalette compares it with
 * the system palette as it now stands, and ResetPalettes empties it so that the next request looks
 * again. MakeStandardPalette stands apart: it builds a fixed palette and leaves the cache alone.
 */
#include "vimbo/render/shared_palette.h"

namespace vimbo {
namespace {

struct SharedPaletteState {
  PaletteCache* record = nullptr;
  bool lookedFor = false;
  void (*resetHandler)() = nullptr;
};

SharedPaletteState& State() {
  static SharedPaletteState state;
  return state;
}

int ScreenDepth(plat::HDC dc) { return plat::getDeviceCaps(dc, plat::BITSPIXEL) * plat::getDeviceCaps(dc, plat::PLANES); }

bool IsPaletteDevice(plat::HDC dc) { return (plat::getDeviceCaps(dc, plat::RASTERCAPS) & plat::RC_PALETTE) != 0; }

PaletteCache* LookForSharedPalette() {
  plat::HDC dc = plat::getDC(nullptr);
  if (!dc) return nullptr;
  PaletteCache* record = nullptr;
  int depth = ScreenDepth(dc);
  if (depth <= 8) {
    plat::LOGPALETTE logical;
    logical.palVersion = 0x300;
    if (IsPaletteDevice(dc) && depth == 8) {
      // The system palette as it stands: static entries stay as they are,
      // the others must not collapse onto them.
      logical.palNumEntries = static_cast<plat::WORD>(plat::getSystemPaletteEntries(dc, 0, 256, logical.palPalEntry));
      int reserved = plat::getDeviceCaps(dc, plat::NUMRESERVED) / 2;
      for (int i = 0; i < logical.palNumEntries; ++i) {
        // With 20 reserved colours, reserved is 10, and of 256 entries 0 to 9 and 246 to 255 count
        // as static.
        bool isStatic = i < reserved || i >= logical.palNumEntries - reserved;
        logical.palPalEntry[i].peFlags = isStatic ? 0 : plat::PC_NOCOLLAPSE;
      }
      record = PaletteCache::FromLogPalette(logical);
    } else {
      ColorList list;
      plat::PALETTEENTRY entries[256];
      list.count = static_cast<int32_t>(plat::getSystemPaletteEntries(dc, 0, 1u << depth, entries));
      for (int i = 0; i < list.count; ++i)
        list.colors[i] = uint32_t{entries[i].peRed} << 16 | uint32_t{entries[i].peGreen} << 8 | entries[i].peBlue;
      record = PaletteCache::Find(list);
    }
  }
  plat::releaseDC(nullptr, dc);
  return record;
}

}  // namespace

PaletteCache* GetSharedPalette() {
  SharedPaletteState& s = State();
  if (!s.lookedFor) {
    // Kept apart from the record, so a null answer is remembered too and deeper screens are not
    // queried on each call.
    s.lookedFor = true;
    s.record = LookForSharedPalette();
  }
  return s.record;
}

PaletteCache* GetSharedPaletteCache() { return GetSharedPalette(); }

plat::HPALETTE MakeStandardPalette() {
  plat::HDC dc = plat::getDC(nullptr);
  if (!dc) return nullptr;
  bool paletted = IsPaletteDevice(dc);
  plat::releaseDC(nullptr, dc);
  if (!paletted) return nullptr;
  plat::LOGPALETTE logical;
  logical.palVersion = 0x300;
  int n = 0;
  auto add = [&](int r, int g, int b) {
    logical.palPalEntry[n++] = plat::PALETTEENTRY{static_cast<plat::BYTE>(r), static_cast<plat::BYTE>(g),
                                                  static_cast<plat::BYTE>(b), 0};
  };
  // The ramp stops at 14 * 16 = 224, so white is added by itself. The cube then skips its own
  // greys; its first entry, at index 16, is 51, 0, 0.
  for (int level = 0; level < 15; ++level) add(level * 16, level * 16, level * 16);
  add(255, 255, 255);
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r)
        if (!(r == g && g == b)) add(r * 51, g * 51, b * 51);
  logical.palNumEntries = static_cast<plat::WORD>(n);
  return plat::createPalette(&logical);
}

void CheckSystemPalette() {
  // Reads the record directly, as GetSharedPalette would start a lookup when none has been made.
  PaletteCache* shared = State().record;
  if (!shared) return;
  plat::HDC dc = plat::getDC(nullptr);
  if (!dc) return;
  plat::PALETTEENTRY entries[256];
  int n = static_cast<int>(plat::getSystemPaletteEntries(dc, 0, 256, entries));
  plat::releaseDC(nullptr, dc);
  // Unequal counts settle it, so the loop runs only with n equal to the record's count and does
  // not index past its colours.
  bool differs = n != shared->count;
  for (int i = 0; i < n && !differs; ++i) {
    uint32_t c = uint32_t{entries[i].peRed} << 16 | uint32_t{entries[i].peGreen} << 8 | entries[i].peBlue;
    differs = c != shared->colors[i];
  }
  if (differs) ResetPalettes();
}

void ResetPalettes() {
  SharedPaletteState& s = State();
  // The handler runs before the release, so the frame buffers can drop their bitmaps while this
  // module still holds its reference.
  if (s.resetHandler) s.resetHandler();
  if (s.record) s.record->Release();
  s.record = nullptr;
  s.lookedFor = false;
}

void SetPaletteResetHandler(void (*dropEveryFrameBuffer)()) { State().resetHandler = dropEveryFrameBuffer; }

}  // namespace vimbo
