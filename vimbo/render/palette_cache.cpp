/*
 * Makes palette records and shares them between users with the same colours. Find searches a
 * process-wide linked list and adds a reference on a match; otherwise it builds a record and puts
 * it at the head. FromLogPalette builds a record outside that list. Both go through MakeRecord,
 * and Release undoes either kind when the count reaches zero.
 */
#include "vimbo/render/palette_cache.h"

#include <algorithm>

#include "vimbo/core/player_memory.h"

namespace vimbo {
namespace {

// Returned by reference so that Find can replace the head and Release can treat it like any other
// link.
PaletteCache*& ListHeadSlot() {
  static PaletteCache* head = nullptr;
  return head;
}

bool SameColours(const PaletteCache& record, const ColorList& list) {
  if (record.count != list.count) return false;
  for (int i = 0; i < list.count; ++i)
    if ((record.colors[i] & 0xFFFFFF) != (list.colors[i] & 0xFFFFFF)) return false;
  return true;
}

// A record with its colours and inverse table, or null. A record whose
// inverse table could not be built is never handed out.
PaletteCache* MakeRecord(const uint32_t* colors, int count) {
  auto* record = PlayerNew<PaletteCache>();
  if (!record) return nullptr;
  static uint32_t nextSerial = 0;
  // Counting starts at 1, so no record gets the default serial 0 until the counter wraps.
  record->serial = ++nextSerial;
  record->references = 1;
  record->count = count;
  for (int i = 0; i < count; ++i) record->colors[i] = colors[i] & 0xFFFFFF;
  if (!BuildInverseTable(record->colors, count, record->inverse)) {
    record->~PaletteCache();
    PlayerFree(record);
    return nullptr;
  }
  return record;
}

}  // namespace

PaletteCache* PaletteCache::ListHead() { return ListHeadSlot(); }

PaletteCache* PaletteCache::Find(const ColorList& list) {
  ColorList bounded = list;
  // The count is bounded in a copy before any comparison, so a count of 300 is looked up and
  // stored as 256 and no loop runs past the arrays.
  bounded.count = std::clamp(list.count, 0, 256);
  if (bounded.count == 0) return nullptr;
  for (PaletteCache* r = ListHeadSlot(); r; r = r->next) {
    if (SameColours(*r, bounded)) {
      r->AddRef();
      return r;
    }
  }
  PaletteCache* record = MakeRecord(bounded.colors, bounded.count);
  if (!record) return nullptr;
  plat::LOGPALETTE logical;
  logical.palVersion = 0x300;
  logical.palNumEntries = static_cast<plat::WORD>(bounded.count);
  for (int i = 0; i < bounded.count; ++i) {
    uint32_t c = record->colors[i];
    // PC_NOCOLLAPSE asks GDI to give the entry its own system palette slot instead of merging it
    // with an equal colour.
    logical.palPalEntry[i] = plat::PALETTEENTRY{static_cast<plat::BYTE>(c >> 16), static_cast<plat::BYTE>(c >> 8),
                                                static_cast<plat::BYTE>(c), plat::PC_NOCOLLAPSE};
  }
  record->palette = plat::createPalette(&logical);
  record->next = ListHeadSlot();
  ListHeadSlot() = record;
  return record;
}

// Nothing is looked up here: two calls with the same palette give two records.
PaletteCache* PaletteCache::FromLogPalette(const plat::LOGPALETTE& palette) {
  int count = std::min<int>(palette.palNumEntries, 256);
  if (count == 0) return nullptr;
  uint32_t colors[256];
  for (int i = 0; i < count; ++i) {
    const plat::PALETTEENTRY& e = palette.palPalEntry[i];
    colors[i] = uint32_t{e.peRed} << 16 | uint32_t{e.peGreen} << 8 | e.peBlue;
  }
  PaletteCache* record = MakeRecord(colors, count);
  if (record) record->palette = plat::createPalette(&palette);
  return record;
}

void PaletteCache::Release() {
  if (--references > 0) return;
  // Unlinking must come before the free, or the next Find would walk into freed memory. An
  // unlisted record matches no link and the walk just ends.
  for (PaletteCache** link = &ListHeadSlot(); *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      break;
    }
  }
  if (palette) plat::deleteObject(static_cast<plat::HGDIOBJ>(palette));
  this->~PaletteCache();
  PlayerFree(this);
}

}  // namespace vimbo
