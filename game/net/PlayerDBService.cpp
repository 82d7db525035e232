/*
 * Keeps one table of room players in the global gDB and tells its users when it changes. The
 * master turns list and player events into table edits, then posts a change notice to its parent
 * and to the parents of the registered instances. An instance handles its own start and stop and
 * hands other events to the master while active. The table owns its records, so a PlayerRecord
 * pointer lasts only until that player is removed or the table is cleared.
 */
#include "game/net/PlayerDBService.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "game/net/GameListKind.h"
#include "game/net/PlayerDBProtocol.h"
#include "game/net/ProxyStartStop.h"

namespace {
struct Shared {
  PlayerRecord* players[PlayerDBService::kMaxPlayers] = {};
  int16_t count = 0;
  // 1 from the start of a player list until the end of a player or score list; a new master and
  // Attach also set it.
  int16_t listPending = 1;
  PlayerDBService* master = nullptr;
  PlayerDBService* instances[PlayerDBService::kMaxInstances] = {};
  PlayerDBProtocol* protocol = nullptr;
};
Shared gDB;

const char* ownNick() { return gDB.protocol ? gDB.protocol->OwnNick() : ""; }
}  // namespace

// A master is active at once, while an instance waits for ET_Start; PostEvent drops what an
// inactive object posts. An instance takes the first free of the 20 places; when none is left,
// place_ stays -1 and NotifyChanged does not reach it.
PlayerDBService::PlayerDBService(EventHandler* parent, bool master) : EventHandler(parent), master_(master) {
  if (master_) {
    gDB.master = this;
    Clear();
    gDB.listPending = 1;
    active_ = true;
  } else {
    for (int i = 0; i < kMaxInstances; ++i) {
      if (!gDB.instances[i]) {
        gDB.instances[i] = this;
        place_ = i;
        break;
      }
    }
    attached_ = true;
  }
}

PlayerDBService::~PlayerDBService() {
  if (attached_) Detach();
  if (master_) {
    Clear();
    if (gDB.master == this) gDB.master = nullptr;
  }
}

void PlayerDBService::SetProtocol(PlayerDBProtocol* protocol) { gDB.protocol = protocol; }

void PlayerDBService::Attach(PlayerDBProtocol& protocol) {
  if (!master_) return;
  // A repeated Attach keeps the listener already made, which this object owns and Detach deletes.
  if (!proxy_) proxy_ = protocol.MakeListener(this);
  attached_ = true;
  gDB.listPending = 1;
}

void PlayerDBService::Detach() {
  if (master_) {
    delete proxy_;
    proxy_ = nullptr;
  } else if (place_ >= 0) {
    if (gDB.instances[place_] == this) gDB.instances[place_] = nullptr;
    place_ = -1;
  }
  attached_ = false;
}

int PlayerDBService::PostEvent(EventHandler* target, Msg& event) {
  if (!active_) return 0;
  return EventHandler::PostEvent(target, event);
}

int PlayerDBService::PostEventCode(EventHandler* target, int32_t code) {
  Msg m(code);
  return PostEvent(target, m);
}

int PlayerDBService::HandleEvent(Msg& event) {
  if (master_) return HandleGameMessage(event);
  // An instance's own start and stop end here and never reach the master or its proxy. The helper
  // sets active_ before posting ET_Started and clears it after posting ET_Stopped; in the other
  // order PostEvent would drop the answer.
  if (HandleProxyStartStop(*this, event, active_)) return 1;
  if (active_ && gDB.master) return gDB.master->HandleGameMessage(event);
  return 0;
}

int PlayerDBService::HandleGameMessage(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      if (proxy_) SendEventCode(proxy_, ET_Start);
      PostEventCode(GetParent(), ET_Started);
      return 1;
    case ET_Stop:
      if (proxy_) SendEventCode(proxy_, ET_Stop);
      PostEventCode(GetParent(), ET_Stopped);
      return 1;
    case ET_StartList:
      // Only a player list empties the table; a score list updates the records already there.
      if (event.GetParamLong(0) == LIST_PLAYER) {
        gDB.listPending = 1;
        Clear();
      }
      return 1;
    case ET_ListItem:
      // Word 3 is the score in both kinds; word 4 is the name in a player list and the second
      // number in a score list. No notice goes out per item: ET_EndList sends one for the whole
      // list.
      if (event.GetParamLong(0) == LIST_PLAYER)
        AddPlayer(event.GetParamText(2), event.GetParamShort(3), event.GetParamText(4));
      else if (event.GetParamLong(0) == LIST_SCORE)
        SetScore(event.GetParamText(2), event.GetParamShort(3), event.GetParamLong(4));
      return 1;
    case ET_EndList:
      if (event.GetParamLong(0) == LIST_PLAYER || event.GetParamLong(0) == LIST_SCORE) {
        gDB.listPending = 0;
        NotifyChanged();
      }
      return 1;
    case ET_PlayerAdd:
      if (std::strcmp(event.GetParamText(0), ownNick()) != 0) {
        AddPlayer(event.GetParamText(0), event.GetParamShort(1), event.GetParamText(2));
        NotifyChanged();
      }
      return 1;
    case ET_PlayerRemove:
      RemovePlayer(event.GetParamText(0), event.GetParamText(1));
      NotifyChanged();
      return 1;
    default:
      return 0;
  }
}

