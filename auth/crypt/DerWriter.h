#pragma once

#include <cstdint>
#include <vector>

#include "crypt/BigInteger.h"

namespace ZEVCryptMini {

// Writes the DER form of keys: one SEQUENCE of non-negative INTEGERs.
class DerWriter {
public:
  // Appends an INTEGER holding the number's bytes (BigInteger::toBytes).
  void AppendInteger(const BigInteger& value);
  // Wraps everything appended so far in a SEQUENCE.
  void WrapSequence();

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // The length bytes of DER: one byte below 128, else 0x81 / 0x82 (0x83 for
  // the lengths above 65535 that no key reaches) and the length, big-endian.
  static void AppendLength(std::vector<uint8_t>& out, std::size_t length);

private:
  std::vector<uint8_t> bytes_;
};

}  // namespace ZEVCryptMini
