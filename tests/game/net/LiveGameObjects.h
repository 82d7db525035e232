#pragma once
// The game thread's objects a live test runs beside the room bot, made and
// started as the game client makes them: the player database, the protocol
// master (connected) and the statistics on the client's side, and a
// protocol proxy on the screens' side. A fixture derives from it and
// deletes them in its tear-down, while the servers still run.
#include "duvo/core/EventArgs.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"

class LiveGameObjects {
 protected:
  void StartGameObjects(EventHandler* client, EventHandler* screens) {
    players = new PlayerDBService(client, true);
    master = new GameProtocol(client, true);
    master->Connect();
    players->Attach(*master);
    stats = new GameStatistics(client, true);
    stats->Attach();
    proxy = new GameProtocol(screens, false);
    Msg start(ET_Start);
    screens->PostEvent(proxy, start);
    client->PostEvent(players, start);
    client->PostEvent(stats, start);
    client->PostEvent(master, start);
  }
  void DeleteGameObjects() {
    delete proxy;
    delete stats;
    delete players;
    delete master;
    proxy = master = nullptr;
    stats = nullptr;
    players = nullptr;
  }

  PlayerDBService* players = nullptr;
  GameProtocol* master = nullptr;
  GameStatistics* stats = nullptr;
  GameProtocol* proxy = nullptr;
};
