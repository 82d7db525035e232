/*
 * Builds the encoding in bytes_: integers are appended in call order, then WrapSequence puts the
 * header in front, so it has to be called last.
 */
#include "crypt/DerWriter.h"

namespace ZEVCryptMini {

// A length of 100 is written as 64, 200 as 81 C8 and 300 as 82 01 2C.
void DerWriter::AppendLength(std::vector<uint8_t>& out, std::size_t length) {
  if (length < 0x80) {
    out.push_back(uint8_t(length));
  } else if (length <= 0xFF) {
    out.push_back(0x81);
    out.push_back(uint8_t(length));
  } else if (length <= 0xFFFF) {
    out.push_back(0x82);
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
  } else {
    out.push_back(0x83);
    out.push_back(uint8_t(length >> 16));
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
  }
}

void DerWriter::AppendInteger(const BigInteger& value) {
  const std::vector<uint8_t> content = value.toBytes();
  bytes_.push_back(0x02);
  AppendLength(bytes_, content.size());
  bytes_.insert(bytes_.end(), content.begin(), content.end());
}

void DerWriter::WrapSequence() {
  std::vector<uint8_t> wrapped{0x30};
  // The header's size depends on the content's length, so it is built in a new buffer.
  AppendLength(wrapped, bytes_.size());
  wrapped.insert(wrapped.end(), bytes_.begin(), bytes_.end());
  bytes_ = std::move(wrapped);
}

}  // namespace ZEVCryptMini
