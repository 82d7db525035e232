#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/BlowfishCipher.h"
#include "crypt/RandomGenerator.h"
#include "crypt/SymmetricKeyBase.h"

namespace ZEVCryptMini {

// A Blowfish key and its keyed cipher, encrypting in the block format.
// Large (the cipher state is over 4 KB): keep it as a member, not on a
// small stack.
class BlowfishKey : public SymmetricKeyBase {
public:
  // The empty key; the cipher is not keyed.
  BlowfishKey() = default;
  // Set(length, bytes) when both are given, else Create(length).
  BlowfishKey(uint16_t length, const uint8_t* bytes);

  // A fresh key of length bytes (0 means 8) from a newly seeded generator.
  void Create(uint16_t length) override;
  // The same, drawn from the given generator.
  void Create(uint16_t length, RandomGenerator& generator);
  // Copies the key bytes and keys the cipher with them.
  void Set(uint16_t length, const uint8_t* bytes) override;

  std::vector<uint8_t> Encrypt(const uint8_t* data, std::size_t length) override;
  SecureBytes Decrypt(const uint8_t* data, std::size_t length) override;

private:
  BlowfishCipher cipher_;
};

}  // namespace ZEVCryptMini
