/*
 * Takes the client into a game room and out again as a state machine run by one master object,
 * while proxies share its state through gShared and pass its broadcasts to their owners. Each
 * message is first offered to handleRequest; only the master goes on to the state switch. IRC text
 * is parsed into a game message that the master posts to itself, where it moves the state or is
 * passed on. Connect has to build the IRC client, timer and player database before ET_Start, and a
 * step out of order or overdue raises ERR_GAME_SERVER_LOST.
 */
#include "game/net/GameProtocol.h"
#include "game/net/ProxyStartStop.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "duvo/core/EventArgs.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xNoCaseNames.h"
#include "duvo/core/xText.h"
#include "duvo/core/xTimerService.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/IrcClient.h"
#include "game/net/PlayerDBService.h"
#include "game/net/WordFilter.h"

namespace {
GameProtocolShared gShared;

// Returns the source text itself, uncut; the buffer, when given, gets a copy cut to its size.
const char* copyOut(const char* text, char* buffer, int size) {
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return text;
}
}  // namespace

GameProtocolShared& ProtocolShared() { return gShared; }

// Creating the master only registers it; the IRC client, timer and player database wait for
// Connect.
GameProtocol::GameProtocol(EventHandler* parent, bool master) : EventHandler(parent), master_(master) {
  if (master_) {
    gShared.master = this;
    PlayerDBService::SetProtocol(this);
    active_ = true;
  } else {
    addProxy();
  }
}

GameProtocol::~GameProtocol() {
  // Connect does nothing for a proxy, so its place, not connected_, tells that it still has to
  // leave the table.
  if (connected_ || (!master_ && place_ >= 0)) Disconnect();
  // A master registered later keeps its registration.
  if (master_ && gShared.master == this) {
    gShared.master = nullptr;
    PlayerDBService::SetProtocol(nullptr);
  }
}

void GameProtocol::addProxy() {
  for (int i = 0; i < kMaxProxies; ++i) {
    if (!gShared.proxies[i]) {
      gShared.proxies[i] = this;
      place_ = i;
      // One past the highest place in use. Places below it may be empty after a proxy has left,
      // and the lowest empty one is filled first.
      gShared.proxiesEnd = std::max(gShared.proxiesEnd, i + 1);
      return;
    }
  }
}

void GameProtocol::removeProxy() {
  // The place is emptied, not closed up: the other proxies keep their place_, and a broadcast
  // under way keeps its index. The end then drops past every empty place at the tail.
  if (place_ >= 0 && gShared.proxies[place_] == this) gShared.proxies[place_] = nullptr;
  place_ = -1;
  while (gShared.proxiesEnd > 0 && !gShared.proxies[gShared.proxiesEnd - 1]) --gShared.proxiesEnd;
}

int GameProtocol::CountProxies() const {
  int n = 0;
  for (GameProtocol* p : gShared.proxies) n += p != nullptr;
  return n;
}

void GameProtocol::Connect() {
  if (!master_) return;
  IrcLoginRecord login = {};
  std::snprintf(login.serverName, sizeof login.serverName, "UnknownServer");
  login.port = 0;
  std::snprintf(login.userName, sizeof login.userName, "UnknownUser");
  std::snprintf(login.realName, sizeof login.realName, "UnknownReal");
  std::snprintf(login.channelName, sizeof login.channelName, "UnknownChannel");
  gShared.irc = new IrcClient(this);
  gShared.irc->Open(login);
  gShared.timer = new xTimerService(this);
  gShared.playerDB = new PlayerDBService(this, false);
  gShared.state = kIdle;
  gShared.loggedOn = false;
  gShared.gameJoined = false;
  gShared.stopPending = false;
  // The private-chat flag keeps what the last logon said: it is set at load.
  gShared.room.Clear();
  std::snprintf(gShared.category, sizeof gShared.category, "%s", kUnknownCategory);
  std::snprintf(gShared.acronym, sizeof gShared.acronym, "%s", kUnknownAcronym);
  gShared.roundNumber = 0;
  gShared.gameValue = -1;
  gShared.faceoffPlayer = gShared.faceoffValue = 0;
  gShared.hasFaceoffNames = false;
  gShared.roundTime = gShared.phaseTime = 0;
  gShared.phaseStart = xGetMilliseconds();
  connected_ = true;
}

