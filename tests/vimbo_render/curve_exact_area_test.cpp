// Curved shapes drawn anti-aliased against their exact areas. Each shape is a
// black fill on white, so a pixel's darkness is the part of it covered; the
// sum over the frame is the area the player drew. The exact area of a path of
// quadratic pieces comes from Green's theorem in closed form.
//
// The bound is what 4 x 4 sampling itself allows: 0.2 % of the area (the
// straight-sided shapes of the table come within a fortieth of that), and,
// for a horizontal side, which lies on a row of samples and so counts wholly
// inside, half a sub-row (an eighth of a pixel) along its length. A curve
// stepped off its path by a steady part of a sample shows as a bias beyond
// that.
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

constexpr int kWidth = 400, kHeight = 300;  // pixels; 20 twips each

struct Point {
  double x, y;
};

// One piece of a closed path in twips: a straight line when it has no control.
struct Piece {
  bool curve;
  Point control, to;
};

struct AreaCase {
  const char* name;
  Point start;
  std::vector<Piece> pieces;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

Piece Line(double x, double y) { return {false, {}, {x, y}}; }
Piece Curve(double cx, double cy, double x, double y) { return {true, {cx, cy}, {x, y}}; }

double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area a piece sweeps about the origin: for a quadratic from
// p0 over c to p1 it is (2 p0xc + 2 cxp1 + p0xp1) / 3, a line its p0xp1.
double SweptTwice(Point from, const Piece& p) {
  if (!p.curve) return Cross(from, p.to);
  return (2 * Cross(from, p.control) + 2 * Cross(p.control, p.to) + Cross(from, p.to)) / 3;
}

double ExactAreaPixels(const AreaCase& c) {
  double twice = 0;
  Point at = c.start;
  for (const Piece& p : c.pieces) {
    twice += SweptTwice(at, p);
    at = p.to;
  }
  return std::fabs(twice) / 2 / (20.0 * 20.0);
}

// Length of the horizontal straight sides, in pixels.
double FlatLengthPixels(const AreaCase& c) {
  double length = 0;
  Point at = c.start;
  for (const Piece& p : c.pieces) {
    if (!p.curve && p.to.y == at.y) length += std::fabs(p.to.x - at.x) / 20.0;
    at = p.to;
  }
  return length;
}

std::string Description(const AreaCase& c) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  std::string path = "path f1=1 move=" + n(c.start.x) + "," + n(c.start.y);
  for (const Piece& p : c.pieces) {
    if (p.curve) path += " curve=" + n(p.control.x) + "," + n(p.control.y) + "," + n(p.to.x) + "," + n(p.to.y);
    else path += " to=" + n(p.to.x) + "," + n(p.to.y);
  }
  return "movie rect=0," + std::to_string(kWidth * 20) + ",0," + std::to_string(kHeight * 20) +
         " frames=1\nbackground FFFFFF\ndefineshape 1\nfill solid 000000\n" + path +
         "\nendshape\nplace2 1 id=1\nshow\nend\n";
}

// A circle of eight quadratic pieces about (cx, cy): controls on the corners
// of the circumscribed octagon.
AreaCase Circle(const char* name, double cx, double cy, double r) {
  AreaCase c{name, {cx + r, cy}, {}};
  const double pi = std::acos(-1.0), step = pi / 4, reach = r / std::cos(step / 2);
  for (int k = 0; k < 8; ++k) {
    double mid = step * k + step / 2, end = step * (k + 1);
    // Whole twips, as the movie holds them.
    c.pieces.push_back(Curve(std::round(cx + reach * std::cos(mid)), std::round(cy + reach * std::sin(mid)),
                             std::round(cx + r * std::cos(end)), std::round(cy + r * std::sin(end))));
  }
  return c;
}

std::vector<AreaCase> Cases() {
  return {
      // Two curves meeting at their tips; the lower side bulges further.
      {"lens_lower_bulge", {600, 2000}, {Curve(4000, 1200, 7400, 2000), Curve(4000, 5000, 600, 2000)}},
      {"lens_upper_bulge", {600, 4000}, {Curve(4000, 4800, 7400, 4000), Curve(4000, 1000, 600, 4000)}},
      // Half lenses: a straight side and one curve.
      {"half_lens_curve_below", {600, 1500}, {Line(7400, 1500), Curve(4000, 5500, 600, 1500)}},
      {"half_lens_curve_above", {600, 4500}, {Line(7400, 4500), Curve(4000, 500, 600, 4500)}},
      // Curves that bulge sideways, stepped down the rows.
      {"lens_sideways", {2000, 400}, {Curve(7000, 3000, 2000, 5600), Curve(3000, 3000, 2000, 400)}},
      // Tilted: both anchors and controls off the axes.
      {"lens_tilted", {700, 5200}, {Curve(2000, 900, 7300, 800), Curve(5600, 4400, 700, 5200)}},
      Circle("circle", 4000, 3000, 2600),
      // Smaller shapes, where a steady error per column weighs more.
      {"small_lens", {1000, 1000}, {Curve(2000, 800, 3000, 1000), Curve(2000, 1600, 1000, 1000)}},
      {"small_half_lens", {1000, 3000}, {Line(3000, 3000), Curve(2000, 3800, 1000, 3000)}},
      Circle("small_circle", 1234, 1111, 600),
      // Straight sides only, for comparison: no curve stepping at all.
      {"diamond", {600, 3000}, {Line(4000, 1000), Line(7400, 3000), Line(4000, 5000), Line(600, 3000)}},
      {"hexagon",
       {1600, 1000},
       {Line(6000, 1300), Line(7400, 3000), Line(6000, 5000), Line(1600, 5300), Line(500, 3000), Line(1600, 1000)}},
      {"lens_tilted_over", {700, 800}, {Curve(2000, 5100, 7300, 5200), Curve(5600, 1600, 700, 800)}},
  };
}

class CurveExactArea : public testing::TestWithParam<AreaCase> {};

TEST_P(CurveExactArea, CoversItsExactAreaWithinTheSamplingBound) {
  const AreaCase& c = GetParam();
  DescribedMovie movie = Describe(Description(c));
  std::vector<uint32_t> pixels = RenderFrame(movie.bytes, 0, kWidth, kHeight, kFormat32, true);
  double drawn = 0;
  for (uint32_t p : pixels) {
    int green = (p >> 8) & 0xFF;
    drawn += (255 - green) / 255.0;
  }
  double exact = ExactAreaPixels(c);
  double bound = 0.002 * exact + FlatLengthPixels(c) / 8;
  std::printf("%s: exact %.1f drawn %.1f (%+.3f %%), bound %.1f\n", c.name, exact, drawn,
              100 * (drawn - exact) / exact, bound);
  EXPECT_NEAR(drawn, exact, bound) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CurveExactArea, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimbo::test
