#pragma once
// Reads an IRC line straight into the ET_IrcEvent message that its event
// text (IrcParseLine, then IrcEventToMsg) would give, without writing and
// re-reading that text: every received line passes here. Only the usual
// shapes of the lines the game reads are taken; for the rest the caller goes
// the way of the event text, which stays the rule.

#include <cstddef>

class Msg;

enum class IrcLineRead {
  kNoEvent,        // an empty event text: the step's reading ends
  kNoMessage,      // an event text that gives no message (NICK, NOTICE, CTCP)
  kMessage,        // `msg` holds the message
  kByTheEventText  // not taken here: the caller reads it by its event text
};

// `line` as GetLine hands it: at most 512 characters, not empty. `msg` is an
// empty message (new or reset; a lent queue slot is reset when lent), which
// the message is built into.
IrcLineRead IrcLineToMsg(const char* line, Msg& msg);
// The same, for a line whose length (its terminator not counted) is known.
IrcLineRead IrcLineToMsg(const char* line, size_t length, Msg& msg);