// The master deletes its services in the reverse order of Connect and nulls each pointer, which
// setTimer, clearTimer and postToIrc test before use. A proxy only gives up its place; the shared
// services stay.
void GameProtocol::Disconnect() {
  if (master_) {
    gShared.hasFaceoffNames = false;
    gShared.faceoffName1.clear();
    gShared.faceoffName2.clear();
    delete gShared.playerDB;
    gShared.playerDB = nullptr;
    delete gShared.timer;
    gShared.timer = nullptr;
    delete gShared.irc;
    gShared.irc = nullptr;
    gShared.state = kIdle;
  } else {
    removeProxy();
  }
  connected_ = false;
}

GameProtocol* GameProtocol::GetMaster() { return gShared.master; }
GameProtocol::State GameProtocol::GetState() const { return static_cast<State>(gShared.state); }
bool GameProtocol::IsLoggedOn() const { return gShared.loggedOn; }
bool GameProtocol::IsGameJoined() const { return gShared.gameJoined; }
IrcClient* GameProtocol::GetIrcClient() const { return gShared.irc; }
PlayerDBService* GameProtocol::GetPlayerDB() const { return gShared.playerDB; }
const GameRoomRecord& GameProtocol::GetRoom() const { return gShared.room; }

const char* GameProtocol::GetOwnNick(char* buffer, int size) const {
  return copyOut(gShared.irc ? gShared.irc->GetNick() : "", buffer, size);
}

// The new proxy has the owner as its parent, which is where Broadcast delivers.
EventHandler* GameProtocol::MakeListener(EventHandler* owner) { return new GameProtocol(owner, false); }

const char* GameProtocol::OwnNick() const { return GetOwnNick(); }
const char* GameProtocol::GetBotNick(char* buffer, int size) const { return copyOut(gShared.room.botNick, buffer, size); }
const char* GameProtocol::GetRoomName(char* buffer, int size) const {
  return copyOut(gShared.room.roomName, buffer, size);
}
const char* GameProtocol::GetCategory(char* buffer, int size) const { return copyOut(gShared.category, buffer, size); }
const char* GameProtocol::GetAcronym(char* buffer, int size) const { return copyOut(gShared.acronym, buffer, size); }
uint16_t GameProtocol::GetRoundNumber() const { return gShared.roundNumber; }
int16_t GameProtocol::PrivateChatAllowed() const { return gShared.privateChat; }
int16_t GameProtocol::IsFaceoffPlayer() const { return gShared.faceoffPlayer; }
int16_t GameProtocol::GetFaceoffValue() const { return gShared.faceoffValue; }
int16_t GameProtocol::IsLanguageFilterOn() const { return gShared.room.languageFilter; }

const char* GameProtocol::FaceOffPlayerName(int which) {
  if (!gShared.hasFaceoffNames) return nullptr;
  if (which == 1) return gShared.faceoffName1.c_str();
  if (which == 2) return gShared.faceoffName2.c_str();
  return nullptr;
}

// Both lengths share the one phaseStart clock, so setting either restarts the elapsed time for
// both countdowns.
void GameProtocol::SetRoundTime(uint32_t ms) {
  gShared.roundTime = ms;
  gShared.phaseStart = xGetMilliseconds();
}

void GameProtocol::SetPhaseTime(uint32_t ms) {
  gShared.phaseTime = ms;
  gShared.phaseStart = xGetMilliseconds();
}

// Unsigned subtraction stays right when the millisecond counter wraps once between the two
// readings.
uint32_t GameProtocol::GetRoundElapsed() const { return xGetMilliseconds() - gShared.phaseStart; }

// With a round of 60000 ms and 20000 elapsed this gives 40000, or 39000 with the lead. It never
// falls below 1000, even when the round is over or no round time is set.
uint32_t GameProtocol::GetRoundTimeLeft(bool lead) const {
  uint32_t elapsed = GetRoundElapsed() + (lead ? 1000 : 0);
  if (elapsed + 1000 < gShared.roundTime) return gShared.roundTime - elapsed;
  return 1000;
}

