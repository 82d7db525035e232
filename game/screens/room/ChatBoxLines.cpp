// The chat box's lines and commands: formatting, the ignore list, logging,
// private messages, actions and statistics.
#include <cstdio>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"
#include "game/net/PlayerRecord.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ChatInputLine.h"
#include "game/screens/room/RoomPlayers.h"
#include "game/screens/room/ScreenStrings.h"
#include "game/screens/widgets/FadingTextList.h"

namespace {
// Two names of up to 127 characters and the 21 fixed characters of a private line leave 824 for
// the text; snprintf cuts off what is longer.
constexpr size_t kLineSize = 1100;
const ListFont kStatisticsFont{3, 12, 0};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
// Only A to Z are folded. A text shorter than the prefix fails at its closing null, so nothing
// beyond it is read.
bool StartsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(*text) != lower(*prefix)) return false;
  }
  return true;
}
}  // namespace

xString ChatBox::NameOf(const char* nick) const {
  char name[128];
  PlayerDBService::GetName(nick, name, sizeof name);
  char shown[128];
  xUnescapeQuotes(name, shown, sizeof shown);
  return xString(shown);
}

void ChatBox::AddLine(const xColor& colour, const char* text) {
  history_->AddWrappedText(&colour, text, 0);
  log_.WriteLine(text);
}

void ChatBox::ShowLine(const Msg& event) {
  const int32_t code = event.GetCode();
  const int32_t kind = EventArgs::ChatIsPrivate(event);
  // ChatNick gives the addressee and ChatSpeaker the writer, so `speaker` here is the one named
  // after PRIVATE MSG TO.
  const char* speaker = EventArgs::ChatNick(event);
  const char* nick = EventArgs::ChatSpeaker(event);
  const char* text = EventArgs::ChatText(event);
  if (IsIgnored(nick) || !history_) return;
  char line[kLineSize];
  const bool action = StartsWith(text, "/me");
  if (code == ET_ChatSend && !action) {
    if (kind == 0) {
      std::snprintf(line, sizeof line, "<%s>: %s", NameOf(nick).c_str(), text);
      AddLine(kPublicColour, line);
    } else {
      std::snprintf(line, sizeof line, "<%s>: PRIVATE MSG TO %s: %s", NameOf(nick).c_str(), NameOf(speaker).c_str(),
                    text);
      AddLine(kPrivateColour, line);
    }
    return;
  }
  if ((code != ET_ChatLine && code != ET_ChatNotice) || action) return;
  // BotNick() is empty while there is no protocol proxy, so an empty nick must not pass as the
  // bot's.
  if (std::strcmp(nick, BotNick()) == 0 && *nick) {
    std::snprintf(line, sizeof line, "<%s>: %s", kBotName, text);
    AddLine(kBotColour, line);
    return;
  }
  const xString name = NameOf(nick);
  if (name == PlayerDBService::kNoPlayerName || name == PlayerDBService::kNotFoundName) return;
  // This comes before the own-nick check below, because Action shows the player's own actions by
  // this way.
  if (kind == 0 && StartsWith(text, kActionMarker)) {
    std::snprintf(line, sizeof line, "** %s %s", name.c_str(), text + std::strlen(kActionMarker));
    AddLine(kActionColour, line);
    return;
  }
  // The player's own lines were already shown when they were sent as ET_ChatSend.
  if (std::strcmp(nick, OwnNick()) == 0) return;
  std::snprintf(line, sizeof line, "<%s>: %s", name.c_str(), text);
  AddLine(kind == 0 ? kPublicColour : kPrivateColour, line);
}

// Slots are cleared and reused, not erased: ignoring A and B, showing A again and then ignoring C
// leaves C, B. The whole list is searched for the nick before a free slot is taken, so no nick is
// held twice.
int ChatBox::ToggleIgnore(const char* nick) {
  if (!nick || !*nick) return 0;
  for (xString& entry : ignored_)
    if (entry == nick) {
      entry.clear();
      return 0;
    }
  for (xString& entry : ignored_)
    if (entry.empty()) {
      entry = nick;
      return 1;
    }
  ignored_.push_back(xString(nick));
  return 1;
}

bool ChatBox::IsIgnored(const char* nick) const {
  // A cleared slot is an empty string, which an empty nick would otherwise match.
  if (!nick || !*nick) return false;
  for (const xString& entry : ignored_)
    if (entry == nick) return true;
  return false;
}

// Speaks with the bot's nick, so ShowLine prints the text green under kBotName.
void ChatBox::Notice(const char* text) {
  Msg notice = EventArgs::MakeChat(ET_ChatLine, 0, OwnNick(), BotNick(), text);
  ShowLine(notice);
}

