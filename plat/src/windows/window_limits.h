#pragma once
// Bounds on window geometry. Sizes and positions may come from settings files
// or from a peer: bounded here so that rectangle arithmetic never overflows.

#include <algorithm>

namespace plat::detail {

constexpr int kMaxWindowSize = 16384;
constexpr int kMaxWindowPosition = 1 << 20;

inline int clampWindowSize(int value) { return std::clamp(value, 0, kMaxWindowSize); }
inline int clampWindowPosition(int value) { return std::clamp(value, -kMaxWindowPosition, kMaxWindowPosition); }

}  // namespace plat::detail
