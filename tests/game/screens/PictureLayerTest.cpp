// Picture layers in the game's screen window (headless) over the
// placeholder pictures, on the test's clock: cue and end notices in order,
// a missing picture, hiding, the margin offsets, moving and hiding a layer,
// text fields, a file swap, and a second game in the same process.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/GameWindow.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

// Each test gets a layer holding picture 24100 over a live screen. The layer reports to `owner`, a
// recorder placed between it and `root`, so stepping `root` drives both the cels and the delivery
// of their notices, and moving or hiding `owner` acts on the layer as its parent.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    StepClock::install();
    screen = std::make_unique<screentest::Screen>(&root);
    layer = new PictureLayer(&owner, 0);
    layer->Load(24100, crectDefaultBounds, 0, nullptr);
  }
  void TearDown() override {
    // The layer goes first, while the screen it draws on and the owner it reports to still exist;
    // the clock is given back last.
    delete layer;
    screen.reset();
    StepClock::remove();
  }
  void Step(int n = 1) { screentest::Step(root, n); }
  // Steps until a notice of the code arrives; the time it took (limit ~ 3 s).
  uint32_t Until(int32_t code, int limit = 100) {
    // Looking with Only leaves the notices recorded, so a code already heard returns 0 at once.
    // Running out of steps is not reported as a failure: the elapsed time comes back all the same,
    // and the caller's upper bound or later checks have to catch it.
    const uint32_t from = StepClock::now;
    for (int i = 0; i < limit && owner.Only({code}).empty(); ++i) Step();
    return StepClock::now - from;
  }
  // Members are destroyed in reverse order, so the game data outlives everything below it, and
  // `root` must stand before `owner`, which is built on it.
  screentest::GameData data;
  EventHandler root{nullptr};
  std::unique_ptr<screentest::Screen> screen;
  Recorder owner{&root};
  PictureLayer* layer = nullptr;
};

