// Clip sequences of the host's voice over the placeholder voices: the clips
// of a spoken number, the order of the notices, a sequence with a number
// heard in the mixer's output in the right order, and sequences that end at
// once or by their watchdog when their clips cannot be heard.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "ScreensFixture.h"
#include "game/screens/ClipGroup.h"
#include "game/screens/ClipSequence.h"
#include "game/screens/ClipSequencer.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

// Turns numbers into clip ids, then plays whole sequences through a ClipSequencer and compares the
// events that reach a recording parent. The fixture drives everything by hand: a test adds a
// sequence, sets its number, calls Play, and then steps the event tree until the finish event has
// been recorded. Those tests run once with silent sound and once with the mixer. The last test
// takes the mixer's output and looks for the loudness shape of each spoken text in it, in the
// order of the sequence.
TEST(SpokenNumbers, ClipsOfANumber) {
  using V = xVector<int16_t>;
  EXPECT_EQ(ClipGroup::ClipsOf(7), V{1107});
  EXPECT_EQ(ClipGroup::ClipsOf(15), V{1115});
  EXPECT_EQ(ClipGroup::ClipsOf(20), V{1120});
  // 23 is split into its tens, 1100 + 20, and its units, 1100 + 3, while 15 and 20 are one clip
  // each.
  EXPECT_EQ(ClipGroup::ClipsOf(23), (V{1120, 1103}));
  EXPECT_EQ(ClipGroup::ClipsOf(0), V{});
  // ClipsOf needs only the number, so it is asked before the game data is set up; Sayable depends
  // on which clips the data holds.
  screentest::GameData data;
  EXPECT_TRUE(ClipGroup::Sayable({1103}));
  EXPECT_FALSE(ClipGroup::Sayable({1108})) << "the numbers file holds one to seven";
  // By the same sum the tens of 123 come to 1100 + 120 = 1220. That clip exists but says something
  // else, so finding a clip is not enough to call a number sayable.
  EXPECT_FALSE(ClipGroup::Sayable(ClipGroup::ClipsOf(123))) << "1220 is a clip of the instructions, not a number";
}

// The parameter picks the sound: false for silent, true for the mixer. The event order expected by
// a test is the same for both.
class Sequences : public ::testing::TestWithParam<bool> {
 protected:
  // The clock and the choice of sound come before GetSoundPlayer, so the player is made with both
  // in place. What was played up to here is dropped last.
  void SetUp() override {
    StepClock::install();
    screentest::ChooseSound(GetParam());
    master = GetSoundPlayer(&root, 1);
    master->Start();
    sequencer = new ClipSequencer(&screen);
    sequencer->Init();
    plat::clearNullAudioPlayed();
  }
  // The sequencer goes before the player, and both while their parents, which are fixture members,
  // still exist. The clock is removed after them.
  void TearDown() override {
    delete sequencer;
    delete master;
    StepClock::remove();
  }
  // Steps until the sequence finished; the time it took.
  uint32_t RunUntilFinished(int limit = 600) {
    const uint32_t from = StepClock::now;
    // The limit counts steps, not milliseconds. Reaching it also just returns the time, so a
    // caller that needs the finish must look for the event itself.
    for (int i = 0; i < limit && screen.Only({ET_SequenceFinished}).empty(); ++i)
      screentest::Step(root, 1, 33, GetParam());
    return StepClock::now - from;
  }
  screentest::GameData data;
  EventHandler root{nullptr};
  Recorder screen{&root};
  SoundPlayer* master = nullptr;
  ClipSequencer* sequencer = nullptr;
};

