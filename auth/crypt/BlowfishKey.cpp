/*
 * Ties stored key bytes to a ready cipher: creation and assignment both end in Set, which keys
 * cipher_ from bytes_. A length outside 5 to 56 leaves the cipher unkeyed, and Encrypt and Decrypt
 * then return nothing.
 */
#include "crypt/BlowfishKey.h"

namespace ZEVCryptMini {

BlowfishKey::BlowfishKey(uint16_t length, const uint8_t* bytes) {
  if (length != 0 && bytes != nullptr) {
    Set(length, bytes);
  } else {
    Create(length);
  }
}

void BlowfishKey::Create(uint16_t length) {
  RandomGenerator generator;
  Create(length, generator);
}

void BlowfishKey::Create(uint16_t length, RandomGenerator& generator) {
  if (length == 0) length = 8;
  SecureBytes fresh(length);
  generator.NextBytes(fresh.data(), fresh.size());
  Set(length, fresh.data());
}

void BlowfishKey::Set(uint16_t length, const uint8_t* bytes) {
  RawKey::Set(length, bytes);
  cipher_.SetKey(bytes_);
}

// An empty result means missing input or a failed encryption, as a successful one has at least 8
// bytes.
std::vector<uint8_t> BlowfishKey::Encrypt(const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> out;
  if (data == nullptr || length == 0) return out;
  cipher_.EncryptBlockFormat({data, length}, out);
  return out;
}

SecureBytes BlowfishKey::Decrypt(const uint8_t* data, std::size_t length) {
  SecureBytes out;
  if (data == nullptr || length == 0) return out;
  cipher_.DecryptBlockFormat({data, length}, out);
  return out;
}

}  // namespace ZEVCryptMini
