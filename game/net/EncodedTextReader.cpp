#include "game/net/EncodedTextReader.h"

namespace EncodedText {
namespace {
bool storedDigit(uint8_t stored) { return stored >= '0' + kDigitShift && stored <= '9' + kDigitShift; }
}  // namespace

uint8_t Encode(uint8_t textByte) {
  // Digits take their own shift; the ranges never meet because the other
  // shift moves no text byte into the stored digit range.
  if (textByte >= '0' && textByte <= '9') return static_cast<uint8_t>(textByte + kDigitShift);
  return static_cast<uint8_t>(textByte + kOtherShift);
}

uint8_t Decode(uint8_t stored) {
  if (storedDigit(stored)) return static_cast<uint8_t>(stored - kDigitShift);
  return static_cast<uint8_t>(stored - kOtherShift);
}
}  // namespace EncodedText

namespace {
uint32_t readLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool EncodedTextReader::Init(const uint8_t* data, size_t size) {
  data_ = nullptr;
  read_ = sum_ = count_ = limit_ = expected_ = 0;
  if (!data || size < EncodedText::kHeaderSize) return false;
  expected_ = readLE(data);
  uint32_t length = readLE(data + 4);
  // The header's length is trusted only as far as the resource goes.
  if (length > size - EncodedText::kHeaderSize) return false;
  data_ = data + EncodedText::kHeaderSize;
  limit_ = length;
  return true;
}

int EncodedTextReader::ReadLine(char* buffer, size_t size) {
  if (!data_ || !buffer || size == 0) return 0;
  if (limit_ < 2 || read_ >= limit_ - 2) return 0;
  size_t used = 0;
  uint8_t last = 0;
  while (read_ < limit_) {
    uint8_t c = EncodedText::Decode(data_[read_]);
    ++read_;
    ++count_;
    sum_ += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)) * static_cast<int32_t>(count_));
    last = c;
    if (c == '\n') break;
    // Bounded: an overlong line is cut, the checksum still sees every byte.
    if (used + 1 < size) buffer[used++] = static_cast<char>(c);
  }
  if (last == '\n' && used > 0 && buffer[used - 1] == '\r') --used;
  buffer[used] = '\0';
  return 1;
}
