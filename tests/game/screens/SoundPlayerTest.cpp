// The sound players over the placeholder sounds: the silent player keeps
// time by the sounds' lengths, the mixer player follows the mixer on the
// null device; start and end notices in order, the table's limit, volumes,
// suspend and resume, a file swap, the clock's wrap, the pool and the effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ScreensFixture.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xMixerView.h"
#include "duvo/media/xResource.h"
#include "game/screens/sound/JSoundPool.h"
#include "game/screens/sound/MixerSoundPlayer.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "plat/mmtimer.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

// Reads four bytes with the most significant first. Each cast comes before its shift, so that a
// high first byte never shifts into the sign of an int: 00 00 56 22 gives 22050.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A sound's length in ms from its own header (22050 Hz): "XIMA" counts
// blocks of 64 samples, "XMP" and "TS" their samples.
int32_t headerLengthMs(SrfManager& manager, int id) {
  // Stands for the user of the file; Open and Release are given the same handler.
  EventHandler user(nullptr);
  const int32_t index = manager.FindResourceById(id, "Mn01");
  SrfFileTable* table = manager.Open(index, &user);
  void* block = table->LoadResource(SrfManager::TypeTag("Mn01"), id, kSrfAnyFile);
  const auto* b = static_cast<const uint8_t*>(block);
  // The second letter is needed to tell "XIMA" from "XMP", as both begin with X. The count follows
  // at byte 4 in those two and at byte 2 after the shorter "TS". 1000 blocks of "XIMA" make 64000
  // samples.
  uint64_t samples = b[0] == 'X' && b[1] == 'I' ? uint64_t(be32(b + 4)) * 64 : b[0] == 'T' ? be32(b + 2) : be32(b + 4);
  xFreeResource(block);
  manager.Release(index, &user);
  // The factor 20 / 441 is 1000 / 22050 reduced. Multiplying first in 64 bits keeps the fraction
  // until the end: 64000 samples give 1280000 / 441 = 2902 ms.
  return static_cast<int32_t>(samples * 20 / 441);
}

// Runs each test for the silent player (false) and the mixer player (true). Sounds are played
// through `player`, whose notices `owner` records, while time moves by stepping `root`.
class Players : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The clock and the choice of sound come before the first GetSoundPlayer, whose arguments do
    // not say which kind of player is wanted.
    StepClock::install();
    screentest::ChooseSound(GetParam());
    // xGuard gives back the code of an error raised inside, 0 if there was none, so a failing
    // start shows as a number in the test's result.
    ASSERT_EQ(xGuard([&] { master = GetSoundPlayer(&root, 1); }), 0);
    ASSERT_NE(master, nullptr);
    master->Start();
    player = GetSoundPlayer(&owner, 0);
    plat::clearNullAudioPlayed();
  }
  // Runs even when an assertion in SetUp failed; the pointers are null until set, so deleting them
  // is fine then. Both players go before `owner` and `root`, the handlers they were made with,
  // which live as long as the fixture.
  void TearDown() override {
    delete player;
    delete master;
    StepClock::remove();
  }
  void Step(int n = 1) { screentest::Step(root, n, 33, GetParam()); }
  // Steps until `count` notices of `code` arrived (at most `limit` steps),
  // noting the clock at each notice.
  void StepUntil(int32_t code, size_t count, int limit = 400) {
    // `count` is the total in the recording, not the number of new notices, so a call whose total
    // is already reached takes no step. The limit ends the loop when a notice never comes, and the
    // test then fails on its expectations instead of hanging.
    for (int i = 0; i < limit && owner.Only({code}).size() < count; ++i) {
      // Keeps `when` as long as owner.seen, one time for each notice. Notices that arrive in the
      // same step get the same time, so times are exact only to a step.
      Step();
      while (when.size() < owner.seen.size()) when.push_back(StepClock::now);
    }
  }
  // Milliseconds from the first notice `from` to the n-th notice `to`.
  int32_t Between(int32_t from, int32_t to, size_t n) {
    // `n` counts from 0, so 1 means the second notice. If that notice never came, `end` stays 0
    // and, with the clock at 100000 at the start, the result is -100000, which fails the lower
    // bound of the caller.
    uint32_t start = 0, end = 0;
    size_t seen = 0;
    bool first = true;
    for (size_t i = 0; i < owner.seen.size() && i < when.size(); ++i) {
      if (owner.seen[i].code == from && first) {
        start = when[i];
        first = false;
      }
      // The count goes up only on a matching code, because the right side of && is skipped
      // otherwise; `end` is therefore set at most once.
      if (owner.seen[i].code == to && seen++ == n) end = when[i];
    }
    return static_cast<int32_t>(end - start);
  }
  // Runs parallel to owner.seen by index. Nothing shortens it, so a test that empties the
  // recording can't use Between afterwards.
  std::vector<uint32_t> when;
  screentest::GameData data;
  // Declared before `owner`, which takes it as parent, so it is built first and destroyed last.
  EventHandler root{nullptr};
  Recorder owner{&root};
  SoundPlayer* master = nullptr;
  SoundPlayer* player = nullptr;
};

