/*
 * Parses arbitrary bytes as shell configuration text, traps on an update server port outside 0 to
 * 65535, then applies the input's first half as a full-screen setting to the same config.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ShellConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  shell::ShellConfig config;
  shell::ParseShellConfigText(text, config);
  for (const auto& server : config.updateServers)
    if (server.port < 0 || server.port > 65535) __builtin_trap();
  shell::ApplyUseFullScreen(text.substr(0, size / 2), config);
  return 0;
}
