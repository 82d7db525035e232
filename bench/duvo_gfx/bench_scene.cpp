// One frame of 30 64 x 64 sprites on a 640 x 480 scene: the scene's Update
// (dirty areas restored, redrawn and copied) against a full redraw of the
// screen by the best plain path (the whole background copied back, every
// sprite drawn, the whole buffer copied to the window). Two scenes: all 30
// sprites moving (nearly half the screen changes each frame), and 3 of them
// moving over the still rest (a small part moving over a still picture, as
// most of the game's and an ad movie's frames are). The two windows are
// compared after the same frames. Prints ours / full redraw (goal: at most
// 0.3 for each), and first the share of the pixels that change each frame:
// the floor no update that copies only what changed can go below.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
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
    ++copies;
    area += static_cast<int64_t>(RectW(*dstRect)) * RectH(*dstRect);
    WinScreenCanvas::CopyFrom(dstRect, src, srcRect);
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
    screen.canvas.CopyFrom(&all, back.get(), &all);
  }
  void frame() {
    motion.step();
    draw();
  }
};

void BM_SceneUpdate(benchmark::State& state) {
  Dirty dirty(static_cast<int>(state.range(0)));
  for (auto _ : state) dirty.frame();
}

void BM_FullRedraw(benchmark::State& state) {
  Full full(static_cast<int>(state.range(0)));
  for (auto _ : state) full.frame();
}

constexpr int kFewMoving = 3;
BENCHMARK(BM_SceneUpdate)->Arg(kSprites)->Arg(kFewMoving);
BENCHMARK(BM_FullRedraw)->Arg(kSprites)->Arg(kFewMoving);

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
  constexpr int kFrames = 25;
  std::vector<uint8_t> last(static_cast<size_t>(kW) * kH);
  changedPixels(*full.back, &last);
  int64_t changed = 0;
  for (int i = 0; i < kFrames; ++i) {
    dirty.frame();
    full.frame();
    changed += changedPixels(*full.back, &last);
  }
  std::printf("%d of %d sprites moving, per frame: %.1f copies of %.0f pixels in all (full redraw: 1 of %d)\n", moving,
              kSprites, static_cast<double>(dirty.screen.canvas.copies) / (kFrames + 1),
              static_cast<double>(dirty.screen.canvas.area) / (kFrames + 1), kW * kH);
  // What no update can go below: the pixels that change, against all of them.
  std::printf("%d of %d sprites moving, per frame: %.0f pixels change, the floor of the update: %.2f of a full redraw\n",
              moving, kSprites, static_cast<double>(changed) / kFrames,
              static_cast<double>(changed) / kFrames / (kW * kH));
  std::vector<uint32_t> a, b;
  int w, h;
  plat::readWindowPixels(dirty.screen.parent, &a, &w, &h);
  plat::readWindowPixels(full.screen.parent, &b, &w, &h);
  return a == b;
}

}  // namespace

int main(int argc, char** argv) {
  for (const int moving : {kSprites, kFewMoving})
    if (!sameScreens(moving)) {
      std::fprintf(stderr, "bench_duvo_gfx_scene: the two screens differ (%d sprites moving)\n", moving);
      return 1;
    }
  const std::string all = "/" + std::to_string(kSprites), few = "/" + std::to_string(kFewMoving);
  return zevbench::runWithRatios(argc, argv,
                                 {{"scene Update / full redraw", "BM_SceneUpdate" + all, "BM_FullRedraw" + all, 0.3, 1,
                                   "full redraw"},
                                  {"scene Update / full redraw, 3 of 30 sprites moving", "BM_SceneUpdate" + few,
                                   "BM_FullRedraw" + few, 0.3, 1, "full redraw"}},
                                 true);
}
