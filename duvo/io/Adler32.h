#pragma once
// Adler-32, the check value a "ZIP " frame carries for its uncompressed data:
// two sums modulo 65521, the plain sum of the bytes plus one (low 16 bits)
// and the sum of those running sums (high 16 bits). A running value starts
// at kAdler32Start and takes the data in pieces of any size.
//
// Whole 32-byte runs are summed with the processor's AVX2 instructions where
// it has them, else byte by byte; both give the same values. Any thread.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kAdler32Start = 1;

// The running value after length more bytes of data.
uint32_t Adler32Update(uint32_t adler, const void* data, size_t length);
// Takes the AVX2 runs (where plat::processorHas them) or the byte-by-byte sums; returns
// whether they may be taken. For tests that check both.
bool Adler32UseProcessorInstructions(bool use);
