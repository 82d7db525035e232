#include <cstddef>
#include <cstdint>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xSockQHeaderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;  // the receive buffer's size
  // An exact-size copy, so reading past the bytes given is caught.
  std::vector<char> bytes(data, data + size);
  int32_t expected = -1;
  int32_t body = -1;
  xGuard([&] { body = xSockQParseResponseHeader(bytes.data(), static_cast<int32_t>(size), &expected); });
  if (body > static_cast<int32_t>(size)) __builtin_trap();
  return 0;
}
