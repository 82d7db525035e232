// The testbed's movies as a person sees and hears them: each played by the
// movie player (Vimbo.so, loaded as the shell loads it) in a real window on
// its own Xvfb, on the wall clock. The X screen is captured while it plays,
// what was heard is the WAV file ZEV_AUDIO_CAPTURE names. Skipped when Xvfb,
// import or the SDL2 backend is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "XServer.h"
#include "plat/display.h"
#include "tools/soundpack/SoundPacker.h"
#include "vimbo_host.h"

namespace {

using namespace vimbo::test;

struct TestbedMovie {
  const char* name;
  const char* path;
  int width, height;
  int seconds;  // how long it plays
};

const TestbedMovie kMovies[] = {
    {"sponsor", ZEV_TEST_BINARY_DIR "/testbed/ads/sponsor.swf", 400, 300, 4},
    {"splash", ZEV_TEST_SOURCE_DIR "/testbed/shellcontent/files/splash.swf", 800, 600, 2},
};

void PrintTo(const TestbedMovie& movie, std::ostream* out) { *out << movie.name; }

std::vector<uint8_t> readBytes(const std::string& path) {
  soundpack::Bytes bytes;
  soundpack::readFile(path, bytes);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// One X server for the suite: the display backend comes up once a process.
class TestbedMovies : public ::testing::TestWithParam<TestbedMovie> {
 protected:
  static void SetUpTestSuite() {
    if (!zevtest::XServer::toolsPresent()) return;
    x = new zevtest::XServer;
    if (!x->start(800, 600)) delete x, x = nullptr;
  }
  static void TearDownTestSuite() {
    if (x) x->stop();
    delete x;
    x = nullptr;
  }
  static zevtest::XServer* x;
};
zevtest::XServer* TestbedMovies::x = nullptr;

TEST_P(TestbedMovies, PlayTheirFramesEndByThemselvesAndAreHeard) {
  const TestbedMovie& m = GetParam();
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  ASSERT_NE(x, nullptr) << "Xvfb did not start";
  std::vector<uint8_t> movie = readBytes(m.path);
  ASSERT_GT(movie.size(), 100u) << m.path;
  const std::string folder = std::string(getenv("ZEV_BINARY_DIR")) + "/test-output/testbed_movies/" +
                             std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string heard = folder + "/" + m.name + ".wav";
  setenv("ZEV_DISPLAY", "sdl", 1);
  setenv("ZEV_AUDIO_CAPTURE", heard.c_str(), 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  std::string error;
  plat::HMODULE module = plat::loadModule("Vimbo.dll", &error);
  ASSERT_NE(module, nullptr) << error;
  VimboApi api = BindModule(module);
  ASSERT_TRUE(api.Bound());
  api.startup();
  {
    ParentWindow parent(m.width, m.height);
    plat::RECT rect{0, 0, m.width, m.height};
    DoneCodes().clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(api.beginPlay(movie.data(), static_cast<int>(movie.size()), parent.hwnd(), &rect, -1, &RecordDone), 0);

    // What the screen shows while it plays, a picture every few tenths of a second.
    std::set<std::vector<uint32_t>> pictures;
    int shots = 0;
    while (DoneCodes().empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(m.seconds + 10)) {
      PumpUntil([] { return !DoneCodes().empty(); }, 150, 0);
      std::vector<uint32_t> screen;
      int w = 0, h = 0;
      if (DoneCodes().empty() && x->screenshot(&screen, &w, &h)) {
        // The screens are kept beside the capture for a look afterwards.
        if (pictures.insert(screen).second)
          plat::savePng(folder + "/" + m.name + "-" + std::to_string(shots) + ".png", screen.data(), w, h, w * 4);
        ++shots;
      }
    }
    const double played =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(DoneCodes().empty()) << "the movie never ended by itself";
    EXPECT_GE(played, m.seconds * 0.8) << "it played its length on the wall clock";
    EXPECT_GE(pictures.size(), 3u) << "its frames change on the screen (" << shots << " screenshots)";
    api.endPlay();
  }
  api.shutdown();  // closes the device: the capture is written
  plat::freeModule(module);

  soundpack::Bytes wave;
  ASSERT_TRUE(soundpack::readFile(heard, wave)) << heard;
  std::vector<int16_t> samples = soundpack::readWaveSamples(wave);
  size_t loud = 0;
  for (int16_t s : samples) loud += std::abs(s) > 2000;
  // The tunes are half a second and more: thousands of loud samples.
  EXPECT_GT(loud, 5000u) << "heard " << samples.size() << " samples, " << loud << " of them loud";
}

INSTANTIATE_TEST_SUITE_P(TestbedRobots, TestbedMovies, ::testing::ValuesIn(kMovies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
