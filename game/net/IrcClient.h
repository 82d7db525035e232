#pragma once
// The game's IRC client: registers with one server, joins and parts one
// channel at a time, sends channel and private texts, and turns received
// lines into ET_IrcEvent messages for its parent (the protocol master).
// Requests that need another state are requeued behind the step that leads
// there, so a join from a channel on another server runs part, quit,
// connect, registration and join. Game thread only. Where it differs from
// the original client on purpose (replies about one target, chat pacing, cut
// answers, the escaped logon name) is listed in game/DEPARTURES.md.

#include <cstdint>
#include <memory>

#include "duvo/core/EventHandler.h"
#include "game/net/ChatPacer.h"
#include "game/net/IrcLineConnection.h"
#include "game/net/IrcLoginRecord.h"

class xTimerService;

class IrcClient final : public EventHandler {
 public:
  enum State : int32_t {
    kIdle = 1,
    kStopped = 3,
    kRegistering = 4,
    kRegistered = 5,
    kQuitting = 6,
    kJoining = 7,
    kInChannel = 8,
    kParting = 9,
  };
  static constexpr uint32_t kTransitionTimeoutMs = 60000;
  // How long a client given up waits for the server to end the link after
  // its QUIT (a server on loopback takes a few milliseconds).
  static constexpr uint32_t kQuitLingerMs = 1000;
  // The server's reply "nickname in use", and how many other nicknames the
  // registration tries before it gives up.
  static constexpr int32_t kNickInUse = 433;
  static constexpr int kNickVariants = 8;
  // Room kept in the parent's queue for its own traffic when lines arrive in
  // a burst.
  static constexpr int32_t kParentQueueReserve = 20;

  explicit IrcClient(EventHandler* parent);
  ~IrcClient() override;

  // The poll: pending socket errors, the queue (unless busy), connection
  // changes, then the received lines.
  void execute() override;
  int HandleEvent(Msg& event) override;
  int ReceiveEvent(Msg& event) override;

  // State 3; makes the connection and the timer; an empty nickname becomes
  // the default nickname.
  virtual void Open(const IrcLoginRecord& login);
  // The nickname; copied into `buffer` (cut to size - 1) when one is given.
  virtual const char* GetNick(char* buffer = nullptr, int size = 0);
  virtual bool IsBusy() const;
  // "ip" + the local IPv4 address as one number, at most 12 characters.
  static const char* MakeDefaultNick(char* buffer, int size);

  State GetState() const { return state_; }
  IrcLineConnection* GetConnection() { return connection_.get(); }
  const IrcLoginRecord& GetLogin() const { return login_; }

 private:
  int HandleMessage(Msg& event);
  void requeue(const Msg& event, const Msg& step);
  void armTimer();
  void clearTimer();
  void readLines();
  // Chat lines (to prefix + target: "#" and the channel, or "" and a
  // nickname) go through the pacer.
  void sendChat(const char* prefix, const char* target, const char* text);
  void flushChat();
  bool sameServer(const Msg& event) const;
  bool isOwnNick(const char* nick) const;
  // Registration's answer to "nickname in use": the next of the nickname's
  // variants sent, or false once they are all taken.
  bool tryAnotherNick();

  IrcLoginRecord login_ = {};
  // The nickname as opened, and how many of its variants were tried since:
  // members who share an address (one household, or one machine) share the
  // default nickname too.
  char openedNick_[sizeof login_.nickname] = {};
  int nickVariant_ = 0;
  std::unique_ptr<IrcLineConnection> connection_;
  xTimerService* timer_ = nullptr;
  State state_ = kStopped;
  int16_t lastConnected_ = 0;
  bool timedOut_ = false;
  ChatPacer chat_;
};
