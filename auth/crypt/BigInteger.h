#pragma once
// Multi-precision integers of ZEVCryptMini.
//
// Naming: classes and the operations of the crypto classes are PascalCase
// (MD5Digest::Update, ElGamalEngine::Sign); the big-number routines are
// camelCase (div, modMulRecip, inverseModN).
//
// Leakage: unless a routine says otherwise, its running time depends on the
// lengths and values of its operands. Only modPowSecret is meant for secret
// exponents.
//
// Departures made for speed, with the results unchanged:
// - modPow with an odd modulus uses Montgomery products and a sliding window
//   instead of left-to-right square-and-multiply through the reciprocal;
//   modPowSecret uses Montgomery products with a fixed window. The residues
//   are the same; the reciprocal stays for other moduli and modMulRecip.
// - The Montgomery kernel works on 64-bit words (two limbs each) and, on
//   x86-64, its inner loops are written in assembly (MontgomeryKernel.h,
//   WordArithmeticX86.h); numbers are still stored in 32-bit limbs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ZEVCryptMini {

class RandomGenerator;

class BigInteger {
public:
  using Limb = uint32_t;
  static constexpr uint16_t kInlineLimbs = 4;
  static constexpr std::size_t kMaxLimbs = 0xFFFF;

  // Zero.
  BigInteger() noexcept;
  BigInteger(const BigInteger& other);
  BigInteger(BigInteger&& other) noexcept;
  BigInteger& operator=(const BigInteger& other);
  BigInteger& operator=(BigInteger&& other) noexcept;
  // Wipes the limbs: numbers here are often private exponents.
  ~BigInteger();

  // From a signed 64-bit value.
  explicit BigInteger(int64_t value);
  // From bytes read most significant first; never negative.
  static BigInteger fromBytes(std::span<const uint8_t> bytes);
  // ceil(bits / 8) bytes from the generator, the first one masked to its low
  // ((bits + 7) mod 8) + 1 bits, read most significant first (top bit not forced).
  static BigInteger random(RandomGenerator& generator, unsigned bits);

  // The shared constants 0 and 1.
  static const BigInteger& zero();
  static const BigInteger& one();

  unsigned bitLength() const;
  unsigned byteLength() const { return (bitLength() + 7) / 8; }
  bool testBit(unsigned i) const;
  // Sets bit i; does nothing when i lies beyond the current length.
  void setBit(unsigned i);
  // Three-way compare by sign and magnitude: -1, 0 or 1.
  int compare(const BigInteger& other) const;
  // Three-way compare of the magnitudes.
  int compareMagnitude(const BigInteger& other) const;

  bool isZero() const { return length_ == 0; }
  bool isNegative() const { return negative_; }
  bool isOdd() const { return length_ > 0 && (limbs_[0] & 1) != 0; }
  std::size_t limbCount() const { return length_; }
  Limb limb(std::size_t i) const { return i < length_ ? limbs_[i] : 0; }
  BigInteger negated() const;

  // Magnitude most significant byte first in the fewest bytes (zero: none);
  // a non-negative number whose first byte has its top bit set gets a zero
  // byte in front, as DER integers want.
  std::vector<uint8_t> toBytes() const;
  // Magnitude in exactly width bytes: zero-padded in front, or cut to the
  // last width bytes.
  void toFixedBytes(uint8_t* out, std::size_t width) const;

