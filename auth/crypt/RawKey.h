#pragma once

#include <cstdint>
#include <ostream>

#include "crypt/SecureWipe.h"

namespace ZEVCryptMini {

// Key bytes with their length; the shape every key shares. A key holding
// nothing is stored as one zero byte, the empty key. The bytes are wiped
// when replaced or freed.
class RawKey {
public:
  RawKey();
  virtual ~RawKey() = default;
  RawKey(const RawKey&) = default;
  RawKey& operator=(const RawKey&) = default;

  // False for no bytes and for the empty key.
  virtual bool IsValid() const;
  // Makes a fresh key of the given length; here: the empty key.
  virtual void Create(uint16_t length);
  // Copies length bytes into the key; no bytes or length 0 give the empty
  // key; the key's own bytes leave it unchanged.
  virtual void Set(uint16_t length, const uint8_t* bytes);
  // Writes a readable form of the key: nothing, as key bytes are never shown.
  virtual void Dump(std::ostream& out) const;

  const uint8_t* Bytes() const { return bytes_.data(); }
  uint16_t Length() const { return uint16_t(bytes_.size()); }

  // Same length and bytes.
  friend bool operator==(const RawKey& a, const RawKey& b) { return a.bytes_ == b.bytes_; }
  // Unsigned bytes over the shorter length, then the shorter first.
  friend bool operator<(const RawKey& a, const RawKey& b);

protected:
  void MakeEmpty();

  SecureBytes bytes_;
};

}  // namespace ZEVCryptMini
