// See IndexedRow32.h.
#include "gfx/IndexedRow32.h"

#include <cstring>

#include "plat/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
// GCC 12's own permute wrappers pass an undefined register it then warns about.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace plat::gfx {

void splitTable(const uint32_t* table, TablePlanes& out) {
  uint32_t top = 0;
  for (int v = 0; v < 256; ++v) {
    for (int b = 0; b < 4; ++b) out.planes[b][v] = static_cast<uint8_t>(table[v] >> (8 * b));
    top |= table[v] >> 24;
  }
  out.fourthByteUsed = top != 0;
}

void indexedRowTo32Portable(const uint8_t* s, uint32_t* d, int width, const uint32_t* table) {
  // Four at a time, the bound held in a register.
  const uint8_t* const end = s + width;
  for (; end - s >= 4; s += 4, d += 4) {
    const uint32_t a = table[s[0]], b = table[s[1]], c = table[s[2]], e = table[s[3]];
    d[0] = a;
    d[1] = b;
    d[2] = c;
    d[3] = e;
  }
  for (; s < end; ++s, ++d) *d = table[*s];
}

namespace {

void portableRows(const uint8_t* s, ptrdiff_t sStride, uint32_t* d, ptrdiff_t dStride, int width, int rows,
                  const uint32_t* table, uint32_t* also) {
  for (int r = 0; r < rows; ++r, s += sStride, d += dStride) {
    indexedRowTo32Portable(s, d, width, table);
    if (also) {
      std::memcpy(also, d, sizeof(uint32_t) * static_cast<size_t>(width));
      also += dStride;
    }
  }
}

}  // namespace

