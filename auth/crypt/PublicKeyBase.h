#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypt/RawKey.h"

namespace ZEVCryptMini {

// The public half of a key pair: encrypts for the holder of the private half
// and checks its signatures. Results are new buffers owned by the caller,
// empty on failure.
class PublicKeyBase : public RawKey {
public:
  virtual std::vector<uint8_t> Encrypt(const uint8_t* data, std::size_t length) = 0;
  virtual bool Verify(const uint8_t* signature, std::size_t signatureLength, const uint8_t* data,
                      std::size_t dataLength) const = 0;
};

}  // namespace ZEVCryptMini
