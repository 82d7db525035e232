#pragma once
// Little-endian writes into a fixed buffer; a write that does not fit sets
// the overflow flag and writes nothing, and the length keeps counting so the
// caller can report how long the message would have been.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

namespace zevauth {

class ByteWriter {
 public:
  ByteWriter(uint8_t* buffer, size_t capacity, size_t start = 0) : buffer_(buffer), capacity_(capacity), pos_(start) {}
  void U8(uint8_t v) { Put(&v, 1); }
  void U16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
  }
  void U32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
  }
  void Bytes(const uint8_t* data, size_t n) { Put(data, n); }
  // A 16-bit count of UTF-16 units, then the units, no terminator; any
  // sequence of char16_t.
  template <class Units>
  void Text16(const Units& text) {
    U16(uint16_t(text.size()));
    for (char16_t unit : text) U16(uint16_t(unit));
  }
  size_t Length() const { return pos_; }
  bool Overflow() const { return overflow_; }

 private:
  void Put(const uint8_t* data, size_t n) {
    if (!overflow_ && n <= capacity_ - std::min(pos_, capacity_) && pos_ <= capacity_) {
      if (n) std::memcpy(buffer_ + pos_, data, n);
    } else {
      overflow_ = true;
    }
    pos_ += n;
  }
  uint8_t* buffer_;
  size_t capacity_;
  size_t pos_;
  bool overflow_ = false;
};

}  // namespace zevauth
