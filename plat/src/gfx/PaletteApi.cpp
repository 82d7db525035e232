// Logical palettes, selection, realisation and the system palette.
#include "gfx/DeviceContext.h"
#include "gfx/SystemPalette.h"
#include "windows/window_system.h"

namespace plat {
using namespace gfx;

// Creates, edits and selects logical palettes and realises them into the system palette. A context
// holds a reference to its selected palette object, so edits made through the handle show in that
// context too. Selecting changes only the context; the system palette changes when the context is
// realised. An entry count of 0 or above 256 is refused here, and later code relies on that limit.
HPALETTE createPalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  auto p = std::make_shared<PaletteObject>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(addObject(p));
}

UINT getPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  std::lock_guard lock(gdiLock());
  auto p = findAs<PaletteObject>(palette, ObjectKind::Palette);
  if (!p) return 0;
  // Without a buffer the call is a size query: it returns the number of entries and ignores start
  // and count.
  if (!entries) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  for (; start + n < p->entries.size() && n < count; ++n) entries[n] = p->entries[start + n];
  return n;
}

UINT setPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  std::lock_guard lock(gdiLock());
  auto p = findAs<PaletteObject>(palette, ObjectKind::Palette);
  // Stock palettes are shared by contexts, so they are read-only.
  if (!p || !entries || p->stock) return 0;
  UINT n = 0;
  for (; start + n < p->entries.size() && n < count; ++n) p->entries[start + n] = entries[n];
  return n;
}

UINT getNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  std::lock_guard lock(gdiLock());
  auto p = findAs<PaletteObject>(palette, ObjectKind::Palette);
  if (!p) return CLR_INVALID;
  // A top byte of 0x01 marks a palette index in the low 16 bits, not a colour: 0x01000005 gives 5,
  // or 0 when the palette has no entry 5.
  if ((colour >> 24) == 0x01) {
    UINT index = colour & 0xFFFF;
    return index < p->entries.size() ? index : 0;
  }
  // 256 slots are enough because createPalette accepts no more entries than that.
  RGBQUAD table[256];
  int n = static_cast<int>(p->entries.size());
  for (int i = 0; i < n; ++i) table[i] = RGBQUAD{p->entries[i].peBlue, p->entries[i].peGreen, p->entries[i].peRed, 0};
  return static_cast<UINT>(nearestIndex(table, n, getRValue(colour), getGValue(colour), getBValue(colour)));
}

// Returns the handle selected before, so the caller can put it back; null means a bad context or
// palette, and nothing has changed.
HPALETTE selectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  auto p = findAs<PaletteObject>(palette, ObjectKind::Palette);
  if (!c || !p) return nullptr;
  HGDIOBJ previous = c->state.paletteHandle;
  c->state.paletteHandle = palette;
  c->state.palette = p;
  c->state.paletteBackground = forceBackground != 0;
  return static_cast<HPALETTE>(previous);
}

UINT realizePalette(HDC dc) {
  UINT changed = 0;
  HWND window = nullptr;
  {
    std::lock_guard lock(gdiLock());
    auto c = findContext(dc);
    if (!c || !c->state.palette) return 0;
    // Only a window's foreground, non-stock palette on a paletted screen reaches the system
    // palette; otherwise 0 entries changed and no window is told.
    if (!screenIsPaletted() || c->kind == DcKind::Memory || c->state.paletteBackground || c->state.palette->stock)
      return 0;
    const auto& e = c->state.palette->entries;
    changed = realizeIntoSystemPalette(e.data(), static_cast<int>(e.size()));
    // Copied out because the context is not used once the lock is released.
    window = c->window;
  }
  // Told with no drawing lock held: the windows realise their own palettes in answer.
  if (changed) detail::broadcastPaletteChanged(window);
  return changed;
}

UINT getSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!findContext(dc) || !screenIsPaletted()) return 0;
  // Without a buffer, the answer is the size of the system palette.
  if (!entries) return 256;
  return systemPaletteEntries(start, count, entries);
}

}  // namespace plat
