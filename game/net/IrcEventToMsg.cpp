#include "game/net/IrcEventToMsg.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "duvo/core/EventArgs.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xText.h"
#include "game/net/IrcMessageSlots.h"

namespace {

// The first three words of an event text as the word tokenizer splits them,
// read in place: every line becomes an event text that is read once, so
// copying it twice into a tokenizer for three words cost more than reading
// them. A word is a view into the text; `rest` is where the third word
// starts, to the end of the text (cut where the tokenizer cuts it).
struct FirstWords {
  std::string_view words[3];
  int count = 0;
  const char* rest = "";
  size_t restLength = 0;
};

FirstWords readFirstWords(const char* text) {
  FirstWords found;
  const size_t n = strnlen(text, WordTokenizer::kMaxLine);
  const char* const end = text + n;
  const char* p = text;
  const char* start;
  const char* stop;
  while (found.count < 3 && WordTokenizer::NextWord(p, end, &start, &stop)) {
    if (found.count == 2) {
      found.rest = start;
      found.restLength = static_cast<size_t>(end - start);
    }
    found.words[found.count++] = std::string_view(start, static_cast<size_t>(stop - start));
  }
  return found;
}

}  // namespace

int32_t IrcEventToMsg(const char* text, Msg& msg) {
  msg.Reset();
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
  // Most kinds read words 0 to 2 and the rest from 2; an error reply and a
  // kick read further and have their text split by the tokenizer.
  const FirstWords first = readFirstWords(text);
  const Kind* found = nullptr;
  for (const Kind& k : kKinds) {
    if (xSameTextNoCase(first.words[0], k.word)) {
      found = &k;
      break;
    }
  }
  if (!found) return 0;
  // Filled in place, in MakeIrcEvent's order: a message is too big to build
  // and copy once more a line.
  msg.SetCode(ET_IrcEvent);
  irc_message::SetText(msg, 0, first.words[1]);
  msg.SetParamShort(1, found->kind);
  switch (found->kind) {
    case EventArgs::IRC_PRIVATE:
    case EventArgs::IRC_CHANNEL_TEXT:
    case EventArgs::IRC_QUIT:
      msg.SetParamString(2, first.rest, first.restLength + 1);
      break;
    case EventArgs::IRC_REPLY: {
      char number[WordTokenizer::kMaxLine + 1];
      first.words[2].copy(number, first.words[2].size());
      number[first.words[2].size()] = '\0';
      msg.SetParamLong(2, std::atoi(number));
      break;
    }
    case EventArgs::IRC_JOIN:
    case EventArgs::IRC_PART:
      irc_message::SetText(msg, 2, irc_message::AfterHash(first.words[2]));
      break;
    case EventArgs::IRC_ERROR_REPLY:
    case EventArgs::IRC_KICK: {
      WordTokenizer words;
      words.Tokenize(text, WordTokenizer::kMaxLine, 5);
      if (found->kind == EventArgs::IRC_ERROR_REPLY) {
        msg.SetParamLong(2, std::atoi(words.GetWord(2)));
        msg.SetParamString(3, words.GetRest(3));
      } else {
        msg.SetParamString(2, words.GetWord(3));
        irc_message::SetText(msg, 3, irc_message::AfterHash(words.GetWord(2)));
        msg.SetParamString(4, words.GetRest(4));
      }
      break;
    }
    default:
      break;
  }
  return ET_IrcEvent;
}
