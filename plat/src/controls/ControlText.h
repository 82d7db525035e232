#pragma once
// WM_GETTEXT's copy into the caller's buffer, for controls that keep their own text.

#include <algorithm>
#include <cstring>
#include <string>

#include "plat/types.h"

namespace plat::detail {

// Copies at most size-1 bytes and a terminator into the buffer (lParam);
// returns the bytes copied.
inline LRESULT copyTextOut(const std::string& text, WPARAM size, LPARAM buffer) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
  reinterpret_cast<char*>(buffer)[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace plat::detail
