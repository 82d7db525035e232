/*
 * Packs a password into a length-prefixed, padded block and unpacks it again, refusing blocks
 * whose length or padding does not fit.
 */
#include "login/PasswordBlock.h"

#include <algorithm>

namespace shell {

std::vector<uint8_t> BuildPasswordBlock(std::string_view password) {
  const size_t length = password.size();
  // 10 characters give 251 bytes, 237 of them filler; 300 give 304 and no filler.
  std::vector<uint8_t> block(std::max(kPasswordBlockSize, length + 4), kPasswordBlockFiller);
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(length >> (8 * i));
  std::copy(password.begin(), password.end(), block.begin() + 4);
  return block;
}

std::optional<std::string> ParsePasswordBlock(const uint8_t* block, size_t size) {
  if (size < kPasswordBlockSize) return std::nullopt;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(block[i]) << (8 * i);
  // The size check above keeps size - 4 from wrapping below zero.
  if (length > size - 4) return std::nullopt;
  for (size_t i = 4 + length; i < size; ++i)
    if (block[i] != kPasswordBlockFiller) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(block) + 4, length);
}

}  // namespace shell
