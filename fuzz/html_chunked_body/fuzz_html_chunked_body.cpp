// A chunked body as a request decodes it: the bytes arrive in pieces (sizes
// taken from the input) and the server closes at the end. The decoded body
// never passes the cap, and once the stream is refused or complete it stays so.
#include <cstddef>
#include <cstdint>

#include "html/ChunkedBodyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;
  constexpr uint64_t kCap = 4096;
  html::ChunkedBodyDecoder decoder(kCap);
  using Status = html::ChunkedBodyDecoder::Status;
  Status last = Status::NeedMore;
  while (left > 0) {
    const size_t n = left < piece ? left : piece;
    const Status now = decoder.Feed(bytes, n);
    if (last != Status::NeedMore && now != last) __builtin_trap();
    last = now;
    bytes += n;
    left -= n;
    if (decoder.Body().size() > kCap) __builtin_trap();
  }
  const Status closed = decoder.Close();
  if (last != Status::NeedMore && closed != last) __builtin_trap();
  return 0;
}
