#pragma once
// One player of the current room, keyed by IRC nickname (exact case).

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"

struct PlayerRecord {
  xString nickname;
  xString playerName;
  int32_t score = 0;
  int32_t secondNumber = 0;  // fifth word of a score list item
};
