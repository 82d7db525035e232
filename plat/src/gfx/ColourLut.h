#pragma once
// The table that maps an indexed source's pixel values to destination pixel
// values in a blit, and which of them hold the key colour. Building one costs
// a colour search per entry, and a frame makes many blits between the same two
// formats, so the last few tables are kept, keyed by everything they are made
// from (both colour tables included): a change of either simply misses.

#include <cstdint>
#include <vector>

#include "gfx/IndexedRow32.h"
#include "gfx/Surface.h"

namespace plat::gfx {

struct ColourLutInputs {
  const Surface* src = nullptr;   // indexed
  const Surface* dest = nullptr;
  uint32_t mask = 0;              // the destination's value bits
  bool identity = false;          // same format: values stay
  bool monoToColour = false;      // 0 -> text colour, 1 -> background colour
  COLORREF textColour = 0, bkColour = 0;
  bool colourToMono = false;      // the source background colour -> 1, the rest -> 0
  COLORREF srcBk = 0;
  bool keyed = false;
  COLORREF key = 0;
};

struct ColourLut {
  std::vector<uint32_t> values;  // one per source value
  std::vector<uint8_t> keyed;    // 1 where the source value is the key colour
  int singleKey = -1;            // the one keyed value; -1 none, -2 several
  TablePlanes planes;            // values split by byte, for 8-bit sources onto 32 bits
};

// The table for these inputs, valid until the next call on this thread.
const ColourLut& colourLutFor(const ColourLutInputs& inputs);

}  // namespace plat::gfx
