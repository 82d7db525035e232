/*
 * Pairs the DER bytes of a public key with an engine that has parsed them. Set replaces both,
 * copies parse the bytes again, and moves swap the pair. Encrypt and Verify turn away null or
 * empty data before the engine sees it.
 */
#include "crypt/ElGamalPublicKey.h"

#include <utility>

namespace ZEVCryptMini {

ElGamalPublicKey::ElGamalPublicKey() : engine_(std::make_unique<ElGamalEngine>()) {}

ElGamalPublicKey::ElGamalPublicKey(const ElGamalPublicKey& other) : ElGamalPublicKey() {
  Set(other.Length(), other.Bytes());
}

ElGamalPublicKey& ElGamalPublicKey::operator=(const ElGamalPublicKey& other) {
  if (this != &other) {
    engine_ = std::make_unique<ElGamalEngine>();
    Set(other.Length(), other.Bytes());
  }
  return *this;
}

// Delegates first so that this key owns an engine to swap; the other is then left with a working
// one, not a null pointer.
ElGamalPublicKey::ElGamalPublicKey(ElGamalPublicKey&& other) noexcept : ElGamalPublicKey() {
  *this = std::move(other);
}

ElGamalPublicKey& ElGamalPublicKey::operator=(ElGamalPublicKey&& other) noexcept {
  if (this != &other) {
    std::swap(bytes_, other.bytes_);
    std::swap(engine_, other.engine_);
    // The other now holds this key's former bytes and engine, so both are emptied.
    other.Set(0, nullptr);
  }
  return *this;
}

ElGamalPublicKey::~ElGamalPublicKey() = default;

void ElGamalPublicKey::Create(uint16_t) { Set(0, nullptr); }

void ElGamalPublicKey::Set(uint16_t length, const uint8_t* bytes) {
  // The key's own buffer is already loaded, so nothing changes, whatever the length.
  if (bytes != nullptr && bytes == bytes_.data()) return;
  RawKey::Set(length, bytes);
  engine_->ReadPublicKey(bytes_);
}

std::vector<uint8_t> ElGamalPublicKey::Encrypt(const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> out;
  if (data == nullptr || length == 0) return out;
  engine_->Encrypt({data, length}, out);
  return out;
}

bool ElGamalPublicKey::Verify(const uint8_t* signature, std::size_t signatureLength, const uint8_t* data,
                              std::size_t dataLength) const {
  if (data == nullptr || dataLength == 0) return false;
  if (signature == nullptr && signatureLength != 0) return false;
  return engine_->Verify({data, dataLength}, {signature, signatureLength});
}

}  // namespace ZEVCryptMini