TEST_F(Layers, ACelHeldAtItsEndCuesOnceThenPlaysOnToItsEnd) {
  ASSERT_TRUE(layer->IsPictureLoaded() && !layer->IsPictureMissing());
  const int16_t run = layer->GetFrameRunLength(10);
  ASSERT_EQ(run, 6);
  layer->ShowCel(0, 10, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  layer->ShowCel(0, 24, 1, 0, kCelRate, xPoint());  // the leaving run follows the release
  EXPECT_EQ(layer->IsCelShown(0), 1);
  const uint32_t cue = Until(ET_CelCue);
  // 15 frames a second: the last of six frames comes after five frame times.
  EXPECT_GE(cue, 5 * 1000u / 15);
  // In whole milliseconds the cue must fall between 333 (five frame times) and 466 (six frame
  // times, 400, plus 66 of slack for the step size).
  EXPECT_LE(cue, 6 * 1000u / 15 + 66);
  // The run of six starts at frame 10, so its last frame is 10 + 6 - 1 = 15.
  EXPECT_EQ(layer->GetCelFrame(0), 15);
  Step(10);
  EXPECT_EQ(owner.Only({ET_CelCue}).size(), 1u) << "a cue is told once";
  EXPECT_TRUE(owner.Only({ET_CelDone}).empty()) << "held for ever";
  layer->ReleaseCel(0);
  const uint32_t done = Until(ET_CelDone);
  EXPECT_GE(done, 5 * 1000u / 15);
  EXPECT_LE(done, 7 * 1000u / 15 + 66);
  // Both entries were queued on cel 0, yet one cue and one done are told in all: the done belongs
  // to the end of the second run, not to the release of the first.
  EXPECT_EQ(owner.Take(), (std::vector<Seen>{{ET_CelCue, 0}, {ET_CelDone, 0}}));
  EXPECT_EQ(layer->IsCelShown(0), 0);
}

TEST_F(Layers, AHiddenCelIsReportedDoneAtTheNextStep) {
  layer->ShowCel(3, 33, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  Step();
  layer->HideCel(3);
  EXPECT_TRUE(owner.Only({ET_CelDone}).empty());
  Step(2);  // told at the layer's next step, heard by its owner at the one after
  EXPECT_EQ(owner.Only({ET_CelDone}), (std::vector<Seen>{{ET_CelDone, 3}}));
}

TEST_F(Layers, AMissingPictureAnswersEveryCelAtOnce) {
  PictureLayer missing(&owner, 0);
  missing.Load(4321, crectDefaultBounds, 0, nullptr);  // no file holds it
  EXPECT_EQ(missing.IsPictureMissing(), 1);
  missing.ShowCel(1, 1, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  // Both entries carry the hold flag, but the one played backwards is answered with a done where
  // the forward one gets a cue.
  missing.ShowCel(2, 1, kEntryHoldAtEnd | kEntryBackwards, 0, kCelRate, xPoint());
  Step();
  EXPECT_EQ(owner.Take(), (std::vector<Seen>{{ET_CelCue, 1}, {ET_CelDone, 2}}));
  EXPECT_EQ(missing.GetActive(), 0);
}

TEST_F(Layers, TheLargestFrameOfARun) {
  EXPECT_EQ(layer->GetLargestFrameRect(51), layer->GetFrameRect(51)) << "an entry's frames are its text rectangle";
  // The run that starts at 10 has six frames, 10 to 15, so 16 holds no picture and its rectangle
  // is empty.
  EXPECT_EQ(layer->GetFrameRect(16), xRect()) << "frame 16 ends the title's run";
}

TEST_F(Layers, MovingAndHidingALayerMovesAndHidesItsCels) {
  const xRect frame = layer->GetFrameRect(31);  // the message line
  layer->ShowCel(2, 31, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  Step(2);
  const uint32_t art = screen->Pixel(frame.left + 10, frame.top + 10);
  EXPECT_NE(art, 0u);
  EXPECT_EQ(screen->Pixel(frame.left - 5, frame.top + 10), 0u) << "black outside the art";
  // The owner is moved, not the layer. The art sampled 10 pixels in from the frame's left edge
  // must turn up at 10 + 30 = 40.
  owner.MoveBy(xPoint(30, 0));
  Step(2);
  EXPECT_EQ(screen->Pixel(frame.left + 10, frame.top + 10), 0u) << "the art left its old place";
  EXPECT_EQ(screen->Pixel(frame.left + 40, frame.top + 10), art);
  owner.SetVisible(0);
  Step(2);
  EXPECT_EQ(screen->Pixel(frame.left + 40, frame.top + 10), 0u);
  owner.SetVisible(1);
  Step(2);
  EXPECT_EQ(screen->Pixel(frame.left + 40, frame.top + 10), art);
}

TEST_F(Layers, TextShowsWhenItsCelIsRedrawn) {
  const xRect frame = layer->GetFrameRect(31);
  layer->ShowCel(2, 31, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  Step(2);
  // Pixels of the field's place unlike the art alone (taken while the field is empty).
  screen->Capture();
  std::vector<uint32_t> art;
  for (int y = frame.top + 6; y < frame.top + 34; ++y)
    for (int x = frame.left + 8; x < frame.right - 8; ++x) art.push_back(screen->At(x, y));
  // Counts the pixels that differ from the empty field. The loops must run over the same rectangle
  // in the same order as those that filled `art`, since `i` pairs the two by position alone.
  auto textPixels = [&] {
    screen->Capture();
    int n = 0;
    size_t i = 0;
    for (int y = frame.top + 6; y < frame.top + 34; ++y)
      for (int x = frame.left + 8; x < frame.right - 8; ++x) n += screen->At(x, y) != art[i++];
    return n;
  };
  EXPECT_EQ(textPixels(), 0) << "field 21 is empty";
  layer->SetText(21, "Type your answer and press Enter");
  layer->RedrawCel(2);
  Step();
  EXPECT_GT(textPixels(), 100) << "the message line shows its text";
}

TEST_F(Layers, APictureStaysWhileACelShowsIt) {
  const int32_t entry = data.Manager().FindResourceById(24100, "off4");
  Msg release = EventArgs::MakeResourceEntry(ET_ResourceRelease, static_cast<uintptr_t>(entry));
  layer->ShowCel(0, 10, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  // SendEvent delivers directly, so the result can be checked on the next line without a step.
  data.Manager().SendEvent(layer, release);
  EXPECT_EQ(layer->IsPictureLoaded(), 1) << "the swap waits";
  layer->HideCel(0);
  // The hidden cel lets go of the picture only when the layer steps; after that the same release
  // is sent again and takes effect.
  Step();
  data.Manager().SendEvent(layer, release);
  EXPECT_EQ(layer->IsPictureLoaded(), 0);
  EXPECT_EQ(data.Manager().GetUserCount(entry), 0);
  Msg restore = EventArgs::MakeResourceEntry(ET_ResourceRestore, static_cast<uintptr_t>(entry));
  data.Manager().SendEvent(layer, restore);
  EXPECT_EQ(layer->IsPictureLoaded(), 1);
  EXPECT_EQ(layer->GetFrameRunLength(10), 6);
}

// The offsets expected for one window size; `upRight`, `down` and `left` are compared with
// GetMarginOffset 1, 4 and 6.
struct Margins {
  int width, height;
  xPoint upRight, down, left;
};

TEST(MarginOffsets, FollowTheWindowSize) {
  StepClock::install();
  // The expected numbers fit seven tenths of half the room beyond 640x480, cut to whole pixels: at
  // 1024 wide, 384 / 2 = 192 gives 134, and at 768 high, 288 / 2 = 144 gives 100.
  for (const Margins& m : {Margins{640, 480, {0, 0}, {0, 0}, {0, 0}}, Margins{800, 600, {56, -42}, {0, 42}, {-56, 0}},
                           Margins{1024, 768, {134, -100}, {0, 100}, {-134, 0}}}) {
    EventHandler root(nullptr);
    screentest::Screen screen(&root, m.width, m.height);
    EXPECT_EQ(GetScreenBounds(), xRect(0, 0, static_cast<int16_t>(m.width), static_cast<int16_t>(m.height)));
    EXPECT_EQ(GetMarginOffset(1), m.upRight) << m.width;
    EXPECT_EQ(GetMarginOffset(4), m.down) << m.width;
    EXPECT_EQ(GetMarginOffset(6), m.left) << m.width;
  }
  StepClock::remove();
}

TEST(MainWindow, ASecondGameInTheSameProcessOpensItsWindowAgain) {
  StepClock::install();
  for (int game = 0; game < 2; ++game) {
    // Root and screen live for one pass of the loop, so the first window is closed before the
    // second is opened.
    EventHandler root(nullptr);
    screentest::Screen screen(&root);
    ASSERT_NE(GetMainWindowHandle(), nullptr) << "game " << game;
    EXPECT_NE(GetStyledTextFields(), nullptr);
  }
  EXPECT_EQ(GetMainWindow(), nullptr);
  StepClock::remove();
}

}  // namespace

namespace {
TEST_F(Layers, ACelHiddenAndShownAgainInOneStepStaysOnScreen) {
  const xRect frame = layer->GetFrameRect(31);
  layer->ShowCel(2, 31, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  Step(2);
  const uint32_t art = screen->Pixel(frame.left + 10, frame.top + 10);
  ASSERT_NE(art, 0u);
  // No step comes between hiding and showing, so the hide is still pending when the same cel is
  // shown again; it must not take the new animation down with it.
  layer->HideCel(2);
  layer->ShowCel(2, 31, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  Step(3);
  EXPECT_EQ(screen->Pixel(frame.left + 10, frame.top + 10), art);
  owner.Take();
  Step(3);
  EXPECT_TRUE(owner.Only({ET_CelDone}).empty()) << "the hidden animation's end is not told for the new one";
}
}  // namespace
