// The backdrop in the headless screen window over the placeholder data: the
// tiled background stamped into the screen, a missing tile, the category
// art by name and window size, and the music elements' tracks and orders on
// the silent player and the test's clock.
#include <gtest/gtest.h>

#include <memory>

#include "ScreensFixture.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/media/xMixerView.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/BackdropElement.h"
#include "game/screens/presentation/PictureLayer.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

// Runs two backdrops over one window: the master under "room" and a second one under
// "roundScreen". They share the layers, the elements and the current choice, which are read
// through static calls on Backdrop. Requests are mostly made on the round's object; its recorder
// receives the notices about pictures, while the room's receives those about started sounds.
class BackdropFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is replaced before anything that might read the time is built, and put back last
    // in TearDown.
    StepClock::install();
    screentest::ChooseSound(false);
    screen = std::make_unique<screentest::Screen>(&root, Width(), Height());
    // The game room lies in the middle of the window, as the game client puts it.
    const auto left = static_cast<int16_t>((Width() - 640) / 2), top = static_cast<int16_t>((Height() - 480) / 2);
    room.SetBounds(xRect(left, top, static_cast<int16_t>(left + 640), static_cast<int16_t>(top + 480)));
    roundScreen.SetBounds(room.GetBounds());
    sound = GetSoundPlayer(&root, 1);
    sound->Start();
    master = new Backdrop(&room, 1);
    master->Init(crectDefaultBounds, -100);
    round = new Backdrop(&roundScreen, 0);
  }
  void TearDown() override {
    // Takes things down in the reverse of their making: the backdrops go before the sound player
    // and the screen they work with.
    delete round;
    delete master;
    delete sound;
    screen.reset();
    StepClock::remove();
  }
  // SetUp runs after construction, so its calls to Width and Height reach a derived fixture's
  // overrides.
  virtual int Width() { return 640; }
  virtual int Height() { return 480; }
  void Step(int n = 1) { screentest::Step(root, n); }
  // Gives up quietly after the limit, so the caller has to check that the notice came. The
  // recorder keeps old notices: for a code it has already seen, this returns without a single
  // step.
  void StepUntil(Recorder& who, int32_t code, int limit = 200) {
    for (int i = 0; i < limit && who.Only({code}).empty(); ++i) Step();
  }
  screentest::GameData data;
  // The screen and both recorders are built on root, so root is declared before them and destroyed
  // after them.
  EventHandler root{nullptr};
  std::unique_ptr<screentest::Screen> screen;
  SoundPlayer* sound = nullptr;
  Recorder room{&root};
  Recorder roundScreen{&root};
  Backdrop* master = nullptr;
  Backdrop* round = nullptr;
};

TEST_F(BackdropFixture, TheTiledBackgroundFillsTheScreen) {
  round->ShowBackground();
  StepUntil(roundScreen, ET_BackdropShown);
  EXPECT_EQ(roundScreen.Only({ET_BackdropShown}), (std::vector<Seen>{{ET_BackdropShown, 0}}));
  Step(2);
  const xRect tile = Backdrop::TileLayer()->GetFrameRect(1);
  ASSERT_EQ(tile.Width(), 256);
  ASSERT_EQ(tile.Height(), 192);
  EXPECT_EQ(Backdrop::TileLayer()->GetActive(), 0) << "every tile is stamped and done";
  screen->Capture();
  int nonBlack = 0;
  // The tile is 256 x 192, but its pattern repeats at half of that, 128 x 96. The loops stop one
  // such period short of the right and bottom edges, so that the compared point is still in the
  // window.
  for (int y = 0; y < 480 - 96; y += 7)
    for (int x = 0; x < 640 - 128; x += 5) {
      const uint32_t here = screen->At(x, y);
      nonBlack += here != 0;
      ASSERT_EQ(screen->At(x + 128, y), here) << x << "," << y << ": the stage's pattern repeats across";
      ASSERT_EQ(screen->At(x, y + 96), here) << x << "," << y << ": and down";
    }
  // A black screen would also match itself everywhere. Of the 5665 points sampled, more than 1000
  // must therefore have colour.
  EXPECT_GT(nonBlack, 1000);
  round->Clear();
  Step(2);
  EXPECT_EQ(screen->Pixel(300, 200), 0u) << "cleared to black";
  EXPECT_EQ(roundScreen.Only({ET_BackdropCleared}).size(), 1u);
}

