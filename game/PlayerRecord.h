#pragma once
// One player of the current room, keyed by IRC nickname (exact case).

#include <cstdint>
#include <string>

struct PlayerRecord {
  std::string nickname;
  std::string playerName;
  int32_t score = 0;
  int32_t secondNumber = 0;  // fifth word of a score list item
};
