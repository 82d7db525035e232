#pragma once
// What ClientDLLstart was given, kept for the game thread. Written on the
// shell's thread before the game thread starts, read by the game thread only
// afterwards, cleared by ClientDLLstop once the thread has ended or was left.

#include <cstdint>

#include "game/core/ShellCallbacks.h"
#include "plat/types.h"

struct ClientDLLstartRecord {
  static constexpr size_t kLoginDataSize = 1024;
  static constexpr size_t kNicknameSize = 256;
  static constexpr size_t kMaxNickname = 12;

  plat::HINSTANCE instance = nullptr;
  plat::HWND parent = nullptr;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint8_t loginData[kLoginDataSize] = {};
  int32_t loginDataLength = 0;
  char nickname[kNicknameSize] = {};
  uint32_t userId = 0;
  uint8_t adult = 0;
  ShellTransformValueProc transformValue = nullptr;
  ShellQueryValueProc queryValue = nullptr;
};

// The one record.
ClientDLLstartRecord& xStartRecord();
