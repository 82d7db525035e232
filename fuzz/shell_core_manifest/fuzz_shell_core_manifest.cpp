/*
 * Offers arbitrary bytes as a manifest to be verified against the shell's public key, and traps if
 * they are accepted.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/FileManifest.h"
#include "core/ShellManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Nothing unsigned may verify.
  if (shell::FileManifest::Verify(text, shell::ManifestPublicKey())) __builtin_trap();
  return 0;
}
