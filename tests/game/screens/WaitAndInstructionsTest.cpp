// The wait, countdown and instructions screens under the stand-in game
// room and the scripted bot: the players listed and their scores handed to
// the score board in its order, what the game is doing, the countdown to
// the first round, and the instructions skipped with the space bar (the
// closing words, then the screen closes itself), with the host's voice at
// 2.5 times its volume heard clipped, never wrapped, in the mixer's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "RoundFixture.h"
#include "SoundCapture.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using roundtest::RoundTest;

TEST(WaitActivity, EachGameStateHasItsWords) {
  struct Case {
    int32_t state;
    const char* words;
  };
  for (const Case& c : {Case{13, "playing the composition round"}, Case{14, "playing the voting round"},
                        Case{15, "displaying the players' scores"}, Case{16, "choosing the next category"},
                        Case{17, "faceoff wait"}, Case{21, "playing the face-off round"},
                        Case{22, "playing the face-off round"}, Case{11, "waiting to start"},
                        Case{19, "waiting to start"}, Case{99, "waiting to start"}})
    EXPECT_STREQ(WaitScreen::ActivityOf(c.state), c.words) << c.state;
}

class Waiting : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    Bot("start_list player 3");
    Bot("list_item player 0 " + Own() + " 4 \"Tester\"");
    Bot("list_item player 1 bob 9 \"Bob\"");
    Bot("list_item player 2 carol 6 \"Carol\"");
    Bot("end_list player");
    ClientStep(6);
  }
  // What the game room passes on of the bot's current_state at the join.
  void CurrentState(int32_t gameState) {
    Msg state(ET_CurrentState);
    state.SetParamLong(0, gameState);
    room->PostEvent(room->wait, state);
    Settle(4);
  }
};

TEST_F(Waiting, PlayersAreListedTheirScoresHandedOnThenTheActivityShown) {
  room->SendEventCode(room.get(), ET_ShowPhaseScreen);
  ASSERT_EQ(room->current, room->wait);
  ASSERT_TRUE(RunUntil([&] { return room->wait->GetState() == WaitScreen::kActivity; }, 600));
  std::vector<std::pair<std::string, int>> handed;
  for (const Msg& m : room->events)
    if (m.GetCode() == ET_ScoreSet) handed.emplace_back(m.GetParamText(0), m.GetParamShort(1));
  EXPECT_EQ(handed, (std::vector<std::pair<std::string, int>>{{"Bob", 9}, {"Carol", 6}, {"Tester", 4}}));
  EXPECT_EQ(room->Count(ET_ShowScores), 1);
  EXPECT_EQ(room->Count(ET_ShowChat), 1);

  CurrentState(14);
  ASSERT_TRUE(RunUntil([&] { return room->wait->Countdown()->IsShown() != 0; }, 30));
  EXPECT_STREQ(room->wait->GetActivityText(), "This game is currently playing the voting round.");
  Step(20);
  ExpectGolden("wait-activity", xRect(0, 0, 640, 480));

  Bot("start_comp_round 34000 30000 2 AB \"Sports\"");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, room->wait));
  EXPECT_EQ(room->current, room->composition);
}

TEST_F(Waiting, AHideDuringTheListRunsTheRestFourTimesAsFast) {
  room->SendEventCode(room.get(), ET_ShowPhaseScreen);
  ASSERT_TRUE(RunUntil([&] { return room->wait->GetState() == WaitScreen::kListed; }, 200));
  Bot("start_game 10000 0 3");
  ASSERT_TRUE(RunUntil([&] { return room->wait->IsLeaving() != 0; }, 30));
  EXPECT_EQ(room->wait->GetStepInterval(), WaitScreen::kStepMs / 4);
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, room->wait, 200));
  EXPECT_EQ(room->current, room->countdown);
}

TEST_F(Waiting, NoCountdownWhenTwoSecondsOrLessAreLeft) {
  room->SendEventCode(room.get(), ET_ShowPhaseScreen);
  ASSERT_TRUE(RunUntil([&] { return room->wait->GetState() == WaitScreen::kActivity; }, 600));
  Bot("start_scores 1500 ip0 0 ip0 0");  // the round's time: 1.5 s
  Settle(4);
  CurrentState(15);
  EXPECT_STREQ(room->wait->GetActivityText(), "This game is currently displaying the players' scores.");
  EXPECT_EQ(room->wait->Countdown()->IsShown(), 0);
}

