#pragma once
// Mouse regions hit-test with all four edges inside, so the empty rectangle
// (0, 0, 0, 0) still takes a click on its corner. A region that must take
// nothing gets this rectangle, which contains no point at all.

#include "duvo/core/xRect.h"

inline constexpr xRect kNoMouseArea{0, 0, -1, -1};
