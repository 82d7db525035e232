// A full screen of 100 animated cels on one picture layer (the letters of
// the placeholder data, 48 x 60, every cel changing its frame every frame),
// stepped as the game steps: the layer's tick and the screen scene's update
// into the 640 x 480 game window. The peer draws the same frames the plain
// way with SDL2: the background blitted back, 100 colour-keyed blits of the
// pre-decoded frames (run-length encoded, SDL's fast path for keyed
// sprites), the whole 8-bit screen converted to the window's 32 bits, and
// those copied once more as a present copies them (ours pays the same in
// the platform's present of what it drew). Both screens are compared once.
// Prints ours / SDL, a frame of each timed in turn, and the share of the
// 33 ms frame budget one frame of ours takes (goal: under 1 ms).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchMedians.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/io/xFile.h"
#include "duvo/media/ResourceFileList.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/screens/presentation/GameWindow.h"
#include "game/screens/presentation/PictureLayer.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

constexpr int kW = 640, kH = 480, kCels = 100, kRun = 11, kLetterW = 48, kLetterH = 60;
constexpr double kFrameBudgetMs = 33.0;

uint32_t clockNow = 1000;
uint32_t ticks() { return clockNow; }
uint32_t settlingTicks() { return clockNow += 5; }

int16_t entryFrame(int letter) { return static_cast<int16_t>(letter < 8 ? 1 + 15 * letter : 2 + 15 * letter); }
xPoint placeOf(int cel) { return xPoint(static_cast<int16_t>((cel % 10) * 64 + 8), static_cast<int16_t>((cel / 10) * 48)); }

// The game as it stands at run time: the resource manager over the data,
// the master layer with its window in a shell window, and one layer of cels.
struct Game {
  EventHandler root{nullptr};
  plat::HWND shell = nullptr;
  SrfManager* manager = nullptr;
  PictureLayer* master = nullptr;
  EventHandler* owner = nullptr;
  PictureLayer* layer = nullptr;
  Game() {
    xFileStartup(100);
    xGuard([] { xFileAddToSearchPath(xFileSpec((std::string(ZEV_GAMEDATA_DIR) + "/").c_str())); });
    manager = new SrfManager(nullptr);
    manager->Reserve();
    RegisterResourceFiles();
    plat::WindowClass wc;
    wc.className = "BenchLayersShell";
    wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) { return plat::defWindowProc(h, m, w, l); };
    plat::registerClass(wc);
    shell = plat::createWindow(0, "BenchLayersShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, kW, kH, nullptr,
                               nullptr, nullptr, nullptr);
    xCanvasHost host;
    host.parent = shell;
    host.pumpOnce = [] {
      plat::MSG msg;
      if (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
    };
    xSetCanvasHost(host);
    xSetTickSource(settlingTicks);
    master = new PictureLayer(&root, 1);
    xGuard([&] { master->Load(-1, crectDefaultBounds, 0, nullptr); });
    xSetTickSource(ticks);
    owner = new EventHandler(&root);
    layer = new PictureLayer(owner, 0);
    layer->Load(24300, crectDefaultBounds, 0, nullptr);
    showCels();
    frame();
  }
  // Rate 0: every cel shows its next frame at every step, round its run, as
  // many times as a count allows (2047 runs of 11 frames). Each timed run
  // starts the cels afresh, so none times a screen whose cels have stopped.
  void showCels() {
    for (int cel = 0; cel < kCels; ++cel)
      layer->ShowCel(static_cast<int16_t>(cel), entryFrame(cel % 26), kEntryCountMask, static_cast<int16_t>(cel), 0,
                     placeOf(cel));
  }
  ~Game() {
    delete layer;
    delete owner;
    delete master;
    plat::destroyWindow(shell);
    delete manager;
    xFileResetSearchPath();
    xFileCleanup();
    xSetTickSource(nullptr);
  }
  void frame() {
    clockNow += 33;
    root.execute();
  }
};

