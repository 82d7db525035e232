#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

// Blowfish (16 rounds, words most significant byte first) and the library's
// block format: a 4-byte little-endian length, the data and 1 to 8 zero
// bytes, encrypted in CBC mode from a fixed initialisation vector.
// Leakage: the S-box lookups index by key and data bytes, as Blowfish is
// defined; the cipher is not constant-time by design. The state is wiped
// when the cipher dies.
class BlowfishCipher {
public:
  using Block = std::array<uint8_t, 8>;

  BlowfishCipher();
  ~BlowfishCipher();
  BlowfishCipher(const BlowfishCipher&) = default;
  BlowfishCipher& operator=(const BlowfishCipher&) = default;

  // Runs the key schedule; keys of 5 to 56 bytes, else the cipher is left
  // unkeyed and false is returned.
  bool SetKey(std::span<const uint8_t> key);
  bool IsKeyed() const { return keyed_; }

  // One block in place; needs a key.
  void EncryptBlock(uint8_t block[8]) const;
  void DecryptBlock(uint8_t block[8]) const;
  // CBC over n bytes (a multiple of 8) in place, from the given vector.
  void EncryptCbc(const Block& iv, uint8_t* data, std::size_t n) const;
  void DecryptCbc(const Block& iv, uint8_t* data, std::size_t n) const;

  // The framed data, encrypted; false when not keyed or the data is too long
  // for the length field.
  bool EncryptBlockFormat(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  // The data back; false when not keyed, the size is not a positive multiple
  // of 8, or the length field falls outside [T - 12, T - 4].
  bool DecryptBlockFormat(std::span<const uint8_t> cipher, SecureBytes& out);

  // The block format's fixed initialisation vector, shared with the servers
  // and with everything stored encrypted.
  static Block BlockFormatIv();

private:
  void Encrypt(uint32_t& left, uint32_t& right) const;
  void Decrypt(uint32_t& left, uint32_t& right) const;
  uint32_t F(uint32_t x) const;

  uint32_t p_[18];
  uint32_t s_[4][256];
  bool keyed_ = false;
  Block chaining_{};
};

}  // namespace ZEVCryptMini
