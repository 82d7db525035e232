// The render command run as a person runs it: a description file in, a PNG
// out. It plays the movie as the play window does: a movie that asks for no
// scaling with the FSCommand "allowscale" is drawn at its own size, and a
// movie with a streaming sound keeps to the sound's clock, not the frame
// rate's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/display.h"

namespace vimbo::test {
namespace {

namespace fs = std::filesystem;

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  int Count(uint32_t rgb) const {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
    return n;
  }
};

// Runs swfrender on the description with the given options; the PNG it wrote.
Picture Render(const std::string& name, const std::string& description, const std::string& options) {
  fs::path dir = fs::path(VIMBO_RENDER_FAILED_DIR).parent_path() / "swfrender";
  fs::create_directories(dir);
  fs::path movie = dir / (name + ".movie"), png = dir / (name + ".png");
  std::ofstream(movie) << description;
  fs::remove(png);
  std::string command = std::string(SWFRENDER_PROGRAM) + " " + options + " " + movie.string() + " " + png.string() + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Picture p;
  EXPECT_TRUE(plat::loadPng(png.string(), &p.pixels, &p.width, &p.height)) << png;
  return p;
}

constexpr uint32_t kRed = 0xC02020;

TEST(SwfRender, AllowScaleFalseDrawsTheMovieAtItsOwnSize) {
  // A 100 x 100 pixel movie filled red, drawn into 200 x 200 pixels.
  struct Case {
    const char* name;
    const char* firstFrameActions;
    int red;
  };
  const Case cases[] = {
      {"show_all", "", 200 * 200},
      {"no_scale", "actions geturl FSCommand:allowscale false\n", 100 * 100},
      {"scale_again", "actions geturl FSCommand:allowscale true\n", 200 * 200},
  };
  for (const Case& c : cases) {
    const std::string movie = "movie rect=0,2000,0,2000 frames=2\nbackground FFFFFF\nshape 1 0 2000 0 2000 color=C02020\n"
                              "place 1 1\n" + std::string(c.firstFrameActions) + "show\nshow\nend\n";
    Picture p = Render(c.name, movie, "--size 200x200 --frame 1 --low-quality");
    ASSERT_EQ(p.width, 200);
    EXPECT_EQ(p.Count(kRed), c.red) << c.name;
  }
}

// A movie of 40 frames at 10 frames a second whose streaming sound holds 0.2 s
// a frame (4410 samples at 22050 Hz): played as the host plays it, the frames
// follow the sound at half the frame rate. Frame k shows k + 1 bars.
TEST(SwfRender, AStreamingSoundSetsTheFrameClock) {
  std::string text = "movie rect=0,8000,0,1000 rate=10 frames=40\nbackground FFFFFF\nstreamhead format=0x3A samples=4410\n";
  for (int k = 0; k < 40; ++k) {
    std::string block;
    for (int s = 0; s < 4410; ++s) block += "0010";
    text += "streamblock " + block + "\n";
    text += "shape " + std::to_string(k + 1) + " " + std::to_string(k * 200) + " " + std::to_string(k * 200 + 100) +
            " 0 1000 color=C02020\nplace " + std::to_string(k + 1) + " " + std::to_string(k + 1) + "\nshow\n";
  }
  text += "end\n";
  // Bars are 5 x 50 pixels.
  auto shownFrame = [](const Picture& p) { return p.Count(kRed) / (5 * 50) - 1; };
  int at10 = shownFrame(Render("stream10", text, "--frame 10 --low-quality"));
  int at30 = shownFrame(Render("stream30", text, "--frame 30 --low-quality"));
  // 20 frame delays are 2 s of sound: ten of its frames.
  EXPECT_NEAR(at30 - at10, 10, 1) << at10 << " " << at30;
  // The sound starts after the mixer's first silent buffers, never ahead.
  EXPECT_LE(at10, 5);
  EXPECT_GE(at10, 1);
}

}  // namespace
}  // namespace vimbo::test
