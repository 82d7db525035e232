// Blits of the platform layer against SDL2's own blitter on the same work:
// an 8-bit 640 x 480 copy between surfaces of one colour table, a 32-bit
// 640 x 480 fill and the 8-bit to 32-bit copy that shows a frame. Each pair
// prints the ratio plat / SDL (lower is better), without goals: both sides
// are one pass over memory, and the spread of the runs covers 1.0.
// (The game's transparent copies are its own spans, measured with the game's
// media, not plat's keyed blit.)
#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <SDL2/SDL.h>

#include "plat/gdi.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;


// Source pixels: a pattern where one in four pixels is the key colour 0.
uint8_t pattern(int x, int y) { return ((x + y) & 3) == 0 ? 0 : static_cast<uint8_t>(1 + (x * 7 + y * 3) % 250); }

struct PlatSurface {
  explicit PlatSurface(int bpp) {
    plat::BITMAPINFO info;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = static_cast<plat::WORD>(bpp);
    if (bpp == 8) {
      for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = plat::RGBQUAD{static_cast<plat::BYTE>(i), static_cast<plat::BYTE>(255 - i),
                                          static_cast<plat::BYTE>(i ^ 0x55), 0};
      info.bmiColors[0] = plat::RGBQUAD{0, 0, 0, 0};
    }
    dc = plat::createCompatibleDC(nullptr);
    bitmap = plat::createDIBSection(dc, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
    old = plat::selectObject(dc, bitmap);
  }
  ~PlatSurface() {
    plat::selectObject(dc, old);
    plat::deleteDC(dc);
    plat::deleteObject(bitmap);
  }
  plat::HDC dc;
  plat::HBITMAP bitmap;
  plat::HBITMAP old;
  void* bits = nullptr;
};

void setPalette(SDL_Surface* s) {
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = SDL_Color{static_cast<Uint8>(i ^ 0x55), static_cast<Uint8>(255 - i), static_cast<Uint8>(i), 255};
  colours[0] = SDL_Color{0, 0, 0, 255};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
}

void PlatCopy8(benchmark::State& state) {
  PlatSurface src(8), dst(8);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(src.bits)[y * kWidth + x] = pattern(x, y);
  for (auto _ : state) {
    plat::bitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, plat::SRCCOPY);
    benchmark::DoNotOptimize(dst.bits);
  }
}

void SdlCopy8(benchmark::State& state) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
  setPalette(src);
  setPalette(dst);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(src->pixels)[y * src->pitch + x] = pattern(x, y);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

void PlatFill32(benchmark::State& state) {
  PlatSurface dst(32);
  plat::HBRUSH brush = plat::createSolidBrush(plat::rgb(12, 34, 56));
  plat::RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    plat::fillRect(dst.dc, &all, brush);
    benchmark::DoNotOptimize(dst.bits);
  }
  plat::deleteObject(brush);
}

void SdlFill32(benchmark::State& state) {
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  Uint32 colour = SDL_MapRGB(dst->format, 12, 34, 56);
  for (auto _ : state) {
    SDL_FillRect(dst, nullptr, colour);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(dst);
}

// The game's present: its 8-bit back buffer onto the 32-bit window surface.
void PlatCopy8To32(benchmark::State& state) {
  PlatSurface src(8), dst(32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(src.bits)[y * kWidth + x] = pattern(x, y);
  for (auto _ : state) {
    plat::bitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, plat::SRCCOPY);
    benchmark::DoNotOptimize(dst.bits);
  }
}

void SdlCopy8To32(benchmark::State& state) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  setPalette(src);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(src->pixels)[y * src->pitch + x] = pattern(x, y);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

BENCHMARK(PlatCopy8)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlCopy8)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlatFill32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlFill32)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlatCopy8To32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlCopy8To32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"8-bit copy 640x480 plat/SDL2", "PlatCopy8", "SdlCopy8", zevbench::kNoGoal, 1, "SDL2"},
      {"32-bit fill 640x480 plat/SDL2", "PlatFill32", "SdlFill32", zevbench::kNoGoal, 1, "SDL2"},
      {"8-bit to 32-bit copy 640x480 plat/SDL2", "PlatCopy8To32", "SdlCopy8To32", zevbench::kNoGoal, 1, "SDL2"},
  }, true);
}
