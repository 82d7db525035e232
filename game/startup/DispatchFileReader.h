#pragma once
// Reads a downloaded Dispatch.ini into a DispatchInfo. Section "Dispatch
// File" names the format version (exactly the expected one), the product
// ("Show ID", compared exactly), the update script's path and the name
// prefixes of the numbered server sections ("<prefix> 1", "<prefix> 2", ...;
// the first missing number ends each list, at most 10 of each kind). The
// client INI's game-list overrides then apply to the first game-list server.

#include "duvo/io/xFileSpec.h"
#include "duvo/media/VersionNumber.h"
#include "game/startup/ClientIniSettings.h"
#include "game/startup/DispatchInfo.h"

// The text every key is read with: a value equal to it is missing.
inline constexpr const char* kDispatchMissing = "_eRrOr_";

// Fills `info` from the file; false when the file is refused (wrong format
// version or product, no content server, or no usable game-list server).
// Raises only what the allocator raises. The file is left where it is.
bool ReadDispatchFile(const xFileSpec& file, const VersionNumber& expectedVersion, const char* productCode,
                      const ClientIniSettings& overrides, DispatchInfo& info);
