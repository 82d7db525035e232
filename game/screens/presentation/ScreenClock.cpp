/*
 * Routes the screens' time and random numbers through replaceable function pointers.
 */
#include "game/screens/presentation/ScreenClock.h"

#include <cstdlib>

#include "duvo/core/xClock.h"

namespace {
xScreenTickSource tickSource = nullptr;

void librarySeed(uint32_t seed) { std::srand(seed); }
// Keeps 15 bits where the library's range is larger: 40000 becomes 7232.
int32_t libraryNext() { return std::rand() & 0x7FFF; }
xScreenRandomSource randomSource{librarySeed, libraryNext};
}  // namespace

uint32_t xScreenTickCount() { return tickSource ? tickSource() : xGetMilliseconds(); }

void xSetScreenTickSource(xScreenTickSource source) { tickSource = source; }

void xScreenSeedRandom(uint32_t seed) { randomSource.seed(seed); }

int32_t xScreenRandom() { return randomSource.next(); }

void xSetScreenRandomSource(const xScreenRandomSource* source) {
  // A source lacking either function counts as none, so both can be called unchecked.
  if (source && source->seed && source->next) {
    randomSource = *source;
  } else {
    randomSource = xScreenRandomSource{librarySeed, libraryNext};
  }
}
