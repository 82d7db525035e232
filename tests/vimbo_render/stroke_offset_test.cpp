// Wide curved strokes against their exact outline: every point within half
// the line's width of the curve, with round caps. The stroke is drawn
// anti-aliased, black on white; along each column through the stroke's
// middle the outer edge (where the darkness crosses one half) is compared
// with the exact offset curve's. The stroker fits each offset piece by
// copying the original's longer control arm, scaled by the ratio of the
// chords, which is not the exact offset: each case carries how far that fit
// alone strays from the exact edge at its worst column (worked out from the
// pieces the splitting rule makes, in real numbers). The drawn edge may
// differ from that by a tenth of a pixel of raster error, no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/vimbo_render/render_fixture.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

constexpr int kWidth = 400, kHeight = 300;

struct StrokeCase {
  const char* name;
  bool morph;
  double scale;
  int widthTwips;
  double fitOff;  // worst outward stray of the fitted offset pieces, in pixels
  // The curve in twips before the scale: anchor, control, anchor.
  double x0, y0, cx, cy, x1, y1;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

std::string Description(const StrokeCase& c) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  std::string curve = "move=" + n(c.x0) + "," + n(c.y0) + " curve=" + n(c.cx) + "," + n(c.cy) + "," + n(c.x1) + "," + n(c.y1);
  std::string w = std::to_string(c.widthTwips);
  std::string place = "place2 1 id=1 scale=" + std::to_string(c.scale) + "," + std::to_string(c.scale);
  std::string head = "movie rect=0," + std::to_string(kWidth * 20) + ",0," + std::to_string(kHeight * 20) +
                     " frames=1\nbackground FFFFFF\n";
  if (!c.morph)
    return head + "defineshape 1\nline " + w + " 000000\npath ln=1 " + curve + "\nendshape\n" + place + "\nshow\nend\n";
  // The same curve at both ends of the morph, drawn halfway.
  return head + "definemorph 1\nline " + w + " " + w + " 000000FF 000000FF\npath ln=1 " + curve + "\nendpath " + curve +
         "\nendmorph\n" + place + " ratio=32768\nshow\nend\n";
}

struct Pt {
  double x, y;
};

// The curve in pixels, sampled finely.
std::vector<Pt> CurvePoints(const StrokeCase& c) {
  std::vector<Pt> points;
  double k = c.scale / 20;
  for (int i = 0; i <= 4000; ++i) {
    double t = i / 4000.0, u = 1 - t;
    points.push_back({k * (u * u * c.x0 + 2 * u * t * c.cx + t * t * c.x1), k * (u * u * c.y0 + 2 * u * t * c.cy + t * t * c.y1)});
  }
  return points;
}

bool InsideExactStroke(const std::vector<Pt>& curve, double half, double x, double y) {
  for (const Pt& p : curve) {
    if ((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) <= half * half) return true;
  }
  return false;
}

class StrokeOffset : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeOffset, TheOuterEdgeFollowsTheExactOffsetCurve) {
  const StrokeCase& c = GetParam();
  DescribedMovie movie = Describe(Description(c));
  std::vector<uint32_t> pixels = RenderFrame(movie.bytes, 0, kWidth, kHeight, kFormat32, true);
  std::vector<Pt> curve = CurvePoints(c);
  double half = c.widthTwips * c.scale / 20 / 2;
  // Columns through the middle half of the curve's span, away from the caps.
  double left = std::min(c.x0, c.x1) * c.scale / 20, right = std::max(c.x0, c.x1) * c.scale / 20;
  double worst = 0;
  int worstColumn = 0;
  for (int x = static_cast<int>(left + (right - left) / 4); x < static_cast<int>(right - (right - left) / 4); ++x) {
    // Drawn: the darkness down the column from the top, to the first
    // pixel fully dark; the edge lies where the sum reaches one half.
    double drawnEdge = -1, sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      double dark = (255 - ((pixels[size_t(y) * kWidth + x] >> 8) & 0xFF)) / 255.0;
      if (dark > 0.999) {
        drawnEdge = y - sum;
        break;
      }
      sum += dark;
    }
    // Exact: the first point down the column's centre line inside the stroke.
    double exactEdge = -1, lo = 0, hi = -1;
    for (int y = 0; y < kHeight; ++y) {
      if (InsideExactStroke(curve, half, x + 0.5, y + 0.5)) {
        hi = y + 0.5;
        lo = y - 0.5;
        break;
      }
    }
    if (hi < 0 || drawnEdge < 0) continue;
    for (int i = 0; i < 20; ++i) {
      double mid = (lo + hi) / 2;
      (InsideExactStroke(curve, half, x + 0.5, mid) ? hi : lo) = mid;
    }
    exactEdge = hi;
    double off = exactEdge - drawnEdge;  // positive: drawn above (outside) the exact edge
    if (std::fabs(off) > std::fabs(worst)) {
      worst = off;
      worstColumn = x;
    }
  }
  std::printf("%s: outer edge off by %+.2f px at column %d\n", c.name, worst, worstColumn);
  EXPECT_NEAR(worst, c.fitOff, 0.1) << c.name << " column " << worstColumn;
}

const StrokeCase kCases[] = {
    // 20-pixel lines over the same curve, plain and as a morph halfway.
    {"plain_2x", false, 2, 200, 0.50, 200, 1800, 1000, 200, 1800, 1800},
    {"morph_2x", true, 2, 200, 0.50, 200, 1800, 1000, 200, 1800, 1800},
    {"morph_2x_flat", true, 2, 240, 0.73, 200, 1400, 1000, 600, 1800, 1400},
    {"morph_2x_wide", true, 2, 400, 1.06, 300, 1800, 1000, 300, 1700, 1800},
    {"morph_2x_skew", true, 2, 300, 0.43, 200, 1800, 400, 300, 1800, 1600},
};

INSTANTIATE_TEST_SUITE_P(Curves, StrokeOffset, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimbo::test
