/*
 * Reads a sound's 10-byte header and turns its speech frames into 22050 Hz samples. A channel is
 * first reset by xTsStartSound; xDecodeTsFrame then decodes 240 samples at a time and passes them
 * to xTsResample, which interpolates and smooths them. Phase, previous input and filter history
 * stay in the channel state between frames, so a sound's frames must be decoded in order.
 */
#include "duvo/media/decoders/TsSound.h"

namespace {

struct TsTables {
  int32_t t1[441];
  int32_t t2[441];
  G7231State initial;
  bool built = false;
};
TsTables tsTables;

int32_t saturate16(int32_t v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : v); }

uint32_t readBe32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

}  // namespace

void xTsSetup() {
  if (tsTables.built) return;
  for (int p = 0; p < 441; ++p) {
    // Weight of the newer input at p/441 of the way between two inputs, in units of 1/32768;
    // adding 220 rounds to nearest. For p = 160 it is 11889, which leaves 20879 for the older
    // input.
    tsTables.t1[p] = (220 + 32768 * p) / 441;
    tsTables.t2[p] = 32768 - tsTables.t1[p];
  }
  G7231Decoder::reset(tsTables.initial);
  tsTables.built = true;
}

int32_t xParseTs(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (size < 10) return 0;
  uint32_t samples = readBe32(data + 2);
  uint32_t dataLength = readBe32(data + 6);
  // The stated frame data is cut to the bytes present; a frame gives at most
  // 662 samples and the shortest frame is one byte, which bounds the count.
  if (dataLength > size - 10) dataLength = size - 10;
  const uint64_t most = uint64_t(dataLength) * kTsMaxFrameSamples;
  if (samples > most) samples = uint32_t(most);
  if (samples > 0x7FFFFFFF) samples = 0x7FFFFFFF;
  if (samples == 0) return 0;
  info.length = int32_t(samples);
  info.format.formatTag = kSoundFormatTs;
  info.format.channels = 1;
  info.format.samplesPerSecond = 22050;
  info.format.blockAlign = 24;
  info.format.bitsPerSample = 16;
  info.dataOffset = 10;
  info.dataLength = dataLength;
  return info.length;
}

void xTsStartSound(TsChannelState& state) {
  xTsSetup();
  state.phase = 0;
  state.previous = 0;
  state.history[0] = state.history[1] = state.history[2] = 0;
  state.speech = tsTables.initial;
}

uint32_t xTsFrameBytes(uint8_t firstByte) { return G7231Decoder::frameBytes(firstByte); }

int xTsResample(TsChannelState& state, const int16_t in[kG7231FrameSamples], int16_t out[kTsMaxFrameSamples]) {
  xTsSetup();
  uint32_t p = state.phase;
  // A phase from outside the table's range (never made here) restarts it.
  if (p >= 441) p = 0;
  int32_t prev = state.previous;
  int32_t a = state.history[0], b = state.history[1], c = state.history[2];
  int produced = 0;
  for (int i = 0; i < kG7231FrameSamples; ++i) {
    const int32_t cur = saturate16((int32_t(in[i]) * -23036) >> 15);
    while (p < 441) {
      const int32_t y = (tsTables.t1[p] * cur + tsTables.t2[p] * prev) >> 15;
      // The four weights add up to 32766, so smoothing keeps the level almost unchanged.
      const int32_t value = ((b + c) * 11383 + (a + y) * 5000) >> 15;
      a = b;
      b = c;
      c = y;
      if (produced < kTsMaxFrameSamples) out[produced++] = int16_t(saturate16(value));
      // An output step is 160/441 of an input step, the same ratio as 8000/22050. From phase 0 the
      // first input gives outputs at 0, 160 and 320, and 480 - 441 = 39 carries over to the next
      // input.
      p += 160;
    }
    p -= 441;
    prev = cur;
  }
  state.phase = p;
  state.previous = prev;
  state.history[0] = a;
  state.history[1] = b;
  state.history[2] = c;
  return produced;
}

int xDecodeTsFrame(TsChannelState& state, const uint8_t* frame, uint32_t bytes, int16_t out[kTsMaxFrameSamples]) {
  int16_t speech[kG7231FrameSamples];
  G7231Decoder::decodeFrame(state.speech, frame, bytes, speech);
  return xTsResample(state, speech, out);
}
