#pragma once
// A 32-bit fill by the processor's own stores: string stores for large
// blocks (they write whole cache lines without reading them first), 64-byte
// stores for short ones. The C library's memset works so but fills one byte
// value; filling a colour by copying what is done reads each byte again.

#include <cstddef>
#include <cstdint>

namespace plat::gfx {

// d[0 .. count) = value; false (nothing written) where the processor lacks
// such stores, so the caller fills its own way.
bool fill32ByWideStores(uint32_t* d, size_t count, uint32_t value);

}  // namespace plat::gfx
