/*
 * Does sign-and-magnitude arithmetic on integers held as 32-bit limbs, least significant first, in
 * an inline array or, for longer numbers, on the heap. Results mostly enter an object through
 * setMagnitude, which makes room with reserve, copies the limbs and lets normalize trim the
 * length. Sums, shifts, div and mod work in separate buffers and store the result last, so the
 * target may be an operand; the two multiplies write straight into r and refuse that. div and mod
 * share divideMagnitude, and reciprocal and inverseModN build on div. For modMulRecip, reciprocal
 * must first be run on the same modulus.
 */
#include "crypt/BigInteger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "crypt/ArithmeticException.h"
#include "crypt/LimbArithmetic.h"
#include "crypt/RandomGenerator.h"
#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

namespace {

using Limb = BigInteger::Limb;

// Shared by div and mod, so a zero divisor gives the same text from both.
constexpr const char* kDivideByZero = "div: Divide by zero";

// rem = a mod b, optionally quot = a / b, by shift-and-subtract: b is shifted
// up to a's bit length and subtracted where it fits, one bit at a time.
// b is non-zero and normalized; a is normalized.
void divideMagnitude(const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                     limbs::LimbBuffer* quot, limbs::LimbBuffer& rem) {
  // With a below b the quotient is 0 and the remainder is a itself, so both outputs are set before
  // the early return. That return also covers an empty a, for which the bits lambda would read
  // before the first limb.
  rem.assign(a, a + na);
  if (quot) quot->clear();
  if (limbs::compare(a, na, b, nb) < 0) return;
  auto bits = [](const Limb* x, std::size_t n) {
    return unsigned((n - 1) * 32 + (32 - std::countl_zero(x[n - 1])));
  };
  // Example: 13 / 3 has bit lengths 4 and 2, so d = 2 and s starts at 12. 13 - 12 = 1 sets
  // quotient bit 2; s = 6 and then s = 3 no longer fit. The quotient is 4 and the remainder 1.
  const unsigned d = bits(a, na) - bits(b, nb);
  // s = b << d, as many limbs as a.
  limbs::LimbBuffer s(na, 0);
  const unsigned limbShift = d / 32, bitShift = d % 32;
  for (std::size_t i = 0; i < nb; ++i) {
    // The 64-bit shift keeps the bits that leave the limb; they go into the next one. For the
    // topmost limb of s there is no next one, and nothing is lost, because s has exactly a's bit
    // length.
    uint64_t v = uint64_t(b[i]) << bitShift;
    s[i + limbShift] |= Limb(v);
    if (i + limbShift + 1 < na) s[i + limbShift + 1] |= Limb(v >> 32);
  }
  std::size_t ns = limbs::normalizedLength(s.data(), na);
  std::size_t nr = na;
  if (quot) quot->assign(d / 32 + 1, 0);
  // Runs d + 1 times, for shifts d down to 0. Before each step rem is below 2 * s, so one
  // subtraction is enough and each quotient bit is 0 or 1.
  for (unsigned i = d + 1; i-- > 0;) {
    if (limbs::compare(rem.data(), nr, s.data(), ns) >= 0) {
      limbs::subtract(rem.data(), rem.data(), nr, s.data(), ns);
      nr = limbs::normalizedLength(rem.data(), nr);
      if (quot) (*quot)[i / 32] |= Limb(1) << (i % 32);
    }
    // s >>= 1
    for (std::size_t j = 0; j < ns; ++j) {
      s[j] = (s[j] >> 1) | (j + 1 < ns ? s[j + 1] << 31 : 0);
    }
    ns = limbs::normalizedLength(s.data(), ns);
  }
  // Cuts the limbs that the subtractions turned to zero; an exact division leaves rem empty.
  rem.resize(nr);
}

// Number of zero bits below the lowest set bit, which is the shift that makes the value odd.
// Example: 12 is binary 1100 and gives 2. Zero also gives 0, so gcd must sort out zero operands
// itself.
unsigned trailingZeroBits(const BigInteger& a) {
  for (std::size_t i = 0; i < a.limbCount(); ++i) {
    if (a.limb(i) != 0) return unsigned(i * 32 + std::countr_zero(a.limb(i)));
  }
  return 0;
}

}  // namespace

