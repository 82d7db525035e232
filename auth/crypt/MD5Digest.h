#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZEVCryptMini {

// MD5 as in RFC 1321. Plain data: copy it to fork a running digest.
class MD5Digest {
public:
  static constexpr std::size_t kSize = 16;
  using Digest = std::array<uint8_t, kSize>;

  MD5Digest() { Init(); }
  ~MD5Digest();

  // Starts a new digest.
  void Init();
  // Absorbs n bytes.
  void Update(const uint8_t* data, std::size_t n);
  // The digest of everything absorbed (the four words, each least
  // significant byte first); the state starts anew afterwards.
  Digest Final();

private:
  void Transform(const uint8_t block[64]);

  uint32_t state_[4];
  uint64_t bitCount_;
  uint8_t pending_[64];
};

}  // namespace ZEVCryptMini