TEST_P(Sequences, ASpokenNumberPlaysBetweenItsClips) {
  // -1 holds the place of the number and -3 fills the slots not used. The events below therefore
  // report the number's step as clip -1, not as 1103.
  sequencer->AddSequence(0, 1213, -1, 1214, -3, -3);
  sequencer->SetNumber(0, 3);
  EXPECT_EQ(sequencer->Find(0)->Group()->ClipIds(), xVector<int16_t>{1103});
  sequencer->Play(0);
  RunUntilFinished();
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
  // 8 would need clip 1108, which the numbers file lacks, so the group ends up with no clips. Its
  // step must still finish, or 1214 would never get its turn.
  sequencer->SetNumber(1, 8);
  EXPECT_TRUE(sequencer->Find(1)->Group()->ClipIds().empty());
  sequencer->Play(1);
  RunUntilFinished();
  const std::vector<Seen> seen = screen.Only({ET_SequenceStarted, ET_SequenceFinished});
  EXPECT_EQ(seen, (std::vector<Seen>{{ET_SequenceStarted, 1}, {ET_SequenceFinished, 1}}));
  EXPECT_EQ(screen.Only({ET_ClipFinished}).back(), (Seen{ET_ClipFinished, 1214})) << "the last clip ends it";
}

TEST_P(Sequences, ASequenceOpeningWithAnUnsayableNumberStartsAtOnce) {
  // Here the number comes first, so the start of the whole sequence hangs on a step with nothing
  // to play; one step of the clock has to be enough.
  sequencer->AddSequence(2, -1, 1214, -3, -3, -3);
  sequencer->SetNumber(2, 9);
  sequencer->Play(2);
  screentest::Step(root, 1, 33, GetParam());
  EXPECT_EQ(screen.Only({ET_SequenceStarted}), (std::vector<Seen>{{ET_SequenceStarted, 2}}));
  RunUntilFinished();
  EXPECT_EQ(screen.Only({ET_SequenceFinished}), (std::vector<Seen>{{ET_SequenceFinished, 2}}));
}

TEST_P(Sequences, MissingClipsStartAndFinishAtOnce) {
  sequencer->AddSequence(3, 1108, 1109, -3, -3, -3);
  sequencer->Play(3);
  // The bound leaves room for three steps of 33, which make 99, so neither missing clip may wait
  // for the watchdog.
  EXPECT_LE(RunUntilFinished(), 100u);
  EXPECT_EQ(screen.Only({ET_SequenceStarted, ET_SequenceFinished}),
            (std::vector<Seen>{{ET_SequenceStarted, 3}, {ET_SequenceFinished, 3}}));
}

TEST_P(Sequences, ClipsThatAreNeverHeardEndByTheWatchdog) {
  sequencer->AddClip(1201);
  sequencer->Play(1201);
  sequencer->StopAll();  // silenced before it began: its clip reports nothing
  const uint32_t took = RunUntilFinished(400);
  EXPECT_GE(took, ClipSequence::kWatchdogMs);
  // The finish is noticed only on a step, hence two steps of 33 on top of the watchdog's time.
  EXPECT_LE(took, ClipSequence::kWatchdogMs + 66);
  EXPECT_EQ(screen.Only({ET_SequenceStarted, ET_SequenceFinished}),
            (std::vector<Seen>{{ET_SequenceStarted, 1201}, {ET_SequenceFinished, 1201}}));
}

TEST_P(Sequences, TheSameNumberKeepsItsClipsAndANewTenthReloadsThem) {
  sequencer->AddSequence(4, 1213, -2, -3, -3, -3);
  // The time is rounded to tenths of a second: 3240 gives 3 and 2, and 3360 gives 3 and 4, not 3
  // and 3.
  sequencer->SetSeconds(4, 3240);
  ClipGroup* group = sequencer->Find(4)->Group();
  EXPECT_EQ(group->Number(), 3);
  EXPECT_EQ(group->Extra(), 2);
  // The first child's address shows whether the clips were loaded again: an unchanged number must
  // leave the same object in place.
  const EventHandler* step = group->GetChild(0);
  sequencer->SetSeconds(4, 3240);
  EXPECT_EQ(group->GetChild(0), step) << "the same number keeps its clips";
  sequencer->SetSeconds(4, 3360);
  EXPECT_EQ(group->Extra(), 4);
  // The tenth is kept in Extra and does not show in ClipIds, which still has just the clip of the
  // whole seconds.
  EXPECT_EQ(group->ClipIds(), xVector<int16_t>{1103});
  sequencer->SetSeconds(4, 0);
  EXPECT_TRUE(group->ClipIds().empty()) << "0 and 0: no number";
}

