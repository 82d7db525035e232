#pragma once
// What the stand-in game library (FakeGameModule.cpp) was handed by the shell.
#include <string>

#include "game/core/ClientDLL.h"
#include "plat/types.h"

struct FakeGameState {
  int starts = 0;
  int stops = 0;
  plat::HWND parent = nullptr;
  plat::RECT rect{};
  std::string login, nickname, age, userId;
  plat::HWND window = nullptr;
  int allowClose = 0;  // FAKE_GAME_ASKS_TO_CLOSE: what ClientDLLqueryClose answers
  int closeQueries = 0;
  std::string typed;  // the characters (WM_CHAR) the game window received
};
using FakeGameStateProc = FakeGameState* (*)();
