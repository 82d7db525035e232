#include "duvo/media/decoders/G7231Decoder.h"

#include <cstring>

#include "duvo/media/decoders/G7231BasicOps.h"
#include "duvo/media/decoders/G7231ComfortNoise.h"
#include "duvo/media/decoders/G7231Concealment.h"
#include "duvo/media/decoders/G7231Excitation.h"
#include "duvo/media/decoders/G7231Frame.h"
#include "duvo/media/decoders/G7231GainTables.h"
#include "duvo/media/decoders/G7231Lsp.h"
#include "duvo/media/decoders/G7231LspTables.h"

using namespace g7231;

namespace {

enum : int { kMostErasures = 3, kNoiseSeed = 12345 };

// The excitation of a good speech frame, subframe by subframe after the past
// excitation: the fixed codebook doubled plus the pitch prediction.
void speechExcitation(const FrameParameters& frame, int16_t excitation[kPitchMax + kFrameLength]) {
  for (int k = 0; k < kSubframes; ++k) {
    const SubframeParameters& sub = frame.subframe[k];
    const int openLoopLag = frame.openLoopLag[k >> 1];
    int16_t* at = excitation + kPitchMax + k * kSubframeLength;
    int16_t pulses[kSubframeLength];
    int16_t pitch[kSubframeLength];
    fixedContribution(sub, k, openLoopLag, pulses);
    adaptiveContribution(at, openLoopLag + sub.lagCode - 1, pitchTaps(openLoopLag, sub.adaptiveGain), pitch);
    for (int i = 0; i < kSubframeLength; ++i) at[i] = add(shiftLeft(pulses[i], 1), pitch[i]);
  }
}

// A speech frame, or a frame lost after speech. Leaves the frame's
// excitation in `input` and its subframe filters in `filters`.
void decodeSpeech(G7231State& state, const FrameParameters& frame, bool lost, LpcFilter filters[kSubframes],
                  int16_t input[kFrameLength]) {
  if (!lost)
    state.erasedFrames = 0;
  else if (state.erasedFrames < kMostErasures)
    ++state.erasedFrames;

  int16_t lsp[kLpcOrder];
  decodeLsp(frame.lspIndex, state.prevLsp, lost, lsp);
  interpolateLsp(lsp, state.prevLsp, filters);
  std::memcpy(state.prevLsp, lsp, sizeof lsp);

  if (state.erasedFrames == 0) {
    int16_t excitation[kPitchMax + kFrameLength];
    std::memcpy(excitation, state.prevExcitation, sizeof state.prevExcitation);
    state.interpolationGain = kFixedCodebookGain[(frame.subframe[2].amplitude + frame.subframe[3].amplitude) >> 1];
    speechExcitation(frame, excitation);
    const Voicing voicing = measureVoicing(excitation, frame.openLoopLag[1]);
    state.interpolationIndex = voicing.period;
    state.speechEnergy = voicing.energy;
    state.speechEnergyShift = voicing.shift;
    std::memcpy(input, excitation + kPitchMax, kFrameLength * sizeof input[0]);
    std::memcpy(state.prevExcitation, excitation + kFrameLength, sizeof state.prevExcitation);
  } else {
    state.interpolationGain = multRound(state.interpolationGain, 0x6000);
    if (state.erasedFrames == kMostErasures) {
      // Too many lost in a row: silence, and nothing left to repeat.
      std::memset(input, 0, kFrameLength * sizeof input[0]);
      std::memset(state.prevExcitation, 0, sizeof state.prevExcitation);
    } else {
      regenerateExcitation(state.prevExcitation, state.interpolationIndex, state.interpolationGain,
                           state.erasureSeed, input);
      std::memcpy(state.prevExcitation, input + kFrameLength - kPitchMax, sizeof state.prevExcitation);
    }
  }
  state.noiseSeed = kNoiseSeed;
}

// A silence descriptor, an untransmitted frame, or a frame lost in silence.
void decodeSilence(G7231State& state, const FrameParameters& frame, bool descriptor, LpcFilter filters[kSubframes],
                   int16_t input[kFrameLength]) {
  const bool afterSpeech = state.pastFrame == G7231FrameKind::Speech;
  if (descriptor) {
    state.sidGain = sidGainOfCode(frame.sidGainCode);
    decodeLsp(frame.lspIndex, state.prevLsp, false, state.sidLsp);
  } else if (afterSpeech) {
    state.sidGain = estimatedSidGain(state.speechEnergy, state.speechEnergyShift);
  }
  if (afterSpeech)
    state.currentGain = state.sidGain;
  else
    state.currentGain = int16_t((state.currentGain * 7 + state.sidGain) >> 3);

  comfortNoiseExcitation(state.currentGain, state.prevExcitation, state.noiseSeed, input);
  std::memcpy(state.prevExcitation, input + kFrameLength - kPitchMax, sizeof state.prevExcitation);
  interpolateLsp(state.sidLsp, state.prevLsp, filters);
  std::memcpy(state.prevLsp, state.sidLsp, sizeof state.sidLsp);
}

// The synthesis filter over the frame, then doubled: the output at full
// scale as the recommendation gives it with the postfilter off.
void synthesise(G7231State& state, const LpcFilter filters[kSubframes], const int16_t input[kFrameLength],
                int16_t out[kG7231FrameSamples]) {
  int16_t history[kLpcOrder + kFrameLength];
  std::memcpy(history, state.synthesisMemory, sizeof state.synthesisMemory);
  int16_t* y = history + kLpcOrder;
  // Each output waits on the one before it; only that newest term is left on
  // the chain, the older nine summed beside it. The two newest outputs stay
  // in registers: read back from memory, the one before last would wait on
  // its own store and become the longer chain. Integer sums in any order are
  // the same sums.
  int32_t last = y[-1], beforeLast = y[-2];
  for (int k = 0; k < kSubframes; ++k) {
    const int16_t* a = filters[k];
    for (int i = k * kSubframeLength; i < (k + 1) * kSubframeLength; ++i) {
      int64_t older = int64_t(int32_t(a[1]) * beforeLast);
      for (int j = 2; j < kLpcOrder; ++j) older += int32_t(a[j]) * y[i - 1 - j];
      // x / 2 - feedback in Q13 over 2: half scale, as the filter memory
      // keeps it. All but the newest term's product is summed before it
      // arrives, so the chain is a multiply, a subtract and a shift.
      const int64_t beside = (int64_t(input[i]) << 13) - 2 * older + 0x2000;
      const int64_t rounded = (beside - int64_t(2 * int32_t(a[0])) * last) >> 14;
      // Clipping is rare: a predicted branch keeps it off the chain, where
      // two conditional moves would sit on it.
      const int16_t out = __builtin_expect(rounded == int16_t(rounded), 1) ? int16_t(rounded) : saturate16(rounded);
      y[i] = out;
      beforeLast = last;
      last = out;
    }
  }
  std::memcpy(state.synthesisMemory, history + kFrameLength, sizeof state.synthesisMemory);
  for (int i = 0; i < kFrameLength; ++i) out[i] = shiftLeft(y[i], 1);
}

}  // namespace

