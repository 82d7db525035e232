/*
 * Feeds the input to one decompression stream in small pieces, draining the output after each,
 * with limits on total output and drain calls so that highly compressed input still ends.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "duvo/io/xDecompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    xDecompressStartup();
    started = true;
  }
  if (size < 1) return 0;
  // The first byte picks the piece size and the room.
  size_t piece = 1 + data[0] % 64;
  // A first byte of 100 gives pieces of 37 bytes and room for 3701.
  uint32_t room = 1 + data[0] * 37u;
  int16_t stream = xDecompressOpen();
  if (!stream) std::abort();  // no stream: nothing below would run
  std::vector<char> out(room);
  uint64_t total = 0;
  for (size_t at = 1; at < size && total < (64u << 20); at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    uint32_t length = room;
    total += xDecompressRun(stream, out.data(), &length, data + at, static_cast<uint32_t>(n));
    for (int i = 0; i < 100000; ++i) {
      // The length is passed by pointer, so it is set again before each call.
      length = room;
      uint32_t made = xDecompressDrain(stream, out.data(), &length);
      if (!made) break;
      total += made;
    }
  }
  xDecompressClose(stream, 0);
  return 0;
}
