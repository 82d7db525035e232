#pragma once
// The client's half of the room logon handshake: the answer to the bot's
// logon_now challenge. A keyed additive lagged generator seeded by the
// challenge; the bot (testbed/bot) compiles this same file, so the key table
// and the constants below are shared by both ends. Not a secret: anyone with
// the library can answer, it only keeps casual scripts out.

#include <cstdint>

namespace LogonHandshake {
constexpr int kTableSize = 55;
constexpr int kLag = 31;
constexpr int kSeedRotation = 13;
constexpr uint32_t kAnswerBound = 65536;
}  // namespace LogonHandshake

// The answer for `challenge` (the first number of logon_now), below 65536.
// The same challenge always gives the same answer. Game thread only (the
// working state is global and rebuilt at each call).
uint32_t LogonChallengeResponse(uint32_t challenge);
