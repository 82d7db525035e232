#include "duvo/media/decoders/Layer2Filterbank.h"

#include <cmath>
#include <cstring>

// The synthesis runs four output samples side by side. Each lane does the
// same multiplies and adds in the same order as a one-sample-at-a-time loop
// (no fused multiply-adds: this file is built with -ffp-contract=off), so the
// output does not depend on the vector width or the instruction set.

namespace {

using Float4 = float __attribute__((vector_size(16)));

const int32_t kWindowHalf[257] = {
#include "duvo/media/decoders/Layer2WindowTable.inc"
};

struct FilterbankTables {
  alignas(16) float window[512];       // D[i]
  alignas(16) float cosine[16][32];    // [k][j] = cos(j (2k + 1) pi / 64), k < 16: the other half by symmetry
};
FilterbankTables tables;

inline Float4 load(const float* at) {
  Float4 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline void store(float* at, Float4 value) { std::memcpy(at, &value, sizeof value); }

// dct[j] = sum over k < 16 of cosine[k][j] * (j even ? sums : differences)[k],
// added in the order of k. Input pairs k and 31 - k share a cosine up to the
// sign (-1)^j, which halves the 32-point matrixing.
void matrix(const float subband[32], Float4 dct[8]) {
  for (int c = 0; c < 8; ++c) dct[c] = Float4{0, 0, 0, 0};
  for (int k = 0; k < 16; ++k) {
    const float sum = subband[k] + subband[31 - k];
    const float difference = subband[k] - subband[31 - k];
    const Float4 half = {sum, difference, sum, difference};  // lanes j = 4c ... 4c + 3 alternate
    const float* row = tables.cosine[k];
    for (int c = 0; c < 8; ++c) dct[c] += load(row + 4 * c) * half;
  }
}

}  // namespace

void Layer2BuildFilterbankTables() {
  for (int i = 0; i <= 256; ++i) {
    const float value = float(kWindowHalf[i]) / 65536.0f;
    tables.window[i] = value;
    if (i != 0 && i != 256) tables.window[512 - i] = (i & 63) ? -value : value;
  }
  for (int j = 0; j < 32; ++j)
    for (int k = 0; k < 16; ++k) tables.cosine[k][j] = float(std::cos(j * (2 * k + 1) * M_PI / 64.0));
}

void Layer2Synthesise(Layer2Synthesis& synthesis, const float subband[32], int16_t out[32]) {
  Float4 dctLanes[8];
  matrix(subband, dctLanes);
  float dct[32];
  std::memcpy(dct, dctLanes, sizeof dct);

  synthesis.offset = int16_t((synthesis.offset - 64) & 1023);
  float* v = synthesis.window + synthesis.offset;
  for (int c = 0; c < 4; ++c) store(v + 4 * c, dctLanes[4 + c]);  // v[i] = dct[16 + i]
  v[16] = 0;
  for (int i = 17; i < 48; ++i) v[i] = -dct[48 - i];
  for (int c = 0; c < 4; ++c) store(v + 48 + 4 * c, -dctLanes[c]);  // v[i] = -dct[i - 48]

  // out[j] = sum over i < 8 of (even[j] * D[64i + j] + odd[32 + j] * D[64i + 32 + j]).
  Float4 sums[8];
  for (int c = 0; c < 8; ++c) sums[c] = Float4{0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    const float* even = synthesis.window + ((synthesis.offset + 128 * i) & 1023);
    const float* odd = synthesis.window + ((synthesis.offset + 128 * i + 64) & 1023) + 32;
    const float* window = tables.window + 64 * i;
    for (int c = 0; c < 8; ++c)
      sums[c] += load(even + 4 * c) * load(window + 4 * c) + load(odd + 4 * c) * load(window + 32 + 4 * c);
  }
  float samples[32];
  std::memcpy(samples, sums, sizeof samples);
  for (int j = 0; j < 32; ++j) {
    // Clipped first, then truncated toward zero: the same samples as
    // truncating and then clipping, with no conversion out of range.
    float sample = samples[j] < 32767.0f ? samples[j] : 32767.0f;
    sample = sample > -32768.0f ? sample : -32768.0f;
    out[j] = int16_t(int32_t(sample));
  }
}