BigInteger::BigInteger() noexcept
    : limbs_(inline_), inline_{}, capacity_(kInlineLimbs), length_(0), negative_(false) {}

BigInteger::BigInteger(const BigInteger& other) : BigInteger() {
  setMagnitude(other.limbs_, other.length_, other.negative_);
}

BigInteger::BigInteger(BigInteger&& other) noexcept : BigInteger() {
  *this = std::move(other);
}

BigInteger& BigInteger::operator=(const BigInteger& other) {
  if (this != &other) setMagnitude(other.limbs_, other.length_, other.negative_);
  return *this;
}

// Takes over a heap block, or copies inline limbs; neither path allocates, which noexcept relies
// on. The source is left as a usable zero pointing at its own inline array.
BigInteger& BigInteger::operator=(BigInteger&& other) noexcept {
  if (this == &other) return *this;
  if (other.limbs_ != other.inline_) {
    if (limbs_ != inline_) {
      secureWipe(limbs_, capacity_ * sizeof(Limb));
      delete[] limbs_;
    }
    // From here on the heap block is used, so limbs still lying in the inline array would
    // otherwise stay behind unnoticed.
    secureWipe(inline_, sizeof inline_);
    limbs_ = other.limbs_;
    capacity_ = other.capacity_;
    other.limbs_ = other.inline_;
    other.capacity_ = kInlineLimbs;
  } else {
    // Small numbers live inline: copy them into whatever storage we have.
    if (other.length_ != 0) std::memcpy(limbs_, other.inline_, other.length_ * sizeof(Limb));
    // An inline source has at most kInlineLimbs limbs and the target never has less capacity, so
    // the copy fits. The rest of the target's storage is wiped, since it may hold limbs of the old
    // value.
    secureWipe(limbs_ + other.length_, (capacity_ - other.length_) * sizeof(Limb));
  }
  length_ = other.length_;
  negative_ = other.negative_;
  secureWipe(other.inline_, sizeof other.inline_);
  other.length_ = 0;
  other.negative_ = false;
  return *this;
}

BigInteger::~BigInteger() {
  if (limbs_ != inline_) {
    secureWipe(limbs_, capacity_ * sizeof(Limb));
    delete[] limbs_;
  }
  secureWipe(inline_, sizeof inline_);
}

BigInteger::BigInteger(int64_t value) : BigInteger() {
  // Negating in unsigned arithmetic keeps the lowest int64_t defined: its magnitude 2^63 does not
  // fit the signed type.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  Limb parts[2] = {Limb(magnitude), Limb(magnitude >> 32)};
  setMagnitude(parts, 2, value < 0);
}

// Grows only. When the room is already there, nothing changes, not even length_ with keep unset,
// so callers must set the length themselves.
void BigInteger::reserve(std::size_t n, bool keep) {
  if (n <= capacity_) return;
  // A length field of 16 bits caps a number at 65535 limbs.
  if (n > kMaxLimbs) throw ArithmeticException("BigInteger: number too large");
  // The 16 spare limbs save reallocations when a number grows bit by bit. The new block is
  // allocated before the old one is wiped and freed, so a failed allocation leaves the number
  // intact.
  const std::size_t capacity = std::min(n + 16, kMaxLimbs);
  Limb* fresh = new Limb[capacity]();
  if (keep && length_ != 0) std::memcpy(fresh, limbs_, length_ * sizeof(Limb));
  if (limbs_ != inline_) {
    secureWipe(limbs_, capacity_ * sizeof(Limb));
    delete[] limbs_;
  } else {
    secureWipe(inline_, sizeof inline_);
  }
  limbs_ = fresh;
  capacity_ = uint16_t(capacity);
  if (!keep) length_ = 0;
}

