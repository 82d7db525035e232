#include "game/net/IrcLineConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "duvo/core/WordTokenizer.h"
#include "game/net/IrcEventToMsg.h"
#include "game/net/IrcLineToMsg.h"

namespace {

void removeFirst(char* text, char c) {
  char* p = std::strchr(text, c);
  if (p) std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

// Puts a text at `used` in the event text, cut as snprintf would cut it: the
// buffer's last character stays for the terminator. Returns the new length.
// (Every line passes here, so it is a plain copy rather than a formatted print.)
size_t put(char* out, int size, size_t used, const char* text) {
  if (used + 1 >= static_cast<size_t>(size)) return used;
  size_t n = strnlen(text, static_cast<size_t>(size) - 1 - used);
  std::memcpy(out + used, text, n);
  out[used + n] = '\0';
  return used + n;
}

void appendRest(char* out, int size, const WordTokenizer& words, int from) {
  put(out, size, std::strlen(out), words.GetRest(from));
}

// put, then the first `c` of the whole event text taken out, as removeFirst
// would after it. (A message's text loses its ':' here on every line, without
// a second pass over the text.)
void putWithoutFirst(char* out, int size, size_t used, const char* text, char c) {
  if (std::memchr(out, c, used)) {
    put(out, size, used, text);
    removeFirst(out, c);
    return;
  }
  if (used + 1 >= static_cast<size_t>(size)) return;
  const size_t n = strnlen(text, static_cast<size_t>(size) - 1 - used);
  const char* found = static_cast<const char*>(std::memchr(text, c, n));
  if (!found) {
    std::memcpy(out + used, text, n);
    out[used + n] = '\0';
    return;
  }
  const size_t before = static_cast<size_t>(found - text);
  std::memcpy(out + used, text, before);
  std::memcpy(out + used + before, found + 1, n - before - 1);
  out[used + n - 1] = '\0';
}

// "<kind> <sender> ", the head of most event texts; returns its length.
size_t startEvent(char* out, int size, const char* kind, const char* sender) {
  out[0] = '\0';
  size_t used = put(out, size, 0, kind);
  used = put(out, size, used, " ");
  used = put(out, size, used, sender);
  return put(out, size, used, " ");
}

// The CTCP form shared by PRIVMSG and NOTICE; false when the text is not CTCP.
bool formatCtcp(char* out, int size, const char* sender, const WordTokenizer& words) {
  const char* text = words.GetWord(3);
  if (std::strlen(text) < 2 || text[1] != '\x01') return false;
  std::snprintf(out, static_cast<size_t>(size), "%s %s %s ", "IRC_CTCP", text + 2, sender);
  appendRest(out, size, words, 4);
  removeFirst(out, '\x01');
  return true;
}

void formatSimple(char* out, int size, const char* kind, const char* sender, const WordTokenizer& words) {
  startEvent(out, size, kind, sender);
  appendRest(out, size, words, 2);
}

}  // namespace

void IrcParseLine(IrcLineConnection* f, const char* line, char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  WordTokenizer words;
  // The formatters read words 0 to 4 and the rests from there.
  words.Tokenize(line, WordTokenizer::kMaxLine, 5);
  if (std::strncmp(words.GetWord(0), "PING", 4) == 0) return;
  // The sender: the first word less its ":" and anything from a "!" on.
  char sender[WordTokenizer::kMaxLine + 1];
  const char* first = words.GetWord(0);
  const char* name = first[0] ? first + 1 : "";
  size_t length = std::strcspn(name, "!");
  std::memcpy(sender, name, length);
  sender[length] = '\0';
  const char* command = words.GetWord(1);
  if (std::atoi(command) != 0) {
    f->FormatReply(out, size, sender, words);
  } else if (std::strncmp(command, "PRIVMSG", 7) == 0) {
    f->FormatPrivmsg(out, size, sender, words);
  } else if (std::strncmp(command, "NOTICE", 6) == 0) {
    f->FormatNotice(out, size, sender, words);
  } else if (std::strncmp(command, "PART", 4) == 0) {
    f->FormatPart(out, size, sender, words);
  } else if (std::strncmp(command, "JOIN", 4) == 0) {
    f->FormatJoin(out, size, sender, words);
  } else if (std::strncmp(command, "NICK", 4) == 0) {
    f->FormatNick(out, size, sender, words);
  } else if (std::strncmp(command, "KICK", 4) == 0) {
    f->FormatKick(out, size, sender, words);
  } else if (std::strncmp(command, "QUIT", 4) == 0) {
    f->FormatQuit(out, size, sender, words);
  }
  out[size - 1] = '\0';
}

bool IrcLineConnection::ProcessLine(const char* line, char* buffer, int size) {
  // The base's copy of the line would be overwritten at once by the event text.
  AnswerPing(line);
  IrcParseLine(this, line, buffer, size);
  return true;
}

IrcLineConnection::Read IrcLineConnection::ReadMessage(Msg& msg) {
  const char* line = nullptr;
  if (!GetLine(&line)) return kNoEvent;
  AnswerPing(line);
  switch (IrcLineToMsg(line, LineLength(line), msg)) {
    case IrcLineRead::kNoEvent:
      return kNoEvent;
    case IrcLineRead::kNoMessage:
      return kNoMessage;
    case IrcLineRead::kMessage:
      return kMessage;
    case IrcLineRead::kByTheEventText:
      break;
  }
  char text[kEventSize];
  IrcParseLine(this, line, text, sizeof text);
  if (text[0] == '\0') return kNoEvent;
  return IrcEventToMsg(text, msg) != 0 ? kMessage : kNoMessage;
}

void IrcLineConnection::FormatReply(char* out, int size, const char* sender, const WordTokenizer& words) {
  int number = std::atoi(words.GetWord(1));
  // Replies about one target of a message (no such nick, cannot send to the
  // channel, there was no such nick) concern that message only: a private
  // chat to a player who just left must not end the connection.
  bool aboutOneTarget = number == 401 || number == 404 || number == 406;
  bool error = ((number >= 400 && number <= 599) || number >= 900) && !aboutOneTarget;
  std::snprintf(out, static_cast<size_t>(size), "%s %s %d ", error ? "IRC_ERROR_REPLY" : "IRC_REPLY", sender,
                number);
  appendRest(out, size, words, 3);
  removeFirst(out, ':');
}

void IrcLineConnection::FormatPrivmsg(char* out, int size, const char* sender, const WordTokenizer& words) {
  if (formatCtcp(out, size, sender, words)) return;
  const char* kind = words.GetWord(2)[0] == '#' ? "IRC_PUBLIC_MSG" : "IRC_PRIVATE_MSG";
  putWithoutFirst(out, size, startEvent(out, size, kind, sender), words.GetRest(3), ':');
}

void IrcLineConnection::FormatNotice(char* out, int size, const char* sender, const WordTokenizer& words) {
  if (formatCtcp(out, size, sender, words)) return;
  startEvent(out, size, "IRC_NOTICE", sender);
  appendRest(out, size, words, 3);
}

void IrcLineConnection::FormatPart(char* out, int size, const char* sender, const WordTokenizer& words) {
  formatSimple(out, size, "IRC_PART", sender, words);
}
void IrcLineConnection::FormatJoin(char* out, int size, const char* sender, const WordTokenizer& words) {
  formatSimple(out, size, "IRC_JOIN", sender, words);
}
void IrcLineConnection::FormatNick(char* out, int size, const char* sender, const WordTokenizer& words) {
  formatSimple(out, size, "IRC_NICK", sender, words);
}
void IrcLineConnection::FormatKick(char* out, int size, const char* sender, const WordTokenizer& words) {
  formatSimple(out, size, "IRC_KICK", sender, words);
}
void IrcLineConnection::FormatQuit(char* out, int size, const char* sender, const WordTokenizer& words) {
  formatSimple(out, size, "IRC_QUIT", sender, words);
}