TEST_F(BackdropFixture, CategoryArtByNameAndNoneForAnUnknownName) {
  EXPECT_EQ(CategoryIndex("Sports"), 0);
  EXPECT_EQ(CategoryIndex("Food + Drink"), 9);
  // Names are compared with case: "sports" is no category although "Sports" is the first.
  EXPECT_EQ(CategoryIndex("sports"), Backdrop::kNoCategory);
  EXPECT_EQ(CategoryPictureId(CategoryIndex("General Zantor")), 7050);
  EXPECT_EQ(CategoryArtFrame(0), 49) << "a 640 x 480 window";

  // A name without a category still gets its shown notice, so a screen waiting for it is not held
  // up.
  round->ShowCategoryArt(CategoryIndex("Gardening"));
  Step(2);
  EXPECT_EQ(roundScreen.Only({ET_CategoryArtShown}).size(), 1u) << "no art: shown at once";
  EXPECT_EQ(Backdrop::CurrentCategory(), Backdrop::kNoCategory);

  // Taken before the art is up; the later readings must differ from this colour to prove that the
  // art was drawn.
  const uint32_t tileColour = screen->Pixel(300, 200);
  round->ShowCategoryArt(CategoryIndex("Science"));
  StepUntil(roundScreen, ET_BackdropShown);
  // Counts to two because the unknown name above already left one notice. StepUntil would stop at
  // once on that one.
  for (int i = 0; i < 40 && roundScreen.Only({ET_CategoryArtShown}).size() < 2; ++i) Step();
  EXPECT_EQ(roundScreen.Only({ET_CategoryArtShown}).size(), 2u);
  EXPECT_EQ(Backdrop::CategoryLayer()->PictureId(), 7110);
  Step(2);
  const uint32_t art = screen->Pixel(320, 240);
  EXPECT_NE(art, tileColour);
  EXPECT_NE(art, 0u);
  EXPECT_NE(screen->Pixel(630, 470), tileColour) << "the art covers the window";
  EXPECT_NE(screen->Pixel(20, 20), tileColour) << "the art covers the window";

  round->ShowCategoryArt(CategoryIndex("Science"));
  for (int i = 0; i < 40 && roundScreen.Only({ET_CategoryArtShown}).size() < 3; ++i) Step();
  EXPECT_EQ(roundScreen.Only({ET_CategoryArtShown}).size(), 3u) << "the same category shows again";
  round->HideCategoryArt();
  Step(2);
  EXPECT_EQ(roundScreen.Only({ET_CategoryArtHidden}).size(), 1u);
  // Hiding does more than take the art off the screen: its picture is unloaded too.
  EXPECT_EQ(Backdrop::CategoryLayer()->IsPictureLoaded(), 0);
}

TEST_F(BackdropFixture, TrackOrdersAndTheNextTracksTime) {
  // The delay is the track's length less 2000 ms, but at least 500: 2300 would give 300 and is
  // raised to 500, while 6000 gives 4000.
  EXPECT_EQ(BackdropElement::NextTrackDelay(2300), 500u);
  EXPECT_EQ(BackdropElement::NextTrackDelay(1500), 500u) << "a short track still waits 500 ms";
  EXPECT_EQ(BackdropElement::NextTrackDelay(6000), 4000u);
  // Element 6 opens with its first track, then picks one of the others.
  static int32_t draws[] = {5, 2, 3};
  static int drawn = 0;
  // The lambdas capture nothing, so the draws and their counter are static.
  const xScreenRandomSource fixed{[](uint32_t) {}, [] { return draws[drawn++ % 3]; }};
  xSetScreenRandomSource(&fixed);
  BackdropElement* finale = Backdrop::Element(6);
  round->PlayElement(6);
  EXPECT_EQ(finale->CurrentTrack(), 0);
  finale->PlayNext();
  // A draw is taken modulo the four other tracks and moved up by one, so the opening track 0 can't
  // come up: 5 gives track 2, and the next draw, 2, gives track 3.
  EXPECT_EQ(finale->CurrentTrack(), 5 % 4 + 1);
  finale->PlayNext();
  EXPECT_EQ(finale->CurrentTrack(), 2 % 4 + 1);
  // The source was handed over by address and lives on this stack, so it is withdrawn before the
  // test ends.
  xSetScreenRandomSource(nullptr);
  EXPECT_EQ(round->GetElementLength(6), [&] {
    int32_t sum = 0;
    for (int t = 0; t < 5; ++t) sum += finale->GetTrackLength(t);
    return sum;
  }());
}

