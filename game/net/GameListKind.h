#pragma once
// The kinds of list the room bot sends (the first word after start_list,
// list_item and end_list), as the game messages carry them in their first
// parameter.

#include <cstdint>

enum GameListKind : int32_t {
  LIST_NONE = 0,
  LIST_ANSWER = 1,
  LIST_SCORE = 2,
  LIST_CATEGORY = 3,
  LIST_PLAYER = 4,
  LIST_VOTE_COUNT = 5,
  LIST_FACEOFF_SCORE = 6,
  LIST_FACEOFF_SUMMARY = 7,
  LIST_BOT = 8,
  LIST_VOTED_FOR = 9,
};
