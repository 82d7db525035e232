#pragma once
// What the player table needs of the game protocol, which implements it: the
// table's own listener on the protocol's broadcasts, and the player's own
// nickname, which the table never lists from the bot's player commands.
// Declared here so that the table does not include the protocol that keeps
// an instance of it; the master protocol registers itself with the table
// while it lives (PlayerDBService::SetProtocol).

class EventHandler;

class PlayerDBProtocol {
 public:
  // A listener of the owner's: it hands the protocol's broadcasts to the
  // owner once started. The owner deletes it.
  virtual EventHandler* MakeListener(EventHandler* owner) = 0;
  // The nickname the IRC server gave this player; "" before it has one.
  virtual const char* OwnNick() const = 0;

 protected:
  ~PlayerDBProtocol() = default;
};
