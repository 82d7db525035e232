#pragma once
// What the vote and category screens share about a choice typed in the
// chat ("/vote 3", "/category 2"): reading its number, the notice for a
// choice that names nothing, and posting a notice into the chat.

#include <cstdint>

#include "duvo/core/xAllocator.h"

class EventHandler;
class GameProtocol;

// True when the text begins with a digit; `number` is then its value.
bool ReadTypedNumber(const char* text, int32_t* number);
// "Sorry," + the number + " is invalid." (no blank after the comma).
xString InvalidChoiceText(int32_t number);
// "Sorry," + the text + " is invalid.".
xString InvalidChoiceText(const char* text);
// ET_ChatNotice {0 long 0, 1 own nick, 2 bot nick, 3 text} from `from` to `to`.
void PostChatNotice(EventHandler* from, EventHandler* to, const GameProtocol& protocol, const char* text);
