// One frame of 30 64 x 64 sprites on a 640 x 480 scene: the scene's Update
// (dirty areas restored, redrawn and copied) against a full redraw of the
// screen by the best plain path (the whole background copied back, every
// sprite drawn, the whole buffer copied to the window as one area). Two
// scenes: all 30 sprites moving (nearly a quarter of the screen changes each
// frame), and 3 of them moving over the still rest (a small part moving over
// a still picture, as most of the game's and an ad movie's frames are).
//
// Beside them, two measures of what an update must do:
// - the limit, a lower bound in time: every sprite an update must draw,
//   drawn whole with the same blit, and the changed pixels restored by one
//   copy and looked up into the window's colours once, as one contiguous
//   block (the least any update can pay for them; its picture is not the
//   screen's, and it leaves out the present's copy of the window's pixels,
//   which ours and the full redraw both pay);
// - the exact runs: exactly the changed pixels restored, looked up and
//   presented run by run (some 1,700 short runs with all moving), which
//   draws the screen's real picture.
// The windows of ours, the full redraw and the exact runs are compared after
// the same frames.
//
// Goals. With 3 of 30 moving, ours is at most 0.3 of the full redraw. With
// all 30 moving, the limit is some 0.23 of the full redraw: below 0.3, so
// the 0.3 stays the goal there too, though only an update within 1.3 times
// the limit reaches it. The scene's second goal is ours at most 1.5 times
// the limit. Ours is some 4 times it: it copies whole rectangles (widened to
// multiples of 4 and joined while the waste stays small: some 137,000
// pixels for 72,000 changed) and looks them up row by row a little over 64
// pixels wide, each converted pixel stored into the window's picture and
// into what the screen shows (the full redraw's one area likewise), which
// the limit leaves out. Prints ours / full redraw, limit / full redraw,
// exact runs / full redraw and ours / limit for each scene (ours and the
// side it is set against timed in turn), and first the share of the pixels
// that change each frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

#include "BenchCanvas.h"
#include "BenchMedians.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/gfx/xRectOps.h"
#include "duvo/media/xResource.h"
#include "off4_writer.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

constexpr int kW = 640, kH = 480, kSprites = 30, kSize = 64;

uint32_t fastNow = 0;
uint32_t fastTicks() { return fastNow += 50; }

plat::LRESULT plainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::defWindowProc(h, m, w, l);
}

// The game's screen window, counting what reaches it.
class CountingScreen : public WinScreenCanvas {
 public:
  void CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) override {
    count(*dstRect);
    WinScreenCanvas::CopyFrom(dstRect, src, srcRect);
  }
  void CopyAreasFrom(xCanvas* src, const xRect* areas, int n, int16_t dx, int16_t dy) override {
    for (int i = 0; i < n; ++i) count(areas[i]);
    WinScreenCanvas::CopyAreasFrom(src, areas, n, dx, dy);
  }
  void count(const xRect& r) {
    ++copies;
    area += static_cast<int64_t>(RectW(r)) * RectH(r);
  }
  int64_t copies = 0, area = 0;
};

// A headless shell window with the game's screen window inside.
struct Screen {
  plat::HWND parent = nullptr;
  CountingScreen canvas;
  explicit Screen(const char* name) {
    static bool registered = [] {
      plat::WindowClass wc;
      wc.className = "BenchSceneParent";
      wc.windowProc = plainProc;
      return plat::registerClass(wc) != 0;
    }();
    (void)registered;
    parent = plat::createWindow(0, "BenchSceneParent", name, plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, kW, kH, nullptr,
                                nullptr, nullptr, nullptr);
    xCanvasHost host;
    host.parent = parent;
    host.right = kW;
    host.bottom = kH;
    xSetCanvasHost(host);
    xSetTickSource(fastTicks);
    // A class name is registered once per process: each screen takes its own.
    static int serial = 0;
    const std::string className = std::string(name) + std::to_string(++serial);
    xGuard([&] { canvas.Create(className.c_str()); });
    xSetTickSource(nullptr);
  }
};

