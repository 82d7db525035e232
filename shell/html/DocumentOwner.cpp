#include "html/DocumentOwner.h"

namespace html {

std::array<int, 8> DocumentOwner::MakeFontHeights(int dpi) {
  static constexpr int kPoints[8] = {7, 7, 10, 12, 14, 18, 24, 36};
  std::array<int, 8> heights{};
  for (int i = 0; i < 8; ++i) {
    // MulDiv rounds half away from zero.
    long long scaled = static_cast<long long>(kPoints[i]) * dpi;
    heights[i] = -static_cast<int>((scaled + 36) / 72);
  }
  return heights;
}

}  // namespace html
