// The logon handshake: the client's answer and the bot's check, both held to
// answers that logon_answers.py computes from the handshake's description
// with the key table and constants of the game's source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BotLogon.h"
#include "game/net/LogonChallengeResponse.h"

namespace {

// Reads decimal pairs, challenge then answer, until the first extraction that fails. A file that
// can't be opened fails at once and yields an empty list, which the caller must refuse.
std::vector<std::pair<uint32_t, uint32_t>> knownAnswers() {
  std::ifstream in(ZEV_LOGON_ANSWERS);
  std::vector<std::pair<uint32_t, uint32_t>> out;
  unsigned long challenge = 0, answer = 0;
  while (in >> challenge >> answer) out.emplace_back(static_cast<uint32_t>(challenge), static_cast<uint32_t>(answer));
  return out;
}

TEST(LogonChallenge, ClientAndBotGiveTheKnownAnswers) {
  auto answers = knownAnswers();
  // The loop below would pass over an empty list without testing anything, so at least ten pairs
  // are demanded first.
  ASSERT_GE(answers.size(), 10u) << "missing known answers " << ZEV_LOGON_ANSWERS;
  for (const auto& [challenge, answer] : answers) {
    EXPECT_EQ(LogonChallengeResponse(challenge), answer) << challenge;
    EXPECT_EQ(bot::ExpectedLogonAnswer(challenge), answer) << challenge;
    EXPECT_TRUE(bot::LogonAnswerIsRight(challenge, std::to_string(answer).c_str())) << challenge;
    // The wrong answer is the right one's neighbour, wrapped to stay within 16 bits: 65535 becomes
    // 0. It is thus refused for its value, not for its range.
    EXPECT_FALSE(bot::LogonAnswerIsRight(challenge, std::to_string((answer + 1) % 65536).c_str())) << challenge;
  }
}

TEST(LogonChallenge, ClientAndBotAgreeOnFreshChallengesAndTheBotReadsOnlyANumber) {
  for (int i = 0; i < 1000; ++i) {
    uint32_t challenge = bot::MakeChallenge();
    uint32_t answer = LogonChallengeResponse(challenge);
    ASSERT_LT(answer, 65536u);
    ASSERT_TRUE(bot::LogonAnswerIsRight(challenge, std::to_string(answer).c_str())) << challenge;
  }
  EXPECT_FALSE(bot::LogonAnswerIsRight(5, ""));
  EXPECT_FALSE(bot::LogonAnswerIsRight(5, nullptr));
  // The digits are the right answer for 5, so it is the trailing letter that gets this refused.
  EXPECT_FALSE(bot::LogonAnswerIsRight(5, (std::to_string(LogonChallengeResponse(5)) + "x").c_str()));
}

TEST(LogonChallenge, TheSameChallengeGivesTheSameAnswerWhateverCameBefore) {
  uint32_t first = LogonChallengeResponse(12345);
  // Other challenges in between, the largest 32-bit one among them, would shift the repeated
  // answer if the function carried state from call to call.
  LogonChallengeResponse(999);
  LogonChallengeResponse(0xFFFFFFFF);
  EXPECT_EQ(LogonChallengeResponse(12345), first);
}

}  // namespace
