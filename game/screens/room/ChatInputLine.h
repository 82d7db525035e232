#pragma once
// The chat box's one-line input. Enter sends a chat line (through the chat
// box, which the key is forwarded to) or turns a slash command into an
// ET_ChatCommand sent at once to the game client; in filtered rooms a line
// with a filtered word is refused with a notice from the bot and stays in
// the field. Game thread only.
//
// ET_ChatCommand {0: kind, 1 and 2 by kind}: 1 vote, 2 category (handled by
// the round screens), 3 ignore, 4 log, 5 save, 6 msg, 7 me, 8 stat, 11 any
// other command (sent on to the room's bot).

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "game/screens/widgets/ForwardingTextEntry.h"

class GameProtocol;
class PlayerDBService;

enum ChatCommandKind : int32_t {
  CHAT_VOTE = 1,
  CHAT_CATEGORY = 2,
  CHAT_IGNORE = 3,
  CHAT_LOG = 4,
  CHAT_SAVE = 5,
  CHAT_MSG = 6,
  CHAT_ME = 7,
  CHAT_STAT = 8,
  CHAT_OTHER = 11,
};

class ChatInputLine : public ForwardingTextEntry {
 public:
  static constexpr int32_t kMaxLine = 512;
  static constexpr size_t kMaxNameCopy = 63;

  explicit ChatInputLine(EventHandler* parent) : ForwardingTextEntry(parent) {}
  ~ChatInputLine() override;

  int HandleEvent(Msg& event) override;

  virtual void Create(int16_t frame, int16_t textField, int32_t pictureId, int16_t maxLength, int16_t depth);
  // Posts the line as the player's own (speaker and nick the own nickname).
  virtual void ShowOwnLine(const char* text);
  // The longest run of leading words of `text` that names a player of the
  // room (quotes as character 216), or an empty text.
  virtual xString MatchPlayerName(const char* text);
  // 0 for a line that is no command; else 1 after the command went out.
  virtual int ParseCommand(const char* line);

  GameProtocol* Protocol() const { return protocol_; }

 private:
  // The field's own Create would leave the line without its protocol and
  // player services: callers have only the line's Create above.
  using TextEntryField::Create;

  void OnEnter(Msg& event);
  void SendCommand(Msg& command);
  void Complain(const char* line, const char* after);
  const char* OwnNick() const;
  const char* BotNick() const;

  GameProtocol* protocol_ = nullptr;
  PlayerDBService* players_ = nullptr;
};

// The text after the command word of a slash command, one character after
// the word (empty when the line ends there).
const char* TextAfterCommand(const char* line, size_t commandLength);
