#pragma once
// The protocol's shared data: one set for the game, held by the master and
// read by every instance. Internal to the GameProtocol files.

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"
#include "game/net/GameRoomRecord.h"

class GameProtocol;
class IrcClient;
class PlayerDBService;
class xTimerService;

// Category and acronym until the bot names them: no answer matches the
// acronym before the first round.
constexpr const char* kUnknownCategory = "-Unknown-";
constexpr const char* kUnknownAcronym = "UNKNOWN";

struct GameProtocolShared {
  GameProtocol* master = nullptr;
  GameProtocol* proxies[20] = {};
  // One past the last place a proxy holds: a broadcast looks no further.
  int proxiesEnd = 0;
  IrcClient* irc = nullptr;
  xTimerService* timer = nullptr;
  PlayerDBService* playerDB = nullptr;
  int32_t state = 1;
  bool loggedOn = false;
  bool gameJoined = false;
  bool stopPending = false;
  int16_t privateChat = 1;  // set at load only; logon_accepted changes it
  uint32_t logonNumber = 0;
  GameRoomRecord room = {};
  char category[64] = "-Unknown-";
  char acronym[64] = "UNKNOWN";
  uint16_t roundNumber = 0;
  int16_t faceoffPlayer = 0;
  int16_t faceoffValue = 0;
  int32_t gameValue = -1;
  bool hasFaceoffNames = false;
  xString faceoffName1;
  xString faceoffName2;
  uint32_t roundTime = 0;
  uint32_t phaseTime = 0;
  uint32_t phaseStart = 0;
};

GameProtocolShared& ProtocolShared();