// Call after any direct write to the limbs. bitLength reads the top limb as non-zero, and compare
// looks at the signs first, so a negative zero would count as less than zero.
void BigInteger::normalize() {
  length_ = uint16_t(limbs::normalizedLength(limbs_, length_));
  if (length_ == 0) negative_ = false;
}

void BigInteger::setMagnitude(const Limb* limbs, std::size_t n, bool negative) {
  n = limbs::normalizedLength(limbs, n);
  reserve(n, false);
  // memmove, because the source may lie in this object's own storage. In that case n is within the
  // capacity, so reserve has not freed the source.
  if (n != 0) std::memmove(limbs_, limbs, n * sizeof(Limb));
  // The old value may be a secret: none of its limbs stay behind.
  if (length_ > n) secureWipe(limbs_ + n, (length_ - n) * sizeof(Limb));
  length_ = uint16_t(n);
  negative_ = negative;
  normalize();
}

// Leading zero bytes are skipped first, so padding does not count towards the limb limit. Example:
// 01 02 03 04 05 gives limb 0 = 0x02030405 and limb 1 = 0x01.
BigInteger BigInteger::fromBytes(std::span<const uint8_t> bytes) {
  std::size_t start = 0;
  while (start < bytes.size() && bytes[start] == 0) ++start;
  const std::size_t n = bytes.size() - start;
  BigInteger r;
  r.reserve((n + 3) / 4, false);
  std::fill(r.limbs_, r.limbs_ + (n + 3) / 4, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t fromEnd = n - 1 - i;
    r.limbs_[fromEnd / 4] |= Limb(bytes[start + i]) << (8 * (fromEnd % 4));
  }
  r.length_ = uint16_t((n + 3) / 4);
  r.normalize();
  return r;
}

BigInteger BigInteger::random(RandomGenerator& generator, unsigned bits) {
  SecureBytes bytes((bits + 7) / 8);
  if (bytes.empty()) return BigInteger();
  generator.NextBytes(bytes.data(), bytes.size());
  // Example: 12 bits take 2 bytes, and (19 mod 8) + 1 = 4 leaves the mask 0x0F. For 8 bits the
  // mask is 0xFF and nothing is cut. With 0 bits there is no first byte to mask, hence the return
  // above.
  bytes[0] &= uint8_t((1u << (((bits + 7) % 8) + 1)) - 1);
  return fromBytes(bytes);
}

const BigInteger& BigInteger::zero() {
  static const BigInteger value;
  return value;
}

const BigInteger& BigInteger::one() {
  static const BigInteger value(int64_t(1));
  return value;
}

unsigned BigInteger::bitLength() const {
  if (length_ == 0) return 0;
  // Relies on a non-zero top limb. Example: limbs {0, 5} give 32 + 3 = 35.
  return unsigned((length_ - 1) * 32 + (32 - std::countl_zero(limbs_[length_ - 1])));
}

bool BigInteger::testBit(unsigned i) const {
  return i / 32 < length_ && ((limbs_[i / 32] >> (i % 32)) & 1) != 0;
}

void BigInteger::setBit(unsigned i) {
  if (i / 32 < length_) limbs_[i / 32] |= Limb(1) << (i % 32);
}

int BigInteger::compareMagnitude(const BigInteger& other) const {
  return limbs::compare(limbs_, length_, other.limbs_, other.length_);
}

int BigInteger::compare(const BigInteger& other) const {
  if (negative_ != other.negative_) return negative_ ? -1 : 1;
  const int c = compareMagnitude(other);
  // For two negative numbers the larger magnitude is the smaller value: -5 against -3 compares as
  // 1 by magnitude and returns -1.
  return negative_ ? -c : c;
}

BigInteger BigInteger::negated() const {
  BigInteger r(*this);
  if (!r.isZero()) r.negative_ = !r.negative_;
  return r;
}

