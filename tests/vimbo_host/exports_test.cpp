// Vimbo.so as the shell binds it: loaded through the module loader, its five
// calls taken by their decorated names, movies played in a child window of
// the host to their end, the done notices recorded.
#include <algorithm>
#include <cstring>
#include <memory>

#include "plat/display.h"
#include "plat/mmtimer.h"
#include "plat/waveout.h"
#include "vimbo_host.h"

namespace vimbo::test {
namespace {

// The movie is 4000 by 3000 units; at 20 units a pixel that is 200 x 150, the size of the
// rectangle Begin() passes. Three frames at 12 a second last a quarter of a second of player time.
const char* kThreeFrames =
    "movie rect=0,4000,0,3000 rate=12 frames=3\n"
    "background 3060A0\n"
    "shape 1 0 2000 0 1500 color=FFCC00\n"
    "place 1 1\nshow\nshow\nshow\nend\n";

class VimboModule : public ::testing::Test {
 protected:
  // The screen, the hand-stepped audio clock and the device list are set before startup() runs, so
  // the module starts on them. A failed ASSERT here skips the test's body, but TearDown still
  // runs.
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    plat::clearNullAudioPlayed();
    std::string error;
    module_ = plat::loadModule("Vimbo.dll", &error);
    ASSERT_NE(module_, nullptr) << error;
    api_ = BindModule(module_);
    ASSERT_TRUE(api_.Bound());
    EXPECT_EQ(api_.startup(), 0);
    // EndPlayOnDone is a plain function with no context argument, so the freshly bound endPlay has
    // to be handed to it for each loaded module.
    SetEndPlay(api_.endPlay);
    // The list is one per process and would still hold the notices of the test before.
    DoneCodes().clear();
  }
  // Copes with a SetUp that stopped half way. Several tests leave their play open, so shutdown()
  // comes before the module is unloaded, and parent_, a member, outlives both.
  void TearDown() override {
    if (api_.Bound()) api_.shutdown();
    if (module_) plat::freeModule(module_);
  }
  int Begin(std::vector<uint8_t>& movie, DoneCallback done = &RecordDone) {
    plat::RECT rect{10, 10, 210, 160};
    return api_.beginPlay(movie.data(), static_cast<int>(movie.size()), parent_.hwnd(), &rect, -1, done);
  }
  // Finds the play window by its class name among the parent's children, or returns null. The
  // callback returns false once it has a match, which stops the enumeration.
  plat::HWND PlayWindow() {
    plat::HWND found = nullptr;
    plat::enumChildWindows(parent_.hwnd(), [&](plat::HWND child) {
      if (plat::getClassName(child) == "VimboChild") found = child;
      return found == nullptr;
    });
    return found;
  }

  plat::HMODULE module_ = nullptr;
  VimboApi api_;
  ParentWindow parent_;
};

TEST_F(VimboModule, AMoviePlaysToItsEndWithExactlyOneDoneNotice) {
  std::vector<uint8_t> movie = Movie(kThreeFrames);
  ASSERT_EQ(Begin(movie), 0);
  EXPECT_EQ(api_.isPlaying(), 1);
  ASSERT_NE(PlayWindow(), nullptr);
  // The 5000 ms are real time, a guard against hanging; the movie itself moves with the null audio
  // clock that PumpUntil advances.
  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  EXPECT_EQ(api_.isPlaying(), 0);
  // The movie loops on; the play has ended once.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(DoneCodes(), std::vector<int>{1});
  api_.endPlay();
  EXPECT_EQ(PlayWindow(), nullptr);
}

// Pumps by hand instead of through PumpUntil, because the done notice is a posted WM_USER message:
// holding it back opens the gap between the end of the play and the callback.
TEST_F(VimboModule, TheDoneFlagFallsBeforeTheCallbackRuns) {
  std::vector<uint8_t> movie = Movie(kThreeFrames);
  ASSERT_EQ(Begin(movie), 0);
  std::vector<plat::MSG> notices;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (api_.isPlaying() && std::chrono::steady_clock::now() < deadline) {
    plat::waitForMessage(10);
    plat::advanceNullAudio(10);
    plat::MSG msg;
    // The queue is drained even after the play has ended, so a second notice posted with the first
    // would be counted too.
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      if (msg.message == plat::WM_USER) notices.push_back(msg);
      else plat::dispatchMessage(&msg);
    }
  }
  EXPECT_EQ(api_.isPlaying(), 0);
  EXPECT_TRUE(DoneCodes().empty());
  ASSERT_EQ(notices.size(), 1u);
  plat::dispatchMessage(&notices[0]);
  EXPECT_EQ(DoneCodes(), std::vector<int>{1});
}

