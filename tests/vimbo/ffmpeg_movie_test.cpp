// A movie written by a real peer, ffmpeg's SWF muxer (see CMakeLists.txt):
// it parses, runs through its frames and reports done at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/vimbo/movie_fixture.h"

namespace vimbo::test {
namespace {

TEST(FfmpegMovie, RunsThroughItsFramesToDone) {
  std::ifstream in(VIMBO_FFMPEG_MOVIE, std::ios::binary);
  ASSERT_TRUE(in) << "missing fixture " << VIMBO_FFMPEG_MOVIE << " (is ffmpeg installed?)";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RunningMovie run;
  run.Load(bytes);
  MoviePlayer& p = *run.player;
  ASSERT_EQ(p.streamError, 0);
  ASSERT_TRUE(p.started);
  EXPECT_EQ(p.frameDelay, 166);  // 6 frames per second
  EXPECT_EQ(p.streamSound.format & 0xF0, 0x20);  // its MP3 stream head was read
  std::vector<int> frames = {p.frame};
  for (int tick = 0; tick < 12 && run.host.doneCodes.empty(); ++tick) {
    run.Tick();
    frames.push_back(p.frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(run.host.doneCodes, std::vector<int>{1});
  // One picture on screen at a time: each frame's bitmap replaces the last one.
  ASSERT_NE(p.placedObject, nullptr);
  ASSERT_NE(p.placedObject->firstChild, nullptr);
  EXPECT_EQ(p.placedObject->firstChild->nextSibling, nullptr);
  EXPECT_LE(p.dictionary.Count(), 4);
}

}  // namespace
}  // namespace vimbo::test
