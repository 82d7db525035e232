/*
 * Keeps a key's DER bytes and the engine loaded from them in step: new bytes go through Set, which
 * has the engine read them again. Decrypt and Sign screen their input and hand it on; a refusal by
 * the engine shows only as an empty result.
 */
#include "crypt/ElGamalPrivateKey.h"

namespace ZEVCryptMini {

ElGamalPrivateKey::ElGamalPrivateKey() : engine_(std::make_unique<ElGamalEngine>()) {}

ElGamalPrivateKey::ElGamalPrivateKey(const ElGamalPrivateKey& other) : ElGamalPrivateKey() {
  Set(other.Length(), other.Bytes());
}

ElGamalPrivateKey& ElGamalPrivateKey::operator=(const ElGamalPrivateKey& other) {
  if (this != &other) {
    // The engine can't be copied, so the copy parses the bytes again in one with its own
    // generator.
    engine_ = std::make_unique<ElGamalEngine>();
    Set(other.Length(), other.Bytes());
  }
  return *this;
}

ElGamalPrivateKey::~ElGamalPrivateKey() = default;

void ElGamalPrivateKey::Create(uint16_t) { Set(0, nullptr); }

void ElGamalPrivateKey::Set(uint16_t length, const uint8_t* bytes) {
  if (bytes != nullptr && bytes == bytes_.data()) return;
  RawKey::Set(length, bytes);
  engine_->ReadPrivateKey(bytes_);
}

void ElGamalPrivateKey::UseGenerator(RandomGenerator generator) {
  engine_ = std::make_unique<ElGamalEngine>(std::move(generator));
  // The new engine holds no key until it has read the stored bytes.
  engine_->ReadPrivateKey(bytes_);
}

ElGamalPublicKey& ElGamalPrivateKey::GetPublicKey() {
  std::vector<uint8_t> der;
  if (engine_->WritePublicKey(der)) {
    publicKey_.Set(uint16_t(der.size()), der.data());
  } else {
    // Empties a public key derived by an earlier call.
    publicKey_.Set(0, nullptr);
  }
  return publicKey_;
}

SecureBytes ElGamalPrivateKey::Decrypt(const uint8_t* data, std::size_t length) {
  SecureBytes out;
  if (data == nullptr || length <= 4) return out;
  engine_->Decrypt({data, length}, out);
  return out;
}

std::vector<uint8_t> ElGamalPrivateKey::Sign(const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> out;
  if (data == nullptr || length == 0) return out;
  engine_->Sign({data, length}, out);
  return out;
}

}  // namespace ZEVCryptMini
