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
#if defined(__x86_64__)
  if (kByteMasks) return copyByMasks(out, from, test, count);
#endif
  for (int i = selectBy16<false>(out, from, 0, test, count); i < count; ++i)
    if (test[i]) out[i] = from[i];
}

void FillWhereSet(uint8_t* out, uint8_t value, const uint8_t* test, int count) {
#if defined(__x86_64__)
  if (kByteMasks) return fillByMasks(out, value, test, count);
#endif
  for (int i = selectBy16<true>(out, nullptr, value, test, count); i < count; ++i)
    if (test[i]) out[i] = value;
}
