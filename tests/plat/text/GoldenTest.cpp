// A line of text in each face, monochrome, against committed golden images
// (ZEV_UPDATE_GOLDEN=1 rewrites them; a mismatch writes NAME-FAILED.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TextSupport.h"
#include "plat/display.h"

namespace plat {
namespace {

using test::Canvas;

struct GoldenCase {
  // Names both the golden file and, with its hyphens replaced, the test.
  const char* name;
  const char* face;
  int height;
  int weight;
  bool italic;
};

class TextGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TextGolden, LineOfText) {
  const GoldenCase& c = GetParam();
  Canvas canvas(220, 24);
  canvas.use(createFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, c.face));
  setBkMode(canvas.dc, TRANSPARENT);
  setTextColor(canvas.dc, rgb(0, 0, 0));
  // The bytes above 0x7F are the euro sign and curly quotes in Windows-1252. A hex escape runs on
  // over hex digits; the g and the blanks end these in time.
  const char* line = "Quiz: jumpy \x80 5 \x93g\x94 Wo!";
  textOut(canvas.dc, 2, 2, line, static_cast<int>(std::strlen(line)));
  std::string golden = test::sourceDir() + "/tests/plat/text/golden/" + c.name + ".png";
  // Only the exact value 1 rewrites the golden. The test then returns without comparing, so such a
  // run proves nothing about the drawing.
  if (const char* update = std::getenv("ZEV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(savePng(golden, canvas.pixels(), canvas.width, canvas.height, canvas.width * 4));
    return;
  }
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(loadPng(golden, &expected, &w, &h)) << golden;
  // Both sizes must match before the loop, which walks the two images with one index.
  ASSERT_EQ(w, canvas.width);
  ASSERT_EQ(h, canvas.height);
  int differing = 0;
  // Compares the three colour bytes and ignores the top one. Each differing pixel adds 1.
  for (int i = 0; i < w * h; ++i) differing += (expected[i] & 0xFFFFFF) != (canvas.pixels()[i] & 0xFFFFFF);
  if (differing) {
    // Cuts off ".png": sans.png gives sans-FAILED.png.
    std::string failed = golden.substr(0, golden.size() - 4) + "-FAILED.png";
    savePng(failed, canvas.pixels(), canvas.width, canvas.height, canvas.width * 4);
  }
  EXPECT_EQ(differing, 0) << c.name << ": see " << c.name << "-FAILED.png beside the golden";
}

INSTANTIATE_TEST_SUITE_P(Faces, TextGolden,
                         ::testing::Values(GoldenCase{"sans", "Arial", -16, FW_NORMAL, false},
                                           GoldenCase{"sans-bold", "Arial", -16, FW_BOLD, false},
                                           GoldenCase{"serif", "Times New Roman", -16, FW_NORMAL, false},
                                           GoldenCase{"serif-italic", "Times New Roman", -16, FW_NORMAL, true},
                                           GoldenCase{"mono", "Courier New", -16, FW_NORMAL, false}),
                         [](const auto& info) {
                           // Test names may not contain hyphens, so sans-bold becomes sans_bold
                           // here, while its file keeps the hyphen.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace plat
