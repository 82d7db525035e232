#pragma once
// Writes a ResourceScript as the resource blob that plat reads from the
// module's ".zevres" section (layout in README.md).

#include <cstdint>
#include <vector>

#include "ResourceScript.h"

namespace zevrc {

// The blob bytes; the version record, when present, becomes type VERSION id 1.
std::vector<uint8_t> writeBlob(const ResourceScript& script);

}  // namespace zevrc
