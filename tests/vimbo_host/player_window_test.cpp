// The play window with the library linked in: the FSCommand "allowscale",
// frame timer ids, resizing, painting and the palette messages on a
// true-colour screen.
#include "plat/display.h"
#include "plat/gdi.h"
#include "vimbo/host/player_window.h"
#include "vimbo/host/vimbo_play.h"
#include "vimbo_host.h"

namespace vimbo::test {
namespace {

class PlayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    VimboStartup();
    DoneCodes().clear();
  }
  void TearDown() override { VimboShutdown(); }
  void Begin(const std::string& description, plat::RECT rect = {0, 0, 275, 100}) {
    movie_ = Movie(description);
    ASSERT_EQ(VimboBeginPlay(movie_.data(), static_cast<int>(movie_.size()), parent_.hwnd(), &rect, -1, &RecordDone), 0);
    ASSERT_NE(CurrentPlayer(), nullptr);
  }
  std::vector<uint8_t> movie_;
  ParentWindow parent_{640, 480};
};

TEST_F(PlayWindowTest, AllowScaleChoosesShowAllOrNoScale) {
  struct Case {
    const char* url;
    const char* target;
    int mode;
  };
  const Case cases[] = {
      {"FSCOMMAND:ALLOWSCALE", "YES", kScaleShowAll}, {"fscommand:allowscale", "true", kScaleShowAll},
      {"FSCommand:allowscale", "no", kScaleNoScale},  {"FSCommand:allowscale", "", kScaleNoScale},
      {"FSCommand:fullscreen", "true", -1},          {"http://example.invalid/", "_blank", -1},
  };
  for (const Case& c : cases) {
    Begin("movie frames=1\nshow\nend\n");
    PlayerWindow* player = CurrentPlayer();
    player->scaleMode = kScaleExactFit;
    player->HandleGetURL(c.url, c.target);
    EXPECT_EQ(player->scaleMode, c.mode < 0 ? kScaleExactFit : c.mode) << c.url << " " << c.target;
    VimboEndPlay();
  }
}

TEST_F(PlayWindowTest, AGetUrlActionReachesTheWindow) {
  Begin("movie frames=2\nactions geturl FSCommand:allowscale false\nshow\nshow\nend\n");
  EXPECT_EQ(CurrentPlayer()->scaleMode, kScaleNoScale);
}

TEST_F(PlayWindowTest, OnlyTimerOneStepsTheMovie) {
  Begin("movie rate=12 frames=5\nshow 5\nend\n");
  PlayerWindow* player = CurrentPlayer();
  const int frame = player->frame;
  plat::advanceNullAudio(200);
  plat::sendMessage(PlayWindow(), plat::WM_TIMER, 2, 0);
  EXPECT_EQ(player->frame, frame);
  plat::sendMessage(PlayWindow(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(player->frame, frame + 1);
}

TEST_F(PlayWindowTest, ResizingDropsTheBitmapAndTheNextPaintMakesANewOne) {
  Begin("movie rect=0,5500,0,4000 frames=1\nbackground 20A040\nshape 1 0 5500 0 4000 color=C02020\nplace 1 1\nshow\nend\n");
  PlayerWindow* player = CurrentPlayer();
  plat::updateWindow(PlayWindow());
  ASSERT_TRUE(player->renderer().frameBuffer().HasBits());
  EXPECT_EQ(player->renderer().frameBuffer().width, 275);
  plat::moveWindow(PlayWindow(), 0, 0, 300, 200, 1);
  EXPECT_FALSE(player->renderer().frameBuffer().HasBits());
  plat::updateWindow(PlayWindow());
  ASSERT_TRUE(player->renderer().frameBuffer().HasBits());
  EXPECT_EQ(player->renderer().frameBuffer().width, 300);
  EXPECT_EQ(player->renderer().frameBuffer().height, 200);
  // The shape fills the movie; ShowAll centres it in the new window.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::readWindowPixels(PlayWindow(), &pixels, &w, &h));
  EXPECT_EQ(pixels[100 * w + 150] & 0xFFFFFF, 0xC02020u);
}

TEST_F(PlayWindowTest, PaletteMessagesChangeNothingOnATrueColourScreen) {
  Begin("movie frames=1\nbackground 102030\nshow\nend\n");
  plat::updateWindow(PlayWindow());
  EXPECT_EQ(plat::sendMessage(PlayWindow(), plat::WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(plat::sendMessage(PlayWindow(), plat::WM_PALETTECHANGED, reinterpret_cast<plat::WPARAM>(parent_.hwnd()), 0), 0);
  EXPECT_TRUE(CurrentPlayer()->renderer().frameBuffer().HasBits());
}

TEST_F(PlayWindowTest, WithoutABitmapTheWindowShowsTheBackgroundColour) {
  Begin("movie frames=1\nbackground 4080C0\nshow\nend\n", plat::RECT{0, 0, 0, 0});
  PlayerWindow* player = CurrentPlayer();
  EXPECT_TRUE(player->EnsureFrameBuffer(true));  // an empty client area is no failure
  EXPECT_FALSE(player->renderer().frameBuffer().HasBits());
}

}  // namespace
}  // namespace vimbo::test
