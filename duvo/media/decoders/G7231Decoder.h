#pragma once
// G.723.1 speech decoding as the "TS" sounds need it: 6.3 kbit/s speech
// frames, silence descriptor (SID) and untransmitted frames with comfort
// noise, and concealment of frames that cannot be decoded. The arithmetic is
// the recommendation's saturating 16/32-bit fixed point (G7231BasicOps.h), so
// that the output is the recommendation's, sample for sample, with the
// postfilter switched off.
//
// The whole decoder state is the plain record G7231State: every mixer channel
// keeps its own, so sounds on different channels decode independently.
//
// Naming: the public record and class carry the G7231 prefix; the decoder's
// inner steps live in namespace g7231, one step per file
// (G7231Frame, G7231Lsp, G7231Excitation, G7231Concealment,
// G7231ComfortNoise), and its tables in table-only files (G7231*Table*).
//
// Where this decoder departs from the recommendation's decoder, on purpose:
// - The postfilter is off: the synthesis filter output is doubled instead,
//   as the recommendation does when the postfilter is switched off.
// - 5.3 kbit/s frames (type 1) are not decoded: they are handled as frames
//   that cannot be decoded (concealed after speech, comfort noise after
//   silence). The game's sounds hold 6.3 kbit/s, SID and untransmitted frames.
// - A frame cut short reads zeros for its missing bytes and never beyond.
// - The comfort noise's LSPs start at the long-term mean, as the previous
//   LSPs do, so silence at the start of a sound has a defined filter.
// - LSP frequencies outside 0 ... pi (only made by hostile frames) fold back
//   into the cosine table instead of indexing outside it.

#include <cstdint>

enum : int { kG7231FrameSamples = 240, kG7231PitchMax = 145, kG7231LpcOrder = 10 };

// What the previous frame was; the comfort noise and the handling of bad
// frames depend on it.
enum class G7231FrameKind : int16_t { Speech = 0, SilenceDescriptor = 1, Untransmitted = 2 };

struct G7231State {
  // Speech.
  int16_t prevLsp[kG7231LpcOrder];            // quantised LSPs of the last frame, Q15 of pi
  int16_t prevExcitation[kG7231PitchMax];     // the last excitation samples, oldest first
  int16_t synthesisMemory[kG7231LpcOrder];    // the last synthesis outputs, newest last
  int16_t postfilterGain;                     // 4096 after reset; the postfilter is off
  // Concealment of frames that cannot be decoded.
  int16_t erasedFrames;         // bad frames in a row, at most 3
  int16_t interpolationIndex;   // pitch period of the last good frame, 0 when unvoiced
  int16_t interpolationGain;    // noise amplitude for unvoiced concealment
  int16_t erasureSeed;          // random generator of unvoiced concealment
  int16_t speechEnergy;         // excitation energy of the last good frame ...
  int16_t speechEnergyShift;    // ... and the scaling it was measured at
  // Comfort noise.
  G7231FrameKind pastFrame;
  int16_t currentGain;          // smoothed noise gain
  int16_t sidGain;              // gain of the last silence descriptor
  int16_t noiseSeed;            // random generator of the comfort noise
  int16_t sidLsp[kG7231LpcOrder];
};

class G7231Decoder {
 public:
  // The state a new sound starts from: cleared, the previous LSPs (and the
  // comfort noise's) at their long-term mean, postfilter gain 4096, noise
  // seed 12345, previous frame speech (of no energy).
  static void reset(G7231State& state);

  // The length of a frame by its type (the first byte's low two bits): 24
  // bytes for speech at either rate, 4 for a SID, 1 for an untransmitted frame.
  static uint32_t frameBytes(uint8_t firstByte);

  // One 30 ms frame: `bytes` bytes in (a shorter frame than its type has
  // reads zeros for the rest), 240 samples at 8000 Hz out; `state` moves on.
  static void decodeFrame(G7231State& state, const uint8_t* frame, uint32_t bytes,
                          int16_t out[kG7231FrameSamples]);
};
