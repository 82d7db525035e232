// The rasterizer against cairo on the same work (the two in turns), and
// against memory bandwidth. Prints the ratios (lower is better for the player).
//
// Shapes: 500 random closed curved shapes (solid and linear gradient fills)
// in a 640 x 480 movie, drawn at 240 x 180, 640 x 480, 800 x 600 and
// 1920 x 1080 (the movie scaled evenly to fit and centred, as the player
// shows it, and cairo transformed alike). The player
// renders the whole frame, building every shape's edges every time (its
// cached edges are dropped first, as when every shape moves; the records it
// decoded from each shape's tag once, and the gradient ramps it keeps by
// their colours, serve again, as they would then); cairo fills the same outlines
// from paths and patterns made once beforehand, by the even-odd rule. Both
// aliased (the player in low quality, cairo with CAIRO_ANTIALIAS_NONE) and
// anti-aliased (the player in high quality, 4 x 4 samples a pixel; cairo with
// CAIRO_ANTIALIAS_FAST, its like of a coarse sample grid: its default samples
// a finer one, more work than ours). After the runs each pair of 640 x 480
// pictures is compared and the mean channel difference printed.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "BenchMedians.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/render/headless_movie.h"
#include "tools/swf/swf_shape.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/render/frame_buffer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kShapes = 500;

// The window sizes the shapes are drawn at (benchmark argument: the index).
struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{240, 180}, {640, 480}, {800, 600}, {1920, 1080}};
constexpr int kDesignSize = 1;  // 640 x 480, the movie's own size

struct Shape {
  std::vector<double> points;  // pixels: x0, y0, then (cx, cy, x, y) per curve
  bool gradient = false;
  uint32_t rgb = 0, rgb2 = 0;
  double x0 = 0, x1 = 0;  // gradient box (pixels), horizontal
};

struct Scene {
  std::vector<Shape> shapes;
  std::vector<uint8_t> movie;
  Scene() {
    uint32_t seed = 2024;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    swf::TagStream tags;
    tags.SetBackgroundColor(0xFFFFFF);
    for (int i = 0; i < kShapes; ++i) {
      Shape s;
      double cx = 20 + next() % (kWidth - 40), cy = 20 + next() % (kHeight - 40);
      double r = 10 + next() % 60;
      int n = 5 + next() % 4;
      s.gradient = next() % 2;
      s.rgb = next() & 0xFFFFFF;
      s.rgb2 = next() & 0xFFFFFF;
      s.x0 = cx - r;
      s.x1 = cx + r;
      swf::ShapeTable t;
      t.id = static_cast<uint16_t>(i + 1);
      swf::FillStyle f;
      if (s.gradient) {
        f.kind = swf::FillStyle::Linear;
        f.stops = {{0, s.rgb << 8 | 0xFF}, {255, s.rgb2 << 8 | 0xFF}};
        f.matrix = swf::GradientBox(static_cast<int32_t>(s.x0 * 20), 0, static_cast<int32_t>(s.x1 * 20), 1);
      } else {
        f.rgba = s.rgb << 8 | 0xFF;
      }
      t.fills.push_back(f);
      swf::ShapePath p;
      p.fill1 = 1;
      p.hasMove = true;
      auto at = [&](int k, double radius) {
        double a = 2 * M_PI * k / (2 * n);
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::lround((cx + radius * std::cos(a)) * 20)),
                                           static_cast<int32_t>(std::lround((cy + radius * std::sin(a)) * 20))};
      };
      auto start = at(0, r);
      p.moveX = start.first;
      p.moveY = start.second;
      s.points = {start.first / 20.0, start.second / 20.0};
      for (int k = 0; k < n; ++k) {
        auto c = at(2 * k + 1, r * (0.6 + (next() % 80) / 100.0));
        auto e = at(2 * k + 2, r);
        if (k == n - 1) e = start;
        p.edges.push_back({true, c.first, c.second, e.first, e.second});
        for (double v : {c.first / 20.0, c.second / 20.0, e.first / 20.0, e.second / 20.0}) s.points.push_back(v);
      }
      t.paths.push_back(p);
      t.ComputeBounds();
      tags.DefineAndPlace(static_cast<uint16_t>(i + 1), swf::ShapeBody(t));
      shapes.push_back(s);
    }
    tags.ShowFrame().End();
    swf::MovieHeader header;
    header.xmax = kWidth * 20;
    header.ymax = kHeight * 20;
    movie = swf::BuildMovie(header, tags);
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Pictures of the last runs at 640 x 480, aliased [0] and anti-aliased [1].
std::vector<uint32_t> playerPicture[2], cairoPicture[2];
// A hash of the player's picture at every size, aliased [0] and anti-aliased
// [1], so a change to the renderer shows whether it draws the same bits.
uint64_t playerHash[2][std::size(kSizes)];