std::unique_ptr<SpriteImage> ball() {
  off4tool::Image img;
  img.width = img.height = kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = x - 32, dy = y - 32;
      img.pixels.push_back(dx * dx + dy * dy < 31 * 31 ? static_cast<uint8_t>(20 + (x + 2 * y) % 60) : 0);
    }
  off4tool::Sprite s;
  off4tool::Frame f;
  f.right = f.bottom = kSize;
  f.parts.push_back({0x0100, 0, 0, kSize, kSize, 1});
  s.frames.push_back(f);
  s.parts.push_back(img);
  const std::vector<uint8_t> bytes = off4tool::buildOff4(s);
  void* block = xNewResource(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  auto sprite = std::make_unique<SpriteImage>();
  sprite->Adopt(block, nullptr);
  return sprite;
}

// Positions and speeds of the sprites, the same for both sides; only the
// first `moving` sprites move.
struct Motion {
  int x[kSprites], y[kSprites], vx[kSprites], vy[kSprites];
  int moving;
  explicit Motion(int movingSprites) : moving(movingSprites) {
    uint32_t seed = 7;
    for (int i = 0; i < kSprites; ++i) {
      seed = seed * 1103515245u + 12345u;
      x[i] = static_cast<int>((seed >> 8) % (kW - kSize));
      seed = seed * 1103515245u + 12345u;
      y[i] = static_cast<int>((seed >> 8) % (kH - kSize));
      vx[i] = 1 + i % 3;
      vy[i] = (i % 2) ? 2 : -1;
    }
  }
  void step() {
    for (int i = 0; i < moving; ++i) {
      if (x[i] + vx[i] < 0 || x[i] + vx[i] > kW - kSize) vx[i] = -vx[i];
      if (y[i] + vy[i] < 0 || y[i] + vy[i] > kH - kSize) vy[i] = -vy[i];
      x[i] += vx[i];
      y[i] += vy[i];
    }
  }
  xRect at(int i) const {
    return xRect(static_cast<int16_t>(x[i]), static_cast<int16_t>(y[i]), static_cast<int16_t>(x[i] + kSize),
                 static_cast<int16_t>(y[i] + kSize));
  }
};

void paintBackground(WinOffscreenCanvas& c) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) c.Row(y)[x] = static_cast<uint8_t>(((x / 32 + y / 32) % 2) ? 236 : 240);
}

struct Dirty {
  Screen screen{"BenchSceneDirty"};
  SpriteScene scene;
  std::unique_ptr<SpriteImage> sprite = ball();
  Motion motion;
  int16_t records[kSprites];
  explicit Dirty(int moving) : motion(moving) {
    scene.Init(&screen.canvas, nullptr);
    paintBackground(*scene.BackBuffer());
    scene.CaptureBackground();
    scene.InvalidateAll();
    for (int i = 0; i < kSprites; ++i) {
      const xRect r = motion.at(i);
      records[i] = scene.AddRecord(sprite.get(), 1, &r, static_cast<int16_t>(i), kRecordChangesInPlace, 0);
    }
    scene.Update();
  }
  void frame() {
    motion.step();
    for (int i = 0; i < kSprites; ++i) {
      const xRect r = motion.at(i);
      scene.SetBounds(records[i], &r);
    }
    scene.Update();
  }
};

struct Full {
  Screen screen{"BenchSceneFull"};
  std::unique_ptr<WinOffscreenCanvas> back = gfxbench::canvas(kW, kH), background = gfxbench::canvas(kW, kH);
  std::unique_ptr<SpriteImage> sprite = ball();
  Motion motion;
  explicit Full(int moving) : motion(moving) {
    paintBackground(*background);
    draw();
  }
  void draw() {
    const xRect all(0, 0, kW, kH);
    back->CopyPixelsFrom(*background, all);
    for (int i = 0; i < kSprites; ++i) {
      const xRect r = motion.at(i);
      sprite->Draw(back.get(), &r, 1, 0, 0);
    }
    // Its best path to the window: the whole screen as one area, written once.
    screen.canvas.CopyAreasFrom(back.get(), &all, 1, 0, 0);
  }
  void frame() {
    motion.step();
    draw();
  }
};

