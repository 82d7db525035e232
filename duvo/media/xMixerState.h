#pragma once
// The mixer's one module-level state record and the steps its parts share.
// Internal to the mixer.

#include <cstdint>
#include <memory>

#include "duvo/media/JSound.h"
#include "duvo/media/decoders/ImaStepTable.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/TsSound.h"
#include "duvo/media/decoders/XmpSound.h"
#include "plat/waveout.h"

constexpr int kMixerChannels = 4;
constexpr int kMixerQueueSize = 64;
constexpr int kMixerBuffers = 64;
constexpr int kMixerBufferSamples = 1024;
constexpr int kMixerBufferBytes = 2048;
constexpr int kMixerDecodeSamples = 1160;
constexpr uint32_t kMixerBufferMs = 46;

struct xMixerChannel {
  int16_t volume = 256;
  int16_t queued = 0;
  int16_t target = 256;
  int16_t step = 256;
  const uint8_t* data = nullptr;  // start of the current sound's encoded data
  JSound* current = nullptr;
  uint32_t position = 0;
  uint32_t length = 0;
  int16_t decode[kMixerDecodeSamples] = {};
  int16_t consumed = 0;
  int16_t decoded = 0;
  SoundFormatBlock format;
  int32_t samplesLeft = 0;
  TsChannelState ts;
  XmpChannelState xmp;
  JSound* queue[kMixerQueueSize] = {};
};

struct xMixerState {
  plat::HWAVEOUT device = nullptr;
  int16_t deviceId = -1;
  int16_t format = 0;
  plat::WAVEHDR headers[kMixerBuffers];
  uint8_t* blocks[kMixerBuffers] = {};
  int16_t head = 0;
  int16_t write = 0;
  int16_t lead = 2;
  uint32_t msPerBuffer = kMixerBufferMs;
  uint32_t nextPump = 0;
  uint32_t askedLead = 0;
  bool stopped = false;
  bool paused = false;
  bool restartPending = false;
  uint32_t pauseTime = 0;
  uint32_t now = 0;
  std::unique_ptr<ImaStepTable> imaTable;
  xMixerChannel channels[kMixerChannels];
};

xMixerState& xMixerGlobals();

// Channel steps (xMixerChannels.cpp).
int xMixerDecodeStep(xMixerChannel& channel);
void xMixerRemoveSound(xMixerChannel& channel, int index);
void xMixerFlushChannel(xMixerChannel& channel);
// Parses `sound` for the channel; returns the length in samples (0 unknown).
int32_t xMixerParseSound(xMixerChannel* channel, const JSound& sound);

// Mixing steps (xMixerMix.cpp).
void xMixerWriteBuffers(int16_t target);
void xMixerUpdateSoundTimes(int16_t buffer);
