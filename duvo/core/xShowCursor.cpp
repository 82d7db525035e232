#include "duvo/core/xShowCursor.h"

#include "plat/display.h"

namespace {
int previousRequest = 1;
}

int xShowCursor(int show) {
  int previous = previousRequest;
  previousRequest = show ? 1 : 0;
  // Bounded: a counter can be moved back into range in a few steps, never more.
  for (int step = 0; step < 1024; ++step) {
    int count = plat::showCursor(show != 0);
    if (show ? count >= 0 : count < 0) break;
  }
  return previous;
}