TEST_P(Players, SoundsOnOneChannelPlayInTurn) {
  const int32_t a = player->LoadSound(2012, "Mn01", -1);
  const int32_t b = player->LoadSound(2009, "Mn01", -1);
  // Checks the player against a length worked out separately from the sound's header.
  EXPECT_EQ(player->GetSoundLength(a), headerLengthMs(data.Manager(), 2012));
  player->PlaySound(kEffectsChannel, a, 1, 0);
  player->PlaySound(kEffectsChannel, b, 1, 0);
  // LoadSound returns the index into the table that all players share, so the times can be read
  // there directly.
  const SoundEntry& ea = xSoundPlayers().entries[a];
  const SoundEntry& eb = xSoundPlayers().entries[b];
  // Compared before any step: the start of a waiting sound is fixed when it is queued, not when
  // the first one ends.
  EXPECT_EQ(eb.startTime, ea.endTime) << "the second starts where the first ends";
  StepUntil(ET_SoundFinished, 2);
  EXPECT_EQ(owner.Only({ET_SoundStarted, ET_SoundFinished}),
            (std::vector<Seen>{{ET_SoundStarted, a}, {ET_SoundFinished, a}, {ET_SoundStarted, b}, {ET_SoundFinished, b}}));
  const int32_t both = player->GetSoundLength(a) + player->GetSoundLength(b);
  // Index 1 is the end of the second sound. With lengths of 2000 and 3000 ms, anything from 4900
  // to 5300 passes, which leaves room for whole steps.
  EXPECT_GE(Between(ET_SoundStarted, ET_SoundFinished, 1), both - 100);
  EXPECT_LE(Between(ET_SoundStarted, ET_SoundFinished, 1), both + 300) << "the ends come on time";
}

TEST_P(Players, AMissingSoundStartsAndEndsAtOnce) {
  // 2015 belongs to no file: the sound is missing, not an error.
  const int32_t e = player->LoadSound(2015, "Mn01", -1);
  // The load still gives an entry that can be played, only with length 0, so a caller waiting for
  // the end notice is not left waiting.
  EXPECT_EQ(player->GetSoundLength(e), 0);
  player->PlaySound(kEffectsChannel, e, 1, 0);
  Step();
  EXPECT_EQ(owner.Take(), (std::vector<Seen>{{ET_SoundStarted, e}, {ET_SoundFinished, e}}));
}

TEST_P(Players, ASoundPlayedThreeTimesReportsOnceAfterThreeLengths) {
  const int32_t e = player->LoadSound(2008, "Mn01", -1);
  const int32_t length = player->GetSoundLength(e);
  // The 3 is the number of plays. The repeats count as one sound, with one start and one end
  // around them all; a length of 800 ms must end between 2300 and 2700.
  player->PlaySound(kSecondEffectsChannel, e, 3, 0);
  StepUntil(ET_SoundFinished, 1);
  EXPECT_EQ(owner.Only({ET_SoundStarted}).size(), 1u);
  EXPECT_EQ(owner.Only({ET_SoundFinished}).size(), 1u);
  EXPECT_GE(Between(ET_SoundStarted, ET_SoundFinished, 0), 3 * length - 100);
  EXPECT_LE(Between(ET_SoundStarted, ET_SoundFinished, 0), 3 * length + 300);
}