PlayerDBService* PlayerDBService::GetPlayerDBService() { return gDB.master; }

void PlayerDBService::AddPlayer(const char* nickname, int32_t score, const char* name) {
  // A nickname already held is updated in place: a second record would stay
  // behind as a ghost after the first is removed.
  if (PlayerRecord* held = FindByNick(nickname)) {
    held->playerName = name ? name : "";
    held->score = score;
    return;
  }
  if (gDB.count >= kMaxPlayers) return;
  PlayerRecord* record = new PlayerRecord;
  record->nickname = nickname ? nickname : "";
  record->playerName = name ? name : "";
  record->score = score;
  gDB.players[gDB.count++] = record;
}

void PlayerDBService::RemovePlayer(const char* nickname, const char* /*text*/) {
  if (!nickname || std::strcmp(nickname, ownNick()) == 0) return;
  for (int i = 0; i < gDB.count; ++i) {
    if (gDB.players[i]->nickname != nickname) continue;
    delete gDB.players[i];
    // Closes the gap and keeps the order: with 4 players, removing place 1 moves 2 to 1 and 3 to
    // 2, then place 3 is nulled. Left set, place 3 would be a second pointer to the last record,
    // and Clear, which deletes through all 14 places, would delete it twice.
    for (int j = i; j + 1 < gDB.count; ++j) gDB.players[j] = gDB.players[j + 1];
    --gDB.count;
    gDB.players[gDB.count] = nullptr;
    return;
  }
}

void PlayerDBService::Clear() {
  for (PlayerRecord*& p : gDB.players) {
    delete p;
    p = nullptr;
  }
  gDB.count = 0;
}

PlayerRecord* PlayerDBService::FindByNick(const char* nickname) {
  if (!nickname) return nullptr;
  for (int i = 0; i < gDB.count; ++i)
    if (gDB.players[i]->nickname == nickname) return gDB.players[i];
  return nullptr;
}

PlayerRecord* PlayerDBService::FindByName(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < gDB.count; ++i)
    if (strcasecmp(gDB.players[i]->playerName.c_str(), name) == 0) return gDB.players[i];
  return nullptr;
}

void PlayerDBService::SetName(const char* nickname, const char* name) {
  if (PlayerRecord* p = FindByNick(nickname)) p->playerName = name ? name : "";
}

void PlayerDBService::SetScore(const char* nickname, int32_t score, int32_t number) {
  if (PlayerRecord* p = FindByNick(nickname)) {
    p->score = score;
    p->secondNumber = number;
  }
}

// For a player found, the returned text belongs to the record and lasts only until that record is
// renamed or removed; the buffer gets a copy cut to size - 1. A null nickname gives "-Not Found-".
const char* PlayerDBService::GetName(const char* nickname, char* buffer, int size) {
  const char* name = kNotFoundName;
  if (nickname && std::strcmp(nickname, kNoPlayerNick) == 0) {
    name = kNoPlayerName;
  } else if (PlayerRecord* p = FindByNick(nickname)) {
    name = p->playerName.c_str();
  }
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
  return name;
}

int32_t PlayerDBService::GetScore(const char* nickname) {
  PlayerRecord* p = FindByNick(nickname);
  // Unknown gives 65535, a positive int32_t; it reads as -1 only when narrowed to 16 bits.
  return p ? p->score : 0xFFFF;
}

void PlayerDBService::NotifyChanged() {
  Msg changed(ET_PlayersChanged);
  // Each object posts through its own PostEvent, so instances that are not started stay silent.
  if (gDB.master) gDB.master->PostEvent(gDB.master->GetParent(), changed);
  for (PlayerDBService* instance : gDB.instances)
    if (instance) instance->PostEvent(instance->GetParent(), changed);
}

bool PlayerDBService::IsListComplete() { return gDB.listPending == 0; }

int PlayerDBService::CountInstances() {
  int n = 0;
  for (PlayerDBService* instance : gDB.instances) n += instance != nullptr;
  return n;
}

int PlayerDBService::CountPlayers() { return gDB.count; }

PlayerRecord* PlayerDBService::GetPlayer(int place) {
  return place >= 0 && place < gDB.count ? gDB.players[place] : nullptr;
}
