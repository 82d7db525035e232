#pragma once
// One row of 8-bit pixels written onto 32 bits through a 256-entry table of
// 32-bit values: the hot loop of showing an 8-bit picture in a window. Where
// the processor has 64-byte byte permutes (AVX-512 VBMI), 64 pixels are
// looked up at once from the table held in registers as four byte planes
// (the end of a row by masks); elsewhere, and for short rows, one look-up a
// pixel.

#include <cstddef>
#include <cstdint>

namespace plat::gfx {

// The table split by byte: planes[b][v] is byte b of the value for v (for
// 8-bit destinations planes[0] is the whole table).
struct TablePlanes {
  alignas(64) uint8_t planes[4][256] = {};
  alignas(64) uint8_t keyed[256] = {};  // 0xFF where v holds the key colour
  bool fourthByteUsed = false;  // false when every value's top byte is zero
};

void splitTable(const uint32_t* table, TablePlanes& out);

// d[i] = table[s[i]] for i < width; planes is splitTable(table).
void indexedRowTo32(const uint8_t* s, uint32_t* d, int width, const uint32_t* table, const TablePlanes& planes);
// The same for rows rows, each sStride bytes after the last in s and dStride
// pixels in d (either may be negative): the table is set up once for all.
// With also, every pixel written at d + k is written at also + k too (a
// second picture of the same layout), from the same registers.
void indexedRowsTo32(const uint8_t* s, ptrdiff_t sStride, uint32_t* d, ptrdiff_t dStride, int width, int rows,
                     const uint32_t* table, const TablePlanes& planes, uint32_t* also = nullptr);

// The same by one look-up a pixel, whatever the processor has.
void indexedRowTo32Portable(const uint8_t* s, uint32_t* d, int width, const uint32_t* table);

// Keyed rows and 8-bit rows by the processor's byte permutes, 64 pixels a
// step with masked stores, so no destination pixel is read: d[i] =
// table[s[i]] except where planes.keyed[s[i]] (when keyed), which leaves
// d[i]. Each returns how many pixels it did from the start of the row (0
// where the processor lacks the permutes or the row is short); the caller
// does the rest its own way.
int keyedRowTo32ByPermutes(const uint8_t* s, uint32_t* d, int width, const TablePlanes& planes);
int rowTo8ByPermutes(const uint8_t* s, uint8_t* d, int width, const TablePlanes& planes, bool keyed);

// Whether indexedRowTo32 takes the processor's byte permutes here.
bool indexedRowTo32UsesPermutes();

}  // namespace plat::gfx