TEST_F(BackdropFixture, AOneTrackElementQueuesItsTrackAgainTwoSecondsBeforeItEnds) {
  round->PlayElement(2);
  const int32_t length = Backdrop::Element(2)->GetTrackLength(0);
  // Above 2500 ms the delay is the length less 2000 and not the 500 ms floor, which the timing
  // below depends on.
  ASSERT_GT(length, 2500);
  const uint32_t started = StepClock::now;
  // Stops about 40 ms before the track is queued again: for a track of 6000 ms that is at 3960,
  // with the queueing due at 4000. The entry's end time read next is thus still that of the first
  // play.
  for (int i = 0; i < 200 && StepClock::now - started < static_cast<uint32_t>(length - 2000) - 40; ++i) Step();
  const int32_t entry = Backdrop::Element(2)->EntryOf(0);
  const uint32_t firstEnd = xSoundPlayers().entries[entry].endTime;
  Step(3);
  // The repeat uses the same entry, whose start has now moved to the first play's end.
  EXPECT_EQ(xSoundPlayers().entries[entry].startTime, firstEnd) << "queued to follow without a gap";
  for (int i = 0; i < 400 && room.Only({ET_BackdropSoundStarted}).size() < 2; ++i) Step();
  ASSERT_EQ(room.Only({ET_BackdropSoundStarted}).size(), 2u);
  const int32_t took = static_cast<int32_t>(StepClock::now - started);
  // The second start can't be told before the first play is over. The five steps of 33 ms allow
  // 165 ms for the notice to travel up.
  EXPECT_GE(took, length);
  EXPECT_LE(took, length + 5 * 33) << "told through the element and the master, a step each";
}

TEST_F(BackdropFixture, RoundMusicAndGoingBackToTheDefault) {
  round->LoadElement(1);
  round->PlayElement(1);
  EXPECT_GE(Backdrop::Element(1)->EntryOf(0), 0);
  round->PlayRoundElement(2);
  // Round music has its own numbering: round element 2 is element 4 here.
  EXPECT_EQ(Backdrop::CurrentElement(), 4);
  EXPECT_EQ(Backdrop::Element(1)->EntryOf(0), -1) << "the previous element is unloaded";
  // Asking again for what is playing must not unload it, as a change of element does.
  round->PlayRoundElement(2);
  EXPECT_EQ(Backdrop::CurrentElement(), 4);
  EXPECT_GE(Backdrop::Element(4)->EntryOf(0), 0) << "the element playing is kept";
  // The argument chooses what follows: 1 returns to the default music, element 0, and 0 leaves
  // silence. With nothing playing, 1 doesn't start the default either.
  round->StopElement(1);
  EXPECT_EQ(Backdrop::CurrentElement(), 0) << "back to the default music";
  // Unlike element 1 above, the default element keeps its sound entry when another one takes over.
  round->PlayRoundElement(1);
  EXPECT_GE(Backdrop::Element(0)->EntryOf(0), 0) << "element 0 stays loaded";
  round->StopElement(0);
  EXPECT_EQ(Backdrop::CurrentElement(), Backdrop::kNoElement);
  round->StopElement(1);
  EXPECT_EQ(Backdrop::CurrentElement(), Backdrop::kNoElement) << "nothing playing: nothing to go back to";
}

// Repeats the fixture's setup in a 1024 x 768 window, where the 640 x 480 game area leaves margins
// of 192 at the sides and 144 above and below.
class LargeWindowBackdrop : public BackdropFixture {
  int Width() override { return 1024; }
  int Height() override { return 768; }
};

TEST_F(LargeWindowBackdrop, TheArtForTheWindowsSize) {
  EXPECT_EQ(CategoryArtFrame(3), 1);
  round->ShowCategoryArt(3);
  for (int i = 0; i < 40 && roundScreen.Only({ET_CategoryArtShown}).empty(); ++i) Step();
  Step(2);
  // This point lies outside the game area, which ends at (832, 624), so art laid over that area
  // alone would not reach it.
  EXPECT_NE(screen->Pixel(1000, 740), 0u) << "the 1024 x 768 art reaches the corner";
}