uint32_t GameProtocol::GetPhaseTimeLeft(bool lead) const {
  // The phase is the last part of the round, so it ends with the round (less
  // the lead). Before it begins the time left reaches past its own length: a
  // countdown started then must still run out when the bot ends the phase,
  // not a phase-length after it was started (which cut a 30 s vote to 15 s).
  // Signed arithmetic: a phase as long as the round (or longer) would make
  // the start of the phase part negative and the unsigned result wrap.
  int64_t begin = static_cast<int64_t>(gShared.roundTime) - gShared.phaseTime - (lead ? 3000 : 2000);
  if (begin < 0) begin = 0;
  // For a 60000 ms round with a 30000 ms phase and no lead, begin is 28000. At 15000 elapsed 43000
  // is left, and from 57000 on the result stays at 1000.
  const int64_t left = begin + gShared.phaseTime - static_cast<int64_t>(GetRoundElapsed());
  return left > 1000 ? static_cast<uint32_t>(left) : 1000;
}

// Turns each double quote into two apostrophes and cuts the text to the buffer. A pair is never
// split: it needs two bytes plus the terminator. With size 4, the text a"b gives a and two
// apostrophes, and the b is dropped.
void GameProtocol::EscapeQuotes(const char* text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  int used = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    int left = size - used;
    if (*p == '"') {
      if (left < 3) break;
      buffer[used++] = '\'';
      buffer[used++] = '\'';
    } else {
      if (left < 2) break;
      buffer[used++] = *p;
    }
  }
  buffer[used] = '\0';
}

// Needs exactly one word for each letter of the acronym, in order and regardless of case: for CAT,
// the words CATS, ARE, TINY match, while CATS, TINY fails on the count.
bool GameProtocol::AnswerMatchesAcronym(const char* text) const {
  char escaped[513];
  EscapeQuotes(text, escaped, sizeof escaped);
  for (char* p = escaped; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  WordTokenizer words;
  int count = words.Tokenize(escaped, WordTokenizer::kMaxLine);
  const char* acronym = gShared.acronym;
  if (count != static_cast<int>(std::strlen(acronym))) return false;
  for (int i = 0; i < count; ++i) {
    const char* word = words.GetWord(i);
    // Leading punctuation is skipped, so a quoted word is matched by its first letter. A word
    // without letters is compared by its first character.
    const char* p = word;
    while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
    if (!*p) p = word;
    if (*p != std::toupper(static_cast<unsigned char>(acronym[i]))) return false;
    if (std::strlen(p) == 1 && *p != 'I' && *p != 'A') return false;
  }
  return true;
}

// With the room's filter off, the result is 1 and the buffer is emptied without consulting the
// word list.
int GameProtocol::FindBadWord(const char* text, char* buffer, int size) const {
  if (!gShared.room.languageFilter) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 1;
  }
  return WordFilter::CheckSentence(text, buffer, size);
}

int32_t GameProtocol::ListKind(std::string_view word) {
  static constexpr xNoCaseNames<int32_t, 9> kNames({
      {"answer", LIST_ANSWER},
      {"score", LIST_SCORE},
      {"category", LIST_CATEGORY},
      {"player", LIST_PLAYER},
      {"vote_count", LIST_VOTE_COUNT},
      {"faceoff_score", LIST_FACEOFF_SCORE},
      {"faceoff_summary", LIST_FACEOFF_SUMMARY},
      {"bot", LIST_BOT},
      {"voted_for", LIST_VOTED_FOR},
  });
  return kNames.Find(word, LIST_NONE);
}

int32_t GameProtocol::ListKind(const char* word) {
  // Measured no further than a name may be long: a longer word is none.
  return ListKind(std::string_view(word, strnlen(word, kNoCaseNameLongest + 1)));
}

int GameProtocol::PostEventCode(EventHandler* target, int32_t code) {
  Msg m(code);
  return PostEvent(target, m);
}

int GameProtocol::PostEvent(EventHandler* target, Msg& event) {
  // An inactive proxy drops what is meant for its owner, so Broadcast need not check for activity.
  // Its posts to other targets still go out.
  if (!master_ && !active_ && target == GetParent()) return 0;
  return EventHandler::PostEvent(target, event);
}

void GameProtocol::Broadcast(Msg& event) {
  if (event.GetCode() == 0) return;
  // By place, the end read afresh: an owner may start or end proxies meanwhile.
  for (int i = 0; i < gShared.proxiesEnd; ++i)
    if (GameProtocol* p = gShared.proxies[i]) p->PostEvent(p->GetParent(), event);
}

