// Clip sequences of the host's voice over the placeholder voices: the clips
// of a spoken number, the order of the notices, a sequence with a number
// heard in the mixer's output in the right order, and sequences that end at
// once or by their watchdog when their clips cannot be heard.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "SoundCapture.h"
#include "game/screens/presentation/ClipGroup.h"
#include "game/screens/presentation/ClipSequence.h"
#include "game/screens/presentation/ClipSequencer.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

TEST(SpokenNumbers, ClipsOfANumber) {
  using V = xVector<int16_t>;
  // Up to 20 a number has one clip, 1100 plus the number.
  EXPECT_EQ(ClipGroup::ClipsOf(7), V{1107});
  EXPECT_EQ(ClipGroup::ClipsOf(15), V{1115});
  EXPECT_EQ(ClipGroup::ClipsOf(20), V{1120});
  // 23 is said as twenty and three. The extra parentheses keep the macro from splitting its
  // arguments at the comma in the braces.
  EXPECT_EQ(ClipGroup::ClipsOf(23), (V{1120, 1103}));
  // Zero has no clip, so it counts as no number at all.
  EXPECT_EQ(ClipGroup::ClipsOf(0), V{});
  screentest::GameData data;
  EXPECT_TRUE(ClipGroup::Sayable({1103}));
  EXPECT_FALSE(ClipGroup::Sayable({1108})) << "the numbers file holds one to seven";
  EXPECT_FALSE(ClipGroup::Sayable(ClipGroup::ClipsOf(123))) << "1220 is a clip of the instructions, not a number";
}

// Each test runs twice: with false for silent sound and with true for the mixer. The parameter
// goes both to ChooseSound and to every Step, and the two have to agree.
class Sequences : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    StepClock::install();
    // The kind of sound is chosen before the player is made, and the player runs before the
    // sequencer is set up.
    screentest::ChooseSound(GetParam());
    master = GetSoundPlayer(&root, 1);
    master->Start();
    sequencer = new ClipSequencer(&screen);
    sequencer->Init();
    // Drops output from the setup, so that only the test's own sound is left.
    plat::clearNullAudioPlayed();
  }
  void TearDown() override {
    // The sequencer goes before the sound player, and both go before the members they were built
    // on.
    delete sequencer;
    delete master;
    StepClock::remove();
  }
  // Steps until the sequence finished; the time it took.
  uint32_t RunUntilFinished(int limit = 600) {
    const uint32_t from = StepClock::now;
    // Gives up after limit passes, 600 of 33 ms or 19800 ms by default, without failing. The
    // caller therefore has to check the recorded events or the time returned.
    for (int i = 0; i < limit && screen.Only({ET_SequenceFinished}).empty(); ++i)
      screentest::Step(root, 1, 33, GetParam());
    return StepClock::now - from;
  }
  screentest::GameData data;
  // Declared before screen, which takes its address; members are destroyed in reverse, so root
  // outlives screen.
  EventHandler root{nullptr};
  Recorder screen{&root};
  SoundPlayer* master = nullptr;
  ClipSequencer* sequencer = nullptr;
};

TEST_P(Sequences, ASpokenNumberPlaysBetweenItsClips) {
  // The first argument is the sequence's id and the other five are its steps: -1 stands for the
  // number set later, and -3 fills the steps not used.
  sequencer->AddSequence(0, 1213, -1, 1214, -3, -3);
  sequencer->SetNumber(0, 3);
  EXPECT_EQ(sequencer->Find(0)->Group()->ClipIds(), xVector<int16_t>{1103});
  sequencer->Play(0);
  RunUntilFinished();
  // The whole record is compared, so an extra or misplaced event fails too. The number's step
  // reports itself as -1, not as clip 1103, which it plays.
  EXPECT_EQ(screen.Take(), (std::vector<Seen>{{ET_SequenceStarted, 0},
                                              {ET_ClipStarted, 1213},
                                              {ET_ClipFinished, 1213},
                                              {ET_ClipStarted, -1},
                                              {ET_ClipFinished, -1},
                                              {ET_ClipStarted, 1214},
                                              {ET_ClipFinished, 1214},
                                              {ET_SequenceFinished, 0}}));
}

TEST_P(Sequences, ANumberThatCannotBeSaidIsPassedOver) {
  sequencer->AddSequence(1, 1228, -1, 1214, -3, -3);
  // 8 would need clip 1108, which is not in the numbers file, so the group stays empty while the
  // clips around it still play.
  sequencer->SetNumber(1, 8);
  EXPECT_TRUE(sequencer->Find(1)->Group()->ClipIds().empty());
  sequencer->Play(1);
  RunUntilFinished();
  const std::vector<Seen> seen = screen.Only({ET_SequenceStarted, ET_SequenceFinished});
  EXPECT_EQ(seen, (std::vector<Seen>{{ET_SequenceStarted, 1}, {ET_SequenceFinished, 1}}));
  EXPECT_EQ(screen.Only({ET_ClipFinished}).back(), (Seen{ET_ClipFinished, 1214})) << "the last clip ends it";
}

