/*
 * Keeps the codes in a plain array with the oldest at index 0, so a push appends and a take shifts
 * the rest down.
 */
#include "game/core/xKeyQueue.h"

namespace {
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

int16_t xKeyQueueTake(bool peek) {
  if (keyCount == 0) return 0;
  int16_t code = keys[0];
  if (peek) return code;
  for (int i = 1; i < keyCount; ++i) keys[i - 1] = keys[i];
  --keyCount;
  return code;
}

void xKeyQueueStartup() {}
void xKeyQueueCleanup() {}
