/*
 * Collects whole bytes and bit fields in one buffer. Bits gathers a partial byte and appends it
 * when eight bits are in, and the byte writers align first, so a byte value never shares a byte
 * with a pending bit field. The record writers find the widest of their values, write that width,
 * and then write the values in it.
 */
#include "tools/swf/swf_bit_writer.h"

#include <algorithm>

namespace swf {

void BitWriter::U8(uint32_t v) {
  Align();
  bytes_.push_back(static_cast<uint8_t>(v));
}
// 0x1234 goes out as 34 12; the cast in U8 drops the higher bits.
void BitWriter::U16(uint32_t v) {
  U8(v);
  U8(v >> 8);
}
void BitWriter::U32(uint32_t v) {
  U16(v);
  U16(v >> 16);
}
void BitWriter::Bytes(const std::vector<uint8_t>& b) { Bytes(b.data(), b.size()); }
void BitWriter::Bytes(const void* data, size_t n) {
  Align();
  auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}
void BitWriter::String(const std::string& text) {
  Bytes(text.data(), text.size());
  // Bytes has already aligned, so the terminator can be appended directly.
  bytes_.push_back(0);
}

// Takes the low n bits of value, highest first, and ignores the rest; n = 0 writes nothing.
void BitWriter::Bits(uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    bitBuffer_ = (bitBuffer_ << 1) | ((value >> i) & 1);
    if (++bitCount_ == 8) {
      bytes_.push_back(static_cast<uint8_t>(bitBuffer_));
      bitBuffer_ = 0;
      bitCount_ = 0;
    }
  }
}

void BitWriter::SignedBits(int32_t value, int n) { Bits(static_cast<uint32_t>(value), n); }

void BitWriter::Align() {
  // With 3 bits pending this adds 5 zeros; on a byte boundary it adds nothing.
  if (bitCount_ > 0) Bits(0, 8 - bitCount_);
}

// The smallest two's complement width: 127 and -128 need 8 bits, 128 needs 9, and 0 needs none.
// The limits are computed in 64 bits so that the shift by 31 cannot overflow.
int BitWriter::SignedWidth(int32_t v) {
  if (v == 0) return 0;
  int n = 1;
  while (n < 32 && (v < -(int64_t{1} << (n - 1)) || v >= (int64_t{1} << (n - 1)))) ++n;
  return n;
}

// 255 gives 8 and 0 gives 0. Testing n < 32 first avoids a shift by the full width.
int BitWriter::UnsignedWidth(uint32_t v) {
  int n = 0;
  while (n < 32 && (v >> n)) ++n;
  return n;
}

void BitWriter::Rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  Align();
  // The width field has 5 bits, so values must fit in 31. Rect(0, 6400, 0, 4800) uses 14 bits a
  // value: 5 + 56 = 61 bits, padded to 8 bytes.
  int n = std::max({SignedWidth(xmin), SignedWidth(xmax), SignedWidth(ymin), SignedWidth(ymax)});
  Bits(n, 5);
  SignedBits(xmin, n);
  SignedBits(xmax, n);
  SignedBits(ymin, n);
  SignedBits(ymax, n);
  Align();
}

void BitWriter::WriteMatrix(const Matrix& m) {
  Align();
  Bits(m.hasScale, 1);
  if (m.hasScale) {
    int n = std::max(SignedWidth(m.scaleX), SignedWidth(m.scaleY));
    Bits(n, 5);
    SignedBits(m.scaleX, n);
    SignedBits(m.scaleY, n);
  }
  Bits(m.hasRotate, 1);
  if (m.hasRotate) {
    int n = std::max(SignedWidth(m.rotate0), SignedWidth(m.rotate1));
    Bits(n, 5);
    SignedBits(m.rotate0, n);
    SignedBits(m.rotate1, n);
  }
  // The translation has no flag and is always written; the default matrix takes 1 + 1 + 5 zero
  // bits, one byte once padded.
  int n = std::max(SignedWidth(m.translateX), SignedWidth(m.translateY));
  Bits(n, 5);
  SignedBits(m.translateX, n);
  SignedBits(m.translateY, n);
  Align();
}

void BitWriter::WriteCxform(const Cxform& x, bool withAlpha) {
  Align();
  int channels = withAlpha ? 4 : 3;
  int n = 1;
  for (int i = 0; i < channels; ++i) {
    if (x.hasMul) n = std::max(n, SignedWidth(x.mul[i]));
    if (x.hasAdd) n = std::max(n, SignedWidth(x.add[i]));
  }
  // The add flag comes before the mul flag, but the mul values come before the add values.
  Bits(x.hasAdd, 1);
  Bits(x.hasMul, 1);
  Bits(n, 4);
  if (x.hasMul)
    for (int i = 0; i < channels; ++i) SignedBits(x.mul[i], n);
  if (x.hasAdd)
    for (int i = 0; i < channels; ++i) SignedBits(x.add[i], n);
  Align();
}

// The swap leaves the writer empty and ready for new output.
std::vector<uint8_t> BitWriter::Take() {
  Align();
  std::vector<uint8_t> out;
  out.swap(bytes_);
  return out;
}

}  // namespace swf
