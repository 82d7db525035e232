// A reply's head as a request reads it: the bytes arrive in pieces (sizes
// taken from the input), are split into bounded lines, and the status line
// and header lines fill a reply whose body length is then checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/HTTPRequestLineReader.h"
#include "html/HTTPRequestReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;
  html::HTTPRequestLineReader reader;
  html::HTTPRequestReply reply;
  bool status = false;
  int headers = 0;
  std::string line;
  auto take = [&](const std::string& l) {
    if (l.size() > html::HTTPRequestLineReader::kMaxLineLength || l.find('\n') != std::string::npos) __builtin_trap();
    if (!status) {
      reply.SetStatusLine(l);
      status = true;
    } else if (headers++ < html::HTTPRequestReply::kMaxHeaderLines) {
      reply.AddHeaderLine(l);
    }
  };
  while (left > 0) {
    size_t n = left < piece ? left : piece;
    reader.Append(bytes, n);
    bytes += n;
    left -= n;
    while (reader.NextLine(line)) take(line);
  }
  if (reader.LastLine(line)) take(line);
  if (reply.Length(1000) == html::HTTPRequestReply::LengthKind::Given && reply.BodyLength() > 1000) __builtin_trap();
  reader.TakeRest();
  return 0;
}
