#include "game/net/IrcEventToMsg.h"


#include <cstdlib>
#include <cstring>
#include <string_view>

#include "duvo/core/EventArgs.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xText.h"

namespace {
const char* afterHash(const char* word) {
  const char* hash = std::strchr(word, '#');
  return hash ? hash + 1 : "";
}
}  // namespace

int32_t IrcEventToMsg(const char* text, Msg& msg) {
  msg.Reset();
  WordTokenizer words;
  // The kinds read words 0 to 3 and the rests up to 4.
  words.Tokenize(text, WordTokenizer::kMaxLine, 5);
  const char* kind = words.GetWord(0);
  const char* sender = words.GetWord(1);
  struct Kind {
    std::string_view word;
    int16_t kind;
  };
  static constexpr Kind kKinds[] = {
      {"IRC_PRIVATE_MSG", EventArgs::IRC_PRIVATE}, {"IRC_PUBLIC_MSG", EventArgs::IRC_CHANNEL_TEXT},
      {"IRC_REPLY", EventArgs::IRC_REPLY},         {"IRC_ERROR_REPLY", EventArgs::IRC_ERROR_REPLY},
      {"IRC_JOIN", EventArgs::IRC_JOIN},           {"IRC_PART", EventArgs::IRC_PART},
      {"IRC_KICK", EventArgs::IRC_KICK},           {"IRC_QUIT", EventArgs::IRC_QUIT},
  };
  const Kind* found = nullptr;
  // The lengths settle most kinds before the comparison.
  const size_t length = std::strlen(kind);
  for (const Kind& k : kKinds) {
    if (k.word.size() == length && xSameTextNoCase(kind, k.word.data())) {
      found = &k;
      break;
    }
  }
  if (!found) return 0;
  // Filled in place: a message is too big to build and copy once more a line.
  EventArgs::FillIrcEvent(msg, sender, found->kind);
  switch (found->kind) {
    case EventArgs::IRC_PRIVATE:
    case EventArgs::IRC_CHANNEL_TEXT:
    case EventArgs::IRC_QUIT:
      msg.SetParamString(2, words.GetRest(2));
      break;
    case EventArgs::IRC_REPLY:
      msg.SetParamLong(2, std::atoi(words.GetWord(2)));
      break;
    case EventArgs::IRC_ERROR_REPLY:
      msg.SetParamLong(2, std::atoi(words.GetWord(2)));
      msg.SetParamString(3, words.GetRest(3));
      break;
    case EventArgs::IRC_JOIN:
    case EventArgs::IRC_PART:
      msg.SetParamString(2, afterHash(words.GetWord(2)));
      break;
    case EventArgs::IRC_KICK:
      msg.SetParamString(2, words.GetWord(3));
      msg.SetParamString(3, afterHash(words.GetWord(2)));
      msg.SetParamString(4, words.GetRest(4));
      break;
    default:
      break;
  }
  return ET_IrcEvent;
}
