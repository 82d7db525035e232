// Showing a frame drawn on another thread's child window: the frame is copied
// into the window (a blit through its context) and, when the context is
// released, into the picture the screen shows. SDL2's peer does the same two
// copies with its own blitter: into a window surface, then into a second
// surface standing for the screen's. Ratio plat / SDL (lower is better).
#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <SDL2/SDL.h>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void PlatDrawAndPresent(benchmark::State& state) {
  plat::WindowClass wc;
  wc.className = "BenchPresent";
  wc.windowProc = plat::defWindowProc;
  plat::registerClass(wc);
  plat::HWND top = plat::createWindow(0, "BenchPresent", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 800, 600,
                                      nullptr, nullptr, nullptr, nullptr);
  plat::HWND child = plat::createWindow(0, "BenchPresent", "", plat::WS_CHILD | plat::WS_VISIBLE, 80, 60, kWidth,
                                        kHeight, top, nullptr, nullptr, nullptr);
  plat::BITMAPINFO info;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  plat::HDC memory = plat::createCompatibleDC(nullptr);
  plat::HBITMAP frame = plat::createDIBSection(memory, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
  plat::HGDIOBJ old = plat::selectObject(memory, frame);
  for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(bits)[i] = static_cast<uint32_t>(i * 2654435761u);
  for (auto _ : state) {
    plat::HDC dc = plat::getDC(child);
    plat::bitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, plat::SRCCOPY);
    plat::releaseDC(child, dc);
  }
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  plat::readPresentedPixels(top, &shown, &w, &h);
  benchmark::DoNotOptimize(shown.data());
  plat::selectObject(memory, old);
  plat::deleteObject(frame);
  plat::deleteDC(memory);
  plat::destroyWindow(top);
}

void SdlDrawAndPresent(benchmark::State& state) {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_XRGB8888);
  for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(frame->pixels)[i] = static_cast<uint32_t>(i * 2654435761u);
  SDL_Rect place{80, 60, kWidth, kHeight};
  for (auto _ : state) {
    SDL_Rect at = place;
    SDL_BlitSurface(frame, nullptr, window, &at);
    SDL_Rect again = place;
    SDL_BlitSurface(window, &again, screen, &again);
    benchmark::DoNotOptimize(screen->pixels);
  }
  SDL_FreeSurface(frame);
  SDL_FreeSurface(window);
  SDL_FreeSurface(screen);
}

BENCHMARK(PlatDrawAndPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlDrawAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"640x480 frame drawn into a child and presented plat/SDL2", "PlatDrawAndPresent", "SdlDrawAndPresent"},
  });
}
