// Decrypts outside bytes in the Blowfish block format with a fixed key.
#include <cstddef>
#include <cstdint>

#include "crypt/BlowfishKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t keyBytes[16] = {1, 35, 69, 103, 137, 171, 205, 239, 240, 225, 210, 195, 180, 165, 150, 135};
  static ZEVCryptMini::BlowfishKey key(sizeof keyBytes, keyBytes);
  const auto plain = key.Decrypt(data, size);
  if (!plain.empty() && plain.size() + 12 < size) __builtin_trap();  // outside the acceptance window
  return 0;
}
