#pragma once
// Reads the lines of an encoded text resource (the word filter's list): an
// 8-byte header (expected checksum, data length; little-endian) and one
// shifted byte per text byte, lines ended by CR LF. The checksum is
// weighted: sum += (signed char)byte * position.

#include <cstddef>
#include <cstdint>

namespace EncodedText {
// The decoding shifts: digits ('0'..'9' once stored) and all other bytes.
constexpr uint8_t kDigitShift = 7;
constexpr uint8_t kOtherShift = 41;
constexpr size_t kHeaderSize = 8;
// Stored byte for a text byte (the writer's side).
uint8_t Encode(uint8_t textByte);
uint8_t Decode(uint8_t storedByte);
}  // namespace EncodedText

class EncodedTextReader {
 public:
  // Starts reading `data` of `size` bytes. False when the header is missing
  // or claims more data than there is.
  bool Init(const uint8_t* data, size_t size);
  // The next line without its CR LF, cut to size - 1; 0 when no lines remain.
  int ReadLine(char* buffer, size_t size);
  uint32_t ExpectedChecksum() const { return expected_; }
  uint32_t Checksum() const { return sum_; }

 private:
  const uint8_t* data_ = nullptr;
  uint32_t expected_ = 0;
  uint32_t limit_ = 0;
  uint32_t read_ = 0;
  uint32_t sum_ = 0;
  uint32_t count_ = 0;
};
