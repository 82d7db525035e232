#pragma once
// RIPEMD-160, the 160-bit hash of its authors' publication (also ISO/IEC
// 10118-3), over one buffer in one call. The shell uses it only to derive
// the key of remembered passwords (PasswordKey.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The 20 digest bytes: the five state words, each little-endian.
struct Ripemd160Digest {
  std::array<uint8_t, 20> bytes{};

  uint8_t operator[](size_t index) const { return bytes[index]; }
  static constexpr size_t size() { return 20; }
  // Forty lower-case hex digits.
  std::string Hex() const;
};

Ripemd160Digest Ripemd160(const void* data, size_t size);
inline Ripemd160Digest Ripemd160(std::string_view data) { return Ripemd160(data.data(), data.size()); }

}  // namespace shell
