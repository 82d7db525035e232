#pragma once
// The values of the client INI, read once at start-up in the file's order:
// game-list server overrides, the dispatch server, the client switches and
// the fixed room of GotoGameRoom.

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"
#include "game/net/GameRoomRecord.h"

class GameClientServices;

struct ClientIniSettings {
  // Where the dispatch request goes when the INI names no server: the
  // testbed's loopback address, so nothing is looked up by default.
  static constexpr const char* kDefaultDispatchHost = "127.0.0.1";
  static constexpr const char* kDefaultDispatchFile = "/zantor/dispatch/client/Dispatch.ini";

  // [GameListServer]: empty / 0 when not overridden.
  xString listServerName;
  xString listServerPassword;
  int32_t listServerPort = 0;
  xString listChannelName;
  xString listChannelPassword;
  xString listBotNick;
  // [DispatchServer]
  xString dispatchHost = kDefaultDispatchHost;
  int32_t dispatchPort = 80;
  xString dispatchFile = kDefaultDispatchFile;
  xString productId = "ZNT";  // read and kept; the game always sends "ZNT"
  // [Client]
  int32_t gotoGameRoom = 0;
  int32_t noSoundSupport = 0;
  // [GameRoom]
  GameRoomRecord gameRoom = {};
};

// Reads every key from the services' client INI.
ClientIniSettings ReadClientIniSettings(const GameClientServices& services);
