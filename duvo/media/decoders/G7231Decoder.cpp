// Derived from the G.723.1 decoder of FFmpeg (libavcodec/g723_1dec.c,
// g723_1.c, g723_1.h; Copyright (c) 2006 Benjamin Larsson, Copyright (c) 2010
// Mohamed Naufal Basheer). Like that code, this file is free software: you can
// redistribute it and/or modify it under the terms of the GNU Lesser General
// Public License as published by the Free Software Foundation, version 2.1 or
// (at your option) any later version; see COPYING.LGPL-2.1 in this folder.
// It is distributed WITHOUT ANY WARRANTY.

#include "duvo/media/decoders/G7231Decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "duvo/media/decoders/G7231Tables.h"

// Fixed-point G.723.1 decoding: every product and sum below saturates or
// wraps as the recommendation's basic operators do.

namespace {

using namespace g7231;

constexpr int kSubframes = 4;
constexpr int kSubframeLen = 60;
constexpr int kFrameLen = 240;
constexpr int kLpc = kG7231LpcOrder;
constexpr int kPitchMin = 18;
constexpr int kPitchMax = kG7231PitchMax;
constexpr int kPitchOrder = 5;
constexpr int kGridSize = 2;
constexpr int kPulseMax = 6;
constexpr int kGainLevels = 24;
constexpr int kCngSeed = 12345;

enum FrameType { kActive = 0, kSid = 1, kUntransmitted = 2 };

const int16_t kDcLsp[kLpc] = {0x0c3b, 0x1271, 0x1e0a, 0x2a36, 0x3630, 0x406f, 0x4d28, 0x56f4, 0x638c, 0x6c46};
const int kPulses[4] = {6, 5, 6, 5};
const int32_t kMaxPos[4] = {593775, 142506, 593775, 142506};
const int kCngAdaptiveLag[4] = {1, 0, 1, 3};
const int kCngFilter = 273;
const int kCngSegments[3] = {2048, 18432, 231233};

int32_t clip32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v)); }
int16_t clip16(int32_t v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }
int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int32_t satAdd(int32_t a, int32_t b) { return clip32(int64_t(a) + b); }
int32_t satDoubleAdd(int32_t a, int32_t b) { return satAdd(a, satAdd(b, b)); }
int log2Floor(uint32_t v) {
  int n = 0;
  while (v >>= 1) ++n;
  return n;
}
uint32_t isqrt(uint32_t v) {
  uint32_t root = uint32_t(std::sqrt(double(v)));
  while (uint64_t(root) * root > v) --root;
  while (uint64_t(root + 1) * (root + 1) <= v) ++root;
  return root;
}
// sqrt(val / 2), even.
int16_t squareRoot(uint32_t v) { return int16_t((isqrt(v << 1) >> 1) & ~1u); }
// Sum of products kept in 32 bits (it wraps as the reference's does).
int32_t rawDot(const int16_t* a, const int16_t* b, int n) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += int32_t(a[i]) * b[i];
  return int32_t(uint32_t(uint64_t(sum)));
}
int32_t dot(const int16_t* a, const int16_t* b, int n) {
  const int32_t sum = rawDot(a, b, n);
  return satAdd(sum, sum);
}
// 2ab / 2^16 for a 32-bit a and a 16-bit b.
int32_t mull2(int32_t a, int16_t b) { return ((a >> 16) * b * 2) + (((a & 0xffff) * b) >> 15); }

void weightedSum(int16_t* out, const int16_t* a, const int16_t* b, int wa, int wb, int rounder, int shift, int n) {
  for (int i = 0; i < n; ++i) out[i] = clip16((a[i] * wa + b[i] * wb + rounder) >> shift);
}

