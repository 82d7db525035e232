/*
 * Turns movie description text into movie bytes, plays them headlessly to a chosen frame and
 * checks the pixels against a stored PNG. Text from ReadText goes through Describe to bytes,
 * RenderFrame turns those into pixels, and MatchesGolden compares them, handing mismatches to
 * SaveForInspection. Parse and start errors are recorded as test failures without stopping the
 * caller.
 */
#include "tests/vimbo_render/render_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plat/display.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {

namespace fs = std::filesystem;

std::vector<std::filesystem::path> DescribedMovieFiles() {
  std::vector<std::filesystem::path> movies;
  for (const char* dir : {VIMBO_SCENE_MOVIES_DIR, VIMBO_RENDER_MOVIES_DIR})
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".movie") movies.push_back(entry.path());
  // Directory iteration has no specified order, so sorting keeps the test order the same between
  // runs.
  std::sort(movies.begin(), movies.end());
  return movies;
}

std::string ReadText(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

DescribedMovie Describe(const std::string& text) {
  DescribedMovie m;
  std::string error;
  EXPECT_TRUE(swf::ParseMovieDescription(text, m.description, m.bytes, error)) << error;
  return m;
}

std::vector<uint32_t> RenderFrame(const std::vector<uint8_t>& movie, int frame, int width, int height, int format,
                                  bool highQuality) {
  // Set before the player is built, and not put back on return.
  FrameBuffer::ForceFormat(format, true);
  tools::HeadlessMovie run(movie, width, height);
  run.player().highQuality = highQuality;
  std::string error;
  EXPECT_TRUE(run.Start(error)) << error;
  // Frame 0 is drawn straight after Start; frame 3 takes three ticks.
  for (int i = 0; i < frame; ++i) run.Tick();
  run.Render();
  return run.Pixels();
}

void SaveForInspection(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
  fs::create_directories(VIMBO_RENDER_FAILED_DIR);
  plat::savePng((fs::path(VIMBO_RENDER_FAILED_DIR) / (name + ".png")).string(), pixels.data(), width, height, width * 4);
}

::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
  fs::path golden = fs::path(VIMBO_RENDER_GOLDEN_DIR) / (name + ".png");
  // Only the variable's presence counts, so even a value of 0 rewrites the golden and skips the
  // comparison.
  if (std::getenv("ZEV_UPDATE_GOLDEN")) {
    if (!plat::savePng(golden.string(), pixels.data(), width, height, width * 4))
      return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  if (!plat::loadPng(golden.string(), &expected, &w, &h))
    return ::testing::AssertionFailure() << "missing golden " << golden << " (ZEV_UPDATE_GOLDEN=1 writes it)";
  int differing = 0;
  if (w == width && h == height) {
    // The top byte is ignored: 0xFF203040 matches 0x00203040.
    for (size_t i = 0; i < pixels.size(); ++i) differing += (expected[i] & 0xFFFFFF) != (pixels[i] & 0xFFFFFF);
    if (differing == 0) return ::testing::AssertionSuccess();
  }
  // Also reached when the sizes differ; the count is then 0 and the sizes in the message explain
  // the failure.
  SaveForInspection(name + "-FAILED", pixels, width, height);
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ from " << golden << " (size "
                                       << w << "x" << h << " against " << width << "x" << height << ")";
}

}  // namespace vimbo::test
