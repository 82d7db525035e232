#pragma once
// The recommendation's basic operators on 16-bit samples and 32-bit
// accumulators: every result saturates instead of wrapping, and every shift
// of a negative value rounds towards minus infinity. Each is a small inline
// function so the decoder's loops compile to plain integer code.

#include <cstdint>

namespace g7231 {

inline int16_t saturate16(int32_t v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }
inline int16_t saturate16(int64_t v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }
inline int32_t saturate32(int64_t v) {
  return int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// 16-bit operators.
inline int16_t add(int16_t a, int16_t b) { return saturate16(int32_t(a) + b); }
inline int16_t sub(int16_t a, int16_t b) { return saturate16(int32_t(a) - b); }
inline int16_t negate(int16_t a) { return a == -32768 ? int16_t(32767) : int16_t(-a); }
inline int16_t absolute(int16_t a) { return a == -32768 ? int16_t(32767) : int16_t(a < 0 ? -a : a); }
// a * b in Q15, truncated.
inline int16_t mult(int16_t a, int16_t b) { return saturate16((int32_t(a) * b) >> 15); }
// a * b in Q15, rounded.
inline int16_t multRound(int16_t a, int16_t b) { return saturate16((int32_t(a) * b + 0x4000) >> 15); }
// Left shift for n > 0 (saturating), arithmetic right shift for n < 0.
inline int16_t shiftLeft(int16_t a, int n) {
  if (n < 0) return int16_t(a >> (n < -15 ? 15 : -n));
  return saturate16(int64_t(a) << (n > 16 ? 16 : n));
}
// Left shifts that bring a positive value into 16384 ... 32767 (0 for 0).
inline int normalise16(int16_t a) {
  if (a == 0) return 0;
  if (a < 0) a = int16_t(~a);
  int n = 0;
  while (a < 0x4000) {
    a = int16_t(a << 1);
    ++n;
  }
  return n;
}

// 32-bit operators.
inline int32_t addLong(int32_t a, int32_t b) { return saturate32(int64_t(a) + b); }
inline int32_t subLong(int32_t a, int32_t b) { return saturate32(int64_t(a) - b); }
// 2 * a * b: the Q15 product in Q31.
inline int32_t multLong(int16_t a, int16_t b) { return saturate32(2 * int64_t(a) * b); }
inline int32_t macLong(int32_t acc, int16_t a, int16_t b) { return saturate32(int64_t(acc) + 2 * int64_t(a) * b); }
// Left shift for n > 0 (saturating), arithmetic right shift for n < 0.
inline int32_t shiftLeftLong(int32_t a, int n) {
  if (n < 0) return a >> (n < -31 ? 31 : -n);
  return saturate32(int64_t(a) << (n > 32 ? 32 : n));
}
// The high half, rounded.
inline int16_t roundHigh(int32_t a) { return int16_t(saturate32(int64_t(a) + 0x8000) >> 16); }
// A 32-bit value times a Q15 factor, truncated.
inline int32_t multLongShort(int32_t a, int16_t b) { return saturate32((int64_t(a) * b) >> 15); }

}  // namespace g7231
