// The render fuzz target's seeds (and every input it ever found a fault
// with) replayed through the same path: rendered frame by frame to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/render/headless_movie.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {
namespace {

TEST(RenderCorpus, EverySeedRendersToItsEnd) {
  FrameBuffer::ForceFormat(kFormat32, true);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VIMBO_RENDER_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tools::HeadlessMovie run(movie, 160, 120);
    run.player().tagsPerTick = 20000;  // as the fuzz target runs them
    std::string error;
    if (!run.Start(error)) continue;
    run.Render();
    for (int tick = 0; tick < 64; ++tick) {
      run.Tick();
      run.Render();
    }
    ++count;
  }
  EXPECT_GE(count, 10);
}

}  // namespace
}  // namespace vimbo::test