// 8-bit pixels to the window's 32-bit colours through a table: where the
// processor has byte permutes, 64 at a time, each byte of the colours
// looked up in a plane of the table and the planes woven into pixels.
struct ColourTable {
  uint32_t colours[256];
#if defined(__x86_64__)
  uint8_t planes[4][256];  // byte k of each colour
#endif
  void Fill(const WinDIBCanvas& canvas) {
    for (int i = 0; i < 256; ++i) {
      colours[i] = canvas.ColourOf(static_cast<uint8_t>(i));
#if defined(__x86_64__)
      for (int k = 0; k < 4; ++k) planes[k][i] = static_cast<uint8_t>(colours[i] >> (8 * k));
#endif
    }
  }
};

#if defined(__x86_64__)
#define ZEV_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

ZEV_PERMUTES inline __m512i lookUp(const uint8_t* plane, __m512i index, __mmask64 high) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(plane), index, _mm512_loadu_si512(plane + 64));
  const __m512i top =
      _mm512_permutex2var_epi8(_mm512_loadu_si512(plane + 128), index, _mm512_loadu_si512(plane + 192));
  return _mm512_mask_blend_epi8(high, low, top);
}

ZEV_PERMUTES void coloursByPermutes(const uint8_t* from, uint32_t* to, int count, const ColourTable& table) {
  for (int x = 0; x < count; x += 64) {
    const int n = count - x < 64 ? count - x : 64;
    const __mmask64 in = n == 64 ? ~0ull : (1ull << n) - 1;
    const __m512i index = _mm512_maskz_loadu_epi8(in, from + x);
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i b = lookUp(table.planes[0], index, high), g = lookUp(table.planes[1], index, high);
    const __m512i r = lookUp(table.planes[2], index, high), a = lookUp(table.planes[3], index, high);
    // Four pixels of each 16-byte lane per register, then the lanes put in order.
    const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
    const __m512i raLow = _mm512_unpacklo_epi8(r, a), raHigh = _mm512_unpackhi_epi8(r, a);
    const __m512i q0 = _mm512_unpacklo_epi16(bgLow, raLow), q1 = _mm512_unpackhi_epi16(bgLow, raLow);
    const __m512i q2 = _mm512_unpacklo_epi16(bgHigh, raHigh), q3 = _mm512_unpackhi_epi16(bgHigh, raHigh);
    const __m512i firstPairs = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i lastPairs = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const __m512i lowHalves = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i highHalves = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    const __m512i t0 = _mm512_permutex2var_epi64(q0, firstPairs, q1);
    const __m512i t1 = _mm512_permutex2var_epi64(q2, firstPairs, q3);
    const __m512i t2 = _mm512_permutex2var_epi64(q0, lastPairs, q1);
    const __m512i t3 = _mm512_permutex2var_epi64(q2, lastPairs, q3);
    const __m512i out[4] = {
        _mm512_permutex2var_epi64(t0, lowHalves, t1), _mm512_permutex2var_epi64(t0, highHalves, t1),
        _mm512_permutex2var_epi64(t2, lowHalves, t3), _mm512_permutex2var_epi64(t2, highHalves, t3)};
    for (int k = 0; k < 4 && 16 * k < n; ++k) {
      const int left = n - 16 * k;
      _mm512_mask_storeu_epi32(to + x + 16 * k, left >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << left) - 1),
                               out[k]);
    }
  }
}

const bool kPermutes = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif

void coloursOf(const uint8_t* from, uint32_t* to, int count, const ColourTable& table) {
#if defined(__x86_64__)
  if (kPermutes) return coloursByPermutes(from, to, count, table);
#endif
  for (int x = 0; x < count; ++x) to[x] = table.colours[from[x]];
}

// A run of pixels of one row that change from one frame to the next.
struct Run {
  int16_t y, left, right;
};

// What changes from one frame to the next, and which sprites an update must
// draw for it, worked out beforehand from the full redraw's pictures for a
// cycle of frames the timed loops go round: steps[f] goes from frame f - 1
// (round the cycle) to frame f.
struct Step {
  std::vector<Run> runs;
  std::vector<xRect> drawn;  // in depth order
  int changed = 0;           // pixels in the runs
};

