/*
 * Loads ElGamal keys from DER and uses them to encrypt, decrypt, sign and verify. ReadKey fills
 * the key numbers together with the reciprocal of p_ and the block width k_, and the loaded flags
 * decide which operations may run. Encrypt writes a block count and then a pair of k_-byte numbers
 * per block, which Decrypt takes apart in the same order. Sign and Verify share DigestNumber, so
 * both sides must reduce the data to the same number.
 */
#include "crypt/ElGamalEngine.h"

#include "crypt/ArithmeticException.h"
#include "crypt/DerReader.h"
#include "crypt/DerWriter.h"
#include "crypt/MD5Digest.h"

namespace ZEVCryptMini {

namespace {

// Numbers are written at a fixed width so that a reader can split them by position alone.
void appendFixed(std::vector<uint8_t>& out, const BigInteger& value, std::size_t width) {
  const std::size_t at = out.size();
  out.resize(at + width);
  value.toFixedBytes(out.data() + at, width);
}

}  // namespace

void ElGamalEngine::Clear() {
  privateLoaded_ = false;
  publicLoaded_ = false;
  p_ = q_ = g_ = y_ = x_ = recip_ = BigInteger();
  shift_ = 0;
  k_ = 0;
}

bool ElGamalEngine::ReadKey(std::span<const uint8_t> der, bool withPrivate) {
  // The old key goes first, so a failed read leaves both loaded flags false.
  Clear();
  DerReader reader;
  if (!reader.Start(der, true)) return false;
  BigInteger p, q, g, y, x;
  if (!reader.ReadInteger(p) || !reader.ReadInteger(q) || !reader.ReadInteger(g) ||
      !reader.ReadInteger(y)) {
    return false;
  }
  if (withPrivate && !reader.ReadInteger(x)) return false;
  // Outside keys are bounded: a zero modulus has no reciprocal and a huge
  // one would stall every operation.
  if (p.compare(BigInteger::one()) <= 0 || p.bitLength() > kMaxModulusBits) return false;
  try {
    BigInteger::reciprocal(recip_, shift_, p);
  } catch (const ArithmeticException&) {
    return false;
  }
  // Members are assigned only after every number has been read and the reciprocal exists, and the
  // flags come last.
  p_ = std::move(p);
  q_ = std::move(q);
  g_ = std::move(g);
  y_ = std::move(y);
  x_ = std::move(x);
  // Rounds down: 1024 bits give 128 and 1023 give 127, a case BlockFormatUsable turns away.
  k_ = p_.bitLength() / 8;
  publicLoaded_ = true;
  privateLoaded_ = withPrivate;
  return true;
}

bool ElGamalEngine::ReadPrivateKey(std::span<const uint8_t> der) { return ReadKey(der, true); }

bool ElGamalEngine::ReadPublicKey(std::span<const uint8_t> der) { return ReadKey(der, false); }

// Writes the four numbers in the order ReadKey expects, so ReadPublicKey can load the result.
bool ElGamalEngine::WritePublicKey(std::vector<uint8_t>& out) const {
  if (!publicLoaded_) return false;
  DerWriter writer;
  writer.AppendInteger(p_);
  writer.AppendInteger(q_);
  writer.AppendInteger(g_);
  writer.AppendInteger(y_);
  writer.WrapSequence();
  out = writer.Bytes();
  return true;
}

bool ElGamalEngine::BlockFormatUsable() const {
  // a and b are written in exactly k bytes: a modulus with a partial top
  // byte would have them cut, and k <= 3 leaves no room for data.
  return p_.bitLength() % 8 == 0 && k_ > 3;
}

bool ElGamalEngine::Encrypt(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  out.clear();
  if (!publicLoaded_ || !BlockFormatUsable()) return false;
  // With k_ = 64 a block carries 61 bytes, so 100 bytes need 2 blocks and give 4 + 2 * 128 = 260
  // bytes. Empty data gives just the four count bytes.
  const std::size_t perBlock = k_ - 3;
  const uint64_t blocks = (uint64_t(data.size()) + perBlock - 1) / perBlock;
  if (blocks > 0x7FFFFFFF) return false;
  std::vector<uint8_t> result;
  for (int i = 0; i < 4; ++i) result.push_back(uint8_t(blocks >> (8 * i)));
  try {
    BigInteger pMinusOne = p_ - BigInteger::one();
    SecureBytes plain(k_ - 1);
    BigInteger r, divisor, a, shared, b;
    std::size_t offset = 0;
    for (uint64_t block = 0; block < blocks; ++block) {
      const std::size_t c = std::min(perBlock, data.size() - offset);
      std::fill(plain.begin(), plain.end(), 0);
      // The data ends right before the count byte: with k_ = 64, 10 bytes fill positions 52 to 61
      // and the count sits at 62. Even a full block leaves byte 0 zero, and plain is a byte
      // shorter than the modulus, so m stays below p_.
      std::copy(data.begin() + std::ptrdiff_t(offset), data.begin() + std::ptrdiff_t(offset + c),
                plain.begin() + std::ptrdiff_t(k_ - 2 - c));
      plain[k_ - 2] = uint8_t(c);
      offset += c;
      BigInteger m = BigInteger::fromBytes(plain);
      // A fresh r for every block, drawn until it has no factor in common with p - 1. For an odd p
      // that number is even, so an even r could never pass; setting bit 0 saves those draws.
      do {
        r = BigInteger::random(generator_, p_.bitLength() - 1);
        r.setBit(0);
        BigInteger::gcd(divisor, r, pMinusOne);
      } while (divisor.compare(BigInteger::one()) != 0);
      BigInteger::modPowSecret(a, g_, r, p_, p_.bitLength());
      BigInteger::modPowSecret(shared, y_, r, p_, p_.bitLength());
      // b = m * y^r mod p. The receiver rebuilds the same factor as a^x, because a = g^r and y =
      // g^x.
      BigInteger::modMulRecip(b, shared, m, p_, recip_, shift_);
      appendFixed(result, a, k_);
      appendFixed(result, b, k_);
    }
  } catch (const ArithmeticException&) {
    return false;
  }
  out = std::move(result);
  return true;
}

bool ElGamalEngine::Decrypt(std::span<const uint8_t> cipher, SecureBytes& out) {
  out.clear();
  if (!privateLoaded_ || !BlockFormatUsable() || cipher.size() < 4) return false;
  // The count is little-endian, as Encrypt wrote it, and zero stands for empty data. With k_ = 64,
  // a count of 2 needs at least 260 bytes.
  const int32_t blocks = int32_t(uint32_t(cipher[0]) | uint32_t(cipher[1]) << 8 |
                                 uint32_t(cipher[2]) << 16 | uint32_t(cipher[3]) << 24);
  if (blocks <= 0) return true;
  // Checked in 64 bits: 2kN overflows 32 bits for large counts.
  if (uint64_t(cipher.size()) < 4 + 2 * uint64_t(k_) * uint64_t(blocks)) return false;
  SecureBytes result;
  try {
    SecureBytes plain(k_ - 1);
    BigInteger a, b, shared, inverse, m;
    // The walk length comes from q_, not from x_, so the size of the private number does not set
    // it; modPowSecret widens it to the limbs x_ has.
    const unsigned exponentBits = std::max(q_.bitLength(), 1u);
    std::size_t offset = 4;
    for (int32_t block = 0; block < blocks; ++block) {
      // k_ bytes can hold a value of p_ or more, so both halves are reduced before use.
      BigInteger::mod(a, BigInteger::fromBytes(cipher.subspan(offset, k_)), p_);
      BigInteger::mod(b, BigInteger::fromBytes(cipher.subspan(offset + k_, k_)), p_);
      offset += 2 * std::size_t(k_);
      BigInteger::modPowSecret(shared, a, x_, p_, exponentBits);
      // a = 0 has no inverse: such a block was not made by Encrypt.
      if (shared.isZero()) return false;
      BigInteger::inverseModN(inverse, shared, p_);
      // Multiplying by the inverse of a^x cancels y^r and leaves m.
      BigInteger::modMulRecip(m, b, inverse, p_, recip_, shift_);
      m.toFixedBytes(plain.data(), plain.size());
      const unsigned c = plain[k_ - 2];
      // The count comes from the decrypted bytes; this bound keeps the start position k_ - 2 - c
      // at 1 or more. Blocks decoded earlier are dropped with result.
      if (c > k_ - 3) {
        out.clear();
        return false;
      }
      result.insert(result.end(), plain.begin() + std::ptrdiff_t(k_ - 2 - c),
                    plain.begin() + std::ptrdiff_t(k_ - 2));
    }
  } catch (const ArithmeticException&) {
    return false;
  }
  out = std::move(result);
  return true;
}

// Turns the MD5 digest into a number below q: a q of more than 128 bits exceeds any digest, and a
// shorter one gets only the leading bits.
BigInteger ElGamalEngine::DigestNumber(std::span<const uint8_t> data, const BigInteger& q) {
  MD5Digest md5;
  md5.Update(data.data(), data.size());
  const MD5Digest::Digest d = md5.Final();
  const unsigned bits = q.bitLength();
  if (bits > 128) return BigInteger::fromBytes(d);
  const unsigned bytes = q.byteLength();
  // Keeps one bit fewer than q has: for a 20-bit q, 3 bytes shifted right by 5 leave 19 bits.
  return BigInteger::fromBytes(std::span<const uint8_t>(d.data(), bytes)) >> (8 * bytes - bits + 1);
}

bool ElGamalEngine::Sign(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  out.clear();
  if (!privateLoaded_) return false;
  try {
    const BigInteger four(int64_t(4));
    // [2, q - 2] must not be empty.
    if (q_.compare(four) <= 0) return false;
    const BigInteger h = DigestNumber(data, q_);
    const BigInteger qMinusFour = q_ - four;
    const BigInteger two(int64_t(2));
    const unsigned exponentBits = q_.bitLength();
    BigInteger k, gk, r, s, xr;
    // A sound key gives r = 0 almost never; a broken one (g = 0 or 1) can
    // give it every time, so the retries are bounded.
    int attempts = 0;
    do {
      if (++attempts > 64) return false;
      // Draws above q - 4 are thrown away rather than reduced, which would favour small values.
      // Adding 2 then puts k in [2, q - 2]: for q = 23, draws up to 19 give 2 to 21.
      do {
        k = BigInteger::random(generator_, qMinusFour.bitLength());
      } while (k.compare(qMinusFour) > 0);
      BigInteger::add(k, k, two);
      BigInteger::modPowSecret(gk, g_, k, p_, exponentBits);
      BigInteger::mod(r, gk + h, p_);
      BigInteger::mod(r, BigInteger(r), q_);
      BigInteger::multiply(xr, x_, r);
      // Subtracting x * r lets Verify cancel the private number by multiplying with y^r.
      BigInteger::mod(s, k - xr, q_);
    } while (r.isZero());
    const std::size_t width = q_.byteLength();
    // r and s both take q's byte length, the split Verify relies on.
    appendFixed(out, r, width);
    appendFixed(out, s, width);
  } catch (const ArithmeticException&) {
    out.clear();
    return false;
  }
  return true;
}

bool ElGamalEngine::Verify(std::span<const uint8_t> data, std::span<const uint8_t> signature) const {
  if (!publicLoaded_) return false;
  const std::size_t width = q_.byteLength();
  if (signature.size() != 2 * width) return false;
  try {
    const BigInteger h = DigestNumber(data, q_);
    const BigInteger r = BigInteger::fromBytes(signature.first(width));
    const BigInteger s = BigInteger::fromBytes(signature.subspan(width));
    // Sign never returns r = 0, and with it y^r would be 1 and the public key would play no part.
    if (r.isZero()) return false;
    BigInteger gs, yr, product, v;
    // With s = k - x * r, y = g^x and g of order q, g^s * y^r equals g^k mod p, so the signer's k
    // is not needed. The exponents are public here, so the plain modPow will do.
    BigInteger::modPow(gs, g_, s, p_, recip_, shift_);
    BigInteger::modPow(yr, y_, r, p_, recip_, shift_);
    BigInteger::modMulRecip(product, gs, yr, p_, recip_, shift_);
    BigInteger::mod(v, product + h, q_);
    return v.compare(r) == 0;
  } catch (const ArithmeticException&) {
    return false;
  }
}

}  // namespace ZEVCryptMini