std::vector<uint8_t> BigInteger::toBytes() const {
  const std::size_t n = byteLength();
  std::vector<uint8_t> out(n);
  toFixedBytes(out.data(), n);
  // Example: 128 becomes 00 80, while -128 becomes 80 alone, since the sign is not written. Zero
  // gives no bytes, so n is tested before out[0] is read.
  if (!negative_ && n > 0 && (out[0] & 0x80) != 0) out.insert(out.begin(), 0);
  return out;
}

// Example: 0x010203 gives 00 01 02 03 at width 4 and 02 03 at width 2. The cut is silent, so
// callers that need the whole value must pass at least byteLength().
void BigInteger::toFixedBytes(uint8_t* out, std::size_t width) const {
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t fromEnd = width - 1 - i;  // byte index from the least significant end
    out[i] = fromEnd / 4 < length_ ? uint8_t(limbs_[fromEnd / 4] >> (8 * (fromEnd % 4))) : 0;
  }
}

BigInteger BigInteger::fromLimbs(const Limb* limbs, std::size_t n, bool negative) {
  BigInteger r;
  r.setMagnitude(limbs, n, negative);
  return r;
}

// Equal signs add the magnitudes; different signs subtract the smaller from the larger and take
// the larger one's sign. Example: 5 + (-8) computes 8 - 5 = 3 and returns -3. Taking b's sign as a
// parameter lets subtract reuse this without copying b.
BigInteger BigInteger::addSigned(const BigInteger& a, const BigInteger& b, bool bNegative) {
  const Limb* la = a.limbs_;
  const Limb* lb = b.limbs_;
  const std::size_t na = a.length_, nb = b.length_;
  limbs::LimbBuffer out;
  bool negative;
  if (a.negative_ == bNegative) {
    const bool aLonger = na >= nb;
    out.assign(std::max(na, nb) + 1, 0);
    // The longer operand goes first, and the carry out of its top limb fills the extra limb of the
    // buffer. Without a carry that limb is zero and fromLimbs drops it.
    out.back() = aLonger ? limbs::add(out.data(), la, na, lb, nb) : limbs::add(out.data(), lb, nb, la, na);
    negative = a.negative_;
  } else {
    const int c = limbs::compare(la, na, lb, nb);
    out.assign(std::max(na, nb), 0);
    if (c >= 0) {
      limbs::subtract(out.data(), la, na, lb, nb);
    } else {
      limbs::subtract(out.data(), lb, nb, la, na);
    }
    negative = c >= 0 ? a.negative_ : bNegative;
  }
  BigInteger r = fromLimbs(out.data(), out.size(), negative);
  return r;
}

void BigInteger::add(BigInteger& r, const BigInteger& a, const BigInteger& b) {
  r = addSigned(a, b, b.negative_);
}

void BigInteger::subtract(BigInteger& r, const BigInteger& a, const BigInteger& b) {
  r = addSigned(a, b, b.length_ != 0 && !b.negative_);
}

void BigInteger::multiply(BigInteger& r, const BigInteger& a, const BigInteger& b) {
  // r is resized and written while a and b are still being read, so sharing an object would
  // destroy an operand.
  if (&r == &a || &r == &b) throw ArithmeticException("Result must not be either Parameter (a or b)");
  const std::size_t n = std::size_t(a.length_) + b.length_;
  r.reserve(n, false);
  if (a.length_ == 0 || b.length_ == 0) {
    r.length_ = 0;
  } else {
    limbs::multiplySchoolbook(r.limbs_, a.limbs_, a.length_, b.limbs_, b.length_);
    r.length_ = uint16_t(n);
  }
  // The sign is set even for a zero product; normalize then clears it.
  r.negative_ = a.negative_ != b.negative_;
  r.normalize();
}

