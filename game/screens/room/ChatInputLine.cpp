/*
 * Decides what becomes of a line when the player presses Enter in the chat input. OnEnter checks
 * talk for bad words, then ParseCommand turns a slash line into an ET_ChatCommand for the host's
 * command target or, for a complaint, into a message to the master protocol. Text that is no
 * command stays in the buffer while its key goes on to the base class, and the chat box collects
 * it from there. Player names may contain blanks, so they are matched against known players and
 * not cut at the first word.
 */
#include "game/screens/room/ChatInputLine.h"

#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xText.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/RoomPlayers.h"
#include "game/screens/room/ScreenStrings.h"

namespace {

// Used where a longer word is accepted as well, so "/statistics" counts as "/stat".
bool StartsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(*text) != lower(*prefix)) return false;
  }
  return true;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

constexpr const char* kOwnEchoIndent = "   ";

}  // namespace

// For "/msg bob hi" and a length of 4 this gives "bob hi". One blank is passed over; further ones
// stay in the result.
const char* TextAfterCommand(const char* line, size_t commandLength) {
  // A bare command ("/msg" alone) has nothing after it: the text after the
  // word would start past the line's end.
  return std::strlen(line) > commandLength ? line + commandLength + 1 : "";
}

ChatInputLine::~ChatInputLine() {
  delete protocol_;
  delete players_;
}

void ChatInputLine::Create(int16_t frame, int16_t textField, int32_t pictureId, int16_t maxLength, int16_t depth) {
  TextEntryField::Create(textField, pictureId, frame, frame, frame, maxLength, depth, 0);
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
}

const char* ChatInputLine::OwnNick() const { return protocol_ ? protocol_->GetOwnNick() : ""; }
const char* ChatInputLine::BotNick() const { return protocol_ ? protocol_->GetBotNick() : ""; }

void ChatInputLine::ShowOwnLine(const char* text) {
  Msg line = EventArgs::MakeChat(ET_ChatLine, 0, OwnNick(), OwnNick(), text);
  PostEvent(GetParent(), line);
}

// Tries the longest candidate first and drops the last word until one fits: "Big Joe hi there",
// "Big Joe hi", "Big Joe". The result is in escaped form, and empty when nobody fits. Text beyond
// kMaxNameCopy characters is not considered.
xString ChatInputLine::MatchPlayerName(const char* text) {
  char copy[kMaxNameCopy + 1];
  std::strncpy(copy, text ? text : "", kMaxNameCopy);
  copy[kMaxNameCopy] = '\0';
  char* start = copy;
  while (*start == ' ') ++start;
  char candidate[kMaxNameCopy + 1];
  while (*start) {
    xEscapeQuotes(start, candidate, sizeof candidate);
    if (FindPlayerByTypedName(candidate)) return xString(candidate);
    // The first character is never a blank here, so searching from the second one cannot leave an
    // empty candidate.
    char* blank = std::strrchr(start + 1, ' ');
    if (!blank) break;
    *blank = '\0';
  }
  return xString();
}

void ChatInputLine::SendCommand(Msg& command) {
  if (EventHandler* client = GetScreenHost()->CommandTarget()) SendEvent(client, command);
}

void ChatInputLine::Complain(const char* line, const char* after) {
  const xString player = MatchPlayerName(after);
  if (player.empty()) {
    const xString text = GameString(STR_NAME_A_PLAYER);
    Msg notice = EventArgs::MakeChat(ET_ChatNotice, 0, OwnNick(), BotNick(), text.c_str());
    PostEvent(GetParent(), notice);
    return;
  }
  WordTokenizer words;
  words.Tokenize(line, std::strlen(line));
  const char* reason = "";
  // Word 0 is the command and word 1 belongs to the name, so the search starts at 2. The first
  // word not found in the player's name opens the reason: in "/complain Big Joe cheats a lot",
  // "Joe" is passed over and "cheats a lot" is kept.
  for (int i = 2; i < words.GetWordCount(); ++i) {
    char word[WordTokenizer::kMaxLine + 1];
    xEscapeQuotes(words.GetWord(i), word, sizeof word);
    if (!std::strstr(player.c_str(), word)) {
      reason = words.GetRest(i);
      break;
    }
  }
  // The reason travels in a quoted field: its quotes become character 216.
  char escaped[WordTokenizer::kMaxLine + 1];
  xEscapeQuotes(reason, escaped, sizeof escaped);
  Msg complain = EventArgs::MakeComplain(GetGameClientServices()->GetGameTime(), 3, player.c_str(),
                                         *escaped ? escaped : "NONE");
  if (GameProtocol* master = GameProtocol::GetMaster()) PostEvent(master, complain);
}

