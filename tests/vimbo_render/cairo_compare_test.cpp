// The player's aliased 32-bit output against cairo's ANTIALIAS_NONE drawing of
// the same described movies: each movie also has a golden PNG of the
// player's own output and prints one metric line.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/vimbo_render/cairo_reference.h"
#include "tests/vimbo_render/image_metrics.h"
#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

struct CompareCase {
  const char* name;
  int frame;
  // Opaque solid fills only: interior pixels are exact. Otherwise (gradients,
  // alpha, colour transforms) within 2 per channel.
  bool exactInterior;
};

constexpr CompareCase kCases[] = {
    {"fill_rules", 0, true},     {"overlapping_styles", 0, true}, {"curves", 0, true},
    {"thin_lines", 0, true},     {"wide_lines", 0, true},         {"linear_gradient", 0, false},
    {"radial_gradient", 0, false}, {"alpha", 0, false},            {"color_transforms", 0, false},
    {"morph_ratios", 0, true},   {"clip_layers", 0, true},        {"text", 0, true},
};

class CairoComparison : public testing::TestWithParam<CompareCase> {};

TEST_P(CairoComparison, MatchesTheReference) {
  const CompareCase& c = GetParam();
  DescribedMovie movie = Describe(ReadText(std::string(VIMBO_RENDER_MOVIES_DIR) + "/" + c.name + ".movie"));
  const swf::MovieHeader& h = movie.description.header;
  int width = (h.xmax - h.xmin) / 20, height = (h.ymax - h.ymin) / 20;
  std::vector<uint32_t> player = RenderFrame(movie.bytes, c.frame, width, height, kFormat32);
  ReferenceFrame reference = DrawReference(movie.description, c.frame, width, height, false);
  ImageMetrics m = CompareWithReference(player, reference);
  std::printf("%s\n", m.Line(c.name).c_str());
  EXPECT_TRUE(MatchesGolden(c.name, player, width, height));
  bool good = m.interiorMax <= (c.exactInterior ? 0 : 2) && m.bandMeanError <= 8 && m.coveragePerLength <= 0.5;
  if (!good) {
    SaveForInspection(std::string(c.name) + "-player", player, width, height);
    SaveForInspection(std::string(c.name) + "-cairo", reference.pixels, width, height);
  }
  EXPECT_LE(m.interiorMax, c.exactInterior ? 0 : 2) << m.Line(c.name);
  EXPECT_LE(m.bandMeanError, 8.0) << m.Line(c.name);
  EXPECT_LE(m.coveragePerLength, 0.5) << m.Line(c.name);
  EXPECT_GT(m.interiorPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Movies, CairoComparison, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimbo::test