  // r = a + b; r = a - b. r may be an operand. Leaks: lengths and signs.
  static void add(BigInteger& r, const BigInteger& a, const BigInteger& b);
  static void subtract(BigInteger& r, const BigInteger& a, const BigInteger& b);
  // r = a * b, schoolbook; throws when r is a or b. Leaks: lengths only.
  static void multiply(BigInteger& r, const BigInteger& a, const BigInteger& b);
  // r = a * b, the Karatsuba multiply of modMulRecip; throws when r is a or b.
  // Leaks: lengths only.
  static void multiplyKaratsuba(BigInteger& r, const BigInteger& a, const BigInteger& b);
  // Magnitude shifts; the sign is kept (zero is never negative).
  static void shiftLeft(BigInteger& r, const BigInteger& a, unsigned bits);
  static void shiftRight(BigInteger& r, const BigInteger& a, unsigned bits);
  // a = q * b + r with q truncated towards zero and r taking a's sign;
  // throws "div: Divide by zero". q and r must be different objects.
  // Leaks: the bit lengths and the quotient's bits.
  static void div(BigInteger& q, BigInteger& r, const BigInteger& a, const BigInteger& b);
  // r = a mod m in [0, |m|); throws when r is m or m is zero.
  // Leaks: the bit lengths and the quotient's bits.
  static void mod(BigInteger& r, const BigInteger& a, const BigInteger& m);
  // Binary gcd of the magnitudes. Leaks: the values, through the step count.
  static void gcd(BigInteger& r, const BigInteger& a, const BigInteger& b);
  // R = floor(2^(2n) / m) for the n-bit modulus m; shift = n + 1.
  static void reciprocal(BigInteger& recip, int& shift, const BigInteger& m);
  // r = a * b mod m through the reciprocal (Barrett); a and b below m.
  // Throws "modMulRecip" when more than three final subtractions are needed.
  // Leaks: lengths and the number of final subtractions.
  static void modMulRecip(BigInteger& r, const BigInteger& a, const BigInteger& b,
                          const BigInteger& m, const BigInteger& recip, int shift);
  // r = base^e mod m; a negative e gives the inverse. e = 0 gives 1.
  // An odd m > 1 takes a sliding window over e's bits with Montgomery
  // products (the reciprocal is then not needed); other moduli take
  // square-and-multiply with every product reduced through the reciprocal.
  // Both give the same residues. For public exponents: timing follows e's bits.
  static void modPow(BigInteger& r, const BigInteger& base, const BigInteger& e,
                     const BigInteger& m);
  static void modPow(BigInteger& r, const BigInteger& base, const BigInteger& e,
                     const BigInteger& m, const BigInteger& recip, int shift);
  // r = base^e mod m for a secret e >= 0; same result as modPow. A fixed
  // window over max(exponentBits, 32 * limbs of e) bits, its width chosen
  // from that count and the size of m.
  // CT: the bits of e do not leak; only its limb count beyond exponentBits
  // does. Needs an odd m > 1 (else it falls back to modPow).
  static void modPowSecret(BigInteger& r, const BigInteger& base, const BigInteger& e,
                           const BigInteger& m, unsigned exponentBits);
  // r = a^-1 mod m by extended Euclid; throws "inverseModN" for a negative
  // a or m. The result is meaningful only when gcd(a, m) = 1.
  // Leaks: the values, through the step count.
  static void inverseModN(BigInteger& r, const BigInteger& a, const BigInteger& m);

  friend bool operator==(const BigInteger& a, const BigInteger& b) { return a.compare(b) == 0; }
  friend bool operator<(const BigInteger& a, const BigInteger& b) { return a.compare(b) < 0; }
  friend bool operator<=(const BigInteger& a, const BigInteger& b) { return a.compare(b) <= 0; }
  friend bool operator>(const BigInteger& a, const BigInteger& b) { return a.compare(b) > 0; }
  friend bool operator>=(const BigInteger& a, const BigInteger& b) { return a.compare(b) >= 0; }

private:
  // Makes room for n limbs, keeping the current ones when keep is set.
  void reserve(std::size_t n, bool keep);
  // Drops leading zero limbs and clears the sign of zero.
  void normalize();
  void setMagnitude(const Limb* limbs, std::size_t n, bool negative);
  static BigInteger fromLimbs(const Limb* limbs, std::size_t n, bool negative);
  // a + b with b's sign taken as bNegative.
  static BigInteger addSigned(const BigInteger& a, const BigInteger& b, bool bNegative);

  Limb* limbs_;
  Limb inline_[kInlineLimbs];
  uint16_t capacity_;
  uint16_t length_;
  bool negative_;
};

// Value forms of the routines above.
BigInteger operator+(const BigInteger& a, const BigInteger& b);
BigInteger operator-(const BigInteger& a, const BigInteger& b);
BigInteger operator*(const BigInteger& a, const BigInteger& b);
BigInteger operator%(const BigInteger& a, const BigInteger& m);
BigInteger operator<<(const BigInteger& a, unsigned bits);
BigInteger operator>>(const BigInteger& a, unsigned bits);

}  // namespace ZEVCryptMini
