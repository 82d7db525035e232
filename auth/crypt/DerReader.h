#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crypt/BigInteger.h"

namespace ZEVCryptMini {

// Reads the DER form of keys: one SEQUENCE of non-negative INTEGERs with
// lengths of at most two bytes. The bytes are borrowed and must outlive it.
class DerReader {
public:
  // Starts reading; with expectSequence the first byte is consumed and, when
  // it is 0x30, the sequence length too (its value is not checked against
  // the data). False when the sequence length is malformed.
  bool Start(std::span<const uint8_t> bytes, bool expectSequence);
  // Reads the next INTEGER; false on any failure, after which every read fails.
  bool ReadInteger(BigInteger& out);

  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }

private:
  bool ReadSequenceLength();
  bool Take(uint8_t& byte);

  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = false;
};

}  // namespace ZEVCryptMini
