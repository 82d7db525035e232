#include "game/net/IrcLineToMsg.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "duvo/core/EventArgs.h"
#include "duvo/core/Msg.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xByteScan.h"
#include "game/net/IrcMessageSlots.h"
#include "game/net/LineConnection.h"

namespace {

// The event text's length, its terminator not counted: that of a line.
constexpr size_t kEventLength = LineConnection::kMaxLine;

// The next blank-separated word at p (blanks before it skipped), with p moved
// to the blank after it. False when none is left, or when it opens with a
// double quote: the tokenizer reads such a word by other rules, and such
// lines go by the event text.
enum class WordFound { kNone, kPlain, kQuoted };
WordFound nextPlainWord(const char*& p, const char* end, const char* line, std::string_view* word) {
  while (p < end && *p == ' ') ++p;
  if (p == end) return *word = {}, WordFound::kNone;
  if (*p == '"') return WordFound::kQuoted;
  const char* start = p;
  p = xFindByte(p, end, ' ', line);
  *word = std::string_view(start, static_cast<size_t>(p - start));
  return WordFound::kPlain;
}

// Where `c` first is in `text` (a part of `line`), npos when nowhere: a scan
// of our own, as the texts are a few characters of the line.
size_t findIn(std::string_view text, char c, const char* line) {
  const char* const end = text.data() + text.size();
  const char* found = xFindByte(text.data(), end, c, line);
  return found == end ? std::string_view::npos : static_cast<size_t>(found - text.data());
}

// A text of at most the event text's length less its first `c`: a view of
// the text where that leaves it whole, else a copy without it in `buffer`.
std::string_view withoutFirst(std::string_view text, char c, const char* line, char (&buffer)[kEventLength + 1]) {
  const size_t at = findIn(text, c, line);
  if (at == std::string_view::npos) return text;
  if (at == 0) return text.substr(1);
  text.copy(buffer, at);
  text.substr(at + 1).copy(buffer + at, text.size() - at - 1);
  return std::string_view(buffer, text.size() - 1);
}

// The message is empty already (see the header): no reset.
void startMessage(Msg& msg, std::string_view sender, int16_t kind) {
  msg.SetCode(ET_IrcEvent);
  irc_message::SetText(msg, 0, sender);
  msg.SetParamShort(1, kind);
}

// A reply number of at most nine digits, 0 for any other word (so that it
// is told apart from a command by the event text's way).
int32_t plainNumber(std::string_view word) {
  if (word.empty() || word.size() > 9) return 0;
  int32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

size_t decimalDigits(int32_t value) {
  size_t n = 1;
  while (value >= 10) value /= 10, ++n;
  return n;
}

bool startsWith(std::string_view word, std::string_view command) { return word.starts_with(command); }

// The rest of the line from `p` cut to what the event text keeps of it after
// a head of `used` characters.
std::string_view restInEvent(const char* p, const char* end, size_t used) {
  return std::string_view(p, std::min(static_cast<size_t>(end - p), kEventLength - used));
}

}  // namespace

IrcLineRead IrcLineToMsg(const char* line, Msg& msg) {
  return IrcLineToMsg(line, strnlen(line, WordTokenizer::kMaxLine + 1), msg);
}

IrcLineRead IrcLineToMsg(const char* line, size_t length, Msg& msg) {
  using R = IrcLineRead;
  // The sender is the prefix without its ':'; a line without a prefix has
  // its first word read as one.
  if (line[0] != ':') return R::kByTheEventText;
  if (length > WordTokenizer::kMaxLine) return R::kByTheEventText;
  const char* const end = line + length;
  const char* p = line;
  std::string_view prefix, command, word2;
  nextPlainWord(p, end, line, &prefix);
  const std::string_view sender = prefix.substr(1, findIn(prefix, '!', line) - 1);
  // The event text reads the sender as its second word: one that is empty
  // or holds a quote is read otherwise there.
  if (sender.empty() || findIn(sender, '"', line) != std::string_view::npos) return R::kByTheEventText;
  const WordFound commandFound = nextPlainWord(p, end, line, &command);
  if (commandFound == WordFound::kQuoted) return R::kByTheEventText;
  if (commandFound == WordFound::kNone) return R::kNoEvent;
  const WordFound found2 = nextPlainWord(p, end, line, &word2);
  if (found2 == WordFound::kQuoted) return R::kByTheEventText;
  // Where the event text's rest from the command's second word starts.
  const char* const rest2 = found2 == WordFound::kNone ? end : word2.data();

  // "<kind> <sender> ", the head of the event text.
  auto headLength = [&](std::string_view kind) { return kind.size() + 1 + sender.size() + 1; };
  char senderBuffer[kEventLength + 1];

  const int32_t number = plainNumber(command);
  if (number != 0) {
    const bool aboutOneTarget = number == 401 || number == 404 || number == 406;
    const bool error = ((number >= 400 && number <= 599) || number >= 900) && !aboutOneTarget;
    // An error reply ends the connection: not worth a way of its own.
    if (error) return R::kByTheEventText;
    if (headLength("IRC_REPLY") + decimalDigits(number) + 1 > kEventLength) return R::kByTheEventText;
    // The reply's text loses the event text's first ':', the sender's if it has one.
    const std::string_view shown = withoutFirst(sender, ':', line, senderBuffer);
    if (shown.empty()) return R::kByTheEventText;
    startMessage(msg, shown, EventArgs::IRC_REPLY);
    msg.SetParamLong(2, number);
    return R::kMessage;
  }
  // Other words that may read as a number ("0255x", "-7", a tab and digits)
  // go the long way.
  const char c0 = command[0];
  if ((c0 >= '0' && c0 <= '9') || c0 == '+' || c0 == '-' || c0 == '\t' || c0 == '\v' || c0 == '\f')
    return R::kByTheEventText;

  if (startsWith(command, "PRIVMSG")) {
    // The text's first word is looked at, not read through: only its first
    // two characters matter here, and the rest goes as it stands.
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '"') return R::kByTheEventText;
    if (end - p >= 2 && p[1] == '\x01') return R::kNoMessage;  // CTCP
    const bool inChannel = !word2.empty() && word2[0] == '#';
    const std::string_view kind = inChannel ? "IRC_PUBLIC_MSG" : "IRC_PRIVATE_MSG";
    const size_t used = headLength(kind);
    if (used >= kEventLength) return R::kByTheEventText;
    std::string_view text = restInEvent(p, end, used);
    // The event text loses its first ':': the sender's, or else the text's.
    char textBuffer[kEventLength + 1];
    std::string_view shownSender = sender;
    if (findIn(sender, ':', line) != std::string_view::npos) {
      shownSender = withoutFirst(sender, ':', line, senderBuffer);
      if (shownSender.empty()) return R::kByTheEventText;
    } else {
      text = withoutFirst(text, ':', line, textBuffer);
    }
    // The message's text is read as the rest from its first word: blanks
    // before it go, and so does a quote that opens it.
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    if (!text.empty() && text[0] == '"') text.remove_prefix(1);
    startMessage(msg, shownSender, inChannel ? EventArgs::IRC_CHANNEL_TEXT : EventArgs::IRC_PRIVATE);
    irc_message::SetText(msg, 2, text);
    return R::kMessage;
  }
  if (startsWith(command, "NOTICE")) return R::kNoMessage;
  const bool part = startsWith(command, "PART");
  if (part || startsWith(command, "JOIN")) {
    const size_t used = headLength("IRC_JOIN");
    if (used >= kEventLength) return R::kByTheEventText;
    const std::string_view channel = restInEvent(rest2, end, used).substr(0, word2.size());
    startMessage(msg, sender, part ? EventArgs::IRC_PART : EventArgs::IRC_JOIN);
    irc_message::SetText(msg, 2, irc_message::AfterHash(channel));
    return R::kMessage;
  }
  if (startsWith(command, "NICK")) return R::kNoMessage;
  if (startsWith(command, "KICK")) return R::kByTheEventText;
  if (startsWith(command, "QUIT")) {
    const size_t used = headLength("IRC_QUIT");
    if (used >= kEventLength) return R::kByTheEventText;
    startMessage(msg, sender, EventArgs::IRC_QUIT);
    irc_message::SetText(msg, 2, restInEvent(rest2, end, used));
    return R::kMessage;
  }
  return R::kNoEvent;
}
