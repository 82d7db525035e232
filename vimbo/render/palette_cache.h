#pragma once
// The palettes of frame buffers of 8 bits or fewer: a record of up to 256
// frame colours (blue in the low byte, red in bits 16-23, top byte 0), the
// 16 x 16 x 16 inverse table that maps a colour to the index of its nearest
// palette entry in one lookup, and the logical palette made from the colours.
//
// Records from Find are shared: a process-wide list holds one record per
// distinct colour list, reference-counted, and the last Release unlinks and
// frees it. Records from FromLogPalette are not listed but are released the
// same way. UI thread only (the list has no lock).

#include <cstdint>

#include "plat/gdi.h"

namespace vimbo {

// A colour list: the form records are compared and built from.
struct ColorList {
  int32_t count = 0;
  uint32_t colors[256] = {};
};

// Inverse table cell of a colour: (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4).
constexpr int kInverseCells = 4096;
inline int InverseCell(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<int>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

class PaletteCache {
 public:
  // The listed record with the same colours (count equal, and red, green and
  // blue of every entry), with a reference added; else a new listed record
  // with one reference. Null when memory is short or the list is empty.
  static PaletteCache* Find(const ColorList& list);
  // A new unlisted record with one reference from a system palette: colours
  // from the entries, the logical palette made from `palette` as given.
  static PaletteCache* FromLogPalette(const plat::LOGPALETTE& palette);

  void AddRef() { ++references; }
  // Drops a reference; the last one unlinks the record (wherever it is in the
  // list), deletes its logical palette and frees it.
  void Release();

  // Head of the shared list (for tests).
  static PaletteCache* ListHead();

  PaletteCache* next = nullptr;
  // Distinct for every record made, so a record made where a freed one stood
  // is not taken for it.
  uint32_t serial = 0;
  int32_t references = 0;
  int32_t count = 0;
  uint32_t colors[256] = {};
  uint8_t inverse[kInverseCells] = {};
  plat::HPALETTE palette = nullptr;
};

// Fills `inverse` for the colours: every cell gets the index of the nearest
// colour by city-block distance (capped at 254) among the colours within the
// last search radius used (3 cells and up, until every cell is set), earlier
// colours winning ties. False when the work block cannot be had.
bool BuildInverseTable(const uint32_t* colors, int count, uint8_t* inverse);

}  // namespace vimbo