#if defined(__x86_64__)
namespace {

using plat::ProcessorFeature;
const bool kBytePermutes =
    plat::processorHas(ProcessorFeature::avx512f) && plat::processorHas(ProcessorFeature::avx512bw) &&
    plat::processorHas(ProcessorFeature::avx512vbmi) && plat::processorHas(ProcessorFeature::bmi2);

// Byte p = 16k + 4m + j of the permuted indexes is pixel 16m + 4k + j:
// unpacking then gives output register m, lane k, the pixels 16m + 4k .. +3.
struct UnpackOrder {
  alignas(64) uint8_t bytes[64];
  constexpr UnpackOrder() : bytes() {
    for (int k = 0; k < 4; ++k)
      for (int m = 0; m < 4; ++m)
        for (int j = 0; j < 4; ++j) bytes[16 * k + 4 * m + j] = static_cast<uint8_t>(16 * m + 4 * k + j);
  }
};
constexpr UnpackOrder kUnpackOrder;

#define ZEV_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// Up to 64 pixels of 8 bits into four registers of 16 pixels, in row order.
template <bool kFourth>
ZEV_PERMUTES inline __attribute__((always_inline)) void lookUp64(const __m512i (&t)[4][4], __m512i permute,
                                                                   __m512i raw, __m512i out[4]) {
  const __m512i index = _mm512_permutexvar_epi8(permute, raw);
  const __mmask64 upper = _mm512_movepi8_mask(index);
  __m512i p[4];
  for (int b = 0; b < (kFourth ? 4 : 3); ++b) {
    const __m512i low = _mm512_permutex2var_epi8(t[b][0], index, t[b][1]);
    const __m512i high = _mm512_permutex2var_epi8(t[b][2], index, t[b][3]);
    p[b] = _mm512_mask_blend_epi8(upper, low, high);
  }
  if (!kFourth) p[3] = _mm512_setzero_si512();
  const __m512i bgLow = _mm512_unpacklo_epi8(p[0], p[1]), bgHigh = _mm512_unpackhi_epi8(p[0], p[1]);
  const __m512i rxLow = _mm512_unpacklo_epi8(p[2], p[3]), rxHigh = _mm512_unpackhi_epi8(p[2], p[3]);
  out[0] = _mm512_unpacklo_epi16(bgLow, rxLow);
  out[1] = _mm512_unpackhi_epi16(bgLow, rxLow);
  out[2] = _mm512_unpacklo_epi16(bgHigh, rxHigh);
  out[3] = _mm512_unpackhi_epi16(bgHigh, rxHigh);
}

// Whole rows, one after another at the given strides (bytes in s, pixels in
// d), 64 pixels a step; the table is loaded into registers once for all the
// rows, which is most of the work of a narrow rectangle's row. Each byte
// plane is four registers of 64 entries: two two-register permutes look a
// byte up in either half of the table, the top bit of the index picks one.
// The four planes are then interleaved into pixels by unpacking, which works
// inside 128-bit lanes; the indexes are put in the order that makes the
// unpacked pixels come out in row order.
template <bool kFourth>
ZEV_PERMUTES void rowsByPermutes(const uint8_t* s, ptrdiff_t sStride, uint32_t* d, ptrdiff_t dStride, int width,
                                 int rows, const TablePlanes& planes, uint32_t* also) {
  __m512i t[4][4];
  for (int b = 0; b < (kFourth ? 4 : 3); ++b)
    for (int q = 0; q < 4; ++q) t[b][q] = _mm512_load_si512(planes.planes[b] + 64 * q);
  const __m512i permute = _mm512_load_si512(kUnpackOrder.bytes);
  const int whole = width & ~63, rest = width - whole;
  // The rest of each row by masks: nothing past its end is read or written.
  const __mmask64 present = _bzhi_u64(~0ull, static_cast<unsigned>(rest));
  const int restQuarters = (rest + 15) / 16;
  __m512i out[4];
  for (int r = 0; r < rows; ++r, s += sStride, d += dStride) {
    for (int i = 0; i < whole; i += 64) {
      lookUp64<kFourth>(t, permute, _mm512_loadu_si512(s + i), out);
      for (int m = 0; m < 4; ++m) _mm512_storeu_si512(d + i + 16 * m, out[m]);
      if (also)
        for (int m = 0; m < 4; ++m) _mm512_storeu_si512(also + i + 16 * m, out[m]);
    }
    if (rest > 0) {
      // Only the quarters the rest reaches: a masked store costs about as
      // much with an empty mask, and most rows are a little over 64 pixels.
      lookUp64<kFourth>(t, permute, _mm512_maskz_loadu_epi8(present, s + whole), out);
      for (int m = 0; m < restQuarters; ++m)
        _mm512_mask_storeu_epi32(d + whole + 16 * m, static_cast<__mmask16>(present >> (16 * m)), out[m]);
      if (also)
        for (int m = 0; m < restQuarters; ++m)
          _mm512_mask_storeu_epi32(also + whole + 16 * m, static_cast<__mmask16>(present >> (16 * m)), out[m]);
    }
    if (also) also += dStride;
  }
}

// A 256-entry byte table held in four registers, looked up for 64 indexes:
// upper has the indexes' top bits, which pick the table's upper half.
ZEV_PERMUTES inline __attribute__((always_inline)) __m512i lookUpBytes(const __m512i (&t)[4], __m512i index,
                                                                         __mmask64 upper) {
  const __m512i low = _mm512_permutex2var_epi8(t[0], index, t[1]);
  const __m512i high = _mm512_permutex2var_epi8(t[2], index, t[3]);
  return _mm512_mask_blend_epi8(upper, low, high);
}

ZEV_PERMUTES inline void loadTable(const uint8_t* bytes, __m512i (&t)[4]) {
  for (int q = 0; q < 4; ++q) t[q] = _mm512_load_si512(bytes + 64 * q);
}

// Which of 64 source pixels (in row order) are to be written: not keyed, in the row.
ZEV_PERMUTES inline __attribute__((always_inline)) __mmask64 writtenOf(const __m512i (&keyed)[4], __m512i raw,
                                                                         __mmask64 present) {
  return present & ~_mm512_movepi8_mask(lookUpBytes(keyed, raw, _mm512_movepi8_mask(raw)));
}

template <bool kFourth>
ZEV_PERMUTES int keyedRowByPermutes(const uint8_t* s, uint32_t* d, int width, const TablePlanes& planes) {
  __m512i t[4][4], keyed[4];
  for (int b = 0; b < (kFourth ? 4 : 3); ++b) loadTable(planes.planes[b], t[b]);
  loadTable(planes.keyed, keyed);
  const __m512i permute = _mm512_load_si512(kUnpackOrder.bytes);
  __m512i out[4];
  for (int i = 0; i < width; i += 64) {
    const __mmask64 present = _bzhi_u64(~0ull, static_cast<unsigned>(width - i < 64 ? width - i : 64));
    const __m512i raw = _mm512_maskz_loadu_epi8(present, s + i);
    const __mmask64 written = writtenOf(keyed, raw, present);
    if (written == 0) continue;  // the clear parts of a sprite
    lookUp64<kFourth>(t, permute, raw, out);
    for (int m = 0; m < 4; ++m)
      _mm512_mask_storeu_epi32(d + i + 16 * m, static_cast<__mmask16>(written >> (16 * m)), out[m]);
  }
  return width;
}

ZEV_PERMUTES int row8ByPermutes(const uint8_t* s, uint8_t* d, int width, const TablePlanes& planes, bool isKeyed) {
  __m512i t[4], keyed[4];
  loadTable(planes.planes[0], t);
  loadTable(planes.keyed, keyed);
  for (int i = 0; i < width; i += 64) {
    const __mmask64 present = _bzhi_u64(~0ull, static_cast<unsigned>(width - i < 64 ? width - i : 64));
    const __m512i raw = _mm512_maskz_loadu_epi8(present, s + i);
    const __mmask64 written = isKeyed ? writtenOf(keyed, raw, present) : present;
    _mm512_mask_storeu_epi8(d + i, written, lookUpBytes(t, raw, _mm512_movepi8_mask(raw)));
  }
  return width;
}

}  // namespace

