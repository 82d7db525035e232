#include "duvo/media/decoders/Layer2Filterbank.h"

#include <cmath>
#include <cstring>

#include "plat/processor.h"

// The synthesis runs 4 or 8 output samples side by side. Each lane does the
// same multiplies and adds in the same order as a one-sample-at-a-time loop
// (and no fused multiply-adds: the library builds this file with
// -ffp-contract=off), so the output does not depend on the width or the
// instruction set.

namespace {

const int32_t kWindowHalf[257] = {
#include "duvo/media/decoders/Layer2WindowTable.inc"
};

struct FilterbankTables {
  alignas(32) float window[512];     // D[i]
  alignas(32) float cosine[16][32];  // [k][j] = cos(j (2k + 1) pi / 64), k < 16: the other half by symmetry
};
FilterbankTables tables;

using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));

template <class Vector>
struct Lanewise {
  static constexpr int kLanes = int(sizeof(Vector) / sizeof(float));
  static constexpr int kChunks = 32 / kLanes;

  [[gnu::always_inline]] static inline void load(Vector& to, const float* at) { std::memcpy(&to, at, sizeof to); }
  [[gnu::always_inline]] static inline void store(float* at, const Vector& from) { std::memcpy(at, &from, sizeof from); }

  [[gnu::always_inline]] static inline void synthesise(Layer2Synthesis& synthesis, const float subband[32],
                                                        int16_t out[32]) {
    // dct[j] = sum over k < 16 of cosine[k][j] * (j even ? sums : differences)[k],
    // added in the order of k. Input pairs k and 31 - k share a cosine up to
    // the sign (-1)^j, which halves the 32-point matrixing.
    Vector dct[kChunks];
    for (Vector& chunk : dct) chunk = Vector{};
    for (int k = 0; k < 16; ++k) {
      const float sum = subband[k] + subband[31 - k];
      const float difference = subband[k] - subband[31 - k];
      Vector half;  // lanes j, j + 1 ... alternate between even and odd j
      for (int lane = 0; lane < kLanes; lane += 2) {
        half[lane] = sum;
        half[lane + 1] = difference;
      }
      for (int c = 0; c < kChunks; ++c) {
        Vector cosine;
        load(cosine, tables.cosine[k] + kLanes * c);
        dct[c] += cosine * half;
      }
    }
    float flat[32];
    for (int c = 0; c < kChunks; ++c) store(flat + kLanes * c, dct[c]);

    synthesis.offset = int16_t((synthesis.offset - 64) & 1023);
    float* v = synthesis.window + synthesis.offset;
    for (int i = 0; i < 16; ++i) v[i] = flat[16 + i];
    v[16] = 0;
    for (int i = 17; i < 48; ++i) v[i] = -flat[48 - i];
    for (int i = 48; i < 64; ++i) v[i] = -flat[i - 48];

    // out[j] = sum over i < 8 of (even[j] * D[64i + j] + odd[32 + j] * D[64i + 32 + j]).
    Vector sums[kChunks];
    for (Vector& chunk : sums) chunk = Vector{};
    for (int i = 0; i < 8; ++i) {
      const float* even = synthesis.window + ((synthesis.offset + 128 * i) & 1023);
      const float* odd = synthesis.window + ((synthesis.offset + 128 * i + 64) & 1023) + 32;
      const float* window = tables.window + 64 * i;
      for (int c = 0; c < kChunks; ++c) {
        Vector e, de, o, dodd;
        load(e, even + kLanes * c);
        load(de, window + kLanes * c);
        load(o, odd + kLanes * c);
        load(dodd, window + 32 + kLanes * c);
        sums[c] += e * de + o * dodd;
      }
    }
    for (int c = 0; c < kChunks; ++c) store(flat + kLanes * c, sums[c]);
    for (int j = 0; j < 32; ++j) {
      // Clipped first, then truncated toward zero: the same samples as
      // truncating and then clipping, with no conversion out of range.
      float sample = flat[j] < 32767.0f ? flat[j] : 32767.0f;
      sample = sample > -32768.0f ? sample : -32768.0f;
      out[j] = int16_t(int32_t(sample));
    }
  }
};

void synthesiseFour(Layer2Synthesis& synthesis, const float subband[32], int16_t out[32]) {
  Lanewise<Float4>::synthesise(synthesis, subband, out);
}

#if defined(__x86_64__) || defined(__i386__)
#define LAYER2_HAS_AVX_PATH 1
[[gnu::target("avx")]] void synthesiseEight(Layer2Synthesis& synthesis, const float subband[32], int16_t out[32]) {
  Lanewise<Float8>::synthesise(synthesis, subband, out);
}
#endif

using Synthesiser = void (*)(Layer2Synthesis&, const float*, int16_t*);
Synthesiser synthesiser = nullptr;

}  // namespace

bool Layer2SelectSynthesisLanes(int lanes) {
  if (lanes == 4) {
    synthesiser = synthesiseFour;
    return true;
  }
#ifdef LAYER2_HAS_AVX_PATH
  if (lanes == 8 && plat::processorHas(plat::ProcessorFeature::avx)) {
    synthesiser = synthesiseEight;
    return true;
  }
#endif
  return false;
}

void Layer2BuildFilterbankTables() {
  for (int i = 0; i <= 256; ++i) {
    const float value = float(kWindowHalf[i]) / 65536.0f;
    tables.window[i] = value;
    if (i != 0 && i != 256) tables.window[512 - i] = (i & 63) ? -value : value;
  }
  for (int j = 0; j < 32; ++j)
    for (int k = 0; k < 16; ++k) tables.cosine[k][j] = float(std::cos(j * (2 * k + 1) * M_PI / 64.0));
  if (!synthesiser && !Layer2SelectSynthesisLanes(8)) Layer2SelectSynthesisLanes(4);
}

void Layer2Synthesise(Layer2Synthesis& synthesis, const float subband[32], int16_t out[32]) {
  synthesiser(synthesis, subband, out);
}

void Layer2Synthesis::clear() {
  offset = 0;
  std::memset(window, 0, sizeof window);
}
