// The 8-bit transparent blit of a 640 x 480 sprite with transparent runs
// (index 0) onto a 640 x 480 surface, against SDL2's colour-keyed blit
// between two 8-bit surfaces of one palette (its 1-to-1 keyed path, the
// source run-length encoded: SDL's fast path for keyed sprites). Both
// results are compared once. Prints ours / SDL (at most 1.0 is the goal).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "BenchCanvas.h"
#include "BenchMedians.h"

namespace {

constexpr int kW = 640, kH = 480;

uint8_t sourcePixel(int x, int y) {
  // Runs of 0 and of colours, like sprite art: about a third transparent.
  const int band = (x / 23 + y / 17) % 3;
  return band == 0 ? 0 : static_cast<uint8_t>(10 + (x * 7 + y * 3) % 230);
}

void fill(uint8_t* pixels, int pitch, int base) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(base ? base + (x + y) % 5 : sourcePixel(x, y));
}

struct Ours {
  std::unique_ptr<WinOffscreenCanvas> src = gfxbench::canvas(kW, kH), dst = gfxbench::canvas(kW, kH);
  Ours() {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) src->Row(y)[x] = sourcePixel(x, y);
      for (int x = 0; x < kW; ++x) dst->Row(y)[x] = static_cast<uint8_t>(240 + (x + y) % 5);
    }
  }
  void blit() {
    const xRect r(0, 0, kW, kH);
    dst->TransparentBlit(&r, src.get(), &r, nullptr, 0);
  }
};

struct Peer {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
  Peer() {
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i ^ 0x5A), 255};
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    SDL_SetPaletteColors(dst->format->palette, colours, 0, 256);
    fill(static_cast<uint8_t*>(src->pixels), src->pitch, 0);
    fill(static_cast<uint8_t*>(dst->pixels), dst->pitch, 240);
    SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(src, 1);  // SDL's fast path for keyed sprites
  }
  ~Peer() {
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
  }
  void blit() { SDL_BlitSurface(src, nullptr, dst, nullptr); }
};

void BM_TransparentBlit(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) {
    ours.blit();
    benchmark::DoNotOptimize(ours.dst->Row(0));
  }
  state.SetBytesProcessed(state.iterations() * kW * kH);
}

void BM_SdlColorKeyBlit(benchmark::State& state) {
  Peer peer;
  for (auto _ : state) {
    peer.blit();
    benchmark::DoNotOptimize(peer.dst->pixels);
  }
  state.SetBytesProcessed(state.iterations() * kW * kH);
}

BENCHMARK(BM_TransparentBlit);
BENCHMARK(BM_SdlColorKeyBlit);

bool sameResult() {
  Ours ours;
  Peer peer;
  ours.blit();
  peer.blit();
  for (int y = 0; y < kH; ++y)
    if (std::memcmp(ours.dst->Row(y), static_cast<uint8_t*>(peer.dst->pixels) + y * peer.dst->pitch, kW) != 0)
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!sameResult()) {
    std::fprintf(stderr, "bench_duvo_gfx_blit: the two blits differ\n");
    return 1;
  }
  return zevbench::runWithRatios(argc, argv, {{"transparent blit / SDL colour key (RLE)", "BM_TransparentBlit",
                                               "BM_SdlColorKeyBlit", 1.0, 1, "SDL2"}});
}
