// The player's 32-bit output against cairo's drawing of the same described
// movies: aliased (low quality) against CAIRO_ANTIALIAS_NONE, anti-aliased
// (high quality) against cairo's default anti-aliasing. Each movie and mode
// also has a golden PNG of the player's own output (NAME.png aliased,
// NAME-aa.png anti-aliased) and prints one metric line.
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "tests/vimbo_render/cairo_reference.h"
#include "tests/vimbo_render/image_metrics.h"
#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

struct CompareCase {
  const char* name;
  int frame;
  // Largest channel difference allowed away from edges, aliased and
  // anti-aliased: 0 where only opaque solid fills meet; 1 or 2 for gradients,
  // alpha and colour transforms (the player's integer blends); 1 where
  // premultiplied bitmaps blend; 4 for smoothed bitmaps (the player weighs
  // neighbours in eighths of a pixel, cairo finer).
  int interior;
  int interiorAntialiased;
};

constexpr CompareCase kCases[] = {
    {"fill_rules", 0, 0, 0},        {"overlapping_styles", 0, 0, 0}, {"curves", 0, 0, 0},
    {"thin_lines", 0, 0, 0},        {"wide_lines", 0, 0, 0},         {"linear_gradient", 0, 2, 2},
    {"radial_gradient", 0, 2, 2},   {"alpha", 0, 2, 2},              {"color_transforms", 0, 2, 2},
    {"morph_ratios", 0, 0, 0},      {"clip_layers", 0, 0, 0},        {"text", 0, 0, 0},
    {"bitmap_formats", 0, 1, 1},    {"bitmap_placements", 0, 2, 4},
};

class CairoComparison : public testing::TestWithParam<std::tuple<CompareCase, bool>> {};

TEST_P(CairoComparison, MatchesTheReference) {
  const auto& [c, antialias] = GetParam();
  std::string name = std::string(c.name) + (antialias ? "-aa" : "");
  DescribedMovie movie = Describe(ReadText(std::string(VIMBO_RENDER_MOVIES_DIR) + "/" + c.name + ".movie"));
  const swf::MovieHeader& h = movie.description.header;
  int width = (h.xmax - h.xmin) / 20, height = (h.ymax - h.ymin) / 20;
  std::vector<uint32_t> player = RenderFrame(movie.bytes, c.frame, width, height, kFormat32, antialias);
  ReferenceFrame reference = DrawReference(movie.description, c.frame, width, height, antialias);
  ImageMetrics m = CompareWithReference(player, reference);
  std::printf("%s\n", m.Line(name).c_str());
  EXPECT_TRUE(MatchesGolden(name, player, width, height));
  int interiorLimit = antialias ? c.interiorAntialiased : c.interior;
  bool good = m.interiorMax <= interiorLimit && m.bandMeanError <= 8 && m.coveragePerLength <= 0.5;
  if (!good) {
    SaveForInspection(name + "-player", player, width, height);
    SaveForInspection(name + "-cairo", reference.pixels, width, height);
  }
  EXPECT_LE(m.interiorMax, interiorLimit) << m.Line(name);
  EXPECT_LE(m.bandMeanError, 8.0) << m.Line(name);
  EXPECT_LE(m.coveragePerLength, 0.5) << m.Line(name);
  EXPECT_GT(m.interiorPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Movies, CairoComparison, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<CompareCase, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_antialiased" : "_aliased");
                         });

}  // namespace
}  // namespace vimbo::test
