#pragma once
// Four-character codes: four ASCII letters read as a big-endian number.

#include <cstdint>

constexpr uint32_t MakeFourCharTag(char c1, char c2, char c3, char c4) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(c1)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c2)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c3)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(c4));
}

// The four letters of `tag` and a terminator, in one static buffer that the
// next call overwrites. Game thread only.
const char* FourCharTagText(uint32_t tag);
