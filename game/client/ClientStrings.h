#pragma once
// String-table texts of the game client's own messages, read with GameString.

#include <cstdint>

enum ClientStringId : uint32_t {
  STR_ALREADY_LOGGED_ON = 132,   // "is already logged on"
  STR_GAME_ROOM = 133,           // "Game Room"
  STR_DISCONNECTED = 134,        // "Disconnected"
  STR_DISCONNECTED_TEXT = 135,   // "There is a problem communicating with the game server.\n..."
  STR_FAILED_TO_RESTART = 136,   // "Failed to Restart"
  STR_UNABLE_TO_RESTART = 137,   // "Unable to restart game. Exiting."
};