bool indexedRowTo32UsesPermutes() { return kBytePermutes; }

int keyedRowTo32ByPermutes(const uint8_t* s, uint32_t* d, int width, const TablePlanes& planes) {
  if (!kBytePermutes || width < 32) return 0;
  return planes.fourthByteUsed ? keyedRowByPermutes<true>(s, d, width, planes)
                               : keyedRowByPermutes<false>(s, d, width, planes);
}

int rowTo8ByPermutes(const uint8_t* s, uint8_t* d, int width, const TablePlanes& planes, bool keyed) {
  if (!kBytePermutes || width < 32) return 0;
  return row8ByPermutes(s, d, width, planes, keyed);
}

void indexedRowsTo32(const uint8_t* s, ptrdiff_t sStride, uint32_t* d, ptrdiff_t dStride, int width, int rows,
                     const uint32_t* table, const TablePlanes& planes, uint32_t* also) {
  // Shorter rows do not pay for loading the table into registers.
  if (kBytePermutes && width >= 32) {
    if (planes.fourthByteUsed) rowsByPermutes<true>(s, sStride, d, dStride, width, rows, planes, also);
    else rowsByPermutes<false>(s, sStride, d, dStride, width, rows, planes, also);
    return;
  }
  portableRows(s, sStride, d, dStride, width, rows, table, also);
}

#else

bool indexedRowTo32UsesPermutes() { return false; }
int keyedRowTo32ByPermutes(const uint8_t*, uint32_t*, int, const TablePlanes&) { return 0; }
int rowTo8ByPermutes(const uint8_t*, uint8_t*, int, const TablePlanes&, bool) { return 0; }

void indexedRowsTo32(const uint8_t* s, ptrdiff_t sStride, uint32_t* d, ptrdiff_t dStride, int width, int rows,
                     const uint32_t* table, const TablePlanes&, uint32_t* also) {
  portableRows(s, sStride, d, dStride, width, rows, table, also);
}

#endif

void indexedRowTo32(const uint8_t* s, uint32_t* d, int width, const uint32_t* table, const TablePlanes& planes) {
  indexedRowsTo32(s, 0, d, 0, width, 1, table, planes, nullptr);
}

}  // namespace plat::gfx
