// Drawing only the dirty rectangles gives the same pixels as drawing
// everything again, after every frame of the display-list movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {
namespace {

namespace fs = std::filesystem;

int Ticks(const std::string& text) {
  size_t at = text.find("# ticks:");
  return at == std::string::npos ? 4 : std::atoi(text.c_str() + at + 8);
}

// A full redraw paints the background over the frame as one block where the
// rows have no padding; dirty rectangles paint it row by row.
struct FrameLayout {
  const char* name;
  int format;
  bool bottomUp;
  int width;
};

class IncrementalDrawing : public ::testing::TestWithParam<FrameLayout> {};

INSTANTIATE_TEST_SUITE_P(Layouts, IncrementalDrawing,
                         ::testing::Values(FrameLayout{"bits32_bottom_up", kFormat32, true, 275},
                                           FrameLayout{"bits32_top_down", kFormat32, false, 275},
                                           FrameLayout{"bits24_unpadded", kFormat24, true, 276},
                                           FrameLayout{"bits24_padded_top_down", kFormat24, false, 275},
                                           FrameLayout{"bits565", kFormat565, false, 275},
                                           FrameLayout{"bits555", kFormat555, true, 276}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(IncrementalDrawing, DirtyRectanglesMatchAFullRedraw) {
  const FrameLayout& layout = GetParam();
  const std::vector<fs::path> movies = DescribedMovieFiles();
  ASSERT_GT(movies.size(), 20u);
  FrameBuffer::ForceFormat(layout.format, layout.bottomUp);
  for (const fs::path& path : movies) {
    std::string text = ReadText(path.string());
    DescribedMovie movie = Describe(text);
    tools::HeadlessMovie incremental(movie.bytes, layout.width, 200), full(movie.bytes, layout.width, 200);
    std::string error;
    ASSERT_TRUE(incremental.Start(error)) << path << ": " << error;
    ASSERT_TRUE(full.Start(error)) << path << ": " << error;
    int ticks = std::max(Ticks(text), 3);
    for (int tick = 0; tick <= ticks; ++tick) {
      if (tick > 0) {
        incremental.Tick();
        full.Tick();
      }
      incremental.Render();
      full.RenderAll();
      std::vector<uint32_t> a = incremental.Pixels(), b = full.Pixels();
      size_t differing = 0;
      for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
      EXPECT_EQ(differing, 0u) << path.filename() << " after tick " << tick;
    }
  }
  FrameBuffer::ForceFormat(kFormat32, true);  // the format the other tests start from
}

}  // namespace
}  // namespace vimbo::test