void GameProtocol::BroadcastCode(int32_t code) {
  Msg m(code);
  Broadcast(m);
}

// All steps share timer 0, so a new deadline replaces the last one. If it runs out,
// ET_TimerExpired raises the error.
void GameProtocol::setTimer(uint32_t ms) {
  if (!gShared.timer) return;
  gShared.timer->Clear(0);
  gShared.timer->Set(0, ms, 0);
}

void GameProtocol::clearTimer() {
  if (gShared.timer) gShared.timer->Clear(0);
}

void GameProtocol::postToIrc(Msg& event) {
  // Calls the base class directly, past this class's own check for inactive proxies. Without a
  // client the event is dropped.
  if (gShared.irc) EventHandler::PostEvent(gShared.irc, event);
}

void GameProtocol::whisper(const char* text) {
  Msg m = EventArgs::MakeIrcWhisper(gShared.room.botNick, text);
  postToIrc(m);
}

void GameProtocol::say(const char* text) {
  Msg m = EventArgs::MakeIrcSay(text);
  postToIrc(m);
}

int GameProtocol::HandleEvent(Msg& event) {
  // A proxy's start and stop are tried here with its own active_ flag; when handled they do not
  // reach the shared state machine.
  if (!master_ && HandleProxyStartStop(*this, event, active_)) return 1;
  return HandleMessage(event);
}

