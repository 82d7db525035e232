/*
 * Packs numbers low byte first into byte vectors and reads them back with bounds checks. A message
 * body is filled by the put functions, and framed adds the length last, once the size is known. A
 * parser can read its fields in order and ask atEnd once, because after one failed read the later
 * ones fail too.
 */
#pragma once
// Little-endian building and bounded reading of the messages the testbed's
// servers exchange with the client.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testbed {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void putBytes(Bytes& b, const uint8_t* p, size_t n) { b.insert(b.end(), p, p + n); }
inline void putText8(Bytes& b, const std::string& s) {
  put16(b, uint16_t(s.size()));
  putBytes(b, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// Writes the self-counting prefix of `width` bytes in front.
inline Bytes framed(Bytes body, int width) {
  Bytes out;
  // The length includes the prefix: a 5-byte body with width 2 starts 07 00.
  const uint32_t total = uint32_t(body.size()) + uint32_t(width);
  for (int i = 0; i < width; ++i) out.push_back(uint8_t(total >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct Reader {
  std::span<const uint8_t> b;
  size_t pos;
  bool ok = true;
  // std::min keeps the subtraction from wrapping when pos starts past the end. With 10 bytes and
  // pos 8, 2 more are granted and 3 are not.
  bool has(size_t n) { return ok = ok && n <= b.size() - std::min(pos, b.size()) && pos <= b.size(); }
  uint16_t u16() {
    if (!has(2)) return 0;
    pos += 2;
    return uint16_t(b[pos - 2] | (b[pos - 1] << 8));
  }
  uint32_t u32() {
    if (!has(4)) return 0;
    pos += 4;
    return uint32_t(b[pos - 4]) | uint32_t(b[pos - 3]) << 8 | uint32_t(b[pos - 2]) << 16 | uint32_t(b[pos - 1]) << 24;
  }
  uint8_t u8() {
    if (!has(1)) return 0;
    return b[pos++];
  }
  std::u16string text16() {
    const uint16_t n = u16();
    std::u16string t;
    // n counts 16-bit units, and the whole text is checked before any of it is read.
    if (!has(size_t(n) * 2)) return t;
    for (uint16_t i = 0; i < n; ++i) t.push_back(char16_t(b[pos + 2 * i] | (b[pos + 2 * i + 1] << 8)));
    pos += size_t(n) * 2;
    return t;
  }
  // Points into the viewed buffer without copying, so the result is good only while that buffer
  // lives.
  const uint8_t* bytes(size_t n) {
    if (!has(n)) return nullptr;
    pos += n;
    return b.data() + pos - n;
  }
  // Every read succeeded and nothing is left over.
  bool atEnd() const { return ok && pos == b.size(); }
};


}  // namespace testbed