TEST_P(Players, TheTableHolds128Sounds) {
  std::vector<int32_t> entries;
  // The same sound every time: each load takes an entry of its own, so repeated loads fill the
  // table just as different sounds would.
  for (int i = 0; i < kMaxSounds; ++i) entries.push_back(player->LoadSound(2000, "Mn01", -1));
  EXPECT_EQ(xGuard([&] { player->LoadSound(2000, "Mn01", -1); }), ERR_TOO_MANY_SOUNDS);
  for (int32_t e : entries) player->UnloadSound(e);
  // The entry was given back in the loop above; a second unload must return normally, and the load
  // that follows must still find room.
  EXPECT_NO_FATAL_FAILURE(player->UnloadSound(entries[0]));
  EXPECT_EQ(xGuard([&] { player->UnloadSound(player->LoadSound(2000, "Mn01", -1)); }), 0) << "room again";
}

TEST_P(Players, AStoppedChannelEndsWhatStartedAndDropsWhatWaited) {
  const int32_t a = player->LoadSound(1201, "Mn01", -1);
  const int32_t b = player->LoadSound(1202, "Mn01", -1);
  player->PlaySound(kHostVoiceChannel, a, 1, 0);
  player->PlaySound(kHostVoiceChannel, b, 1, 0);
  // Stops at the first start notice, when `a` is playing and `b` still waits behind it. The two
  // cases of StopChannel are thus tested by one call.
  StepUntil(ET_SoundStarted, 1);
  player->StopChannel(kHostVoiceChannel);
  // Further steps give a late notice for `b` the chance to show up before the list is compared.
  Step(3);
  EXPECT_EQ(owner.Only({ET_SoundStarted, ET_SoundFinished}),
            (std::vector<Seen>{{ET_SoundStarted, a}, {ET_SoundFinished, a}}))
      << "the waiting sound is dropped without notices";
}

