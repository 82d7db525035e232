#pragma once
// The game protocol over IRC: one master (made by the game client) owns the
// IRC client, the protocol state and a shared one-shot timer, parses the
// room bot's commands into game messages and broadcasts them; proxies (at
// most 20, one per screen or service that needs the protocol) register with
// the master, pass their owner's requests on and hand the broadcasts to
// their owner while the owner has started them. Game thread only: the shared
// data is plain global state.

#include <cstdint>
#include <string>
#include <string_view>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "game/net/GameListKind.h"
#include "game/net/GameRoomRecord.h"
#include "game/net/PlayerDBProtocol.h"

class IrcClient;
class PlayerDBService;
class WordTokenizer;
class xTimerService;

// Texts of the game's string table the protocol uses.
constexpr const char* kGeneralCategoryText = "General Zantor";  // string 54
constexpr const char* kDeadRoomText = "DEAD";                   // string 88

class GameProtocol final : public EventHandler, public PlayerDBProtocol {
 public:
  enum State : int32_t {
    kStopping = 0,
    kIdle = 1,
    kStarting = 2,
    kReady = 3,
    kJoining = 4,
    kJoined = 5,
    kLogonSent = 6,
    kLoggedOn = 7,
    kLogoffSent = 8,
    kParting = 9,
    kPlaying = 10,
  };
  static constexpr int kMaxProxies = 20;
  static constexpr uint32_t kStepTimeoutMs = 70000;
  static constexpr uint32_t kLogonChallengeTimeoutMs = 30000;
  static constexpr int kMaxCommand = 512;
  // Longest host name a server may put in the relay prefix of our lines.
  static constexpr int kRelayHostReserve = 63;

  GameProtocol(EventHandler* parent, bool master);
  ~GameProtocol() override;

  virtual void Connect();
  virtual void Disconnect();

  int HandleEvent(Msg& event) override;  // HandleProxyMessage
  int PostEventCode(EventHandler* target, int32_t code) override;
  int PostEvent(EventHandler* target, Msg& event) override;  // Send

  void Broadcast(Msg& event);
  void BroadcastCode(int32_t code);
  int CountProxies() const;

  // The player table's needs: a proxy as its listener, the own nickname.
  EventHandler* MakeListener(EventHandler* owner) override;
  const char* OwnNick() const override;

  // Queries on the shared data, usable on any instance.
  static GameProtocol* GetMaster();
  const char* GetOwnNick(char* buffer = nullptr, int size = 0) const;
  const char* GetBotNick(char* buffer = nullptr, int size = 0) const;
  const char* GetRoomName(char* buffer = nullptr, int size = 0) const;
  const char* GetCategory(char* buffer = nullptr, int size = 0) const;
  const char* GetAcronym(char* buffer = nullptr, int size = 0) const;
  uint16_t GetRoundNumber() const;
  int16_t PrivateChatAllowed() const;
  int16_t IsFaceoffPlayer() const;
  int16_t GetFaceoffValue() const;
  static const char* FaceOffPlayerName(int which);
  int16_t IsLanguageFilterOn() const;
  void SetRoundTime(uint32_t ms);
  void SetPhaseTime(uint32_t ms);
  uint32_t GetRoundElapsed() const;
  uint32_t GetRoundTimeLeft(bool lead) const;
  uint32_t GetPhaseTimeLeft(bool lead) const;
  bool AnswerMatchesAcronym(const char* text) const;
  // 1 when the text passes the room's filter, else 0 with the word in buffer.
  int FindBadWord(const char* text, char* buffer, int size) const;
  static void EscapeQuotes(const char* text, char* buffer, int size);
  static int32_t ListKind(const char* word);
  static int32_t ListKind(std::string_view word);

  // The bot's command to a game message; true when accepted now.
  bool ParseCommand(const char* text, const char* sender, bool isPublic, Msg& out);

  // Inspection.
  State GetState() const;
  bool IsMaster() const { return master_; }
  bool IsLoggedOn() const;
  bool IsGameJoined() const;
  IrcClient* GetIrcClient() const;
  PlayerDBService* GetPlayerDB() const;
  const GameRoomRecord& GetRoom() const;

 private:
  int HandleMessage(Msg& event);
  void HandleIrcEvent(Msg& event);
  bool handleRequest(Msg& event);  // the commands the client sends
  void whisper(const char* text);
  void say(const char* text);
  void postToIrc(Msg& event);
  void setTimer(uint32_t ms);
  void clearTimer();
  void addProxy();
  void removeProxy();
  // ParseCommand into a message known to be empty (a PostSlot's).
  bool parseIntoEmpty(const char* text, const char* sender, bool isPublic, Msg& out);
  bool parseBeforeJoined(const WordTokenizer& w, Msg& out);
  bool parseAfterJoined(const WordTokenizer& w, const char* sender, bool isPublic, Msg& out);
  bool parseListItem(const WordTokenizer& w, bool joined, Msg& out);
  void fillRoomEntry(const WordTokenizer& w, int first, bool withSpecialInterest, RoomListEntry* entry);
  bool parseCurrentState(const WordTokenizer& w, Msg& out);
  xString FormatLogon(uint32_t challenge) const;
  xString quotedCommand(const char* head, const char* text, const char* target) const;

  bool master_ = false;
  bool active_ = false;
  bool connected_ = false;
  int place_ = -1;
};