struct Plan {
  static constexpr int kCycle = 256;
  std::vector<Step> steps = std::vector<Step>(kCycle);
  std::vector<uint8_t> first;  // frame 0's picture

  explicit Plan(int moving) {
    Full pictures(moving);
    std::vector<std::vector<uint8_t>> picture(kCycle);
    std::vector<std::vector<xRect>> at(kCycle);
    for (int f = 0; f < kCycle; ++f) {
      if (f > 0) pictures.frame();
      picture[f].resize(static_cast<size_t>(kW) * kH);
      for (int y = 0; y < kH; ++y) std::memcpy(&picture[f][static_cast<size_t>(y) * kW], pictures.back->Row(y), kW);
      for (int i = 0; i < kSprites; ++i) at[f].push_back(pictures.motion.at(i));
    }
    for (int f = 0; f < kCycle; ++f) plan(picture[(f + kCycle - 1) % kCycle], picture[f], at[f], &steps[f]);
    first = std::move(picture[0]);
  }

  static void plan(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now, const std::vector<xRect>& at,
                   Step* step) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW;) {
        const size_t i = static_cast<size_t>(y) * kW;
        if (before[i + x] == now[i + x]) {
          ++x;
          continue;
        }
        const int left = x;
        while (x < kW && before[i + x] != now[i + x]) ++x;
        step->runs.push_back({static_cast<int16_t>(y), static_cast<int16_t>(left), static_cast<int16_t>(x)});
        step->changed += x - left;
      }
    // The sprites over a changed pixel, and then every sprite overlapping
    // one drawn: drawn whole, each keeps what lies above it right.
    std::vector<bool> drawn(kSprites, false);
    for (int i = 0; i < kSprites; ++i)
      for (const Run& r : step->runs)
        if (r.y >= at[i].top && r.y < at[i].bottom && r.left < at[i].right && r.right > at[i].left) {
          drawn[i] = true;
          break;
        }
    for (bool grew = true; grew;) {
      grew = false;
      for (int i = 0; i < kSprites; ++i)
        for (int k = 0; k < kSprites && !drawn[i]; ++k)
          if (drawn[k] && RectsIntersect(at[i], at[k])) drawn[i] = grew = true;
    }
    for (int i = 0; i < kSprites; ++i)
      if (drawn[i]) step->drawn.push_back(at[i]);
  }
};

// The limit: the work no update can avoid, each piece at its best speed.
// Every sprite the plan draws (every moving one, and the still ones that
// reach the changed pixels) drawn whole with the same blit the other sides
// take, then the changed pixels restored by one copy of their count and
// looked up into the window's colours once, as one contiguous block. Its
// picture is not the screen's (the block stands for the scattered pixels),
// so it is timed only, and its window is not compared.
struct Limit {
  Plan plan;
  std::unique_ptr<WinOffscreenCanvas> back = gfxbench::canvas(kW, kH);
  std::unique_ptr<SpriteImage> sprite = ball();
  ColourTable colours;
  std::vector<uint8_t> background = std::vector<uint8_t>(static_cast<size_t>(kW) * kH, 236);
  std::vector<uint8_t> restored = std::vector<uint8_t>(static_cast<size_t>(kW) * kH);
  std::vector<uint32_t> converted = std::vector<uint32_t>(static_cast<size_t>(kW) * kH);
  int current = 0;

  explicit Limit(int moving) : plan(moving) {
    paintBackground(*back);
    colours.Fill(*back);
  }
  void frame() {
    current = (current + 1) % Plan::kCycle;
    const Step& step = plan.steps[current];
    for (const xRect& r : step.drawn) sprite->Draw(back.get(), &r, 1, 0, 0);
    std::memcpy(restored.data(), background.data(), static_cast<size_t>(step.changed));
    coloursOf(restored.data(), converted.data(), step.changed, colours);
    benchmark::DoNotOptimize(converted.data());
  }
};