INSTANTIATE_TEST_SUITE_P(SilentAndMixer, Players, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mixer" : "Silent"; });

// A suite of its own, because its tests ask the mixer directly and would make no sense with the
// silent player. The instantiation of Players above does not reach them.
class MixerPlayer : public Players {};

TEST_P(MixerPlayer, VolumesReachTheMixerAtTheNextStep) {
  SetSoundMuted(kMusicChannel, 1);
  SetMasterSoundVolume(0.5);
  SetSoundVolume(kHostVoiceChannel, 1.0);
  // The setters alone change nothing in the mixer yet; the new values go over in the step below.
  EXPECT_NE(xMixerGetChannelVolume(kMusicChannel), 0);
  Step();
  EXPECT_EQ(xMixerGetChannelVolume(kMusicChannel), 0);
  // Full volume is 256 here, so a master volume of 0.5 times a channel volume of 1.0 gives 128.
  EXPECT_EQ(xMixerGetChannelVolume(kHostVoiceChannel), 128);
  // Also puts the settings back, which are set through free functions and not on a player of this
  // test.
  SetSoundMuted(kMusicChannel, 0);
  SetMasterSoundVolume(1.0);
  Step();
  EXPECT_EQ(xMixerGetChannelVolume(kMusicChannel), 256);
}

TEST_P(MixerPlayer, ASuspendedSoundStillEndsOnTime) {
  const int32_t e = player->LoadSound(1201, "Mn01", -1);
  const int32_t length = player->GetSoundLength(e);
  // The ten steps of suspension take about 330 ms, so a sound longer than a second can't end while
  // suspended, and the check for no end notice holds.
  ASSERT_GT(length, 1000);
  // The player keeps time from the moment a sound is played.
  player->PlaySound(kHostVoiceChannel, e, 1, 0);
  const uint32_t started = StepClock::now;
  StepUntil(ET_SoundStarted, 1);
  master->Suspend();
  EXPECT_FALSE(xMixerIsOpen()) << "the mixer is powered down while the window is inactive";
  Step(10);
  EXPECT_TRUE(owner.Only({ET_SoundFinished}).empty());
  master->Resume();
  EXPECT_TRUE(xMixerIsOpen());
  EXPECT_EQ(xMixerQueuedCount(kHostVoiceChannel), 1) << "silence for the rest of the sound";
  StepUntil(ET_SoundFinished, 1);
  const int32_t took = static_cast<int32_t>(StepClock::now - started);
  EXPECT_GE(took, length);
  // The time spent suspended counts as playing time. Starting the sound again on Resume, or
  // pausing it, would add the lost part to the total and exceed the 150 ms allowed.
  EXPECT_LE(took, length + 150);
  EXPECT_EQ(owner.Only({ET_SoundStarted}).size(), 1u);
}

TEST_P(MixerPlayer, AFullChannelReportsTheSoundAtOnce) {
  const int32_t e = player->LoadSound(2008, "Mn01", -1);
  std::vector<int32_t> entries;
  // Puts 64 sounds on the channel, taking the ids 2000 to 2009 in rotation, so that there is no
  // place left for `e`.
  for (int i = 0; i < 64; ++i) {
    entries.push_back(player->LoadSound(2000 + i % 10, "Mn01", -1));
    player->PlaySound(kEffectsChannel, entries.back(), 1, 0);
  }
  // Drops the notices recorded while filling, so that index 0 below belongs to `e`.
  owner.Take();
  player->PlaySound(kEffectsChannel, e, 1, 0);
  // Passes 0 where the fixture's Step passes 33, so the notices are delivered before the queued
  // sounds have had time to play out.
  screentest::Step(root, 1, 0, true);
  const std::vector<Seen> seen = owner.Only({ET_SoundStarted, ET_SoundFinished});
  // More than two are allowed, since the sounds already on the channel may report in the same
  // step; only the first two are compared.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], (Seen{ET_SoundStarted, e}));
  EXPECT_EQ(seen[1], (Seen{ET_SoundFinished, e}));
  player->StopChannel(kEffectsChannel);
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixerPlayer, ::testing::Values(true), [](const auto&) { return "Mixer"; });

// A swap of a sound file with sounds of it loaded: every entry the player
// gave up comes back (two loads of one sound here), on a private copy of the file.
TEST(SoundFileSwap, EverySoundGivenUpComesBack) {
  StepClock::install();
  screentest::ChooseSound(true);
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folders.
  const fs::path folder = fs::path(std::getenv("ZEV_BINARY_DIR")) / "test-output" / "game_screens" /
                          ("swap-" + std::to_string(getpid()));
  fs::create_directories(folder / "Music");
  fs::copy_file(screentest::gameData() + "/Music/MComp.srf", folder / "Music" / "MComp.srf",
                fs::copy_options::overwrite_existing);
  // The replacement is a copy of the same file, so the sound has the same length after the swap as
  // before.
  fs::copy_file(screentest::gameData() + "/Music/MComp.srf", folder / "MCompNew.srf", fs::copy_options::overwrite_existing);
  xFileStartup(10);
  xGuard([&] { xFileAddToSearchPath(xFileSpec((folder.string() + "/").c_str())); });
  const std::string previousFolder = xGetCurrentFolder();
  xSetCurrentFolder(folder.string().c_str());  // where the swap moves the files
  {
    // The inner scope ends the manager and the players before the search path is reset and the
    // folder is deleted.
    SrfManager manager(nullptr);
    const int32_t file = manager.AddSrfFile("MComp.srf", "Music\\MComp.srf", &manager);
    manager.RegisterId(3000, "Mn01", file);
    EventHandler root(nullptr);
    Recorder owner(&root);
    std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
    master->Start();
    std::unique_ptr<SoundPlayer> player(GetSoundPlayer(&owner, 0));
    const int32_t first = player->LoadSound(3000, "Mn01", -1);
    // A second load of the same id takes a second entry; an implementation that restored entries
    // by id could bring back only one.
    const int32_t second = player->LoadSound(3000, "Mn01", -1);
    manager.SetReplacement(file, (folder / "MCompNew.srf").string().c_str());
    manager.ApplyReplacements();
    EXPECT_TRUE(manager.GetReplacementPath(file).empty()) << "the swap took place";
    screentest::Step(root, 2);
    for (int32_t e : {first, second}) {
      EXPECT_TRUE(xSoundPlayers().entries[e].inUse) << e;
      // A missing sound has length 0, so this shows that the data was loaded again and not just
      // the entry kept.
      EXPECT_GT(player->GetSoundLength(e), 2500) << e;
    }
    player.reset();
    master.reset();
  }
  // Leaves the folder before remove_all deletes it.
  xSetCurrentFolder(previousFolder.c_str());
  xFileResetSearchPath();
  xFileCleanup();
  fs::remove_all(folder);
  StepClock::remove();
}

TEST(PlayerClock, StartsAndEndsStayInOrderOverTheWrap) {
  StepClock::install();
  screentest::ChooseSound(false);
  // A tick plus kShiftMs starts 200 below the top of 32 bits, and the sum passes it on the seventh
  // step, as 7 * 33 = 231. The variable is static so that the lambda can read it without a
  // capture.
  static uint32_t ticks = 0xFFFFFFFFu - PlayerClock::kShiftMs - 200;
  xSetScreenTickSource([] { return ticks; });
  {
    screentest::GameData data;
    EventHandler root(nullptr);
    Recorder owner(&root);
    std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
    std::unique_ptr<SoundPlayer> player(GetSoundPlayer(&owner, 0));
    const int32_t e = player->LoadSound(1201, "Mn01", -1);
    const int32_t f = player->LoadSound(1202, "Mn01", -1);
    player->PlaySound(kHostVoiceChannel, e, 1, 0);
    player->PlaySound(kHostVoiceChannel, f, 1, 0);
    int steps = 0;
    for (; steps < 400 && owner.Only({ET_SoundFinished}).size() < 2; ++steps) {
      // Moves this test's own tick source by hand, since the players read it here in place of the
      // step clock.
      ticks += 33;
      root.execute();
    }
    EXPECT_EQ(owner.Only({ET_SoundStarted, ET_SoundFinished}),
              (std::vector<Seen>{{ET_SoundStarted, e}, {ET_SoundFinished, e}, {ET_SoundStarted, f}, {ET_SoundFinished, f}}));
    // The tolerance of 100 is about three steps. A wrong comparison across the wrap would give far
    // fewer steps, or run into the limit of 400.
    EXPECT_NEAR(steps * 33, player->GetSoundLength(e) + player->GetSoundLength(f), 100)
        << "no sound waited an hour or ended at once";
    player.reset();
    master.reset();
  }
  StepClock::remove();
}

// Tests the pool without a sound player: the mixer runs on the null device, and its audio moves
// only when a test advances it.
class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    StepClock::install();
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    ASSERT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
    xMixerRestart();
    JSoundPool::Start();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, the pool before the mixer that may still hold its sounds.
    JSoundPool::Stop();
    xMixerPowerdown();
    StepClock::remove();
  }
};

