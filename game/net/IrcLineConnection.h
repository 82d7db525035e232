#pragma once
// A line connection that turns every received IRC line into a short event
// text: a kind word ("IRC_REPLY", "IRC_PRIVATE_MSG", ...), the sender, then
// the rest of the line. Lines the game has no use for give an empty text.

#include "game/net/LineConnection.h"

class Msg;
class WordTokenizer;

class IrcLineConnection final : public LineConnection {
 public:
  static constexpr int kEventSize = 513;

  // What the next line gave: no event (no whole line waits, or the game has
  // no use for it: the step's reading ends), an event without a message, or
  // a message.
  enum Read { kNoEvent, kNoMessage, kMessage };
  // The next line as the ET_IrcEvent message the client reads: its event
  // text's message, built from the line itself where IrcLineToMsg takes it.
  // `msg` is an empty message (new or reset).
  Read ReadMessage(Msg& msg);

  // The PING answer, then IrcParseLine: the event text.
  bool ProcessLine(const char* line, char* buffer, int size) override;

  // The formatters, one per IRC command the game reads.
  virtual void FormatReply(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatPrivmsg(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatNotice(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatPart(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatJoin(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatNick(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatKick(char* out, int size, const char* sender, const WordTokenizer& words);
  virtual void FormatQuit(char* out, int size, const char* sender, const WordTokenizer& words);
};

// The event text of one IRC line into `out` (empty for no event); the PING
// answer is the connection's business, so this is pure.
void IrcParseLine(IrcLineConnection* formatter, const char* line, char* out, int size);
