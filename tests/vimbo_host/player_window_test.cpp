// The play window with the library linked in: the FSCommand "allowscale",
// frame timer ids (the host's own timers passed on), destroying the play
// window mid-play, resizing, painting and the palette messages on a
// true-colour screen and on an 8-bit one.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "plat/display.h"
#include "plat/gdi.h"
#include "vimbo/host/player_window.h"
#include "vimbo/host/vimbo_play.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo_host.h"

namespace vimbo::test {
namespace {

class PlayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::stepNullAudioByHand();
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

std::vector<plat::WPARAM>& TimersSeenByTheOldProcedure() {
  static std::vector<plat::WPARAM> ids;
  return ids;
}

plat::LRESULT RecordingProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  if (m == plat::WM_TIMER) TimersSeenByTheOldProcedure().push_back(w);
  return plat::defWindowProc(h, m, w, l);
}

// The player keeps timer 1 for its frames; every other timer of the window
// is the host's and goes on to the procedure the player took the window from.
TEST_F(PlayWindowTest, OtherTimersReachTheWindowsOwnProcedure) {
  plat::WindowClass wc;
  wc.className = "RecordingTimers";
  wc.windowProc = RecordingProc;
  plat::registerClass(wc);
  plat::HWND window = plat::createWindow(0, "RecordingTimers", "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, 100, 80,
                                         parent_.hwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  PlayerWindow* player = PlayerWindow::Create();
  ASSERT_NE(player, nullptr);
  player->Attach(window);
  TimersSeenByTheOldProcedure().clear();
  for (plat::WPARAM id : {plat::WPARAM{1}, plat::WPARAM{2}, plat::WPARAM{7}, plat::WPARAM{1}})
    plat::sendMessage(window, plat::WM_TIMER, id, 0);
  EXPECT_EQ(TimersSeenByTheOldProcedure(), (std::vector<plat::WPARAM>{2, 7}));
  PlayerWindow::Destroy(player);
  plat::destroyWindow(window);
}

// The host may destroy the play window (or its parent) in the middle of a
// play: the play is over then, and the next one may begin.
TEST_F(PlayWindowTest, DestroyingThePlayWindowEndsThePlay) {
  Begin("movie rate=12 frames=5\nshow 5\nend\n");
  ASSERT_EQ(VimboIsPlaying(), 1);
  plat::destroyWindow(PlayWindow());
  EXPECT_EQ(VimboIsPlaying(), 0);
  EXPECT_EQ(PlayWindow(), nullptr);
  EXPECT_EQ(CurrentPlayer(), nullptr);
  Begin("movie rate=12 frames=5\nshow 5\nend\n");
  EXPECT_EQ(VimboIsPlaying(), 1);
  VimboEndPlay();
  EXPECT_EQ(VimboIsPlaying(), 0);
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

// The mean colour of a window's pixels in a rectangle.
uint32_t MeanColour(plat::HWND window, int x0, int y0, int x1, int y1) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(plat::readWindowPixels(window, &pixels, &w, &h));
  double sum[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += (pixels[size_t(y) * w + x] >> (16 - 8 * c)) & 0xFF;
  double n = double(x1 - x0) * (y1 - y0);
  return uint32_t(sum[0] / n + 0.5) << 16 | uint32_t(sum[1] / n + 0.5) << 8 | uint32_t(sum[2] / n + 0.5);
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

TEST_F(PlayWindowTest, OnAnEightBitScreenTheStandardPaletteShowsTheMovie) {
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 8});
  Begin("movie rect=0,5500,0,2000 frames=1\nbackground FFFFFF\nshape 1 0 2750 0 2000 color=C04020\n"
        "shape 2 2750 5500 0 2000 color=2080B0\nplace 1 1\nplace 2 2\nshow\nend\n");
  PlayerWindow* player = CurrentPlayer();
  // Brought to the front, the window realises the standard palette; the
  // shared palette follows the system palette and the frame buffer is 8-bit.
  EXPECT_EQ(plat::sendMessage(PlayWindow(), plat::WM_QUERYNEWPALETTE, 0, 0), 1);
  plat::updateWindow(PlayWindow());
  ASSERT_TRUE(player->renderer().frameBuffer().HasBits());
  EXPECT_EQ(player->renderer().frameBuffer().format, kFormat8Bit);
  // Each half shows its colour on average, as a 4 x 4 mix of two palette
  // entries (which may both miss a channel by a cube step's quarter).
  EXPECT_LE(ChannelDistance(MeanColour(PlayWindow(), 10, 10, 130, 90), 0xC04020), 16);
  EXPECT_LE(ChannelDistance(MeanColour(PlayWindow(), 145, 10, 265, 90), 0x2080B0), 16);
  // Another window realises a palette of its own: the bitmap goes and is made again.
  plat::LOGPALETTE other;
  other.palNumEntries = 16;
  for (int i = 0; i < 16; ++i) other.palPalEntry[i] = plat::PALETTEENTRY{uint8_t(i * 16), uint8_t(255 - i * 16), 90, 0};
  plat::HPALETTE otherPalette = plat::createPalette(&other);
  plat::HDC dc = plat::getDC(parent_.hwnd());
  plat::HPALETTE old = plat::selectPalette(dc, otherPalette, 0);
  plat::realizePalette(dc);
  plat::selectPalette(dc, old, 0);
  plat::releaseDC(parent_.hwnd(), dc);
  plat::sendMessage(PlayWindow(), plat::WM_PALETTECHANGED, reinterpret_cast<plat::WPARAM>(parent_.hwnd()), 0);
  EXPECT_FALSE(player->renderer().frameBuffer().HasBits());
  plat::updateWindow(PlayWindow());
  EXPECT_TRUE(player->renderer().frameBuffer().HasBits());
  plat::deleteObject(otherPalette);
  VimboEndPlay();
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
}

TEST_F(PlayWindowTest, WithoutABitmapTheWindowShowsTheBackgroundColour) {
  Begin("movie frames=1\nbackground 4080C0\nshow\nend\n", plat::RECT{0, 0, 0, 0});
  PlayerWindow* player = CurrentPlayer();
  EXPECT_TRUE(player->EnsureFrameBuffer(true));  // an empty client area is no failure
  EXPECT_FALSE(player->renderer().frameBuffer().HasBits());
}

}  // namespace
}  // namespace vimbo::test
