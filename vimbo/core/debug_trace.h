#pragma once
// The player's only trace: formatted lines to the platform's trace sink.

namespace vimbo {

// Formats into a 512-byte buffer (longer text is cut at 511 characters) and
// writes it to plat's trace sink; a trailing line ending is dropped, since the
// sink takes whole lines. Thread-safe.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vimbo
