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
  // Most kinds read words 0 to 2 and the rest from 2; an error reply and a
  // kick read further and have their line split again below.
  words.Tokenize(text, WordTokenizer::kMaxLine, 3);
  const char* kind = words.GetWord(0);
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
  if (found->kind == EventArgs::IRC_ERROR_REPLY || found->kind == EventArgs::IRC_KICK)
    words.Tokenize(text, WordTokenizer::kMaxLine, 5);
  // Filled in place: a message is too big to build and copy once more a line.
  EventArgs::FillIrcEvent(msg, words.GetWord(1), found->kind);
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
