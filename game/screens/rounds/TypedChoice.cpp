/*
 * Reads the number in a typed choice and words the replies to it. The number overload of
 * InvalidChoiceText serves a number that names nothing, the text overload a text without a number.
 */
#include "game/screens/rounds/TypedChoice.h"

#include <cstdio>
#include <cstdlib>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "game/net/GameProtocol.h"

bool ReadTypedNumber(const char* text, int32_t* number) {
  // Null, empty and signed texts fail here and leave number untouched. Reading stops at the first
  // other character: "12ab" gives 12.
  if (!text || *text < '0' || *text > '9') return false;
  // Digits only, saturated: a long run of digits is a large number, not an
  // overflow.
  int64_t n = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Bounding n at each digit keeps the next n * 10 well inside 64 bits.
    if (n > INT32_MAX) n = INT32_MAX;
  }
  *number = static_cast<int32_t>(n);
  return true;
}

xString InvalidChoiceText(int32_t number) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%d%s", "Sorry,", static_cast<int>(number), " is invalid.");
  return text;
}

xString InvalidChoiceText(const char* text) {
  xString out = "Sorry,";
  out += text ? text : "";
  out += " is invalid.";
  return out;
}

void PostChatNotice(EventHandler* from, EventHandler* to, const GameProtocol& protocol, const char* text) {
  Msg notice = EventArgs::MakeChat(ET_ChatNotice, 0, protocol.GetOwnNick(), protocol.GetBotNick(), text);
  from->PostEvent(to, notice);
}
