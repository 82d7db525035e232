// The logon handshake: the client's answer and the bot's check agree.
#include <gtest/gtest.h>

#include <string>

#include "BotLogon.h"
#include "game/LogonChallengeResponse.h"

namespace {

// Runs the client's answer function and the bot's check against each other on a thousand
// challenges, then tries malformed answers and repeated calls, so both sides must reach one value
// that depends on the challenge alone.
TEST(LogonChallenge, ClientAndBotAgreeOverAThousandChallengesAndAWrongAnswerFails) {
  for (int i = 0; i < 1000; ++i) {
    uint32_t challenge = bot::MakeChallenge();
    uint32_t answer = LogonChallengeResponse(challenge);
    ASSERT_LT(answer, 65536u);
    ASSERT_TRUE(bot::LogonAnswerIsRight(challenge, std::to_string(answer).c_str())) << challenge;
    // The modulo keeps the wrong answer in range: after 65535 comes 0, not 65536, so it fails by
    // its value alone.
    ASSERT_FALSE(bot::LogonAnswerIsRight(challenge, std::to_string((answer + 1) % 65536).c_str())) << challenge;
  }
  EXPECT_FALSE(bot::LogonAnswerIsRight(5, ""));
  EXPECT_FALSE(bot::LogonAnswerIsRight(5, (std::to_string(LogonChallengeResponse(5)) + "x").c_str()));
}

TEST(LogonChallenge, TheSameChallengeGivesTheSameAnswerWhateverCameBefore) {
  uint32_t first = LogonChallengeResponse(12345);
  LogonChallengeResponse(999);
  LogonChallengeResponse(0xFFFFFFFF);
  EXPECT_EQ(LogonChallengeResponse(12345), first);
  EXPECT_NE(LogonChallengeResponse(12346), first);
}

}  // namespace
