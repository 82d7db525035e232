#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/RawKey.h"

namespace ZEVCryptMini {

// A key that encrypts and decrypts with itself. Results are new buffers
// owned by the caller, empty on failure.
class SymmetricKeyBase : public RawKey {
public:
  virtual std::vector<uint8_t> Encrypt(const uint8_t* data, std::size_t length) = 0;
  // Decrypted text is wiped when the caller frees it.
  virtual SecureBytes Decrypt(const uint8_t* data, std::size_t length) = 0;
};

}  // namespace ZEVCryptMini