void BigInteger::multiplyKaratsuba(BigInteger& r, const BigInteger& a, const BigInteger& b) {
  if (&r == &a || &r == &b) throw ArithmeticException("Result must not be either Parameter (a or b)");
  const std::size_t n = std::size_t(a.length_) + b.length_;
  r.reserve(n, false);
  if (a.length_ == 0 || b.length_ == 0) {
    r.length_ = 0;
  } else {
    limbs::multiplyKaratsuba(r.limbs_, a.limbs_, a.length_, b.limbs_, b.length_);
    r.length_ = uint16_t(n);
  }
  r.negative_ = a.negative_ != b.negative_;
  r.normalize();
}

void BigInteger::shiftLeft(BigInteger& r, const BigInteger& a, unsigned bits) {
  if (a.length_ == 0) {
    r = BigInteger();
    return;
  }
  const std::size_t limbShift = bits / 32, bitShift = bits % 32;
  // One limb more than the shifted length takes the bits pushed out at the top. Example:
  // 0x80000001 shifted by 1 gives limbs {2, 1}.
  limbs::LimbBuffer out(a.length_ + limbShift + 1, 0);
  for (std::size_t i = 0; i < a.length_; ++i) {
    const uint64_t v = uint64_t(a.limbs_[i]) << bitShift;
    out[i + limbShift] |= Limb(v);
    out[i + limbShift + 1] |= Limb(v >> 32);
  }
  r = fromLimbs(out.data(), out.size(), a.negative_);
}

// Because the magnitude is shifted, negative numbers round towards zero: -5 >> 1 is -2, not -3.
void BigInteger::shiftRight(BigInteger& r, const BigInteger& a, unsigned bits) {
  const std::size_t limbShift = bits / 32, bitShift = bits % 32;
  if (limbShift >= a.length_) {
    r = BigInteger();
    return;
  }
  limbs::LimbBuffer out(a.length_ - limbShift, 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const uint64_t lo = a.limbs_[i + limbShift];
    const uint64_t hi = i + limbShift + 1 < a.length_ ? a.limbs_[i + limbShift + 1] : 0;
    // Each output limb is cut from a 64-bit pair of neighbouring limbs, so a bitShift of 0 needs
    // no special case: the low half is then taken unchanged.
    out[i] = Limb(((hi << 32) | lo) >> bitShift);
  }
  r = fromLimbs(out.data(), out.size(), a.negative_);
}

void BigInteger::div(BigInteger& q, BigInteger& r, const BigInteger& a, const BigInteger& b) {
  if (b.length_ == 0) throw ArithmeticException(kDivideByZero);
  if (a.compareMagnitude(b) < 0) {
    // a is copied before q is cleared, because q may be the same object as a.
    BigInteger remainder(a);
    q = BigInteger();
    r = std::move(remainder);
    return;
  }
  limbs::LimbBuffer quot, rem;
  divideMagnitude(a.limbs_, a.length_, b.limbs_, b.length_, &quot, rem);
  // Both results are finished before q or r is written, so either may be a or b. Example: -7 / 2
  // gives q = -3 and r = -1.
  BigInteger quotient = fromLimbs(quot.data(), quot.size(), a.negative_ != b.negative_);
  BigInteger remainder = fromLimbs(rem.data(), rem.size(), a.negative_);
  q = std::move(quotient);
  r = std::move(remainder);
}

void BigInteger::mod(BigInteger& r, const BigInteger& a, const BigInteger& m) {
  if (&r == &m) throw ArithmeticException("Result must not be the same object as m");
  if (m.length_ == 0) throw ArithmeticException(kDivideByZero);
  limbs::LimbBuffer rem;
  divideMagnitude(a.limbs_, a.length_, m.limbs_, m.length_, nullptr, rem);
  const std::size_t nr = limbs::normalizedLength(rem.data(), rem.size());
  if (a.negative_ && nr != 0) {
    // A negative dividend's remainder is taken up into [0, m).
    limbs::LimbBuffer up(m.limbs_, m.limbs_ + m.length_);
    // Example: -7 mod 3 has the magnitude remainder 1 and returns 3 - 1 = 2. A zero remainder
    // skips this, since it would otherwise return m itself.
    limbs::subtract(up.data(), up.data(), up.size(), rem.data(), nr);
    r = fromLimbs(up.data(), up.size(), false);
  } else {
    r = fromLimbs(rem.data(), nr, false);
  }
}

