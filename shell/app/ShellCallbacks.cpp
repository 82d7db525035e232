/*
 * Answers the game library's value queries and transforms on behalf of one installed member. Both
 * paths load the shared member pointer, and a query's answer is copied to a static buffer so that
 * the returned pointer outlives the call.
 */
#include "app/ShellCallbacks.h"

#include <atomic>
#include <cstring>

#include "app/GameMember.h"
#include "login/ProfileFields.h"
#include "login/ProfileQueries.h"

namespace shell {
namespace {
std::atomic<GameMember*> member{nullptr};
char answerBuffer[kQueryAnswerBuffer];
}  // namespace

void SetGameMember(GameMember* source) { member = source; }
GameMember* CurrentGameMember() { return member.load(); }

std::string ShellAnswerProfileQuery(const char* name) {
  GameMember* source = member.load();
  const uint32_t userId = source ? source->GetUserId() : 0;
  return AnswerProfileQuery(name ? name : "", userId, TheProfileFields(), TodayUtc());
}

extern "C" const char* ShellQueryValue(const char* name) {
  const std::string answer = ShellAnswerProfileQuery(name);
  const size_t n = answer.size() < kQueryAnswerBuffer - 1 ? answer.size() : kQueryAnswerBuffer - 1;
  std::memcpy(answerBuffer, answer.data(), n);
  answerBuffer[n] = '\0';
  return answerBuffer;
}

extern "C" uint32_t ShellTransformValue(uint32_t value) {
  // Loaded once, so the null check and the call use the same member even if another is installed
  // meanwhile.
  GameMember* source = member.load();
  if (!source) return 0;
  // Shifts fix the byte order on any host: 0x11223344 goes in as 44 33 22 11.
  const uint8_t in[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  uint8_t out[4] = {0, 0, 0, 0};
  int size = 4;
  if (source->PrivateDecrypt(in, 4, out, &size) != 0) return 0;
  return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

}  // namespace shell
