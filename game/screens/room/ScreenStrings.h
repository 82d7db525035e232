#pragma once
// String-table texts of the chat box and the control panel, read from the
// game library's own module (GameString).

#include <cstdint>

enum ScreenStringId : uint32_t {
  STR_BAD_WORD_BEFORE = 1,        // "*** We're sorry, but we don't use words like"
  STR_BAD_WORD_AFTER = 2,         // " here."
  STR_PLAYER = 3,                 // "Player "
  STR_NOT_FOUND = 4,              // " not found."
  STR_NAME_A_PLAYER = 59,         // "Sorry, you must specify a player who is in this room."
  STR_NO_PRIVATE_CHAT = 60,       // "Private messages are not allowed in this room."
  STR_LOGGING_ON = 61,            // "Messages are now being logged to ZANTLOG.TXT"
  STR_LOGGING_OFF = 62,           // "Message logging is now off."
  STR_SAVING_HISTORY = 63,        // "Saving message history to ZANTLOG.TXT."
  STR_ALREADY_LOGGING = 64,       // "Message history is already being logged to ZANTLOG.TXT."
  STR_NO_STATS_IN_FACEOFF = 65,   // "Can't display current statistics during the face off round."
  STR_NEW_ROOM = 98,
  STR_RESUME = 99,
  STR_PROBLEM_PLAYER = 100,
  STR_EXIT = 101,
  STR_VOLUME = 102,
  STR_HOST_VOICE = 103,
  STR_MUSIC = 104,
  STR_SOUND_EFFECTS = 105,
};
