// Animation lists: frame timing on a stepped clock, repeats and loops,
// backwards runs, pauses, cues, stamps, reveals and the table limits.
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "SpriteFixture.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/AnimationList.h"

namespace {

// Steps a hand-driven clock under an animation list and compares the frames it shows with
// sequences worked out by hand. Sprites are built in memory with one colour per frame, so a frame
// can be told by number or by pixel. Entries are queued on an animation index, a tick then
// advances the list, and the results are read from the list or from the scene record it fills. The
// clock variable is shared by the tests, so the fixture sets it back before each one.
uint32_t fakeNow = 1000;
uint32_t fakeTicks() { return fakeNow; }

// A sprite of `frames` frames, each one 8 x 8 part; frames listed in `cueKind`
// carry that kind tag on their part.
std::unique_ptr<SpriteImage> frames(int count, int cueFrame = 0, int cueKind = 0) {
  off4tool::Sprite s;
  for (int k = 1; k <= count; ++k) {
    s.parts.push_back(gfxtest::image(8, 8, [k](int, int) { return 10 + k; }));
    off4tool::Frame f;
    f.right = 8;
    f.bottom = 8;
    int16_t flags = 0x0100;
    // The kind tag sits above the two lowest flag bits: kind 4 gives 0x0100 | 0x10 = 0x0110.
    if (k == cueFrame) flags = static_cast<int16_t>(flags | (cueKind << 2));
    f.parts = {{flags, 0, 0, 8, 8, static_cast<int16_t>(k)}};
    s.frames.push_back(f);
  }
  return gfxtest::spriteOf(off4tool::buildOff4(s));
}

class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetTickSource(fakeTicks);
    fakeNow = 1000;
    const xRect area(0, 0, 40, 40);
    // The list is attached to the scene, so the scene is initialised first.
    scene.Init(&screen, &area);
    list.Attach(&scene, &area);
  }
  // The tick source is set through a free function and outlives the fixture; left in place, it
  // would hand this stopped clock to later tests.
  void TearDown() override { xSetTickSource(nullptr); }
  // Ticks `ms` later and returns the frame shown.
  int16_t after(uint32_t ms, int16_t index = 0) {
    fakeNow += ms;
    // A single Tick covers the whole step, so a large ms makes the list catch up several frames in
    // one call.
    list.Tick();
    return list.GetFrame(index);
  }
  // Calls Tick once per step. The entries played through it have rate 0, which moves them one
  // frame per tick whatever ms is.
  std::vector<int16_t> play(int steps, uint32_t ms, int16_t index = 0) {
    std::vector<int16_t> shown;
    for (int i = 0; i < steps; ++i) shown.push_back(after(ms, index));
    return shown;
  }
  gfxtest::RecordingScreen screen{40, 40};
  SpriteScene scene;
  AnimationList list;
};

TEST_F(Animations, RateGivesFramePeriodAndTheBankKeepsTheRest) {
  auto sprite = frames(8);
  list.AddEntry(0, sprite.get(), 1, 1, 0, 1000, 0, xPoint());  // 10 frames per second
  EXPECT_EQ(after(0), 1);
  // At 100 ms a frame, 350 ms is three whole frames, 1 to 4, with 50 ms left in the bank. The next
  // 50 ms completes another 100 and brings frame 5.
  EXPECT_EQ(after(350), 4);
  EXPECT_EQ(list.Animation(0).bank, 50u);
  EXPECT_EQ(after(50), 5);
  // Rates of 1 to 3 give frame times beyond 16 bits that still count.
  list.AddEntry(1, sprite.get(), 1, 1, 0, 1, 0, xPoint());
  // Frame time is 100000 / rate, so rate 3 still gives 33333, more than a signed 16-bit value
  // holds.
  EXPECT_EQ(list.Entry(list.Animation(1).queued).frameTime, 100000);
}

TEST_F(Animations, RepeatsLoopsBackwardsAndPauses) {
  auto sprite = frames(7);
  // Frames 4-7 of a sprite whose run starts at 4, backwards.
  list.AddEntry(0, sprite.get(), 4, kEntryBackwards | 1, 0, 0, 0, xPoint());
  EXPECT_EQ(play(4, 10), (std::vector<int16_t>{7, 6, 5, 4}));

  auto two = frames(2);
  list.AddEntry(1, two.get(), 1, 3, 0, 0, 0, xPoint());
  EXPECT_EQ(play(6, 10, 1), (std::vector<int16_t>{1, 2, 1, 2, 1, 2}));
  // The list counts as done on the tick that shows the last frame of the last repeat, without a
  // further tick.
  EXPECT_TRUE(list.IsDone(1));

  // A block: the first entry marks the loop start, the last repeats it 3 times.
  auto a = frames(1), b = frames(1);
  list.AddEntry(2, a.get(), 1, kEntryLoopStart | 1, 0, 0, 0, xPoint());
  list.AddEntry(2, b.get(), 1, 3, 0, 0, 0, xPoint());
  std::vector<const xDrawable*> shown;
  for (int i = 0; i < 6; ++i) {
    after(10, 2);
    // Both sprites have a single frame, so the frame number could not tell them apart; the
    // drawable in the scene record can.
    shown.push_back(scene.Record(list.GetSceneRecord(2))->drawable);
  }
  EXPECT_EQ(shown, (std::vector<const xDrawable*>{a.get(), b.get(), a.get(), b.get(), a.get(), b.get()}));

  // A pause of five frames: no drawable.
  list.AddEntry(3, nullptr, 5, 1, 0, 0, 0, xPoint());
  after(10, 3);
  EXPECT_EQ(list.FramesLeft(3), 4);
  EXPECT_EQ(scene.Record(list.GetSceneRecord(3))->drawable, nullptr);
}

