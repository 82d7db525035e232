#pragma once
// The bot's side of the room logon handshake: challenges and their check.
// Uses the client's own generator (game/LogonChallengeResponse.cpp is
// compiled in), so both ends share the key table and constants.

#include <cstdint>

namespace bot {
// A fresh challenge from the bot's own random source.
uint32_t MakeChallenge();
// True when `answer` (the logon command's third word) answers `challenge`.
bool LogonAnswerIsRight(uint32_t challenge, const char* answer);
}  // namespace bot
