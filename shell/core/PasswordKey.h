#pragma once
// The key of the remembered passwords: 31 bytes derived at run time from the
// member name, a nine-digit number and a six-letter word, with RIPEMD-160.
// The key is never stored. The number and the word are settings of the build
// (ZEV_SHELL_PASSWORD_KEY_NUMBER, ZEV_SHELL_PASSWORD_KEY_WORD).

#include <array>
#include <cstdint>
#include <string_view>

namespace shell {

using PasswordKeyBytes = std::array<uint8_t, 31>;

// RIPEMD-160 of the upper-cased member name, the number in decimal and the
// word; digest bytes outside 0x20..0x7E become (b mod 94) + 32; bytes 20 to
// 30 are zero.
PasswordKeyBytes DerivePasswordKey(std::string_view member, uint32_t number, std::string_view word);

// DerivePasswordKey with the build's number and word.
PasswordKeyBytes PasswordKey(std::string_view member);

}  // namespace shell
