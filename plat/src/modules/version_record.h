#pragma once
// The version record inside a resource blob (type "VERSION", id 1).
//
// Layout, little-endian:
//   magic "ZVR1" (4 bytes)
//   file version MS, file version LS, product version MS, product version LS (u32 each)
//   translation count (u16), then per translation: language (u16), code page (u16)
//   value count (u16), then per value: name length (u16), name bytes,
//                                      text length (u16), text bytes
// tools/rc/README.md documents the same layout for the writer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "plat/version.h"

namespace plat::detail {

constexpr uint32_t kVersionRecordId = 1;

// Parses a record; nullopt when it is damaged (any length past its end).
std::optional<VersionInfo> parseVersionRecord(const uint8_t* data, size_t size);

}  // namespace plat::detail
