// System colours and mulDiv.
#include <array>
#include <cstdlib>
#include <limits>

#include "gfx/GdiObjects.h"

namespace plat {
using namespace gfx;

namespace {

constexpr int kColours = 25;

COLORREF colourOf(int index) {
  static const COLORREF table[kColours] = {
      rgb(192, 192, 192), rgb(0, 128, 128), rgb(0, 0, 128), rgb(128, 128, 128), rgb(192, 192, 192),
      rgb(255, 255, 255), rgb(0, 0, 0),     rgb(0, 0, 0),   rgb(0, 0, 0),       rgb(255, 255, 255),
      rgb(192, 192, 192), rgb(192, 192, 192), rgb(128, 128, 128), rgb(0, 0, 128), rgb(255, 255, 255),
      rgb(192, 192, 192), rgb(128, 128, 128), rgb(128, 128, 128), rgb(0, 0, 0),   rgb(192, 192, 192),
      rgb(255, 255, 255), rgb(0, 0, 0),     rgb(223, 223, 223), rgb(0, 0, 0),   rgb(255, 255, 225)};
  return table[index];
}

}  // namespace

// An index out of range gives 0, which is also the value of the entries that are really black.
COLORREF getSysColor(int index) { return index >= 0 && index < kColours ? colourOf(index) : 0; }

HBRUSH getSysColorBrush(int index) {
  if (index < 0 || index >= kColours) return nullptr;
  // The first valid request makes all the brushes at once, and later calls return the same
  // handles. The array is never deleted, so it stays usable while the program exits.
  static auto* brushes = [] {
    auto* b = new std::array<HBRUSH, kColours>{};
    for (int i = 0; i < kColours; ++i) {
      auto brush = std::make_shared<BrushObject>();
      brush->colour = colourOf(i);
      brush->stock = true;
      (*b)[i] = static_cast<HBRUSH>(addObject(brush));
    }
    return b;
  }();
  return (*brushes)[index];
}

int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  // Adding half the divisor to the magnitude rounds halves away from zero: 5 x 1 / 2 gives (5 + 1)
  // / 2 = 3, and -5 gives -3.
  int64_t half = std::llabs(c) / 2;
  bool negative = (product < 0) != (c < 0);
  int64_t q = (std::llabs(product) + half) / std::llabs(c);
  // The limit applies to the magnitude, so a result of exactly -2147483648 also returns -1.
  if (q > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(negative ? -q : q);
}

}  // namespace plat