// Returns 1 for a handled message and 0 otherwise. Starting runs from kIdle through kStarting to
// kReady. A visit to a room runs through kJoining, kJoined, kLogonSent, kLoggedOn, kLogoffSent and
// kParting back to kReady; kJoining and kLogoffSent are not set in this switch. Stopping runs
// through kStopping to kIdle.
int GameProtocol::HandleMessage(Msg& event) {
  GameProtocol* self = gShared.master;
  if (handleRequest(event)) return 1;
  if (!master_ || !self) return 0;  // a proxy only passes requests on
  const int32_t code = event.GetCode();
  // The second test keeps a message without a sender from passing as IRC's while there is no
  // client.
  const bool fromIrc = event.GetSender() == gShared.irc && gShared.irc;
  auto raise = [] { return xThrow(ERR_GAME_SERVER_LOST); };
  switch (code) {
    case ET_Start:
      if (gShared.state != kIdle) return raise();
      gShared.state = kStarting;
      // The client gets the same event and has kStepTimeoutMs to answer with ET_Started.
      postToIrc(event);
      if (gShared.playerDB) EventHandler::PostEventCode(gShared.playerDB, ET_Start);
      setTimer(kStepTimeoutMs);
      return 1;
    case ET_Started:
      // Only the IRC client's answer completes the step; the same code from another sender is left
      // unhandled.
      if (!fromIrc) return 0;
      if (gShared.state != kStarting) return raise();
      clearTimer();
      gShared.state = kReady;
      EventHandler::PostEventCode(GetParent(), ET_Started);
      return 1;
    case ET_Stop:
      if (gShared.loggedOn) {
        // The room has to be left first. ET_LeftGameRoom finds this flag and posts ET_Stop again,
        // which then takes the other branch because loggedOn is false.
        gShared.stopPending = true;
        EventHandler::PostEventCode(this, ET_Logoff);
      } else {
        gShared.state = kStopping;
        postToIrc(event);
        if (gShared.playerDB) EventHandler::PostEventCode(gShared.playerDB, ET_Stop);
        setTimer(kStepTimeoutMs);
      }
      return 1;
    case ET_Stopped:
      if (!fromIrc) return 0;
      if (gShared.state != kStopping) return raise();
      clearTimer();
      gShared.state = kIdle;
      EventHandler::PostEventCode(GetParent(), ET_Stopped);
      return 1;
    case ET_TimerExpired:
      return raise();
    case ET_IrcEvent:
      HandleIrcEvent(event);
      return 1;
    case ET_IrcJoined:
      // An answer to a step that was under way when the stop came is swallowed; it would otherwise
      // raise as out of order. The cases below do the same.
      if (gShared.state == kStopping) return 1;
      if (gShared.state != kJoining) return raise();
      // Being in the channel is not enough: the logon challenge, ET_LogonNow, must follow within
      // its own time limit.
      setTimer(kLogonChallengeTimeoutMs);
      gShared.state = kJoined;
      return 1;
    case ET_LogonNow: {
      if (gShared.state == kStopping) return 1;
      if (gShared.state != kJoined) return raise();
      setTimer(kStepTimeoutMs);
      gShared.state = kLogonSent;
      // The reply is built from the number that came with the challenge and whispered to the bot.
      whisper(FormatLogon(static_cast<uint32_t>(event.GetParamLong(0))).c_str());
      return 1;
    }
    case ET_LogonAccepted: {
      if (gShared.state == kStopping) return 1;
      if (gShared.state != kLogonSent) return raise();
      clearTimer();
      gShared.state = kLoggedOn;
      gShared.loggedOn = true;
      gShared.privateChat = event.GetParamShort(3);
      gShared.logonNumber = event.GetParamULong(2);
      // The player's own entry is added before the parent and the proxies are told, so they can
      // find it when the news arrives.
      PlayerDBService::AddPlayer(GetOwnNick(), 0, GetGameClientServices()->GetNickname());
      EventHandler::PostEventCode(GetParent(), ET_LogOntoGameRoomDone);
      BroadcastCode(ET_LogOntoGameRoomDone);
      return 1;
    }
    case ET_IrcParted:
      if (gShared.state == kStopping) return 1;
      if (gShared.state != kParting) return raise();
      clearTimer();
      gShared.state = kReady;
      EventHandler::PostEventCode(GetParent(), ET_LeftGameRoom);
      BroadcastCode(ET_LeftGameRoom);
      return 1;
    case ET_LeftGameRoom:
      // Here the code confirms the logoff. The parent is sent the same code only later, once
      // ET_IrcParted tells that the channel is left.
      if (gShared.state != kLogoffSent) return raise();
      setTimer(kStepTimeoutMs);
      gShared.loggedOn = false;
      PlayerDBService::Clear();
      // On the way to a stop the channel is not parted separately; the state stays kLogoffSent
      // until ET_Stop changes it.
      if (gShared.stopPending) {
        gShared.stopPending = false;
        EventHandler::PostEventCode(this, ET_Stop);
      } else {
        gShared.state = kParting;
        EventHandler::PostEventCode(gShared.irc, ET_IrcPart);
      }
      return 1;
    case ET_ChatLine:
      // Chat goes to the proxies' owners only, not to the master's parent.
      Broadcast(event);
      return 1;
    default:
      // What the master posted to itself, such as a parsed game message with no case above, goes
      // to the proxies and the parent. From other senders it counts as unhandled.
      if (event.GetSender() == this) {
        Broadcast(event);
        EventHandler::PostEvent(GetParent(), event);
        return 1;
      }
      return 0;
  }
}

// Text from a person or the channel may become a game message; of the other kinds, only the bot's
// departure matters, since the game cannot go on without it.
void GameProtocol::HandleIrcEvent(Msg& event) {
  const int16_t kind = EventArgs::IrcEventKindOf(event);
  const char* sender = event.GetParamText(0);
  const char* bot = gShared.room.botNick;
  if (kind == EventArgs::IRC_PRIVATE || kind == EventArgs::IRC_CHANNEL_TEXT) {
    // Built where this object's queue keeps it: a game message is posted here.
    PostSlot slot(this);
    Msg& out = slot.message();
    // Nothing is posted when the parser finds no game message in the text.
    if (parseIntoEmpty(event.GetParamText(2), sender, kind == EventArgs::IRC_CHANNEL_TEXT, out))
      EventHandler::PostEvent(this, out);
    return;
  }
  // Without a known bot, nobody's departure can mean the loss of the game.
  if (bot[0] == '\0') return;
  // Whoever parts or quits is the sender, but a kick names the one removed in parameter 2. Nicks
  // are compared without regard to case.
  if ((kind == EventArgs::IRC_PART || kind == EventArgs::IRC_QUIT) && strcasecmp(sender, bot) == 0)
    xThrow(ERR_GAME_SERVER_LOST);
  else if (kind == EventArgs::IRC_KICK && strcasecmp(event.GetParamText(2), bot) == 0)
    xThrow(ERR_GAME_SERVER_LOST);
}