// The first frame's actions run inside the begin call, so the play is already over when it returns
// 0. The pumping afterwards gives a wrongly posted notice time to arrive.
TEST_F(VimboModule, AFirstFrameThatStopsEndsThePlayWithoutACallback) {
  std::vector<uint8_t> movie = Movie("movie frames=2\nactions stop\nshow\nshow\nend\n");
  EXPECT_EQ(Begin(movie), 0);
  EXPECT_EQ(api_.isPlaying(), 0);
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(DoneCodes().empty());
}

// The second frame is both the movie's last and one with a stop action, so the play has two
// reasons to end there.
TEST_F(VimboModule, TwoEndsInOneFramePostOneNotice) {
  std::vector<uint8_t> movie = Movie("movie frames=2\nshow\nactions stop\nshow\nend\n");
  ASSERT_EQ(Begin(movie), 0);
  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(DoneCodes(), std::vector<int>{1});
}

TEST_F(VimboModule, BadMoviesAreRefusedAndTheNextGoodOneStarts) {
  for (const char* bad : {"movie signature=FWC frames=1\nshow\nend\n", "movie length=4 frames=1\nshow\nend\n"}) {
    std::vector<uint8_t> movie = Movie(bad);
    EXPECT_EQ(Begin(movie), 1) << bad;
    EXPECT_EQ(api_.isPlaying(), 0);
    // The empty play window stays until the host ends the play.
    EXPECT_NE(PlayWindow(), nullptr);
    // Needed before the next begin, which is refused for as long as a play window exists, even an
    // empty one.
    api_.endPlay();
    EXPECT_EQ(PlayWindow(), nullptr);
  }
  std::vector<uint8_t> good = Movie(kThreeFrames);
  EXPECT_EQ(Begin(good), 0);
  EXPECT_EQ(api_.isPlaying(), 1);
  EXPECT_TRUE(DoneCodes().empty());
}

TEST_F(VimboModule, ASecondBeginWhileAPlayWindowExistsIsRefused) {
  std::vector<uint8_t> movie = Movie(kThreeFrames);
  ASSERT_EQ(Begin(movie), 0);
  plat::HWND first = PlayWindow();
  EXPECT_EQ(Begin(movie), 1);
  EXPECT_EQ(PlayWindow(), first);
  EXPECT_EQ(api_.isPlaying(), 1);
}

// Whether a begin of that timer period is open: an end succeeds only then
// (and the begin is put back at once).
bool PeriodOpen(plat::UINT period) {
  if (plat::timeEndPeriod(period) != plat::TIMERR_NOERROR) return false;
  // The probe's successful end has used up a begin that the module holds; without this one the
  // next probe of the same period would fail.
  EXPECT_EQ(plat::timeBeginPeriod(period), plat::TIMERR_NOERROR);
  return true;
}

TEST_F(VimboModule, TheMixerAndEachPlayHoldATimerPeriodForAsLongAsTheyRun) {
  // The device's smallest period for the mixer, from start-up to shut-down;
  // that period but at least 10 ms for a player, while its window lives.
  plat::TIMECAPS caps;
  ASSERT_EQ(plat::timeGetDevCaps(&caps, sizeof caps), plat::TIMERR_NOERROR);
  // With a smallest period of 1 ms the mixer holds 1 and a player 10. The two must differ, since
  // PeriodOpen tells holders apart only by their period.
  const plat::UINT mixer = std::max<plat::UINT>(1, caps.wPeriodMin), player = std::max<plat::UINT>(caps.wPeriodMin, 10);
  EXPECT_TRUE(PeriodOpen(mixer));
  EXPECT_FALSE(PeriodOpen(player));
  std::vector<uint8_t> movie = Movie(kThreeFrames);
  ASSERT_EQ(Begin(movie), 0);
  EXPECT_TRUE(PeriodOpen(player));
  api_.endPlay();
  EXPECT_FALSE(PeriodOpen(player));
  api_.shutdown();
  EXPECT_FALSE(PeriodOpen(mixer));
  // Starts the module again so that the shutdown in TearDown has a startup to match.
  EXPECT_EQ(api_.startup(), 0);
  EXPECT_TRUE(PeriodOpen(mixer));
}

