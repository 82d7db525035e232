/*
 * Splits arbitrary bytes as a URL, first into roomy host and path buffers, then into one
 * three-byte array serving as both.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "duvo/io/xSock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  char host[100];
  char path[256];
  unsigned short port = 0;
  xSockURLSplit(url.c_str(), host, path, &port);
  char tiny[3];
  xSockURLSplit(url.c_str(), tiny, tiny, &port, sizeof tiny, sizeof tiny);
  return 0;
}