// The exact runs: exactly the changed pixels restored (a copy of each run
// of them), the sprites the plan draws drawn once each, and exactly those
// pixels copied to the window (each colour looked up once and written into
// the window's pixels, then copied once more, as the platform's present
// copies what was drawn). Each short run is paid for apart, so this is not
// the least time; its window is compared with the others.
struct ExactRuns {
  Plan plan;
  Screen screen{"BenchSceneExactRuns"};
  std::unique_ptr<WinOffscreenCanvas> back = gfxbench::canvas(kW, kH), background = gfxbench::canvas(kW, kH);
  std::unique_ptr<SpriteImage> sprite = ball();
  ColourTable colours;
  std::vector<uint32_t> presented = std::vector<uint32_t>(static_cast<size_t>(kW) * kH);
  plat::FramebufferView view;
  int current = 0;

  explicit ExactRuns(int moving) : plan(moving) {
    paintBackground(*background);
    colours.Fill(*back);
    for (int y = 0; y < kH; ++y) std::memcpy(back->Row(y), &plan.first[static_cast<size_t>(y) * kW], kW);
    const xRect all(0, 0, kW, kH);
    screen.canvas.CopyFrom(&all, back.get(), &all);
  }

  void frameAt(int f) {
    const Step& step = plan.steps[f];
    for (const Run& r : step.runs)
      std::memcpy(back->Row(r.y) + r.left, background->Row(r.y) + r.left, static_cast<size_t>(r.right - r.left));
    for (const xRect& r : step.drawn) sprite->Draw(back.get(), &r, 1, 0, 0);
    plat::getWindowFramebuffer(screen.canvas.Window(), &view);
    for (const Run& r : step.runs) {
      const uint8_t* from = back->Row(r.y);
      const size_t row = static_cast<size_t>(view.origin.y + r.y) * static_cast<size_t>(view.width) + view.origin.x;
      uint32_t* to = view.pixels + row;
      coloursOf(from + r.left, to + r.left, r.right - r.left, colours);
      std::memcpy(presented.data() + row + r.left, to + r.left, sizeof(uint32_t) * (r.right - r.left));
    }
  }
  void frame() {
    current = (current + 1) % Plan::kCycle;
    frameAt(current);
  }
};

constexpr double kFullRedrawGoal = 0.3;  // of the full redraw, either scene
constexpr double kAllMovingGoal = 1.5;   // of the limit with all moving (see the top of this file)
constexpr int kFewMoving = 3;

// Ours against the full redraw and against the limit, each pair timed in
// turns (see timeInTurn); the other rows are timed apart.
void BM_SceneAgainstFullRedraw(benchmark::State& state) {
  const int moving = static_cast<int>(state.range(0));
  Dirty dirty(moving);
  Full full(moving);
  zevbench::timeInTurn(state, [&] { dirty.frame(); }, [&] { full.frame(); }, kFullRedrawGoal);
}

void BM_SceneAgainstLimit(benchmark::State& state) {
  const int moving = static_cast<int>(state.range(0));
  Dirty dirty(moving);
  Limit limit(moving);
  zevbench::timeInTurn(state, [&] { dirty.frame(); }, [&] { limit.frame(); },
                       moving == kSprites ? kAllMovingGoal : zevbench::kNoGoal);
}

void BM_FullRedraw(benchmark::State& state) {
  Full full(static_cast<int>(state.range(0)));
  for (auto _ : state) full.frame();
}

void BM_UpdateLimit(benchmark::State& state) {
  Limit limit(static_cast<int>(state.range(0)));
  for (auto _ : state) limit.frame();
}

void BM_ExactRuns(benchmark::State& state) {
  ExactRuns exact(static_cast<int>(state.range(0)));
  for (auto _ : state) exact.frame();
}

BENCHMARK(BM_SceneAgainstFullRedraw)->Arg(kSprites)->Arg(kFewMoving);
BENCHMARK(BM_SceneAgainstLimit)->Arg(kSprites)->Arg(kFewMoving);
BENCHMARK(BM_FullRedraw)->Arg(kSprites)->Arg(kFewMoving);
BENCHMARK(BM_UpdateLimit)->Arg(kSprites)->Arg(kFewMoving);
BENCHMARK(BM_ExactRuns)->Arg(kSprites)->Arg(kFewMoving);

