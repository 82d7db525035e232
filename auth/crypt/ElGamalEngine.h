#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crypt/BigInteger.h"
#include "crypt/RandomGenerator.h"
#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

// One discrete-logarithm key {p, q, g, y[, x]} and the public-key work done
// with it: the library's ElGamal block format, and signatures over the MD5
// digest of the data in the subgroup of order q. Every operation returns
// false (and no output) on failure; exceptions of the number code stay inside.
// Not copyable: a copy would share the random source's future output.
// One thread at a time: its generator is not shared.
class ElGamalEngine {
public:
  // Keys with a longer modulus are refused: their arithmetic would take
  // minutes, and keys of this service are far shorter.
  static constexpr unsigned kMaxModulusBits = 8192;

  // Draws from a generator seeded by the operating system.
  ElGamalEngine() = default;
  // Draws from the given generator (known-answer tests).
  explicit ElGamalEngine(RandomGenerator generator) : generator_(std::move(generator)) {}
  ElGamalEngine(const ElGamalEngine&) = delete;
  ElGamalEngine& operator=(const ElGamalEngine&) = delete;

  // Reads {p, q, g, y, x}; sets both flags. False when an integer is missing
  // or malformed or the modulus is unusable.
  bool ReadPrivateKey(std::span<const uint8_t> der);
  // Reads {p, q, g, y}; sets the public flag only.
  bool ReadPublicKey(std::span<const uint8_t> der);
  // The DER sequence {p, q, g, y}; false without a public key.
  bool WritePublicKey(std::vector<uint8_t>& out) const;

  // Block-format encryption; needs the public flag.
  bool Encrypt(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  // Block-format decryption; needs the private flag.
  bool Decrypt(std::span<const uint8_t> cipher, SecureBytes& out);
  // Signature r || s, each of q's byte length; needs the private key.
  bool Sign(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  // True when the signature is valid for the data; needs the public flag.
  bool Verify(std::span<const uint8_t> data, std::span<const uint8_t> signature) const;

  bool HasPublicKey() const { return publicLoaded_; }
  bool HasPrivateKey() const { return privateLoaded_; }
  // The public numbers of the loaded key.
  const BigInteger& P() const { return p_; }
  const BigInteger& Q() const { return q_; }
  const BigInteger& G() const { return g_; }
  const BigInteger& Y() const { return y_; }
  // Block size in bytes: floor(bits(p) / 8).
  unsigned BlockSize() const { return k_; }

  // The digest number h of the data for the subgroup order q.
  static BigInteger DigestNumber(std::span<const uint8_t> data, const BigInteger& q);

private:
  bool ReadKey(std::span<const uint8_t> der, bool withPrivate);
  // The block format needs whole bytes per number and room for data.
  bool BlockFormatUsable() const;
  void Clear();

  RandomGenerator generator_;
  BigInteger p_, q_, g_, y_, x_;
  BigInteger recip_;
  int shift_ = 0;
  unsigned k_ = 0;
  bool privateLoaded_ = false;
  bool publicLoaded_ = false;
};

}  // namespace ZEVCryptMini