// Right at the bound: exactly two seconds left (a three-second round, one
// second of lead) shows no countdown, a millisecond more does.
TEST_F(Waiting, TheCountdownNeedsMoreThanTwoSecondsLeft) {
  room->SendEventCode(room.get(), ET_ShowPhaseScreen);
  ASSERT_TRUE(RunUntil([&] { return room->wait->GetState() == WaitScreen::kActivity; }, 600));
  struct Case {
    const char* roundMs;
    int shown;
  };
  for (const Case& c : {Case{"3000", 0}, Case{"3001", 1}}) {
    Bot(std::string("start_scores ") + c.roundMs + " ip0 0 ip0 0");
    Settle(4);
    CurrentState(15);
    EXPECT_EQ(room->wait->Countdown()->IsShown(), c.shown) << c.roundMs << " ms round";
  }
}

TEST_F(Waiting, TheCountdownScreenCountsToTheFirstRound) {
  Bot("start_game 8000 0 3");
  ASSERT_TRUE(RunUntil([&] { return room->current == room->countdown && room->countdown->Countdown()->IsShown(); }));
  EXPECT_GT(room->countdown->Countdown()->GetDuration(), 6000u);
  EXPECT_LE(room->countdown->Countdown()->GetDuration(), 8000u);
  Bot("start_comp_round 34000 30000 1 AB \"Sports\"");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, room->countdown));
  EXPECT_EQ(Heard(ET_Started, room->countdown), 0) << "the countdown screen sends no start";
}

// ---- The instructions ----

class Instructions : public RoundTest {
 protected:
  explicit Instructions(bool sound = false) : RoundTest(sound) {}
  InstructionsScreen* Screen() { return room->instructions; }
  void Open() {
    room->SendEventCode(room.get(), ET_ShowInstructions);
    ASSERT_TRUE(RunUntilRoomHears(ET_Started, Screen(), 100));
  }
};

TEST_F(Instructions, TheSpaceBarSkipsToTheClosingWordsAndTheScreenClosesItself) {
  SetHostVoiceVolume(0.8);
  Open();
  EXPECT_DOUBLE_EQ(GetHostVoiceVolume(), 0.8 * 2.5);
  ASSERT_TRUE(RunUntil([&] { return Screen()->Layer()->IsCelShown(4) != 0; }, 400)) << "the first card";
  Step(3);
  ExpectGolden("instructions-card", xRect(0, 0, 640, 480));
  Type(" ");
  Settle(4);
  EXPECT_EQ(Screen()->IsSkipped(), 1);
  EXPECT_EQ(Screen()->Layer()->IsCelShown(3), 0) << "the space bar's line has gone";
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, Screen(), 900));
  EXPECT_DOUBLE_EQ(GetHostVoiceVolume(), 0.8) << "the player's volume back";
}

class InstructionsAloud : public Instructions {
 protected:
  InstructionsAloud() : Instructions(true) {}
};

TEST_F(InstructionsAloud, TheBoostedHostVoiceIsClippedNotWrapped) {
  // The speech decoder gives at most 70 % of full scale and the mixer plays
  // a channel at full volume at half of it, so at the game's own volume the
  // boosted voice peaks at 89 %. From a host voice set twice as loud, the
  // boost takes it far beyond full scale.
  for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
  SetMusicMuted(1);
  SetMasterSoundVolume(1.0);
  SetHostVoiceVolume(2.0);
  plat::clearNullAudioPlayed();
  Open();
  EXPECT_DOUBLE_EQ(GetHostVoiceVolume(), 5.0);
  Step(120);  // four seconds of the opening words
  const std::vector<int16_t> heard = soundtest::SamplesOf(plat::nullAudioPlayed(), 0);
  ASSERT_GT(heard.size(), 22050u * 3);
  soundtest::ExpectClipsInOrder(soundtest::Envelope(heard), {1249}, 0.6);
  // The loud parts stay at the rail instead of wrapping round to the other
  // sign, which would show as jumps of nearly the whole range between two
  // samples.
  int atRail = 0, largestJump = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    atRail += std::abs(heard[i]) >= 32767;
    if (i) largestJump = std::max(largestJump, std::abs(heard[i] - heard[i - 1]));
  }
  EXPECT_GT(atRail, 200) << "clipped at full scale";
  EXPECT_LT(largestJump, 32768) << "never wrapped";
  room->SendEventCode(Screen(), ET_Stop);
  EXPECT_DOUBLE_EQ(GetHostVoiceVolume(), 2.0);
}

}  // namespace