TEST_F(Pool, SilenceLengthsAndCollection) {
  PooledSound* silence = JSoundPool::Silence(1000);
  // Lengths are counted in samples: 1000 ms at 22050 Hz.
  EXPECT_EQ(silence->mixer.length, 22050);
  EXPECT_EQ(JSoundPool::LengthMs(silence), 1000u);
  JSoundPool::Collect(true);
  // Takes the pointer by reference and clears it; from here the sound can be followed only through
  // InUseCount.
  JSoundPool::QueueAndForget(silence, kEffectsChannel, 100, 1);
  EXPECT_EQ(silence, nullptr);
  EXPECT_EQ(JSoundPool::InUseCount(), 1);
  // Passing true skips the wait between collections but not the wait for the mixer.
  JSoundPool::Collect(true);
  EXPECT_EQ(JSoundPool::InUseCount(), 1) << "not freed before the mixer is done";
  // 40 rounds of 50 make 2000, twice the length of the silence, so the mixer has finished with it
  // afterwards.
  for (int i = 0; i < 40; ++i) {
    xMixerFill(250);
    plat::advanceNullAudio(50);
  }
  JSoundPool::Collect(false);
  EXPECT_EQ(JSoundPool::InUseCount(), 1) << "a second collection within 1000 ms waits";
  // Advancing the audio does not move this clock, so until now no time had passed since the forced
  // collection.
  StepClock::now += 1000;
  JSoundPool::Collect(false);
  EXPECT_EQ(JSoundPool::InUseCount(), 0);
}