uint64_t PictureHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037u;  // FNV-1a
  for (uint32_t p : pixels)
    for (int s = 0; s < 32; s += 8) h = (h ^ ((p >> s) & 0xFF)) * 1099511628211u;
  return h;
}

vimbo::tools::HeadlessMovie& Player(const std::vector<uint8_t>& movie, bool antialias, int size) {
  static vimbo::tools::HeadlessMovie* runs[2][std::size(kSizes)] = {};
  vimbo::tools::HeadlessMovie*& run = runs[antialias][size];
  if (!run) {
    vimbo::FrameBuffer::ForceFormat(vimbo::kFormat32, false);
    run = new vimbo::tools::HeadlessMovie(movie, kSizes[size].width, kSizes[size].height);
    run->player().highQuality = antialias;
    std::string error;
    if (!run->Start(error)) std::fprintf(stderr, "bench_vimbo_render: %s\n", error.c_str());
  }
  return *run;
}

// One whole frame of the player, every shape's edges built again.
void PlayerDraw(vimbo::tools::HeadlessMovie& run) {
  run.player().scene.MarkAllTransformsDirty();
  run.RenderAll();
  benchmark::ClobberMemory();
}

// Cairo's side at one size: the outlines as paths and the fills as patterns,
// made once; Draw fills them all over a painted window.
class CairoShapes {
 public:
  CairoShapes(bool antialias, int size) {
    const Scene& scene = TheScene();
    const int width = kSizes[size].width, height = kSizes[size].height;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // As the player shows a movie: scaled evenly to fit, centred.
    const double scale = std::min(double(width) / kWidth, double(height) / kHeight);
    cairo_translate(cr_, (width - kWidth * scale) / 2, (height - kHeight * scale) / 2);
    cairo_scale(cr_, scale, scale);
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    for (const Shape& s : scene.shapes) {
      const std::vector<double>& p = s.points;
      cairo_move_to(cr_, p[0], p[1]);
      double x = p[0], y = p[1];
      for (size_t i = 2; i + 3 < p.size(); i += 4) {
        cairo_curve_to(cr_, x + 2.0 / 3 * (p[i] - x), y + 2.0 / 3 * (p[i + 1] - y),
                       p[i + 2] + 2.0 / 3 * (p[i] - p[i + 2]), p[i + 3] + 2.0 / 3 * (p[i + 1] - p[i + 3]), p[i + 2],
                       p[i + 3]);
        x = p[i + 2];
        y = p[i + 3];
      }
      cairo_close_path(cr_);
      paths_.push_back(cairo_copy_path(cr_));
      cairo_new_path(cr_);
      auto channel = [](uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; };
      cairo_pattern_t* source;
      if (s.gradient) {
        source = cairo_pattern_create_linear(s.x0, 0, s.x1, 0);
        cairo_pattern_add_color_stop_rgb(source, 0, channel(s.rgb, 16), channel(s.rgb, 8), channel(s.rgb, 0));
        cairo_pattern_add_color_stop_rgb(source, 255 / 256.0, channel(s.rgb2, 16), channel(s.rgb2, 8),
                                         channel(s.rgb2, 0));
      } else {
        source = cairo_pattern_create_rgb(channel(s.rgb, 16), channel(s.rgb, 8), channel(s.rgb, 0));
      }
      sources_.push_back(source);
    }
  }
  ~CairoShapes() {
    for (auto* p : paths_) cairo_path_destroy(p);
    for (auto* s : sources_) cairo_pattern_destroy(s);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoShapes(const CairoShapes&) = delete;
  CairoShapes& operator=(const CairoShapes&) = delete;

  void Draw() {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);  // the whole window, as the player's background
    for (size_t i = 0; i < paths_.size(); ++i) {
      cairo_append_path(cr_, paths_[i]);
      cairo_set_source(cr_, sources_[i]);
      cairo_fill(cr_);
    }
    cairo_surface_flush(surface_);
    benchmark::ClobberMemory();
  }
  // The first `count` pixels of the picture.
  std::vector<uint32_t> Pixels(size_t count) const {
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    return std::vector<uint32_t>(data, data + count);
  }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<cairo_path_t*> paths_;
  std::vector<cairo_pattern_t*> sources_;
};

// Goals: aliased at most cairo's time; anti-aliased at half of cairo's
// coarse anti-aliasing at every size.
constexpr double kAliasedGoal = 1.0, kAntialiasedGoal = 0.5;

