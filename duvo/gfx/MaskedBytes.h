#pragma once
// Byte rows written only where a test row is set: the transparent pixels of
// sprites and decoded parts. Where the processor has 512-bit byte masks a
// step of 64 pixels is a masked load and a masked store that never reads
// the destination; elsewhere a select without branches, 32 pixels a step
// where the processor has 256-bit vectors and 16 where it has not.

#include <cstdint>

// out[i] = from[i] where test[i] is not 0; the other bytes of out are kept.
void CopyWhereSet(uint8_t* out, const uint8_t* from, const uint8_t* test, int count);

// out[i] = value where test[i] is not 0; the other bytes of out are kept.
void FillWhereSet(uint8_t* out, uint8_t value, const uint8_t* test, int count);
