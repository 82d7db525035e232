#pragma once
// The plaintext of an encrypted remembered password, the form older
// versions of the shell stored (now read only to move it into the secret
// store): the length L (4 bytes, little-endian), the L characters, then
// filler bytes 0x0F up to 251 bytes (none when L is above 247).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr size_t kPasswordBlockSize = 251;
inline constexpr uint8_t kPasswordBlockFiller = 0x0F;

std::vector<uint8_t> BuildPasswordBlock(std::string_view password);

// The password of a decrypted block of size bytes (the buffer may be longer):
// only when size is at least 251, L is at most size - 4 and every byte after
// the password up to size is the filler.
std::optional<std::string> ParsePasswordBlock(const uint8_t* block, size_t size);

}  // namespace shell
