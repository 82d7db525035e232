#pragma once
// Branch-free selects for code that handles secrets: the exponent bits of
// modular exponentiation and the final subtraction of Montgomery products.
// Nothing here branches on or indexes by its arguments.

#include <cstdint>

namespace ZEVCryptMini::ct {

// All ones when x is non-zero, else zero.
inline uint32_t maskNonZero(uint32_t x) { return 0u - ((x | (0u - x)) >> 31); }

// All ones when a == b, else zero.
inline uint32_t maskEqual(uint32_t a, uint32_t b) { return ~maskNonZero(a ^ b); }

// a where mask is all ones, b where it is zero.
inline uint32_t select(uint32_t mask, uint32_t a, uint32_t b) { return b ^ (mask & (a ^ b)); }

// The same on 64-bit words, for the Montgomery kernel.
inline uint64_t maskNonZero64(uint64_t x) { return 0 - ((x | (0 - x)) >> 63); }
inline uint64_t maskEqual64(uint64_t a, uint64_t b) { return ~maskNonZero64(a ^ b); }
inline uint64_t select64(uint64_t mask, uint64_t a, uint64_t b) { return b ^ (mask & (a ^ b)); }

}  // namespace ZEVCryptMini::ct