void G7231Decoder::reset(G7231State& state) {
  std::memset(&state, 0, sizeof state);
  std::memcpy(state.prevLsp, kLspDc, sizeof state.prevLsp);
  std::memcpy(state.sidLsp, kLspDc, sizeof state.sidLsp);
  state.postfilterGain = 4096;
  state.noiseSeed = kNoiseSeed;
  state.pastFrame = G7231FrameKind::Speech;
}

uint32_t G7231Decoder::frameBytes(uint8_t firstByte) {
  static const uint32_t kBytes[4] = {24, 24, 4, 1};
  return kBytes[firstByte & 3];
}

void G7231Decoder::decodeFrame(G7231State& state, const uint8_t* frame, uint32_t bytes,
                               int16_t out[kG7231FrameSamples]) {
  FrameParameters parameters;
  const bool good = unpackFrame(frame, bytes, parameters);
  LpcFilter filters[kSubframes];
  int16_t input[kFrameLength];
  G7231FrameKind kind;
  if (good && parameters.type == FrameType::Speech) {
    kind = G7231FrameKind::Speech;
    decodeSpeech(state, parameters, false, filters, input);
  } else if (!good && state.pastFrame == G7231FrameKind::Speech) {
    kind = G7231FrameKind::Speech;
    decodeSpeech(state, parameters, true, filters, input);
  } else {
    const bool descriptor = good && parameters.type == FrameType::SilenceDescriptor;
    kind = descriptor ? G7231FrameKind::SilenceDescriptor : G7231FrameKind::Untransmitted;
    decodeSilence(state, parameters, descriptor, filters, input);
  }
  state.pastFrame = kind;
  synthesise(state, filters, input, out);
}