// Returns 1 when the line was used up as a command and 0 when it is ordinary text, which the
// caller must then send on.
int ChatInputLine::ParseCommand(const char* typed) {
  const char* line = typed ? typed : "";
  WordTokenizer words;
  const int count = words.Tokenize(line, std::strlen(line));
  if (count == 0 || words.GetWord(0)[0] != '/') return 0;
  // Begins at the first word, so blanks typed before the slash do not shift the position
  // TextAfterCommand works out.
  const char* base = words.GetRest(0);
  const char* command = words.GetWord(0) + 1;
  const char* after = TextAfterCommand(base, std::strlen(words.GetWord(0)));
  const char* next = words.GetWord(1);
  Msg event(ET_ChatCommand);
  auto kind = [&](int32_t k) { event.SetParamLong(0, k); };
  // These two need exactly one argument; "/c 1 2" has three words, matches no later test and goes
  // out as CHAT_OTHER.
  if ((xSameTextNoCase(command, "c") || xSameTextNoCase(command, "category")) && count == 2) {
    kind(CHAT_CATEGORY);
    event.SetParamString(1, words.GetRest(1));
  } else if ((xSameTextNoCase(command, "v") || xSameTextNoCase(command, "vote")) && count == 2) {
    kind(CHAT_VOTE);
    event.SetParamString(1, words.GetRest(1));
  } else if (xSameTextNoCase(command, "msg")) {
    kind(CHAT_MSG);
    const xString name = MatchPlayerName(after);
    if (!name.empty()) {
      event.SetParamString(1, name.c_str());
      // The name is an escaped copy, but a quote becomes a single character, so its length also
      // measures the typed text: in "Big Joe hi" 7 characters are skipped and "hi" is left.
      event.SetParamString(2, SkipBlanks(SkipBlanks(after) + name.size()));
    } else {
      WordTokenizer rest;
      rest.Tokenize(after, std::strlen(after));
      event.SetParamString(1, rest.GetWord(0));
      event.SetParamString(2, rest.GetRest(1));
    }
  } else if (xSameTextNoCase(command, "me")) {
    kind(CHAT_ME);
    event.SetParamString(1, words.GetRest(1));
  } else if (xSameTextNoCase(command, "ignore")) {
    kind(CHAT_IGNORE);
    event.SetParamString(1, after);
  } else if (StartsNoCase(command, "log")) {
    kind(CHAT_LOG);
    // With neither word given, -1 makes ChatBox::Log switch to the other state.
    event.SetParamLong(1, StartsNoCase(next, "on") ? 1 : StartsNoCase(next, "off") ? 0 : -1);
  } else if (xSameTextNoCase(command, "save")) {
    kind(CHAT_SAVE);
    event.SetParamLong(1, StartsNoCase(next, "log") ? 1 : 0);
  } else if (StartsNoCase(command, "stat")) {
    kind(CHAT_STAT);
    event.SetParamString(1, next);
  } else if (StartsNoCase(command, "complain")) {
    Complain(base, after);
    return 1;
  } else if (StartsNoCase(command, "find")) {
    kind(CHAT_OTHER);
    const xString name = MatchPlayerName(after);
    const xString find = xString("/find ") + name;
    // A matched name replaces the typed text, so words after the name are left out; without a
    // match the line goes as typed.
    event.SetParamString(1, name.empty() ? line : find.c_str());
  } else {
    kind(CHAT_OTHER);
    event.SetParamString(1, line);
  }
  SendCommand(event);
  return 1;
}

void ChatInputLine::OnEnter(Msg& event) {
  char text[kMaxLine + 1];
  GetText(text, sizeof text);
  if (!text[0]) return;
  const bool isMsg = StartsNoCase(text, "/msg");
  if (text[0] != '/' || isMsg || StartsNoCase(text, "/me")) {
    const char* part = text;
    if (isMsg) {
      // A known player's name is left out of the check, so a bad word inside the name does not
      // block messages to that player.
      const char* after = TextAfterCommand(text, 4);
      const xString name = MatchPlayerName(after);
      if (!name.empty()) part = SkipBlanks(after) + name.size();
    }
    GameProtocol* master = GameProtocol::GetMaster();
    char word[kMaxLine + 1] = {};
    // FindBadWord gives false when it has found one, which is then quoted from word. Returning
    // here leaves the text in the input, where the player can change it.
    if (master && !master->FindBadWord(part, word, sizeof word)) {
      const xString refusal = GameString(STR_BAD_WORD_BEFORE) + "\"" + word + "\"" + GameString(STR_BAD_WORD_AFTER);
      Msg notice = EventArgs::MakeChat(ET_ChatLine, 0, OwnNick(), BotNick(), refusal.c_str());
      SendEvent(GetParent(), notice);
      return;
    }
  }
  if (ParseCommand(text)) {
    const xString echo = xString(kOwnEchoIndent) + text;
    ShowOwnLine(echo.c_str());
    Buffer().Clear();
    return;
  }
  // The buffer must still hold the text here: ChatBox::MakeChatSend reads and clears it when the
  // key reaches the chat box.
  ForwardingTextEntry::HandleEvent(event);
}

int ChatInputLine::HandleEvent(Msg& event) {
  const int32_t code = event.GetCode();
  if (code == ET_Key && EventArgs::Key(event) == 13) {
    OnEnter(event);
    // OnEnter hands the key to the base class itself when the line is ordinary text, so going on
    // from here would handle it twice.
    return 0;
  }
  // An ET_Start or ET_Stop that comes from one of the proxies is not posted back to them, which
  // could go round without end.
  if ((code == ET_Start || code == ET_Stop) && event.GetSender() != protocol_ && event.GetSender() != players_) {
    if (protocol_) PostEventCode(protocol_, code);
    if (players_) PostEventCode(players_, code);
  }
  return ForwardingTextEntry::HandleEvent(event);
}
