#pragma once
// The receive chain's peer: the same work written plainly for speed, without
// the game's objects, queues or messages. Line ends found with memchr as the
// connection finds them; each line parsed as an IRC line (prefix, command, up
// to 15 parameters, the last one after " :"); a PRIVMSG's text split into
// the bot command's words (blanks between words, a word that opens with a
// double quote runs to the next one, and what follows that quote up to the
// next blank is dropped); the command kept when the game reads it (chat from
// anyone, the other commands from the bot only); and each kept command handed
// to every owner through a virtual call. Views into the caller's bytes
// throughout: nothing is copied.
//
// QueuedOwners gives each owner a queue of its own, as the game's owners
// have: every kept command is copied into each owner's queue (its sender and
// text as bytes of that queue's own), and each owner takes its commands
// from there once the bytes are read.

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plainchain {

struct IrcLine {
  static constexpr int kMaxParams = 15;
  std::string_view prefix;
  std::string_view command;
  std::string_view params[kMaxParams];
  int paramCount = 0;
};

// False for a line without a command.
inline bool ParseIrcLine(std::string_view line, IrcLine* out) {
  const char* p = line.data();
  const char* const end = p + line.size();
  auto skipBlanks = [&] {
    while (p < end && *p == ' ') ++p;
  };
  auto word = [&] {
    const char* start = p;
    const void* blank = std::memchr(p, ' ', static_cast<size_t>(end - p));
    p = blank ? static_cast<const char*>(blank) : end;
    return std::string_view(start, static_cast<size_t>(p - start));
  };
  out->prefix = {};
  out->paramCount = 0;
  if (p < end && *p == ':') {
    ++p;
    out->prefix = word();
  }
  skipBlanks();
  out->command = word();
  if (out->command.empty()) return false;
  for (;;) {
    skipBlanks();
    if (p >= end) break;
    // The 15th parameter takes the rest of the line, as a trailing one does.
    if (*p == ':' || out->paramCount == IrcLine::kMaxParams - 1) {
      p += *p == ':';
      out->params[out->paramCount++] = std::string_view(p, static_cast<size_t>(end - p));
      break;
    }
    out->params[out->paramCount++] = word();
  }
  return true;
}

struct BotCommand {
  static constexpr int kMaxWords = 256;
  std::string_view sender;  // the nickname of the prefix
  bool isPublic = false;    // said in the channel rather than to us
  int command = -1;         // index in kCommandNames
  std::string_view words[kMaxWords];
  int wordCount = 0;
};

// The words of a bot command.
inline int SplitWords(std::string_view text, std::string_view* words, int maxWords) {
  const char* p = text.data();
  const char* const end = p + text.size();
  int count = 0;
  while (count < maxWords) {
    while (p < end && *p == ' ') ++p;
    if (p >= end) break;
    const char* start = p;
    const char* stop;
    if (*p == '"') {
      ++start;
      const void* close = std::memchr(start, '"', static_cast<size_t>(end - start));
      stop = close ? static_cast<const char*>(close) : end;
      p = stop;
    } else {
      stop = nullptr;
    }
    const void* blank = std::memchr(p, ' ', static_cast<size_t>(end - p));
    p = blank ? static_cast<const char*>(blank) : end;
    if (!stop) stop = p;
    words[count++] = std::string_view(start, static_cast<size_t>(stop - start));
  }
  return count;
}

// The bot's command words that the joined room reads.
inline constexpr std::string_view kCommandNames[] = {
    "chat",          "start_game",           "start_comp_round",  "start_voting_round",
    "start_categories", "start_faceoff_comp_round", "start_faceoff_voting_round", "start_scores",
    "start_faceoff_wait", "start_faceoff",    "start_rules",       "start_face_scores",
    "start_final_scores", "start_faceoff_summary", "answer_received", "start_list",
    "end_list",      "list_item",            "player",            "command",
};
inline constexpr int kChat = 0;
inline constexpr int kFirstListCommand = 15;  // start_list, end_list, list_item
inline constexpr std::string_view kListNames[] = {"answer",        "score",           "category",
                                                  "player",        "vote_count",      "faceoff_score",
                                                  "faceoff_summary", "bot",           "voted_for"};

inline bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

template <size_t N>
int IndexOf(const std::string_view (&names)[N], std::string_view word) {
  for (size_t i = 0; i < N; ++i)
    if (SameNoCase(names[i], word)) return static_cast<int>(i);
  return -1;
}

class Owner {
 public:
  virtual ~Owner() = default;
  virtual void OnBotCommand(const BotCommand& command) = 0;
  // False for an owner that is handed no chat (QueuedOwners copies none to it).
  virtual bool TakesChat() const { return true; }
};

// Reads whole lines out of `bytes` and hands every command the game reads to
// each owner; returns the bytes taken (a last line without its end waits).
inline size_t Receive(std::string_view bytes, std::string_view botNick, Owner* const* owners, size_t ownerCount) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  IrcLine line;
  BotCommand command;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
    const char* lineEnd = cr ? cr : stop;
    if (lineEnd == end) break;
    const std::string_view text(p, static_cast<size_t>(lineEnd - p));
    p = lineEnd + 1;
    while (p < end && (*p == '\r' || *p == '\n')) ++p;

    if (!ParseIrcLine(text, &line) || line.command != "PRIVMSG" || line.paramCount < 2) continue;
    const std::string_view prefix = line.prefix;
    command.sender = prefix.substr(0, prefix.find('!'));
    command.isPublic = !line.params[0].empty() && line.params[0][0] == '#';
    command.wordCount = SplitWords(line.params[1], command.words, BotCommand::kMaxWords);
    if (command.wordCount == 0) continue;
    command.command = IndexOf(kCommandNames, command.words[0]);
    if (command.command < 0) continue;
    if (command.command != kChat && !SameNoCase(command.sender, botNick)) continue;
    if (command.command >= kFirstListCommand && command.command < kFirstListCommand + 3 &&
        IndexOf(kListNames, command.words[1]) < 0)
      continue;
    for (size_t i = 0; i < ownerCount; ++i) owners[i]->OnBotCommand(command);
  }
  return static_cast<size_t>(p - bytes.data());
}

