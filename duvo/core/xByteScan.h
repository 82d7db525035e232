#pragma once
// Finding a byte in a short text without a library call: sixteen bytes a
// step with the processor's vector compare (eight with plain arithmetic
// where it has none) while that many are left, then one by one. Received
// lines and their words are a few dozen bytes: a call to the library's
// search for each of them cost more than the search. The text may hold any
// bytes; nothing at or past `end` is read.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xbytescan {

#if defined(__SSE2__)
inline constexpr long kStep = 16;
// One bit for each of the 16 bytes at p equal to a, b or c.
inline uint32_t hits(const char* p, char a, char b, char c) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ab = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b)));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(ab, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))));
}
inline int firstHit(uint32_t found) { return std::countr_zero(found); }
#else
// A byte order other than little-endian takes the byte loop alone.
inline constexpr long kStep = std::endian::native == std::endian::little ? 8 : 1L << 62;
inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;
// The high bit of the bytes equal to c: the lowest one is exact, whatever is
// set above it (a borrow may flag a byte above a match, never one below it).
inline uint64_t matches(uint64_t bytes, char c) {
  const uint64_t x = bytes ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighBits;
}
inline uint64_t hits(const char* p, char a, char b, char c) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return matches(bytes, a) | matches(bytes, b) | matches(bytes, c);
}
inline int firstHit(uint64_t found) { return std::countr_zero(found) >> 3; }
#endif

}  // namespace xbytescan

// The first `a`, `b` or `c` in [p, end), or end. `from`, when given, is
// where the caller's readable bytes begin (at or before p): a last piece
// shorter than a step is then read in one step that ends at `end`, rather
// than byte by byte (the last words of a line lie in its last few bytes).
inline const char* xFindOneOf(const char* p, const char* end, char a, char b, char c, const char* from = nullptr) {
  for (; end - p >= xbytescan::kStep; p += xbytescan::kStep) {
    if (const auto found = xbytescan::hits(p, a, b, c)) return p + xbytescan::firstHit(found);
  }
#if defined(__SSE2__)
  if (p < end && from != nullptr && end - from >= xbytescan::kStep) {
    const char* const step = end - xbytescan::kStep;
    const uint32_t found = xbytescan::hits(step, a, b, c) >> (p - step);  // the bytes before p left out
    return found ? p + xbytescan::firstHit(found) : end;
  }
#endif
  while (p < end && *p != a && *p != b && *p != c) ++p;
  return p;
}

// The first `a` or `b` in [p, end), or end.
inline const char* xFindEither(const char* p, const char* end, char a, char b, const char* from = nullptr) {
  return xFindOneOf(p, end, a, b, b, from);
}

// The first `c` in [p, end), or end.
inline const char* xFindByte(const char* p, const char* end, char c, const char* from = nullptr) {
  return xFindOneOf(p, end, c, c, c, from);
}