void BigInteger::gcd(BigInteger& r, const BigInteger& a, const BigInteger& b) {
  BigInteger u = fromLimbs(a.limbs_, a.length_, false);
  BigInteger v = fromLimbs(b.limbs_, b.length_, false);
  if (u.isZero()) {
    r = std::move(v);
    return;
  }
  if (v.isZero()) {
    r = std::move(u);
    return;
  }
  // The power of two common to both operands is set aside here and put back at the end; the loop
  // then works on odd values. Example: 12 and 18 share one factor 2, u = 3 and v = 9, then v = 6
  // becomes 3 and v = 0, so the result is 3 << 1 = 6.
  const unsigned shift = std::min(trailingZeroBits(u), trailingZeroBits(v));
  shiftRight(u, u, trailingZeroBits(u));
  while (!v.isZero()) {
    shiftRight(v, v, trailingZeroBits(v));
    // Keeps u the smaller one, so the subtraction never goes negative. Both are odd here, so the
    // difference is even and the next round shifts it down.
    if (u.compareMagnitude(v) > 0) std::swap(u, v);
    subtract(v, v, u);
  }
  shiftLeft(r, u, shift);
}

// Example: m = 7 has n = 3, so recip = floor(64 / 7) = 9 and shift = 4. A zero m throws from div.
void BigInteger::reciprocal(BigInteger& recip, int& shift, const BigInteger& m) {
  const unsigned n = m.bitLength();
  BigInteger power;
  shiftLeft(power, one(), 2 * n);
  BigInteger quotient, remainder;
  div(quotient, remainder, power, m);
  recip = std::move(quotient);
  shift = int(n) + 1;
}

void BigInteger::modMulRecip(BigInteger& r, const BigInteger& a, const BigInteger& b,
                             const BigInteger& m, const BigInteger& recip, int shift) {
  if (a.negative_ || b.negative_ || m.negative_ || recip.negative_ || shift < 1) {
    // Signed operands take the general route; the engine never sends them.
    BigInteger t, high, estimate, product;
    multiplyKaratsuba(t, a, b);
    shiftRight(high, t, unsigned(shift - 1));
    multiplyKaratsuba(estimate, high, recip);
    shiftRight(estimate, estimate, unsigned(shift - 1));
    multiplyKaratsuba(product, estimate, m);
    subtract(t, t, product);
    for (int subtractions = 0; t.compare(m) >= 0; ++subtractions) {
      if (subtractions == 3) throw ArithmeticException("modMulRecip");
      subtract(t, t, m);
    }
    r = std::move(t);
    return;
  }
  // t = a * b; q = ((t >> (shift - 1)) * R) >> (shift - 1); t -= q * m.
  const std::size_t nt = std::size_t(a.length_) + b.length_;
  limbs::LimbBuffer t(nt + 1, 0), high(nt + 1, 0);
  if (a.length_ != 0 && b.length_ != 0) limbs::multiplyKaratsuba(t.data(), a.limbs_, a.length_, b.limbs_, b.length_);
  std::size_t lt = limbs::normalizedLength(t.data(), nt);
  // Example with m = 7, recip = 9, shift = 4: a * b = 5 * 6 = 30, high = 30 >> 3 = 3, and the
  // estimate is (3 * 9) >> 3 = 3. Then 30 - 21 = 9, and one final subtraction leaves 2.
  const std::size_t lh = limbs::shiftRight(high.data(), t.data(), lt, unsigned(shift - 1));
  limbs::LimbBuffer estimate(lh + recip.length_ + 1, 0);
  std::size_t le = 0;
  if (lh != 0 && recip.length_ != 0) {
    limbs::multiplyKaratsuba(estimate.data(), high.data(), lh, recip.limbs_, recip.length_);
    le = limbs::shiftRight(estimate.data(), estimate.data(), lh + recip.length_, unsigned(shift - 1));
  }
  // A zero estimate leaves t as it is, and the loop below does the whole reduction.
  if (le != 0 && m.length_ != 0) {
    limbs::LimbBuffer product(le + m.length_, 0);
    limbs::multiplyKaratsuba(product.data(), estimate.data(), le, m.limbs_, m.length_);
    const std::size_t lp = limbs::normalizedLength(product.data(), product.size());
    // The estimate never exceeds the true quotient, so t stays non-negative.
    if (limbs::compare(t.data(), lt, product.data(), lp) < 0) throw ArithmeticException("modMulRecip");
    limbs::subtract(t.data(), t.data(), lt, product.data(), lp);
    lt = limbs::normalizedLength(t.data(), lt);
  }
  // Both shifts and the reciprocal round down, so the estimate can fall a little short and t can
  // still hold a few multiples of m. Operands not below m can exceed the limit of three and throw.
  for (int subtractions = 0; limbs::compare(t.data(), lt, m.limbs_, m.length_) >= 0; ++subtractions) {
    if (subtractions == 3) throw ArithmeticException("modMulRecip");
    limbs::subtract(t.data(), t.data(), lt, m.limbs_, m.length_);
    lt = limbs::normalizedLength(t.data(), lt);
  }
  // Stored only now, so r may be a, b or m.
  r.setMagnitude(t.data(), lt, false);
}

