// Text metrics and advances of the Liberation faces against values computed
// independently from the font tables (font_metrics.py, python3-fonttools).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TextSupport.h"

namespace plat {
namespace {

using test::Canvas;

// The face and style go to createFont, the file only to the reference script. The metrics agree
// only if the mapper picks that very file.
struct FaceCase {
  const char* face;  // requested name
  const char* file;  // the file it must use
  int weight;
  bool italic;
};

class Metrics : public ::testing::TestWithParam<FaceCase> {};

TEST_P(Metrics, MatchTheFontTables) {
  const FaceCase& c = GetParam();
  // Both signs are covered, since they mean different things: a negative height is that of the
  // characters, a positive one that of the whole cell, internal leading included.
  const std::vector<int> heights = {-9, -12, -13, -16, -20, -27, -48, 12, 16, 21, 30};
  std::string args = std::string(test::kLiberation) + c.file;
  // All heights go into one run of the script, which returns a row for each.
  for (int h : heights) args += " " + std::to_string(h);
  auto rows = test::numberRows(test::runPython("font_metrics.py", args));
  // Without this check, a script that failed and gave no rows would let the loop below pass
  // without testing anything.
  ASSERT_EQ(rows.size(), heights.size()) << "font_metrics.py gave no reference for " << c.file;
  Canvas canvas(4, 4);
  // A row holds the height, seven metrics and then 95 advances, from the blank to the tilde.
  for (const auto& row : rows) {
    int height = static_cast<int>(row[0]);
    canvas.use(createFont(height, 0, 0, 0, c.weight, c.italic, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                          PROOF_QUALITY, DEFAULT_PITCH, c.face));
    TEXTMETRIC tm;
    ASSERT_TRUE(getTextMetrics(canvas.dc, &tm));
    SCOPED_TRACE(std::string(c.face) + " height " + std::to_string(height));
    EXPECT_EQ(tm.tmHeight, row[1]);
    EXPECT_EQ(tm.tmAscent, row[2]);
    EXPECT_EQ(tm.tmDescent, row[3]);
    EXPECT_EQ(tm.tmInternalLeading, row[4]);
    EXPECT_EQ(tm.tmExternalLeading, row[5]);
    EXPECT_EQ(tm.tmAveCharWidth, row[6]);
    EXPECT_EQ(tm.tmMaxCharWidth, row[7]);
    int widths[95];
    ASSERT_TRUE(getCharWidth32(canvas.dc, 32, 126, widths));
    // Character 32 + i has its reference at row[8 + i]: 'A' is 65, so i is 33 and the column 41.
    // Hinting may move an advance by one pixel, so that much is allowed.
    for (int i = 0; i < 95; ++i)
      EXPECT_LE(std::abs(widths[i] - row[8 + i]), 1) << "hinted advance of '" << static_cast<char>(32 + i) << "'";
  }
}

// The weight and italic flag must lead to the matching file. The light weight 200 has no file of
// its own here and uses the regular one.
INSTANTIATE_TEST_SUITE_P(Liberation, Metrics,
                         ::testing::Values(FaceCase{"Arial", "LiberationSans-Regular.ttf", FW_NORMAL, false},
                                           FaceCase{"Arial", "LiberationSans-Bold.ttf", FW_BOLD, false},
                                           FaceCase{"Times New Roman", "LiberationSerif-Regular.ttf", FW_NORMAL,
                                                    false},
                                           FaceCase{"Times New Roman", "LiberationSerif-Italic.ttf", FW_NORMAL, true},
                                           FaceCase{"Courier New", "LiberationMono-Regular.ttf", 200, false},
                                           FaceCase{"Liberation Sans", "LiberationSans-Regular.ttf", FW_NORMAL,
                                                    false}));

TEST(Extents, AreTheSumOfAdvancesWithoutKerning) {
  Canvas canvas(4, 4);
  canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman"));
  // AV, To, Wave and LT are pairs that kerning would pull together, which would make the extent
  // smaller than the sum.
  const char* texts[] = {"AV", "To", "Wave", "LT", "Hello, world!", "f\x80\x85\x99", "", "x"};
  for (const char* t : texts) {
    int n = static_cast<int>(std::strlen(t));
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      int w = 0;
      // Through unsigned char, because a plain char may be signed and 0x80 would then turn into a
      // huge character code.
      UINT ch = static_cast<unsigned char>(t[i]);
      getCharWidth32(canvas.dc, ch, ch, &w);
      sum += w;
    }
    SIZE size;
    ASSERT_TRUE(getTextExtentPoint32(canvas.dc, t, n, &size));
    EXPECT_EQ(size.cx, sum) << t;
    TEXTMETRIC tm;
    getTextMetrics(canvas.dc, &tm);
    // The height is that of the line, whatever the text, so even the empty string has it.
    EXPECT_EQ(size.cy, tm.tmHeight);
  }
}

TEST(Extents, FitCountAndRunningExtents) {
  Canvas canvas(4, 4);
  canvas.use(createFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New"));
  int w = 0;
  getCharWidth32(canvas.dc, 'a', 'a', &w);
  ASSERT_GT(w, 0);
  int fit = -1, dx[5];
  SIZE size;
  // The limit is three and a half characters, so three fit. The running extents and the size still
  // cover all five.
  ASSERT_TRUE(getTextExtentExPoint(canvas.dc, "abcde", 5, 3 * w + w / 2, &fit, dx, &size));
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(dx[0], w);
  EXPECT_EQ(dx[4], 5 * w);
  EXPECT_EQ(size.cx, 5 * w);
  // A negative limit fits nothing, and the extents and size may be left out.
  getTextExtentExPoint(canvas.dc, "abc", 3, -1, &fit, nullptr, nullptr);
  EXPECT_EQ(fit, 0);
}

TEST(Windows1252, HighBytesMapToUnicode) {
  // Windows-1252 differs from Latin-1 only between 0x80 and 0x9F. The bytes it leaves undefined
  // there, such as 0x81 and 0x9D, keep their own value.
  struct Case {
    unsigned char byte;
    char32_t cp;
  } cases[] = {{0x41, 0x41}, {0x80, 0x20AC}, {0x81, 0x81}, {0x85, 0x2026}, {0x8A, 0x160}, {0x92, 0x2019},
               {0x99, 0x2122}, {0x9D, 0x9D}, {0x9F, 0x178}, {0xA0, 0xA0}, {0xE9, 0xE9}, {0xFF, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(windows1252ToUnicode(c.byte), c.cp) << std::hex << int{c.byte};
}

TEST(Windows1252, EuroMeasuresAsItsGlyphAndMissingOnesAsTheDefault) {
  Canvas canvas(60, 60);
  canvas.use(createFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New"));
  int euro = 0, control = 0, a = 0;
  getCharWidth32(canvas.dc, 0x80, 0x80, &euro);
  getCharWidth32(canvas.dc, 0x81, 0x81, &control);  // U+0081: no glyph
  getCharWidth32(canvas.dc, 'a', 'a', &a);
  EXPECT_EQ(euro, a) << "a monospaced face has the euro sign";
  EXPECT_GT(control, 0) << "the default glyph has an advance";
  // The missing character is drawn (as the default glyph), not skipped.
  setBkMode(canvas.dc, TRANSPARENT);
  // Drawn at x = 2 to leave room on the left for the glyph.
  textOut(canvas.dc, 2, 0, "\x81", 1);
  RECT ink = canvas.inkBox();
  // The box has some width only if something was drawn.
  EXPECT_LT(ink.left, ink.right);
}

}  // namespace
}  // namespace plat