TEST_P(Sequences, ASequenceOpeningWithAnUnsayableNumberStartsAtOnce) {
  sequencer->AddSequence(2, -1, 1214, -3, -3, -3);
  sequencer->SetNumber(2, 9);
  sequencer->Play(2);
  // A single pass has to be enough: an empty first step must not hold back ET_SequenceStarted.
  screentest::Step(root, 1, 33, GetParam());
  EXPECT_EQ(screen.Only({ET_SequenceStarted}), (std::vector<Seen>{{ET_SequenceStarted, 2}}));
  RunUntilFinished();
  EXPECT_EQ(screen.Only({ET_SequenceFinished}), (std::vector<Seen>{{ET_SequenceFinished, 2}}));
}

TEST_P(Sequences, MissingClipsStartAndFinishAtOnce) {
  // Both clips are absent from the numbers file, so no step has anything to play.
  sequencer->AddSequence(3, 1108, 1109, -3, -3, -3);
  sequencer->Play(3);
  // 100 ms leaves room for three passes of 33 ms, far less than a wait for the watchdog.
  EXPECT_LE(RunUntilFinished(), 100u);
  EXPECT_EQ(screen.Only({ET_SequenceStarted, ET_SequenceFinished}),
            (std::vector<Seen>{{ET_SequenceStarted, 3}, {ET_SequenceFinished, 3}}));
}

TEST_P(Sequences, ClipsThatAreNeverHeardEndByTheWatchdog) {
  // A clip added alone forms a sequence whose id is the clip's own number, as the events below
  // show.
  sequencer->AddClip(1201);
  sequencer->Play(1201);
  sequencer->StopAll();  // silenced before it began: its clip reports nothing
  // 400 passes are 13200 ms, which has to stay above the watchdog's time for the sequence to end
  // within the loop.
  const uint32_t took = RunUntilFinished(400);
  EXPECT_GE(took, ClipSequence::kWatchdogMs);
  // Time moves in passes of 33 ms, so the end may come up to two passes late.
  EXPECT_LE(took, ClipSequence::kWatchdogMs + 66);
  EXPECT_EQ(screen.Only({ET_SequenceStarted, ET_SequenceFinished}),
            (std::vector<Seen>{{ET_SequenceStarted, 1201}, {ET_SequenceFinished, 1201}}));
}

TEST_P(Sequences, TheSameNumberKeepsItsClipsAndANewTenthReloadsThem) {
  // The step -2 stands for a number with a tenth, set through SetSeconds.
  sequencer->AddSequence(4, 1213, -2, -3, -3, -3);
  // The time is in milliseconds and is rounded to a tenth: 3240 gives 3 and 2, and 3360 below
  // gives 3 and 4, where cutting off would give 3.
  sequencer->SetSeconds(4, 3240);
  ClipGroup* group = sequencer->Find(4)->Group();
  EXPECT_EQ(group->Number(), 3);
  EXPECT_EQ(group->Extra(), 2);
  // Kept only to compare addresses: the same child after the second call means that the clips were
  // not loaded again.
  const EventHandler* step = group->GetChild(0);
  sequencer->SetSeconds(4, 3240);
  EXPECT_EQ(group->GetChild(0), step) << "the same number keeps its clips";
  sequencer->SetSeconds(4, 3360);
  EXPECT_EQ(group->Extra(), 4);
  // The ids name the whole number only; the tenth shows in Extra alone.
  EXPECT_EQ(group->ClipIds(), xVector<int16_t>{1103});
  sequencer->SetSeconds(4, 0);
  EXPECT_TRUE(group->ClipIds().empty()) << "0 and 0: no number";
}

// The generator turns the parameter into the end of each test's name, so a failure tells which
// kind of sound it happened with.
INSTANTIATE_TEST_SUITE_P(SilentAndMixer, Sequences, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mixer" : "Silent"; });

// ---- Heard in the right order ----

TEST(SpokenSequence, IsHeardInTheMixersOutputInOrder) {
  StepClock::install();
  screentest::ChooseSound(true);
  {
    // The inner block ends the life of everything that runs on the step clock before the clock is
    // removed.
    screentest::GameData data;
    EventHandler root(nullptr);
    Recorder screen(&root);
    std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
    master->Start();
    ClipSequencer sequencer(&screen);
    sequencer.Init();
    sequencer.AddSequence(0, 1213, -1, 1214, -3, -3);
    sequencer.SetNumber(0, 3);
    plat::clearNullAudioPlayed();
    sequencer.Play(0);
    for (int i = 0; i < 600 && screen.Only({ET_SequenceFinished}).empty(); ++i) screentest::Step(root, 1, 33, true);
    // Checked before the sound is examined, since a sequence cut short by the loop's limit would
    // lack clips.
    ASSERT_FALSE(screen.Only({ET_SequenceFinished}).empty());
    const std::vector<double> heard = soundtest::Envelope(soundtest::SamplesOf(plat::nullAudioPlayed(), 0));
    // 1103 is the clip for the number 3, which took the place of -1. Here the sound itself is
    // compared, not the events, so clips reported in order but mixed in another order would be
    // noticed.
    soundtest::ExpectClipsInOrder(heard, {1213, 1103, 1214});
    master.reset();
  }
  StepClock::remove();
}

}  // namespace
