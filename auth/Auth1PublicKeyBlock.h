#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Auth1Certificate.h"
#include "AuthPublicKeyBlockBase.h"
#include "crypt/ElGamalPublicKey.h"

namespace ZEVAuth {

// The authentication servers' block of public keys, family 1: BlockId, then
// NumKeys keys, each a 16-bit length and a DER ElGamal public key; signed
// with the service's verifier key.
class Auth1PublicKeyBlock : public AuthPublicKeyBlockBase {
public:
  static constexpr uint16_t kFamily = 1;
  static constexpr std::size_t kFixedLength = 14;

  explicit Auth1PublicKeyBlock(uint16_t blockId = 0);
  // Unpacks raw bytes; check Raw() for success.
  Auth1PublicKeyBlock(const uint8_t* bytes, std::size_t length);
  Auth1PublicKeyBlock(const Auth1PublicKeyBlock&) = default;
  Auth1PublicKeyBlock& operator=(const Auth1PublicKeyBlock&) = default;

  int Compare(const AuthFamilyBuffer& other) const override;
  uint16_t Family() const override { return kFamily; }
  void Dump(std::ostream& out) const override;
  std::size_t MinLength(bool fixedOnly) const override;
  bool PackFields() override;
  bool UnpackFields() override;

  // True when the certificate verifies with any key of the block, tried in order.
  bool VerifyCertificate(const Auth1Certificate& certificate) const;

  const std::vector<ZEVCryptMini::ElGamalPublicKey>& Keys() const { return keys_; }
  std::size_t NumKeys() const { return keys_.size(); }
  void AddKey(const ZEVCryptMini::ElGamalPublicKey& key) { keys_.push_back(key); }

protected:
  // Nothing read from a malformed buffer stays in the object.
  void ClearFields() override {
    keys_.clear();
    blockId_ = 0;
  }

private:
  bool ReadKeys();

  std::vector<ZEVCryptMini::ElGamalPublicKey> keys_;
};

}  // namespace ZEVAuth
