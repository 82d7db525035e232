#include "duvo/gfx/MaskedBytes.h"

#include <cstring>

#include "plat/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
#define ZEV_BYTE_MASKS __attribute__((target("avx512f,avx512bw,bmi2")))

const bool kByteMasks =
    plat::processorHas(plat::ProcessorFeature::avx512bw) && plat::processorHas(plat::ProcessorFeature::bmi2);

// The bytes of step i..i+63 inside the row.
ZEV_BYTE_MASKS inline __mmask64 inRow(int i, int count) {
  return _bzhi_u64(~0ull, static_cast<unsigned>(count - i < 64 ? count - i : 64));
}

ZEV_BYTE_MASKS void copyByMasks(uint8_t* out, const uint8_t* from, const uint8_t* test, int count) {
  for (int i = 0; i < count; i += 64) {
    const __m512i t = _mm512_maskz_loadu_epi8(inRow(i, count), test + i);
    const __mmask64 set = _mm512_test_epi8_mask(t, t);
    _mm512_mask_storeu_epi8(out + i, set, _mm512_maskz_loadu_epi8(set, from + i));
  }
}

ZEV_BYTE_MASKS void fillByMasks(uint8_t* out, uint8_t value, const uint8_t* test, int count) {
  const __m512i v = _mm512_set1_epi8(static_cast<char>(value));
  for (int i = 0; i < count; i += 64) {
    const __m512i t = _mm512_maskz_loadu_epi8(inRow(i, count), test + i);
    _mm512_mask_storeu_epi8(out + i, _mm512_test_epi8_mask(t, t), v);
  }
}

#define ZEV_WIDE_SELECT __attribute__((target("avx2")))

const bool kWideSelect = plat::processorHas(plat::ProcessorFeature::avx2);

// The 32-byte steps of a row, putting from's bytes or (kFill) value where
// test is set; returns where the rest of the row starts. The destination is
// read and written whole (a blend and a plain store): 256-bit vectors have
// no store masked by bytes.
template <bool kFill>
ZEV_WIDE_SELECT int selectBy32(uint8_t* out, const uint8_t* from, uint8_t value, const uint8_t* test, int count) {
  const __m256i zero = _mm256_setzero_si256(), fill = _mm256_set1_epi8(static_cast<char>(value));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(test + i));
    const __m256i keep = _mm256_cmpeq_epi8(t, zero);
    const __m256i put = kFill ? fill : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(put, was, keep));
  }
  return i;
}
#endif

// Sixteen bytes at a time: the vector compare gives 0xFF where out stays.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}

// The vector steps of a row, putting from's bytes or (kFill) value; returns
// where the byte-by-byte end starts.
template <bool kFill>
int selectBy16(uint8_t* out, const uint8_t* from, uint8_t value, const uint8_t* test, int count) {
  const Bytes16 zero = {}, fill = zero + value;
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const Bytes16 keep = (Bytes16)(load16(test + i) == zero);
    const Bytes16 put = kFill ? fill : load16(from + i);
    const Bytes16 v = (load16(out + i) & keep) | (put & ~keep);
    std::memcpy(out + i, &v, 16);
  }
  return i;
}

}  // namespace

void CopyWhereSet(uint8_t* out, const uint8_t* from, const uint8_t* test, int count) {
  int i = 0;
#if defined(__x86_64__)
  if (kByteMasks) return copyByMasks(out, from, test, count);
  if (kWideSelect) i = selectBy32<false>(out, from, 0, test, count);
#endif
  i += selectBy16<false>(out + i, from + i, 0, test + i, count - i);
  for (; i < count; ++i)
    if (test[i]) out[i] = from[i];
}

void FillWhereSet(uint8_t* out, uint8_t value, const uint8_t* test, int count) {
  int i = 0;
#if defined(__x86_64__)
  if (kByteMasks) return fillByMasks(out, value, test, count);
  if (kWideSelect) i = selectBy32<true>(out, nullptr, value, test, count);
#endif
  i += selectBy16<true>(out + i, nullptr, value, test + i, count - i);
  for (; i < count; ++i)
    if (test[i]) out[i] = value;
}
