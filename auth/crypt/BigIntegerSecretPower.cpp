// Modular exponentiation for secret exponents: Montgomery products over a
// fixed number of words, a fixed window over a fixed number of exponent bits,
// and a table lookup that reads every entry. See BigInteger.h.
#include <algorithm>

#include "crypt/BigInteger.h"
#include "crypt/ConstantTime.h"
#include "crypt/MontgomeryKernel.h"

namespace ZEVCryptMini {

namespace {

using montgomery::Word;
using montgomery::WordBuffer;

// The window width for an exponent walked over `bits` bits with n-word
// numbers: the fewest products, counting that every lookup reads the whole
// table (about a fifth of a product per 1 << w entries over n words). The
// result depends only on public sizes.
unsigned windowBits(std::size_t bits, std::size_t n) {
  unsigned best = 1;
  double bestCost = 0;
  for (unsigned w = 1; w <= 6; ++w) {
    const double windows = double((bits + w - 1) / w);
    const double table = double(1u << w);
    const double cost = windows * (1 + table / (5.0 * double(n))) + table;
    if (w == 1 || cost < bestCost) {
      best = w;
      bestCost = cost;
    }
  }
  return best;
}

// Bits [position, position + width) of the exponent; exponent words beyond
// the end read as zero. The position is public, the bits are not.
Word windowAt(const WordBuffer& exponent, std::size_t position, unsigned width) {
  const std::size_t word = position / 64;
  const unsigned shift = unsigned(position % 64);
  Word value = exponent[word] >> shift;
  if (shift + width > 64 && word + 1 < exponent.size()) value |= exponent[word + 1] << (64 - shift);
  return value & ((Word(1) << width) - 1);
}

// out = table[index] for a table of `entries` numbers of n words, reading
// every entry so the index does not show in the memory accessed.
void pick(Word* out, const WordBuffer& table, std::size_t entries, std::size_t n, Word index) {
  std::fill(out, out + n, 0);
  for (std::size_t i = 0; i < entries; ++i) {
    const Word mask = ct::maskEqual64(Word(i), index);
    const Word* entry = &table[i * n];
    for (std::size_t j = 0; j < n; ++j) out[j] |= entry[j] & mask;
  }
}

}  // namespace

void BigInteger::modPowSecret(BigInteger& r, const BigInteger& base, const BigInteger& e,
                              const BigInteger& m, unsigned exponentBits) {
  if (!m.isOdd() || m.isNegative() || m.compare(one()) <= 0 || e.isNegative()) {
    // Montgomery needs an odd modulus; even or tiny ones only come with
    // broken keys, whose results do not need protecting.
    modPow(r, base, e, m);
    return;
  }
  montgomery::Context mont(m);
  const std::size_t n = mont.size();

  // The exponent is walked over a fixed number of bits: the caller's bound,
  // widened to the limbs e has, rounded up to whole windows.
  std::size_t bits = std::max<std::size_t>(exponentBits, e.limbCount() * 32);
  bits = std::max<std::size_t>(bits, 1);
  const unsigned w = windowBits(bits, n);
  const std::size_t windows = (bits + w - 1) / w;
  const WordBuffer exponent = montgomery::toWords(e, (windows * w + 63) / 64);

  // table[i] = base^i in Montgomery form; the base and modulus are public.
  BigInteger reduced;
  mod(reduced, base, m);
  const std::size_t entries = std::size_t(1) << w;
  WordBuffer table(entries * n);
  std::copy(mont.one(), mont.one() + n, table.begin());
  const WordBuffer b = montgomery::toWords(reduced, n);
  mont.toMontgomery(&table[n], b.data());
  for (std::size_t i = 2; i < entries; ++i) {
    if (i % 2 == 0) {
      mont.square(&table[i * n], &table[i / 2 * n]);
    } else {
      mont.multiply(&table[i * n], &table[(i - 1) * n], &table[n]);
    }
  }

  WordBuffer acc(n), picked(n);
  pick(acc.data(), table, entries, n, windowAt(exponent, (windows - 1) * w, w));
  for (std::size_t k = windows - 1; k-- > 0;) {
    for (unsigned s = 0; s < w; ++s) mont.square(acc.data(), acc.data());
    pick(picked.data(), table, entries, n, windowAt(exponent, k * w, w));
    mont.multiply(acc.data(), acc.data(), picked.data());
  }
  mont.reduce(acc.data(), acc.data());
  const auto limbs = montgomery::toLimbs(acc.data(), n);
  r = fromLimbs(limbs.data(), limbs.size(), false);
}

}  // namespace ZEVCryptMini