TEST_F(Animations, HoldCueAndStampAtTheEnd) {
  auto sprite = frames(3, 2, 4);  // frame 2 holds
  list.AddEntry(0, sprite.get(), 1, 1, 0, 0, 0, xPoint());
  EXPECT_EQ(play(4, 10), (std::vector<int16_t>{1, 2, 2, 2}));
  EXPECT_TRUE(list.IsHeldForever(0));
  EXPECT_TRUE(list.IsHeldForever(kAnyAnimation));
  // The hold has no time limit: three ticks stay on frame 2, and only after ClearHold does the
  // next tick move on to 3.
  list.ClearHold(0);
  EXPECT_EQ(after(10), 3);

  auto stamped = frames(2);
  scene.Update();
  list.AddEntry(1, stamped.get(), 1, kEntryStampAtEnd | 1, 0, 0, 0, xPoint(20, 20));
  after(10, 1);
  // The second tick shows the last frame and marks the record for stamping; the background is
  // checked only after the next Update. The pixel at 22,22 lies inside the 8 x 8 part placed at
  // 20,20, and 12 is the colour of frame 2.
  after(10, 1);
  EXPECT_EQ(scene.Record(list.GetSceneRecord(1))->redraw, kRedrawStamp);
  scene.Update();
  EXPECT_EQ(gfxtest::pixel(*scene.Background(), 22, 22), 12) << "the last frame is drawn into the background";
}

TEST_F(Animations, ASingleFrameRevealStartsARevealThatStays) {
  auto picture = frames(1);
  list.AddEntry(0, picture.get(), 1, kEntryReveal | 1, 0, 0, 0, xPoint());
  after(10);
  EXPECT_TRUE(scene.Revealing());
  EXPECT_EQ(scene.Record(list.GetSceneRecord(0))->drawable, nullptr);
  EXPECT_TRUE(scene.UpdateList()->Intersects(xRect(1, 1, 2, 2))) << "its part rectangles wait to be uncovered";
}

TEST_F(Animations, FinishEndsAtTheLastFrameOfTheLastQueuedEntry) {
  auto first = frames(3), second = frames(5);
  list.AddEntry(0, first.get(), 1, 2, 0, 0, 0, xPoint());
  after(10);
  list.AddEntry(0, second.get(), 2, 1, 0, 0, 0, xPoint());
  // Finish skips the rest of the first entry, its second repeat included, and the whole second
  // one. The result is read without another Tick.
  list.Finish(0);
  EXPECT_EQ(list.GetFrame(0), 5);
  EXPECT_EQ(scene.Record(list.GetSceneRecord(0))->drawable, second.get());
  EXPECT_TRUE(list.IsDone(0));
}

TEST_F(Animations, LimitsAndBadIndices) {
  auto sprite = frames(1);
  EXPECT_EQ(xGuard([&] { list.AddEntry(100, sprite.get(), 1, 1, 0, 0, 0, xPoint()); }), ERR_NO_MEMORY)
      << "only indices 0-99 exist";
  EXPECT_EQ(list.AddEntry(kAnyAnimation, sprite.get(), 9, 1, 0, 0, 0, xPoint()), 0) << "a missing frame adds nothing";
  EXPECT_EQ(list.EntriesInUse(), 0);
  // Starts at 1 because kAnyAnimation can be served kMaxAnimations - 1 times here; the next
  // request raises.
  for (int i = 1; i < AnimationList::kMaxAnimations; ++i) list.AllocKept(kAnyAnimation);
  EXPECT_EQ(xGuard([&] { list.AllocKept(kAnyAnimation); }), ERR_NO_MEMORY);
  // Empties the animation table, so the error expected below comes from the entry table instead.
  list.Free(kAllAnimations);
  EXPECT_EQ(list.AnimationsInUse(), 0);
  // No tick runs in this loop, so no entry is played out and its place freed before the table is
  // full.
  for (int i = 0; i < AnimationList::kMaxEntries; ++i) list.AddEntry(0, sprite.get(), 1, 1, 0, 0, 0, xPoint());
  EXPECT_EQ(xGuard([&] { list.AddEntry(0, sprite.get(), 1, 1, 0, 0, 0, xPoint()); }), ERR_NO_MEMORY);
}

}  // namespace
