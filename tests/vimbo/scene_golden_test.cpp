// Golden scene dumps: each movies/NAME.movie is built with the SWF writer, run
// tick by tick, and its dump compared with movies/NAME.dump. Directives in the
// description's comments: "# ticks: N" (default 4), "# client: W H".
// A mismatch writes NAME-FAILED.dump into the build folder (golden-failed/); ZEV_UPDATE_GOLDEN=1
// rewrites the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/vimbo/movie_fixture.h"

namespace vimbo::test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing golden file shows up as a
// mismatch, not as a read error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes the first match of the key and skips its length plus 3, for the "# " before it and the
// colon after. For "# ticks: 6" that is 8 characters, and atoi skips the blank before the 6. A
// directive without a number gives 0, not the fallback.
int Directive(const std::string& text, const std::string& key, int fallback) {
  size_t at = text.find("# " + key + ":");
  if (at == std::string::npos) return fallback;
  return std::atoi(text.c_str() + at + key.size() + 3);
}

std::string RunMovie(const std::string& description) {
  RunningMovie run;
  int width = Directive(description, "client", 550);
  size_t at = description.find("# client:");
  int height = 400;
  if (at != std::string::npos) {
    std::istringstream in(description.substr(at + 9));
    in >> width >> height;
  }
  // Set before Load, so the start section is already produced at this size. The order is left,
  // right, top, bottom.
  run.host.client = {0, width, 0, height};
  std::string out = "== start\n";
  run.Load(description);
  out += run.host.TakeEvents();
  out += run.Dump();
  out += run.Render();
  int ticks = Directive(description, "ticks", 4);
  for (int i = 1; i <= ticks; ++i) {
    run.Tick();
    out += "== tick " + std::to_string(i) + "\n";
    out += run.host.TakeEvents();
    out += run.Dump();
    out += run.Render();
  }
  return out;
}

std::vector<std::string> MovieNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VIMBO_MOVIES_DIR))
    if (entry.path().extension() == ".movie") names.push_back(entry.path().stem().string());
  // Directory iteration has no fixed order; sorting keeps the test order stable.
  std::sort(names.begin(), names.end());
  return names;
}

class SceneGolden : public testing::TestWithParam<std::string> {};

TEST_P(SceneGolden, MatchesDump) {
  fs::path dir = VIMBO_MOVIES_DIR;
  std::string description = ReadFile(dir / (GetParam() + ".movie"));
  std::string actual = RunMovie(description);
  fs::path golden = dir / (GetParam() + ".dump");
  // Only the variable's presence counts, so even a value of 0 rewrites the golden files. The test
  // then returns without comparing anything.
  if (std::getenv("ZEV_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  std::string expected = ReadFile(golden);
  if (actual != expected) {
    fs::path failed = VIMBO_FAILED_DIR;
    fs::create_directories(failed);
    std::ofstream(failed / (GetParam() + "-FAILED.dump"), std::ios::binary) << actual;
  }
  EXPECT_EQ(expected, actual) << "golden " << golden;
}

// The file stem becomes the test name, so gtest accepts only letters, digits and underscores in
// it.
INSTANTIATE_TEST_SUITE_P(Movies, SceneGolden, testing::ValuesIn(MovieNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vimbo::test
