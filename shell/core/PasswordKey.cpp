/*
 * Turns a member name and the build's two settings into a fixed-length key: text is joined,
 * hashed, and each digest byte brought into the printable range, with zeros left behind the
 * digest.
 */
#include "core/PasswordKey.h"

#include <string>

#include "core/Ripemd160.h"
#include "core/TextConversions.h"

#ifndef ZEV_SHELL_PASSWORD_KEY_NUMBER
#error "ZEV_SHELL_PASSWORD_KEY_NUMBER comes from the build (shell/core/CMakeLists.txt)"
#endif
#ifndef ZEV_SHELL_PASSWORD_KEY_WORD
#error "ZEV_SHELL_PASSWORD_KEY_WORD comes from the build (shell/core/CMakeLists.txt)"
#endif

namespace shell {

PasswordKeyBytes DerivePasswordKey(std::string_view member, uint32_t number, std::string_view word) {
  std::string text(member);
  MakeUpper(text);
  text += std::to_string(number);
  text += word;
  const Ripemd160Digest digest = Ripemd160(text);
  PasswordKeyBytes key{};
  for (size_t i = 0; i < digest.size(); ++i) {
    const uint8_t b = digest[i];
    // Byte 0x41 stays as it is; 0xFF gives 255 % 94 + 32 = 99.
    key[i] = b >= 0x20 && b <= 0x7E ? b : static_cast<uint8_t>(b % 94 + 32);
  }
  return key;
}

PasswordKeyBytes PasswordKey(std::string_view member) {
  return DerivePasswordKey(member, ZEV_SHELL_PASSWORD_KEY_NUMBER, ZEV_SHELL_PASSWORD_KEY_WORD);
}

}  // namespace shell
