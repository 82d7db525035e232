/*
 * Holds the certificate's own fields and their accessors on top of the inherited raw bytes. A
 * certificate is either filled through the constructor and setters and then packed, or built from
 * received bytes, which fills the same fields by unpacking.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "AuthCertificateBase.h"
#include "crypt/ElGamalPublicKey.h"

namespace ZEVAuth {

// A member's or a server's certificate, family 1: UserId, CommunityId,
// TrustLevel and the holder's ElGamal public key (DER), signed by the service.
class Auth1Certificate : public AuthCertificateBase {
public:
  static constexpr uint16_t kFamily = 1;
  // PackFields adds 12 bytes besides the key: 4 + 4 for the ids, 2 for the trust level and 2 for
  // the key length. The other 10 come before them, from the base class.
  static constexpr std::size_t kFixedLength = 22;

  explicit Auth1Certificate(uint32_t userId = 0, uint32_t communityId = 0, uint16_t trustLevel = 0);
  // Unpacks raw bytes; check Raw() for success.
  Auth1Certificate(const uint8_t* bytes, std::size_t length);
  Auth1Certificate(const Auth1Certificate&) = default;
  Auth1Certificate& operator=(const Auth1Certificate&) = default;

  int Compare(const AuthFamilyBuffer& other) const override;
  uint16_t Family() const override { return kFamily; }
  void Dump(std::ostream& out) const override;
  std::size_t MinLength(bool fixedOnly) const override;
  bool PackFields() override;
  bool UnpackFields() override;

  uint32_t UserId() const { return userId_; }
  uint32_t CommunityId() const { return communityId_; }
  uint16_t TrustLevel() const { return trustLevel_; }
  const ZEVCryptMini::ElGamalPublicKey& PublicKey() const { return publicKey_; }
  // Setters leave raw_ alone, so a new value reaches the bytes only through another packing.
  void SetUserId(uint32_t id) { userId_ = id; }
  void SetCommunityId(uint32_t id) { communityId_ = id; }
  void SetTrustLevel(uint16_t level) { trustLevel_ = level; }
  void SetPublicKey(const ZEVCryptMini::ElGamalPublicKey& key) { publicKey_ = key; }

protected:
  void ClearFields() override;

private:
  uint32_t userId_;
  uint32_t communityId_;
  uint16_t trustLevel_;
  ZEVCryptMini::ElGamalPublicKey publicKey_;
};

}  // namespace ZEVAuth
