#pragma once
// Writes the word filter's text resource: the 8-byte header (checksum and
// data length, little-endian) and the text encoded with the shifts the
// game's reader undoes. The checksum is what the reader will compute.

#include <cstdint>
#include <string>
#include <vector>

namespace wordfilter {
// One entry per element; lines end with CR LF.
std::vector<uint8_t> BuildResource(const std::vector<std::string>& entries);
// The encoded resource of `text` taken as it stands.
std::vector<uint8_t> BuildResourceFromText(const std::string& text);
}  // namespace wordfilter