TEST_F(VimboModule, EndingWithoutAPlayIsHarmless) {
  api_.endPlay();
  api_.shutdown();
  EXPECT_EQ(api_.startup(), 0);
  EXPECT_EQ(api_.isPlaying(), 0);
}

TEST_F(VimboModule, TheHostMayFreeItsMovieRightAfterTheBegin) {
  std::vector<uint8_t> bytes = Movie(kThreeFrames);
  // A heap block of exactly the movie's size, so it can be overwritten and freed while the play
  // goes on.
  auto copy = std::make_unique<uint8_t[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  plat::RECT rect{0, 0, 200, 150};
  ASSERT_EQ(api_.beginPlay(copy.get(), static_cast<int>(bytes.size()), parent_.hwnd(), &rect, -1, &RecordDone), 0);
  std::memset(copy.get(), 0xEE, bytes.size());
  copy.reset();  // the sanitizer sees any later read of it
  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  EXPECT_EQ(DoneCodes(), std::vector<int>{1});
}

TEST_F(VimboModule, ADoneCallbackThatEndsThePlayIsSafe) {
  std::vector<uint8_t> movie = Movie(kThreeFrames);
  ASSERT_EQ(Begin(movie, &EndPlayOnDone), 0);
  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  EXPECT_EQ(PlayWindow(), nullptr);
  EXPECT_EQ(api_.isPlaying(), 0);
  // The next play starts normally.
  ASSERT_EQ(Begin(movie, &EndPlayOnDone), 0);
  // The list was not cleared after the first play, so the second notice makes two.
  ASSERT_TRUE(PumpUntil([] { return DoneCodes().size() == 2; }, 5000));
}

TEST_F(VimboModule, MoviesAboveTheLimitsEndWithTheDoneNotice) {
  // A movie of 17 MiB, and one whose sound claims more than ten minutes.
  std::vector<uint8_t> huge = Movie(kThreeFrames);
  huge.resize(17u << 20, 0);
  const uint32_t length = static_cast<uint32_t>(huge.size());
  // Writes the new size into the header's length field at offset 4, so that the movie's size is
  // what stops it and not a length that disagrees with the buffer.
  std::memcpy(huge.data() + 4, &length, 4);
  std::vector<uint8_t> longSound = Movie("movie frames=2\nraw 14 01003A00000002AAAA long\nshow\nshow\nend\n");
  for (std::vector<uint8_t>* movie : {&huge, &longSound}) {
    // Without this the second movie's wait would end at once on the first one's notice.
    DoneCodes().clear();
    // Unlike a bad signature or length, these are accepted with 0 and fail later through the
    // callback, with code 0 instead of 1. EndPlayOnDone removes the window, so the loop can begin
    // again.
    ASSERT_EQ(Begin(*movie, &EndPlayOnDone), 0);
    ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
    EXPECT_EQ(DoneCodes(), std::vector<int>{0});
    EXPECT_EQ(PlayWindow(), nullptr);
  }
}

TEST_F(VimboModule, AMovieWithSoundIsHeard) {
  std::vector<uint8_t> movie = Movie(
      "movie rate=12 frames=6\n"
      "raw 14 01003A" "10270000" + std::string(4000, 'C') + " long\n"
      "startsound 1\nshow 6\nend\n");
  ASSERT_EQ(Begin(movie, &EndPlayOnDone), 0);
  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  std::vector<uint8_t> heard = plat::nullAudioPlayed();
  size_t loud = 0;
  // Looks at the second, high byte of each 16-bit sample. The 4000 hex digits above make 2000
  // bytes of 0xCC, or 1000 samples, so the check asks for about a tenth of them.
  for (size_t i = 0; i + 1 < heard.size(); i += 2) loud += heard[i + 1] == 0xCC;
  EXPECT_GT(loud, 100u);
}

}  // namespace
}  // namespace vimbo::test
