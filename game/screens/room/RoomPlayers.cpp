#include "game/screens/room/RoomPlayers.h"

#include <cstring>

#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/net/PlayerRecord.h"

PlayerRecord* FindPlayerByTypedName(const char* name) {
  if (!name || !*name) return nullptr;
  // The player table looks names up without regard to case: an exact match
  // is looked for first, so a name cannot reach the wrong player.
  const int count = PlayerDBService::CountPlayers();
  for (int place = 0; place < count; ++place) {
    PlayerRecord* player = PlayerDBService::GetPlayer(place);
    if (player && std::strcmp(player->playerName.c_str(), name) == 0) return player;
  }
  return PlayerDBService::FindByName(name);
}

int16_t IsLanguageFilterOn() {
  GameProtocol* master = GameProtocol::GetMaster();
  return master ? master->IsLanguageFilterOn() : 0;
}