// The pixels of the full redraw's picture that differ from the last frame's.
int64_t changedPixels(const WinOffscreenCanvas& now, std::vector<uint8_t>* last) {
  int64_t changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t& was = (*last)[static_cast<size_t>(y) * kW + x];
      const uint8_t is = now.Row(y)[x];
      changed += is != was;
      was = is;
    }
  return changed;
}

bool sameScreens(int moving) {
  Dirty dirty(moving);
  Full full(moving);
  ExactRuns exact(moving);
  constexpr int kFrames = 25;
  std::vector<uint8_t> last(static_cast<size_t>(kW) * kH);
  changedPixels(*full.back, &last);
  int64_t changed = 0, runs = 0;
  for (int i = 0; i < kFrames; ++i) {
    dirty.frame();
    full.frame();
    exact.frame();
    changed += changedPixels(*full.back, &last);
    runs += static_cast<int64_t>(exact.plan.steps[exact.current].runs.size());
  }
  std::printf("%d of %d sprites moving, per frame: %.1f copies of %.0f pixels in all (full redraw: 1 of %d)\n", moving,
              kSprites, static_cast<double>(dirty.screen.canvas.copies) / (kFrames + 1),
              static_cast<double>(dirty.screen.canvas.area) / (kFrames + 1), kW * kH);
  // What no update can copy less of: the pixels that change, against all of them.
  std::printf("%d of %d sprites moving, per frame: %.0f pixels change, %.2f of the screen\n", moving, kSprites,
              static_cast<double>(changed) / kFrames, static_cast<double>(changed) / kFrames / (kW * kH));
  std::printf("%d of %d sprites moving, per frame: the changed pixels lie in %.0f runs\n", moving, kSprites,
              static_cast<double>(runs) / kFrames);
  std::vector<uint32_t> a, b, c;
  int w, h;
  plat::readWindowPixels(dirty.screen.parent, &a, &w, &h);
  plat::readWindowPixels(full.screen.parent, &b, &w, &h);
  plat::readWindowPixels(exact.screen.parent, &c, &w, &h);
  return a == b && c == b;
}

}  // namespace

int main(int argc, char** argv) {
  for (const int moving : {kSprites, kFewMoving})
    if (!sameScreens(moving)) {
      std::fprintf(stderr, "bench_duvo_gfx_scene: the screens differ (%d sprites moving)\n", moving);
      return 1;
    }
  const std::string all = "/" + std::to_string(kSprites), few = "/" + std::to_string(kFewMoving);
  const std::string againstFull = "BM_SceneAgainstFullRedraw", againstLimit = "BM_SceneAgainstLimit";
  const std::string full = "BM_FullRedraw", limit = "BM_UpdateLimit", exact = "BM_ExactRuns";
  using zevbench::kNoGoal;
  return zevbench::runWithRatios(
      argc, argv,
      {{"scene Update / full redraw, all moving, in turn", againstFull + all, "", kFullRedrawGoal, 1, "full redraw"},
       {"limit / full redraw, all moving", limit + all, full + all, kNoGoal, 1, "full redraw"},
       {"exact runs / full redraw, all moving", exact + all, full + all, kNoGoal, 1, "full redraw"},
       {"scene Update / limit, all moving, in turn", againstLimit + all, "", kAllMovingGoal, 1, "limit"},
       {"scene Update / full redraw, 3 of 30 sprites moving, in turn", againstFull + few, "", kFullRedrawGoal, 1,
        "full redraw"},
       {"limit / full redraw, 3 of 30 sprites moving", limit + few, full + few, kNoGoal, 1, "full redraw"},
       {"exact runs / full redraw, 3 of 30 sprites moving", exact + few, full + few, kNoGoal, 1, "full redraw"},
       {"scene Update / limit, 3 of 30 sprites moving, in turn", againstLimit + few, "", kNoGoal, 1, "limit"}},
      true);
}