TEST_F(LargeWindowBackdrop, TheTilesPaveTheMarginsAroundTheGameArea) {
  round->ShowBackground();
  StepUntil(roundScreen, ET_BackdropShown);
  Step(2);
  screen->Capture();
  // The game area stands at (192, 144); its tiles' grid goes on into the
  // margins, up to the window's edges.
  int black = 0;
  for (int y = 0; y < 768; y += 6)
    for (int x = 0; x < 1024; x += 6) {
      const bool margin = x < 192 || x >= 832 || y < 144 || y >= 624;
      if (!margin) continue;
      black += screen->At(x, y) == 0;
      // Neighbours beyond the window are left out. A neighbour may lie inside the game area, as x
      // = 186 is compared with 314, which ties the margin's pattern to the area's.
      if (x + 128 < 1024) {
        ASSERT_EQ(screen->At(x + 128, y), screen->At(x, y)) << x << "," << y << ": across";
      }
      if (y + 96 < 768) {
        ASSERT_EQ(screen->At(x, y + 96), screen->At(x, y)) << x << "," << y << ": and down";
      }
    }
  EXPECT_EQ(black, 0) << "points of bare black in the margins";
  // A tile holds one of the screen's 100 sprite records while it is laid:
  // few of them, so the panels and the round screens' cels have theirs.
  EXPECT_LE(GetScreenScene()->RecordsInUse(), 25);
  // One period up and to the left of the area's corner, at (64, 48), the colour must be that of
  // the corner itself.
  EXPECT_EQ(screen->At(192 - 128, 144 - 96), screen->At(192, 144)) << "on the game area's grid";
}

// A tile picture that is not there: nothing to lay, and no division by its size.
TEST(MissingTile, TheBackgroundIsReportedAtOnce) {
  StepClock::install();
  screentest::ChooseSound(false);
  xFileStartup(10);
  xGuard([] { xFileAddToSearchPath(xFileSpec((screentest::gameData() + "/").c_str())); });
  {
    SrfManager manager(nullptr);
    // Registers another file under the tile's id, in place of the usual test data, so that the
    // tile layer reports its picture as missing.
    manager.RegisterId(Backdrop::kTilePicture, "off4", manager.AddSrfFile("Tile.srf", "Srf\\NoTile.srf", &manager));
    EventHandler root(nullptr);
    screentest::Screen screen(&root);
    std::unique_ptr<SoundPlayer> sound(GetSoundPlayer(&root, 1));
    Recorder room(&root), roundScreen(&root);
    Backdrop master(&room, 1);
    master.Init(crectDefaultBounds, -100);
    Backdrop round(&roundScreen, 0);
    EXPECT_EQ(Backdrop::TileLayer()->IsPictureMissing(), 1);
    // With no tiles to lay, the shown notice must still come, and within two steps, or a screen
    // waiting for it would stand still.
    round.ShowBackground();
    screentest::Step(root, 2);
    EXPECT_EQ(roundScreen.Only({ET_BackdropShown}).size(), 1u);
  }
  xFileResetSearchPath();
  xFileCleanup();
  StepClock::remove();
}

}  // namespace

namespace {

// The mixer plays a one-track element's track again and again: each play
// follows the last after its length, and the channel's queue does not grow.
TEST(MixedMusic, AOneTrackElementRepeatsThroughTheMixer) {
  StepClock::install();
  // True picks the mixer in place of the silent player that the other tests use, so real queueing
  // is exercised.
  screentest::ChooseSound(true);
  {
    screentest::GameData data;
    EventHandler root(nullptr);
    screentest::Screen screen(&root);
    std::unique_ptr<SoundPlayer> sound(GetSoundPlayer(&root, 1));
    sound->Start();
    Recorder room(&root);
    Backdrop master(&room, 1);
    master.Init(crectDefaultBounds, -100);
    master.PlayElement(3);
    const int32_t length = Backdrop::Element(3)->GetTrackLength(0);
    std::vector<uint32_t> starts;
    // At 33 ms a step, 1200 steps bound the wait to 39.6 seconds of the test's clock.
    for (int i = 0; i < 1200 && starts.size() < 4; ++i) {
      screentest::Step(root, 1, 33, true);
      // Checked at each step, because a repeat that queued its track too often would pile up here
      // before the start times showed it.
      ASSERT_LE(xMixerQueuedCount(kMusicChannel), 2);
      if (room.Only({ET_BackdropSoundStarted}).size() > starts.size()) starts.push_back(StepClock::now);
    }
    ASSERT_EQ(starts.size(), 4u);
    // A start is noted at the step in which its notice is first seen, not at its exact time. The
    // 120 ms leave room for about three steps of 33 ms; four starts give three gaps to compare.
    for (size_t k = 1; k < starts.size(); ++k) EXPECT_NEAR(double(starts[k] - starts[k - 1]), length, 120) << k;
    master.StopElement(0);
  }
  StepClock::remove();
}

}  // namespace
