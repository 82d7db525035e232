/*
 * Zeroes memory through explicit_bzero, skipping null and zero lengths.
 */
#include "crypt/SecureWipe.h"

#include <cstring>

namespace ZEVCryptMini {

void secureWipe(void* data, std::size_t n) noexcept {
  if (data != nullptr && n != 0) explicit_bzero(data, n);
}

}  // namespace ZEVCryptMini
