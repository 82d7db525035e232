/*
 * Gives, for each pair of palette indexes, the index nearest to the sum of their colours. The
 * table is kept and rebuilt only when the palette's colours differ.
 */
#include "duvo/gfx/BlendTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/NearestColor.h"
#include "duvo/gfx/WinScreenCanvas.h"

namespace {

struct Cache {
  uint8_t colours[kPaletteTableBytes] = {};
  std::vector<uint8_t> table;
};

}  // namespace

const uint8_t* xAdditiveBlendTable(const WinScreenCanvas* paletteCanvas) {
  if (!paletteCanvas) return nullptr;
  static Cache cache;
  const uint8_t* colours = paletteCanvas->PaletteTable();
  if (!cache.table.empty() && std::memcmp(cache.colours, colours, kPaletteTableBytes) == 0) return cache.table.data();
  std::memcpy(cache.colours, colours, kPaletteTableBytes);
  // Refilled in place, so a pointer returned earlier sees the new contents.
  cache.table.assign(256 * 256, 0);
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) {
      // Each channel stops at 255: 200 and 100 give 255.
      auto sum = [&](int c) { return static_cast<uint8_t>(std::min(255, colours[s * 3 + c] + colours[d * 3 + c])); };
      cache.table[static_cast<size_t>(s) * 256 + d] = xNearestPaletteIndex(colours, xColor(sum(0), sum(1), sum(2)));
    }
  return cache.table.data();
}
