#pragma once
// The texts of the start-up progress dialog's lower lines: byte counts
// ("999", "1.00K", "142K", "2.50M") and durations ("1 minute", "2 hours").

#include <cstddef>
#include <cstdint>

// Up to 999 the number itself; then thousands with 2, 1 or 0 decimals ("K")
// up to 999999; then millions likewise ("M"). Cut to the buffer's size.
void FormatByteCount(uint64_t count, char* buffer, size_t size);
// Seconds below 60 as seconds; else minutes rounded to the nearest; from 60
// minutes on, hours rounded to the nearest. Singular for exactly one.
void FormatDuration(uint64_t seconds, char* buffer, size_t size);
