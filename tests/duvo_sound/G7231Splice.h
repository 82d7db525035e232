#pragma once
// The test tool that makes G.723.1 streams ffmpeg's encoder never writes:
// silence descriptor (SID) and untransmitted frames spliced between speech
// frames, speech frames whose pitch lag or gain code is damaged, and a
// speech frame of no excitation. Frames are packed as the recommendation
// packs them, bits least significant first.

#include <cstdint>
#include <vector>

#include "tools/soundpack/SoundPacker.h"

namespace g7231splice {

using Frame = soundpack::Bytes;

// Splits a raw stream into frames by their type bits (24, 20, 4 or 1 bytes,
// as ffmpeg's raw G.723.1 format frames them); a cut last frame is dropped.
std::vector<Frame> framesOf(const soundpack::Bytes& stream);
soundpack::Bytes join(const std::vector<Frame>& frames);

// A SID frame: type 2, the three LSP indices (band 2 in the low byte), the
// 6-bit gain code.
Frame silenceDescriptor(uint32_t lspIndex, int gainCode);
Frame untransmitted();

// A 6.3 kbit/s speech frame that decodes to silence and leaves the LSPs at
// their long-term mean: LSP indices 0, gain row 0 (all taps 0) and pulse
// position codes beyond their tables (no pulses).
Frame silentSpeech();

// The frame with bits `first` ... `first + count - 1` set to `value`.
Frame withBits(Frame frame, int first, int count, uint32_t value);
// Pitch lag code 124 ... 127 (forbidden) in half 0 or 1 of the frame.
Frame withForbiddenLag(const Frame& frame, int half, int code);
// Gain code 4088 + over (over 0 ... 7) in a subframe: beyond either gain
// table (4080 codes of 170 rows; for lags below 58, whose top bit marks
// the pulse train, 2040 codes of 85 rows in the low 11 bits).
Frame withGainBeyondTable(const Frame& frame, int subframe, int over);
// The frame with its three LSP indices replaced.
Frame withLspIndex(const Frame& frame, uint32_t lspIndex);

// Speech frames with SIDs, untransmitted frames and damaged frames spliced in
// at random (seeded): every silence starts with a SID, a silence holds
// untransmitted frames, further SIDs and damaged frames, and at most two
// damaged frames follow each other in speech. The first frame is speech.
std::vector<Frame> spliceAtRandom(const std::vector<Frame>& speech, uint32_t seed);

}  // namespace g7231splice
