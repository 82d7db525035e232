// Blits of the platform layer against SDL2's own blitter on the same work, all
// at 640 x 480: 8-bit copies between surfaces of one colour table and of two
// (the colours mapped), the 8-bit to 32-bit copy that shows a frame, keyed
// copies (colour 0 transparent) from 8 bits onto 8 bits of another table and
// onto 32 bits, and a 32-bit fill. SDL gets its best path for each: keyed
// sources run-length encoded (SDL_SetSurfaceRLE). Each pair prints the ratio
// plat / SDL (lower is better) with a goal of 1.0; the fill and the plain
// copy are also held against memset and memcpy of the same bytes, the limit
// of one pass over memory, within 1.5 times.
#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "plat/gdi.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;


// Source pixels: a pattern where one in four pixels is the key colour 0.
uint8_t pattern(int x, int y) { return ((x + y) & 3) == 0 ? 0 : static_cast<uint8_t>(1 + (x * 7 + y * 3) % 250); }

// The two colour tables: the source's, and another one for the copies that
// map colours (the same 256 colours in another order, so every colour has
// its exact match).
uint8_t tableIndex(int i, bool other) { return other && i != 0 ? static_cast<uint8_t>(256 - i) : static_cast<uint8_t>(i); }

struct PlatSurface {
  explicit PlatSurface(int bpp, bool otherTable = false) {
    plat::BITMAPINFO info;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = static_cast<plat::WORD>(bpp);
    if (bpp == 8) {
      for (int e = 0; e < 256; ++e) {
        const int i = tableIndex(e, otherTable);
        info.bmiColors[e] = plat::RGBQUAD{static_cast<plat::BYTE>(i), static_cast<plat::BYTE>(255 - i),
                                          static_cast<plat::BYTE>(i ^ 0x55), 0};
      }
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

void setPalette(SDL_Surface* s, bool otherTable = false) {
  SDL_Color colours[256];
  for (int e = 0; e < 256; ++e) {
    const int i = tableIndex(e, otherTable);
    colours[e] = SDL_Color{static_cast<Uint8>(i ^ 0x55), static_cast<Uint8>(255 - i), static_cast<Uint8>(i), 255};
  }
  colours[0] = SDL_Color{0, 0, 0, 255};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
}

void fillPattern(PlatSurface& s) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(s.bits)[y * kWidth + x] = pattern(x, y);
}

SDL_Surface* sdlSource(bool keyed) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
  setPalette(src);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) static_cast<uint8_t*>(src->pixels)[y * src->pitch + x] = pattern(x, y);
  if (keyed) {
    SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(src, 1);  // SDL's fast path for keyed sprites
  }
  return src;
}

// plat: src onto dst, plain or with colour 0 (black) transparent.
void platBlits(benchmark::State& state, int dstBpp, bool otherTable, bool keyed) {
  PlatSurface src(8), dst(dstBpp, otherTable);
  fillPattern(src);
  for (auto _ : state) {
    if (keyed) plat::transparentBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, plat::rgb(0, 0, 0));
    else plat::bitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, plat::SRCCOPY);
    benchmark::DoNotOptimize(dst.bits);
  }
}

void sdlBlits(benchmark::State& state, int dstBpp, bool otherTable, bool keyed) {
  SDL_Surface* src = sdlSource(keyed);
  SDL_Surface* dst = dstBpp == 8 ? SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8)
                                 : SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  if (dstBpp == 8) setPalette(dst, otherTable);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

void PlatCopy8Mapped(benchmark::State& state) { platBlits(state, 8, true, false); }
void SdlCopy8Mapped(benchmark::State& state) { sdlBlits(state, 8, true, false); }
void PlatKeyed8Mapped(benchmark::State& state) { platBlits(state, 8, true, true); }
void SdlKeyed8Mapped(benchmark::State& state) { sdlBlits(state, 8, true, true); }
void PlatKeyed8To32(benchmark::State& state) { platBlits(state, 32, false, true); }
void SdlKeyed8To32(benchmark::State& state) { sdlBlits(state, 32, false, true); }

// The limits: one pass over the same bytes.
void Memcpy8(benchmark::State& state) {
  std::vector<uint8_t> src(size_t(kWidth) * kHeight, 7), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

void Memset32(benchmark::State& state) {
  std::vector<uint32_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memset(dst.data(), 0x5A, dst.size() * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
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
BENCHMARK(PlatCopy8Mapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlCopy8Mapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlatKeyed8Mapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlKeyed8Mapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlatKeyed8To32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlKeyed8To32)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy8)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memset32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"8-bit copy 640x480, one colour table, plat/SDL2", "PlatCopy8", "SdlCopy8", 1.0, 1, "SDL2"},
      {"8-bit copy 640x480, colours mapped to another table, plat/SDL2", "PlatCopy8Mapped", "SdlCopy8Mapped", 1.0, 1,
       "SDL2"},
      {"8-bit to 32-bit copy 640x480 plat/SDL2", "PlatCopy8To32", "SdlCopy8To32", 1.0, 1, "SDL2"},
      {"keyed 8-bit copy 640x480 onto another table, plat/SDL2 (RLE)", "PlatKeyed8Mapped", "SdlKeyed8Mapped", 1.0, 1,
       "SDL2"},
      {"keyed 8-bit to 32-bit copy 640x480, plat/SDL2 (RLE)", "PlatKeyed8To32", "SdlKeyed8To32", 1.0, 1, "SDL2"},
      {"32-bit fill 640x480 plat/SDL2", "PlatFill32", "SdlFill32", 1.0, 1, "SDL2"},
      {"32-bit fill 640x480 plat/memset", "PlatFill32", "Memset32", 1.5, 1, "memset"},
      {"8-bit copy 640x480 plat/memcpy", "PlatCopy8", "Memcpy8", 1.5, 1, "memcpy"},
      {"32-bit fill 640x480 SDL2/memset (the peer's own distance, for reference)", "SdlFill32", "Memset32",
       zevbench::kNoGoal, 1, "memset"},
  }, true);
}
