#include <algorithm>
#include <cstdlib>

#include "vimbo/core/player_memory.h"
#include "vimbo/render/palette_cache.h"

namespace vimbo {
namespace {

// The colour a cell stands for on each axis: its lower edge, 255 for the last.
int CellValue(int n) { return n == 15 ? 255 : n << 4; }

}  // namespace

bool BuildInverseTable(const uint32_t* colors, int count, uint8_t* inverse) {
  auto* distance = static_cast<uint8_t*>(PlayerAlloc(kInverseCells));
  if (!distance) return false;
  std::fill(distance, distance + kInverseCells, uint8_t{255});
  std::fill(inverse, inverse + kInverseCells, uint8_t{0});
  int unset = kInverseCells;
  count = std::clamp(count, 0, 256);
  // The search grows until every cell has some colour; each colour only
  // reaches the cells within the radius of its own cell.
  for (int radius = 3; radius <= 15 && unset > 0 && count > 0; ++radius) {
    for (int j = 0; j < count; ++j) {
      int r = (colors[j] >> 16) & 0xFF, g = (colors[j] >> 8) & 0xFF, b = colors[j] & 0xFF;
      int cr = r >> 4, cg = g >> 4, cb = b >> 4;
      for (int i = std::max(0, cr - radius); i <= std::min(15, cr + radius); ++i) {
        int dr = std::abs(CellValue(i) - r);
        for (int k = std::max(0, cg - radius); k <= std::min(15, cg + radius); ++k) {
          int drg = dr + std::abs(CellValue(k) - g);
          uint8_t* cellDistance = distance + (i << 8 | k << 4);
          uint8_t* cellIndex = inverse + (i << 8 | k << 4);
          for (int l = std::max(0, cb - radius); l <= std::min(15, cb + radius); ++l) {
            int d = std::min(254, drg + std::abs(CellValue(l) - b));
            if (d < cellDistance[l]) {
              if (cellDistance[l] == 255) --unset;
              cellDistance[l] = static_cast<uint8_t>(d);
              cellIndex[l] = static_cast<uint8_t>(j);
            }
          }
        }
      }
    }
  }
  PlayerFree(distance);
  return true;
}

}  // namespace vimbo
