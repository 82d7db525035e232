#pragma once
// Read-only views of the mixer's state, for tests and diagnostics.

#include <cstdint>

int16_t xMixerOutputFormat();    // 64 or 32 while open, 0 closed
int16_t xMixerDeviceId();        // -1 is the wave mapper
int16_t xMixerHeadIndex();
int16_t xMixerWriteIndex();
int16_t xMixerLead();
int16_t xMixerQueuedCount(int16_t channel);
bool xMixerIsOpen();
bool xMixerIsStopped();
// The 2048 bytes of ring buffer `index` (0-63), null while closed.
const uint8_t* xMixerBufferData(int16_t index);
