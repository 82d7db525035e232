#pragma once
// What the dispatch file tells the game: its format version and product, the
// update script's path, the content servers (HTTP) and the game-list servers
// (IRC servers whose lobby channel lists the rooms). A plain value: the game
// client copies it.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "duvo/media/VersionNumber.h"

struct ContentServerInfo {
  xString host;
  int32_t port = 80;
};

struct GameListServerInfo {
  static constexpr size_t kNameSize = 64;  // server name and password: 63 characters
  char serverName[kNameSize] = {};
  uint16_t port = 6667;
  char password[kNameSize] = {};
  xString channelName;
  xString channelPassword;
  xString botNickname;
};

struct DispatchInfo {
  static constexpr int32_t kMaxServers = 10;

  VersionNumber fileVersion;
  xString showId;
  xString showName;
  xString updateScriptPath;
  int32_t contentServerCount = 0;
  ContentServerInfo contentServers[kMaxServers];
  int32_t gameListServerCount = 0;
  GameListServerInfo gameListServers[kMaxServers];
};
