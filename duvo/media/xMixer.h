#pragma once
// The software mixer: one wave-out device, four channels of up to 64 queued
// sounds each, mixed into a ring of 64 buffers of 1024 samples at 22050 Hz.
//
// Polled: no thread or timer of its own. Buffers are mixed only when the game
// thread pumps (xMixerIdle, xMixerFill), which every long operation does
// between its pieces. One module-level state serves the whole process.
// Game thread only; results are 16-bit codes.

#include <cstdint>

#include "duvo/media/JSound.h"

// Output formats (the capability bits of the same formats).
enum : int16_t {
  kMixerFormatMono16 = 64,   // 22050 Hz mono 16-bit
  kMixerFormatStereo8 = 32,  // 22050 Hz stereo 8-bit
};

// Power-up results.
enum : int16_t {
  kMixerNoDevice = 1,
  kMixerFormatNotOffered = 2,
  kMixerOpenFailed = 3,
  kMixerNoMemory = 4,
  kMixerPrepareFailed = 5,
  kMixerBadChannel = 7,
  kMixerQueueFull = 8,
  kMixerUnknownFormat = 9,
  kMixerNoPlays = 10,
  kMixerDecoderSetupFailed = 11,
};

// Powers down, then opens a device for `format` (64 or 32) with `lead`
// buffers kept ahead (-1 = 2) and leaves the mixer stopped. 0 or a code above.
int16_t xMixerPowerup(int16_t lead, int16_t format, int32_t unused);
// Stops, frees the buffers, closes the device.
void xMixerPowerdown();
// Stops the device, empties the ring and every channel; restart is pending.
void xMixerStopAll();
// Starts a stopped, open mixer again (ends a pause too).
void xMixerRestart();
// Pauses the device and freezes sound times; resume shifts them by the pause.
void xMixerPause();
void xMixerResume();

// Appends `sound` to `channel` (0-3): 0, 7 bad channel, 8 full, 9 unknown
// format, 10 no plays. A null sound flushes the channel (-1: all four).
int16_t xMixerQueueSound(int16_t channel, JSound* sound);
// Every queued sound ends after its current (or next) pass; 7 for a channel above 3.
int16_t xMixerFinishChannel(int16_t channel);
// 1 when nothing is queued on the channel (-1: on any channel).
int16_t xMixerChannelIdle(int16_t channel);
// Length in samples of a sound resource of `size` bytes, 0 for an unknown format.
int32_t xMixerSoundLength(const void* data, uint32_t size);

// Volume (256 = nominal full) and target set at once; negative gives 0.
void xMixerSetChannelVolume(int16_t volume, int16_t channel);
// Moves the volume toward `target` by `step` per mixed buffer.
void xMixerFadeChannel(int16_t target, int16_t channel, int16_t step);
// Current volume (channel 0 for a bad channel).
int16_t xMixerGetChannelVolume(int16_t channel);
// Device volume 0-7 on both sides; get: -1 closed, 7 when the query fails.
void xMixerSetMasterVolume(int16_t level);
int16_t xMixerGetMasterVolume();
// Buffers kept ahead of the play head: 0-61, anything else gives 2.
void xMixerSetLead(int16_t lead);

// The pump: fills when the next pump time passed or more lead is asked for.
void xMixerIdle(uint32_t leadMs);
// Refills the ring now with about leadMs of sound ahead.
void xMixerFill(uint32_t leadMs);
