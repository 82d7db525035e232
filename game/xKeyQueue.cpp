#include "game/xKeyQueue.h"

#include <cstddef>

#include "game/xPump.h"
#include "plat/queue.h"

namespace {
constexpr plat::DWORD kKeyWaitSliceMs = 33;
int16_t keys[kKeyQueueSize];
int keyCount = 0;
}  // namespace

int xKeyQueuePush(int16_t code) {
  if (keyCount >= kKeyQueueSize) return 0;
  keys[keyCount++] = code;
  return 1;
}

void xKeyQueueClear() { keyCount = 0; }

int xKeyQueueCount() { return keyCount; }

int16_t xKeyQueueGet(uint16_t flags) {
  if (keyCount == 0 && !(flags & KEYQ_NO_PUMP)) xPumpMessage();
  while (keyCount == 0) {
    if (flags & KEYQ_NO_WAIT) return 0;
    // Yield until something arrives (the 33 ms thread timer bounds the wait)
    // instead of spinning on an empty queue.
    plat::waitForMessage(kKeyWaitSliceMs);
    xPumpMessage();
  }
  int16_t code = keys[0];
  if (flags & KEYQ_PEEK) return code;
  for (int i = 1; i < keyCount; ++i) keys[i - 1] = keys[i];
  --keyCount;
  return code;
}

void xKeyQueueStartup() {}
void xKeyQueueCleanup() {}
