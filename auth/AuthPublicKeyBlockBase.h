/*
 * Adds a 16-bit id to AuthFamilyBuffer and overrides its comparison, dump, minimum length and
 * pack/unpack methods for it.
 */
#pragma once

#include "AuthFamilyBuffer.h"

namespace ZEVAuth {

// Base of the key-block classes: a 16-bit BlockId after the header.
class AuthPublicKeyBlockBase : public AuthFamilyBuffer {
public:
  static constexpr std::size_t kFixedLength = 12;

  int Compare(const AuthFamilyBuffer& other) const override;
  void Dump(std::ostream& out) const override;
  std::size_t MinLength(bool fixedOnly) const override;
  bool PackFields() override;
  bool UnpackFields() override;

  uint16_t BlockId() const { return blockId_; }
  void SetBlockId(uint16_t id) { blockId_ = id; }

protected:
  explicit AuthPublicKeyBlockBase(uint16_t blockId = 0) : blockId_(blockId) {}
  // Copying is protected, so code outside the hierarchy cannot slice a derived block down to this
  // base by copying it.
  AuthPublicKeyBlockBase(const AuthPublicKeyBlockBase&) = default;
  AuthPublicKeyBlockBase& operator=(const AuthPublicKeyBlockBase&) = default;

  uint16_t blockId_ = 0;
};

}  // namespace ZEVAuth
