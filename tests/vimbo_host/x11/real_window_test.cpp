// A movie in a real window: the test host shows the play window on an X
// server (Xvfb, started and stopped here by its id) through the SDL2 display
// backend, the screen is captured with ImageMagick's import and compared with
// the window's pixels and the movie's colours, and what was heard is the WAV
// file that ZEV_AUDIO_CAPTURE names. Skipped when Xvfb, import or the SDL2
// backend is missing.
#include "plat/display.h"
#include "XServer.h"
#include "tools/soundpack/SoundPacker.h"
#include "vimbo_host.h"

namespace vimbo::test {
namespace {

TEST(RealWindow, AMovieIsSeenInARealWindowAndItsSoundIsHeard) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  const std::string folder = std::string(getenv("ZEV_BINARY_DIR")) + "/test-output/vimbo_host/" +
                             std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string heard = folder + "/heard.wav";
  setenv("ZEV_DISPLAY", "sdl", 1);
  setenv("ZEV_AUDIO_CAPTURE", heard.c_str(), 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  plat::clearNullAudioPlayed();
  std::string error;
  plat::HMODULE module = plat::loadModule("Vimbo.dll", &error);
  ASSERT_NE(module, nullptr) << error;
  VimboApi api = BindModule(module);
  ASSERT_TRUE(api.Bound());
  api.startup();
  ParentWindow parent(320, 240);
  // 320 x 240 pixels of movie: a blue background, an orange box over its
  // middle half, and a constant tone of 0x2000 for 4000 samples.
  std::vector<uint8_t> movie = Movie(
      "movie rect=0,6400,0,4800 rate=12 frames=12\n"
      "background 2040C0\n"
      "shape 1 1600 4800 1200 3600 color=FF8000\n"
      "raw 14 02003A" "A00F0000" + [] { std::string s; for (int i = 0; i < 4000; ++i) s += "0020"; return s; }() +
      " long\nplace 1 1\nstartsound 2\nshow 12\nend\n");
  plat::RECT rect{0, 0, 320, 240};
  DoneCodes().clear();
  ASSERT_EQ(api.beginPlay(movie.data(), static_cast<int>(movie.size()), parent.hwnd(), &rect, -1, &RecordDone), 0);

  // Pump until the frame is on the X screen as the window's pixels say.
  std::vector<uint32_t> window, screen;
  int w = 0, h = 0, sw = 0, sh = 0;
  plat::RECT onScreen;
  bool same = false;
  for (int attempt = 0; attempt < 30 && !same; ++attempt) {
    PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(plat::readWindowPixels(parent.hwnd(), &window, &w, &h));
    plat::getWindowRect(parent.hwnd(), &onScreen);
    ASSERT_TRUE(x.screenshot(&screen, &sw, &sh));
    same = true;
    for (int y = 0; y < h && same; y += 3)
      for (int xx = 0; xx < w && same; xx += 3) {
        const int sx = xx + onScreen.left, sy = y + onScreen.top;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
        same = (screen[static_cast<size_t>(sy) * sw + sx] & 0xFFFFFF) == (window[static_cast<size_t>(y) * w + xx] & 0xFFFFFF);
      }
  }
  EXPECT_TRUE(same) << "the X screen differs from the window's pixels";
  EXPECT_EQ(window[static_cast<size_t>(10) * w + 10] & 0xFFFFFF, 0x2040C0u) << "background";
  EXPECT_EQ(window[static_cast<size_t>(120) * w + 160] & 0xFFFFFF, 0xFF8000u) << "the box";
  EXPECT_EQ(window[static_cast<size_t>(50) * w + 70] & 0xFFFFFF, 0x2040C0u) << "outside the box";

  ASSERT_TRUE(PumpUntil([] { return !DoneCodes().empty(); }, 5000));
  api.endPlay();
  api.shutdown();  // closes the device: the capture is written
  plat::freeModule(module);
  soundpack::Bytes wave;
  ASSERT_TRUE(soundpack::readFile(heard, wave));
  std::vector<int16_t> samples = soundpack::readWaveSamples(wave);
  size_t tone = 0;
  for (int16_t s : samples) tone += s == 0x2000;
  EXPECT_GE(tone, 2u * 4000u) << "4000 stereo frames of the tone";
}

}  // namespace
}  // namespace vimbo::test
