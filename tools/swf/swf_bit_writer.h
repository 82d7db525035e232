#pragma once
// Byte and bit output in SWF order: little-endian integers, bit fields most
// significant bit first, and the RECT, MATRIX and CXFORM records.

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

struct Matrix {
  bool hasScale = false;
  int32_t scaleX = 0x10000, scaleY = 0x10000;
  bool hasRotate = false;
  int32_t rotate0 = 0, rotate1 = 0;
  int32_t translateX = 0, translateY = 0;
};

struct Cxform {
  bool hasMul = false, hasAdd = false;
  int16_t mul[4] = {256, 256, 256, 256};  // red, green, blue, alpha
  int16_t add[4] = {0, 0, 0, 0};
};

class BitWriter {
 public:
  void U8(uint32_t v);
  void U16(uint32_t v);
  void U32(uint32_t v);
  void Bytes(const std::vector<uint8_t>& bytes);
  void Bytes(const void* data, size_t n);
  // Null-terminated text.
  void String(const std::string& text);
  void Bits(uint32_t value, int n);
  void SignedBits(int32_t value, int n);
  // Pads the bit field to a whole byte.
  void Align();
  void Rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
  void WriteMatrix(const Matrix& m);
  void WriteCxform(const Cxform& x, bool withAlpha);

  // Bits needed for a signed value / an unsigned value.
  static int SignedWidth(int32_t v);
  static int UnsignedWidth(uint32_t v);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take();

 private:
  std::vector<uint8_t> bytes_;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
};

}  // namespace swf
