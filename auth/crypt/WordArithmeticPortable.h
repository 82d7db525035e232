#pragma once
// The word loops of WordArithmetic.h in plain C++: used where no faster form
// exists for the processor, and the reference the faster forms are tested
// against.

#include <cstddef>
#include <cstdint>

namespace ZEVCryptMini::words {

using Word = uint64_t;
using Wide = unsigned __int128;

namespace portable {

inline Word add(Word* r, const Word* a, const Word* b, std::size_t n, Word carry = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    const Wide s = Wide(a[i]) + b[i] + carry;
    r[i] = Word(s);
    carry = Word(s >> 64);
  }
  return carry;
}

inline Word subtract(Word* r, const Word* a, const Word* b, std::size_t n, Word borrow = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    const Wide d = Wide(a[i]) - b[i] - borrow;
    r[i] = Word(d);
    borrow = Word(d >> 64) & 1;
  }
  return borrow;
}

inline Word addMultiple(Word* r, const Word* a, std::size_t n, Word b, Word carry = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    const Wide p = Wide(a[i]) * b + r[i] + carry;
    r[i] = Word(p);
    carry = Word(p >> 64);
  }
  return carry;
}

}  // namespace portable

}  // namespace ZEVCryptMini::words
