#pragma once
// Globals of the game thread. Game thread only, except where noted.

#include <cstdint>

#include "game/core/XApplication.h"
#include "plat/types.h"

struct GameThreadState {
  plat::HINSTANCE instance = nullptr;
  // The parent window, copied from the start record when the thread starts:
  // a stop that had to leave the thread clears the record under it.
  plat::HWND parent = nullptr;
  int16_t runningOnNT = 0;
  XApplication* application = nullptr;
  // Set only around the main loop's pump: the pump then blocks for a message.
  int16_t waitFlag = 0;
  // An Esc arrived and the application's Escape is still to run.
  int16_t escapePending = 0;
  // Escape is running or suppressed (the control panel); Esc then goes to the
  // key queue as a character.
  int16_t escapeBusy = 0;
  plat::HWND modelessDialog = nullptr;
  plat::HWND hookWindow = nullptr;
};

GameThreadState& xGameThread();
