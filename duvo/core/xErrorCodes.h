#pragma once
// The game library's error codes. Codes 1 to 40 have a text in the string
// table at 13 + code; 12001-12011, 15000-15008 and 30000-30012 are the codes
// of the file layer, the HTTP queue and the socket layer, folded into game
// codes before they are shown. Codes of 0 or less are never shown.

#include <cstdint>

enum xErrorCodes : int16_t {
  ERR_NONE = 0,
  ERR_NO_MEMORY = 1,
  ERR_NO_RESOURCES = 2,
  ERR_FILE_MISSING = 3,
  ERR_FILE_READ = 4,
  ERR_FILE_WRITE = 5,
  ERR_RESOURCE_MISSING = 6,
  ERR_FILE_EXCEPTION = 7,
  ERR_USER_BREAK = 8,
  ERR_WINDOW_SIZE = 9,
  ERR_COLOR_DEPTH = 10,
  ERR_PROCESSOR = 11,
  ERR_WINDOWS_VERSION = 12,
  ERR_BAD_INSTALL = 13,
  ERR_FONTS = 14,
  ERR_IRC_UNREACHABLE = 15,
  ERR_NO_SOUND_DRIVER = 16,
  ERR_NO_16BIT_SOUND = 17,
  ERR_SOUND_BUSY = 18,
  ERR_SOCKET = 19,
  ERR_BAD_HEADER = 20,
  ERR_RECEIVE = 21,
  ERR_SEND = 22,
  ERR_DECOMPRESS = 23,
  ERR_IRC_LOST = 24,
  ERR_GAME_SERVER_LOST = 25,
  ERR_DOWNLOAD = 26,
  ERR_CONNECT = 27,
  ERR_LOGON = 28,
  ERR_UPDATE = 29,
  ERR_DISPATCH = 30,
  ERR_FILE_VERSION = 31,
  ERR_STATE_LOGON_REJECTED = 32,
  ERR_STATE_LOGON_DONE = 33,
  ERR_STATE_PROGRESS = 34,
  ERR_TOO_MANY_SOUNDS = 35,
  ERR_MIXER_POWERUP = 36,
  ERR_QUEUE_OVERFLOW_TAIL = 37,
  ERR_QUEUE_OVERFLOW_HEAD = 38,
  ERR_NO_JSOUND_HEADER = 39,
  ERR_MIXER_QUEUE = 40,
  ERR_LAST_SHOWN = 40,

  // Control codes: never shown.
  ERR_QUIT = -998,
  ERR_QUIT_RESTART_FAILED = -997,
  ERR_RESTART = -1000,

  // Platform codes of the base library (the file layer; 12002 is the thread timer).
  ERR_PLAT_FIRST = 12001,
  ERR_PLAT_TIMER = 12002,
  ERR_PLAT_LAST = 12011,
  // HTTP request queue.
  ERR_HTTP_FIRST = 15000,
  ERR_HTTP_LAST = 15008,
  // Socket layer.
  ERR_SOCK_FIRST = 30000,
  ERR_SOCK_LAST = 30012,
};

// String-table id of the first error text: text id = ERROR_TEXT_BASE + code.
constexpr int ERROR_TEXT_BASE = 13;
// String-table id of the game's title, used in the error caption.
constexpr int TEXT_GAME_TITLE = 7;
