// The text commands of the game protocol, both ways: the bot's commands
// parsed into game messages, and the client's requests formatted as commands.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "duvo/core/EventArgs.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xNoCaseNames.h"
#include "duvo/core/xText.h"
#include "game/core/GameClientServices.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/IrcClient.h"
#include "game/net/LogonChallengeResponse.h"
#include "game/net/PlayerDBService.h"

namespace {

// Turns the room bot's text lines into game messages and the client's requests into command lines.
// A line enters through ParseCommand, is split into words, and goes to one of two parsers
// depending on whether the shared data says the game is joined; current_state is the line that
// switches from the first to the second. In the other direction handleRequest checks the shared
// protocol state, formats a command and sends it through IRC. Both directions work on this one
// shared record, so a round number, acronym or room stored while parsing is what later queries and
// requests on any instance see.
GameProtocolShared& gShared = ProtocolShared();

bool is(const char* word, const char* name) { return xSameTextNoCase(word, name); }

// A word that opens with at most 18 decimal digits: their value, as the C
// library's conversions read it (they stop at the first other character).
// The bot's numbers are such words, and the library's locale, blank and sign
// handling cost more than the rest of a command; other words go to it.
bool leadingDigits(const char* word, uint64_t* value) {
  constexpr int kMostDigits = 18;  // no overflow below 10^18
  uint64_t v = 0;
  int digits = 0;
  for (; *word >= '0' && *word <= '9'; ++word) {
    // Leading zeros count as digits too. A nineteenth digit gives up without writing the value, so
    // callers must test the result before using it.
    if (++digits > kMostDigits) return false;
    v = v * 10 + static_cast<uint64_t>(*word - '0');
  }
  *value = v;
  // An empty word or one that opens with a sign has no digits and returns false: "12abc" gives 12
  // here, while "-5" is left to the library, which reads -5.
  return digits > 0;
}

// The value is narrowed to 32 bits without a range check, and a word that is no number reads as 0,
// so a malformed number does not make a command fail.
int32_t num(const WordTokenizer& w, int i) {
  uint64_t value;
  const char* word = w.GetWord(i);
  return leadingDigits(word, &value) ? static_cast<int32_t>(value) : static_cast<int32_t>(std::atol(word));
}
// Same reading as num for times and other unsigned values: "4294967295" stays 4294967295 here,
// where num would turn it into -1.
uint32_t unum(const WordTokenizer& w, int i) {
  uint64_t value;
  const char* word = w.GetWord(i);
  return leadingDigits(word, &value) ? static_cast<uint32_t>(value)
                                     : static_cast<uint32_t>(std::strtoul(word, nullptr, 10));
}

// Word i with its length known from the split: as a view, and as a text slot.
std::string_view wordView(const WordTokenizer& w, int i) { return std::string_view(w.GetWord(i), w.GetWordLength(i)); }
void setWord(Msg& out, int slot, const WordTokenizer& w, int i) { out.SetParamText(slot, w.GetWord(i), w.GetWordLength(i)); }

// At most 63 characters and the terminator.
void copy64(char* field, const char* text) {
  const size_t n = strnlen(text, 63);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

struct StateName {
  const char* name;
  int32_t state;
};
// Maps the phase word of a current_state line to the number sent with ET_CurrentState. The numbers
// are not continuous (20 has no name here), so they must not be derived from the position in the
// table.
constexpr StateName kStateNames[] = {
    {"prestart_game", 11},         {"start_game", 12},          {"start_comp_round", 13},
    {"start_voting_round", 14},    {"start_scores", 15},        {"start_categories", 16},
    {"start_faceoff_wait", 17},    {"start_faceoff", 18},       {"start_rules", 19},
    {"start_faceoff_comp_round", 21}, {"start_faceoff_voting_round", 22}, {"start_face_scores", 23},
    {"start_final_scores", 24},
};

// The command words of the bot that the joined room reads, looked up once a
// line among the names of their length: a chain of text comparisons reached
// the most common one, list_item, only after seventeen others.
enum class BotCommand {
  kNone,
  kChat,
  kStartGame,
  kStartCompRound,
  kStartVotingRound,
  kStartCategories,
  kStartFaceoffCompRound,
  kStartFaceoffVotingRound,
  kStartScores,
  kStartFaceoffWait,
  kStartFaceoff,
  kStartRules,
  kStartFaceScores,
  kStartFinalScores,
  kStartFaceoffSummary,
  kAnswerReceived,
  kStartList,
  kEndList,
  kListItem,
  kPlayer,
  kCommand,
};

// A word missing from the table gives kNone, which parseAfterJoined refuses. A new command needs
// an enumerator, a row here and a higher count than 20 in the table's type.
BotCommand BotCommandOf(std::string_view word) {
  static constexpr xNoCaseNames<BotCommand, 20> kNames({
      {"chat", BotCommand::kChat},
      {"start_game", BotCommand::kStartGame},
      {"start_comp_round", BotCommand::kStartCompRound},
      {"start_voting_round", BotCommand::kStartVotingRound},
      {"start_categories", BotCommand::kStartCategories},
      {"start_faceoff_comp_round", BotCommand::kStartFaceoffCompRound},
      {"start_faceoff_voting_round", BotCommand::kStartFaceoffVotingRound},
      {"start_scores", BotCommand::kStartScores},
      {"start_faceoff_wait", BotCommand::kStartFaceoffWait},
      {"start_faceoff", BotCommand::kStartFaceoff},
      {"start_rules", BotCommand::kStartRules},
      {"start_face_scores", BotCommand::kStartFaceScores},
      {"start_final_scores", BotCommand::kStartFinalScores},
      {"start_faceoff_summary", BotCommand::kStartFaceoffSummary},
      {"answer_received", BotCommand::kAnswerReceived},
      {"start_list", BotCommand::kStartList},
      {"end_list", BotCommand::kEndList},
      {"list_item", BotCommand::kListItem},
      {"player", BotCommand::kPlayer},
      {"command", BotCommand::kCommand},
  });
  return kNames.Find(word, BotCommand::kNone);
}

}  // namespace

// Reads consecutive words starting at index first: 14 of them with the special interest word, 13
// without. A list_item line starts at word 3 and so uses words 3 to 16; player_found starts at 2
// and uses 2 to 14.
void GameProtocol::fillRoomEntry(const WordTokenizer& w, int first, bool withSpecialInterest, RoomListEntry* e) {
  e->Clear();
  CopyRoomText(e->roomName, w.GetWord(first));
  CopyRoomText(e->roomPassword, w.GetWord(first + 1));
  CopyRoomText(e->serverName, w.GetWord(first + 2));
  e->port = static_cast<uint16_t>(num(w, first + 3));
  CopyRoomText(e->serverPassword, w.GetWord(first + 4));
  CopyRoomText(e->channelName, w.GetWord(first + 5));
  CopyRoomText(e->channelPassword, w.GetWord(first + 6));
  CopyRoomText(e->botNick, w.GetWord(first + 7));
  e->languageFilter = static_cast<int16_t>(num(w, first + 8));
  CopyRoomText(e->modeText, w.GetWord(first + 9));
  e->players = num(w, first + 10);
  e->highScore = num(w, first + 11);
  e->choosingRoom = static_cast<int16_t>(num(w, first + 12));
  // Without this word the field keeps the value Clear gave it.
  if (withSpecialInterest) e->specialInterest = static_cast<int16_t>(num(w, first + 13));
}

// From parameter 1 on, parameter n comes from word n + 1, so a score item puts words 3, 4 and 5
// into parameters 2, 3 and 4. Code, kind and word 2 are stored before the kind is checked, so on a
// false result the message is already partly filled and must not be used.
bool GameProtocol::parseListItem(const WordTokenizer& w, bool joined, Msg& out) {
  int32_t kind = ListKind(wordView(w, 1));
  out.SetCode(ET_ListItem);
  out.SetParamLong(0, kind);
  out.SetParamUShort(1, static_cast<uint16_t>(num(w, 2)));
  switch (kind) {
    case LIST_PLAYER:
      setWord(out, 2, w, 3);
      out.SetParamShort(3, static_cast<int16_t>(num(w, 4)));
      setWord(out, 4, w, 5);
      return true;
    case LIST_BOT: {
      // Room entries belong to the time before the game is joined; player items are accepted both
      // before and after.
      if (joined) return false;
      RoomListEntry entry;
      fillRoomEntry(w, 3, true, &entry);
      out.SetParamBlock(2, &entry, sizeof entry);
      return true;
    }
    default:
      break;
  }
  // The kinds below make sense only inside a game, so before joining they are refused like unknown
  // ones.
  if (!joined) return false;
  switch (kind) {
    case LIST_ANSWER:
    case LIST_VOTED_FOR:
      setWord(out, 2, w, 3);
      setWord(out, 3, w, 4);
      return true;
    case LIST_SCORE:
      setWord(out, 2, w, 3);
      out.SetParamShort(3, static_cast<int16_t>(num(w, 4)));
      out.SetParamULong(4, unum(w, 5));
      return true;
    case LIST_CATEGORY:
      setWord(out, 2, w, 3);
      return true;
    case LIST_VOTE_COUNT:
      setWord(out, 2, w, 3);
      out.SetParamShort(3, static_cast<int16_t>(num(w, 4)));
      out.SetParamShort(4, static_cast<int16_t>(num(w, 5)));
      out.SetParamShort(5, static_cast<int16_t>(num(w, 6)));
      return true;
    case LIST_FACEOFF_SCORE:
      setWord(out, 2, w, 3);
      out.SetParamShort(3, static_cast<int16_t>(num(w, 4)));
      return true;
    case LIST_FACEOFF_SUMMARY:
      setWord(out, 2, w, 3);
      setWord(out, 3, w, 4);
      out.SetParamShort(4, static_cast<int16_t>(num(w, 5)));
      out.SetParamShort(5, static_cast<int16_t>(num(w, 6)));
      return true;
    default:
      return false;
  }
}

// Handles the line that completes joining. For "current_state start_comp_round 3 60000 ..." the
// state is 13, the round 3 and the round time 60000. Words 4 and 5 travel in the message, while
// word 6 is kept only in the shared data.
bool GameProtocol::parseCurrentState(const WordTokenizer& w, Msg& out) {
  int32_t state = -1;
  for (const StateName& s : kStateNames)
    if (is(w.GetWord(1), s.name)) state = s.state;
  // An unknown phase is raised as an error before any shared data changes, so the game does not
  // count as joined.
  if (state < 0) {
    xThrow(ERR_GAME_SERVER_LOST);
    return false;
  }
  gShared.roundNumber = static_cast<uint16_t>(num(w, 2));
  SetRoundTime(unum(w, 3));
  // The line carries no phase time to store, so a value left from an earlier game is cleared.
  SetPhaseTime(0);
  copy64(gShared.category, w.GetWord(4));
  gShared.gameValue = num(w, 6);
  // From here on parseIntoEmpty sends lines to parseAfterJoined. The shared round, times and
  // category are already set, so whoever reacts to ET_GameJoined can query them.
  gShared.gameJoined = true;
  // The join is announced from inside the parser because one line yields two events: ET_GameJoined
  // goes out here, and ET_CurrentState is returned to the caller afterwards.
  Msg joined(ET_GameJoined);
  EventHandler::PostEvent(GetParent(), joined);
  Broadcast(joined);
  out.SetCode(ET_CurrentState);
  out.SetParamLong(0, state);
  out.SetParamUShort(1, gShared.roundNumber);
  out.SetParamULong(2, unum(w, 3));
  setWord(out, 3, w, 4);
  out.SetParamLong(4, num(w, 5));
  return true;
}

// The caller has already checked that the sender is the room's bot. Command words are compared
// without regard to case, and a line that fits none of the forms returns false.
bool GameProtocol::parseBeforeJoined(const WordTokenizer& w, Msg& out) {
  const char* c = w.GetWord(0);
  if (is(c, "logon_now")) {
    out = EventArgs::MakeLogonNow(num(w, 1), w.GetWord(2));
  } else if (is(c, "logon_accepted")) {
    out.SetCode(ET_LogonAccepted);
    setWord(out, 0, w, 1);
    setWord(out, 1, w, 2);
    out.SetParamULong(2, unum(w, 3));
    out.SetParamShort(3, static_cast<int16_t>(num(w, 4)));
  } else if (is(c, "command")) {
    // Before joining, this order to leave means the logon was refused, and word 2 is passed on as
    // the text. Once joined, the same words become an ET_ServerCommand with value 2.
    if (!is(w.GetWord(1), "leave_game_room")) return false;
    out = EventArgs::MakeText(ET_ZantLogonRejected, w.GetWord(2));
  } else if (is(c, "player")) {
    // Only the removal of our own nickname matters here, and unlike the command words it must
    // match in case. Removals of other players are refused.
    if (!is(w.GetWord(1), "remove") || std::strcmp(w.GetWord(2), GetOwnNick()) != 0) return false;
    out.SetCode(ET_LeftGameRoom);
  } else if (is(c, "start_list") || is(c, "end_list")) {
    int32_t kind = ListKind(wordView(w, 1));
    // Only the player and room lists are read before joining; parseAfterJoined takes each kind
    // that ListKind knows.
    if (kind != LIST_PLAYER && kind != LIST_BOT) return false;
    out.SetCode(is(c, "start_list") ? ET_StartList : ET_EndList);
    out.SetParamLong(0, kind);
    if (is(c, "start_list")) out.SetParamUShort(1, static_cast<uint16_t>(num(w, 2)));
  } else if (is(c, "list_item")) {
    return parseListItem(w, false, out);
  } else if (is(c, "player_found")) {
    RoomListEntry entry;
    fillRoomEntry(w, 2, false, &entry);
    out.SetCode(ET_PlayerFound);
    setWord(out, 0, w, 1);
    out.SetParamBlock(1, &entry, sizeof entry);
  } else if (is(c, "player_not_found")) {
    out = EventArgs::MakeText(ET_PlayerNotFound, w.GetWord(1));
  } else if (is(c, "list_sync_request")) {
    // The bot is answered at once by running the acknowledge request through handleRequest, so no
    // receiver of ET_ListSyncRequest has to send the reply.
    Msg ack(ET_ListSyncAcknowledge);
    handleRequest(ack);
    out.SetCode(ET_ListSyncRequest);
  } else if (is(c, "current_state")) {
    return parseCurrentState(w, out);
  } else {
    return false;
  }
  return true;
}

bool GameProtocol::parseAfterJoined(const WordTokenizer& w, const char* sender, bool isPublic, Msg& out) {
  const BotCommand command = BotCommandOf(wordView(w, 0));
  // Chat is handled before the sender check because it comes from other players under their own
  // nicknames. Everything below it must come from the bot, so a new bot command belongs after that
  // check.
  if (command == BotCommand::kChat) {
    out = EventArgs::MakeChat(ET_ChatLine, isPublic ? 0 : 1, GetOwnNick(), sender, w.GetWord(1));
    return true;
  }
  if (!xSameTextNoCase(sender, gShared.room.botNick)) return false;
  // The round's time and the phase's, both from now: one clock read for the
  // two (each of SetRoundTime and SetPhaseTime makes now the phase's start).
  // The coarse clock: the same count as the precise one, a tick (a few ms)
  // behind at most, so the time left that the screens show (whole seconds,
  // read with the precise clock) is a few ms short at worst and never more
  // than the bot gave; the precise read cost more than parsing the command.
  auto keepTimes = [&](int round, int phase) {
    gShared.roundTime = unum(w, round);
    // A phase index of 0 means the line has no phase time, which is unambiguous because word 0 is
    // the command itself. The old phase time then stays, but its start still moves to now. For
    // "start_comp_round 60000 45000 2 ..." the call keepTimes(1, 2) stores 60000 and 45000.
    if (phase > 0) gShared.phaseTime = unum(w, phase);
    gShared.phaseStart = xGetMillisecondsCoarse();
  };
  auto keepRound = [&](int i) { gShared.roundNumber = static_cast<uint16_t>(num(w, i)); };
  if (command == BotCommand::kStartGame) {
    keepTimes(1, 0);
    gShared.gameValue = num(w, 2);
    // A new game starts with nobody marked as a face-off player; a later start_faceoff line sets
    // the mark again.
    gShared.faceoffPlayer = 0;
    out.SetCode(ET_StartGame);
    out.SetParamULong(0, unum(w, 1));
    out.SetParamLong(1, static_cast<int32_t>(unum(w, 2)));
    out.SetParamShort(2, static_cast<int16_t>(num(w, 3)));
  } else if (command == BotCommand::kStartCompRound || command == BotCommand::kStartVotingRound || command == BotCommand::kStartCategories ||
             command == BotCommand::kStartFaceoffCompRound || command == BotCommand::kStartFaceoffVotingRound) {
    // These five commands share words 1 to 3: round time, phase time and round number. What
    // follows word 3 differs and is read in the branches below.
    keepTimes(1, 2);
    keepRound(3);
    out.SetParamULong(0, unum(w, 1));
    out.SetParamULong(1, unum(w, 2));
    // Taken from the shared value rather than the word, so the message and GetRoundNumber's source
    // agree after the cut to 16 bits.
    out.SetParamUShort(2, gShared.roundNumber);
    if (command == BotCommand::kStartCompRound) {
      copy64(gShared.acronym, w.GetWord(4));
      copy64(gShared.category, w.GetWord(5));
      out.SetCode(ET_StartCompRound);
      setWord(out, 3, w, 4);
      setWord(out, 4, w, 5);
    } else if (command == BotCommand::kStartVotingRound) {
      out.SetCode(ET_StartVotingRound);
    } else if (command == BotCommand::kStartCategories) {
      out.SetCode(ET_StartCategories);
      setWord(out, 3, w, 4);
    } else {
      copy64(gShared.acronym, w.GetWord(4));
      bool comp = command == BotCommand::kStartFaceoffCompRound;
      // The face-off composition line brings no category, so the general one replaces that of the
      // last ordinary round. The voting round leaves the stored category alone.
      if (comp) copy64(gShared.category, kGeneralCategoryText);
      out.SetCode(comp ? ET_StartFaceoffCompRound : ET_StartFaceoffVotingRound);
      setWord(out, 3, w, 4);
    }
  } else if (command == BotCommand::kStartScores) {
    keepTimes(1, 0);
    out.SetCode(ET_StartScores);
    out.SetParamULong(0, unum(w, 1));
    setWord(out, 1, w, 2);
    out.SetParamUShort(2, static_cast<uint16_t>(num(w, 3)));
    setWord(out, 3, w, 4);
    out.SetParamUShort(4, static_cast<uint16_t>(num(w, 5)));
  } else if (command == BotCommand::kStartFaceoffWait) {
    keepTimes(1, 0);
    out.SetCode(ET_StartFaceoffWait);
    out.SetParamULong(0, unum(w, 1));
    setWord(out, 1, w, 2);
    setWord(out, 2, w, 3);
    setWord(out, 3, w, 4);
  } else if (command == BotCommand::kStartFaceoff) {
    // Word 1 is the role here, which moves the time to word 2. Any role other than faceoff_player
    // counts as not playing.
    gShared.faceoffPlayer = is(w.GetWord(1), "faceoff_player") ? 1 : 0;
    keepTimes(2, 0);
    gShared.faceoffValue = static_cast<int16_t>(num(w, 3));
    gShared.faceoffName1 = PlayerDBService::GetName(w.GetWord(4));
    gShared.faceoffName2 = PlayerDBService::GetName(w.GetWord(5));
    gShared.hasFaceoffNames = true;
    out.SetCode(ET_StartFaceoff);
    out.SetParamULong(0, unum(w, 2));
  } else if (command == BotCommand::kStartRules) {
    bool player = is(w.GetWord(1), "faceoff_player");
    // An unknown role is refused before keepTimes runs, so a bad line leaves the running times
    // untouched.
    if (!player && !is(w.GetWord(1), "faceoff_voter")) return false;
    keepTimes(2, 0);
    out.SetCode(player ? ET_StartRulesFaceoffPlayer : ET_StartRulesFaceoffVoter);
    out.SetParamULong(0, unum(w, 2));
  } else if (command == BotCommand::kStartFaceScores || command == BotCommand::kStartFinalScores) {
    keepTimes(1, 0);
    out.SetCode(command == BotCommand::kStartFaceScores ? ET_StartFaceScores : ET_StartFinalScores);
    out.SetParamULong(0, unum(w, 1));
    setWord(out, 1, w, 2);
  } else if (command == BotCommand::kStartFaceoffSummary) {
    out.SetCode(ET_StartFaceoffSummary);
    out.SetParamPointer(0, reinterpret_cast<const void*>(static_cast<uintptr_t>(num(w, 1))));
    setWord(out, 1, w, 2);
    setWord(out, 2, w, 3);
  } else if (command == BotCommand::kAnswerReceived) {
    out.SetCode(ET_AnswerReceived);
    out.SetParamUShort(0, static_cast<uint16_t>(num(w, 1)));
  } else if (command == BotCommand::kStartList || command == BotCommand::kEndList) {
    int32_t kind = ListKind(wordView(w, 1));
    if (kind == LIST_NONE) return false;
    out.SetCode(command == BotCommand::kStartList ? ET_StartList : ET_EndList);
    out.SetParamLong(0, kind);
    // Only the start of a list carries word 2; for end_list parameter 1 stays unset.
    if (command == BotCommand::kStartList) out.SetParamUShort(1, static_cast<uint16_t>(num(w, 2)));
  } else if (command == BotCommand::kListItem) {
    return parseListItem(w, true, out);
  } else if (command == BotCommand::kPlayer) {
    if (is(w.GetWord(1), "add")) {
      out.SetCode(ET_PlayerAdd);
      setWord(out, 0, w, 2);
      out.SetParamShort(1, static_cast<int16_t>(num(w, 3)));
      setWord(out, 2, w, 4);
    } else if (is(w.GetWord(1), "remove")) {
      out.SetCode(ET_PlayerRemove);
      setWord(out, 0, w, 2);
      setWord(out, 1, w, 3);
    } else {
      return false;
    }
  } else if (command == BotCommand::kCommand) {
    // shutdown gives 0, join_game_room 1 and leave_game_room 2; receivers depend on these numbers,
    // and other words are refused.
    int32_t which = is(w.GetWord(1), "shutdown") ? 0 : is(w.GetWord(1), "join_game_room") ? 1
                  : is(w.GetWord(1), "leave_game_room") ? 2 : -1;
    if (which < 0) return false;
    out = EventArgs::MakeInt(ET_ServerCommand, which);
  } else {
    return false;
  }
  return true;
}

// Safe to call with a message that has been used before, since it is emptied first. parseIntoEmpty
// skips that step and relies on its caller, because the parsers set only the parameters their
// command has.
bool GameProtocol::ParseCommand(const char* text, const char* sender, bool isPublic, Msg& out) {
  out.Reset();
  return parseIntoEmpty(text, sender, isPublic, out);
}

bool GameProtocol::parseIntoEmpty(const char* text, const char* sender, bool isPublic, Msg& out) {
  WordTokenizer words;
  words.Tokenize(text, WordTokenizer::kMaxLine);
  // Commands come only from the room's bot nickname on the room's server;
  // whoever holds that nickname there is trusted, as the servers guarantee
  // one holder per nickname.
  if (gShared.gameJoined) return parseAfterJoined(words, sender, isPublic, out);
  // The empty test matters before a room has been chosen: an empty sender would otherwise equal
  // the empty bot nickname and be accepted.
  if (!xSameTextNoCase(sender, gShared.room.botNick) || gShared.room.botNick[0] == '\0') return false;
  return parseBeforeJoined(words, out);
}

// Builds the answer to the bot's logon challenge. The fields are positional: quoted name,
// challenge response, four version numbers, user id, join mode, origin id, the letter W and the
// first-logon flag, so their order must stay as it is.
xString GameProtocol::FormatLogon(uint32_t challenge) const {
  GameClientServices* client = GetGameClientServices();
  // The name goes into a quoted field: escaped like every other name.
  char name[256];
  xEscapeQuotes(client->GetNickname(), name, sizeof name);
  int major, minor, build, revision;
  client->GetVersion(&major, &minor, &build, &revision);
  char text[kMaxCommand + 1];
  // The temporary string behind c_str() lives until this call ends, so it must not be moved out
  // into a stored pointer. Output beyond kMaxCommand characters is cut.
  std::snprintf(text, sizeof text, "%s \"%s\" %lu %d %d %d %d %lu %d %s %s %d", "logon", name,
                static_cast<unsigned long>(LogonChallengeResponse(challenge)), major, minor, build, revision,
                static_cast<unsigned long>(client->GetUserId()), client->GetJoinMode(),
                client->ReadInstallerOriginId().c_str(), "W", client->TakeFirstLogonFlag());
  return text;
}

// The head must already contain the opening quote, as in chat followed by a space and a quote; the
// closing one is added here. Text that does not fit is cut at the end, and the quote still follows
// it. The target is needed for its length, so it must be the real receiver, with the # of a
// channel.
xString GameProtocol::quotedCommand(const char* head, const char* text, const char* target) const {
  // The closing quote must survive both our own line limit ("PRIVMSG <target>
  // :" and 511 characters) and the server's relay to the bot, which puts our
  // full address in front of the same text within 512 bytes with CR LF.
  const IrcLoginRecord* login = gShared.irc ? &gShared.irc->GetLogin() : nullptr;
  int nick = static_cast<int>(std::strlen(GetOwnNick()));
  int user = login ? static_cast<int>(std::strlen(login->userName)) + 1 : 10;
  int targetLength = static_cast<int>(std::strlen(target));
  int ownLimit = 511 - (8 + targetLength + 2);
  // Counts the relayed prefix: colon, nickname, !, user, @, host, " PRIVMSG ", target and " :".
  // With a nickname of 8, a user part of 9 and a target of 6 characters this leaves 510 - 100 =
  // 410, while ownLimit is 495, so the relay decides. A head of 6 characters then leaves 410 - 6 -
  // 1 = 403 for the text.
  int relayLimit = 510 - (1 + nick + 1 + user + 1 + kRelayHostReserve + 9 + targetLength + 2);
  int limit = std::min({kMaxCommand, ownLimit, relayLimit});
  char escaped[kMaxCommand + 1];
  // Escaping comes before the cut because it can lengthen the text, and the limit applies to what
  // is really sent.
  EscapeQuotes(text, escaped, sizeof escaped);
  xString command = head;
  int room = limit - static_cast<int>(command.size()) - 1;
  // A negative room would become a huge size_t in the append below and let the whole text through.
  if (room < 0) room = 0;
  command.append(escaped, std::min<size_t>(std::strlen(escaped), static_cast<size_t>(room)));
  command += '"';
  return command;
}

// Returns true when the event is one of the requests below, even if it was refused or sent
// nothing, and false when the code is not a request so the caller can treat it otherwise. State
// checks use the shared record, not this instance.
bool GameProtocol::handleRequest(Msg& event) {
  GameProtocol* self = gShared.master;
  char text[kMaxCommand + 1];
  // Raises the error and returns true, so a request made in the wrong state still counts as
  // handled.
  auto raise = [] { xThrow(ERR_GAME_SERVER_LOST); return true; };
  switch (event.GetCode()) {
    case ET_EnterGameRoom: {
      // A room can be entered only from kReady. The state moves to kJoining before the join is
      // posted, so a second request meanwhile is refused.
      if (gShared.state != kReady) return raise();
      gShared.state = kJoining;
      GameRoomRecord room;
      room.Clear();
      event.CopyParamBlock(0, &room, sizeof room);
      gShared.room = room;
      // The record arrives as a raw block, so the names used as C strings for the join and for the
      // sender check are terminated by force; each keeps at most 63 characters.
      gShared.room.serverName[63] = gShared.room.channelName[63] = gShared.room.botNick[63] = '\0';
      Msg join = EventArgs::MakeIrcJoin(gShared.room.serverName, gShared.room.port, gShared.room.channelName);
      postToIrc(join);
      setTimer(kStepTimeoutMs);
      return true;
    }
    case ET_StartPlay:
      if (gShared.state != kLoggedOn) return raise();
      gShared.state = kPlaying;
      whisper("start_play");
      return true;
    case ET_Logoff:
      // Tests the logged-on flag rather than one state, so logging off works both before and after
      // start_play.
      if (!gShared.loggedOn) return raise();
      setTimer(kStepTimeoutMs);
      std::snprintf(text, sizeof text, "%s %s %d \"%s\"", "logoff", GetOwnNick(),
                    GetGameClientServices()->IsQuitRequested() ? 1 : 0, "I got tired");
      whisper(text);
      // Must run before gameJoined is cleared below, or the event would be posted for joined games
      // too. For those, clearing the flag sends later lines to parseBeforeJoined, where the bot's
      // "player remove" with our nickname yields ET_LeftGameRoom.
      if (!gShared.gameJoined && self) EventHandler::PostEventCode(self, ET_LeftGameRoom);
      gShared.state = kLogoffSent;
      gShared.gameJoined = false;
      return true;
    case ET_ListSyncAcknowledge:
      whisper("list_sync_acknowledge");
      return true;
    case ET_Response: {
      int32_t kind = event.GetParamLong(0);
      if (kind == 1) {
        // Ends with the opening quote that quotedCommand expects, giving a line such as response
        // answer 2 Nick 7 "text". The answer is free text, so it is escaped and cut to fit there,
        // unlike the short vote and category replies.
        std::snprintf(text, sizeof text, "%s %s %d %s %d \"", "response", "answer", event.GetParamLong(1),
                      GetOwnNick(), event.GetParamLong(2));
        whisper(quotedCommand(text, event.GetParamText(3), gShared.room.botNick).c_str());
      } else if (kind == 2) {
        std::snprintf(text, sizeof text, "%s %s %s %d", "response", "vote", event.GetParamText(1),
                      event.GetParamLong(2));
        whisper(text);
      } else if (kind == 3) {
        std::snprintf(text, sizeof text, "%s %s %d %d", "response", "category", event.GetParamLong(1),
                      event.GetParamLong(2));
        whisper(text);
      } else {
        return raise();
      }
      return true;
    }
    case ET_Complain:
      std::snprintf(text, sizeof text, "%s %lu %lu \"%s\" \"%s\"", "complain",
                    static_cast<unsigned long>(event.GetParamULong(0)),
                    static_cast<unsigned long>(event.GetParamLong(1)), event.GetParamText(2), event.GetParamText(3));
      whisper(text);
      return true;
    case ET_FindPlayer:
      // A request with a nonzero first parameter is taken as handled without sending anything.
      if (event.GetParamLong(0) != 0) return true;
      std::snprintf(text, sizeof text, "%s %s \"%s\"", "command", "find_player", event.GetParamText(1));
      whisper(text);
      return true;
    case ET_ChatSend: {
      int32_t kind = event.GetParamLong(0);
      if (kind == 0) {
        // The stored channel name has no #, so it is added here for quotedCommand to count the
        // full target length.
        xString channel = xString("#") + gShared.room.channelName;
        say(quotedCommand("chat \"", event.GetParamText(3), channel.c_str()).c_str());
      } else if (kind == 1) {
        // A private line goes straight to the other player, so the length limit is worked out with
        // that nickname and not the bot's. Kinds other than 0 and 1 send nothing and raise no
        // error.
        const char* nick = event.GetParamText(1);
        Msg m = EventArgs::MakeIrcChatWhisper(nick, quotedCommand("chat \"", event.GetParamText(3), nick).c_str());
        postToIrc(m);
      }
      return true;
    }
    default:
      return false;
  }
}