TEST_F(Pool, AHeaderFreedWhileTheMixerPlaysItWaitsForTheMixer) {
  PooledSound* silence = JSoundPool::Silence(500);
  // With kKeep the caller still holds the sound after queueing, so it has to call Free itself; the
  // pointer is not cleared.
  JSoundPool::Queue(silence, kMusicChannel, 100, 1, JSoundPool::kKeep);
  JSoundPool::Free(silence);
  EXPECT_EQ(JSoundPool::InUseCount(), 1) << "the mixer still reads it";
  for (int i = 0; i < 40; ++i) {
    xMixerFill(250);
    plat::advanceNullAudio(50);
  }
  JSoundPool::Collect(true);
  EXPECT_EQ(JSoundPool::InUseCount(), 0);
}

TEST(SoundEffects, TwentyEffectsSharedByEverySet) {
  StepClock::install();
  screentest::ChooseSound(false);
  {
    screentest::GameData data;
    EventHandler root(nullptr);
    Recorder screen(&root);
    std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
    // Made with 1, this set is the one whose destruction unloads the shared effects; `other` is
    // made with 0 and only uses them.
    auto owner = std::make_unique<SoundEffectSet>(&screen, 1);
    SoundEffectSet other(&screen, 0);
    owner->Attach();
    other.Attach();
    other.Play(16, 1, kEffectsChannel);
    screentest::Step(root, 3);
    EXPECT_TRUE(screen.Take().empty()) << "an effect never loaded plays nothing";
    owner->Load(16);
    const int32_t entry = SoundEffectSet::EntryOf(16);
    // The entry number must not change: a second load would take another place in the limited
    // table.
    other.Load(16);
    EXPECT_EQ(SoundEffectSet::EntryOf(16), entry) << "loaded once for every set";
    other.Play(16, 1, kEffectsChannel);
    for (int i = 0; i < 100 && screen.Only({ET_EffectFinished}).empty(); ++i) screentest::Step(root);
    EXPECT_EQ(screen.Only({ET_EffectStarted, ET_EffectFinished}),
              (std::vector<Seen>{{ET_EffectStarted, 0}, {ET_EffectFinished, 0}}));
    owner->PreloadAll();
    for (int t = 1; t <= 20; ++t) EXPECT_GE(SoundEffectSet::EntryOf(t), 0) << t;
    EXPECT_EQ(SoundEffectSet::ResourceIdOf(12), 2020);
    EXPECT_EQ(SoundEffectSet::ResourceIdOf(3), 2012);
    // Returns the previous setting, hence 0 and then 1, and leaves the effects unmuted at the end.
    EXPECT_EQ(SoundEffectSet::SetEffectsMuted(1), 0);
    EXPECT_EQ(SoundEffectSet::SetEffectsMuted(0), 1);
    // `other` still exists here, so -1 for each effect shows that the entries go with the owner
    // and not with the last set.
    owner.reset();
    for (int t = 1; t <= 20; ++t) EXPECT_EQ(SoundEffectSet::EntryOf(t), -1) << "the owner unloads them all";
    master.reset();
  }
  StepClock::remove();
}

}  // namespace
