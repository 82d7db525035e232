/*
 * Walks a borrowed byte span with one cursor, position_, which Take and the length parsers move
 * forward. Start must come first, as ok_ is false until then; a failed read clears ok_, and Take
 * then refuses everything after it.
 */
#include "crypt/DerReader.h"

namespace ZEVCryptMini {

bool DerReader::Take(uint8_t& byte) {
  if (!ok_ || position_ >= bytes_.size()) {
    ok_ = false;
    return false;
  }
  byte = bytes_[position_++];
  return true;
}

bool DerReader::Start(std::span<const uint8_t> bytes, bool expectSequence) {
  bytes_ = bytes;
  position_ = 0;
  ok_ = true;
  if (!expectSequence) return true;
  uint8_t tag = 0;
  if (!Take(tag)) return false;
  if (tag == 0x30 && !ReadSequenceLength()) ok_ = false;
  return ok_;
}

// Only moves past the length, without returning its value. Bytes 82 01 0A are skipped whole, and
// 83 00 01 0A passes too because its leading zero is dropped.
bool DerReader::ReadSequenceLength() {
  uint8_t first = 0;
  if (!Take(first)) return false;
  if (first < 0x80) return true;
  std::size_t count = first & 0x7F;
  if (bytes_.size() - position_ < count) return false;
  // Leading zero length bytes are skipped, the last one always counts.
  while (count > 1 && bytes_[position_] == 0) {
    ++position_;
    --count;
  }
  if (count == 1 || count == 2) {
    position_ += count;
    return true;
  }
  return false;  // 0x80 and lengths of more than two significant bytes
}

bool DerReader::ReadInteger(BigInteger& out) {
  uint8_t tag = 0;
  if (!Take(tag) || tag != 0x02) return ok_ = false;
  uint8_t first = 0;
  if (!Take(first)) return false;
  std::size_t length = first;
  if (first >= 0x80) {
    const unsigned count = first & 0x7F;
    if (count == 0 || count > 2) return ok_ = false;  // 0x80 has no DER meaning
    length = 0;
    for (unsigned i = 0; i < count; ++i) {
      uint8_t b = 0;
      if (!Take(b)) return false;
      length = (length << 8) | b;
    }
  }
  // Drops leading zeros, including the sign byte: content 00 FF becomes length 1 and the value
  // 255. A zero integer ends with length 0.
  while (length > 0 && position_ < bytes_.size() && bytes_[position_] == 0) {
    ++position_;
    --length;
  }
  if (bytes_.size() - position_ < length) return ok_ = false;
  out = BigInteger::fromBytes(bytes_.subspan(position_, length));
  position_ += length;
  return true;
}

}  // namespace ZEVCryptMini
