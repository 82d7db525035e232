#include "BotLogon.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include "game/LogonChallengeResponse.h"

namespace bot {

uint32_t MakeChallenge() {
  static std::mt19937 random{std::random_device{}()};
  // Positive 31-bit numbers: the client reads the challenge with atol.
  return random() & 0x7FFFFFFF;
}

bool LogonAnswerIsRight(uint32_t challenge, const char* answer) {
  if (!answer || !*answer) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(answer, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  return value == LogonChallengeResponse(challenge);
}

}  // namespace bot
