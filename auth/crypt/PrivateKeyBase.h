#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/PublicKeyBase.h"
#include "crypt/RawKey.h"

namespace ZEVCryptMini {

// The private half of a key pair: decrypts and signs, and yields its public
// half. Results are new buffers owned by the caller, empty on failure.
class PrivateKeyBase : public RawKey {
public:
  // The public half, owned by this key and valid while it lives.
  virtual PublicKeyBase& GetPublicKey() = 0;
  virtual SecureBytes Decrypt(const uint8_t* data, std::size_t length) = 0;
  virtual std::vector<uint8_t> Sign(const uint8_t* data, std::size_t length) = 0;
};

}  // namespace ZEVCryptMini