// Bits least significant first; past the frame's bytes every bit is zero.
class LsbBits {
 public:
  LsbBits(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  int read(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      const uint32_t byte = position_ >> 3;
      if (byte < size_) value |= ((data_[byte] >> (position_ & 7)) & 1) << i;
    }
    return value;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

struct Subframe {
  int adCbLag = 0, adCbGain = 0, diracTrain = 0, pulseSign = 0, gridIndex = 0, ampIndex = 0;
  int32_t pulsePos = 0;
};

struct Frame {
  int type = kActive;
  uint8_t lspIndex[3] = {};
  int pitchLag[2] = {};
  Subframe sub[kSubframes];
};

// False for a frame to conceal: a forbidden pitch or gain code, or a
// 5.3 kbit/s frame (the game stores only 6.3 kbit/s speech; no such path).
bool unpack(const uint8_t* data, uint32_t size, Frame& f) {
  LsbBits bits(data, size);
  const int info = bits.read(2);
  if (info == 3) {
    f.type = kUntransmitted;
    return true;
  }
  f.lspIndex[2] = uint8_t(bits.read(8));
  f.lspIndex[1] = uint8_t(bits.read(8));
  f.lspIndex[0] = uint8_t(bits.read(8));
  if (info == 2) {
    f.type = kSid;
    f.sub[0].ampIndex = bits.read(6);
    return true;
  }
  f.type = kActive;
  if (info == 1) return false;
  f.pitchLag[0] = bits.read(7);
  if (f.pitchLag[0] > 123) return false;
  f.pitchLag[0] += kPitchMin;
  f.sub[1].adCbLag = bits.read(2);
  f.pitchLag[1] = bits.read(7);
  if (f.pitchLag[1] > 123) return false;
  f.pitchLag[1] += kPitchMin;
  f.sub[3].adCbLag = bits.read(2);
  f.sub[0].adCbLag = 1;
  f.sub[2].adCbLag = 1;
  for (int i = 0; i < kSubframes; ++i) {
    int temp = bits.read(12);
    int length = 170;
    f.sub[i].diracTrain = 0;
    if (f.pitchLag[i >> 1] < kSubframeLen - 2) {
      f.sub[i].diracTrain = temp >> 11;
      temp &= 0x7FF;
      length = 85;
    }
    f.sub[i].adCbGain = temp / kGainLevels;
    if (f.sub[i].adCbGain >= length) return false;
    f.sub[i].ampIndex = temp - f.sub[i].adCbGain * kGainLevels;
  }
  for (int i = 0; i < kSubframes; ++i) f.sub[i].gridIndex = bits.read(1);
  bits.read(1);  // reserved
  int temp = bits.read(13);
  int pos0 = temp / 810;
  temp -= pos0 * 810;
  int pos1 = temp / 90;
  temp -= pos1 * 90;
  int pos2 = temp / 9;
  int pos3 = temp - pos2 * 9;
  f.sub[0].pulsePos = (pos0 << 16) + bits.read(16);
  f.sub[1].pulsePos = (pos1 << 14) + bits.read(14);
  f.sub[2].pulsePos = (pos2 << 16) + bits.read(16);
  f.sub[3].pulsePos = (pos3 << 14) + bits.read(14);
  f.sub[0].pulseSign = bits.read(6);
  f.sub[1].pulseSign = bits.read(5);
  f.sub[2].pulseSign = bits.read(6);
  f.sub[3].pulseSign = bits.read(5);
  return true;
}

void inverseQuant(int16_t* cur, const int16_t* prev, uint8_t* index, bool bad) {
  int minDist = 0x100, pred = 12288;
  if (bad) {
    minDist = 0x200;
    pred = 23552;
    index[0] = index[1] = index[2] = 0;
  }
  for (int i = 0; i < 3; ++i) cur[i] = kLspBand0[index[0] * 3 + i];
  for (int i = 0; i < 3; ++i) cur[3 + i] = kLspBand1[index[1] * 3 + i];
  for (int i = 0; i < 4; ++i) cur[6 + i] = kLspBand2[index[2] * 4 + i];
  for (int i = 0; i < kLpc; ++i) cur[i] = int16_t(cur[i] + kDcLsp[i] + (((prev[i] - kDcLsp[i]) * pred + (1 << 14)) >> 15));
  bool stable = true;
  for (int pass = 0; pass < kLpc; ++pass) {
    if (cur[0] < 0x180) cur[0] = 0x180;
    if (cur[kLpc - 1] > 0x7e00) cur[kLpc - 1] = 0x7e00;
    for (int j = 1; j < kLpc; ++j) {
      int temp = minDist + cur[j - 1] - cur[j];
      if (temp > 0) {
        temp >>= 1;
        cur[j - 1] = int16_t(cur[j - 1] - temp);
        cur[j] = int16_t(cur[j] + temp);
      }
    }
    stable = true;
    for (int j = 1; j < kLpc; ++j)
      if (cur[j - 1] + minDist - cur[j] - 4 > 0) {
        stable = false;
        break;
      }
    if (stable) break;
  }
  if (!stable) std::memcpy(cur, prev, kLpc * sizeof *cur);
}

void lspToLpc(int16_t* lpc) {
  int32_t f1[kLpc / 2 + 1], f2[kLpc / 2 + 1];
  for (int j = 0; j < kLpc; ++j) {
    const int index = (lpc[j] >> 7) & 0x1FF;
    const int offset = lpc[j] & 0x7f;
    const int32_t temp1 = int32_t(kCosine[index]) * 65536;
    const int32_t temp2 = (kCosine[index + 1] - kCosine[index]) * (((offset << 8) + 0x80) << 1);
    lpc[j] = int16_t(-(satDoubleAdd(1 << 15, temp1 + temp2) >> 16));
  }
  f1[0] = 1 << 28;
  f1[1] = (lpc[0] + lpc[2]) * (1 << 14);
  f1[2] = lpc[0] * lpc[2] + (2 << 28);
  f2[0] = 1 << 28;
  f2[1] = (lpc[1] + lpc[3]) * (1 << 14);
  f2[2] = lpc[1] * lpc[3] + (2 << 28);
  for (int i = 2; i < kLpc / 2; ++i) {
    f1[i + 1] = clip32(int64_t(f1[i - 1]) + mull2(f1[i], lpc[2 * i]));
    f2[i + 1] = clip32(int64_t(f2[i - 1]) + mull2(f2[i], lpc[2 * i + 1]));
    for (int j = i; j >= 2; --j) {
      f1[j] = wrap32(int64_t(mull2(f1[j - 1], lpc[2 * i])) + (f1[j] >> 1) + (f1[j - 2] >> 1));
      f2[j] = wrap32(int64_t(mull2(f2[j - 1], lpc[2 * i + 1])) + (f2[j] >> 1) + (f2[j - 2] >> 1));
    }
    f1[0] >>= 1;
    f2[0] >>= 1;
    f1[1] = ((lpc[2 * i] * 65536 >> i) + f1[1]) >> 1;
    f2[1] = ((lpc[2 * i + 1] * 65536 >> i) + f2[1]) >> 1;
  }
  for (int i = 0; i < kLpc / 2; ++i) {
    const int64_t ff1 = int64_t(f1[i + 1]) + f1[i];
    const int64_t ff2 = int64_t(f2[i + 1]) - f2[i];
    lpc[i] = int16_t(clip32((ff1 + ff2) * 8 + (1 << 15)) >> 16);
    lpc[kLpc - i - 1] = int16_t(clip32((ff1 - ff2) * 8 + (1 << 15)) >> 16);
  }
}

void lspInterpolate(int16_t* lpc, const int16_t* cur, const int16_t* prev) {
  weightedSum(lpc, cur, prev, 4096, 12288, 1 << 13, 14, kLpc);
  weightedSum(lpc + kLpc, cur, prev, 8192, 8192, 1 << 13, 14, kLpc);
  weightedSum(lpc + 2 * kLpc, cur, prev, 12288, 4096, 1 << 13, 14, kLpc);
  std::memcpy(lpc + 3 * kLpc, cur, kLpc * sizeof *lpc);
  for (int i = 0; i < kSubframes; ++i) lspToLpc(lpc + i * kLpc);
}

void residual(int16_t* out, const int16_t* prevExcitation, int lag) {
  int offset = kPitchMax - kPitchOrder / 2 - lag;
  out[0] = prevExcitation[offset];
  out[1] = prevExcitation[offset + 1];
  offset += 2;
  for (int i = 2; i < kSubframeLen + kPitchOrder - 1; ++i) out[i] = prevExcitation[offset + (i - 2) % lag];
}

void diracTrain(int16_t* buf, int pitchLag) {
  int16_t vector[kSubframeLen];
  std::memcpy(vector, buf, sizeof vector);
  for (int i = pitchLag; i < kSubframeLen; i += pitchLag)
    for (int j = 0; j < kSubframeLen - i; ++j) buf[i + j] = int16_t(buf[i + j] + vector[j]);
}

void adaptiveExcitation(int16_t* vector, const int16_t* prevExcitation, int pitchLag, const Subframe& sub) {
  int16_t res[kSubframeLen + kPitchOrder - 1];
  residual(res, prevExcitation, pitchLag + sub.adCbLag - 1);
  const int16_t* gains = pitchLag < kSubframeLen - 2 ? kAdaptiveGain85 : kAdaptiveGain170;
  gains += sub.adCbGain * 20;
  for (int i = 0; i < kSubframeLen; ++i) {
    const int32_t sum = rawDot(res + i, gains, kPitchOrder);
    vector[i] = int16_t(satDoubleAdd(1 << 15, satAdd(sum, sum)) >> 16);
  }
}

void fixedExcitation(int16_t* vector, const Subframe& sub, int pitchLag, int index) {
  std::memset(vector, 0, kSubframeLen * sizeof *vector);
  if (sub.pulsePos >= kMaxPos[index]) return;
  int j = kPulseMax - kPulses[index];
  int32_t temp = sub.pulsePos;
  for (int i = 0; i < kSubframeLen / kGridSize; ++i) {
    temp -= kCombinatorial[j * 30 + i];
    if (temp >= 0) continue;
    temp += kCombinatorial[j++ * 30 + i];
    const int16_t gain = kFixedGain[sub.ampIndex];
    vector[sub.gridIndex + kGridSize * i] = (sub.pulseSign & (1 << (kPulseMax - j))) ? int16_t(-gain) : gain;
    if (j == kPulseMax) break;
  }
  if (sub.diracTrain == 1) diracTrain(vector, pitchLag);
}

int autocorrMaxBackward(const int16_t* buf, int32_t* ccrMax, int pitchLag, int length) {
  if (pitchLag > kPitchMax - 3) pitchLag = kPitchMax - 3;
  int lag = 0;
  for (int i = pitchLag - 3; i <= pitchLag + 3; ++i) {
    const int32_t ccr = dot(buf, buf - i, length);
    if (ccr > *ccrMax) {
      *ccrMax = ccr;
      lag = i;
    }
  }
  return lag;
}

int scaleVector(int16_t* dst, const int16_t* vector, int length) {
  int max = 0;
  for (int i = 0; i < length; ++i) max |= std::abs(int(vector[i]));
  int bits = 14 - log2Floor(uint32_t(max));
  if (bits < 0) bits = 0;
  for (int i = 0; i < length; ++i) dst[i] = int16_t((vector[i] * (1 << bits)) >> 3);
  return bits - 3;
}

// Pitch lag of the last good frame, for concealing erased ones; also leaves
// the frame's energy and scale for the comfort noise.
int interpolationIndex(const int16_t* excitation, int pitchLag, int16_t* excitationEnergy, int16_t* scale) {
  int16_t scaled[kFrameLen + kPitchMax];
  *scale = int16_t(scaleVector(scaled, excitation, kFrameLen + kPitchMax));
  const int16_t* buf = scaled + kPitchMax + 2 * kSubframeLen;
  int32_t ccr = 0;
  const int index = autocorrMaxBackward(buf, &ccr, pitchLag, kSubframeLen * 2);
  ccr = satAdd(ccr, 1 << 15) >> 16;
  const int32_t target = dot(buf, buf, kSubframeLen * 2);
  *excitationEnergy = int16_t(satAdd(target, 1 << 15) >> 16);
  if (ccr <= 0) return 0;
  int32_t best = dot(buf - index, buf - index, kSubframeLen * 2);
  best = satAdd(best, 1 << 15) >> 16;
  const int32_t temp = best * *excitationEnergy >> 3;
  return temp < ccr * ccr ? index : 0;
}

void residualInterpolation(const int16_t* excitation, int16_t* out, int lag, int gain, int16_t* seed) {
  if (lag) {
    const int16_t* vector = excitation + kPitchMax;
    for (int i = 0; i < lag; ++i) out[i] = int16_t(vector[i - lag] * 3 >> 2);
    for (int i = lag; i < kFrameLen; ++i) out[i] = out[i - lag];
  } else {
    for (int i = 0; i < kFrameLen; ++i) {
      *seed = int16_t(*seed * 521 + 259);
      out[i] = int16_t(gain * *seed >> 15);
    }
  }
}

int sidGainToLspIndex(int gain) {
  if (gain < 0x10) return gain << 6;
  if (gain < 0x20) return (gain - 8) << 7;
  return (gain - 20) << 8;
}

int cngRandom(int* state, int base) {
  *state = (*state * 521 + 259) & 0xFFFF;
  return (*state & 0x7FFF) * base >> 15;
}

int estimateSidGain(const G7231State& s) {
  int shift = 16 - s.currentGain * 2;
  int32_t t;
  if (shift > 0) {
    if (s.sidGain == 0) t = 0;
    else if (shift >= 31 || (int32_t)((uint32_t)s.sidGain << shift) >> shift != s.sidGain)
      t = s.sidGain < 0 ? INT32_MIN : INT32_MAX;
    else
      t = s.sidGain * (1 << shift);
  } else if (shift < -31) {
    t = s.sidGain < 0 ? -1 : 0;
  } else {
    t = s.sidGain >> -shift;
  }
  const int32_t x = clip32(t * int64_t(kCngFilter) >> 16);
  if (x >= kCngSegments[2]) return 0x3F;
  int seg;
  if (x >= kCngSegments[1]) {
    shift = 4;
    seg = 3;
  } else {
    shift = 3;
    seg = x >= kCngSegments[0];
  }
  const int seg2 = seg < 3 ? seg : 3;
  int val = 1 << shift;
  int valAdd = val >> 1;
  for (int i = 0; i < shift; ++i) {
    t = seg * 32 + (val << seg2);
    t *= t;
    if (x >= t) val += valAdd;
    else val -= valAdd;
    valAdd >>= 1;
  }
  t = seg * 32 + (val << seg2);
  const int32_t y = t * t - x;
  if (y <= 0) {
    t = seg * 32 + ((val + 1) << seg2);
    t = t * t - x;
    val = (seg2 - 1) * 16 + val;
    if (t >= y) val++;
  } else {
    t = seg * 32 + ((val - 1) << seg2);
    t = t * t - x;
    val = (seg2 - 1) * 16 + val;
    if (t >= y) val--;
  }
  return val;
}

// Comfort-noise excitation of one frame into excitation[0 .. 240).
void generateNoise(G7231State& s, int16_t* excitationOut) {
  int seed = s.cngRandomSeed & 0xFFFF;
  int pitchLag[2];
  Subframe sub[kSubframes];
  pitchLag[0] = cngRandom(&seed, 21) + 123;
  pitchLag[1] = cngRandom(&seed, 19) + 123;
  for (int i = 0; i < kSubframes; ++i) {
    sub[i].adCbGain = cngRandom(&seed, 50) + 1;
    sub[i].adCbLag = kCngAdaptiveLag[i];
  }
  int off[kSubframes], signs[kSubframes / 2 * 11], pos[kSubframes / 2 * 11], tmp[kSubframeLen * 2];
  for (int i = 0; i < kSubframes / 2; ++i) {
    int t = cngRandom(&seed, 1 << 13);
    off[i * 2] = t & 1;
    off[i * 2 + 1] = ((t >> 1) & 1) + kSubframeLen;
    t >>= 2;
    for (int j = 0; j < 11; ++j) {
      signs[i * 11 + j] = ((t & 1) * 2 - 1) * (1 << 14);
      t >>= 1;
    }
  }
  int idx = 0;
  for (int i = 0; i < kSubframes; ++i) {
    for (int j = 0; j < kSubframeLen / 2; ++j) tmp[j] = j;
    int t = kSubframeLen / 2;
    for (int j = 0; j < kPulses[i]; ++j, ++idx) {
      const int idx2 = cngRandom(&seed, t);
      pos[idx] = tmp[idx2] * 2 + off[i];
      tmp[idx2] = tmp[--t];
    }
  }

  int16_t audio[kFrameLen + kPitchMax + 4] = {};
  int16_t* vector = audio;
  std::memcpy(vector, s.prevExcitation, kPitchMax * sizeof *vector);
  for (int i = 0; i < kSubframes; i += 2) {
    adaptiveExcitation(vector, vector, pitchLag[i >> 1], sub[i]);
    adaptiveExcitation(vector + kSubframeLen, vector + kSubframeLen, pitchLag[i >> 1], sub[i + 1]);
    int t = 0;
    for (int j = 0; j < kSubframeLen * 2; ++j) t |= std::abs(int(vector[j]));
    if (t > 0x7FFF) t = 0x7FFF;
    int shift = 0;
    if (t) {
      shift = -10 + log2Floor(uint32_t(t));
      if (shift < -2) shift = -2;
    }
    int64_t sum = 0;
    for (int j = 0; j < kSubframeLen * 2; ++j) {
      const int v = shift < 0 ? vector[j] * (1 << -shift) : vector[j] >> shift;
      sum += int64_t(v) * v;
      tmp[j] = v;
    }
    int32_t b0 = 0;
    for (int j = 0; j < 11; ++j) b0 += tmp[pos[(i / 2) * 11 + j]] * signs[(i / 2) * 11 + j];
    b0 = int32_t((b0 * 2 * 2979LL + (1 << 29)) >> 30);  // divided by 11
    int32_t c = s.currentGain * (s.currentGain * kSubframeLen >> 5);
    if (shift * 2 + 3 >= 0) c >>= shift * 2 + 3;
    else c *= 1 << -(shift * 2 + 3);
    c = int32_t((int64_t(clip32(sum << 1)) - c) * 2979LL >> 15);
    int32_t delta = wrap32(int64_t(b0) * b0 * 2 - c);
    int32_t x;
    if (delta <= 0) {
      x = -b0;
    } else {
      delta = squareRoot(uint32_t(delta));
      x = delta - b0;
      const int32_t other = delta + b0;
      if (std::abs(other) < std::abs(x)) x = -other;
    }
    ++shift;
    if (shift < 0) x >>= -shift;
    else x *= 1 << shift;
    if (x > 10000) x = 10000;
    if (x < -10000) x = -10000;
    for (int j = 0; j < 11; ++j) {
      const int k = (i / 2) * 11 + j;
      vector[pos[k]] = clip16(vector[pos[k]] + (x * signs[k] >> 15));
    }
    std::memcpy(vector + kPitchMax, vector, sizeof(*vector) * kSubframeLen * 2);
    vector += kSubframeLen * 2;
  }
  std::memcpy(excitationOut, audio, kFrameLen * sizeof *audio);
  std::memcpy(s.prevExcitation, audio + kFrameLen, kPitchMax * sizeof *audio);
  s.cngRandomSeed = int16_t(seed);
}

void synthesis(int16_t* memory, const int16_t* lpc, const int16_t* in, int16_t* out) {
  int16_t audio[kLpc + kFrameLen];
  std::memcpy(audio, memory, kLpc * sizeof *audio);
  for (int sf = 0; sf < kSubframes; ++sf) {
    const int16_t* coef = lpc + sf * kLpc;
    for (int n = 0; n < kSubframeLen; ++n) {
      int16_t* o = audio + kLpc + sf * kSubframeLen + n;
      uint32_t sum = 1 << 12;
      for (int i = 1; i <= kLpc; ++i) sum -= uint32_t(coef[i - 1] * o[-i]);
      *o = clip16(((int32_t(sum) >> 12) + in[sf * kSubframeLen + n]) >> 1);
    }
  }
  std::memcpy(memory, audio + kFrameLen, kLpc * sizeof *audio);
  // The postfilter is off: the synthesis output is doubled instead.
  for (int i = 0; i < kFrameLen; ++i) out[i] = clip16(2 * audio[kLpc + i]);
}

}  // namespace

void G7231Decoder::reset(G7231State& state) {
  std::memset(&state, 0, sizeof state);
  state.postfilterGain = 1 << 12;
  std::memcpy(state.prevLsp, kDcLsp, sizeof kDcLsp);
  std::memcpy(state.sidLsp, kDcLsp, sizeof kDcLsp);
  state.cngRandomSeed = int16_t(kCngSeed);
  state.pastFrameType = kSid;
}

uint32_t G7231Decoder::frameBytes(uint8_t firstByte) {
  static const uint8_t sizes[4] = {24, 24, 4, 1};
  return sizes[firstByte & 3];
}

void G7231Decoder::decodeFrame(G7231State& s, const uint8_t* data, uint32_t bytes, int16_t out[kG7231FrameSamples]) {
  Frame f;
  const bool bad = !unpack(data, bytes, f);
  if (bad) f.type = s.pastFrameType == kActive ? kActive : kUntransmitted;

  int16_t lpc[kSubframes * kLpc];
  int16_t input[kFrameLen];
  if (f.type == kActive) {
    if (!bad) s.erasedFrames = 0;
    else if (s.erasedFrames != 3) s.erasedFrames++;
    int16_t curLsp[kLpc];
    inverseQuant(curLsp, s.prevLsp, f.lspIndex, bad);
    lspInterpolate(lpc, curLsp, s.prevLsp);
    std::memcpy(s.prevLsp, curLsp, sizeof curLsp);

    int16_t excitation[kPitchMax + kFrameLen];
    std::memcpy(excitation, s.prevExcitation, sizeof s.prevExcitation);
    if (!s.erasedFrames) {
      int16_t* vector = excitation + kPitchMax;
      s.interpolationGain = kFixedGain[(f.sub[2].ampIndex + f.sub[3].ampIndex) >> 1];
      for (int i = 0; i < kSubframes; ++i) {
        int16_t acb[kSubframeLen];
        fixedExcitation(vector, f.sub[i], f.pitchLag[i >> 1], i);
        adaptiveExcitation(acb, excitation + kSubframeLen * i, f.pitchLag[i >> 1], f.sub[i]);
        for (int j = 0; j < kSubframeLen; ++j) vector[j] = clip16(clip16(vector[j] * 2) + acb[j]);
        vector += kSubframeLen;
      }
      s.interpolationIndex = int16_t(interpolationIndex(excitation, f.pitchLag[1], &s.sidGain, &s.currentGain));
      std::memcpy(input, excitation + kPitchMax, sizeof input);
      std::memcpy(s.prevExcitation, excitation + kFrameLen, sizeof s.prevExcitation);
    } else {
      s.interpolationGain = int16_t((s.interpolationGain * 3 + 2) >> 2);
      if (s.erasedFrames == 3) {
        // Three erasures in a row: silence in, the filter rings out.
        std::memset(input, 0, sizeof input);
        std::memset(s.prevExcitation, 0, sizeof s.prevExcitation);
      } else {
        residualInterpolation(excitation, input, s.interpolationIndex, s.interpolationGain, &s.randomSeed);
        std::memcpy(s.prevExcitation, input + (kFrameLen - kPitchMax), sizeof s.prevExcitation);
      }
    }
    s.cngRandomSeed = int16_t(kCngSeed);
  } else {
    if (f.type == kSid) {
      s.sidGain = int16_t(sidGainToLspIndex(f.sub[0].ampIndex));
      inverseQuant(s.sidLsp, s.prevLsp, f.lspIndex, false);
    } else if (s.pastFrameType == kActive) {
      s.sidGain = int16_t(estimateSidGain(s));
    }
    if (s.pastFrameType == kActive) s.currentGain = s.sidGain;
    else s.currentGain = int16_t((s.currentGain * 7 + s.sidGain) >> 3);
    generateNoise(s, input);
    lspInterpolate(lpc, s.sidLsp, s.prevLsp);
    std::memcpy(s.prevLsp, s.sidLsp, sizeof s.sidLsp);
  }
  s.pastFrameType = int16_t(f.type);
  synthesis(s.synthesisMemory, lpc, input, out);
}