// The peer: the same letters decoded once into 8-bit SDL surfaces.
struct Plain {
  SDL_Surface* screen = nullptr;
  SDL_Surface* window = nullptr;
  SDL_Surface* background = nullptr;
  std::vector<SDL_Surface*> frames[26];
  // What the screen shows: the window's pixels, presented whole.
  std::vector<uint32_t> presented;
  int step = 0;
  explicit Plain(SpriteImage& letters) {
    SDL_Color colours[256];
    // The window's colour table (the system's static colours at both ends).
    const uint8_t* table = GetMainWindow()->PaletteTable();
    for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{table[3 * i], table[3 * i + 1], table[3 * i + 2], 255};
    auto make8 = [&](int w, int h) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
      SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
      return s;
    };
    screen = make8(kW, kH);
    background = make8(kW, kH);
    SDL_FillRect(background, nullptr, 0);
    window = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    presented.resize(static_cast<size_t>(window->pitch / 4) * kH);
    WinScreenCanvas paletteHolder;
    paletteHolder.SetPalette(xDefaultPalette());
    for (int letter = 0; letter < 26; ++letter) {
      for (int k = 0; k < kRun; ++k) {
        WinOffscreenCanvas canvas;
        canvas.Create(&paletteHolder, kLetterW, kLetterH);
        for (int y = 0; y < kLetterH; ++y)
          for (int x = 0; x < kLetterW; ++x) canvas.Row(y)[x] = 0;
        const xRect at(0, 0, kLetterW, kLetterH);
        letters.Draw(&canvas, &at, static_cast<int16_t>(entryFrame(letter) + k), 0, 0);
        SDL_Surface* s = make8(kLetterW, kLetterH);
        for (int y = 0; y < kLetterH; ++y) std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, canvas.Row(y), kLetterW);
        SDL_SetColorKey(s, SDL_TRUE, 0);
        SDL_SetSurfaceRLE(s, 1);  // SDL's fast path for keyed sprites
        frames[letter].push_back(s);
      }
    }
  }
  ~Plain() {
    for (auto& list : frames)
      for (SDL_Surface* s : list) SDL_FreeSurface(s);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(background);
    SDL_FreeSurface(window);
  }
  void draw(const std::vector<int>& frameOfCel) {
    SDL_BlitSurface(background, nullptr, screen, nullptr);
    for (int cel = 0; cel < kCels; ++cel) {
      const xPoint at = placeOf(cel);
      SDL_Rect to{at.x, at.y, kLetterW, kLetterH};
      SDL_BlitSurface(frames[cel % 26][static_cast<size_t>(frameOfCel[static_cast<size_t>(cel)])], nullptr, screen, &to);
    }
    SDL_BlitSurface(screen, nullptr, window, nullptr);
    std::memcpy(presented.data(), window->pixels, presented.size() * sizeof(uint32_t));
  }
  void frame() {
    std::vector<int> f(kCels);
    for (int cel = 0; cel < kCels; ++cel) f[static_cast<size_t>(cel)] = (step + cel) % kRun;
    ++step;
    draw(f);
  }
};

Game* game = nullptr;
Plain* plain = nullptr;

constexpr double kGoal = 1.0;  // at most SDL's time

// Frames of ours and of SDL in turns (see timeInTurn).
void BM_FrameInTurn(benchmark::State& state) {
  game->showCels();
  game->frame();
  zevbench::timeInTurn(state, [] { game->frame(); }, [] { plain->frame(); }, kGoal);
}
BENCHMARK(BM_FrameInTurn);

bool sameScreens() {
  for (int i = 0; i < 7; ++i) game->frame();
  std::vector<int> frames(kCels);
  for (int cel = 0; cel < kCels; ++cel)
    frames[static_cast<size_t>(cel)] = game->layer->GetCelFrame(static_cast<int16_t>(cel)) - entryFrame(cel % 26);
  game->master->execute();  // the screen shows the frames just read
  plain->draw(frames);
  std::vector<uint32_t> ours;
  int w = 0, h = 0;
  plat::readWindowPixels(game->shell, &ours, &w, &h);
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      differing += (ours[static_cast<size_t>(y) * w + x] & 0xFFFFFF) !=
                   (static_cast<const uint32_t*>(plain->window->pixels)[y * plain->window->pitch / 4 + x] & 0xFFFFFF);
  if (differing) {
    std::fprintf(stderr, "bench_game_screens_layers: %d pixels differ\n", differing);
    if (const char* dump = std::getenv("ZEV_BENCH_DUMP")) {
      plat::savePng(std::string(dump) + "-ours.png", ours.data(), w, h, w * 4);
      plat::savePng(std::string(dump) + "-sdl.png", static_cast<const uint32_t*>(plain->window->pixels), kW, kH,
                    plain->window->pitch);
    }
  }
  return differing == 0;
}

void printBudget() {
  constexpr int kFrames = 300;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) game->frame();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
  std::printf("per frame: %.3f ms, %.1f%% of the %.0f ms frame budget (100 cels at 640 x 480)\n", ms,
              100.0 * ms / kFrameBudgetMs, kFrameBudgetMs);
}

}  // namespace

int main(int argc, char** argv) {
  game = new Game;
  if (!game->layer->IsPictureLoaded() || game->layer->IsPictureMissing()) {
    std::fprintf(stderr, "bench_game_screens_layers: no placeholder data in %s\n", ZEV_GAMEDATA_DIR);
    return 1;
  }
  plain = new Plain(*game->layer->Picture());
  if (!sameScreens()) return 1;
  printBudget();
  const int result = zevbench::runWithRatios(argc, argv, {{"100 cels a frame / SDL (RLE sprites), in turn", "BM_FrameInTurn", "", kGoal, 1, "SDL2"}});
  delete plain;
  delete game;
  return result;
}
