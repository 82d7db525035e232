#pragma once
// Little-endian reads from a reply that never go past its end: a read that
// would fails, and every later read fails as well.
#include <cstddef>
#include <cstdint>

namespace zevauth {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t length, size_t start = 0) : data_(data), length_(length), pos_(start) {
    if (start > length) ok_ = false;
  }
  bool U8(uint8_t& v) {
    if (!Has(1)) return false;
    v = data_[pos_++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (!Has(2)) return false;
    v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = int16_t(u);
    return true;
  }
  bool U32(uint32_t& v) {
    if (!Has(4)) return false;
    v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
        uint32_t(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // Points at n bytes and skips them.
  bool Bytes(size_t n, const uint8_t*& at) {
    if (!Has(n)) return false;
    at = data_ + pos_;
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    const uint8_t* ignored;
    return Bytes(n, ignored);
  }
  size_t Left() const { return ok_ ? length_ - pos_ : 0; }
  size_t Position() const { return pos_; }
  bool Ok() const { return ok_; }

 private:
  bool Has(size_t n) {
    if (!ok_ || n > length_ - pos_) ok_ = false;
    return ok_;
  }
  const uint8_t* data_;
  size_t length_;
  size_t pos_;
  bool ok_ = true;
};

}  // namespace zevauth