INSTANTIATE_TEST_SUITE_P(SilentAndMixer, Sequences, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mixer" : "Silent"; });

// ---- Heard in the right order ----

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<int16_t> out;
  // Joins two bytes, low byte first, into one sample; an odd byte at the end is dropped.
  for (size_t i = from; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

// RMS over 10 ms windows at 22050 Hz.
std::vector<double> envelope(const std::vector<int16_t>& s) {
  std::vector<double> out;
  // A window is 220 samples, and a shorter rest at the end is left out: 500 samples give two
  // windows.
  for (size_t at = 0; at + 220 <= s.size(); at += 220) {
    double sum = 0;
    for (size_t i = at; i < at + 220; ++i) sum += double(s[i]) * s[i];
    out.push_back(std::sqrt(sum / 220));
  }
  return out;
}

// The window offset where `part` matches `whole` best (normalised correlation).
size_t bestOffset(const std::vector<double>& whole, const std::vector<double>& part, double* score) {
  size_t best = 0;
  *score = -2;
  // A part longer than the whole never enters the loop, which leaves the score at -2 and the
  // offset at 0.
  for (size_t off = 0; off + part.size() <= whole.size(); ++off) {
    double ab = 0, aa = 0, bb = 0, ma = 0, mb = 0;
    for (size_t i = 0; i < part.size(); ++i) {
      ma += whole[off + i];
      mb += part[i];
    }
    ma /= part.size();
    mb /= part.size();
    for (size_t i = 0; i < part.size(); ++i) {
      // Taking off the means and dividing by both spreads makes the score independent of loudness,
      // so a clip played at another volume still matches.
      const double a = whole[off + i] - ma, b = part[i] - mb;
      ab += a * b;
      aa += a * a;
      bb += b * b;
    }
    // A flat stretch, such as silence, has no spread to divide by and scores -1.
    const double r = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -1;
    if (r > *score) {
      *score = r;
      best = off;
    }
  }
  return best;
}

TEST(SpokenSequence, IsHeardInTheMixersOutputInOrder) {
  StepClock::install();
  screentest::ChooseSound(true);
  {
    screentest::GameData data;
    EventHandler root(nullptr);
    Recorder screen(&root);
    std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
    master->Start();
    ClipSequencer sequencer(&screen);
    sequencer.Init();
    sequencer.AddSequence(0, 1213, -1, 1214, -3, -3);
    sequencer.SetNumber(0, 3);
    // Cleared just before Play, so offsets in the recording count from the start of the sequence.
    plat::clearNullAudioPlayed();
    sequencer.Play(0);
    for (int i = 0; i < 600 && screen.Only({ET_SequenceFinished}).empty(); ++i) screentest::Step(root, 1, 33, true);
    ASSERT_FALSE(screen.Only({ET_SequenceFinished}).empty());
    const std::vector<double> heard = envelope(samplesOf(plat::nullAudioPlayed(), 0));
    // The texts as espeak-ng spoke them before they were coded (the data's
    // intermediate files), found in what the mixer played.
    size_t previous = 0;
    for (int clip : {1213, 1103, 1214}) {
      const std::string path = std::string(ZEV_GAMEDATA_WORK) + "/voice-" + std::to_string(clip) + ".wav";
      std::ifstream in(path, std::ios::binary);
      ASSERT_TRUE(in.good()) << path;
      const std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Skips the 44 bytes of the WAV header, which would otherwise be read as samples.
      const std::vector<double> spoken = envelope(samplesOf(wav, 44));
      double score = 0;
      const size_t at = bestOffset(heard, spoken, &score);
      EXPECT_GT(score, 0.8) << "clip " << clip << " is heard";
      EXPECT_GE(at, previous) << "clip " << clip << " comes after the one before it";
      // The next clip must begin after at least 80 percent of this one: found at window 50 with
      // 100 windows, it puts the earliest next start at 130.
      previous = at + spoken.size() * 8 / 10;
    }
    master.reset();
  }
  // The inner block has ended, so the player, the sequencer and the handlers were destroyed with
  // the clock still installed.
  StepClock::remove();
}

}  // namespace