void BigInteger::inverseModN(BigInteger& r, const BigInteger& a, const BigInteger& m) {
  if (a.isNegative() || m.isNegative()) throw ArithmeticException("inverseModN");
  // Each remainder has a coefficient that satisfies oldR = oldS * a and rr = s * a, both modulo m.
  // The start fits this: a = 1 * a and m = 0 * a. The coefficient of m is not needed and not
  // tracked.
  BigInteger oldR(a), rr(m), oldS(one()), s, quotient, remainder, product, next;
  while (!rr.isZero()) {
    div(quotient, remainder, oldR, rr);
    // The old rr must move into oldR before the new remainder replaces it; the coefficients shift
    // in the same order below.
    oldR = std::move(rr);
    rr = std::move(remainder);
    multiply(product, quotient, s);
    subtract(next, oldS, product);
    oldS = std::move(s);
    s = std::move(next);
  }
  // Example: a = 3, m = 7 ends with oldS = -2, and adding 7 gives 5; 3 * 5 = 15 is 1 modulo 7.
  if (oldS.isNegative()) add(oldS, oldS, m);
  r = std::move(oldS);
}

// The value forms compute into a fresh local, so an expression such as x = x * y does not run into
// the checks that refuse a shared result object.
BigInteger operator+(const BigInteger& a, const BigInteger& b) {
  BigInteger r;
  BigInteger::add(r, a, b);
  return r;
}

BigInteger operator-(const BigInteger& a, const BigInteger& b) {
  BigInteger r;
  BigInteger::subtract(r, a, b);
  return r;
}

BigInteger operator*(const BigInteger& a, const BigInteger& b) {
  BigInteger r;
  BigInteger::multiply(r, a, b);
  return r;
}

// The result is never negative, unlike that of the built-in % on integers: -7 % 3 is 2 here.
BigInteger operator%(const BigInteger& a, const BigInteger& m) {
  BigInteger r;
  BigInteger::mod(r, a, m);
  return r;
}

BigInteger operator<<(const BigInteger& a, unsigned bits) {
  BigInteger r;
  BigInteger::shiftLeft(r, a, bits);
  return r;
}

BigInteger operator>>(const BigInteger& a, unsigned bits) {
  BigInteger r;
  BigInteger::shiftRight(r, a, bits);
  return r;
}

}  // namespace ZEVCryptMini
