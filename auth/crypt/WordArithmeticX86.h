#pragma once
// The hot word loops of WordArithmetic.h for x86-64. Compilers turn the
// portable loops into about twice the instructions they need (the carry of
// each 128-bit sum is rebuilt from a zeroed register), which made these
// loops half the speed of a modular power; here each carry stays in the
// flags. Only plain x86-64 instructions are used (mul, adc, sbb), so every
// x86-64 processor runs them.
// CT: no branch or address depends on the values, only on the lengths.

#include <cstddef>
#include <cstdint>

namespace ZEVCryptMini::words::x86 {

using Word = uint64_t;

// r[0..4k) = a + b, k = n / 4 blocks; returns the carry for the portable
// loop to finish the rest. r may alias a or b.
inline Word addBlocks(Word* r, const Word* a, const Word* b, std::size_t n) {
  std::size_t blocks = n / 4;
  if (blocks == 0) return 0;
  Word carry = 0, t;
  asm("xorl %k[carry], %k[carry]\n\t"  // also clears the carry flag
      "1:\n\t"
      "movq (%[a]), %[t]\n\t"
      "adcq (%[b]), %[t]\n\t"
      "movq %[t], (%[r])\n\t"
      "movq 8(%[a]), %[t]\n\t"
      "adcq 8(%[b]), %[t]\n\t"
      "movq %[t], 8(%[r])\n\t"
      "movq 16(%[a]), %[t]\n\t"
      "adcq 16(%[b]), %[t]\n\t"
      "movq %[t], 16(%[r])\n\t"
      "movq 24(%[a]), %[t]\n\t"
      "adcq 24(%[b]), %[t]\n\t"
      "movq %[t], 24(%[r])\n\t"
      "leaq 32(%[a]), %[a]\n\t"  // lea and dec leave the carry flag alone
      "leaq 32(%[b]), %[b]\n\t"
      "leaq 32(%[r]), %[r]\n\t"
      "decq %[blocks]\n\t"
      "jnz 1b\n\t"
      "setc %b[carry]"
      : [carry] "=&q"(carry), [t] "=&r"(t), [a] "+r"(a), [b] "+r"(b), [r] "+r"(r), [blocks] "+r"(blocks)
      :
      : "cc", "memory");
  return carry;
}

// r[0..4k) = a - b, k = n / 4 blocks; returns the borrow for the portable
// loop to finish the rest. r may alias a or b.
inline Word subtractBlocks(Word* r, const Word* a, const Word* b, std::size_t n) {
  std::size_t blocks = n / 4;
  if (blocks == 0) return 0;
  Word borrow = 0, t;
  asm("xorl %k[borrow], %k[borrow]\n\t"
      "1:\n\t"
      "movq (%[a]), %[t]\n\t"
      "sbbq (%[b]), %[t]\n\t"
      "movq %[t], (%[r])\n\t"
      "movq 8(%[a]), %[t]\n\t"
      "sbbq 8(%[b]), %[t]\n\t"
      "movq %[t], 8(%[r])\n\t"
      "movq 16(%[a]), %[t]\n\t"
      "sbbq 16(%[b]), %[t]\n\t"
      "movq %[t], 16(%[r])\n\t"
      "movq 24(%[a]), %[t]\n\t"
      "sbbq 24(%[b]), %[t]\n\t"
      "movq %[t], 24(%[r])\n\t"
      "leaq 32(%[a]), %[a]\n\t"
      "leaq 32(%[b]), %[b]\n\t"
      "leaq 32(%[r]), %[r]\n\t"
      "decq %[blocks]\n\t"
      "jnz 1b\n\t"
      "setc %b[borrow]"
      : [borrow] "=&q"(borrow), [t] "=&r"(t), [a] "+r"(a), [b] "+r"(b), [r] "+r"(r), [blocks] "+r"(blocks)
      :
      : "cc", "memory");
  return borrow;
}

// r[0..n) += a[0..n) * b; returns the carry word. Blocks of four words take
// two words per step: their products summed into three words with the carry
// in, then added to r in one carry chain (the top word cannot overflow, as
// r + a b + carry over two words fits in three). The last n mod 4 words go
// one at a time.
inline Word addMultiple(Word* r, const Word* a, std::size_t n, Word b) {
  Word carry = 0, lo, hi, rax, rdx;
  std::size_t i = 0;
  asm("cmpq %[end], %[i]\n\t"
      "jae 2f\n\t"
      "1:\n\t"
      "movq (%[a],%[i],8), %%rax\n\t"
      "mulq %[b]\n\t"
      "movq %%rax, %[lo]\n\t"
      "movq %%rdx, %[hi]\n\t"
      "movq 8(%[a],%[i],8), %%rax\n\t"
      "mulq %[b]\n\t"
      "addq %[carry], %[lo]\n\t"
      "adcq %%rax, %[hi]\n\t"
      "adcq $0, %%rdx\n\t"
      "addq %[lo], (%[r],%[i],8)\n\t"
      "adcq %[hi], 8(%[r],%[i],8)\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rdx, %[carry]\n\t"
      "movq 16(%[a],%[i],8), %%rax\n\t"
      "mulq %[b]\n\t"
      "movq %%rax, %[lo]\n\t"
      "movq %%rdx, %[hi]\n\t"
      "movq 24(%[a],%[i],8), %%rax\n\t"
      "mulq %[b]\n\t"
      "addq %[carry], %[lo]\n\t"
      "adcq %%rax, %[hi]\n\t"
      "adcq $0, %%rdx\n\t"
      "addq %[lo], 16(%[r],%[i],8)\n\t"
      "adcq %[hi], 24(%[r],%[i],8)\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rdx, %[carry]\n\t"
      "addq $4, %[i]\n\t"
      "cmpq %[end], %[i]\n\t"
      "jb 1b\n\t"
      "2:\n\t"
      "cmpq %[n], %[i]\n\t"
      "jae 4f\n\t"
      "3:\n\t"
      "movq (%[a],%[i],8), %%rax\n\t"
      "mulq %[b]\n\t"
      "addq %[carry], %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "addq %%rax, (%[r],%[i],8)\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rdx, %[carry]\n\t"
      "addq $1, %[i]\n\t"
      "cmpq %[n], %[i]\n\t"
      "jb 3b\n\t"
      "4:"
      : [carry] "+r"(carry), [i] "+r"(i), [lo] "=&r"(lo), [hi] "=&r"(hi), "=&a"(rax), "=&d"(rdx)
      : [a] "r"(a), [r] "r"(r), [b] "r"(b), [end] "r"(n & ~std::size_t(3)), [n] "r"(n)
      : "cc", "memory");
  return carry;
}

}  // namespace ZEVCryptMini::words::x86
