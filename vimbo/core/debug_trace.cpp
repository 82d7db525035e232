/*
 * Formats a trace line on the stack and passes it on without its line ending.
 */
#include "vimbo/core/debug_trace.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "plat/trace.h"

namespace vimbo {

void DebugTrace(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length: 600 means 511 characters are in the buffer.
  size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
  plat::debugTrace(std::string_view(buffer, length));
}

}  // namespace vimbo
