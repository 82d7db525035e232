#pragma once
// The bot's side of the room logon handshake: challenges and their check.
// The bot holds its own copy of the handshake's key table and constants and
// computes the answer itself, as a game server does; the tests hold both
// ends to answers computed from the handshake's description.

#include <cstdint>

namespace bot {
// A fresh challenge from the bot's own random source.
uint32_t MakeChallenge();
// The answer the client must give for `challenge`.
uint32_t ExpectedLogonAnswer(uint32_t challenge);
// True when `answer` (the logon command's third word) answers `challenge`.
bool LogonAnswerIsRight(uint32_t challenge, const char* answer);
}  // namespace bot