void ChatBox::Ignore(const char* name) {
  char escaped[128];
  // ParseCommand passes this name as typed, while the lookup is given the escaped form. What goes
  // on the ignore list is the nickname, since ShowLine compares that.
  xEscapeQuotes(name, escaped, sizeof escaped);
  PlayerRecord* player = FindPlayerByTypedName(escaped);
  if (!player) {
    const xString text = GameString(STR_PLAYER) + name + GameString(STR_NOT_FOUND);
    Notice(text.c_str());
    return;
  }
  const int now = ToggleIgnore(player->nickname.c_str());
  char shown[128];
  xUnescapeQuotes(player->playerName.c_str(), shown, sizeof shown);
  char text[300];
  std::snprintf(text, sizeof text, "%s messages from %s.", now ? "Ignoring" : "Showing", shown);
  Notice(text);
}

// A value of -1 switches over, 0 means off and anything else on. The notice reads the state again
// afterwards, so a log that did not open is reported as off.
void ChatBox::Log(int32_t how) {
  const bool on = how == -1 ? !log_.IsOpen() : how != 0;
  if (on) {
    log_.Open();
  } else {
    log_.Close();
  }
  Notice(GameString(log_.IsOpen() ? STR_LOGGING_ON : STR_LOGGING_OFF).c_str());
}

void ChatBox::Save(int32_t thenLog) {
  if (log_.IsOpen()) {
    Notice(GameString(STR_ALREADY_LOGGING).c_str());
    return;
  }
  log_.Open();
  Notice(GameString(STR_SAVING_HISTORY).c_str());
  history_->SaveToFile(log_.Handle());
  if (thenLog) {
    Msg log(ET_ChatCommand);
    log.SetParamLong(0, CHAT_LOG);
    log.SetParamLong(1, 1);
    SendEvent(this, log);
  }
}

void ChatBox::PrivateMessage(const char* name, const char* text) {
  if (!protocol_->PrivateChatAllowed()) {
    Notice(GameString(STR_NO_PRIVATE_CHAT).c_str());
    return;
  }
  // A name matched by ParseCommand is already escaped, so it is looked up as it stands and
  // unescaped only for the notice.
  PlayerRecord* player = FindPlayerByTypedName(name);
  if (!player) {
    char shown[128];
    xUnescapeQuotes(name, shown, sizeof shown);
    const xString notFound = GameString(STR_PLAYER) + shown + GameString(STR_NOT_FOUND);
    Notice(notFound.c_str());
    return;
  }
  Msg send = EventArgs::MakeChat(ET_ChatSend, 1, player->nickname.c_str(), OwnNick(), text);
  PostEvent(protocol_, send);
  ShowLine(send);
}

void ChatBox::Action(const char* text) {
  const xString marked = xString(kActionMarker) + text;
  Msg action = EventArgs::MakeChat(ET_ChatLine, 0, "ip0", OwnNick(), marked.c_str());
  // Shown as ET_ChatLine, since ShowLine would print an ET_ChatSend as an ordinary line with the
  // marker still in it. The same message is then given the sending code for the protocol.
  ShowLine(action);
  action.SetCode(ET_ChatSend);
  SendEvent(protocol_, action);
}

void ChatBox::Statistics(const char* word) {
  // A word starting with "pr" asks for the previous figures, which stay available during a
  // face-off round. Anything else, or no word, asks for the current ones, which are refused then.
  const bool previous = StartsNoCase(word, "pr");
  if (!previous && GetScreenHost()->IsFaceOffRoundActive()) {
    Msg notice = EventArgs::MakeChat(ET_ChatLine, 0, OwnNick(), BotNick(), GameString(STR_NO_STATS_IN_FACEOFF).c_str());
    PostEvent(this, notice);
    return;
  }
  GameStatistics::Report report;
  statistics_->GetReport(report, !previous);
  const xColor colour = kBotColour;
  // The report bypasses AddLine to get its own font, so each line has to be written to the log
  // here as well.
  for (const xString& line : report) {
    history_->AddWrappedText(&colour, &kStatisticsFont, line.c_str(), 0);
    log_.WriteLine(line.c_str());
  }
}

void ChatBox::OnCommand(const Msg& command) {
  // Parameter 0 is the kind set by ParseCommand, and the meaning of the others depends on it.
  // CHAT_CATEGORY and CHAT_VOTE reach the default and do nothing here.
  switch (command.GetParamLong(0)) {
    case CHAT_IGNORE:
      Ignore(command.GetParamText(1));
      break;
    case CHAT_LOG:
      Log(command.GetParamLong(1));
      break;
    case CHAT_SAVE:
      Save(command.GetParamLong(1));
      break;
    case CHAT_MSG:
      PrivateMessage(command.GetParamText(1), command.GetParamText(2));
      break;
    case CHAT_ME:
      Action(command.GetParamText(1));
      break;
    case CHAT_STAT:
      Statistics(command.GetParamText(1));
      break;
    case CHAT_OTHER: {
      // Goes to the bot as a private line, without being added to the history here.
      Msg send = EventArgs::MakeChat(ET_ChatSend, 1, BotNick(), OwnNick(), command.GetParamText(1));
      PostEvent(protocol_, send);
      break;
    }
    default:
      break;
  }
}
