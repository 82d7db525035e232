#pragma once
// The players of the current room: one shared table of at most 14 records,
// fed by the bot's player lists and commands through the master's protocol
// proxy. The master (made by the game client) handles the game messages;
// instances (children of screens and services) reach the shared table and
// pass the master's change notices to their owner while started.
// The table needs the game protocol only through PlayerDBProtocol: the master
// table is handed the master protocol at Attach to make its listener, and
// asks the protocol registered by SetProtocol (the master protocol, while it
// lives) for the own nickname.
// Game thread only: the table is shared global data.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/net/PlayerRecord.h"

class PlayerDBProtocol;

class PlayerDBService : public EventHandler {
 public:
  static constexpr int kMaxPlayers = 14;
  static constexpr int kMaxInstances = 20;
  static constexpr const char* kNoPlayerNick = "ip0";
  static constexpr const char* kNoPlayerName = "-No Player-";
  static constexpr const char* kNotFoundName = "-Not Found-";

  PlayerDBService(EventHandler* parent, bool master);
  ~PlayerDBService() override;

  // The master protocol registers itself here while it lives; null when none.
  static void SetProtocol(PlayerDBProtocol* protocol);

  // Master: makes its protocol proxy through the protocol and marks the list
  // pending.
  virtual void Attach(PlayerDBProtocol& protocol);
  virtual void Detach();

  int HandleEvent(Msg& event) override;
  int PostEvent(EventHandler* target, Msg& event) override;  // Send
  int PostEventCode(EventHandler* target, int32_t code) override;

  // Queries on the shared table.
  static PlayerDBService* GetPlayerDBService();
  static void AddPlayer(const char* nickname, int32_t score, const char* name);
  static void RemovePlayer(const char* nickname, const char* text);
  static void Clear();
  static PlayerRecord* FindByNick(const char* nickname);
  static PlayerRecord* FindByName(const char* name);
  static void SetName(const char* nickname, const char* name);
  static void SetScore(const char* nickname, int32_t score, int32_t number);
  // "-No Player-" for "ip0", "-Not Found-" for an unknown nickname.
  static const char* GetName(const char* nickname, char* buffer = nullptr, int size = 0);
  // -1 (in the low 16 bits) for an unknown nickname.
  static int32_t GetScore(const char* nickname);
  static void NotifyChanged();
  static bool IsListComplete();
  static int CountInstances();
  static int CountPlayers();
  static PlayerRecord* GetPlayer(int place);

  bool IsMaster() const { return master_; }
  EventHandler* GetProxy() const { return proxy_; }

 private:
  int HandleGameMessage(Msg& event);
  void broadcast(Msg& event);

  bool master_ = false;
  bool attached_ = false;
  bool active_ = false;
  int place_ = -1;
  EventHandler* proxy_ = nullptr;
};