// Frames of the player and of cairo in turns (see timeInTurn).
void ShapesInTurn(benchmark::State& state, bool antialias) {
  const int size = static_cast<int>(state.range(0));
  vimbo::tools::HeadlessMovie& run = Player(TheScene().movie, antialias, size);
  CairoShapes cairo(antialias, size);
  zevbench::timeInTurn(
      state, [&] { PlayerDraw(run); }, [&] { cairo.Draw(); }, antialias ? kAntialiasedGoal : kAliasedGoal);
  playerHash[antialias][size] = PictureHash(run.Pixels());
  if (size == kDesignSize) {
    playerPicture[antialias] = run.Pixels();
    cairoPicture[antialias] = cairo.Pixels(size_t{kWidth} * kHeight);
  }
}
void BM_ShapesInTurn(benchmark::State& state) { ShapesInTurn(state, false); }
void BM_ShapesInTurnAntialiased(benchmark::State& state) { ShapesInTurn(state, true); }
BENCHMARK(BM_ShapesInTurn)->DenseRange(0, std::size(kSizes) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapesInTurnAntialiased)->DenseRange(0, std::size(kSizes) - 1)->Unit(benchmark::kMillisecond);

// A frame of nothing but the background: the solid span painter over the whole screen.
void BM_PlayerSolidFill(benchmark::State& state) {
  static const std::vector<uint8_t> empty = [] {
    swf::TagStream tags;
    tags.SetBackgroundColor(0x336699).ShowFrame().End();
    swf::MovieHeader header;
    header.xmax = kWidth * 20;
    header.ymax = kHeight * 20;
    return swf::BuildMovie(header, tags);
  }();
  vimbo::FrameBuffer::ForceFormat(vimbo::kFormat32, false);
  vimbo::tools::HeadlessMovie run(empty, kWidth, kHeight);
  std::string error;
  run.Start(error);
  for (auto _ : state) {
    run.RenderAll();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_PlayerSolidFill)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state) {
  std::vector<uint32_t> screen(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memset(screen.data(), 0x5A, screen.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The shapes' goals are above; the background fill within twice memset's time.
  std::vector<zevbench::Ratio> ratios;
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const std::string at = std::to_string(kSizes[i].width) + "x" + std::to_string(kSizes[i].height);
    const std::string arg = "/" + std::to_string(i);
    ratios.push_back({"500 shapes at " + at + ", player / cairo aliased, in turn", "BM_ShapesInTurn" + arg, "",
                      kAliasedGoal, 1, "cairo"});
    ratios.push_back({"500 shapes at " + at + ", player / cairo anti-aliased (CAIRO_ANTIALIAS_FAST), in turn",
                      "BM_ShapesInTurnAntialiased" + arg, "", kAntialiasedGoal, 1, "cairo"});
  }
  ratios.push_back({"full-screen solid fill, player / memset", "BM_PlayerSolidFill", "BM_Memset", 2.0, 1, "memset"});
  // Repetitions interleaved: a load that comes and goes on a shared machine
  // slows the fill and memset alike (the shapes' two sides run in turn).
  int status = zevbench::runWithRatios(argc, argv, ratios, true);
  // Both computed the same picture (up to the edges' half-pixel conventions).
  for (int antialias = 0; antialias < 2; ++antialias) {
    const std::vector<uint32_t>& player = playerPicture[antialias];
    const std::vector<uint32_t>& cairo = cairoPicture[antialias];
    if (player.size() != cairo.size() || player.empty()) continue;
    double sum = 0;
    size_t differing = 0;
    for (size_t i = 0; i < player.size(); ++i) {
      int d = 0;
      for (int s = 0; s < 24; s += 8) d += std::abs(int((player[i] >> s) & 0xFF) - int((cairo[i] >> s) & 0xFF));
      sum += d / 3.0;
      differing += d > 24;
    }
    std::printf("check shapes %s: mean channel difference %.2f, %.1f%% of pixels differ by more than 8\n",
                antialias ? "anti-aliased" : "aliased", sum / player.size(), 100.0 * differing / player.size());
  }
  for (int antialias = 0; antialias < 2; ++antialias)
    for (size_t i = 0; i < std::size(kSizes); ++i)
      if (playerHash[antialias][i])
        std::printf("picture hash %s at %dx%d: %016llx\n", antialias ? "anti-aliased" : "aliased", kSizes[i].width,
                    kSizes[i].height, static_cast<unsigned long long>(playerHash[antialias][i]));
  return status;
}
