/*
 * Finds the closest palette entry in one pass, rejecting unsuitable entries before their distance
 * is measured.
 */
#include "duvo/gfx/NearestColor.h"

#include <cstdlib>

uint8_t xNearestPaletteIndex(const uint8_t* table, const xColor& c) {
  const int r = c.Red(), g = c.Green(), b = c.Blue();
  const bool grey = r == g && g == b;
  // Above the largest possible sum, 3 * 255 = 765, so the first entry that qualifies is taken
  // whatever its distance.
  int best = 800;
  uint8_t winner = 0;
  for (int i = 1; i <= 253; ++i) {
    if (i == 8 || i == 9 || i == 246 || i == 247) continue;
    const int cr = table[i * 3], cg = table[i * 3 + 1], cb = table[i * 3 + 2];
    if (grey) {
      if (cr != cg || cg != cb) continue;
    } else {
      auto pinned = [](int want, int have) { return (want == 255 || want == 0) && want != have; };
      if (pinned(r, cr) || pinned(g, cg) || pinned(b, cb)) continue;
    }
    int distance = std::abs(r - cr) + std::abs(g - cg) + std::abs(b - cb);
    if (distance < best) {
      best = distance;
      winner = static_cast<uint8_t>(i);
      // No later entry can beat an exact match.
      if (distance == 0) break;
    }
  }
  return winner;
}
