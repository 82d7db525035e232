#include "duvo/media/decoders/XimaSound.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int32_t xParseXima(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (size < 8) return 0;
  const uint32_t stated = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
  // Only whole blocks that are really there count; the stated count may lie.
  uint32_t blocks = (size - 8) / kXimaBlockBytes;
  if (stated < blocks) blocks = stated;
  // 64 samples per block must still fit the signed 32-bit length.
  if (blocks > 0x7FFFFFFFu / kXimaBlockSamples) blocks = 0x7FFFFFFFu / kXimaBlockSamples;
  if (blocks == 0) return 0;
  info.length = int32_t(blocks * kXimaBlockSamples);
  info.format.formatTag = kSoundFormatXima;
  info.format.channels = 1;
  info.format.samplesPerSecond = 22050;
  info.format.blockAlign = kXimaBlockBytes;
  info.format.bitsPerSample = 4;
  info.dataOffset = 8;
  info.dataLength = blocks * kXimaBlockBytes;
  return info.length;
}

namespace {

// The step index after both codes of a byte, as one clamped add:
// clamp(clamp(i + a, 0, 88) + b, 0, 88) is clamp(i + a + b, max(b, 0), min(88 + b, 88))
// for every i in 0..88, so a byte costs the index chain one step, not two.
struct ByteStep {
  int8_t add, low, high;
};

constexpr std::array<ByteStep, 256> makeByteSteps() {
  constexpr int8_t kChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  std::array<ByteStep, 256> steps{};
  for (int byte = 0; byte < 256; ++byte) {
    const int first = kChange[byte & 7], second = kChange[(byte >> 4) & 7];
    steps[size_t(byte)] = ByteStep{int8_t(first + second), int8_t(second > 0 ? second : 0),
                                   int8_t(second < 0 ? 88 + second : 88)};
  }
  return steps;
}
constexpr std::array<ByteStep, 256> kByteSteps = makeByteSteps();

int32_t clipSample(int32_t value) { return value > 32767 ? 32767 : value < -32767 ? -32767 : value; }

// The running sum, clipped at every sample.
void sumClipped(int32_t predictor, const int32_t* deltas, int count, int16_t* out) {
  for (int i = 0; i < count; ++i) {
    predictor = clipSample(predictor + deltas[i]);
    out[i] = int16_t(predictor);
  }
}

// A whole block's running sum, four samples a step. When no sum leaves
// -32767..32767 no clipping happened, so the plain sums are the clipped
// ones; otherwise the block is summed again sample by sample.
void sumWholeBlock(int32_t predictor, const int32_t* deltas, int16_t* out) {
#if defined(__SSE2__)
  __m128i carry = _mm_set1_epi32(predictor);
  __m128i outside = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi32(32767), bottom = _mm_set1_epi32(-32767);
  for (int i = 0; i < kXimaBlockSamples; i += 8) {
    __m128i sums[2];
    for (int half = 0; half < 2; ++half) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas + i + 4 * half));
      v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
      v = _mm_add_epi32(v, carry);
      carry = _mm_shuffle_epi32(v, 0xFF);
      outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(v, top), _mm_cmplt_epi32(v, bottom)));
      sums[half] = v;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(sums[0], sums[1]));
  }
  if (_mm_movemask_epi8(outside) == 0) return;
#endif
  sumClipped(predictor, deltas, kXimaBlockSamples, out);
}

}  // namespace

int xDecodeXimaBlock(const ImaStepTable& table, const uint8_t* block, uint32_t bytes,
                     int16_t out[kXimaBlockSamples]) {
  if (bytes < 2) return 0;
  if (bytes > kXimaBlockBytes) bytes = kXimaBlockBytes;
  const uint16_t header = uint16_t((block[0] << 8) | block[1]);
  // The whole header is the predictor, step-index bits included.
  const int32_t predictor = int16_t(header);
  // Seven bits can say up to 127: an index past the table's 88 is held at 88.
  int index = header & 0x7F;
  if (index > 88) index = 88;
  // First the step indices and deltas (the index chain alone, a byte a
  // step), then the predictor's running sum over them.
  int32_t deltas[kXimaBlockSamples];
  int produced = 0;
  for (uint32_t i = 2; i < bytes; ++i) {
    const int byte = block[i], low = byte & 0x0F, high = byte >> 4;
    // The first code's entry holds the index the second code reads with.
    const ImaStepTable::Entry& first = table.at(index, low);
    deltas[produced++] = first.delta;
    deltas[produced++] = table.at(first.nextIndexTimes32 >> 5, high).delta;
    const ByteStep& step = kByteSteps[size_t(byte)];
    index += step.add;
    index = index < step.low ? step.low : index;
    index = index > step.high ? step.high : index;
  }
  if (produced == kXimaBlockSamples)
    sumWholeBlock(predictor, deltas, out);
  else
    sumClipped(predictor, deltas, produced, out);
  return produced;
}
