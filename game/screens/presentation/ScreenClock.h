#pragma once
// The time and the chance the screen objects run on. The sound players keep
// their own clock on the tick count, and the backdrop picks its music tracks
// with the C library's generator seeded by it; both go through here, so a
// test (or a replay) can run the screens step by step on a clock it steps
// itself. Game thread only.

#include <cstdint>

// The tick count of the screen objects: the installed source, else the
// library clock (xGetMilliseconds, which follows xSetTickSource).
uint32_t xScreenTickCount();
using xScreenTickSource = uint32_t (*)();
// Null restores the library clock.
void xSetScreenTickSource(xScreenTickSource source);

// srand and rand of the screen objects (0 to 32767 from xScreenRandom).
void xScreenSeedRandom(uint32_t seed);
int32_t xScreenRandom();
struct xScreenRandomSource {
  void (*seed)(uint32_t seed) = nullptr;
  int32_t (*next)() = nullptr;
};
// Installs a generator (copied); null restores the C library's.
void xSetScreenRandomSource(const xScreenRandomSource* source);
