/*
 * Expands arbitrary bytes from memory, first in pieces of changing size with the running total
 * checked, then in one call over the same input.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/LzExpander.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  shell::LzExpander expander;
  if (expander.OpenMemory(input) != 0) return 0;
  // Read in odd pieces; never more than the header promised.
  uint64_t total = 0;
  char buffer[4099];
  // The piece size runs 1, 4, 13, 40 and on to 3280, then wraps to 1643 (9840 % 4099 + 1). The
  // remainder keeps it between 1 and 4099, so it never exceeds the buffer.
  for (size_t piece = 1;; piece = piece * 3 % sizeof buffer + 1) {
    const int got = expander.Read(buffer, piece);
    if (got < 0) break;
    if (got == 0) break;
    if (static_cast<size_t>(got) > piece) __builtin_trap();
    total += static_cast<uint64_t>(got);
    if (expander.Compressed() && total > expander.ExpandedLength()) __builtin_trap();
    if (!expander.Compressed() && total > size) __builtin_trap();
  }
  std::string whole;
  shell::LzExpander::ExpandAll(input, whole);
  return 0;
}