// A fan-out owner for Receive: each command it is handed is copied into the
// queue of every owner it stands for; Drain has each of them handle its
// queue in order.
class QueuedOwners : public Owner {
 public:
  QueuedOwners(Owner* const* owners, size_t count) : queues_(count) {
    for (size_t i = 0; i < count; ++i) {
      queues_[i].owner = owners[i];
      queues_[i].takesChat = owners[i]->TakesChat();
    }
  }
  void OnBotCommand(const BotCommand& c) override {
    // One record, made once and copied whole into every queue: the head,
    // each word's place in the text, then the sender's bytes and the text's
    // (from the first word's start to the last one's end).
    const char* const first = c.words[0].data();
    const std::string_view last = c.words[c.wordCount - 1];
    const std::string_view text(first, static_cast<size_t>(last.data() + last.size() - first));
    const Head head{c.command, c.isPublic, static_cast<uint16_t>(c.wordCount),
                    static_cast<uint16_t>(c.sender.size()), static_cast<uint16_t>(text.size())};
    const size_t placesBytes = sizeof(Place) * static_cast<size_t>(c.wordCount);
    std::memcpy(record_, &head, sizeof head);
    Place* places = reinterpret_cast<Place*>(record_ + sizeof head);
    for (int i = 0; i < c.wordCount; ++i)
      places[i] = {static_cast<uint16_t>(c.words[i].data() - first), static_cast<uint16_t>(c.words[i].size())};
    char* bytes = record_ + sizeof head + placesBytes;
    std::memcpy(bytes, c.sender.data(), head.senderLength);
    std::memcpy(bytes + head.senderLength, text.data(), head.textLength);
    const size_t size = alignedSize(sizeof head + placesBytes + head.senderLength + head.textLength);
    const bool chat = c.command == kChat;
    for (Queue& q : queues_)
      if (!chat || q.takesChat) std::memcpy(q.reserve(size), record_, size);
  }
  void Drain() {
    BotCommand c;
    for (Queue& q : queues_) {
      const char* p = q.bytes.data();
      const char* const end = p + q.used;
      while (p < end) {
        Head head;
        std::memcpy(&head, p, sizeof head);
        const Place* places = reinterpret_cast<const Place*>(p + sizeof head);
        const char* sender = p + sizeof head + sizeof(Place) * head.wordCount;
        const char* text = sender + head.senderLength;
        c.command = head.command;
        c.isPublic = head.isPublic;
        c.wordCount = head.wordCount;
        c.sender = std::string_view(sender, head.senderLength);
        for (int i = 0; i < c.wordCount; ++i) c.words[i] = std::string_view(text + places[i].start, places[i].length);
        q.owner->OnBotCommand(c);
        p += alignedSize(static_cast<size_t>(text + head.textLength - p));
      }
      q.used = 0;
    }
  }

 private:
  // Records start at multiples of 8, so their heads and lengths are aligned.
  static size_t alignedSize(size_t n) { return (n + 7) & ~size_t{7}; }
  struct Head {
    int32_t command;
    bool isPublic;
    uint16_t wordCount;
    uint16_t senderLength;
    uint16_t textLength;
  };
  struct Place {
    uint16_t start;
    uint16_t length;
  };
  struct Queue {
    Owner* owner = nullptr;
    bool takesChat = true;
    std::vector<char> bytes;  // from new: aligned for the records
    size_t used = 0;
    // Room for `n` more bytes at the end (the storage only grows).
    char* reserve(size_t n) {
      if (used + n > bytes.size()) bytes.resize(std::max(bytes.size() * 2, used + n + 4096));
      char* at = bytes.data() + used;
      used += n;
      return at;
    }
  };
  std::vector<Queue> queues_;
  // The largest record: a head, a place per word, a sender and a text of a line.
  alignas(8) char record_[sizeof(Head) + sizeof(Place) * BotCommand::kMaxWords + 2 * 512 + 8];
};

}  // namespace plainchain
